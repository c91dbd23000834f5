/*
 * Builds the HTML report of an import: its figures and notes, the list of hours that do not pass
 * to Raíces, and a week grid for each teacher and each group. ImportPage needs the timetable the
 * import saved and throws Error without it. From the working folder it builds a WeekLayout, which
 * places every DIASHORAST slot in a row (frame and hour) and a column (day), and a Names, which
 * maps the document's keys to names. Every hour is numbered once in the constructor. Both kinds of
 * grid then draw hours through writeWeek and writeHour, so an hour shows the same number wherever
 * it appears.
 */
#include "report/ImportReport.h"

#include "base/Clipper.h"
#include "base/Error.h"
#include "base/Numbers.h"
#include "base/Unicode.h"
#include "formats/dbase/Table.h"
#include "import/Importacion.h"
#include "tables/WorkingTables.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace pasavel {

namespace {

using namespace tables;
using Hour = WrittenTimetable::Hour;
using Kind = WrittenTimetable::Kind;

// Text made only of spaces counts as blank, since AllTrim removes them before the test.
bool isBlank(std::u16string_view text)
{
    return AllTrim(text).empty();
}

// A field the import itself does not read may be missing from a table that
// Velmora rewrote: the report then goes without it.
std::u16string fieldText(const Table& table, std::string_view field)
{
    return table.hasField(field) ? table.text(field) : std::u16string();
}

// The week's layout from DIASHORAST: a column per day, a row per hour of
// each frame, and the cell of every slot.
class WeekLayout {
  public:
    // Rows come out of a map keyed by frame and hour. They are therefore ordered by frame as text,
    // so "10" comes before "2", then by hour as a number.
    struct Row {
        std::u16string frame;     // MARCO
        std::u16string frameCode; // MARCOXML
        long long hour;
        std::u16string slotCode; // CODDIHO of its first slot
        std::u16string times;    // HORADESDE–HORAHASTA
    };
    // Indices into rows() and days().
    struct Cell {
        std::size_t row;
        std::size_t column;
    };

