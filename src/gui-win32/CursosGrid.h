#pragma once

#include "gui-win32/NativeWindow.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace pasavel {

class CourseDialog;

namespace win32 {

// The grid of the level and course dialog: it paints the grid of the dialog's
// logic (its rows, its current cell, its record marks), shows the logic's cell
// editor, and hands the logic every key, click, typed character and move of
// the focus. What they do is the logic's; scrolling is the grid's own.
class CursosGrid : public NativeWindow {
  public:
    // logicChanged: the grid handed the logic something; what the dialog
    // shows around it may have to follow, and the dialog may have finished.
    CursosGrid(CourseDialog& dialog, std::function<void()> logicChanged, HWND parent, const RECT& bounds);
    ~CursosGrid() override;

    // Shows the logic's state again: rows, current cell, editor.
    void showLogicState();
    // Whether the window holds the keyboard (itself or its editor).
    bool ownsWindow(HWND window) const;

  protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC context) override;

  private:
    std::optional<LRESULT> editorMessage(UINT message, WPARAM wParam, LPARAM lParam);

    int visibleRows() const;
    int columnLeft(int column) const;
    RECT cellBox(std::size_t row, int column) const;
    void measure();
    void updateScrollBar();
    void scrollTo(int topRow);
    void ensureVisible(std::size_t row);
    void paintTitles(HDC context, const RECT& client);
    void paintRow(HDC context, std::size_t row, int top, const RECT& client);

    // Hands a key to the logic; true when something used it.
    bool handleKey(WPARAM key);
    void click(LPARAM position, bool twice);
    void showEditor();
    // The keyboard leaves for another control of the dialog, or another
    // window: only the first is a move the logic is told of.
    void focusLeaving(HWND next);
    void changed();

    CourseDialog& m_dialog;
    std::function<void()> m_logicChanged;
    Font m_font;
    Font m_boldFont;
    HWND m_editor = nullptr;
    std::optional<SubclassedControl> m_editorHook;
    bool m_editorShown = false;
    // Set while the editor is filled from the logic, which must not be told.
    bool m_following = false;
    int m_topRow = 0;
    int m_rowHeight = 17;
    int m_titleHeight = 30;
    int m_indicatorWidth = 14;
    int m_columnWidths[4] = {70, 240, 45, 45};
};

} // namespace win32
} // namespace pasavel
