#pragma once

#include "dialogs/UserInterface.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pasavel {

class CourseDialog;
class FrameDialog;

// What a window program's user interface does the same in every toolkit:
// once the main window has closed (its host went away) nothing more is shown
// or asked; the working folder is offered with one question; the dialogs'
// windows work the dialogs' logic, and a failure of the logic reaches the
// run once the window has closed. A toolkit supplies the boxes, the file
// and folder dialogs and the two dialog windows.
class WindowInterface : public UserInterface {
  public:
    std::optional<std::filesystem::path> chooseExchangeFile() final;
    std::optional<std::filesystem::path> chooseWorkingFolder(std::u16string_view problem) final;
    void showMessage(std::u16string_view text) final;
    void showError(std::u16string_view text) final;
    bool showCompletion(const std::vector<std::u16string>& summary, bool offerReport) final;
    bool offersReports() const final { return true; }
    bool askOkCancel(std::u16string_view caption, std::u16string_view text) final;
    void showCourseDialog(Cursos& logic) final;
    void showFrameDialog(Plantihoras& logic) final;
    bool mainWindowGone() const final { return m_windowClosed; }

  protected:
    // A message box; details: lines shown with it (behind a button where
    // the toolkit has one); action: the caption of a button beside OK that
    // does something and closes the box, when not empty.
    struct Box {
        enum class Kind {
            information, // one OK button
            error,       // one OK button
            question,    // a warning with OK and Cancel
        };
        Kind kind;
        std::u16string_view caption;
        std::u16string_view text;
        std::span<const std::u16string> details;
        std::u16string_view action = {};
    };
    // How a box was closed: OK (Enter), Cancel (Escape and the close box),
    // or its action button.
    enum class Answer { ok, cancel, action };

    bool windowClosed() const { return m_windowClosed; }
    void markWindowClosed() { m_windowClosed = true; }

    virtual Answer showBox(const Box& box) = 0;
    // The system's dialog that picks a path: nothing when cancelled.
    enum class Pick { exchangeFile, workingFolder };
    virtual std::optional<std::filesystem::path> pickPath(Pick what) = 0;
    // The dialogs' windows, shown modally over the logic.
    virtual void runModal(CourseDialog& dialog) = 0;
    virtual void runModal(FrameDialog& dialog) = 0;

  private:
    bool m_windowClosed = false;
};

} // namespace pasavel