    // Records whose DIA or HORA does not parse as an integer after trimming are skipped entirely:
    // they get no slot, row or cell. An hour that points at such a record falls into the grid's
    // "Sin tramo" row.
    WeekLayout(const std::filesystem::path& vtemp, const WrittenTimetable& timetable)
    {
        struct Slot {
            long long day;
            std::u16string frame;
            long long hour;
        };
        // Keyed by the table's record number, which is what Hour::slotRecord refers to.
        std::unordered_map<std::int32_t, Slot> slots;
        std::map<std::pair<std::u16string, long long>, Row> rows;
        Table table(vtemp, DIASHORAST.name);
        for (table.first(); !table.eof(); table.next()) {
            const std::optional<long long> day = parseInteger(AllTrim(fieldText(table, "DIA")));
            const std::optional<long long> hour = parseInteger(AllTrim(fieldText(table, "HORA")));
            if (!day || !hour)
                continue;
            const std::u16string frame = fieldText(table, "MARCO");
            slots.emplace(static_cast<std::int32_t>(table.recordNumber()), Slot{*day, frame, *hour});
            // try_emplace keeps the first record of each frame and hour. A row's frame code, slot
            // code and times therefore come from whichever day's record was read first.
            rows.try_emplace({frame, *hour},
                             Row{frame, fieldText(table, "MARCOXML"), *hour, fieldText(table, "CODDIHO"),
                                 fieldText(table, "HORADESDE") + u"–" + fieldText(table, "HORAHASTA")});
            // Slot codes are kept per frame, hour and day, so each cell gets its own CODDIHO even
            // where a row shows only its first.
            m_slotCodes.try_emplace({frame, *hour, *day}, fieldText(table, "CODDIHO"));
        }
        table.close();
        // From here the row indices are fixed; m_cells and slotCode rely on them.
        for (auto& [key, row] : rows)
            m_rows.push_back(std::move(row));

        // Monday to Friday always; another day when an hour stands on it.
        std::set<long long> days = {1, 2, 3, 4, 5};
        // The set keeps days sorted and unique. An hour on day 6 adds a column after Friday, while
        // an hour on day 3 changes nothing. A day 6 slot that no hour uses adds no column.
        for (const Hour& hour : timetable.hours) {
            if (const auto slot = slots.find(hour.slotRecord); slot != slots.end())
                days.insert(slot->second.day);
        }
        m_days.assign(days.begin(), days.end());
        // A slot gets a cell only when its day is a column, so cellOf finds nothing for slots on
        // extra days that no hour uses. The row search always succeeds, because every slot's frame
        // and hour was added to rows above.
        for (const auto& entry : slots) {
            const auto& [record, slot] = entry;
            const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&entry](const Row& candidate) {
                return candidate.frame == entry.second.frame && candidate.hour == entry.second.hour;
            });
            const auto column = std::find(m_days.begin(), m_days.end(), slot.day);
            if (column != m_days.end()) {
                m_cells.emplace(record, Cell{static_cast<std::size_t>(row - m_rows.begin()),
                                             static_cast<std::size_t>(column - m_days.begin())});
            }
        }
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const std::vector<long long>& days() const { return m_days; }
    // Rows are sorted by frame first, so the first and last rows differ in frame exactly when
    // there is more than one frame.
    bool severalFrames() const { return !m_rows.empty() && m_rows.front().frame != m_rows.back().frame; }
    // The cell of an hour; nothing for one without a slot.
    std::optional<Cell> cellOf(const Hour& hour) const
    {
        const auto found = m_cells.find(hour.slotRecord);
        return found == m_cells.end() ? std::nullopt : std::optional<Cell>(found->second);
    }
    // The slot code (CODDIHO) of a cell, as the output document carries it.
    std::u16string slotCode(const Cell& cell) const
    {
        // Empty when no record exists for that frame, hour and day, such as a frame that has no
        // slot on an extra day.
        const Row& row = m_rows[cell.row];
        const auto found = m_slotCodes.find({row.frame, row.hour, m_days[cell.column]});
        return found == m_slotCodes.end() ? std::u16string() : found->second;
    }

  private:
    std::vector<Row> m_rows;
    std::vector<long long> m_days;
    std::unordered_map<std::int32_t, Cell> m_cells;
    std::map<std::tuple<std::u16string, long long, long long>, std::u16string> m_slotCodes;
};

// What the working tables call the keys the document carries.
class Names {
  public:
    // A table that does not exist is skipped by read, and each map keeps the first record of a
    // key. A duplicate key later in a table changes nothing.
    explicit Names(const std::filesystem::path& vtemp)
    {
        read(vtemp, ASIGNOMT2, [&](const Table& table) {
            m_subjects.try_emplace(fieldText(table, "MATERIA"), fieldText(table, "NOMBRE"));
        });
        read(vtemp, ASIGNOMT, [&](const Table& table) {
            // Only activities: records without ESTAREA, or with it false, are passed over.
            if (!table.hasField("ESTAREA") || !table.boolean("ESTAREA"))
                return;
            std::u16string key = fieldText(table, "CODTAREA");
            // A leading '#' is dropped, so the name of "#7" is found under "7".
            if (key.starts_with(u'#'))
                key.erase(0, 1);
            m_activities.try_emplace(key, fieldText(table, "NOMBRE"));
        });
        read(vtemp, GRUPOST, [&](const Table& table) {
            const std::u16string key = fieldText(table, "CLAVE");
            // A key enters groupOrder only on its first insertion, so the order lists each CLAVE
            // once, in the order GRUPOST first holds it.
            if (m_groups.try_emplace(key, Group{fieldText(table, "ABREV"), fieldText(table, "DESCRIP")})
                    .second)
                m_groupOrder.push_back(key);
            m_groupKeys.try_emplace(fieldText(table, "ABREV"), key);
        });
        read(vtemp, AULAT, [&](const Table& table) {
            m_rooms.try_emplace(fieldText(table, "ABREV"), fieldText(table, "NOMBRE"));
        });
    }

