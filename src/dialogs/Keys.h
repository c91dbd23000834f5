#pragma once

// The keys the dialogs' logic acts on, as the window that received them
// reports them: each window turns its toolkit's key events into these.
namespace pasavel {

enum class Key {
    tab,
    enter,
    escape,
    up,
    down,
    left,
    right,
    pageUp,
    pageDown,
    home,
    end,
    space,
    f2,
    other,
};

struct KeyPress {
    Key key = Key::other;
    bool shift = false;
    bool control = false;
};

// What a key did beyond the control that received it.
enum class KeyOutcome {
    handled,       // the control acted on it
    notHandled,    // the control has no use for it: the window's own handling applies
    focusNext,     // the keyboard goes on to the next control
    focusPrevious, // the keyboard goes back to the previous control
    pressDefault,  // the dialog's default button is pressed
    closeBox,      // the dialog closes as its close box closes it
};

} // namespace pasavel
