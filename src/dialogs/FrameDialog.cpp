/*
 * Works the time-frame dialog's window over its logic, Plantihoras. Mouse and keyboard selection
 * is written straight into the logic's selection. Filling the list, showing a frame and validating
 * go through the guard, so a failure ends the dialog instead of leaving an event handler. The list
 * is filled on the first activation and again after a return from another window of this program.
 * Once continueClick has run, the closing flag or the guard's finished state makes every later
 * event a no-op.
 */
#include "dialogs/FrameDialog.h"

#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"

#include <algorithm>

namespace pasavel {

FrameDialog::FrameDialog(Plantihoras& logic, UserInterface& userInterface)
    : m_logic(logic), m_userInterface(userInterface)
{
}

void FrameDialog::shown()
{
    // Platforms that never activate the window still get the list filled here; since
    // m_activatedOnce is then set, a later activation does not fill it a second time.
    if (!m_activatedOnce)
        activate();
}

void FrameDialog::activated()
{
    // The flag is cleared on every activation, so a second activation without a deactivation in
    // between keeps the current choice.
    if (!m_activatedOnce || m_refillOnReturn)
        activate();
    m_refillOnReturn = false;
}

void FrameDialog::deactivated(ActivationTarget next)
{
    // Leaving for the help or for another program clears the flag, so coming back keeps the
    // choice.
    m_refillOnReturn = next == ActivationTarget::thisProgram;
}

void FrameDialog::activate()
{
    // The messages of the validation take the activation away and give it
    // back: that is no new activation of the dialog.
    if (m_closing || m_guard.finished())
        return;
    m_activatedOnce = true;
    // Only a FormActivate that completed resets the anchor to the first entry and raises the
    // counter the window watches to redraw the list.
    if (m_guard([this] { m_logic.FormActivate(); })) {
        m_anchor = 0;
        ++m_framesFilled;
    }
}

std::size_t FrameDialog::frameCount() const
{
    return m_logic.frameCodes().size();
}

bool FrameDialog::isSelected(std::size_t entry) const
{
    return m_logic.isSelected(entry);
}

int FrameDialog::caret() const
{
    return m_logic.currentFrame();
}

void FrameDialog::showEntry(std::size_t entry)
{
    m_guard([&] { m_logic.framesClick(entry); });
}

void FrameDialog::selectRange(std::size_t from, std::size_t to)
{
    // The ends may come in either order: with the anchor at 4 and a click on 1, entries 1 to 4 are
    // selected and every other entry is cleared.
    const auto [low, high] = std::minmax(from, to);
    for (std::size_t entry = 0; entry < frameCount(); ++entry)
        m_logic.setSelected(entry, entry >= low && entry <= high);
}

void FrameDialog::click(std::size_t entry, bool control, bool shift)
{
    if (entry >= frameCount() || m_closing || m_guard.finished())
        return;
    if (shift) {
        // Shift keeps the anchor, so repeated Shift+clicks all extend from the same entry.
        selectRange(m_anchor, entry);
    } else if (control) {
        m_logic.setSelected(entry, !m_logic.isSelected(entry));
        m_anchor = entry;
    } else {
        selectRange(entry, entry);
        m_anchor = entry;
    }
    // The clicked frame is shown, whether the click selected it or not.
    showEntry(entry);
}

KeyOutcome FrameDialog::framesKey(KeyPress press)
{
    const std::size_t count = frameCount();
    if (count == 0 || m_closing || m_guard.finished())
        return KeyOutcome::notHandled;
    // A negative caret (no frame shown) counts as entry 0.
    const std::size_t current = caret() >= 0 ? static_cast<std::size_t>(caret()) : 0;
    std::size_t target = current;
    switch (press.key) {
    case Key::up:
        target = current > 0 ? current - 1 : 0;
        break;
    case Key::down:
        // Movement stops at the ends: with 5 entries and the caret on 4, Down stays on 4.
        target = std::min(current + 1, count - 1);
        break;
    case Key::home:
    case Key::pageUp:
        target = 0;
        break;
    case Key::end:
    case Key::pageDown:
        target = count - 1;
        break;
    // Space acts like Ctrl+click on the caret's entry: it toggles it and makes it the anchor.
    case Key::space:
        m_logic.setSelected(current, !m_logic.isSelected(current));
        m_anchor = current;
        showEntry(current);
        return KeyOutcome::handled;
    default:
        return KeyOutcome::notHandled;
    }
    // Without Shift the selection is untouched; only the frame shown moves.
    if (press.shift)
        selectRange(m_anchor, target);
    showEntry(target);
    return KeyOutcome::handled;
}

void FrameDialog::continueClick()
{
    if (m_closing || m_guard.finished())
        return;
    // Set before validating: the validation's message boxes take the activation away and give it
    // back, and activate() ignores that return, so the list is not refilled.
    m_closing = true;
    // When there was nothing to choose from, the user has read why: the
    // export ends with that reason, without asking for a choice first.
    const bool nothingToChoose = !m_logic.noChoiceReason().empty() && m_logic.frameCodes().empty();
    const bool validated = m_guard([this, nothingToChoose] {
        // An empty reason makes abandon keep the reason the user has just read.
        if (nothingToChoose)
            m_logic.abandon({});
        else
            m_logic.FormClose(m_userInterface);
    });
    // A failure has already finished the guard, so either way the window closes after this.
    if (validated)
        m_guard.finish();
}

std::u16string FrameDialog::selectionHint() const
{
    const std::u16string& reason = m_logic.noChoiceReason();
    // With no problem, the hint is the text of the label in the window's layout.
    if (reason.empty())
        return std::u16string(
            layout::findLabel(layout::frameDialog::window, layout::frameDialog::selectionHint)->text);
    // The instruction to press Continuar is added only when the list is empty; with frames listed,
    // the reason alone is shown.
    if (m_logic.frameCodes().empty())
        return reason + u"\nPulse «Continuar» para terminar la exportación.";
    return reason;
}

bool FrameDialog::hintIsProblem() const
{
    return !m_logic.noChoiceReason().empty();
}

} // namespace pasavel