    struct Group {
        std::u16string abbreviation;
        std::u16string description;
    };

    // An unknown subject key falls back to the key itself. activity and room return nothing
    // instead, and each caller chooses its own fallback.
    std::u16string subject(const std::u16string& key) const { return find(m_subjects, key).value_or(key); }
    std::optional<std::u16string> activity(const std::u16string& key) const
    {
        return find(m_activities, key);
    }
    std::optional<std::u16string> room(const std::u16string& key) const { return find(m_rooms, key); }
    // Points into m_groups; nullptr when the key is unknown.
    const Group* group(const std::u16string& key) const
    {
        const auto found = m_groups.find(key);
        return found == m_groups.end() ? nullptr : &found->second;
    }
    // The group of a Velmora group code (GRUPOST.ABREV), by its key.
    std::optional<std::u16string> groupKeyOf(const std::u16string& abbreviation) const
    {
        return find(m_groupKeys, abbreviation);
    }
    // The groups' keys in GRUPOST's order.
    const std::vector<std::u16string>& groupOrder() const { return m_groupOrder; }

  private:
    // Unlike the export report's reader, this one checks that the table exists first, so a missing
    // table leaves its map empty instead of throwing.
    template <typename Visit>
    static void read(const std::filesystem::path& vtemp, const TableLayout& layout, Visit visit)
    {
        if (!Table::exists(vtemp, layout.name))
            return;
        Table table(vtemp, layout.name);
        for (table.first(); !table.eof(); table.next())
            visit(table);
        table.close();
    }
    static std::optional<std::u16string> find(const std::unordered_map<std::u16string, std::u16string>& names,
                                              const std::u16string& key)
    {
        const auto found = names.find(key);
        return found == names.end() ? std::nullopt : std::optional<std::u16string>(found->second);
    }

    std::unordered_map<std::u16string, std::u16string> m_subjects;
    std::unordered_map<std::u16string, std::u16string> m_activities;
    std::unordered_map<std::u16string, std::u16string> m_rooms;
    std::unordered_map<std::u16string, Group> m_groups;
    std::unordered_map<std::u16string, std::u16string> m_groupKeys;
    std::vector<std::u16string> m_groupOrder;
};

// Members are initialized in declaration order. requireTimetable runs first and throws before any
// table is read, and m_week reads m_timetable's hours after it is bound. The page keeps references
// into the Importacion, so the Importacion must outlive it.
class ImportPage {
  public:
    ImportPage(const Importacion& importacion, const ReportFacts& facts)
        : m_timetable(requireTimetable(importacion)), m_summary(importacion.summary()),
          m_week(facts.workingFolder, m_timetable), m_names(facts.workingFolder),
          m_page(u"Informe de la importación: " + pathText(facts.chosenFile.filename()))
    {
        // m_numbers is declared last, so it exists (empty) when the body fills it.
        numberHours();
    }

    std::string write(const Importacion& importacion, const ReportFacts& facts)
    {
        report::writeHeading(m_page, u"Informe de la importación",
                             {{u"Documento elegido", pathText(facts.chosenFile)},
                              {u"Documento para Raíces", pathText(facts.writtenFile)},
                              {u"Carpeta de trabajo", pathText(facts.workingFolder)},
                              {u"Terminada", facts.dateTime}});
        report::writeContents(m_page, {{"avisos", u"Avisos"},
                                       {"fuera", u"Horas que no pasan"},
                                       {"profesores", u"Horario de cada profesor"},
                                       {"grupos", u"Horario de cada grupo"}});
        // Adds the counts of every note kind, relying on NoteKind's values running from 0 to
        // noteKindCount - 1.
        std::size_t warnings = 0;
        for (std::size_t index = 0; index < noteKindCount; ++index)
            warnings += importacion.notes().count(static_cast<NoteKind>(index));
        report::writeFigures(m_page, {{m_summary.teachers, u"profesores con horario"},
                                      {m_summary.regularEntries, u"horas de horario regular"},
                                      {m_summary.nonRegularEntries, u"horas de actividades no regulares"},
                                      {static_cast<long long>(m_summary.dropped.size()),
                                       u"horas que no pasan", !m_summary.dropped.empty()},
                                      {static_cast<long long>(warnings), u"avisos", warnings > 0}});
        // The sections follow the contents list's order; the legend comes before the first grid it
        // explains.
        report::writeWarnings(m_page, importacion.notes());
        writeLeftOut();
        writeLegend();
        writeTeachers();
        writeGroups();
        return m_page.finish();
    }

