/*
 * Builds the time-frame dialog's window from its layout and keeps it in step with the FrameDialog
 * logic, which holds every choice. The constructor makes the window, then the two lists and the
 * combo box, then the buttons. Clicks and keys on the frames list are caught by a hook, handed to
 * the logic, and answered with showState. showState redraws the selection, labels and hours from
 * the logic, refilling the frame codes only when the logic's fill count has changed. Activation
 * changes go to the logic too, which is told whether the window taking over belongs to this
 * program.
 */
#include "gui-win32/TPlantillas.h"

#include "dialogs/FrameDialog.h"
#include "dialogs/Help.h"
#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"
#include "gui-win32/KindButton.h"

#include <commctrl.h>

namespace pasavel::win32 {

namespace {

namespace look = layout::frameDialog;

// Each control gets its own number so that its notifications can be told apart from the buttons'.
constexpr int framesIdentifier = 301;
constexpr int hoursIdentifier = 302;
constexpr int comboIdentifier = 303;
constexpr int firstButtonIdentifier = IDOK; // "Continuar": Enter presses it

// Makes a child control with an empty text, then sets its font and its text. The name is widened
// one char at a time, so only plain ASCII names keep their letters. On failure it returns null and
// sets neither.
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

TPlantillas::TPlantillas(FrameDialog& dialog, TMForm& mainWindow)
    : DialogWindow(mainWindow, look::window, HelpTopic::frameDialog), m_dialog(dialog),
      m_font(makeFont(layout::Font{}))
{
    // When the window cannot be made, nothing else is built; showState checks for this before it
    // touches any control.
    if (!create(L"PasavelPlantillas"))
        return;
    // The lists are made before the buttons because child windows take the Tab key in the order
    // they were created.
    makeLists();
    makeButtons(firstButtonIdentifier);
}

TPlantillas::~TPlantillas() = default;

void TPlantillas::makeLists()
{
    // The keyboard's order: the frames, the hours, "Continuar".
    m_frames = makeControl(handle(), L"LISTBOX",
                           WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY |
                               LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, scaledBox(look::window, 0, look::framesListBox),
                           framesIdentifier, m_font.get(), look::framesListName);
    // Frames-list messages go to framesMessage first; an empty result leaves the message to the
    // list itself.
    m_framesHook.emplace(m_frames, [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return framesMessage(message, wParam, lParam);
    });
    m_hours = makeControl(handle(), L"LISTBOX",
                          WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          WS_EX_CLIENTEDGE, scaledBox(look::window, 0, look::hoursListBox), hoursIdentifier,
                          m_font.get(), look::hoursListName);
    // A drop-down combo's window height includes its dropped list, so the extra 100 units give
    // that list room. The combo is created without WS_VISIBLE.
    const layout::Box comboBox{look::comboBox.left, look::comboBox.top, look::comboBox.width,
                               look::comboBox.height + 100};
    m_currentFrame =
        makeControl(handle(), L"COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 0, scaledBox(look::window, 0, comboBox),
                    comboIdentifier, m_font.get(), look::comboName);
}

void TPlantillas::firstShown()
{
    m_dialog.shown();
}

void TPlantillas::buttonPressed(std::string_view name)
{
    // Only "Continuar" reaches the logic; other button names are ignored.
    if (name == look::continueButton)
        m_dialog.continueClick();
}

void TPlantillas::closeBox()
{
    m_dialog.closeBox();
}

void TPlantillas::escape()
{
    m_dialog.escape();
}

bool TPlantillas::finished() const
{
    return m_dialog.finished();
}

void TPlantillas::showFrames()
{
    // Remembers which fill of the frames is on screen, so that showState refills only after the
    // logic loads new frames.
    m_framesShown = m_dialog.framesFilled();
    SendMessageW(m_frames, LB_RESETCONTENT, 0, 0);
    SendMessageW(m_currentFrame, CB_RESETCONTENT, 0, 0);
    // Both controls get the codes in the same order, so an index means the same frame in the list,
    // the combo and the logic.
    for (const std::u16string& code : m_dialog.logic().frameCodes()) {
        const std::wstring text = toWide(code);
        SendMessageW(m_frames, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(m_currentFrame, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetFocus(m_frames);
}

void TPlantillas::showState()
{
    // The window or its lists may not exist when create failed in the constructor.
    if (handle() == nullptr || m_frames == nullptr)
        return;
    const Plantihoras& logic = m_dialog.logic();
    if (m_framesShown != m_dialog.framesFilled())
        showFrames();
    const auto count = static_cast<int>(SendMessageW(m_frames, LB_GETCOUNT, 0, 0));
    // Every entry's selection is set from the logic, so the list shows nothing of its own.
    for (int entry = 0; entry < count; ++entry)
        SendMessageW(m_frames, LB_SETSEL, m_dialog.isSelected(static_cast<std::size_t>(entry)) ? TRUE : FALSE,
                     entry);
    // A negative caret means there is none to place.
    if (m_dialog.caret() >= 0)
        SendMessageW(m_frames, LB_SETCARETINDEX, static_cast<WPARAM>(m_dialog.caret()), FALSE);
    SendMessageW(m_currentFrame, CB_SETCURSEL, static_cast<WPARAM>(logic.currentFrame()), 0);

    parts().setLabelText(look::frameName, logic.labelNombre());
    parts().setLabelText(look::firstDate, logic.labelPlanFec1());
    parts().setLabelText(look::secondDate, logic.labelPlanFec2());
    // A problem, a long file name say, takes what room it needs.
    if (m_dialog.hintIsProblem())
        parts().setLabelText(look::selectionHint, m_dialog.selectionHint(), true,
                             toColour(layout::colours::white));
    else
        parts().setLabelText(look::selectionHint, m_dialog.selectionHint());
    // Redrawing is off while the hours are replaced, so the list paints once and not after each
    // entry.
    SendMessageW(m_hours, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_hours, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& text : logic.hourTexts()) {
        const std::wstring entry = toWide(text);
        SendMessageW(m_hours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    SendMessageW(m_hours, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hours, nullptr, TRUE);
    // No erase is needed: this repaint only draws the labels whose texts were just changed.
    InvalidateRect(handle(), nullptr, FALSE);
}

std::optional<LRESULT> TPlantillas::framesMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The choice is the logic's: the list only shows it.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(m_frames);
        // The low word is the entry under the point; a nonzero high word means the point is past
        // the entries. For example, a click on the fourth entry gives 3 and click(3, ...), and a
        // click below the last entry reaches no logic.
        const auto hit = static_cast<DWORD>(SendMessageW(m_frames, LB_ITEMFROMPOINT, 0, lParam));
        if (HIWORD(hit) == 0)
            m_dialog.click(LOWORD(hit), (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
        showState();
        return 0;
    }
    // The list's own drag selection and button-up handling are kept out, so the selection changes
    // only through the logic.
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return 0;
    case WM_KEYDOWN:
        // Keys the logic does not take go on to the list's default handling.
        if (m_dialog.framesKey(toKeyPress(wParam)) == KeyOutcome::notHandled)
            break;
        showState();
        return 0;
    case WM_CHAR:
        // Space reaches the logic as a key-down. Its character is kept from the list, which would
        // otherwise act on it as well.
        if (wParam == L' ')
            return 0;
        break;
    default:
        break;
    }
    return std::nullopt;
}

LRESULT TPlantillas::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_ACTIVATE)
        return DialogWindow::handleMessage(message, wParam, lParam);
    // On deactivation lParam names the window taking the activation, and it can be null.
    if (LOWORD(wParam) == WA_INACTIVE) {
        // The window that takes the activation comes with the message; the
        // help opens in the browser, another program.
        const auto next = reinterpret_cast<HWND>(lParam);
        m_dialog.deactivated(next != nullptr && next != handle() && belongsToThisProgram(next)
                                 ? ActivationTarget::thisProgram
                                 : ActivationTarget::elsewhere);
    } else if (IsWindowVisible(handle()) != FALSE) {
        m_dialog.activated();
        showState();
        SetFocus(m_frames);
        // Returning here skips the default handling, which would move the focus off the frames
        // list.
        return 0;
    }
    return defaultHandling(message, wParam, lParam);
}

} // namespace pasavel::win32
