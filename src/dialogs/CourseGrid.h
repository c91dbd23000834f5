#pragma once

#include "dialogs/Keys.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pasavel {

class Cursos;

// The grid of the level and course dialog, without widgets: one row per
// record of CURSOST, the key and the studies shown, the level and the course
// number typed. It holds the grid's cursor and its cell editor and decides
// what every key, click and move of the focus does; a window draws what it
// holds and reports what the user did.
//
// The cursor never stands in the two key columns. Enter goes on to the next
// cell, from the course number to the next row's level, and stays in the last
// cell; Tab does the same but leaves the grid from the last cell, Shift+Tab
// goes back and leaves it from the first, Ctrl+Tab leaves it from any cell and
// Ctrl+Enter presses the dialog's OK. Typing in a cell replaces its value; F2
// or a double click edits the value as it is. Escape drops what the open
// editor holds, and without one closes the dialog as its close box does.
class CourseGrid {
  public:
    enum Column { clave, estud, nivel, curso };
    static constexpr std::size_t columnCount = 4;

    // A call into the table's logic: runs the action unless the dialog has
    // already failed, and returns whether it completed.
    using Guard = std::function<bool(const std::function<void()>&)>;

    CourseGrid(Cursos& logic, Guard guard);

    // The logic has opened CURSOST: from now on the grid shows its rows.
    // focused: the grid holds the keyboard already.
    void start(bool focused);
    // The logic has closed CURSOST: nothing more is shown or edited.
    void stop();

    // What the window shows.
    std::size_t rowCount() const;
    std::size_t currentRow() const;
    int currentColumn() const { return m_column; }
    bool hasFocus() const { return m_hasFocus; }
    std::array<std::u16string, columnCount> cells(std::size_t row) const;
    // Left of the row: the mark of the current record, or of the current
    // record being edited; empty for the others.
    std::u16string_view recordMark(std::size_t row) const;
    static bool isEditable(int column) { return column == nivel || column == curso; }
    // The characters a cell of the column takes: what the table keeps.
    std::size_t maxLength(int column) const;

    // The cell editor.
    bool editorOpen() const { return m_editorOpen; }
    std::size_t editorRow() const { return m_editorRow; }
    int editorColumn() const { return m_editorColumn; }
    const std::u16string& editorText() const { return m_editorText; }
    // The editor opens with its whole text selected (F2, a double click) or
    // with the caret after the character typed.
    bool editorSelectsAll() const { return m_editorSelectsAll; }

    // What the user did. pageRows is how many rows the window shows at once.
    KeyOutcome key(KeyPress press, std::size_t pageRows);
    // A printable character typed while no editor is open.
    void type(char16_t character);
    void editorTextChanged(std::u16string_view text);
    void click(std::size_t row, int column, bool doubleClick);
    // The keyboard comes into the grid, or goes on to another control of
    // the dialog (not to another window).
    void focusEntered();
    void focusLeft();

    // Hands the editor's text to the record, as a dataset takes its grid's
    // pending text before it moves or posts.
    void commitEditor();
    // Closes the editor; the cell shows the record's value again.
    void cancelEditor();

  private:
    KeyOutcome editorKey(KeyPress press, std::size_t pageRows);
    KeyOutcome moveKey(KeyPress press, std::size_t pageRows);
    void moveToCell(std::size_t row, int column);
    KeyOutcome moveNext(bool leavesAtEnd);
    KeyOutcome movePrevious(bool leavesAtStart);
    void openEditor(std::u16string text, bool selectAll);

    Cursos& m_logic;
    Guard m_guard;
    bool m_started = false;
    bool m_hasFocus = false;
    int m_column = nivel;
    bool m_editorOpen = false;
    std::size_t m_editorRow = 0;
    int m_editorColumn = nivel;
    std::u16string m_editorText;
    bool m_editorSelectsAll = false;
};

} // namespace pasavel
