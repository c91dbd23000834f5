#pragma once

#include "base/RunNotes.h"
#include "formats/ExchangeWriter.h"
#include "formats/XmlDocument.h"
#include "formats/dbase/Table.h"
#include "import/TeacherTimetable.h"
#include "import/WrittenTimetable.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pasavel {

// One import run over opened working tables: Velmora's solution SOLUC and the
// tables the export wrote become a new exchange document with every teacher's
// non-regular and regular timetable.
class Importacion {
  public:
    // Opens the working tables (exclusive, so Velmora cannot change them
    // meanwhile) and the catalogue tables when there are hour origins.
    explicit Importacion(const std::filesystem::path& vtemp);

    // The output file for a chosen file: ResultadoQuelvo + its name, beside it.
    static std::filesystem::path outputPath(const std::filesystem::path& chosen);

    // Reads the chosen exchange document and writes the output file beside
    // it (outputPath) with the date fecha. Returns false, writing nothing,
    // when the working folder has no PERIODOS, whose first record gives the
    // period. Throws Error, writing nothing, when the chosen file is no
    // exchange document with data.
    bool run(const std::filesystem::path& chosenFile, const std::u16string& fecha);

    // The two timetable sections; the first returns the number of
    // timetabled teachers, which both sections give as their registros.
    long long HorariosNoRegulares(ExchangeWriter& writer);
    void HorariosRegulares(ExchangeWriter& writer, long long teacherCount);

    void close();

    // What the working tables lack of the records their headers claim, a
    // sentence a table: the run reads them without those records, and the
    // user is told before it starts.
    std::vector<std::u16string> tableDamage() const;

    // What the run wrote, for the summary the user sees at its end; the
    // entries it left out are among its notes too.
    struct DroppedEntry {
        std::u16string teacher; // PROF
        std::u16string day;     // DIA
        std::u16string hour;    // HORA
        std::u16string subject; // ASIG
        std::u16string reason;
    };
    struct Summary {
        long long teachers = 0;
        long long nonRegularEntries = 0;
        long long regularEntries = 0;
        std::vector<DroppedEntry> dropped;
    };
    const Summary& summary() const { return m_summary; }

    // What the run cut, replaced or left out of the tables' data.
    const RunNotes& notes() const { return m_notes; }

    // Keeps every hour the run writes or leaves out, for the report of the
    // run (asked before run()); nothing is kept otherwise.
    void keepTimetable() { m_written.emplace(); }
    const std::optional<WrittenTimetable>& writtenTimetable() const { return m_written; }

  private:
    // Writes the output file: what stands outside the chosen document's root
    // (its declaration first), a new header, the school year, and the
    // non-regular and regular timetables. The file is replaced only when
    // complete.
    void write(XmlDocument chosen, const std::u16string& fecha, const std::filesystem::path& outputFile);
    struct Cleaning {
        std::string table;
        std::string field;
        std::size_t record = 0; // from 1, in stored order
        auto operator<=>(const Cleaning&) const = default;
    };

    long long countTimetabledTeachers();
    // Resolves the current SOLUC entry of a teacher's into the timetable, or
    // leaves it out; writes one entry's values into its activity group.
    template <typename Entry> using ResolveTeacher = void (Importacion::*)(TeacherTimetable<Entry>&);
    template <typename Entry> using WriteEntry = std::function<void(Markup&, const ValuePool&, const Entry&)>;
    template <typename Entry>
    void writeSection(ExchangeWriter& writer, std::u16string_view seq, const char* teacherPrefix,
                      long long teacherCount, ResolveTeacher<Entry> resolve, WriteEntry<Entry> writeEntry);
    void resolveNonRegular(TeacherTimetable<NonRegularEntry>& timetable);
    void resolveRegular(TeacherTimetable<RegularEntry>& timetable);
    // A field of the current record as it goes into the output: without the
    // characters XML cannot hold, noting where any were left out.
    std::u16string written(const Table& table, std::string_view field);
    std::u16string catalogueKey(const std::u16string& courseKey, const std::u16string& activityKey);
    // The current SOLUC entry, for the kept timetable; slotRecord is -1
    // when it has no DIASHORAST row.
    void keepHour(WrittenTimetable::Kind kind, long long slotRecord, std::u16string_view subject,
                  std::u16string_view group, std::u16string_view room, std::u16string_view activity);
    // The current SOLUC entry as the user finds it in Velmora, and a note of
    // this kind about it, with what there is to add.
    std::string entryText() const;
    void noteEntry(NoteKind kind, std::string_view what);
    void noteTeacherWithoutEmployeeKey();

    std::filesystem::path m_vtemp;
    Table m_soluc;
    Table m_grupos;
    Table m_cursos;
    Table m_profesores;
    Table m_aulas;
    Table m_asignomt;
    Table m_asignomt2;
    Table m_diasHoras;
    Table m_asigt;
    std::optional<Table> m_origenes;
    std::optional<Table> m_cursosNiveles;
    std::optional<Table> m_autorizaciones;
    std::optional<std::string> m_periodosDamage;
    bool m_catalogueLookup = false;
    RunNotes m_notes;
    // Placed entries of the teacher in hand, of either kind.
    std::size_t m_placedEntriesOfTeacher = 0;
    std::u16string m_periodStart;
    std::u16string m_periodEnd;
    std::set<Cleaning> m_cleanings;
    Summary m_summary;
    std::optional<WrittenTimetable> m_written;
    // The teacher whose entries are being resolved, from 0.
    std::uint32_t m_teacherIndex = 0;
};

// The current date and time as the user's locale writes them (dd/mm/aaaa
// hh:mm:ss when no locale is set).
std::u16string currentDateTimeText();

} // namespace pasavel
