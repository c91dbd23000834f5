/*
 * Drives the level and course dialog's window state over Cursos. firstShown has the logic open
 * CURSOST and starts the grid. Key presses go through the grid and come back here as OK or the
 * close box. OK, the forced exit and the close box each hand any open cell editor's text to the
 * record, run the logic's action and stop the grid. Every call into Cursos goes through m_guard.
 * tableOpen() is true only between a completed FormShow and the finish.
 */
#include "dialogs/CourseDialog.h"

#include "dialogs/Cursos.h"

namespace pasavel {

CourseDialog::CourseDialog(Cursos& logic)
    : m_logic(logic), m_grid(logic, [this](const std::function<void()>& action) { return m_guard(action); })
{
}

void CourseDialog::firstShown(bool gridFocused)
{
    // If FormShow fails, m_tableOpen stays false and the grid is never started; a second call
    // after a success does nothing.
    if (m_tableOpen || !m_guard([this] { m_logic.FormShow(); }))
        return;
    m_tableOpen = true;
    m_grid.start(gridFocused);
}

void CourseDialog::finishWith(void (Cursos::*action)())
{
    if (m_guard.finished())
        return;
    // The text still in a cell's editor belongs to the record first.
    m_grid.commitEditor();
    // The dialog finishes only when the action completed; the grid is stopped either way and shows
    // nothing more.
    if (m_guard([&] { (m_logic.*action)(); }))
        m_guard.finish();
    m_grid.stop();
}

void CourseDialog::okClick()
{
    if (tableOpen())
        finishWith(&Cursos::okClick);
}

void CourseDialog::forcedExitClick()
{
    if (tableOpen())
        finishWith(&Cursos::forcedExitClick);
}

void CourseDialog::closeBox()
{
    // Unlike OK and the forced exit, the close box also works before the table is open.
    finishWith(&Cursos::closeBox);
}

KeyOutcome CourseDialog::gridKey(KeyPress press, std::size_t pageRows)
{
    const KeyOutcome outcome = m_grid.key(press, pageRows);
    if (outcome == KeyOutcome::pressDefault) {
        okClick();
        return KeyOutcome::handled;
    }
    if (outcome == KeyOutcome::closeBox) {
        closeBox();
        return KeyOutcome::handled;
    }
    return outcome;
}

bool CourseDialog::incidentsVisible() const
{
    return m_logic.incidentsVisible();
}

bool CourseDialog::forcedExitVisible() const
{
    return m_logic.forcedExitVisible();
}

bool CourseDialog::navigatorEnabled(NavigatorButton button) const
{
    const bool open = tableOpen();
    const std::size_t rows = open ? m_logic.rowCount() : 0;
    // The current row is asked of the logic only when there are rows. Example: with 5 rows on row
    // 4, next is disabled because 4 + 1 < 5 fails.
    const std::size_t current = rows > 0 ? m_logic.currentRow() : 0;
    const bool editing = open && m_logic.isEditing();
    switch (button) {
    case NavigatorButton::first:
    case NavigatorButton::backTen:
    case NavigatorButton::prior:
        // No way back from the first record.
        return rows > 0 && current > 0;
    case NavigatorButton::next:
    case NavigatorButton::forwardTen:
    case NavigatorButton::last:
        return rows > 0 && current + 1 < rows;
    case NavigatorButton::edit:
        return rows > 0 && !editing;
    case NavigatorButton::post:
    case NavigatorButton::cancel:
        return rows > 0 && editing;
    case NavigatorButton::refresh:
        return open;
    }
    return false;
}

void CourseDialog::pressNavigator(NavigatorButton button)
{
    if (!tableOpen() || !navigatorEnabled(button))
        return;
    // The text still in the cell's editor belongs to the record first.
    m_grid.commitEditor();
    constexpr std::ptrdiff_t page = 10;
    const auto all = static_cast<std::ptrdiff_t>(m_logic.rowCount());
    m_guard([&] {
        switch (button) {
        case NavigatorButton::first:
            // First and last move by the full row count, which Cursos::moveBy clamps to the first
            // or last row; with 3 rows on row 1, moveBy(-3) lands on row 0.
            m_logic.moveBy(-all);
            break;
        case NavigatorButton::backTen:
            m_logic.moveBy(-page);
            break;
        case NavigatorButton::prior:
            m_logic.moveBy(-1);
            break;
        case NavigatorButton::next:
            m_logic.moveBy(1);
            break;
        case NavigatorButton::forwardTen:
            m_logic.moveBy(page);
            break;
        case NavigatorButton::last:
            m_logic.moveBy(all);
            break;
        case NavigatorButton::edit:
            m_logic.edit();
            break;
        case NavigatorButton::post:
            m_logic.post();
            break;
        case NavigatorButton::cancel:
            m_logic.cancel();
            break;
        case NavigatorButton::refresh:
            m_logic.refresh();
            break;
        }
    });
}

} // namespace pasavel
