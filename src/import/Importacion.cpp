/*
 * Builds the Raíces exchange document from Velmora's solution. The constructor opens the working
 * tables exclusively, starting with SOLUC. run() checks the chosen document, reads the period from
 * PERIODOS and calls write(). write() puts out the school year, then the non-regular section,
 * whose teacher count the regular section reuses. Each section walks PROFT through writeSection,
 * which gathers each timetabled teacher's SOLUC entries into a TeacherTimetable via a resolve
 * method before writing them. Along the way, written() strips characters XML cannot hold, while
 * notes, the summary and the optional kept timetable record what went out or was left out.
 */
#include "import/Importacion.h"

#include "base/Clipper.h"
#include "base/Error.h"
#include "base/Numbers.h"
#include "formats/Encoding.h"
#include "formats/ExchangeWriter.h"
#include "formats/NormalisedCopy.h"
#include "import/Soluc.h"
#include "import/TeacherTimetable.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "tables/WorkingTables.h"

#include <functional>
#include <type_traits>

namespace pasavel {

using namespace tables;

namespace {

// A field made only of spaces counts as blank, because AllTrim leaves it empty.
bool isBlank(std::u16string_view text)
{
    return AllTrim(text).empty();
}

// countTimetabledTeachers and writeSection both use this test, so the registros count always
// matches the number of teacher groups written.
bool isTimetabled(const Table& profesores)
{
    return !isBlank(profesores.text(PROFT.field("X_EMPLEADO")));
}

// Minutes after midnight of a time text "hh:mm" (or "h:mm"), hours 00 to 99
// and minutes 00 to 59, as the export writes them for frames that run past
// midnight; an empty text, or a blank part, counts as 0. Any other text is
// refused: read by its first and last two characters, "100:00" or "0830"
// would give a wrong time without a word.
long long minutesOf(const std::u16string& stored)
{
    if (stored.empty())
        return 0;
    const auto refuse = [&]() {
        throw Error("La hora «" + toUtf8(stored) + "» de la tabla «DIASHORAST» no es válida.");
    };
    // A one-digit hour gets a leading zero: "8:30" becomes "08:30" and is accepted. "830" becomes
    // "0830", which has no ':' at index 2, so it is refused.
    const std::u16string text = stored.size() < 5 ? u"0" + stored : stored;
    if (text.size() != 5 || text[2] != u':')
        refuse();
    // Each part is trimmed before its digits are read, so " 8:30" reads its hour " 8" as 8. A part
    // of two spaces trims to nothing and gives 0.
    const auto number = [&](const std::u16string& digits) -> long long {
        long long value = 0;
        for (char16_t character : AllTrim(digits)) {
            if (character < u'0' || character > u'9')
                refuse();
            value = value * 10 + (character - u'0');
        }
        return value;
    };
    const long long hours = number(Left(text, 2));
    const long long minutes = number(Right(text, 2));
    if (minutes > 59)
        refuse();
    // Hours are not limited to 23, so "25:10" gives 25 × 60 + 10 = 1510.
    return hours * 60 + minutes;
}

// SOLUC is missing until Velmora has computed a timetable: the user is told
// so beside the table store's own words.
Table openSolution(const std::filesystem::path& vtemp)
{
    try {
        return Table(vtemp, tables::SOLUC.name, OpenMode::Exclusive);
    } catch (const Error& error) {
        // The hint is added only when the folder exists and SOLUC is absent from it. Any other
        // failure, such as a missing folder or a SOLUC that exists but cannot be opened, is
        // rethrown unchanged.
        if (!std::filesystem::is_directory(vtemp) || Table::exists(vtemp, tables::SOLUC.name))
            throw;
        throw Error(std::string(error.what()) +
                    " Es la tabla en la que Velmora guarda el horario: calcule primero el horario en Velmora "
                    "y vuelva a importar después.");
    }
}

std::u16string teacherSeq(const char* prefix, long long number)
{
    // For example, "HORARIO_REGULAR_PROFESOR_" and 3 give "HORARIO_REGULAR_PROFESOR_3".
    return fromUtf8(prefix) + decimalText(number);
}

} // namespace

std::u16string currentDateTimeText()
{
    return fromUtf8(localDateTimeText());
}

// Members are initialised in their declared order with SOLUC first, so a missing solution throws
// before any other table is opened.
Importacion::Importacion(const std::filesystem::path& vtemp)
    : m_vtemp(vtemp), m_soluc(openSolution(vtemp)), m_grupos(vtemp, GRUPOST.name, OpenMode::Exclusive),
      m_cursos(vtemp, CURSOST.name, OpenMode::Exclusive),
      m_profesores(vtemp, PROFT.name, OpenMode::Exclusive), m_aulas(vtemp, AULAT.name, OpenMode::Exclusive),
      m_asignomt(vtemp, ASIGNOMT.name, OpenMode::Exclusive),
      m_asignomt2(vtemp, ASIGNOMT2.name, OpenMode::Exclusive),
      m_diasHoras(vtemp, DIASHORAST.name, OpenMode::Exclusive),
      m_asigt(vtemp, ASIGT.name, OpenMode::Exclusive)
{
    // PERIODOS is opened here only to read its damage; the temporary table goes at the end of the
    // statement, and run() opens it again for the period.
    if (Table::exists(vtemp, PERIODOS.name))
        m_periodosDamage = Table(vtemp, PERIODOS.name).damage();
    // Without ORIGENES_C, or with an empty one, the catalogue tables stay unopened and
    // m_catalogueLookup stays false. The flag becomes true only after all three optionals are
    // engaged.
    if (!Table::exists(vtemp, ORIGENES_C.name))
        return;
    m_origenes.emplace(vtemp, ORIGENES_C.name);
    if (m_origenes->recordCount() == 0)
        return;
    m_cursosNiveles.emplace(vtemp, CUR_NIV_C.name);
    m_autorizaciones.emplace(vtemp, AUTORIZA_C.name);
    m_catalogueLookup = true;
}

// The PERIODOS damage was read at construction. Of the other tables, only those still open are
// asked, so after close() only that first note can remain.
std::vector<std::u16string> Importacion::tableDamage() const
{
    std::vector<std::u16string> notes;
    const auto note = [&](const std::optional<std::string>& damage) {
        if (damage)
            notes.push_back(fromUtf8(*damage));
    };
    note(m_periodosDamage);
    for (const Table* table : {&m_soluc, &m_grupos, &m_cursos, &m_profesores, &m_aulas, &m_asignomt,
                               &m_asignomt2, &m_diasHoras, &m_asigt}) {
        if (table->isOpen())
            note(table->damage());
    }
    for (const std::optional<Table>* table : {&m_origenes, &m_cursosNiveles, &m_autorizaciones}) {
        if (*table && (*table)->isOpen())
            note((*table)->damage());
    }
    return notes;
}

// For example, "C:\datos\Export.xml" gives "C:\datos\ResultadoQuelvoExport.xml".
std::filesystem::path Importacion::outputPath(const std::filesystem::path& chosen)
{
    // Joined as paths: a name joined as text would be read in the ANSI code
    // page on Windows.
    std::filesystem::path name = "ResultadoQuelvo";
    name += chosen.filename();
    return chosen.parent_path() / name;
}

bool Importacion::run(const std::filesystem::path& chosenFile, const std::u16string& fecha)
{
    XmlDocument chosen = readChosenDocument(chosenFile).document;
    const XmlNode block = chosen.selectSingle("/SERVICIO/BLOQUE_DATOS");
    // The document is checked before PERIODOS, so a wrong file throws even when the working folder
    // has no PERIODOS.
    if (!block || !block.firstChild()) {
        throw Error(
            "El archivo «" + chosenFile.string() +
            "» no es un documento de intercambio de Raíces: no contiene SERVICIO/BLOQUE_DATOS con datos.");
    }
    if (!Table::exists(m_vtemp, PERIODOS.name))
        return false;
    Table periodos(m_vtemp, PERIODOS.name);
    // Only the first record of PERIODOS is read. Its dates are used for every regular entry
    // written.
    periodos.first();
    m_periodStart = periodos.text(PERIODOS.field("F_INICIO"));
    m_periodEnd = periodos.text(PERIODOS.field("F_FIN"));
    periodos.close();
    write(std::move(chosen), fecha, outputPath(chosenFile));
    return true;
}

void Importacion::write(XmlDocument chosen, const std::u16string& fecha,
                        const std::filesystem::path& outputFile)
{
    // The school year is the first four characters of the text of BLOQUE_DATOS's first child,
    // which run() has already checked exists.
    const std::u16string schoolYear =
        Left(chosen.selectSingle("/SERVICIO/BLOQUE_DATOS").firstChild().text(), 4);
    replaceFileAtomically(outputFile, [&](const std::filesystem::path& temporary) {
        ExchangeWriter writer(chosen, fecha, temporary);
        Markup year;
        year.open("grupo_datos");
        year.attribute("seq", u"ANNO_ACADEMICO");
        year.dato("C_ANNO", schoolYear);
        year.close("grupo_datos");
        writer.write(year);
        // The non-regular section goes first. Its count of timetabled teachers, which also fills
        // the kept teacher list that keepHour indexes, is then reused by the regular section.
        const long long teacherCount = HorariosNoRegulares(writer);
        HorariosRegulares(writer, teacherCount);
        writer.finish();
    });
}

long long Importacion::countTimetabledTeachers()
{
    long long count = 0;
    for (m_profesores.first(); !m_profesores.eof(); m_profesores.next()) {
        if (!isTimetabled(m_profesores))
            continue;
        ++count;
        // The name only shows in the report: a PROFT that Velmora rewrote
        // without it serves the import all the same.
        if (m_written) {
            const std::string_view name = PROFT.field("NOMBRE");
            // Teachers are pushed in PROFT order, the same walk writeSection makes, so index
            // teacherNumber - 1 there names this teacher.
            m_written->teachers.push_back({m_profesores.text(PROFT.field("ABREV")),
                                           m_profesores.hasField(name) ? m_profesores.text(name) : u"",
                                           m_profesores.text(PROFT.field("X_EMPLEADO"))});
        }
    }
    return count;
}

void Importacion::keepHour(WrittenTimetable::Kind kind, long long slotRecord, std::u16string_view subject,
                           std::u16string_view group, std::u16string_view room, std::u16string_view activity)
{
    if (!m_written)
        return;
    // Every field comes from SOLUC's current record, so this must run before the walk moves on.
    // MARCO keeps only its first character, or '\0' when it is empty.
    const std::u16string frame = m_soluc.text(SOLUC.field("MARCO"));
    ValuePool& values = m_written->values;
    m_written->hours.push_back({m_teacherIndex, kind, static_cast<std::int32_t>(slotRecord),
                                static_cast<std::int32_t>(m_soluc.integer(SOLUC.field("DIA"))),
                                static_cast<std::int32_t>(m_soluc.integer(SOLUC.field("HORA"))),
                                frame.empty() ? u'\0' : frame.front(), values.intern(subject),
                                values.intern(group), values.intern(room), values.intern(activity)});
}

// Writes a section group around one teacher group per timetabled teacher,
// in PROFT's order, numbered from 1. A teacher group's registros comes before
// its children: the teacher's entries are resolved in one walk and kept in
// compact form until the walk is over, then written.
template <typename Entry>
void Importacion::writeSection(ExchangeWriter& writer, std::u16string_view seq, const char* teacherPrefix,
                               long long teacherCount, ResolveTeacher<Entry> resolve,
                               WriteEntry<Entry> writeEntry)
{
    Markup markup;
    markup.open("grupo_datos");
    markup.attribute("seq", seq);
    markup.attribute("registros", teacherCount);
    // With no timetabled teachers, the section is a single closed group with registros 0 and no
    // content.
    if (teacherCount == 0) {
        markup.close("grupo_datos");
        writer.write(markup);
        return;
    }
    // The section's opening is written now, and its closing only after every teacher group.
    markup.beginContent();
    writer.write(markup);
    TeacherTimetable<Entry> timetable;
    long long teacherNumber = 1;
    constexpr bool regular = std::is_same_v<Entry, RegularEntry>;
    for (m_profesores.first(); !m_profesores.eof(); m_profesores.next()) {
        // Only the regular section notes teachers without an employee key, so each one is told
        // once even though both sections walk PROFT.
        if (!isTimetabled(m_profesores)) {
            if constexpr (regular)
                noteTeacherWithoutEmployeeKey();
            continue;
        }
        // The walk over SOLUC below covers the entries that selectTeacherEntries selects for this
        // teacher's ABREV.
        selectTeacherEntries(m_soluc, m_profesores.text(PROFT.field("ABREV")));
        // This index matches the teacher's place in the kept teacher list, since both count only
        // timetabled teachers in PROFT order.
        m_teacherIndex = static_cast<std::uint32_t>(teacherNumber - 1);
        timetable.clear();
        // resolveRegular counts placed entries of both kinds, so a teacher with only non-regular
        // hours is not noted as untimetabled.
        m_placedEntriesOfTeacher = 0;
        for (m_soluc.first(); !m_soluc.eof(); m_soluc.next())
            (this->*resolve)(timetable);
        if constexpr (regular) {
            if (m_placedEntriesOfTeacher == 0) {
                m_notes.add(NoteKind::teacherNotTimetabled, [&] {
                    return Note{NoteKind::teacherNotTimetabled,
                                "PROFT",
                                toUtf8(m_profesores.text(PROFT.field("ABREV"))) + " (empleado " +
                                    toUtf8(m_profesores.text(PROFT.field("X_EMPLEADO"))) + ")",
                                {},
                                {}};
                });
            }
        }
        // The teacher group's registros is the number of entries kept, which is known only after
        // the SOLUC walk; that is why entries are gathered before the group opens.
        markup.clear();
        markup.open("grupo_datos");
        markup.attribute("seq", teacherSeq(teacherPrefix, teacherNumber++));
        markup.attribute("registros", static_cast<long long>(timetable.size()));
        markup.dato("X_EMPLEADO", written(m_profesores, PROFT.field("X_EMPLEADO")));
        markup.dato("F_TOMAPOS", written(m_profesores, PROFT.field("F_TOMAPOS")));
        writer.write(markup);
        // Activities are numbered from 1 within each teacher: ACTIVIDAD_1, ACTIVIDAD_2, and so on.
        long long activityNumber = 0;
        timetable.forEach([&](const Entry& entry) {
            markup.clear();
            markup.open("grupo_datos");
            markup.attribute("seq", teacherSeq("ACTIVIDAD_", ++activityNumber));
            writeEntry(markup, timetable.values, entry);
            markup.close("grupo_datos");
            writer.write(markup);
        });
        markup.clear();
        markup.close("grupo_datos");
        writer.write(markup);
    }
    markup.clear();
    markup.close("grupo_datos");
    writer.write(markup);
}

std::u16string Importacion::written(const Table& table, std::string_view field)
{
    std::u16string value = table.text(field);
    // When nothing is removed, the value goes out unchanged and no note is added.
    if (!removeNonXmlCharacters(value))
        return value;
    // A value is read once for each entry that uses it: told once.
    const Cleaning cleaning{table.name(), std::string(field), table.recordNumber() + 1};
    // Only the first cleaning of a given table, field and record adds a note. The set keeps the
    // ones already told.
    if (m_cleanings.insert(cleaning).second) {
        m_notes.add(NoteKind::controlCharacterRemoved, [&] {
            return Note{NoteKind::controlCharacterRemoved,
                        cleaning.table + "." + cleaning.field,
                        "registro " + std::to_string(cleaning.record),
                        {},
                        toUtf8(value)};
        });
    }
    return value;
}

std::string Importacion::entryText() const
{
    // This reads SOLUC's current record, so it describes the entry in hand only while the walk
    // stands on it.
    return "profesor " + toUtf8(m_soluc.text(SOLUC.field("PROF"))) + ", día " +
           toUtf8(m_soluc.text(SOLUC.field("DIA"))) + ", hora " + toUtf8(m_soluc.text(SOLUC.field("HORA"))) +
           ", marco " + toUtf8(m_soluc.text(SOLUC.field("MARCO"))) + ", «" +
           toUtf8(m_soluc.text(SOLUC.field("ASIG"))) + "»";
}

void Importacion::noteEntry(NoteKind kind, std::string_view what)
{
    m_notes.add(kind, [&] { return Note{kind, "SOLUC", entryText(), {}, std::string(what)}; });
}

long long Importacion::HorariosNoRegulares(ExchangeWriter& writer)
{
    const long long teacherCount = countTimetabledTeachers();
    writeSection<NonRegularEntry>(
        writer, u"HORARIOS_NO_REGULARES", "HORARIO_NO_REGULAR_PROFESOR_", teacherCount,
        &Importacion::resolveNonRegular,
        [](Markup& activity, const ValuePool& values, const NonRegularEntry& entry) {
            // A non-regular entry carries only its activity key and its minutes.
            activity.dato("X_ACTIVIDAD", values.at(entry.activityKey));
            activity.dato("N_MINSEN", entry.minutes);
        });
    // The summary's teacher count includes teachers whose groups come out with no entries.
    m_summary.teachers = teacherCount;
    return teacherCount;
}

void Importacion::HorariosRegulares(ExchangeWriter& writer, long long teacherCount)
{
    // The period dates come from PERIODOS' first record and are the same for every entry.
    // X_ORIHORACTETP is written only when the entry has an authorisation.
    writeSection<RegularEntry>(writer, u"HORARIOS_REGULARES", "HORARIO_REGULAR_PROFESOR_", teacherCount,
                               &Importacion::resolveRegular,
                               [this](Markup& activity, const ValuePool& values, const RegularEntry& entry) {
                                   activity.dato("N_DIASEMANA", values.at(entry.day));
                                   activity.dato("X_TRAMO", values.at(entry.slotCode));
                                   activity.dato("X_DEPENDENCIA", values.at(entry.room));
                                   activity.dato("X_UNIDAD", values.at(entry.groupKey));
                                   activity.dato("X_OFERTAMATRIG", values.at(entry.courseKey));
                                   activity.dato("X_MATERIAOMG", values.at(entry.subjectKey));
                                   activity.dato("F_INICIO", m_periodStart);
                                   activity.dato("F_FIN", m_periodEnd);
                                   activity.dato("N_HORINI", entry.startMinutes);
                                   activity.dato("N_HORFIN", entry.endMinutes);
                                   activity.dato("X_ACTIVIDAD", values.at(entry.activityKey));
                                   if (entry.hasAuthorisation)
                                       activity.dato("X_ORIHORACTETP", values.at(entry.authorisation));
                               });
}

// A teacher without an employee key gets no timetable in the document: when
// the solution places him, his hours are told of.
void Importacion::noteTeacherWithoutEmployeeKey()
{
    const std::u16string abbreviation = m_profesores.text(PROFT.field("ABREV"));
    // Re-selecting SOLUC here does not disturb the section, because writeSection selects again
    // before walking the next timetabled teacher.
    selectTeacherEntries(m_soluc, abbreviation);
    std::size_t placed = 0;
    for (m_soluc.first(); !m_soluc.eof(); m_soluc.next())
        placed += isPlaced(m_soluc) ? 1 : 0;
    // Nothing is noted for a teacher without a key who has no placed hours.
    if (placed == 0)
        return;
    m_notes.add(NoteKind::teacherWithoutEmployeeKey, [&] {
        return Note{NoteKind::teacherWithoutEmployeeKey,
                    "PROFT",
                    toUtf8(abbreviation),
                    {},
                    std::to_string(placed) + (placed == 1 ? " hora" : " horas") + " en la solución"};
    });
}

// The current entry of the teacher's, when it is a placed non-regular
// activity: its key without the "#" and the minutes of its slot (0 without
// one).
void Importacion::resolveNonRegular(TeacherTimetable<NonRegularEntry>& timetable)
{
    // Unplaced entries are skipped silently here, because resolveRegular notes them.
    if (!isPlaced(m_soluc) || !isNonRegular(m_soluc))
        return;
    std::u16string activityKey = written(m_soluc, SOLUC.field("TAREA"));
    // Only one leading '#' is removed: "#123" becomes "123".
    if (activityKey.starts_with(u'#'))
        activityKey.erase(0, 1);
    const bool slotFound = locateSlot(m_soluc, m_diasHoras);
    long long minutes = 0;
    // Without a DIASHORAST row, the entry still goes out with 0 minutes, and keepHour gets
    // slotRecord -1.
    if (slotFound)
        minutes = m_diasHoras.integer(DIASHORAST.field("MINUTOS"));
    else
        noteEntry(NoteKind::slotNotFound, "actividad no regular, pasa con 0 minutos");
    timetable.add({timetable.values.intern(activityKey), minutes});
    keepHour(WrittenTimetable::Kind::nonRegular,
             slotFound ? static_cast<long long>(m_diasHoras.recordNumber()) : -1, {}, {}, {}, activityKey);
    ++m_summary.nonRegularEntries;
}

// The current entry of the teacher's, when it is a placed regular one, with
// Velmora's codes turned back into Raíces keys; left out, with the reason in
// the summary, when its activity needs a group or a subject that cannot be
// found.
void Importacion::resolveRegular(TeacherTimetable<RegularEntry>& timetable)
{
    // Both sections walk every entry; this one tells of those without a day.
    if (!isPlaced(m_soluc)) {
        noteEntry(NoteKind::entryNotPlaced, {});
        return;
    }
    // This is counted before the non-regular check, so placed non-regular hours count as the
    // teacher having a timetable.
    ++m_placedEntriesOfTeacher;
    if (isNonRegular(m_soluc))
        return;
    const std::u16string subjectCode = m_soluc.text(SOLUC.field("ASIG"));
    const std::u16string groupCode = m_soluc.text(SOLUC.field("CODGRUPO"));
    const std::u16string task = m_soluc.text(SOLUC.field("TAREA"));

    std::u16string subjectKey;
    std::u16string courseKey;
    // The subject and course keys come first from ASIGT, looked up by subject and group. The later
    // lookups fill whatever stays blank, and their order matters: GRUPOST can supply the course
    // key that the ASIGNOMT2 lookup needs.
    if (m_asigt.locate({{ASIGT.field("CASIG"), subjectCode}, {ASIGT.field("CGRUP"), groupCode}})) {
        subjectKey = written(m_asigt, ASIGT.field("CLAVE"));
        courseKey = written(m_asigt, ASIGT.field("CLAVECURSO"));
    }
    std::u16string activityKey = written(m_soluc, SOLUC.field("TAREA"));
    // A blank TAREA falls back to the activity of ASIGNOMT's row for the subject code. If it is
    // still blank, "1" is used further down.
    if (isBlank(activityKey) && m_asignomt.locate({{ASIGNOMT.field("COD"), subjectCode}}))
        activityKey = written(m_asignomt, ASIGNOMT.field("CODTAREA"));

    std::u16string day;
    std::u16string slotCode;
    std::u16string startText;
    std::u16string endText;
    long long slotRecord = -1;
    const bool slotFound = locateSlot(m_soluc, m_diasHoras);
    if (slotFound) {
        slotRecord = static_cast<long long>(m_diasHoras.recordNumber());
        day = written(m_diasHoras, DIASHORAST.field("DIA"));
        slotCode = written(m_diasHoras, DIASHORAST.field("CODDIHO"));
        // The times stay raw text until minutesOf reads them. minutesOf throws on a text it cannot
        // read, which ends the whole run.
        startText = m_diasHoras.text(DIASHORAST.field("HORADESDE"));
        endText = m_diasHoras.text(DIASHORAST.field("HORAHASTA"));
    }
    const std::u16string room = written(m_soluc, SOLUC.field("AULA"));

    std::u16string groupKey;
    if (m_grupos.locate({{GRUPOST.field("ABREV"), groupCode}})) {
        groupKey = written(m_grupos, GRUPOST.field("CLAVE"));
        if (isBlank(courseKey))
            courseKey = written(m_grupos, GRUPOST.field("CLAVECURSO"));
    }
    if (isBlank(subjectKey) && m_asignomt2.locate({{ASIGNOMT2.field("COD"), subjectCode},
                                                   {ASIGNOMT2.field("OFERTAMATRI"), courseKey}}))
        subjectKey = written(m_asignomt2, ASIGNOMT2.field("MATERIA"));

    std::u16string unitFlag;
    std::u16string subjectFlag;
    // Flags come from ASIGNOMT's row for the raw TAREA. The first character is the unit flag and
    // the second the subject flag; "SN", for example, requires a group and sends no subject.
    if (m_asignomt.locate({{ASIGNOMT.field("CODTAREA"), task}})) {
        const std::u16string flags = m_asignomt.text(ASIGNOMT.field("R_UNI_MAT"));
        unitFlag = Left(flags, 1);
        subjectFlag = flags.size() > 1 ? flags.substr(1, 1) : u"";
    }
    std::u16string reason;
    // A needed group is checked before a needed subject, so an entry lacking both gets only the
    // group's reason.
    if (unitFlag == u"S" && isBlank(groupKey))
        reason = u"su actividad necesita una unidad y no se encuentra el grupo «" + groupCode + u"»";
    else if (subjectFlag == u"S" && isBlank(subjectKey))
        reason = u"su actividad necesita una materia y no se encuentra la de «" + subjectCode + u"»";
    if (!reason.empty()) {
        // A left-out hour is still kept for the report, with Velmora's own codes in place of keys,
        // and it joins the summary's dropped list.
        keepHour(WrittenTimetable::Kind::leftOut, slotRecord, subjectCode, groupCode, room, {});
        noteEntry(NoteKind::hourLeftOut, toUtf8(reason));
        m_summary.dropped.push_back({m_soluc.text(SOLUC.field("PROF")), m_soluc.text(SOLUC.field("DIA")),
                                     m_soluc.text(SOLUC.field("HORA")), subjectCode, std::move(reason)});
        return;
    }
    // A missing slot does not drop the entry. It goes out with empty day and slot codes and with
    // start and end times of 0.
    if (!slotFound)
        noteEntry(NoteKind::slotNotFound, {});
    // Kept, but without a key Raíces needs: a group or subject Velmora has
    // and the tables of the export have not (a subject flag "N" sends none).
    const bool groupMissing = !isBlank(groupCode) && isBlank(groupKey);
    const bool subjectMissing = subjectFlag != u"N" && !isBlank(subjectCode) && isBlank(subjectKey);
    if (groupMissing || subjectMissing) {
        // For example, lacking both keys gives "sin la clave del grupo «G» ni la de la materia
        // «S»".
        std::string missing = groupMissing ? "sin la clave del grupo «" + toUtf8(groupCode) + "»" : "";
        if (subjectMissing) {
            missing += std::string(groupMissing ? " ni la de la materia «" : "sin la clave de la materia «") +
                       toUtf8(subjectCode) + "»";
        }
        noteEntry(NoteKind::keyNotFound, missing);
    }
    // The subject key is cleared only after the missing-key check, so a flag of "N" both skips
    // that note and sends no subject.
    if (subjectFlag == u"N")
        subjectKey.clear();
    if (isBlank(activityKey))
        activityKey = u"1";
    std::u16string authorisation;
    // When catalogueKey finds nothing it returns a single space. That counts as blank, so
    // hasAuthorisation is false.
    if (m_catalogueLookup)
        authorisation = catalogueKey(courseKey, activityKey);

    ValuePool& values = timetable.values;
    // A blank room goes into the pool as empty text.
    timetable.add({values.intern(day), values.intern(slotCode), values.intern(isBlank(room) ? u"" : room),
                   values.intern(groupKey), values.intern(courseKey), values.intern(subjectKey),
                   values.intern(activityKey), values.intern(authorisation),
                   m_catalogueLookup && !isBlank(authorisation), minutesOf(startText), minutesOf(endText)});
    keepHour(WrittenTimetable::Kind::regular, slotRecord, subjectKey, groupKey, isBlank(room) ? u"" : room,
             activityKey);
    ++m_summary.regularEntries;
}

// The authorisation key of an entry's course level, hour origin (its
// CCONCIERTO) and activity; blank when any of them is unknown.
std::u16string Importacion::catalogueKey(const std::u16string& courseKey, const std::u16string& activityKey)
{
    const std::u16string origin = m_soluc.text(SOLUC.field("CCONCIERTO"));
    // Any missing link gives a blank key of one space. The links are CCONCIERTO, the course's
    // level, the origin's category and the authorisation row.
    if (isBlank(origin) || isBlank(courseKey))
        return u" ";
    std::u16string levelKey;
    // The optional tables are used without checks. The only caller, resolveRegular, calls this
    // only when m_catalogueLookup is set, and the constructor sets it only after opening all
    // three.
    if (m_cursosNiveles->locate({{CUR_NIV_C.field("X_OFERTAMATRIG"), courseKey}}))
        levelKey = m_cursosNiveles->text(CUR_NIV_C.field("X_NIVCONPAGLEG"));
    if (isBlank(levelKey))
        return u" ";
    std::u16string originKey;
    if (m_origenes->locate({{ORIGENES_C.field("C_ORIHOR"), origin}}))
        originKey = m_origenes->text(ORIGENES_C.field("X_CATORIHOR"));
    if (isBlank(originKey))
        return u" ";
    if (m_autorizaciones->locate({{AUTORIZA_C.field("X_ACTIVIDAD"), activityKey},
                                  {AUTORIZA_C.field("X_CATORIHOR"), originKey},
                                  {AUTORIZA_C.field("X_NIVCONPAGLEG"), levelKey}}))
        return written(*m_autorizaciones, AUTORIZA_C.field("X_ORIHORACTETP"));
    return u" ";
}

void Importacion::close()
{
    for (Table* table : {&m_soluc, &m_grupos, &m_cursos, &m_profesores, &m_aulas, &m_asignomt, &m_asignomt2,
                         &m_diasHoras, &m_asigt})
        table->close();
    for (auto* table : {&m_origenes, &m_cursosNiveles, &m_autorizaciones}) {
        // The catalogue tables are closed only when they were opened.
        if (*table)
            (*table)->close();
    }
}

} // namespace pasavel
