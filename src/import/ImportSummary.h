#pragma once

#include "import/Importacion.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pasavel {

// What a completed import wrote, a line an item, as the user sees it at the
// end: the output document and the teachers and entries in it (what it left
// out is among the run's notes).
std::vector<std::u16string> importSummary(const std::filesystem::path& output,
                                          const Importacion::Summary& summary);

} // namespace pasavel
