#include "gui-qt/TControlCursos.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/WindowLayouts.h"
#include "gui-qt/CursosGrid.h"
#include "gui-qt/WindowLook.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace pasavel {

namespace look = layout::courseDialog;

TControlCursos::TControlCursos(CourseDialog& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_dialog(dialog)
{
    m_parts = std::make_unique<WindowParts>(this, look::window);
    m_navigator = new RecordNavigator;
    m_parts->place(m_navigator, look::navigatorName, 0, look::navigatorBox);
    connect(m_navigator, &RecordNavigator::pressed, this, [this](NavigatorButton which) {
        m_dialog.pressNavigator(which);
        m_grid->showLogicState();
        showLogicState();
    });
    m_grid = new CursosGrid(m_dialog);
    m_parts->place(m_grid, look::gridName, 0, look::gridBox);
    connect(m_grid, &CursosGrid::logicChanged, this, &TControlCursos::showLogicState);
    // The keyboard goes from the grid to OK and on to the forced exit.
    setTabOrder(m_grid, m_parts->button(look::okButton));
    setTabOrder(m_parts->button(look::okButton), m_parts->button(look::forcedExitButton));

    // An OK button: Enter presses it wherever the keyboard is but in the grid.
    m_parts->button(look::okButton)->setDefault(true);
    connect(m_parts->button(look::okButton), &QPushButton::clicked, this, [this] {
        m_dialog.okClick();
        showLogicState();
    });
    connect(m_parts->button(look::forcedExitButton), &QPushButton::clicked, this, [this] {
        m_dialog.forcedExitClick();
        showLogicState();
    });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, &TControlCursos::helpRequested);
    showLogicState();
    centreOnScreen(this);
}

TControlCursos::~TControlCursos() = default;

void TControlCursos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    m_grid->setFocus(Qt::OtherFocusReason);
    // The question about earlier codings comes with the window already on
    // the screen behind it.
    QMetaObject::invokeMethod(this, &TControlCursos::onFirstShown, Qt::QueuedConnection);
}

void TControlCursos::onFirstShown()
{
    m_dialog.firstShown(m_grid->hasFocus() || m_grid->isAncestorOf(focusWidget()));
    m_grid->start();
    showLogicState();
}

bool TControlCursos::event(QEvent* event)
{
    // A message of the logic's is about to cover the window: what the logic
    // has just decided to show must already be there behind it.
    if (event->type() == QEvent::WindowBlocked)
        showLogicState();
    return QDialog::event(event);
}

void TControlCursos::reject()
{
    m_dialog.closeBox();
    showLogicState();
}

void TControlCursos::showLogicState()
{
    m_parts->label(look::incidentsTitle)->setVisible(m_dialog.incidentsVisible());
    m_parts->label(look::incidentsText)->setVisible(m_dialog.incidentsVisible());
    m_parts->label(look::forcedExitWarning)->setVisible(m_dialog.forcedExitVisible());
    m_parts->button(look::forcedExitButton)->setVisible(m_dialog.forcedExitVisible());
    m_parts->button(look::okButton)->setEnabled(m_dialog.buttonsEnabled());
    m_parts->button(look::forcedExitButton)->setEnabled(m_dialog.buttonsEnabled());
    m_navigator->showState(m_dialog);
    if (m_dialog.finished() && isVisible())
        QDialog::done(QDialog::Accepted);
}

} // namespace pasavel
