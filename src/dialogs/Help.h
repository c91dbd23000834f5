#pragma once

#include <filesystem>
#include <string>

// The program's help: its pages, kept under the name RAICES beside the
// executable, and the topics the windows open.
namespace pasavel {

// The numbers are the help contexts the windows carry.
enum class HelpTopic {
    contents,        // index.html
    mainWindow = 1,  // topic1.html: the main window and both directions
    frameDialog = 3, // topic3.html: the time-frame dialog
};

std::filesystem::path helpFolder(const std::filesystem::path& programDirectory);
std::filesystem::path helpPage(const std::filesystem::path& programDirectory, HelpTopic topic);

// What the user is told when the page is not there.
std::u16string missingHelpPageMessage(const std::filesystem::path& page);

} // namespace pasavel
