#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pasavel {

class Exportacion;
struct TableLayout;

// A working table a completed export wrote, and its records as the folder
// holds them now.
struct WrittenTable {
    const TableLayout* table;
    std::size_t records;
};

// The tables the export wrote, in the order it writes them: CURSOST2 only
// when a showing of the course dialog was confirmed, and the catalogues only
// when the document had hour origins (earlierCataloguesKept()).
std::vector<WrittenTable> writtenTables(const Exportacion& exportacion);

// What the summary says when the catalogues were left as they were.
std::u16string keptCataloguesLine();

// What a completed export wrote, a line an item, as the user sees it at the
// end: the working tables it leaves in the folder, each with its records, and
// the normalised copy.
std::vector<std::u16string> exportSummary(const Exportacion& exportacion, const std::filesystem::path& copy);

} // namespace pasavel
