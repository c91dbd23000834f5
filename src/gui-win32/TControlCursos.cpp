/*
 * Shows CourseDialog's logic as a Win32 dialog: it builds the record navigator, the grid and the
 * buttons inside a DialogWindow and passes button presses, the close box and Escape on to the
 * dialog. After each event, from the navigator, the grid or this window, showState reads the
 * labels, the forced exit button, button enabling, navigator and grid state back from the dialog.
 * finished reports the dialog's own answer to the modal loop.
 */
#include "gui-win32/TControlCursos.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/WindowLayouts.h"
#include "gui-win32/KindButton.h"

namespace pasavel::win32 {

namespace {

namespace look = layout::courseDialog;

constexpr int firstButtonIdentifier = 201;

} // namespace

TControlCursos::TControlCursos(CourseDialog& dialog, TMForm& mainWindow)
    : DialogWindow(mainWindow, look::window, HelpTopic::mainWindow), m_dialog(dialog)
{
    // If the window cannot be made, no controls exist; showState checks for that before using
    // them.
    if (!create(L"PasavelControlCursos"))
        return;
    // The keyboard's order: the grid, OK, the forced exit.
    m_navigator = std::make_unique<RecordNavigator>(handle(), scaledBox(look::window, 0, look::navigatorBox),
                                                    [this](NavigatorButton which) {
                                                        // A press can move the record or change what is
                                                        // enabled, so the whole window's state is read again
                                                        // afterwards.
                                                        m_dialog.pressNavigator(which);
                                                        showState();
                                                    });
    // The grid calls showState after its own events, and it is created after the navigator, which
    // it therefore follows in the keyboard order.
    m_grid = std::make_unique<CursosGrid>(
        m_dialog, [this] { showState(); }, handle(), scaledBox(look::window, 0, look::gridBox));
    makeButtons(firstButtonIdentifier);
    SetFocus(m_grid->handle());
    // The first showState lays out the labels, buttons and navigator before the window is shown.
    showState();
}

TControlCursos::~TControlCursos()
{
    // The controls go before the window that holds them.
    m_grid.reset();
    m_navigator.reset();
}

void TControlCursos::firstShown()
{
    // The question about earlier codings comes with the window already on
    // the screen behind it.
    m_dialog.firstShown(m_grid->ownsWindow(GetFocus()));
}

void TControlCursos::buttonPressed(std::string_view name)
{
    // Names other than the two buttons are ignored.
    if (name == look::okButton)
        m_dialog.okClick();
    else if (name == look::forcedExitButton)
        m_dialog.forcedExitClick();
}

void TControlCursos::closeBox()
{
    m_dialog.closeBox();
}

void TControlCursos::escape()
{
    m_dialog.escape();
}

bool TControlCursos::finished() const
{
    return m_dialog.finished();
}

void TControlCursos::showState()
{
    if (handle() == nullptr || !m_grid)
        return;
    const bool incidents = m_dialog.incidentsVisible();
    const bool forcedExit = m_dialog.forcedExitVisible();
    // Each showLabel call is placed before the ||, so short-circuiting never skips one; changed
    // ends true if any label's visibility changed.
    bool changed = parts().showLabel(look::incidentsTitle, incidents);
    changed = parts().showLabel(look::incidentsText, incidents) || changed;
    changed = parts().showLabel(look::forcedExitWarning, forcedExit) || changed;
    HWND forcedExitButton = parts().button(look::forcedExitButton).handle();
    // SW_SHOWNA shows the button without activating it, so the keyboard stays where it was.
    ShowWindow(forcedExitButton, forcedExit ? SW_SHOWNA : SW_HIDE);
    EnableWindow(parts().button(look::okButton).handle(), m_dialog.buttonsEnabled() ? TRUE : FALSE);
    EnableWindow(forcedExitButton, m_dialog.buttonsEnabled() ? TRUE : FALSE);
    m_navigator->showState(m_dialog);
    m_grid->showLogicState();
    // The whole window is repainted at once only when a label's visibility changed.
    if (changed) {
        InvalidateRect(handle(), nullptr, FALSE);
        UpdateWindow(handle());
    }
}

LRESULT TControlCursos::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Back to the control that had the keyboard; the grid when none had.
    if (message == WM_ACTIVATE && m_grid && keepFocusAcrossActivation(wParam, m_grid->handle()))
        return 0;
    return DialogWindow::handleMessage(message, wParam, lParam);
}

} // namespace pasavel::win32
