/*
 * Draws and drives the course grid window. It reads the dialog's CourseGrid logic (rows, current
 * cell, record marks, cell editor) and paints it, and it turns keys, characters, clicks and focus
 * moves into calls on that logic. After each such call, changed() redraws through showLogicState
 * and then runs the logicChanged callback. A child EDIT control, hooked through editorMessage, is
 * laid over the edited cell whenever the logic says its editor is open. The editor's text changes
 * reach the logic through WM_COMMAND unless m_following is set. Vertical scrolling, kept in
 * m_topRow, belongs to the window, and measure() recomputes sizes whenever the window is sized.
 */
#include "gui-win32/CursosGrid.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/WindowLayouts.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

namespace pasavel::win32 {

namespace {

namespace look = layout::courseDialog;

// Fills the box by drawing an empty opaque text run. The context's background colour stays set to
// the colour afterwards.
void fillBox(HDC context, const RECT& box, COLORREF colour)
{
    SetBkColor(context, colour);
    ExtTextOutW(context, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
}

// Makes a pen for this one line and puts the previous pen back before deleting it, because a pen
// still selected into a context cannot be deleted.
void line(HDC context, int fromX, int fromY, int toX, int toY, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    const HGDIOBJ previous = SelectObject(context, pen);
    MoveToEx(context, fromX, fromY, nullptr);
    LineTo(context, toX, toY);
    SelectObject(context, previous);
    DeleteObject(pen);
}

// The buffer has room for the terminating null that GetWindowTextW writes, and resize then drops
// it. For an empty control, a length of 0 gives a one-character buffer and an empty result.
std::wstring windowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

// Creates the grid window, then the hidden editor as its child, hooks the editor's messages, and
// measures. If the window cannot be made, no editor is created and the sizes keep their defaults.
CursosGrid::CursosGrid(CourseDialog& dialog, std::function<void()> logicChanged, HWND parent,
                       const RECT& bounds)
    : m_dialog(dialog), m_logicChanged(std::move(logicChanged)), m_font(makeFont(layout::Font{})),
      m_boldFont(makeFont(layout::Font{.bold = true}))
{
    createWindow(L"PasavelCursosGrid", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPCHILDREN,
                 WS_EX_CLIENTEDGE, bounds, parent);
    if (handle() == nullptr)
        return;
    SetWindowTextW(handle(), toWide(std::u16string(look::gridName.begin(), look::gridName.end())).c_str());
    m_editor = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 10, 10, handle(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    setControlFont(m_editor, m_font.get());
    // editorMessage sees the editor's messages; returning a value ends a message with that result,
    // and returning nothing lets the edit control handle it.
    m_editorHook.emplace(m_editor, [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return editorMessage(message, wParam, lParam);
    });
    // measure needs the window's context and client size, so it runs after createWindow; the
    // scroll bar then takes its page from the measured row height.
    measure();
    updateScrollBar();
}

CursosGrid::~CursosGrid() = default;

// Sizes follow the fonts: row height comes from the normal font, the title band from the bold one,
// and column widths from digit widths and bold title widths.
void CursosGrid::measure()
{
    HDC context = GetDC(handle());
    HGDIOBJ previous = SelectObject(context, m_font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SIZE digit{};
    GetTextExtentPoint32W(context, L"0", 1, &digit);
    SelectObject(context, m_boldFont.get());
    TEXTMETRICW boldMetrics{};
    GetTextMetricsW(context, &boldMetrics);
    std::array<int, 4> titleWidths{};
    // Titles are measured in bold, as paintTitles draws them. titleWidths has room for four
    // columns, as m_columnWidths does.
    for (std::size_t column = 0; column < look::gridColumns.size(); ++column) {
        const std::wstring title = toWide(look::gridColumns[column].title);
        SIZE extent{};
        GetTextExtentPoint32W(context, title.c_str(), static_cast<int>(title.size()), &extent);
        titleWidths[column] = extent.cx;
    }
    SelectObject(context, previous);
    ReleaseDC(handle(), context);

    // With a 13-pixel font and scaled(4) giving 4, rows are 17 pixels high.
    m_rowHeight = metrics.tmHeight + scaled(4);
    // Room for titles of two lines.
    m_titleHeight = 2 * boldMetrics.tmHeight + scaled(6);
    m_indicatorWidth = scaled(14);
    // Each column takes the wider of its character count in digit widths plus padding, or its bold
    // title plus padding. For example, 5 characters of 7-pixel digits give 35 + scaled(8), while a
    // 50-pixel title gives 50 + scaled(10).
    for (std::size_t column = 0; column < look::gridColumns.size(); ++column)
        m_columnWidths[column] =
            std::max(static_cast<int>(look::gridColumns[column].characters * digit.cx) + scaled(8),
                     titleWidths[column] + scaled(10));
    // The studies take what the other columns leave, so that nothing scrolls
    // sideways and the key and the studies always stay in view.
    RECT client{};
    GetClientRect(handle(), &client);
    // Without WS_VSCROLL the client area includes the bar's place, so the bar's width is held
    // back; the studies column then keeps one width whether or not the bar shows.
    const int scrollBar =
        (GetWindowLongW(handle(), GWL_STYLE) & WS_VSCROLL) != 0 ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    const int others = m_indicatorWidth + m_columnWidths[CourseGrid::clave] +
                       m_columnWidths[CourseGrid::nivel] + m_columnWidths[CourseGrid::curso];
    // The studies column gets the client width left over, but never less than scaled(40). For
    // example, a 500-wide client with 300 for the others and nothing held back gives 200.
    m_columnWidths[CourseGrid::estud] =
        std::max(scaled(40), static_cast<int>(client.right) - scrollBar - others);
}

// Counts whole rows below the titles, and at least one even in a very short window. For example, a
// client 200 high with 30 of titles and 17 per row holds 170 / 17 = 10 rows.
int CursosGrid::visibleRows() const
{
    RECT client{};
    GetClientRect(handle(), &client);
    return std::max(1, (static_cast<int>(client.bottom) - m_titleHeight) / m_rowHeight);
}

// The left edge is the indicator's width plus the widths of every earlier column, so column 0
// starts right after the indicator.
int CursosGrid::columnLeft(int column) const
{
    int left = m_indicatorWidth;
    for (int index = 0; index < column; ++index)
        left += m_columnWidths[index];
    return left;
}

// The box follows the scroll position: a row above m_topRow gets a top inside or above the title
// band.
RECT CursosGrid::cellBox(std::size_t row, int column) const
{
    const int top = m_titleHeight + (static_cast<int>(row) - m_topRow) * m_rowHeight;
    const int left = columnLeft(column);
    return {left, top, left + m_columnWidths[column], top + m_rowHeight};
}

// The range runs from 0 to the last row's index and the page is the count of visible rows, so the
// thumb stands at m_topRow. SIF_DISABLENOSCROLL keeps the bar shown but disabled when every row
// fits, and with no rows the range is 0 to 0.
void CursosGrid::updateScrollBar()
{
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    scroll.nMin = 0;
    scroll.nMax = std::max(0, static_cast<int>(m_dialog.grid().rowCount()) - 1);
    scroll.nPage = static_cast<UINT>(visibleRows());
    scroll.nPos = m_topRow;
    SetScrollInfo(handle(), SB_VERT, &scroll, TRUE);
}

// Clamps the top so the last page stays full: with 25 rows and 10 visible, tops run from 0 to 15,
// and with fewer rows than fit only 0 remains. An unchanged top does nothing.
void CursosGrid::scrollTo(int topRow)
{
    const int lastTop = std::max(0, static_cast<int>(m_dialog.grid().rowCount()) - visibleRows());
    topRow = std::clamp(topRow, 0, lastTop);
    if (topRow == m_topRow)
        return;
    // An open editor goes with its cell: its text reaches the record first.
    if (m_dialog.grid().editorOpen()) {
        m_dialog.grid().commitEditor();
        showEditor();
    }
    m_topRow = topRow;
    updateScrollBar();
    InvalidateRect(handle(), nullptr, FALSE);
}

// Scrolls the least that brings the row into view. For example, row 20 with top 5 and 10 visible
// rows needs 20 >= 15, so the view scrolls to top 20 - 10 + 1 = 11.
void CursosGrid::ensureVisible(std::size_t row)
{
    const int wanted = static_cast<int>(row);
    if (wanted < m_topRow)
        scrollTo(wanted);
    else if (wanted >= m_topRow + visibleRows())
        scrollTo(wanted - visibleRows() + 1);
}

// With no rows there is no current row to bring into view, so the top is reset directly. Otherwise
// the current row is scrolled into view, then the scroll bar, the editor and the whole window
// follow the logic.
void CursosGrid::showLogicState()
{
    const CourseGrid& grid = m_dialog.grid();
    if (grid.rowCount() == 0)
        m_topRow = 0;
    else
        ensureVisible(grid.currentRow());
    updateScrollBar();
    showEditor();
    InvalidateRect(handle(), nullptr, FALSE);
}

// Every path that hands the logic something ends here. The grid shows the new state first, so the
// owner's callback sees a grid already in line.
void CursosGrid::changed()
{
    showLogicState();
    if (m_logicChanged)
        m_logicChanged();
}

// Matches the edit control to the logic's editor: it is hidden when the logic has closed it, and
// placed and filled when newly opened. An editor already shown is left alone, so its text and
// caret are not reset while the user types.
void CursosGrid::showEditor()
{
    const CourseGrid& grid = m_dialog.grid();
    if (!grid.editorOpen()) {
        if (!m_editorShown)
            return;
        m_editorShown = false;
        // The keyboard goes back to the grid before the editor goes.
        if (GetFocus() == m_editor)
            SetFocus(handle());
        ShowWindow(m_editor, SW_HIDE);
        return;
    }
    if (m_editorShown)
        return;
    m_editorShown = true;
    const RECT cell = cellBox(grid.editorRow(), grid.editorColumn());
    // While the text is filled from the logic, the EN_CHANGE it causes must not be handed back to
    // the logic as if the user had typed it.
    m_following = true;
    SendMessageW(m_editor, EM_SETLIMITTEXT, static_cast<WPARAM>(grid.maxLength(grid.editorColumn())), 0);
    const std::wstring text = toWide(grid.editorText());
    SetWindowTextW(m_editor, text.c_str());
    m_following = false;
    const auto length = static_cast<LPARAM>(text.size());
    // Either the whole text is selected (0 to length), or the caret sits at the end (length to
    // length), as the logic asks.
    SendMessageW(m_editor, EM_SETSEL, grid.editorSelectsAll() ? 0 : static_cast<WPARAM>(length), length);
    // Placed one pixel inside the cell on every side so the cell's lines stay visible.
    // SWP_SHOWWINDOW shows it, and it then takes the keyboard.
    SetWindowPos(m_editor, HWND_TOP, cell.left + 1, cell.top + 1, cell.right - cell.left - 2,
                 cell.bottom - cell.top - 2, SWP_SHOWWINDOW);
    SetFocus(m_editor);
}

// Fills the title band across the full width. It draws each title in bold, wrapped and centred
// over its column, with a divider at the column's right edge, then the indicator's divider and the
// band's bottom line.
void CursosGrid::paintTitles(HDC context, const RECT& client)
{
    const RECT titles{0, 0, client.right, m_titleHeight};
    const COLORREF titleLine = toColour(look::gridTitleLine);
    fillBox(context, titles, toColour(look::gridTitleBackground));
    SelectObject(context, m_boldFont.get());
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(0, 0, 0));
    for (int column = CourseGrid::clave; column <= CourseGrid::curso; ++column) {
        const int left = columnLeft(column);
        const int right = left + m_columnWidths[column];
        RECT box{left + scaled(2), 0, right - scaled(2), m_titleHeight};
        const std::wstring title = toWide(look::gridColumns[static_cast<std::size_t>(column)].title);
        // Centred on its two lines.
        RECT needed = box;
        DrawTextW(context, title.c_str(), -1, &needed, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        // The title is measured with DT_CALCRECT, and the box moves down by half the space left.
        // For example, a 13-high title in a 32-high band starts (32 - 13) / 2 = 9 pixels down, and
        // a 26-high one starts 3 down.
        box.top += std::max(0, (m_titleHeight - static_cast<int>(needed.bottom - needed.top)) / 2);
        DrawTextW(context, title.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        line(context, right - 1, 0, right - 1, m_titleHeight, titleLine);
    }
    line(context, m_indicatorWidth - 1, 0, m_indicatorWidth - 1, m_titleHeight, titleLine);
    line(context, 0, m_titleHeight - 1, client.right, m_titleHeight - 1, titleLine);
}

// Paints one row at the given top. The background alternates by row parity, the indicator shows
// the logic's record mark in bold, and each cell's text is single-line with an ellipsis when cut,
// with lines at the right and bottom.
void CursosGrid::paintRow(HDC context, std::size_t row, int top, const RECT& client)
{
    const CourseGrid& grid = m_dialog.grid();
    const std::array<std::u16string, CourseGrid::columnCount> values = grid.cells(row);
    const COLORREF cellLine = toColour(look::gridCellLine);
    const RECT whole{0, top, client.right, top + m_rowHeight};
    fillBox(context, whole, toColour(row % 2 == 0 ? look::gridBackground : look::gridAlternateRow));
    // Left of the row, the record's mark.
    RECT indicator{0, top, m_indicatorWidth, top + m_rowHeight};
    fillBox(context, indicator, toColour(look::gridTitleBackground));
    const std::wstring mark = toWide(grid.recordMark(row));
    SelectObject(context, m_boldFont.get());
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(0, 0, 0));
    DrawTextW(context, mark.c_str(), static_cast<int>(mark.size()), &indicator,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    SelectObject(context, m_font.get());
    const bool current = row == grid.currentRow();
    for (int column = CourseGrid::clave; column <= CourseGrid::curso; ++column) {
        const RECT cell = cellBox(row, column);
        const bool isCurrentCell = current && column == grid.currentColumn();
        if (isCurrentCell) {
            // The cell with the cursor, marked whether or not the grid has
            // the keyboard; brighter when it has.
            const RECT inner{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
            // The highlight stops one pixel short of the right and bottom edges, leaving the cell
            // lines visible.
            fillBox(context, inner, GetSysColor(grid.hasFocus() ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
        }
        // The current cell's text uses the highlight-text colour whether its fill is the focused
        // or the unfocused one.
        SetTextColor(context, isCurrentCell ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
        RECT text{cell.left + scaled(2), cell.top, cell.right - scaled(2), cell.bottom};
        const std::wstring value = toWide(values[static_cast<std::size_t>(column)]);
        DrawTextW(context, value.c_str(), static_cast<int>(value.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        line(context, cell.right - 1, cell.top, cell.right - 1, cell.bottom, cellLine);
    }
    line(context, m_indicatorWidth - 1, top, m_indicatorWidth - 1, top + m_rowHeight,
         toColour(look::gridTitleLine));
    line(context, 0, top + m_rowHeight - 1, client.right, top + m_rowHeight - 1, cellLine);
}

// Paints the background, the titles and the rows from m_topRow on. One row beyond the whole
// visible rows is drawn so a partly visible bottom row is not blank, and drawing stops at the
// logic's last row.
void CursosGrid::paint(HDC context)
{
    RECT client{};
    GetClientRect(handle(), &client);
    fillBox(context, client, toColour(look::gridBackground));
    paintTitles(context, client);
    const std::size_t rows = m_dialog.grid().rowCount();
    const int last = std::min(static_cast<int>(rows), m_topRow + visibleRows() + 1);
    for (int row = m_topRow; row < last; ++row)
        paintRow(context, static_cast<std::size_t>(row), m_titleHeight + (row - m_topRow) * m_rowHeight,
                 client);
}

// The logic gets the key together with the page size in rows. Anything it used goes through
// changed() before a focusNext or focusPrevious outcome moves the keyboard to the neighbouring tab
// stop of the top-level window.
bool CursosGrid::handleKey(WPARAM key)
{
    const KeyOutcome outcome = m_dialog.gridKey(toKeyPress(key), static_cast<std::size_t>(visibleRows()));
    if (outcome == KeyOutcome::notHandled)
        return false;
    changed();
    if (outcome == KeyOutcome::focusNext || outcome == KeyOutcome::focusPrevious) {
        const HWND dialog = GetAncestor(handle(), GA_ROOT);
        if (HWND next = GetNextDlgTabItem(dialog, handle(), outcome == KeyOutcome::focusPrevious))
            SetFocus(next);
    }
    return true;
}

// The grid takes the keyboard before the click is handled, so the logic hears of the focus first.
// A click on the title band does nothing more.
void CursosGrid::click(LPARAM position, bool twice)
{
    SetFocus(handle());
    // The position is packed as two signed 16-bit values, so each half is read through short.
    const int x = static_cast<short>(LOWORD(position));
    const int y = static_cast<short>(HIWORD(position));
    if (y < m_titleHeight)
        return;
    const int row = m_topRow + (y - m_titleHeight) / m_rowHeight;
    int column = CourseGrid::clave;
    while (column < CourseGrid::curso && x >= columnLeft(column + 1))
        ++column;
    m_dialog.grid().click(static_cast<std::size_t>(row), column, twice);
    changed();
}

bool CursosGrid::ownsWindow(HWND window) const
{
    return window != nullptr && (window == handle() || window == m_editor);
}

// Moves between the grid and its own editor are ignored. A move to nothing, to the dialog itself
// or outside the dialog only repaints. Only a move to another control of the same dialog reaches
// the logic through focusLeft.
void CursosGrid::focusLeaving(HWND next)
{
    if (ownsWindow(next))
        return;
    // A window that opens above the dialog, or a click in another window,
    // is no move of the focus between the dialog's controls.
    const HWND dialog = GetAncestor(handle(), GA_ROOT);
    if (next == nullptr || next == dialog || GetAncestor(next, GA_ROOT) != dialog) {
        InvalidateRect(handle(), nullptr, FALSE);
        return;
    }
    m_dialog.grid().focusLeft();
    changed();
}

// Handles the editor's messages before the edit control does.
std::optional<LRESULT> CursosGrid::editorMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // The editor asks for every key on top of what it asks for itself, so Enter, Tab and
        // Escape reach WM_KEYDOWN here instead of the dialog's navigation.
        return DLGC_WANTALLKEYS | DefSubclassProc(m_editor, message, wParam, lParam);
    case WM_KEYDOWN:
        // Keys the logic does not use go on to the edit control.
        if (handleKey(wParam))
            return 0;
        break;
    case WM_CHAR:
        // Enter, Tab and Escape were handled as keys: no beep for them.
        if (wParam == L'\r' || wParam == L'\t' || wParam == 0x1B)
            return 0;
        break;
    case WM_SETFOCUS:
        // The logic hears of focus entering only when it does not already count the grid as
        // focused, so moving from the grid into its own editor is no new entry.
        if (!m_dialog.grid().hasFocus()) {
            m_dialog.grid().focusEntered();
            changed();
        }
        break;
    case WM_KILLFOCUS:
        focusLeaving(reinterpret_cast<HWND>(wParam));
        break;
    default:
        break;
    }
    return std::nullopt;
}

LRESULT CursosGrid::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // A new size changes the studies column and the number of visible rows.
    case WM_SIZE:
        measure();
        updateScrollBar();
        return 0;
    case WM_GETDLGCODE:
        // The grid takes every key, arrow, character and Tab itself; leaving by Tab happens
        // through handleKey's focus outcomes.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_KEYDOWN:
        if (handleKey(wParam))
            return 0;
        break;
    case WM_CHAR:
        // Only characters from space upward, other than DEL, are typed into the logic; control
        // characters are swallowed.
        if (wParam >= 0x20 && wParam != 0x7F) {
            m_dialog.grid().type(static_cast<char16_t>(wParam));
            changed();
        }
        return 0;
    case WM_COMMAND:
        // Only edits made in the editor reach the logic, not the fills from showEditor, which set
        // m_following.
        if (reinterpret_cast<HWND>(lParam) == m_editor && HIWORD(wParam) == EN_CHANGE && !m_following)
            m_dialog.grid().editorTextChanged(fromWide(windowText(m_editor)));
        return 0;
    // Unlike the editor's case, changed() runs on every focus gain, so the grid repaints even when
    // the logic already counted it as focused.
    case WM_SETFOCUS:
        if (!m_dialog.grid().hasFocus())
            m_dialog.grid().focusEntered();
        changed();
        return 0;
    case WM_KILLFOCUS:
        focusLeaving(reinterpret_cast<HWND>(wParam));
        InvalidateRect(handle(), nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        click(lParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEWHEEL:
        // Each wheel notch moves three rows, and a positive delta scrolls up. For example, a delta
        // of 240 is two notches and lowers the top by six, while a delta under one notch scrolls
        // nothing.
        scrollTo(m_topRow - 3 * (GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA));
        return 0;
    case WM_VSCROLL: {
        SCROLLINFO scroll{};
        scroll.cbSize = sizeof scroll;
        scroll.fMask = SIF_ALL;
        // The track position is read here because the message carries only a 16-bit position.
        GetScrollInfo(handle(), SB_VERT, &scroll);
        int top = m_topRow;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= visibleRows();
            break;
        case SB_PAGEDOWN:
            top += visibleRows();
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = scroll.nTrackPos;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            // Asks for a top equal to the row count; scrollTo clamps it to the last full page.
            top = static_cast<int>(m_dialog.grid().rowCount());
            break;
        default:
            break;
        }
        scrollTo(top);
        return 0;
    }
    default:
        break;
    }
    return defaultHandling(message, wParam, lParam);
}

} // namespace pasavel::win32
