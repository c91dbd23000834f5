#include "gui-win32/TMForm.h"

#include "base/Error.h"
#include "base/Unicode.h"
#include "dialogs/CourseDialog.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/MainWindow.h"
#include "dialogs/WindowLayouts.h"
#include "gui-win32/KindButton.h"
#include "gui-win32/TControlCursos.h"
#include "gui-win32/TPlantillas.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace pasavel::win32 {

namespace {

// How often an embedded window looks whether its host is still there: a
// host that goes away may take our window with it, or may leave it running
// with no window on the screen.
constexpr UINT hostWatchInterval = 500; // milliseconds

namespace look = layout::mainWindow;

// How often the browsers started for help pages are looked at, on the main
// window's timer of that name.
constexpr UINT browserWatchInterval = 250; // milliseconds
constexpr UINT_PTR browserWatchTimer = 1;

constexpr int firstButtonIdentifier = 101;

// The single main window, for the host watch's timer.
TMForm* theMainWindow = nullptr;

constexpr DWORD standAloneStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD standAloneExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

} // namespace

TMForm::TMForm(CommandLine commandLine, ProgramPaths paths)
    : m_commandLine(std::move(commandLine)), m_form(*this, std::move(paths))
{
    theMainWindow = this;
    if (!m_form.filenameXML.empty())
        m_lastFile = m_form.filenameXML.wstring();
}

TMForm::~TMForm()
{
    if (m_hostWatch != 0)
        KillTimer(nullptr, m_hostWatch);
    m_parts.reset();
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

bool TMForm::FormCreate()
{
    const SIZE size = windowSizeForClient(look::window.clientWidth, look::window.clientHeight,
                                          standAloneStyle, standAloneExtendedStyle);
    const std::wstring caption = toWide(look::window.caption);
    if (!createWindow(L"PasavelMForm", caption.c_str(), standAloneStyle, standAloneExtendedStyle,
                      {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + size.cx, CW_USEDEFAULT + size.cy},
                      nullptr))
        return false;
    SetWindowPos(handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_parts = std::make_unique<WindowParts>(handle(), look::window, firstButtonIdentifier);

    if (!m_commandLine.twoParameters) {
        centreOnScreen(handle());
        return true;
    }
    if (!m_commandLine.hostWindow) {
        m_startupError = m_commandLine.handleError;
        centreOnScreen(handle());
        return true;
    }
    const auto host = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*m_commandLine.hostWindow));
    if (*m_commandLine.hostWindow > UINTPTR_MAX || IsWindow(host) == FALSE) {
        m_startupError = missingHostWindowMessage(*m_commandLine.hostWindow);
        centreOnScreen(handle());
        return true;
    }
    embedInto(host);
    m_form.embedded = true;
    return true;
}

