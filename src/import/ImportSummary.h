#pragma once

#include "import/Importacion.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pasavel {

// What a completed import wrote, a line an item, as the user sees it at the
// end: the output document, the teachers and entries in it, and every entry
// it left out, with why.
std::vector<std::u16string> importSummary(const std::filesystem::path& output,
                                          const Importacion::Summary& summary);

} // namespace pasavel
