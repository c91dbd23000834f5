// Teachers and rooms: PROFT, with an abbreviation unique within the run for
// every employee, and AULAT, whose abbreviation is the room's own key.
#include "base/Clipper.h"
#include "export/Exportacion.h"
#include "export/StepSupport.h"
#include "formats/Encoding.h"
#include "formats/dbase/Table.h"
#include "formats/dbase/TableWriter.h"
#include "tables/WorkingTables.h"

#include <unordered_map>

namespace pasavel {

namespace {

constexpr std::size_t abbreviationWidth = tables::PROFT.width("ABREV");

// The initials of the three name parts, then a counter when that is taken
// already in any letter case; the initials themselves are never cut.
// Abbreviations are only ever added, so a counter found taken for some
// initials stays taken: the search for the same initials goes on from the
// next counter instead of from 1, which keeps thousands of teachers with the
// same initials linear. The result is the first free counter all the same.
class TeacherAbbreviations {
  public:
    std::u16string next(const std::u16string& initials)
    {
        std::u16string abbreviation = initials;
        if (m_taken.contains(initials)) {
            long long& counter = m_nextCounter.try_emplace(initials, 1).first->second;
            for (;; ++counter) {
                abbreviation = initials + fromUtf8(std::to_string(counter));
                if (!m_taken.contains(abbreviation))
                    break;
            }
        }
        m_taken.add(abbreviation);
        return abbreviation;
    }

  private:
    CaseInsensitiveList m_taken{abbreviationWidth};
    std::unordered_map<std::u16string, long long> m_nextCounter;
};

void appendTeacher(TableWriter& proft, const ExchangeRecord& record, TeacherAbbreviations& abbreviations,
                   RunNotes& notes)
{
    const std::u16string first = record.value(3);
    const std::u16string second = record.value(4);
    const std::u16string third = record.value(5);
    // Made of the name's initials, as the table stores it: what the name
    // loses is told of the name.
    const std::u16string abbreviation =
        asStored(abbreviations.next(Left(first, 1) + Left(second, 1) + Left(third, 1)), abbreviationWidth);
    const std::u16string name = first + u" " + second + u" " + third;
    const std::u16string employeeKey = record.value(0);
    // Velmora timetables him, but the import has no key to give his hours
    // to Raíces under.
    if (employeeKey.empty()) {
        notes.add(NoteKind::teacherWithoutEmployeeKey, [&] {
            return Note{NoteKind::teacherWithoutEmployeeKey,
                        "PROFT",
                        toUtf8(abbreviation) + " (" + toUtf8(AllTrim(name)) + ")",
                        {},
                        {}};
        });
    }
    proft.append();
    proft.setNoteKey(employeeKey.empty() ? name : employeeKey);
    proft.setText("ABREV", abbreviation);
    proft.setText("NOMBRE", name);
    proft.setText("X_EMPLEADO", employeeKey);
    proft.setText("F_TOMAPOS", record.value(1));
    proft.setText("DEPART", record.value(2));
    proft.post();
}

// The key itself is the abbreviation, so the import can give it back to
// Raíces as it is; two keys alike in their first ten characters are not told
// apart in the table, but the user is told of them.
class RoomWriter {
  public:
    RoomWriter(TableWriter& aulat, RunNotes& notes) : m_aulat(aulat), m_notes(notes)
    {
        m_aulat.noteChangesIn(&notes);
    }

    void append(const ExchangeRecord& record)
    {
        const std::u16string key = record.value(0);
        const std::u16string abbreviation = Left(key, abbreviationWidth);
        m_aulat.append();
        m_aulat.setNoteKey(key);
        // Cut here rather than by the field, which counts characters as
        // the code page stores them: noted here too.
        m_aulat.setText("ABREV", abbreviation);
        m_aulat.setText("NOMBRE", record.value(1));
        m_aulat.setText("DEPCENTRO", key);
        m_aulat.post();
        const std::u16string stored = asStored(abbreviation, abbreviationWidth);
        if (abbreviation.size() != key.size()) {
            m_notes.add(NoteKind::valueCut, [&] {
                return Note{NoteKind::valueCut, "AULAT.ABREV", toUtf8(key), toUtf8(key), toUtf8(stored)};
            });
        }
        const std::u16string& earlierKey = m_keys.try_emplace(stored, key).first->second;
        if (earlierKey != key) {
            m_notes.add(NoteKind::keysMerged, [&] {
                return Note{NoteKind::keysMerged, "AULAT.ABREV", toUtf8(earlierKey), toUtf8(key),
                            toUtf8(stored)};
            });
        }
    }

  private:
    static constexpr std::size_t abbreviationWidth = tables::AULAT.width("ABREV");

    TableWriter& m_aulat;
    RunNotes& m_notes;
    // Every abbreviation with the first key that gave it.
    std::unordered_map<std::u16string, std::u16string> m_keys;
};

} // namespace

// The two tables hold one record for every employee and every room, the
// largest of the run in a large school: each is written as it is made, from
// the records where the document holds them.
void Exportacion::CrearProfesores()
{
    TeacherAbbreviations abbreviations;
    TableWriter::write(m_vtemp, tables::PROFT.name, tables::PROFT.fieldSpecs(), [&](TableWriter& proft) {
        proft.noteChangesIn(&m_notes);
        forEachReadableRecord(document(), "EMPLEADOS", &m_notes, [&](const ExchangeRecord& record) {
            appendTeacher(proft, record, abbreviations, m_notes);
        });
    });
}

void Exportacion::CrearAulas()
{
    TableWriter::write(m_vtemp, tables::AULAT.name, tables::AULAT.fieldSpecs(), [&](TableWriter& aulat) {
        RoomWriter rooms(aulat, m_notes);
        forEachReadableRecord(document(), "DEPENDENCIAS", &m_notes,
                              [&](const ExchangeRecord& record) { rooms.append(record); });
    });
}

} // namespace pasavel
