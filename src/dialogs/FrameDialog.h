#pragma once

#include "dialogs/DialogGuard.h"
#include "dialogs/Keys.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pasavel {

class Plantihoras;
class UserInterface;

// Where the activation went when the dialog lost it.
enum class ActivationTarget {
    thisProgram, // another window of this program
    help,        // the help, opened from the dialog
    elsewhere,   // another program, or none
};

// The time-frame dialog as its window works it (TPlantillas), over the
// dialog's logic (Plantihoras): the frames list with its selection by mouse
// and keyboard, the frame shown, the activation that fills the list, and
// closing, which validates. The window draws this state, hands every event
// here, and closes itself once finished() says so.
//
// In the frames list a click selects only the entry, Ctrl+click adds or
// removes it, Shift+click selects the range from the last entry picked. The
// arrow keys, Home and End move to an entry without changing the choice (with
// Shift they select the range), and Space adds or removes the entry, so that
// the two frames can be chosen without a mouse. The entry moved to or clicked
// is the frame shown.
class FrameDialog {
  public:
    // userInterface shows the messages of the validation.
    FrameDialog(Plantihoras& logic, UserInterface& userInterface);

    Plantihoras& logic() { return m_logic; }
    const Plantihoras& logic() const { return m_logic; }

    // The dialog is on the screen. Where the window system activates no
    // window by itself, the dialog is filled all the same.
    void shown();
    // The dialog becomes active, or loses the activation to another window.
    // The first activation, and every return from another window of this
    // program, reads the file again and starts the choice afresh; a return
    // from the help or from another program keeps it.
    void activated();
    void deactivated(ActivationTarget next);

    // The frames list.
    std::size_t frameCount() const;
    bool isSelected(std::size_t entry) const;
    // The entry that has the keyboard: the frame shown.
    int caret() const;
    void click(std::size_t entry, bool control, bool shift);
    KeyOutcome framesKey(KeyPress press);
    // Rises each time the list is filled anew.
    unsigned framesFilled() const { return m_framesFilled; }

    // "Continuar", the close box and Escape: the choice is validated and
    // the dialog closes.
    void continueClick();
    void closeBox() { continueClick(); }
    void escape() { continueClick(); }

    // The text of the selection hint: the instruction, or why no valid
    // choice can be made.
    std::u16string selectionHint() const;
    bool hintIsProblem() const;

    bool finished() const { return m_guard.finished(); }
    void rethrowFailure() const { m_guard.rethrowFailure(); }

  private:
    void activate();
    void selectRange(std::size_t from, std::size_t to);
    void showEntry(std::size_t entry);

    Plantihoras& m_logic;
    UserInterface& m_userInterface;
    DialogGuard m_guard;
    std::size_t m_anchor = 0;
    unsigned m_framesFilled = 0;
    bool m_activatedOnce = false;
    bool m_refillOnReturn = false;
    bool m_closing = false;
};

} // namespace pasavel
