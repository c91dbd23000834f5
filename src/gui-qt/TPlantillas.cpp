/*
 * Draws the time-frame dialog from the state of its FrameDialog and sends every user action back
 * to it. The constructor puts two lists and a hidden editable combo on the layout's first panel,
 * and the continue button hands its clicks to the logic. event and eventFilter turn changes of
 * activation, mouse presses on the frame list and keys on it into calls on the logic; each of
 * these calls is followed by showLogicState. showState rebuilds the frame list only when the
 * logic's framesFilled value differs from m_framesShown, then copies the selection, caret, current
 * frame, labels, hour texts and hint into the controls.
 */
#include "gui-qt/TPlantillas.h"

#include "dialogs/FrameDialog.h"
#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"
#include "gui-qt/WindowLook.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace pasavel {

namespace look = layout::frameDialog;

// All three controls are placed on panel 0, at the boxes the frame dialog's layout declares for
// them.
TPlantillas::TPlantillas(FrameDialog& dialog, QWidget* owner)
    : DialogWindow(look::window, owner), m_dialog(dialog)
{
    m_frames = new QListWidget;
    parts().place(m_frames, look::framesListName, 0, look::framesListBox);
    // The selection is the logic's: the list only shows it.
    m_frames->setSelectionMode(QAbstractItemView::MultiSelection);
    // Both the list and its viewport are filtered, because keys reach the list while mouse events
    // reach the viewport; eventFilter answers both, so Qt's own MultiSelection never decides what
    // is selected.
    m_frames->installEventFilter(this);
    m_frames->viewport()->installEventFilter(this);
    m_hours = new QListWidget;
    parts().place(m_hours, look::hoursListName, 0, look::hoursListBox);
    m_hours->setSelectionMode(QAbstractItemView::SingleSelection);
    m_currentFrame = new QComboBox;
    parts().place(m_currentFrame, look::comboName, 0, look::comboBox);
    m_currentFrame->setEditable(true);
    // The combo only mirrors the logic's current frame index and is kept out of sight.
    m_currentFrame->hide();
    setTabOrder(m_frames, m_hours);
    setTabOrder(m_hours, parts().button(look::continueButton));

    QPushButton* continueButton = parts().button(look::continueButton);
    // An OK button: Enter anywhere in the dialog presses it.
    continueButton->setDefault(true);
    // After the logic has handled Continuar, the dialog is redrawn so that its new state shows.
    connect(continueButton, &QPushButton::clicked, this, [this] {
        m_dialog.continueClick();
        showLogicState();
    });
}

void TPlantillas::firstShown()
{
    m_dialog.shown();
}

void TPlantillas::closeBox()
{
    m_dialog.closeBox();
}

bool TPlantillas::finished() const
{
    return m_dialog.finished();
}

bool TPlantillas::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // The window that takes the activation is already the active one.
        const QWidget* next = QApplication::activeWindow();
        // A null active window means the activation left this program.
        if (next == nullptr || next == this)
            m_dialog.deactivated(ActivationTarget::elsewhere);
        else if (next->inherits("pasavel::HelpWindow"))
            m_dialog.deactivated(ActivationTarget::help);
        else
            m_dialog.deactivated(ActivationTarget::thisProgram);
    } else if (event->type() == QEvent::WindowActivate && isVisible()) {
        // Only a visible dialog reports activation, so events that come before it is shown do not
        // reach the logic.
        m_dialog.activated();
        showLogicState();
    }
    return DialogWindow::event(event);
}

bool TPlantillas::eventFilter(QObject* watched, QEvent* event)
{
    // A press and a double click both count as one click: the row under the pointer, with Ctrl and
    // Shift, goes to the logic. A press below the last item gives an invalid index, so only the
    // focus and the redraw happen. Returning true keeps QListWidget from toggling the row itself.
    if (watched == m_frames->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_frames->setFocus(Qt::MouseFocusReason);
        const QModelIndex entry = m_frames->indexAt(mouse->position().toPoint());
        if (entry.isValid())
            m_dialog.click(static_cast<std::size_t>(entry.row()),
                           (mouse->modifiers() & Qt::ControlModifier) != 0,
                           (mouse->modifiers() & Qt::ShiftModifier) != 0);
        showLogicState();
        return true;
    }
    // Releases and moves are swallowed as well, so dragging over the list selects nothing.
    if (watched == m_frames->viewport() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove))
        return true;
    if (watched == m_frames && event->type() == QEvent::KeyPress) {
        // Keys the logic does not handle get false, which leaves them to Qt's normal handling.
        if (m_dialog.framesKey(toKeyPress(*static_cast<QKeyEvent*>(event))) == KeyOutcome::notHandled)
            return false;
        showLogicState();
        return true;
    }
    return DialogWindow::eventFilter(watched, event);
}

void TPlantillas::showFrames()
{
    // Remembers which fill of the frames is drawn: if framesFilled later goes from 1 to 2,
    // showState rebuilds both lists exactly once.
    m_framesShown = m_dialog.framesFilled();
    m_frames->clear();
    m_currentFrame->clear();
    // The list and the combo get the same codes in the same order, so a combo index equals a list
    // row.
    for (const std::u16string& code : m_dialog.logic().frameCodes()) {
        m_frames->addItem(toQString(code));
        m_currentFrame->addItem(toQString(code));
    }
    m_frames->setFocus(Qt::ActiveWindowFocusReason);
}

void TPlantillas::showState()
{
    const Plantihoras& logic = m_dialog.logic();
    if (m_framesShown != m_dialog.framesFilled())
        showFrames();
    // While selections are set from code, the list emits no signals.
    const QSignalBlocker blockFrames(m_frames);
    for (int row = 0; row < m_frames->count(); ++row)
        m_frames->item(row)->setSelected(m_dialog.isSelected(static_cast<std::size_t>(row)));
    // A negative caret means no current row; NoUpdate moves the current item without touching the
    // selection just set.
    if (m_dialog.caret() >= 0)
        m_frames->setCurrentRow(m_dialog.caret(), QItemSelectionModel::NoUpdate);
    m_currentFrame->setCurrentIndex(logic.currentFrame());

    parts().label(look::frameName)->setText(toQString(logic.labelNombre()));
    parts().label(look::firstDate)->setText(toQString(logic.labelPlanFec1()));
    parts().label(look::secondDate)->setText(toQString(logic.labelPlanFec2()));
    m_hours->clear();
    for (const std::u16string& text : logic.hourTexts())
        m_hours->addItem(toQString(text));

    QLabel* hint = parts().label(look::selectionHint);
    // The hint is sized again for each text, from the label's declaration in the layout.
    showLabelText(hint, *layout::findLabel(look::window, look::selectionHint), m_dialog.selectionHint());
    // A problem, a long file name say, takes what room it needs, over the
    // lists if it must.
    hint->setAutoFillBackground(m_dialog.hintIsProblem());
    if (m_dialog.hintIsProblem()) {
        QPalette palette = hint->palette();
        palette.setColor(QPalette::Window, toQColor(layout::colours::white));
        hint->setPalette(palette);
        // Raising the hint puts the opaque label above the lists it may overlap.
        hint->raise();
    }
}

} // namespace pasavel
