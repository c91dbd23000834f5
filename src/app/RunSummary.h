#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pasavel {

class RunNotes;

// A run's notes as the last lines of its summary: the heading "Avisos:",
// then per kind of event its count and first examples, or the one line that
// says there is nothing to tell.
std::vector<std::u16string> noteSection(const RunNotes& notes);

// Appends a completed run to the user's record of runs: when, which
// direction, which file, and its summary. A record that cannot be written is
// no reason to fail, stop or slow a run that has completed: what is no
// regular file (a pipe, a device) is never waited on, and nothing is written
// to it. Returns what to tell the user when the run could not be recorded.
std::optional<std::u16string> appendToRunLog(const std::filesystem::path& logFile, std::string_view direction,
                                             const std::filesystem::path& chosen,
                                             const std::vector<std::u16string>& summary);

} // namespace pasavel
