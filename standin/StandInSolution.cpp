/*
 * Builds a made-up timetable solution from the working tables an export left in a folder and
 * writes it as SOLUC records, one per teacher hour. writeStandInSolution reads teacher, room and
 * group abbreviations and the DIASHORAST slots whose DIA is at most 5. It then hands each ASIGT
 * record's hours to the teachers in turn, and adds up to three ASIGNOMT task activities per
 * teacher. Both passes draw slots from one Timetable, so no teacher gets the same day, hour and
 * frame twice. A fixed pattern of entries is marked unplaced, and writeEntries stores those with
 * DIA 0. writeOneTeacherSolution instead gives a requested number of entries to the first teacher,
 * cycling through slots without reserving them.
 */
#include "standin/StandInSolution.h"

#include "base/Numbers.h"
#include "formats/dbase/Table.h"
#include "formats/dbase/TableLayout.h"
#include "tables/WorkingTables.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace pasavel::bench {

namespace {

using tables::SOLUC;

struct Slot {
    std::u16string day;
    long long hour;
    std::u16string frame;
};

struct Entry {
    std::u16string teacher;
    Slot slot;
    std::u16string subject;
    std::u16string task;
    std::u16string group;
    std::u16string room;
    bool placed = true;
};

// Reads one text field from every record, in table order; the callers pick from these lists round
// robin by index.
std::vector<std::u16string> column(const std::filesystem::path& vtemp, std::string_view table,
                                   std::string_view field)
{
    Table opened(vtemp, table);
    std::vector<std::u16string> values;
    for (opened.first(); !opened.eof(); opened.next())
        values.push_back(opened.text(field));
    return values;
}

// Teaching days only: the working week of every frame.
std::vector<Slot> weekSlots(const std::filesystem::path& vtemp)
{
    Table slots(vtemp, "DIASHORAST");
    std::vector<Slot> week;
    for (slots.first(); !slots.eof(); slots.next()) {
        // DIA is compared as an integer here but kept as text in Slot; writeEntries parses it back
        // to a number.
        if (slots.integer("DIA") <= 5)
            week.push_back({slots.text("DIA"), slots.integer("HORA"), slots.text("MARCO")});
    }
    return week;
}

// Hands out each teacher's free slots, round the week.
class Timetable {
  public:
    explicit Timetable(std::vector<Slot> week) : m_week(std::move(week)) {}

    std::optional<Slot> freeSlot(const std::u16string& teacher, std::size_t start)
    {
        // Makes one pass of the week's length, starting at start mod size and moving seven slots
        // per step: with 10 slots and start 3 it tries 3, 0, 7, 4, 1 and so on. An empty week
        // skips the loop, so no modulus by zero is taken, and the result is nullopt.
        for (std::size_t step = 0; step < m_week.size(); ++step) {
            const Slot& slot = m_week[(start + step * 7) % m_week.size()];
            const auto key = std::make_tuple(teacher, slot.day, slot.hour, slot.frame);
            // insert reports true only for a new key, so checking and reserving happen in one
            // step; the slot stays this teacher's for every later call.
            if (m_busy.insert(key).second)
                return slot;
        }
        return std::nullopt;
    }

  private:
    std::vector<Slot> m_week;
    // Slots already handed out, per teacher; different teachers may share a slot.
    std::set<std::tuple<std::u16string, std::u16string, long long, std::u16string>> m_busy;
};

struct Activity {
    std::u16string code;
    std::u16string task;
    bool needsGroup;
};

std::vector<Activity> activities(const std::filesystem::path& vtemp)
{
    Table asignomt(vtemp, "ASIGNOMT");
    std::vector<Activity> found;
    for (asignomt.first(); !asignomt.eof(); asignomt.next()) {
        if (asignomt.boolean("ESTAREA"))
            found.push_back({asignomt.text("COD"), asignomt.text("CODTAREA"),
                             asignomt.text("R_UNI_MAT").starts_with(u'S')});
    }
    return found;
}

void writeEntries(const std::filesystem::path& vtemp, const std::vector<Entry>& entries)
{
    // The table is created even when entries is empty.
    SOLUC.create(vtemp);
    Table soluc(vtemp, SOLUC.name);
    for (const Entry& entry : entries) {
        soluc.append();
        soluc.setText("PROF", entry.teacher);
        // Unplaced entries keep their hour and frame but get DIA 0, as does a day text that does
        // not parse.
        soluc.setInteger("DIA", entry.placed ? parseInteger(entry.slot.day).value_or(0) : 0);
        soluc.setInteger("HORA", entry.slot.hour);
        soluc.setText("MARCO", entry.slot.frame);
        soluc.setText("ASIG", entry.subject);
        soluc.setText("TAREA", entry.task);
        soluc.setText("CODGRUPO", entry.group);
        soluc.setText("AULA", entry.room);
        soluc.setText("CCONCIERTO", u"LEC");
    }
    soluc.close();
}

} // namespace

