#pragma once

#include "app/CommandLine.h"
#include "app/ProgramPaths.h"
#include "app/RunReport.h"
#include "base/RunNotes.h"
#include "dialogs/Help.h"
#include "dialogs/UserInterface.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pasavel {

class Exportacion;
class Importacion;

// The main window's program state and runs, without any widget: the window
// program, the batch runner and the tests all drive this class. Its handlers
// keep the names of the window's controls and events.
// What the user is told when a run runs out of memory.
std::u16string outOfMemoryMessage();

class MainForm {
  public:
    MainForm(UserInterface& userInterface, ProgramPaths paths);

    // Path of the exchange document last confirmed in the file dialog; a
    // cancelled dialog keeps it but runs nothing.
    std::filesystem::path filenameXML;
    // 1 after a completed run, -1 when in embedded mode the chosen file was
    // missing, 0 otherwise; left in Velmora.ini in embedded mode.
    int runResult = 0;
    bool embedded = false;
    // Where the batch runner writes the report page of a completed run
    // (--informe); nothing in a window, which offers it instead.
    std::optional<std::filesystem::path> reportFile;
    // The report page asked for could not be written (the user told).
    bool reportFailed() const { return m_reportFailed; }

    const ProgramPaths& paths() const { return m_paths; }
    UserInterface& userInterface() { return m_userInterface; }
    bool isClosed() const { return m_closed; }

    // When the window is first shown: with two parameters, starts the
    // direction the first one names.
    void FormShow(const CommandLine& commandLine);
    // Whenever the main window closes: in embedded mode, leaves the run
    // result in Velmora.ini.
    void FormClose();

    void BExportarClick();
    void BImportarClick();

    // F1 and "F1 AYUDA", and F1 in the dialogs: the page of the topic, or
    // a message naming it when it cannot be shown.
    void showHelp(HelpTopic topic);
    // The page was handed to a browser that did not open it.
    void helpPageNotOpened(const std::filesystem::path& page);
    // The same for a run's report page: the user is told where it is.
    void reportNotOpened(const std::filesystem::path& page);

    // Closes the main window; the run in progress stops after its current step.
    void closeMainWindow();

  private:
    // File dialog and missing-file check shared by both runs; false, the
    // user told, when the dialog was cancelled or the file does not exist.
    bool chooseExistingFile();
    // Makes sure the working folder can serve the run before anything is
    // written, offering to choose another one (remembered from then on).
    bool ensureWorkingFolder(bool forWriting);
    // Reads the chosen file and writes its normalised copy; reports why not.
    bool loadChosenDocument(Exportacion& exportacion);
    // Removes what killed runs left beside the chosen file.
    void removeWhatKilledRunsLeft();
    bool runBusy(const std::function<void()>& run, const std::function<std::u16string()>& afterFailure = {});
    // The import after the file choice; false when PERIODOS is missing.
    bool runImport(std::unique_ptr<Importacion>& importacion, std::vector<std::u16string>& summary);
    // Whether the run's report may be asked for, so that the import keeps
    // what it needs.
    bool reportWanted() const { return reportFile || m_userInterface.offersReports(); }
    void completeRun(std::string_view direction, std::vector<std::u16string> summary, const RunNotes& notes,
                     const PendingReport& report);
    // "Ver informe": writes the page beside the chosen file and opens it;
    // false when it could not be written (the user told).
    bool showReport(const PendingReport& report);
    void reportFailure(const std::u16string& message);

    UserInterface& m_userInterface;
    ProgramPaths m_paths;
    bool m_closed = false;
    bool m_reportFailed = false;
};

} // namespace pasavel
