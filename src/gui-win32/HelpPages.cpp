/*
 * Opens a topic's help page with the shell's handler for the file after checking that the page
 * exists. Each failure becomes a message in Spanish for the user.
 */
#include "gui-win32/HelpPages.h"

#include <shellapi.h>

namespace pasavel::win32 {

std::optional<std::u16string> openHelpPage(HWND owner, const std::filesystem::path& programDirectory,
                                           HelpTopic topic)
{
    const std::filesystem::path page = helpPage(programDirectory, topic);
    std::error_code error;
    // A failing check reports through the error code instead of throwing, and counts as a missing
    // page.
    if (!std::filesystem::is_regular_file(page, error))
        return missingHelpPageMessage(page);
    const std::wstring file = page.wstring();
    const std::wstring folder = page.parent_path().wstring();
    // The browser the user has chosen for web pages shows it.
    const auto outcome = reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, L"open", file.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL));
    // ShellExecuteW reports failure as a value of 32 or less.
    if (outcome <= 32)
        return u"No se puede abrir la página de ayuda «" + fromWide(file) +
               u"»: no hay ningún navegador que abra las páginas web en este equipo.";
    return std::nullopt;
}

} // namespace pasavel::win32
