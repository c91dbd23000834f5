/*
 * Builds the end-of-export summary as UTF-16 lines: exportSummary heads it with the working
 * folder, adds one line per table that writtenTables finds there with its record count, adds
 * keptCataloguesLine when the earlier catalogues were kept, and ends with the normalised copy's
 * path. writtenTables walks tables::exportedTables in order, skipping absent files and counting
 * each present table through a TableReader.
 */
#include "export/ExportSummary.h"

#include "base/Numbers.h"
#include "base/Unicode.h"
#include "export/Exportacion.h"
#include "formats/dbase/Table.h"
#include "formats/dbase/TableReader.h"
#include "tables/WorkingTables.h"

namespace pasavel {

namespace {

std::u16string records(std::size_t count)
{
    // Singular only for exactly one: 1 gives "1 registro", while 0 and 3 give "0 registros" and "3
    // registros".
    return decimalText(static_cast<long long>(count)) + (count == 1 ? u" registro" : u" registros");
}

std::u16string quoted(const std::filesystem::path& path)
{
    return u"«" + fromUtf8(path.string()) + u"»";
}

} // namespace

std::u16string keptCataloguesLine()
{
    std::u16string others;
    const auto count = std::size(tables::catalogues);
    for (std::size_t index = 1; index < count; ++index) {
        if (index > 1)
            others += index + 1 == count ? u" y " : u", ";
        others += fromUtf8(tables::catalogues[index].table.name);
    }
    return fromUtf8(tables::catalogues[0].table.name) + u": el documento no tiene orígenes horarios; " +
           others + u" se han dejado como estaban";
}

std::vector<WrittenTable> writtenTables(const Exportacion& exportacion)
{
    const std::filesystem::path& vtemp = exportacion.workingFolder();
    std::vector<WrittenTable> written;
    for (const TableLayout* table : tables::exportedTables) {
        // A break, not continue: once the catalogues were kept, every table from the first
        // catalogue on is left out of the list.
        if (tables::isCatalogue(*table) && exportacion.earlierCataloguesKept())
            break;
        // CURSOST2 is missing when no showing of the course dialog was confirmed.
        if (!Table::exists(vtemp, table->name))
            continue;
        // Counted from the records' deletion marks, without reading them.
        TableReader reader(Table::filePath(vtemp, table->name));
        written.push_back({table, static_cast<std::size_t>(reader.recordCount())});
    }
    return written;
}

std::vector<std::u16string> exportSummary(const Exportacion& exportacion, const std::filesystem::path& copy)
{
    const std::filesystem::path& vtemp = exportacion.workingFolder();
    std::vector<std::u16string> lines = {u"Tablas de trabajo en " + quoted(vtemp) + u":"};
    for (const WrittenTable& written : writtenTables(exportacion))
        lines.push_back(fromUtf8(written.table->name) + u": " + records(written.records));
    if (exportacion.earlierCataloguesKept())
        lines.push_back(keptCataloguesLine());
    lines.push_back(u"Copia normalizada del documento: " + quoted(copy));
    return lines;
}

} // namespace pasavel