void TMForm::embedInto(HWND host)
{
    m_host = host;
    // A child has no caption or frame; its place is the host's corner.
    SetWindowLongPtrW(handle(), GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    SetWindowLongPtrW(handle(), GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    SetParent(handle(), host);
    SetWindowPos(handle(), HWND_TOP, 0, 0, scaled(look::window.clientWidth),
                 scaled(look::window.clientHeight), SWP_FRAMECHANGED);
    watchHost();
}

void TMForm::watchHost()
{
    // A thread timer: it keeps ticking inside every dialog's loop, and after
    // the host has taken our window with it.
    m_hostWatch = SetTimer(nullptr, 0, hostWatchInterval, &TMForm::hostWatchTick);
}

void CALLBACK TMForm::hostWatchTick(HWND, UINT, UINT_PTR, DWORD)
{
    TMForm* window = theMainWindow;
    if (window == nullptr || window->windowClosed() || window->m_host == nullptr)
        return;
    if (IsWindow(window->m_host) == FALSE)
        window->closeWindow();
}

int TMForm::run()
{
    ShowWindow(handle(), SW_SHOW);
    UpdateWindow(handle());
    if (m_host == nullptr)
        SetForegroundWindow(handle());
    SetFocus(m_parts->button(look::exportButton).handle());
    // The run starts from the message loop, once the window is on screen.
    PostMessageW(handle(), firstShownMessage, 0, 0);
    HWND window = handle();
    runMessageLoop(
        window, [this] { return windowClosed(); }, [this] { showHelpTopic(HelpTopic::mainWindow); });
    return 0;
}

void TMForm::onFirstShown()
{
    if (!m_startupError.empty())
        showError(m_startupError);
    m_form.FormShow(m_commandLine);
}

void TMForm::closeWindow()
{
    if (windowClosed())
        return;
    markWindowClosed();
    try {
        m_form.FormClose();
    } catch (const Error& error) {
        showBox({Box::Kind::error, layout::applicationTitle, fromUtf8(error.what()), {}});
    }
    if (m_hostWatch != 0) {
        KillTimer(nullptr, m_hostWatch);
        m_hostWatch = 0;
    }
    // Every loop ends, those of the system's dialogs among them, and a run
    // in progress stops at its next step.
    PostQuitMessage(0);
    if (handle() != nullptr) {
        for (const ModalDialog& dialog : m_modalDialogs)
            EnableWindow(dialog.window, FALSE);
        ShowWindow(handle(), SW_HIDE);
        DestroyWindow(handle());
    }
}

void TMForm::windowDestroyed()
{
    // Destroyed without being closed: the host took it along.
    if (!windowClosed())
        closeWindow();
}

HWND TMForm::dialogOwner() const
{
    if (!m_modalDialogs.empty())
        return m_modalDialogs.back().window;
    if (handle() == nullptr)
        return nullptr;
    return GetAncestor(handle(), GA_ROOT);
}

void TMForm::showModally(HWND dialog, std::function<void()> beforeCovered,
                         const std::function<bool()>& finished, HelpTopic help)
{
    if (dialog == nullptr)
        return;
    m_modalDialogs.push_back({dialog, std::move(beforeCovered)});
    EnableWindow(handle(), FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    // What the dialog does once on the screen comes from the message loop:
    // where the window system activates no window by itself, it is filled
    // all the same.
    PostMessageW(dialog, firstShownMessage, 0, 0);
    runMessageLoop(
        dialog, [&] { return finished() || windowClosed(); }, [this, help] { showHelpTopic(help); });
    std::erase_if(m_modalDialogs, [dialog](const ModalDialog& entry) { return entry.window == dialog; });
    EnableWindow(handle(), TRUE);
    ShowWindow(dialog, SW_HIDE);
}

void TMForm::showHelpTopic(HelpTopic topic)
{
    m_form.showHelp(topic);
}

bool TMForm::openHelpPage(const std::filesystem::path& page)
{
    if (!m_browserPages.open(dialogOwner(), page))
        return false;
    if (m_browserPages.watching() && handle() != nullptr)
        SetTimer(handle(), browserWatchTimer, browserWatchInterval, nullptr);
    return true;
}

void TMForm::checkBrowsers()
{
    const std::vector<std::filesystem::path> notOpened = m_browserPages.pagesNotOpened();
    if (!m_browserPages.watching())
        KillTimer(handle(), browserWatchTimer);
    // The browser took the foreground and gave up: the message answers the
    // user's F1 and comes to the front, where it is seen.
    m_boxToFront = true;
    for (const std::filesystem::path& page : notOpened) {
        if (std::find(m_reportPages.begin(), m_reportPages.end(), page) != m_reportPages.end())
            m_form.reportNotOpened(page);
        else
            m_form.helpPageNotOpened(page);
    }
    m_boxToFront = false;
}

namespace {

constexpr int actionButtonIdentifier = 100;

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The system's task dialog, which takes buttons of the program's own; it
// lives in the common controls of version 6, which the program's manifest
// asks for, and is looked up so that the program still starts without them.
TaskDialogFunction taskDialog()
{
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr)
        return nullptr;
    return reinterpret_cast<TaskDialogFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

HRESULT CALLBACK toFront(HWND window, UINT notification, WPARAM, LPARAM, LONG_PTR)
{
    if (notification == TDN_CREATED)
        SetForegroundWindow(window);
    return S_OK;
}

} // namespace

WindowInterface::Answer TMForm::showBox(const Box& box)
{
    const auto& [kind, caption, text, details, action] = box;
    if (!m_modalDialogs.empty() && m_modalDialogs.back().beforeCovered)
        m_modalDialogs.back().beforeCovered();
    // The details come below the message: a system box has no place of its
    // own for them.
    std::u16string shown(text);
    if (!details.empty())
        shown += u"\n";
    for (const std::u16string& line : details)
        shown += u"\n" + line;
    const std::wstring wideText = toWide(shown);
    const std::wstring wideCaption = toWide(caption);
    if (const TaskDialogFunction show = action.empty() ? nullptr : taskDialog()) {
        // OK stays the default, for Enter, and Escape closes as OK does.
        const std::wstring actionText = toWide(action);
        const TASKDIALOG_BUTTON buttons[] = {{actionButtonIdentifier, actionText.c_str()}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = dialogOwner();
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.dwCommonButtons = TDCBF_OK_BUTTON;
        config.pszWindowTitle = wideCaption.c_str();
        config.pszMainIcon = kind == Box::Kind::error ? TD_ERROR_ICON : TD_INFORMATION_ICON;
        config.pszContent = wideText.c_str();
        config.cButtons = 1;
        config.pButtons = buttons;
        config.nDefaultButton = IDOK;
        if (m_boxToFront)
            config.pfCallback = &toFront;
        int pressed = IDCANCEL;
        if (SUCCEEDED(show(&config, &pressed, nullptr, nullptr)))
            return pressed == actionButtonIdentifier ? Answer::action : Answer::ok;
    }
    const UINT style = kind == Box::Kind::error      ? MB_OK | MB_ICONERROR
                       : kind == Box::Kind::question ? MB_OKCANCEL | MB_ICONWARNING
                                                     : MB_OK | MB_ICONINFORMATION;
    return MessageBoxW(dialogOwner(), wideText.c_str(), wideCaption.c_str(),
                       m_boxToFront ? style | MB_SETFOREGROUND : style) == IDOK
               ? Answer::ok
               : Answer::cancel;
}

bool TMForm::openReport(const std::filesystem::path& page)
{
    if (!m_browserPages.open(dialogOwner(), page))
        return false;
    m_reportPages.push_back(page);
    if (m_browserPages.watching() && handle() != nullptr)
        SetTimer(handle(), browserWatchTimer, browserWatchInterval, nullptr);
    return true;
}

std::optional<std::filesystem::path> TMForm::pickPath(Pick what)
{
    return what == Pick::exchangeFile ? pickExchangeFile() : pickWorkingFolder();
}

std::optional<std::filesystem::path> TMForm::pickExchangeFile()
{
    std::wstring buffer(32768, L'\0');
    m_lastFile.copy(buffer.data(), std::min(m_lastFile.size(), buffer.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = dialogOwner();
    // One entry whose description and pattern are both "*.xml".
    const std::wstring pattern = toWide(look::fileFilter);
    const std::wstring filter = pattern + L'\0' + pattern + L'\0' + L'\0';
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    const std::wstring title = toWide(look::fileDialogTitle);
    const std::wstring extension = toWide(look::defaultExtension);
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    // A name typed for a file that does not exist is accepted, so that the
    // run itself can say that it does not exist.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (GetOpenFileNameW(&dialog) == FALSE)
        return std::nullopt;
    m_lastFile = buffer.c_str();
    return std::filesystem::path(m_lastFile);
}

std::optional<std::filesystem::path> TMForm::pickWorkingFolder()
{
    BROWSEINFOW browse{};
    browse.hwndOwner = dialogOwner();
    const std::wstring folderTitle = toWide(look::folderDialogTitle);
    browse.lpszTitle = folderTitle.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (chosen == nullptr)
        return std::nullopt;
    std::wstring folder(MAX_PATH + 1, L'\0');
    const bool found = SHGetPathFromIDListW(chosen, folder.data()) != FALSE;
    CoTaskMemFree(chosen);
    if (!found)
        return std::nullopt;
    return std::filesystem::path(folder.c_str());
}

void TMForm::runModal(CourseDialog& dialog)
{
    TControlCursos window(dialog, *this);
    window.exec();
}

void TMForm::runModal(FrameDialog& dialog)
{
    TPlantillas window(dialog, *this);
    window.exec();
}

void TMForm::setBusy(bool busy)
{
    m_busy = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TMForm::disableRunButtons()
{
    if (handle() == nullptr)
        return;
    EnableWindow(m_parts->button(look::exportButton).handle(), FALSE);
    EnableWindow(m_parts->button(look::importButton).handle(), FALSE);
    // The keyboard goes on where it still can do something.
    SetFocus(m_parts->button(focusAfterCompletedRun).handle());
}

void TMForm::closeMainWindow()
{
    closeWindow();
}

void TMForm::paint(HDC context)
{
    RECT client{};
    GetClientRect(handle(), &client);
    FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (m_parts)
        m_parts->paint(context);
}

LRESULT TMForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        if (m_busy) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case firstShownMessage:
        onFirstShown();
        return 0;
    case WM_TIMER:
        if (wParam != browserWatchTimer)
            break;
        checkBrowsers();
        return 0;
    case WM_COMMAND: {
        const std::string_view button = m_parts ? m_parts->buttonName(LOWORD(wParam)) : std::string_view();
        if (button == look::exportButton)
            m_form.BExportarClick();
        else if (button == look::importButton)
            m_form.BImportarClick();
        else if (button == look::closeButton)
            closeWindow();
        else if (button == look::helpButton)
            showHelpTopic(HelpTopic::contents);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // A click in the embedded window is where the user expects the
        // keyboard.
        if (m_host != nullptr && GetFocus() == nullptr)
            SetFocus(m_parts->button(look::closeButton).handle());
        break;
    case WM_ACTIVATE:
        // Back to the button that had the keyboard; "Salir" when none had.
        if (m_parts && keepFocusAcrossActivation(wParam, m_parts->button(look::closeButton).handle()))
            return 0;
        break;
    case WM_CLOSE:
        closeWindow();
        return 0;
    default:
        break;
    }
    return defaultHandling(message, wParam, lParam);
}

} // namespace pasavel::win32