  private:
    static const WrittenTimetable& requireTimetable(const Importacion& importacion)
    {
        if (!importacion.writtenTimetable())
            throw Error("La importación no ha guardado su horario: no se puede hacer su informe.");
        return *importacion.writtenTimetable();
    }

    // Every key of an hour (subject, group, room, activity) is an id into the timetable's value
    // pool.
    const std::u16string& value(ValuePool::Id id) const { return m_timetable.values.at(id); }

    // Each written hour's activity group ("R3.2": regular teacher 3, activity
    // 2), and each left-out hour's number in the list (from 1).
    void numberHours()
    {
        // Regular and non-regular hours are counted apart, per teacher. A teacher's first regular
        // hour gets 1 and the next 2, and that teacher's first non-regular hour also gets 1.
        // Left-out hours share one count across all teachers. The numbers line up with the hours
        // by index.
        std::map<std::pair<std::uint32_t, Kind>, long long> activities;
        long long leftOut = 0;
        m_numbers.reserve(m_timetable.hours.size());
        for (const Hour& hour : m_timetable.hours)
            m_numbers.push_back(hour.kind == Kind::leftOut ? ++leftOut
                                                           : ++activities[{hour.teacher, hour.kind}]);
    }

    // Row N carries the id "fuera-N", counting from 1 in the order of the summary's dropped
    // entries.
    void writeLeftOut()
    {
        report::writeSectionHeading(m_page, "fuera", u"Horas que no pasan a Raíces");
        if (m_summary.dropped.empty()) {
            m_page.element("p", u"Todas las horas colocadas de los profesores con horario pasan a Raíces.",
                           "vacio");
            return;
        }
        m_page.element("p",
                       u"Estas horas de la solución de Velmora no van en el documento para Raíces. Cada una "
                       u"aparece también, marcada, en la casilla del horario de su profesor donde habría "
                       u"estado.");
        m_page.markup(
            "<table class=\"lista\">\n<thead><tr><th>N.º</th><th>Profesor</th><th>Día</th><th>Hora</th>"
            "<th>Materia</th><th>Motivo</th></tr></thead>\n<tbody>\n");
        for (std::size_t index = 0; index < m_summary.dropped.size(); ++index) {
            const Importacion::DroppedEntry& entry = m_summary.dropped[index];
            // A day that parses as an integer shows as its name; any other text is shown as it
            // stands.
            const std::optional<long long> day = parseInteger(AllTrim(entry.day));
            m_page.markup("<tr id=\"fuera-")
                .number(static_cast<long long>(index + 1))
                .markup("\"><td class=\"numero\">")
                .number(static_cast<long long>(index + 1))
                .markup("</td>")
                .element("td", entry.teacher, "codigo")
                .element("td", day ? report::dayName(*day) : entry.day)
                .element("td", entry.hour)
                .element("td", entry.subject)
                .element("td", entry.reason)
                .markup("</tr>\n");
        }
        m_page.markup("</tbody>\n</table>\n");
    }

