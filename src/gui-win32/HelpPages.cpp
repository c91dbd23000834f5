#include "gui-win32/HelpPages.h"

#include <shellapi.h>

namespace pasavel::win32 {

namespace {

// A browser that gives up does so at once; one still running after this has
// the page on the screen.
constexpr ULONGLONG browserWatch = 15000; // milliseconds

} // namespace

BrowserPages::~BrowserPages()
{
    for (const Pending& pending : m_pending)
        CloseHandle(pending.process);
}

bool BrowserPages::open(HWND owner, const std::filesystem::path& page)
{
    const std::wstring file = page.wstring();
    const std::wstring folder = page.parent_path().wstring();
    // The browser the user has chosen for web pages shows it. Without one,
    // Windows' own question would not name the page: the program says so.
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = owner;
    execute.lpVerb = L"open";
    execute.lpFile = file.c_str();
    execute.lpDirectory = folder.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&execute) == FALSE)
        return false;
    // A browser already running may take the page over without a process
    // of its own.
    if (execute.hProcess != nullptr)
        m_pending.push_back({execute.hProcess, GetTickCount64(), page});
    return true;
}

std::vector<std::filesystem::path> BrowserPages::pagesNotOpened()
{
    std::vector<std::filesystem::path> failed;
    const ULONGLONG now = GetTickCount64();
    std::erase_if(m_pending, [&](const Pending& pending) {
        const bool ended = WaitForSingleObject(pending.process, 0) == WAIT_OBJECT_0;
        if (!ended && now - pending.handedAt < browserWatch)
            return false;
        DWORD exitCode = 0;
        if (ended && GetExitCodeProcess(pending.process, &exitCode) != FALSE && exitCode != 0)
            failed.push_back(pending.page);
        CloseHandle(pending.process);
        return true;
    });
    return failed;
}

} // namespace pasavel::win32
