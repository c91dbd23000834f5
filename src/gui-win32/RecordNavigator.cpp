/*
 * Draws ten record-navigation buttons as a single child window and turns mouse clicks into
 * NavigatorButton reports. The constructor makes a normal and a greyed icon for each button,
 * creates the window, then adds one tooltip per button over the same box that painting and
 * hit-testing use, so buttonBox is the one source of geometry. showState copies the dialog's
 * enabling flags and repaints only when they change. paint draws each button raised or sunken from
 * m_held and m_down, and the mouse handlers capture the pointer on a press and report a button
 * only when it is released over that same enabled button.
 */
#include "gui-win32/RecordNavigator.h"

#include <commctrl.h>

#include <cmath>

namespace pasavel::win32 {

namespace {

// The glyphs run in the same order as the NavigatorButton values that indexes are cast to and as
// the hints.
constexpr std::array<Glyph, navigatorButtonCount> glyphs = {
    Glyph::first, Glyph::backTen, Glyph::prior, Glyph::next,   Glyph::forwardTen,
    Glyph::last,  Glyph::edit,    Glyph::post,  Glyph::cancel, Glyph::refresh,
};

} // namespace

RecordNavigator::RecordNavigator(HWND parent, const RECT& bounds,
                                 std::function<void(NavigatorButton)> pressed)
    : m_pressed(std::move(pressed))
{
    const int glyphSize = scaled(16);
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        m_glyphs[index] = makeGlyph(glyphs[index], glyphSize);
        m_greyedGlyphs[index] = makeGlyph(glyphs[index], glyphSize, true);
    }
    // The window comes before the tooltips, which need its handle; if creation fails, addHints
    // returns without adding any.
    createWindow(L"PasavelRecordNavigator", L"", WS_CHILD | WS_VISIBLE, 0, bounds, parent);
    addHints();
}

RecordNavigator::~RecordNavigator()
{
    // This destructor runs before the base destructor destroys the navigator window, so the
    // tooltip window goes first.
    if (m_hints != nullptr)
        DestroyWindow(m_hints);
}

void RecordNavigator::addHints()
{
    if (handle() == nullptr)
        return;
    m_hints = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (m_hints == nullptr)
        return;
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // TTF_SUBCLASS lets the tooltip watch the navigator's mouse messages itself, so
        // handleMessage need not relay them.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = handle();
        tool.uId = index + 1;
        tool.rect = buttonBox(index);
        // The text is kept in a member, so the pointer passed in lpszText stays valid for as long
        // as the navigator lives.
        m_hintTexts[index] = toWide(layout::courseDialog::navigatorButtons[index].hint);
        tool.lpszText = m_hintTexts[index].data();
        SendMessageW(m_hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

RECT RecordNavigator::buttonBox(std::size_t index) const
{
    RECT client{};
    GetClientRect(handle(), &client);
    // The buttons share the width evenly; the odd pixels go to whole buttons.
    const double share = static_cast<double>(client.right) / navigatorButtonCount;
    const int left = static_cast<int>(std::lround(share * static_cast<double>(index)));
    const int right = static_cast<int>(std::lround(share * static_cast<double>(index + 1)));
    return {left, 0, right, client.bottom};
}

int RecordNavigator::buttonAt(POINT point) const
{
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        const RECT box = buttonBox(index);
        // PtInRect excludes the right edge, so a point on a shared edge belongs only to the
        // right-hand button; a point outside every box gives -1.
        if (PtInRect(&box, point) != FALSE)
            return static_cast<int>(index);
    }
    return -1;
}

void RecordNavigator::showState(const CourseDialog& dialog)
{
    std::array<bool, navigatorButtonCount> enabled{};
    for (std::size_t index = 0; index < navigatorButtonCount; ++index)
        enabled[index] = dialog.navigatorEnabled(static_cast<NavigatorButton>(index));
    // The navigator is asked after each dialog event, so unchanged flags skip the repaint.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    InvalidateRect(handle(), nullptr, FALSE);
}

void RecordNavigator::paint(HDC context)
{
    const int glyphSize = scaled(16);
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        RECT box = buttonBox(index);
        // A button is drawn sunken only while the pointer stays over the button pressed on.
        const bool sunken = m_held == static_cast<int>(index) && m_down;
        FillRect(context, &box, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(context, &box, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const int shift = sunken ? 1 : 0;
        // The glyph is centred in its box, and a sunken button moves it one pixel right and down.
        const int left = (box.left + box.right - glyphSize) / 2 + shift;
        const int top = (box.top + box.bottom - glyphSize) / 2 + shift;
        const HICON icon = m_enabled[index] ? m_glyphs[index].get() : m_greyedGlyphs[index].get();
        if (icon != nullptr)
            DrawIconEx(context, left, top, icon, glyphSize, glyphSize, 0, nullptr, DI_NORMAL);
    }
}

LRESULT RecordNavigator::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click here leaves the focus where it was.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Casting through short keeps coordinates left of or above the window negative, so they
        // hit no box.
        const int index = buttonAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        // A click on a disabled button, or outside every box, is swallowed without starting a
        // press.
        if (index < 0 || !m_enabled[static_cast<std::size_t>(index)])
            return 0;
        m_held = index;
        m_down = true;
        // The capture brings the release here even when the pointer has left the window.
        SetCapture(handle());
        InvalidateRect(handle(), nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_held >= 0) {
            const bool over =
                buttonAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}) == m_held;
            // Repainting happens only when the pointer crosses into or out of the held button.
            if (over != m_down) {
                m_down = over;
                InvalidateRect(handle(), nullptr, FALSE);
            }
        }
        break;
    case WM_LBUTTONUP:
        if (m_held >= 0) {
            // The press is cleared and the capture released before the callback, so the
            // WM_CAPTURECHANGED that ReleaseCapture sends finds nothing held.
            const int held = m_held;
            const bool released = m_down;
            m_held = -1;
            m_down = false;
            ReleaseCapture();
            InvalidateRect(handle(), nullptr, FALSE);
            // The button's enabled flag is checked again, because the dialog may have changed it
            // during the press.
            if (released && m_enabled[static_cast<std::size_t>(held)] && m_pressed)
                m_pressed(static_cast<NavigatorButton>(held));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press without reporting it.
        if (m_held >= 0) {
            m_held = -1;
            m_down = false;
            InvalidateRect(handle(), nullptr, FALSE);
        }
        return 0;
    default:
        break;
    }
    return defaultHandling(message, wParam, lParam);
}

} // namespace pasavel::win32
