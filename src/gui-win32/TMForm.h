#pragma once

#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/ProgramPaths.h"
#include "dialogs/Help.h"
#include "dialogs/WindowInterface.h"
#include "gui-win32/HelpPages.h"
#include "gui-win32/NativeWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pasavel::win32 {

// The main window: two directions, the exit and the help. Every action is
// the core's (MainForm); this class only shows its dialogs and messages.
// With a host window on the command line it lives inside that window,
// without a caption or frame, closes itself at the end of the run, and ends
// the program when the host window goes away.
class TMForm : public NativeWindow, public WindowInterface {
  public:
    TMForm(CommandLine commandLine, ProgramPaths paths);
    ~TMForm() override;

    // Makes the window and reads the command line; false when the system
    // could make no window.
    bool FormCreate();
    // Shows the window and runs the program's messages until it closes.
    int run();

    MainForm& form() { return m_form; }
    bool isClosed() const { return windowClosed(); }

    // The window a dialog or message box of the program stands on: the
    // modal dialog open at the moment, or the main window's top-level window
    // (the host's, while embedded).
    HWND dialogOwner() const;
    // Shows a dialog's window modally above this one until finished() says
    // so or this window closes; F1 opens the help's topic. The dialog gets a
    // firstShownMessage once on the screen; beforeCovered shows on its window
    // what has to be there before a message box covers it.
    void showModally(HWND dialog, std::function<void()> beforeCovered, const std::function<bool()>& finished,
                     HelpTopic help);

    // Opens the program's help at a topic, in the user's browser.
    void showHelpTopic(HelpTopic topic);
    bool openHelpPage(const std::filesystem::path& page) override;
    // In the user's browser, through the shell, as the help pages.
    bool openReport(const std::filesystem::path& page) override;

    void setBusy(bool busy) override;
    void disableRunButtons() override;
    void closeMainWindow() override;

  protected:
    // What the dialogs and messages look like here: the system's own.
    Answer showBox(const Box& box) override;
    std::optional<std::filesystem::path> pickPath(Pick what) override;
    void runModal(CourseDialog& dialog) override;
    void runModal(FrameDialog& dialog) override;

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC context) override;
    void windowDestroyed() override;

  private:
    std::optional<std::filesystem::path> pickExchangeFile();
    std::optional<std::filesystem::path> pickWorkingFolder();
    struct ModalDialog {
        HWND window;
        std::function<void()> beforeCovered;
    };

    void embedInto(HWND host);
    void onFirstShown();
    void closeWindow();
    void watchHost();
    void checkBrowsers();
    static void CALLBACK hostWatchTick(HWND, UINT, UINT_PTR, DWORD);

    CommandLine m_commandLine;
    MainForm m_form;
    std::unique_ptr<WindowParts> m_parts;
    std::vector<ModalDialog> m_modalDialogs;
    // The file last chosen, where the file dialog opens the next time.
    std::wstring m_lastFile;
    HWND m_host = nullptr;
    UINT_PTR m_hostWatch = 0;
    BrowserPages m_browserPages;
    // The report pages handed to the browser, told from help pages when one
    // is not opened.
    std::vector<std::filesystem::path> m_reportPages;
    // A problem with the command line, shown once the window is on screen.
    std::u16string m_startupError;
    bool m_busy = false;
    // The next message box takes the foreground.
    bool m_boxToFront = false;
};

} // namespace pasavel::win32
