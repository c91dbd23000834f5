#pragma once

#include "gui-win32/Win32Look.h"

#include <filesystem>
#include <vector>

namespace pasavel::win32 {

// Help pages handed to the user's browser. Windows says at once when it has
// nothing to open a web page with; a browser it starts may still give up
// (Wine's, when the system has no browser, ends with a failure): such a
// process is watched for a few seconds.
class BrowserPages {
  public:
    BrowserPages() = default;
    ~BrowserPages();
    BrowserPages(const BrowserPages&) = delete;
    BrowserPages& operator=(const BrowserPages&) = delete;

    // False when Windows found nothing to open the page with.
    bool open(HWND owner, const std::filesystem::path& page);
    // Whether a browser started for a page is still being watched.
    bool watching() const { return !m_pending.empty(); }
    // The pages whose browser has ended with a failure since the last call;
    // browsers that ended well, or still run after the watch, are let go.
    std::vector<std::filesystem::path> pagesNotOpened();

  private:
    struct Pending {
        HANDLE process;
        ULONGLONG handedAt;
        std::filesystem::path page;
    };
    std::vector<Pending> m_pending;
};

} // namespace pasavel::win32
