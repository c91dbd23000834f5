#include "gui-win32/TControlCursos.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/Help.h"
#include "dialogs/WindowLayouts.h"
#include "gui-win32/KindButton.h"
#include "gui-win32/TMForm.h"

namespace pasavel::win32 {

namespace {

namespace look = layout::courseDialog;

constexpr int firstButtonIdentifier = 201;

} // namespace

TControlCursos::TControlCursos(CourseDialog& dialog, TMForm& mainWindow)
    : m_dialog(dialog), m_mainWindow(mainWindow)
{
    buildWindow();
}

TControlCursos::~TControlCursos()
{
    // The controls go before the window that holds them.
    m_grid.reset();
    m_navigator.reset();
    m_parts.reset();
}

void TControlCursos::buildWindow()
{
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    const SIZE size =
        windowSizeForClient(look::window.clientWidth, look::window.clientHeight, style, extendedStyle);
    const std::wstring caption = toWide(look::window.caption);
    if (!createWindow(L"PasavelControlCursos", caption.c_str(), style, extendedStyle,
                      {0, 0, size.cx, size.cy}, m_mainWindow.dialogOwner()))
        return;
    centreOnScreen(handle());
    // The keyboard's order: the grid, OK, the forced exit.
    m_navigator = std::make_unique<RecordNavigator>(handle(), scaledBox(look::window, 0, look::navigatorBox),
                                                    [this](NavigatorButton which) {
                                                        m_dialog.pressNavigator(which);
                                                        m_grid->showLogicState();
                                                        showLogicState();
                                                    });
    m_grid = std::make_unique<CursosGrid>(
        m_dialog, [this] { showLogicState(); }, handle(), scaledBox(look::window, 0, look::gridBox));
    m_parts = std::make_unique<WindowParts>(handle(), look::window, firstButtonIdentifier);
    showLogicState();
}

void TControlCursos::exec()
{
    if (handle() == nullptr)
        return;
    HWND mainWindow = m_mainWindow.handle();
    m_mainWindow.beginModal(handle(), [this] { showLogicState(); });
    EnableWindow(mainWindow, FALSE);
    ShowWindow(handle(), SW_SHOW);
    SetForegroundWindow(handle());
    SetFocus(m_grid->handle());
    // The question about earlier codings comes with the window already on
    // the screen behind it.
    PostMessageW(handle(), firstShownMessage, 0, 0);
    runMessageLoop(
        handle(), [this] { return m_dialog.finished() || m_mainWindow.isClosed(); },
        [this] { m_mainWindow.showHelpTopic(HelpTopic::mainWindow); });
    m_mainWindow.endModal(handle());
    EnableWindow(mainWindow, TRUE);
    ShowWindow(handle(), SW_HIDE);
}

void TControlCursos::showLogicState()
{
    if (handle() == nullptr || !m_parts)
        return;
    const bool incidents = m_dialog.incidentsVisible();
    const bool forcedExit = m_dialog.forcedExitVisible();
    bool changed = m_parts->showLabel(look::incidentsTitle, incidents);
    changed = m_parts->showLabel(look::incidentsText, incidents) || changed;
    changed = m_parts->showLabel(look::forcedExitWarning, forcedExit) || changed;
    HWND forcedExitButton = m_parts->button(look::forcedExitButton).handle();
    ShowWindow(forcedExitButton, forcedExit ? SW_SHOWNA : SW_HIDE);
    EnableWindow(m_parts->button(look::okButton).handle(), m_dialog.buttonsEnabled() ? TRUE : FALSE);
    EnableWindow(forcedExitButton, m_dialog.buttonsEnabled() ? TRUE : FALSE);
    m_navigator->showState(m_dialog);
    m_grid->showLogicState();
    if (changed) {
        InvalidateRect(handle(), nullptr, FALSE);
        UpdateWindow(handle());
    }
}

void TControlCursos::paint(HDC context)
{
    if (m_parts)
        m_parts->paint(context);
}

LRESULT TControlCursos::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paintStruct{};
        HDC target = BeginPaint(handle(), &paintStruct);
        RECT client{};
        GetClientRect(handle(), &client);
        {
            BufferedPaint buffer(handle(), target, client);
            paint(buffer.context());
        }
        EndPaint(handle(), &paintStruct);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_DRAWITEM:
        if (drawKindButton(lParam))
            return TRUE;
        break;
    case firstShownMessage:
        m_dialog.firstShown(m_grid->ownsWindow(GetFocus()));
        showLogicState();
        return 0;
    case WM_COMMAND: {
        const std::string_view button = m_parts ? m_parts->buttonName(LOWORD(wParam)) : std::string_view();
        if (button == look::okButton)
            m_dialog.okClick();
        else if (button == look::forcedExitButton)
            m_dialog.forcedExitClick();
        else if (LOWORD(wParam) == IDCANCEL) // Escape on a button
            m_dialog.escape();
        else
            break;
        showLogicState();
        return 0;
    }
    case WM_CLOSE:
        m_dialog.closeBox();
        showLogicState();
        return 0;
    case WM_ACTIVATE:
        // The control that had the keyboard has it again on return (the
        // grid, when none had it yet): the system would give it to the
        // dialog itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focused = GetFocus();
            if (focused != nullptr && IsChild(handle(), focused) != FALSE)
                m_savedFocus = focused;
            return 0;
        }
        if (HIWORD(wParam) == 0 && m_grid) {
            SetFocus(m_savedFocus != nullptr && IsWindow(m_savedFocus) != FALSE ? m_savedFocus
                                                                                : m_grid->handle());
            return 0;
        }
        break;
    default:
        break;
    }
    return defaultHandling(message, wParam, lParam);
}

} // namespace pasavel::win32
