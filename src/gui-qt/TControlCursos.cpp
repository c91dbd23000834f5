/*
 * Assembles the level and course dialog from its layout: the record navigator and CursosGrid in
 * their boxes, and the OK and forced exit buttons from the window parts. Each button or navigator
 * press goes to the CourseDialog and then redraws through showLogicState, which closes the window
 * once the logic has finished. Grid events arrive through the logicChanged signal. showState turns
 * the logic's flags into visible and enabled states.
 */
#include "gui-qt/TControlCursos.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/WindowLayouts.h"
#include "gui-qt/CursosGrid.h"
#include "gui-qt/RecordNavigator.h"
#include "gui-qt/WindowLook.h"

#include <QLabel>
#include <QPushButton>

namespace pasavel {

namespace look = layout::courseDialog;

TControlCursos::TControlCursos(CourseDialog& dialog, QWidget* owner)
    : DialogWindow(look::window, owner), m_dialog(dialog)
{
    m_navigator = new RecordNavigator;
    parts().place(m_navigator, look::navigatorName, 0, look::navigatorBox);
    connect(m_navigator, &RecordNavigator::pressed, this, [this](NavigatorButton which) {
        m_dialog.pressNavigator(which);
        // A navigator press can move the current record, so the grid is redrawn before the window.
        m_grid->showLogicState();
        showLogicState();
    });
    // The lambda above reads m_grid only when a button is pressed, and by then it has been set
    // here.
    m_grid = new CursosGrid(m_dialog);
    parts().place(m_grid, look::gridName, 0, look::gridBox);
    connect(m_grid, &CursosGrid::logicChanged, this, &TControlCursos::showLogicState);
    QPushButton* okButton = parts().button(look::okButton);
    QPushButton* forcedExitButton = parts().button(look::forcedExitButton);
    // The keyboard goes from the grid to OK and on to the forced exit.
    setTabOrder(m_grid, okButton);
    setTabOrder(okButton, forcedExitButton);
    // An OK button: Enter presses it wherever the keyboard is but in the grid.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] {
        m_dialog.okClick();
        showLogicState();
    });
    connect(forcedExitButton, &QPushButton::clicked, this, [this] {
        m_dialog.forcedExitClick();
        showLogicState();
    });
    // The grid holds the keyboard before the first show, so that firstShown can tell the logic
    // where it is.
    m_grid->setFocus(Qt::OtherFocusReason);
    showLogicState();
}

void TControlCursos::firstShown()
{
    // The editor inside the grid counts too. start comes after, so that focus moves reach the
    // logic only once it has been told.
    m_dialog.firstShown(m_grid->hasFocus() || m_grid->isAncestorOf(focusWidget()));
    m_grid->start();
}

void TControlCursos::closeBox()
{
    m_dialog.closeBox();
}

bool TControlCursos::finished() const
{
    return m_dialog.finished();
}

void TControlCursos::showState()
{
    // The incidents title and text share one flag.
    parts().label(look::incidentsTitle)->setVisible(m_dialog.incidentsVisible());
    parts().label(look::incidentsText)->setVisible(m_dialog.incidentsVisible());
    parts().label(look::forcedExitWarning)->setVisible(m_dialog.forcedExitVisible());
    parts().button(look::forcedExitButton)->setVisible(m_dialog.forcedExitVisible());
    parts().button(look::okButton)->setEnabled(m_dialog.buttonsEnabled());
    parts().button(look::forcedExitButton)->setEnabled(m_dialog.buttonsEnabled());
    m_navigator->showState(m_dialog);
}

} // namespace pasavel