    void writeLegend()
    {
        m_page
            .markup("<p class=\"leyenda\"><span class=\"h\">hora regular</span>"
                    "<span class=\"h nr\">actividad no regular</span>"
                    "<span class=\"h fuera\">hora que no pasa a Raíces</span>")
            .text(u"Cada casilla dice lo que recibe Raíces: la materia (o la actividad cuando no hay "
                  u"materia), el "
                  u"grupo y el aula.")
            .markup("</p>\n");
    }

    // Who sees a week: a teacher, or a group.
    enum class Viewer { teacher, group };

    // Hours are grouped by teacher index, which must stay below teachers.size(). A teacher with no
    // hours still gets a section with an empty grid.
    void writeTeachers()
    {
        report::writeSectionHeading(m_page, "profesores", u"Horario de cada profesor");
        std::vector<std::vector<std::size_t>> hoursOf(m_timetable.teachers.size());
        for (std::size_t index = 0; index < m_timetable.hours.size(); ++index)
            hoursOf[m_timetable.hours[index].teacher].push_back(index);
        if (m_timetable.teachers.empty())
            m_page.element("p", u"No hay ningún profesor con clave de empleado.", "vacio");
        for (std::size_t teacher = 0; teacher < m_timetable.teachers.size(); ++teacher) {
            const WrittenTimetable::Teacher& who = m_timetable.teachers[teacher];
            // counts is indexed by Kind, read as regular, non-regular and left out in that order,
            // as the labels below use them.
            long long counts[3] = {};
            for (std::size_t index : hoursOf[teacher])
                ++counts[static_cast<int>(m_timetable.hours[index].kind)];
            // data-profesor is the teacher's index counted from 1.
            m_page.markup("<section class=\"semana-caja\" data-profesor=\"")
                .number(static_cast<long long>(teacher + 1))
                .markup("\">\n<h3>")
                .text(who.abbreviation)
                .text(u" — ")
                .text(who.name)
                .markup(" <small>")
                .text(u"clave de empleado " + who.employeeKey + u" · " + decimalText(counts[0]) +
                      u" horas regulares · " + decimalText(counts[1]) + u" no regulares")
                .text(counts[2] > 0 ? u" · " + decimalText(counts[2]) + u" no pasan" : u"")
                .markup("</small></h3>\n");
            writeWeek(hoursOf[teacher], Viewer::teacher);
            m_page.markup("</section>\n");
        }
    }

    // Only regular hours with a group key take part, plus left-out hours whose group, an
    // abbreviation here, maps through groupKeyOf to a key. Non-regular hours never appear.
    // Sections follow groupOrder, so a regular hour whose group matches no CLAVE in GRUPOST is
    // never shown.
    void writeGroups()
    {
        report::writeSectionHeading(m_page, "grupos", u"Horario de cada grupo");
        m_page.element("p", u"Las horas regulares de los profesores, grupo por grupo.");
        std::unordered_map<std::u16string, std::vector<std::size_t>> hoursOf;
        for (std::size_t index = 0; index < m_timetable.hours.size(); ++index) {
            const Hour& hour = m_timetable.hours[index];
            if (hour.kind == Kind::regular && !isBlank(value(hour.group))) {
                hoursOf[value(hour.group)].push_back(index);
            } else if (hour.kind == Kind::leftOut) {
                if (const auto key = m_names.groupKeyOf(value(hour.group)))
                    hoursOf[*key].push_back(index);
            }
        }
        // A group with no hours gets no section.
        for (const std::u16string& key : m_names.groupOrder()) {
            const auto hours = hoursOf.find(key);
            if (hours == hoursOf.end())
                continue;
            // Never null: every key in groupOrder was inserted into m_groups.
            const Names::Group* group = m_names.group(key);
            m_page.markup("<section class=\"semana-caja\">\n<h3>")
                .text(group->abbreviation)
                .text(group->description.empty() ? u"" : u" — " + group->description)
                .markup(" <small>")
                .text(u"unidad " + key + u" · " + decimalText(static_cast<long long>(hours->second.size())) +
                      u" horas")
                .markup("</small></h3>\n");
            writeWeek(hours->second, Viewer::group);
            m_page.markup("</section>\n");
        }
    }

