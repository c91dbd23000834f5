/*
 * Serves as the base of the program's modal dialog windows. create builds a captioned popup sized
 * from the layout's client area, owned by the main window and centred, and makeButtons adds the
 * layout's parts after the controls. exec runs the window through the main window's modal loop
 * with the subclass's showState and finished. The first show, buttons, Escape and the close box go
 * to the subclass's hooks, and the state is shown after each.
 */
#include "gui-win32/DialogWindow.h"

#include "gui-win32/TMForm.h"

namespace pasavel::win32 {

DialogWindow::DialogWindow(TMForm& mainWindow, const layout::Window& look, HelpTopic help)
    : m_mainWindow(mainWindow), m_look(look), m_help(help)
{
}

DialogWindow::~DialogWindow() = default;

bool DialogWindow::create(const wchar_t* className)
{
    // Only the close box in the title bar.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // The outer size is derived from the layout's client size for this style, so the controls get
    // exactly that client area.
    const SIZE size = windowSizeForClient(m_look.clientWidth, m_look.clientHeight, style, extendedStyle);
    const std::wstring caption = toWide(m_look.caption);
    if (!createWindow(className, caption.c_str(), style, extendedStyle, {0, 0, size.cx, size.cy},
                      m_mainWindow.dialogOwner()))
        return false;
    centreOnScreen(handle());
    return true;
}

void DialogWindow::makeButtons(int firstIdentifier)
{
    m_parts = std::make_unique<WindowParts>(handle(), m_look, firstIdentifier);
}

void DialogWindow::exec()
{
    m_mainWindow.showModally(
        handle(), [this] { showState(); }, [this] { return finished(); }, m_help);
}

void DialogWindow::paint(HDC context)
{
    if (m_parts)
        m_parts->paint(context);
}

LRESULT DialogWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case firstShownMessage:
        firstShown();
        break;
    case WM_COMMAND: {
        const std::string_view button = m_parts ? m_parts->buttonName(LOWORD(wParam)) : std::string_view();
        if (!button.empty())
            buttonPressed(button);
        else if (LOWORD(wParam) == IDCANCEL) // Escape where no control takes it
            escape();
        else
            return defaultHandling(message, wParam, lParam);
        break;
    }
    case WM_CLOSE:
        closeBox();
        break;
    default:
        return defaultHandling(message, wParam, lParam);
    }
    showState();
    return 0;
}

} // namespace pasavel::win32
