/*
 * Implements the window program's user interface over its message boxes, path pickers and modal
 * loop. Once the main window has closed, every message is dropped and every question or picker
 * answers nothing, so a run still going does not wait on a box. Each dialog runs modally over its
 * window state. A failure the dialog's guard kept is raised again here, after the loop.
 */
#include "dialogs/WindowInterface.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/MainWindow.h"
#include "dialogs/WindowLayouts.h"

namespace pasavel {

std::optional<std::filesystem::path> WindowInterface::chooseExchangeFile()
{
    if (m_windowClosed)
        return std::nullopt;
    const std::optional<std::filesystem::path> chosen = pickPath(Pick::exchangeFile);
    // The window can close while the picker is open; its answer is then dropped.
    return m_windowClosed ? std::nullopt : chosen;
}

std::optional<std::filesystem::path> WindowInterface::chooseWorkingFolder(std::u16string_view problem)
{
    // The folder picker opens only after OK on the question.
    if (m_windowClosed ||
        showBox({Box::Kind::question, layout::applicationTitle, workingFolderQuestion(problem), {}}) !=
            Answer::ok)
        return std::nullopt;
    const std::optional<std::filesystem::path> chosen =
        m_windowClosed ? std::nullopt : pickPath(Pick::workingFolder);
    return m_windowClosed ? std::nullopt : chosen;
}

void WindowInterface::showMessage(std::u16string_view text)
{
    if (!m_windowClosed)
        showBox({Box::Kind::information, layout::applicationTitle, text, {}});
}

void WindowInterface::showError(std::u16string_view text)
{
    if (!m_windowClosed)
        showBox({Box::Kind::error, layout::applicationTitle, text, {}});
}

bool WindowInterface::showCompletion(const std::vector<std::u16string>& summary, bool offerReport)
{
    if (m_windowClosed)
        return false;
    // The report button appears only with offerReport, and only pressing it returns true.
    return showBox({Box::Kind::information, layout::applicationTitle, u"Proceso finalizado", summary,
                    offerReport ? layout::viewReportButton : std::u16string_view()}) == Answer::action;
}

bool WindowInterface::askOkCancel(std::u16string_view caption, std::u16string_view text)
{
    // A closed window counts as Cancel.
    return !m_windowClosed && showBox({Box::Kind::question, caption, text, {}}) == Answer::ok;
}

void WindowInterface::showCourseDialog(Cursos& logic)
{
    CourseDialog dialog(logic);
    runModal(dialog);
    // Raised after runModal returns, so the failure leaves outside any event handler.
    dialog.rethrowFailure();
}

void WindowInterface::showFrameDialog(Plantihoras& logic)
{
    FrameDialog dialog(logic, *this);
    runModal(dialog);
    dialog.rethrowFailure();
}

} // namespace pasavel