StandInSummary writeStandInSolution(const std::filesystem::path& vtemp)
{
    const std::vector<std::u16string> teachers = column(vtemp, "PROFT", "ABREV");
    const std::vector<std::u16string> rooms = column(vtemp, "AULAT", "ABREV");
    const std::vector<std::u16string> groups = column(vtemp, "GRUPOST", "ABREV");
    Timetable timetable(weekSlots(vtemp));
    std::vector<Entry> entries;
    // With no teachers, ASIGT is not read, SOLUC is not written and a default summary is returned.
    if (teachers.empty())
        return {};

    Table assignments(vtemp, "ASIGT");
    std::size_t index = 0;
    for (assignments.first(); !assignments.eof(); assignments.next(), ++index) {
        const std::u16string& teacher = teachers[index % teachers.size()];
        // HORAS is truncated to whole hours; zero or negative hours add no entries.
        const long long hours = static_cast<long long>(assignments.number("HORAS"));
        for (long long hour = 0; hour < hours; ++hour) {
            // Record 2, hour 1 starts the search at 2*5 + 1*11 = 21, taken mod the week's size.
            const auto slot = timetable.freeSlot(teacher, index * 5 + static_cast<std::size_t>(hour) * 11);
            // Once the teacher has no free slot, this record's remaining hours are dropped.
            if (!slot)
                break;
            entries.push_back(
                {teacher, *slot, assignments.text("CASIG"), u"", assignments.text("CGRUP"),
                 rooms.empty() ? u"" : rooms[(index + static_cast<std::size_t>(hour)) % rooms.size()],
                 (entries.size() % 23) != 22});
        }
    }

    const std::vector<Activity> tasks = activities(vtemp);
    for (std::size_t teacherIndex = 0; teacherIndex < teachers.size() && !tasks.empty(); ++teacherIndex) {
        for (std::size_t count = 0; count < 3; ++count) {
            // With 4 tasks, teacher 1 gets tasks 1, 2 and 3, since (1 + 0), (1 + 5) and (1 + 10)
            // are taken mod 4.
            const Activity& activity = tasks[(teacherIndex + count * 5) % tasks.size()];
            const auto slot = timetable.freeSlot(teachers[teacherIndex], teacherIndex * 3 + count * 13);
            if (!slot)
                break;
            const std::u16string group =
                activity.needsGroup && !groups.empty() ? groups[teacherIndex % groups.size()] : u"";
            entries.push_back({teachers[teacherIndex], *slot, activity.code, activity.task, group, u"",
                               count != 2 || teacherIndex % 4 != 0});
        }
    }
    writeEntries(vtemp, entries);

    StandInSummary summary;
    summary.entries = entries.size();
    for (const Entry& entry : entries) {
        summary.unplaced += entry.placed ? 0 : 1;
        summary.nonRegular += entry.subject.starts_with(u'#') ? 1 : 0;
    }
    return summary;
}

void writeOneTeacherSolution(const std::filesystem::path& vtemp, std::size_t entryCount)
{
    const std::vector<std::u16string> teachers = column(vtemp, "PROFT", "ABREV");
    const std::vector<std::u16string> rooms = column(vtemp, "AULAT", "ABREV");
    const std::vector<Slot> week = weekSlots(vtemp);
    std::vector<std::pair<std::u16string, std::u16string>> assignments;
    {
        Table asigt(vtemp, "ASIGT");
        for (asigt.first(); !asigt.eof(); asigt.next())
            assignments.emplace_back(asigt.text("CASIG"), asigt.text("CGRUP"));
    }
    // If any of these lists were empty, a modulus by zero would follow below, so nothing is
    // written.
    if (teachers.empty() || week.empty() || assignments.empty())
        return;
    std::vector<Entry> entries;
    entries.reserve(entryCount);
    // Entry i takes week slot i, assignment i and room i, each mod its list's size. No slot is
    // reserved, so slots repeat once entryCount passes the week's size.
    for (std::size_t index = 0; index < entryCount; ++index) {
        const auto& [subject, group] = assignments[index % assignments.size()];
        entries.push_back({teachers.front(), week[index % week.size()], subject, u"", group,
                           rooms.empty() ? u"" : rooms[index % rooms.size()], true});
    }
    writeEntries(vtemp, entries);
}

} // namespace pasavel::bench
