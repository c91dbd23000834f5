/*
 * Helpers the export steps share: visiting a section's readable records while noting the skipped
 * ones, reading MATERIAS records, and folding codes to their stored, lower-cased form so that
 * CaseInsensitiveList tests membership whatever the letter case. The folding goes through
 * asStored, so the width given to the list decides how much of a code counts.
 */
#include "export/StepSupport.h"

#include "base/Clipper.h"
#include "formats/Encoding.h"
#include "formats/dbase/Table.h"

#include <algorithm>

namespace pasavel {

namespace {

// Lower case of every letter the tables' code page (Windows-1252) holds; the
// values compared have been through that code page already.
char16_t lowerLetter(char16_t character)
{
    const bool asciiCapital = character >= u'A' && character <= u'Z';
    // U+00C0 to U+00DE are capitals whose lower case lies 0x20 above (É U+00C9 becomes é U+00E9);
    // U+00D7, the multiplication sign, has none.
    const bool latinCapital = character >= u'\u00C0' && character <= u'\u00DE' && character != u'\u00D7';
    if (asciiCapital || latinCapital)
        return static_cast<char16_t>(character + 0x20);
    switch (character) {
    // These three capitals sit just below their lower case: Š U+0160 becomes š U+0161.
    case u'\u0152': // Œ
    case u'\u0160': // Š
    case u'\u017D': // Ž
        return static_cast<char16_t>(character + 1);
    case u'\u0178': // Ÿ
        return u'\u00FF';
    default:
        return character;
    }
}

} // namespace

void forEachReadableRecord(const XmlDocument& document, std::string_view seq, RunNotes* notes,
                           const std::function<void(const ExchangeRecord& record)>& visit)
{
    // Counts every record, skipped ones too, so the number noted is the record's position in its
    // section, from 1.
    std::size_t number = 0;
    forEachSectionRecord(document, seq, [&](const ExchangeRecord& record) {
        ++number;
        if (record.passesGuard())
            visit(record);
        else if (notes != nullptr)
            noteSkippedRecord(*notes, seq, number, record);
    });
}

void noteSkippedRecord(RunNotes& notes, std::string_view section, std::size_t number,
                       const ExchangeRecord& record)
{
    noteSkippedRecord(notes, section, number, record.value(0));
}

void noteSkippedRecord(RunNotes& notes, std::string_view section, std::size_t number,
                       std::u16string_view firstValue)
{
    notes.add(NoteKind::recordSkipped, [&] {
        std::string key = "registro " + std::to_string(number);
        if (!firstValue.empty())
            key += " (" + toUtf8(firstValue) + ")";
        return Note{NoteKind::recordSkipped, std::string(section), key, {}, {}};
    });
}

Materia readMateria(const ExchangeRecord& record)
{
    Materia materia;
    materia.courseKey = record.value(0);
    // Dato 2 is read before dato 1, so when dato 2 is not marked X_MATERIAOMG and dato 1 is marked
    // D_MATERIAC, dato 1's name replaces dato 2's and the subject key stays empty.
    if (record.carriesName(2, "X_MATERIAOMG"))
        materia.subjectKey = record.value(2);
    else
        materia.name = record.value(2);
    if (record.carriesName(1, "D_MATERIAC"))
        materia.name = record.value(1);
    else
        materia.subjectKey = record.value(1);
    return materia;
}

MateriaRecord readMateriaRecord(const ExchangeRecord& record)
{
    return {readMateria(record), record.passesGuard()};
}

std::vector<MateriaRecord> readMaterias(const XmlDocument& document)
{
    std::vector<MateriaRecord> records;
    // Unlike forEachReadableRecord, this keeps records that fail the guard, flagged by readable,
    // and notes none.
    forEachSectionRecord(document, "MATERIAS",
                         [&](const ExchangeRecord& record) { records.push_back(readMateriaRecord(record)); });
    return records;
}

std::u16string upperAscii(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t& character : upper) {
        if (character >= u'a' && character <= u'z')
            character = static_cast<char16_t>(character - 0x20);
    }
    return upper;
}

std::u16string asStored(std::u16string_view value, std::size_t width)
{
    return Table::storedText(value, width);
}

bool CaseInsensitiveList::contains(std::u16string_view code) const
{
    return m_keys.contains(key(code));
}

void CaseInsensitiveList::add(std::u16string_view code)
{
    m_keys.insert(key(code));
}

std::u16string CaseInsensitiveList::key(std::u16string_view code) const
{
    // Cut to the width first, so codes alike in their first stored characters fold to one key.
    std::u16string folded = asStored(code, m_width);
    std::transform(folded.begin(), folded.end(), folded.begin(), lowerLetter);
    return folded;
}

} // namespace pasavel
