#pragma once

#include "base/HashedTexts.h"
#include "base/RunNotes.h"
#include "formats/ExchangeDocument.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What several export steps share: the reading of a MATERIAS record, and the
// comparisons of values as the working tables hold them.
namespace pasavel {

// One MATERIAS record: a subject as offered in one course.
struct Materia {
    std::u16string courseKey;
    std::u16string name;
    std::u16string subjectKey;
};

// The course key is dato 0. Raíces writes the name (D_MATERIAC) and the key
// (X_MATERIAOMG) as dato 1 and 2 in either order, so their nombre_dato
// decides: dato 2 is the key only when it says so, dato 1 the name only when
// it says so. A value the record lacks is empty.
Materia readMateria(const ExchangeRecord& record);

// A MATERIAS record as the steps read it: its subject, and whether it has
// the two values or more that readers need (one with fewer has only its
// course key, its first value).
struct MateriaRecord {
    Materia materia;
    bool readable = false;
};
MateriaRecord readMateriaRecord(const ExchangeRecord& record);
// Every record of MATERIAS, in document order.
std::vector<MateriaRecord> readMaterias(const XmlDocument& document);

// Visits the records of a section that have two values or more, in document
// order; every other record is left out, and noted as skipped when notes are
// given (a section read a second time is noted once).
void forEachReadableRecord(const XmlDocument& document, std::string_view seq, RunNotes* notes,
                           const std::function<void(const ExchangeRecord& record)>& visit);
// A record left out for having fewer than two values: its section, its
// position there (from 1) and its first value, if any.
void noteSkippedRecord(RunNotes& notes, std::string_view section, std::size_t number,
                       const ExchangeRecord& record);
void noteSkippedRecord(RunNotes& notes, std::string_view section, std::size_t number,
                       std::u16string_view firstValue);

// Upper case of the ASCII letters a to z only; accented letters keep their case.
std::u16string upperAscii(std::u16string_view text);

// The value as a string field of this width gives it back: in the tables'
// code page, cut to the width, without trailing blanks. Generated codes are
// tested in this form, and so are the lookups of a name or code by its first
// characters; keys are compared whole, never cut.
std::u16string asStored(std::u16string_view value, std::size_t width);

// A list of codes whose membership ignores letter case, for the abbreviations
// of teachers and groups. Values are compared as a field of the given width
// stores them, so two codes that would read back the same count as one.
// Membership is a lookup of the folded form.
class CaseInsensitiveList {
  public:
    explicit CaseInsensitiveList(std::size_t width) : m_width(width) {}

    bool contains(std::u16string_view code) const;
    void add(std::u16string_view code);

  private:
    std::u16string key(std::u16string_view code) const;

    std::size_t m_width;
    TextSet m_keys;
};

} // namespace pasavel
