#pragma once

#include "dialogs/CourseGrid.h"
#include "dialogs/DialogGuard.h"
#include "dialogs/Keys.h"

#include <array>
#include <cstddef>

namespace pasavel {

class Cursos;

// The buttons of the record navigator, left to right.
enum class NavigatorButton { first, backTen, prior, next, forwardTen, last, edit, post, cancel, refresh };
inline constexpr std::size_t navigatorButtonCount = 10;

// The level and course dialog as its window works it (TControlCursos): the
// grid, the record navigator, OK, the forced exit and the close box, over the
// dialog's logic (Cursos). The window draws this state, hands every event
// here, and closes itself once finished() says so.
class CourseDialog {
  public:
    explicit CourseDialog(Cursos& logic);

    Cursos& logic() { return m_logic; }
    CourseGrid& grid() { return m_grid; }
    const CourseGrid& grid() const { return m_grid; }

    // The window is on the screen: the logic opens CURSOST and may ask about
    // earlier codings. gridFocused: the grid holds the keyboard.
    void firstShown(bool gridFocused);

    // OK ("BitBtn1"): the check; the dialog closes.
    void okClick();
    // The forced exit ("BitBtn2"): the export ends; the dialog closes.
    void forcedExitClick();
    // The close box, and Escape outside a cell editor: what was typed stays
    // in CURSOST, nothing is checked; the dialog closes.
    void closeBox();
    void pressNavigator(NavigatorButton button);

    // A key the grid received; what it asks of the dialog (OK, the close
    // box) is done here, a move of the focus is left to the window.
    KeyOutcome gridKey(KeyPress press, std::size_t pageRows);
    // Escape on a button.
    void escape() { closeBox(); }

    // What the window shows.
    bool tableOpen() const { return m_tableOpen && !m_guard.finished(); }
    bool buttonsEnabled() const { return tableOpen(); }
    bool incidentsVisible() const;
    bool forcedExitVisible() const;
    bool navigatorEnabled(NavigatorButton button) const;

    bool finished() const { return m_guard.finished(); }
    // A failure of the logic finished the dialog; the caller raises it again
    // once the modal loop has ended, so that it ends the run as any other
    // failure does.
    void rethrowFailure() const { m_guard.rethrowFailure(); }

  private:
    void finishWith(void (Cursos::*action)());

    Cursos& m_logic;
    DialogGuard m_guard;
    CourseGrid m_grid;
    bool m_tableOpen = false;
};

} // namespace pasavel
