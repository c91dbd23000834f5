#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pasavel {

class Exportacion;

// What a completed export wrote, a line an item, as the user sees it at the
// end: the working tables it leaves in the folder, each with its records, and
// the normalised copy.
std::vector<std::u16string> exportSummary(const Exportacion& exportacion, const std::filesystem::path& copy);

} // namespace pasavel
