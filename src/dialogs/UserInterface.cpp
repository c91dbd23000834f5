/*
 * Opens an export's two dialogs through the derived interface, or ends them without showing
 * anything once the main window has gone.
 */
#include "dialogs/UserInterface.h"

#include "dialogs/Cursos.h"
#include "dialogs/MainWindow.h"
#include "dialogs/Plantihoras.h"

namespace pasavel {

void UserInterface::runCourseDialog(Cursos& dialog)
{
    if (mainWindowGone())
        dialog.forcedExitClick();
    else
        showCourseDialog(dialog);
}

void UserInterface::runFrameDialog(Plantihoras& dialog)
{
    // The frame choice ends with the fixed closing text as its reason.
    if (mainWindowGone())
        dialog.abandon(std::u16string(frameChoiceAbandoned));
    else
        showFrameDialog(dialog);
}

} // namespace pasavel
