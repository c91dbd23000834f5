#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pasavel {

// Appends a completed run to the user's record of runs: when, which
// direction, which file, and its summary. A record that cannot be written is
// no reason to fail a run that has completed.
void appendToRunLog(const std::filesystem::path& logFile, std::string_view direction,
                    const std::filesystem::path& chosen, const std::vector<std::u16string>& summary);

} // namespace pasavel
