#include "gui-qt/DialogWindow.h"

#include "gui-qt/WindowLook.h"

#include <QEvent>
#include <QShortcut>

namespace pasavel {

DialogWindow::DialogWindow(const layout::Window& look, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_parts(std::make_unique<WindowParts>(this, look))
{
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, &DialogWindow::helpRequested);
    centreOnScreen(this);
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // From the event loop, with the window already on the screen: a question
    // of the logic's comes above it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            firstShown();
            showLogicState();
        },
        Qt::QueuedConnection);
}

bool DialogWindow::event(QEvent* event)
{
    // A message of the logic's is about to cover the window: what the logic
    // has just decided to show must already be there behind it.
    if (event->type() == QEvent::WindowBlocked)
        showLogicState();
    return QDialog::event(event);
}

void DialogWindow::reject()
{
    closeBox();
    showLogicState();
}

void DialogWindow::showLogicState()
{
    showState();
    if (finished() && isVisible())
        QDialog::done(QDialog::Accepted);
}

} // namespace pasavel
