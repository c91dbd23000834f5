#include "gui-win32/TPlantillas.h"

#include "dialogs/FrameDialog.h"
#include "dialogs/Help.h"
#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"
#include "gui-win32/KindButton.h"
#include "gui-win32/TMForm.h"

#include <commctrl.h>

namespace pasavel::win32 {

namespace {

namespace look = layout::frameDialog;

constexpr int framesIdentifier = 301;
constexpr int hoursIdentifier = 302;
constexpr int comboIdentifier = 303;
constexpr int firstButtonIdentifier = IDOK; // "Continuar": Enter presses it

HWND makeControl(HWND parent, const wchar_t* className, DWORD style, DWORD extendedStyle, const RECT& bounds,
                 int identifier, HFONT font, std::string_view name)
{
    HWND control = CreateWindowExW(extendedStyle, className, L"", WS_CHILD | style, bounds.left, bounds.top,
                                   bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(identifier)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control != nullptr) {
        setControlFont(control, font);
        SetWindowTextW(control, std::wstring(name.begin(), name.end()).c_str());
    }
    return control;
}

} // namespace

TPlantillas::TPlantillas(FrameDialog& dialog, TMForm& mainWindow) : m_dialog(dialog), m_mainWindow(mainWindow)
{
    buildWindow();
}

TPlantillas::~TPlantillas()
{
    if (m_frames != nullptr)
        RemoveWindowSubclass(m_frames, &TPlantillas::framesProcedure, 1);
}

void TPlantillas::buildWindow()
{
    // Only the close box in the title bar.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    const SIZE size =
        windowSizeForClient(look::window.clientWidth, look::window.clientHeight, style, extendedStyle);
    const std::wstring caption = toWide(look::window.caption);
    if (!createWindow(L"PasavelPlantillas", caption.c_str(), style, extendedStyle, {0, 0, size.cx, size.cy},
                      m_mainWindow.dialogOwner()))
        return;
    centreOnScreen(handle());
    m_parts = std::make_unique<WindowParts>(handle(), look::window, firstButtonIdentifier);
    // The keyboard's order: the frames, the hours, "Continuar".
    m_frames = makeControl(handle(), L"LISTBOX",
                           WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY |
                               LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, scaledBox(look::window, 0, look::framesListBox),
                           framesIdentifier, m_parts->windowFont(), look::framesListName);
    SetWindowSubclass(m_frames, &TPlantillas::framesProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    m_hours = makeControl(handle(), L"LISTBOX",
                          WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          WS_EX_CLIENTEDGE, scaledBox(look::window, 0, look::hoursListBox), hoursIdentifier,
                          m_parts->windowFont(), look::hoursListName);
    const layout::Box comboBox{look::comboBox.left, look::comboBox.top, look::comboBox.width,
                               look::comboBox.height + 100};
    m_currentFrame =
        makeControl(handle(), L"COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 0, scaledBox(look::window, 0, comboBox),
                    comboIdentifier, m_parts->windowFont(), look::comboName);
    // The "Continuar" button comes last in the keyboard's order.
    SetWindowPos(m_parts->button(look::continueButton).handle(), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TPlantillas::exec()
{
    if (handle() == nullptr)
        return;
    HWND mainWindow = m_mainWindow.handle();
    m_mainWindow.beginModal(handle(), nullptr);
    EnableWindow(mainWindow, FALSE);
    ShowWindow(handle(), SW_SHOW);
    SetForegroundWindow(handle());
    // Where the window system activates no window by itself, the dialog is
    // filled all the same.
    PostMessageW(handle(), firstShownMessage, 0, 0);
    runMessageLoop(
        handle(), [this] { return m_dialog.finished() || m_mainWindow.isClosed(); },
        [this] { m_mainWindow.showHelpTopic(HelpTopic::frameDialog); });
    m_mainWindow.endModal(handle());
    EnableWindow(mainWindow, TRUE);
    ShowWindow(handle(), SW_HIDE);
}

void TPlantillas::showFrames()
{
    m_framesShown = m_dialog.framesFilled();
    SendMessageW(m_frames, LB_RESETCONTENT, 0, 0);
    SendMessageW(m_currentFrame, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& code : m_dialog.logic().frameCodes()) {
        const std::wstring text = toWide(code);
        SendMessageW(m_frames, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(m_currentFrame, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetFocus(m_frames);
}

void TPlantillas::showLogicState()
{
    if (handle() == nullptr)
        return;
    const Plantihoras& logic = m_dialog.logic();
    if (m_framesShown != m_dialog.framesFilled())
        showFrames();
    const auto count = static_cast<int>(SendMessageW(m_frames, LB_GETCOUNT, 0, 0));
    for (int entry = 0; entry < count; ++entry)
        SendMessageW(m_frames, LB_SETSEL, m_dialog.isSelected(static_cast<std::size_t>(entry)) ? TRUE : FALSE,
                     entry);
    if (m_dialog.caret() >= 0)
        SendMessageW(m_frames, LB_SETCARETINDEX, static_cast<WPARAM>(m_dialog.caret()), FALSE);
    SendMessageW(m_currentFrame, CB_SETCURSEL, static_cast<WPARAM>(logic.currentFrame()), 0);

    m_parts->setLabelText(look::frameName, logic.labelNombre());
    m_parts->setLabelText(look::firstDate, logic.labelPlanFec1());
    m_parts->setLabelText(look::secondDate, logic.labelPlanFec2());
    // A problem, a long file name say, takes what room it needs.
    if (m_dialog.hintIsProblem())
        m_parts->setLabelText(look::selectionHint, m_dialog.selectionHint(), true,
                              toColour(layout::colours::white));
    else
        m_parts->setLabelText(look::selectionHint, m_dialog.selectionHint());
    SendMessageW(m_hours, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_hours, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& text : logic.hourTexts()) {
        const std::wstring entry = toWide(text);
        SendMessageW(m_hours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    SendMessageW(m_hours, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hours, nullptr, TRUE);
    InvalidateRect(handle(), nullptr, FALSE);
}

void TPlantillas::paint(HDC context)
{
    if (m_parts)
        m_parts->paint(context);
}

LRESULT CALLBACK TPlantillas::framesProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR subclass, DWORD_PTR data)
{
    static_cast<void>(subclass);
    auto* window = reinterpret_cast<TPlantillas*>(data);
    if (window == nullptr || window->m_frames != list)
        return DefSubclassProc(list, message, wParam, lParam);
    return window->framesMessage(message, wParam, lParam);
}

LRESULT TPlantillas::framesMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The choice is the logic's: the list only shows it.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(m_frames);
        const auto hit = static_cast<DWORD>(SendMessageW(m_frames, LB_ITEMFROMPOINT, 0, lParam));
        if (HIWORD(hit) == 0)
            m_dialog.click(LOWORD(hit), (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
        showLogicState();
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return 0;
    case WM_KEYDOWN:
        if (m_dialog.framesKey(toKeyPress(wParam)) == KeyOutcome::notHandled)
            break;
        showLogicState();
        return 0;
    case WM_CHAR:
        if (wParam == L' ')
            return 0;
        break;
    default:
        break;
    }
    return DefSubclassProc(m_frames, message, wParam, lParam);
}

LRESULT TPlantillas::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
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
        m_dialog.shown();
        showLogicState();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // The window that takes the activation comes with the message;
            // the help opens in the browser, another program.
            const auto next = reinterpret_cast<HWND>(lParam);
            m_dialog.deactivated(next != nullptr && next != handle() && belongsToThisProgram(next)
                                     ? ActivationTarget::thisProgram
                                     : ActivationTarget::elsewhere);
        } else if (IsWindowVisible(handle()) != FALSE) {
            m_dialog.activated();
            showLogicState();
            SetFocus(m_frames);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            m_dialog.continueClick();
        else if (LOWORD(wParam) == IDCANCEL) // Escape
            m_dialog.escape();
        else
            break;
        showLogicState();
        return 0;
    case WM_CLOSE:
        m_dialog.closeBox();
        showLogicState();
        return 0;
    default:
        break;
    }
    return defaultHandling(message, wParam, lParam);
}

} // namespace pasavel::win32
