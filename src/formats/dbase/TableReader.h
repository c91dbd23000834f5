#pragma once

#include "formats/dbase/Table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pasavel {

// A table's file read from its start one record after another, for a reader
// that visits every record once and must not hold a large table whole: only
// the header and a piece of the records are held at any time. It reads as
// Table does: deleted records are skipped, and a header that claims more
// records than the file holds is not trusted beyond its end. Fields are read
// by their position, so that two fields of one name each show their own
// value.
class TableReader {
  public:
    // Reads the header only, holding a shared lock on the table as a Table
    // does. Throws Error, naming the table, for a file that is no table, no
    // regular file, cannot be read, or that another program holds for
    // itself.
    explicit TableReader(const std::filesystem::path& file);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    const std::string& name() const;
    const std::vector<FieldInfo>& fields() const;
    // As Table::versionByte and Table::damage.
    unsigned char versionByte() const;
    const std::optional<std::string>& damage() const;

    // Moves to the next record that is not deleted; false after the last.
    // The first call gives the first record.
    bool next();
    // Back to before the first record, for another walk.
    void rewind();
    // How many records a walk would visit, counted from their deletion
    // marks alone; the walk then starts again from the first.
    std::uintmax_t recordCount();
    // The value of the current record's field at this position, as
    // Table::text gives it.
    std::u16string text(std::size_t field) const;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace pasavel
