#pragma once

#include "dialogs/Help.h"
#include "gui-win32/Win32Look.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pasavel::win32 {

// Opens the page of the topic in the user's browser. Returns why it could
// not, or nothing when it did.
std::optional<std::u16string> openHelpPage(HWND owner, const std::filesystem::path& programDirectory,
                                           HelpTopic topic);

} // namespace pasavel::win32
