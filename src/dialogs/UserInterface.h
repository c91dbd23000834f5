#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pasavel {

class Cursos;
class Plantihoras;
class XmlDocument;

// Every exchange between a run and the person using the program goes through
// this interface: the window program shows real dialogs, the batch runner
// answers from its options, the tests answer from a script.
class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // The file dialog of both directions. Nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseExchangeFile() = 0;

    // The working folder cannot serve the run, for the reason given: offers
    // to choose another. Nothing when none is chosen; then the run ends.
    virtual std::optional<std::filesystem::path> chooseWorkingFolder(std::u16string_view problem)
    {
        showError(problem);
        return std::nullopt;
    }

    // A plain message with one OK button.
    virtual void showMessage(std::u16string_view text) = 0;
    // An error that ended a run.
    virtual void showError(std::u16string_view text) = 0;
    // A message that ends a run before it has done anything (a missing
    // input); a window shows it as a plain message, the batch runner as an
    // error.
    virtual void showWarning(std::u16string_view text) { showMessage(text); }
    // "No existe archivo" for the file the run was given.
    virtual void showMissingFile(const std::filesystem::path&) { showWarning(u"No existe archivo"); }
    // A question with a warning icon and the buttons OK and Cancel; true for OK.
    virtual bool askOkCancel(std::u16string_view caption, std::u16string_view text) = 0;

    // The two dialogs of an export, as its steps open them. Once the main
    // window has closed (its host went away) nobody can answer: the export
    // ends as after a forced exit, and the codings kept from earlier exports
    // stay as they are; the frame choice is abandoned.
    void runCourseDialog(Cursos& dialog);
    void runFrameDialog(Plantihoras& dialog);

    // The level and course dialog, shown modally: returns when it has closed.
    // The dialog's logic decides everything; the interface only lets the user
    // (or a script) work it: FormShow first, then edits, then one of
    // okClick, forcedExitClick or closeBox.
    virtual void showCourseDialog(Cursos& dialog) = 0;
    // The time-frame dialog, shown modally: FormActivate first, then clicks
    // in the frames list, then FormClose.
    virtual void showFrameDialog(Plantihoras& dialog) = 0;
    // An export has read its chosen document and written nothing yet: the
    // last moment it can end leaving everything as it was. False ends it
    // there, the interface having said why (the batch runner checks its
    // answers to the dialogs against the document here).
    virtual bool acceptExportDocument(const XmlDocument& document)
    {
        static_cast<void>(document);
        return true;
    }
    // The main window has closed while a run goes on.
    virtual bool mainWindowGone() const { return false; }

    // The end of a completed run: "Proceso finalizado", with what the run
    // wrote, one line an item (a window offers it as details, the batch
    // runner prints it first). With offerReport, the user may ask for the
    // run's report page instead of just closing the message ("Ver
    // informe"): true when asked for.
    virtual bool showCompletion(const std::vector<std::u16string>& summary, bool offerReport)
    {
        static_cast<void>(summary);
        static_cast<void>(offerReport);
        showMessage(u"Proceso finalizado");
        return false;
    }
    // Whether showCompletion can offer a run's report: a window can, the
    // batch runner writes it only where it is told to.
    virtual bool offersReports() const { return false; }
    // Opens a report page in the user's browser. False when nothing opens
    // it; a browser that gives up later is reported to the main form
    // (MainForm::reportNotOpened).
    virtual bool openReport(const std::filesystem::path& page)
    {
        static_cast<void>(page);
        return false;
    }

    // Shows a page of the program's help, in a help window or the user's
    // browser. False when nothing shows it; a browser that gives up later is
    // reported to the main form (MainForm::helpPageNotOpened).
    virtual bool openHelpPage(const std::filesystem::path& page)
    {
        static_cast<void>(page);
        return false;
    }

    // The hourglass during a run.
    virtual void setBusy(bool busy) = 0;
    // After a completed run no second one can start in this window.
    virtual void disableRunButtons() = 0;
    // Closes the main window, which ends the program.
    virtual void closeMainWindow() = 0;
};

// Shows the hourglass for its lifetime.
class BusyCursor {
  public:
    explicit BusyCursor(UserInterface& userInterface) : m_userInterface(userInterface)
    {
        m_userInterface.setBusy(true);
    }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void release()
    {
        if (m_busy)
            m_userInterface.setBusy(false);
        m_busy = false;
    }

  private:
    UserInterface& m_userInterface;
    bool m_busy = true;
};

} // namespace pasavel