    // cells is a flat row-major grid, with cell (row, column) at row * days.size() + column; with
    // 5 days, row 2 column 3 is index 13. Hours with no cell go to a closing "Sin tramo" row that
    // spans every day column, each hour with its own day and hour shown.
    void writeWeek(const std::vector<std::size_t>& hours, Viewer viewer)
    {
        const auto& rows = m_week.rows();
        const auto& days = m_week.days();
        std::vector<std::vector<std::size_t>> cells(rows.size() * days.size());
        std::vector<std::size_t> withoutSlot;
        for (std::size_t index : hours) {
            if (const auto cell = m_week.cellOf(m_timetable.hours[index]))
                cells[cell->row * days.size() + cell->column].push_back(index);
            else
                withoutSlot.push_back(index);
        }
        m_page.markup("<table class=\"semana\">\n<thead><tr><th class=\"tramo\">")
            .text(u"Hora")
            .markup("</th>");
        for (long long day : days)
            m_page.element("th", report::dayName(day));
        m_page.markup("</tr></thead>\n<tbody>\n");
        const bool frameRows = m_week.severalFrames();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // With several frames, a heading row goes before each frame's first row. Its colspan
            // of days + 1 covers the hour column too.
            if (frameRows && (row == 0 || rows[row].frame != rows[row - 1].frame)) {
                m_page.markup("<tr class=\"marco\"><th colspan=\"")
                    .number(static_cast<long long>(days.size() + 1))
                    .markup("\">")
                    .text(u"Marco " + rows[row].frame + u" · jornada " + rows[row].frameCode)
                    .markup("</th></tr>\n");
            }
            m_page.markup("<tr><th class=\"tramo\"><b>")
                .text(rows[row].slotCode)
                .markup("</b>")
                .text(rows[row].times)
                .markup("</th>");
            for (std::size_t column = 0; column < days.size(); ++column) {
                const WeekLayout::Cell cell{row, column};
                // data-dia and data-tramo let a program reading the page back find each cell's day
                // and slot code.
                m_page.markup("<td data-dia=\"")
                    .number(days[column])
                    .markup("\" data-tramo=\"")
                    .text(m_week.slotCode(cell))
                    .markup("\">");
                // Within a cell, hours keep the order of the list passed in.
                for (std::size_t index : cells[row * days.size() + column])
                    writeHour(index, viewer, false);
                m_page.markup("</td>");
            }
            m_page.markup("</tr>\n");
        }
        if (!withoutSlot.empty()) {
            m_page.markup("<tr class=\"sin-tramo\"><th class=\"tramo\"><b>")
                .text(u"Sin tramo")
                .markup("</b>")
                .text(u"día y hora sin fila en DIASHORAST: pasan sin día ni tramo")
                .markup("</th><td colspan=\"")
                .number(static_cast<long long>(days.size()))
                .markup("\" data-dia=\"\" data-tramo=\"\">");
            for (std::size_t index : withoutSlot)
                writeHour(index, viewer, true);
            m_page.markup("</td></tr>\n");
        }
        m_page.markup("</tbody>\n</table>\n");
    }

    // What Raíces receives for a written hour: the subject, or the activity
    // where it takes none.
    std::u16string whatIsTaught(const Hour& hour) const
    {
        // Regular hours without a subject go by their activity, as do all non-regular hours. An
        // activity unknown to Names shows as "Actividad" followed by its key.
        if (hour.kind == Kind::regular && !isBlank(value(hour.subject)))
            return m_names.subject(value(hour.subject));
        const std::u16string& key = value(hour.activity);
        return m_names.activity(key).value_or(u"Actividad " + key);
    }

    void writeHour(std::size_t index, Viewer viewer, bool withPosition)
    {
        const Hour& hour = m_timetable.hours[index];
        const long long number = m_numbers[index];
        const WrittenTimetable::Teacher& teacher = m_timetable.teachers[hour.teacher];
        if (hour.kind == Kind::leftOut) {
            // data-fuera carries the hour's number in the left-out count.
            m_page.markup("<div class=\"h fuera\" data-fuera=\"").number(number).markup("\"><b>");
            m_page.text(u"No pasa (n.º " + decimalText(number) + u")").markup("</b>");
        } else {
            m_page.markup(hour.kind == Kind::regular ? "<div class=\"h\"" : "<div class=\"h nr\"");
            // Only in the teacher view: the teacher with index 2 and a regular hour numbered 2
            // gives "R3.2".
            if (viewer == Viewer::teacher) {
                m_page.markup(" data-a=\"")
                    .markup(hour.kind == Kind::regular ? "R" : "N")
                    .number(hour.teacher + 1LL)
                    .markup(".")
                    .number(number)
                    .markup("\"");
            }
            // The keys are escaped by text, so quotes in them become references inside the
            // attribute.
            m_page.markup(" title=\"")
                .text(keysOf(hour))
                .markup("\"><b>")
                .text(whatIsTaught(hour))
                .markup("</b>");
        }
        // Only in the "Sin tramo" row. The frame is a single character, shown as nothing when it
        // is '\0'.
        if (withPosition) {
            m_page.element("span", report::dayName(hour.day) + u", hora " + decimalText(hour.hour) +
                                       u", marco " + std::u16string(hour.frame == u'\0' ? 0 : 1, hour.frame));
        }
        // A left-out hour shows its subject key and group raw, without looking up their names.
        if (hour.kind == Kind::leftOut) {
            m_page.element("span", value(hour.subject) +
                                       (isBlank(value(hour.group)) ? u"" : u" · " + value(hour.group)));
        } else if (hour.kind == Kind::nonRegular) {
            m_page.element("span", u"no regular");
        } else {
            // The teacher view names the group by its abbreviation, or by the raw key when
            // unknown; the group view names the teacher instead.
            const Names::Group* group = m_names.group(value(hour.group));
            if (viewer == Viewer::teacher && !isBlank(value(hour.group)))
                m_page.element("span", group != nullptr ? group->abbreviation : value(hour.group));
            if (viewer == Viewer::group)
                m_page.element("span", teacher.abbreviation);
        }
        // Rooms are left out for non-regular hours, and an unknown room key is shown as it stands.
        if (hour.kind != Kind::nonRegular && !isBlank(value(hour.room)))
            m_page.element("span", m_names.room(value(hour.room)).value_or(value(hour.room)));
        m_page.markup("</div>");
    }

    // The keys Raíces receives for the hour, for the cell's tooltip.
    std::u16string keysOf(const Hour& hour) const
    {
        // Blank keys are skipped and the others joined with " · ". A regular hour gives, for
        // instance, "Materia M · Unidad U · Dependencia D · Actividad A"; any other kind gives
        // only its activity.
        std::u16string keys;
        const auto add = [&](std::u16string_view label, const std::u16string& key) {
            if (isBlank(key))
                return;
            if (!keys.empty())
                keys += u" · ";
            keys += std::u16string(label) + u" " + key;
        };
        if (hour.kind == Kind::regular) {
            add(u"Materia", value(hour.subject));
            add(u"Unidad", value(hour.group));
            add(u"Dependencia", value(hour.room));
        }
        add(u"Actividad", value(hour.activity));
        return keys;
    }

    const WrittenTimetable& m_timetable;
    const Importacion::Summary& m_summary;
    WeekLayout m_week;
    Names m_names;
    HtmlPage m_page;
    std::vector<long long> m_numbers;
};

} // namespace

// The page is built and written in one call. Constructing it throws Error when the import saved no
// timetable.
std::string importReport(const Importacion& importacion, const ReportFacts& facts)
{
    ImportPage page(importacion, facts);
    return page.write(importacion, facts);
}

} // namespace pasavel
