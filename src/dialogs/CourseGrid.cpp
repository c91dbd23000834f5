/*
 * Keeps the grid's cursor and its one cell editor over Cursos and turns keys, clicks and focus
 * moves into calls on the logic. Each of those calls runs through m_guard. Typed text stays in
 * m_editorText until commitEditor writes it to the record. That happens before any move, focus
 * change or dialog action, because Cursos posts the record when it moves. start and stop bracket
 * the time CURSOST is open; outside it rowCount() is 0 and nearly every action returns early.
 */
#include "dialogs/CourseGrid.h"

#include "dialogs/Cursos.h"
#include "dialogs/WindowLayouts.h"

#include <algorithm>

namespace pasavel {

CourseGrid::CourseGrid(Cursos& logic, Guard guard) : m_logic(logic), m_guard(std::move(guard)) {}

void CourseGrid::start(bool focused)
{
    m_started = true;
    // Each start puts the cursor back in the level column.
    m_column = nivel;
    if (focused)
        focusEntered();
}

void CourseGrid::stop()
{
    m_editorOpen = false;
    m_started = false;
    m_hasFocus = false;
}

std::size_t CourseGrid::rowCount() const
{
    return m_started ? m_logic.rowCount() : 0;
}

std::size_t CourseGrid::currentRow() const
{
    return m_started && m_logic.rowCount() > 0 ? m_logic.currentRow() : 0;
}

std::array<std::u16string, CourseGrid::columnCount> CourseGrid::cells(std::size_t row) const
{
    Cursos::Course course = m_logic.course(row);
    return {std::move(course.clave), std::move(course.estud), std::move(course.nivel),
            std::move(course.curso)};
}

std::u16string_view CourseGrid::recordMark(std::size_t row) const
{
    if (rowCount() == 0 || row != currentRow())
        return {};
    return m_logic.isEditing() ? layout::courseDialog::editingRecordMark
                               : layout::courseDialog::currentRecordMark;
}

std::size_t CourseGrid::maxLength(int column) const
{
    return column == nivel ? m_logic.nivelWidth() : m_logic.cursoWidth();
}

KeyOutcome CourseGrid::key(KeyPress press, std::size_t pageRows)
{
    // With an editor open, every key goes to editorKey first.
    if (m_editorOpen)
        return editorKey(press, pageRows);
    if (press.key == Key::escape)
        return KeyOutcome::closeBox;
    if (press.key == Key::enter && press.control)
        return KeyOutcome::pressDefault;
    if (press.key == Key::tab && press.control)
        return press.shift ? KeyOutcome::focusPrevious : KeyOutcome::focusNext;
    // With no rows, Tab still leaves the grid; the other named keys are swallowed and only
    // Key::other goes back to the window.
    if (rowCount() == 0) {
        if (press.key == Key::tab)
            return press.shift ? KeyOutcome::focusPrevious : KeyOutcome::focusNext;
        return press.key == Key::other ? KeyOutcome::notHandled : KeyOutcome::handled;
    }
    switch (press.key) {
    case Key::tab:
        return press.shift ? movePrevious(true) : moveNext(true);
    case Key::enter:
        return moveNext(false);
    case Key::f2:
        openEditor(cells(currentRow())[static_cast<std::size_t>(m_column)], true);
        return KeyOutcome::handled;
    default:
        return moveKey(press, pageRows);
    }
}

KeyOutcome CourseGrid::editorKey(KeyPress press, std::size_t pageRows)
{
    switch (press.key) {
    case Key::escape:
        cancelEditor();
        return KeyOutcome::handled;
    case Key::enter:
    case Key::tab:
    case Key::up:
    case Key::down:
    case Key::pageUp:
    case Key::pageDown:
        // The typed text goes to the record, then the key moves on as it
        // would without the editor.
        commitEditor();
        // commitEditor has closed the editor, so this call takes the path without an editor and
        // does not come back here.
        return key(press, pageRows);
    default:
        // The editor's own: the caret, the selection, the text.
        return KeyOutcome::notHandled;
    }
}

KeyOutcome CourseGrid::moveKey(KeyPress press, std::size_t pageRows)
{
    const std::size_t row = currentRow();
    // key() returns before reaching here when there are no rows, so rowCount() - 1 does not wrap.
    const std::size_t last = rowCount() - 1;
    // A pageRows of 0 still moves one row. Page Up from row 12 with 10 rows a page lands on row 2;
    // from row 5 it lands on row 0.
    const std::size_t page = std::max<std::size_t>(pageRows, 1);
    switch (press.key) {
    case Key::up:
        moveToCell(row > 0 ? row - 1 : 0, m_column);
        break;
    case Key::down:
        moveToCell(std::min(row + 1, last), m_column);
        break;
    case Key::pageUp:
        moveToCell(row > page ? row - page : 0, m_column);
        break;
    case Key::pageDown:
        moveToCell(std::min(row + page, last), m_column);
        break;
    case Key::home:
        // Home alone goes to the level column of this row; Ctrl+Home goes to the first row in the
        // same column.
        moveToCell(press.control ? 0 : row, press.control ? m_column : nivel);
        break;
    case Key::end:
        moveToCell(press.control ? last : row, press.control ? m_column : curso);
        break;
    case Key::left:
        moveToCell(row, nivel);
        break;
    case Key::right:
        moveToCell(row, curso);
        break;
    default:
        return KeyOutcome::notHandled;
    }
    return KeyOutcome::handled;
}

KeyOutcome CourseGrid::moveNext(bool leavesAtEnd)
{
    const std::size_t row = currentRow();
    // Example in a 3-row grid: on row 2's course number, Tab returns focusNext and Enter stays; on
    // row 1's course number both go to row 2's level.
    if (m_column < curso)
        moveToCell(row, curso);
    else if (row + 1 < rowCount())
        moveToCell(row + 1, nivel);
    else if (leavesAtEnd)
        return KeyOutcome::focusNext;
    return KeyOutcome::handled;
}

KeyOutcome CourseGrid::movePrevious(bool leavesAtStart)
{
    const std::size_t row = currentRow();
    if (m_column > nivel)
        moveToCell(row, nivel);
    else if (row > 0)
        moveToCell(row - 1, curso);
    else if (leavesAtStart)
        return KeyOutcome::focusPrevious;
    return KeyOutcome::handled;
}

void CourseGrid::moveToCell(std::size_t row, int column)
{
    if (rowCount() == 0)
        return;
    // The pending text goes to the record it was typed in before Cursos::moveTo posts that record
    // and moves on.
    commitEditor();
    row = std::min(row, rowCount() - 1);
    column = std::clamp(column, static_cast<int>(nivel), static_cast<int>(curso));
    const int previousColumn = m_column;
    // A change of column hides the forced exit through CursosTDBGridColEnter. m_column follows the
    // request even when the guard does not run the call.
    m_guard([&] {
        if (m_logic.currentRow() != row)
            m_logic.moveTo(row);
        if (previousColumn != column)
            m_logic.CursosTDBGridColEnter();
    });
    m_column = column;
}

void CourseGrid::type(char16_t character)
{
    // Control characters below space and DEL open no editor.
    if (rowCount() == 0 || m_editorOpen || character < u' ' || character == u'\x7F')
        return;
    // What is typed replaces the value, as in a dataset's grid.
    openEditor(std::u16string(1, character), false);
}

void CourseGrid::openEditor(std::u16string text, bool selectAll)
{
    if (rowCount() == 0)
        return;
    // A cell being edited puts its record in editing, as in a dataset's grid.
    if (!m_guard([&] {
            if (m_logic.currentRow() != currentRow())
                m_logic.moveTo(currentRow());
            m_logic.edit();
        }))
        return;
    m_editorOpen = true;
    m_editorRow = currentRow();
    m_editorColumn = m_column;
    m_editorText = std::move(text);
    // Text longer than the table's field is cut to its width, here and on every change.
    m_editorText.resize(std::min(m_editorText.size(), maxLength(m_column)));
    m_editorSelectsAll = selectAll;
}

void CourseGrid::editorTextChanged(std::u16string_view text)
{
    if (m_editorOpen)
        m_editorText = text.substr(0, maxLength(m_editorColumn));
}

void CourseGrid::click(std::size_t row, int column, bool doubleClick)
{
    if (row >= rowCount())
        return;
    // A click on a key or on the studies picks the row only.
    moveToCell(row, isEditable(column) ? column : m_column);
    if (doubleClick && isEditable(column))
        key({Key::f2}, 1);
}

void CourseGrid::focusEntered()
{
    if (!m_started || m_hasFocus)
        return;
    m_hasFocus = true;
    m_guard([&] { m_logic.CursosTDBGridEnter(); });
}

void CourseGrid::focusLeft()
{
    // The editor's text is handed over even when the grid is not started or has no focus.
    commitEditor();
    if (!m_started || !m_hasFocus)
        return;
    m_hasFocus = false;
    m_guard([&] { m_logic.CursosTDBGridExit(); });
}

void CourseGrid::commitEditor()
{
    if (!m_editorOpen)
        return;
    // The flag drops before the call, so a failing write leaves no editor open. The text goes to
    // the editor's row even if the cursor has moved since.
    m_editorOpen = false;
    m_guard([&] {
        if (m_logic.currentRow() != m_editorRow)
            m_logic.moveTo(m_editorRow);
        if (m_editorColumn == nivel)
            m_logic.setNivel(m_editorText);
        else
            m_logic.setCurso(m_editorText);
    });
}

void CourseGrid::cancelEditor()
{
    // The record stays in editing; only the typed text is dropped, since nothing was written to
    // the record.
    m_editorOpen = false;
}

} // namespace pasavel
