/*
 * Tells whether a layout is one of the catalogues by comparing addresses, so only the declared
 * constants themselves match, never an equal copy.
 */
#include "tables/WorkingTables.h"

#include <algorithm>

namespace pasavel::tables {

bool isCatalogue(const TableLayout& table)
{
    return std::any_of(std::begin(catalogues), std::end(catalogues),
                       [&](const Catalogue& catalogue) { return &catalogue.table == &table; });
}

} // namespace pasavel::tables
