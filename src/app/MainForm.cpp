#include "app/MainForm.h"

#include "app/RunSummary.h"
#include "base/Error.h"
#include "export/ExportSummary.h"
#include "export/Exportacion.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "formats/IniFile.h"
#include "formats/NormalisedCopy.h"
#include "formats/dbase/Locks.h"
#include "formats/dbase/Table.h"
#include "import/ImportSummary.h"
#include "import/Importacion.h"
#include "platform/Files.h"
#include "platform/ProgramLocations.h"
#include "report/ExportReport.h"
#include "report/ImportReport.h"

#include <functional>
#include <new>

namespace pasavel {

std::u16string outOfMemoryMessage()
{
    return u"No hay memoria suficiente para terminar el proceso: cierre otros programas e inténtelo de "
           u"nuevo. "
           u"No se ha dado por terminado ningún archivo a medias.";
}

MainForm::MainForm(UserInterface& userInterface, ProgramPaths paths)
    : m_userInterface(userInterface), m_paths(std::move(paths))
{
}

void MainForm::FormShow(const CommandLine& commandLine)
{
    if (!commandLine.twoParameters)
        return;
    if (commandLine.direction == "importar")
        BImportarClick();
    if (commandLine.direction == "exportar" && !m_closed)
        BExportarClick();
}

void MainForm::FormClose()
{
    m_closed = true;
    if (!embedded)
        return;
    const std::optional<VirtualStore> store = virtualStore();
    const std::filesystem::path ini =
        velmoraIniFile(m_paths.programDirectory, store ? &*store : nullptr, mayWrite);
    // The store's folders are made as Windows makes them for Velmora.
    std::error_code error;
    std::filesystem::create_directories(ini.parent_path(), error);
    writeIniValue(ini, "Transformadores", "Transformado", std::to_string(runResult));
}

void MainForm::closeMainWindow()
{
    if (m_closed)
        return;
    m_closed = true;
    m_userInterface.closeMainWindow();
}

void MainForm::showHelp(HelpTopic topic)
{
    const std::filesystem::path page = helpPage(m_paths.programDirectory, topic);
    if (!helpPageCanBeRead(page)) {
        m_userInterface.showError(missingHelpPageMessage(page));
        return;
    }
    if (!m_userInterface.openHelpPage(page))
        helpPageNotOpened(page);
}

void MainForm::helpPageNotOpened(const std::filesystem::path& page)
{
    m_userInterface.showError(helpPageNotOpenedMessage(page));
}

void MainForm::reportNotOpened(const std::filesystem::path& page)
{
    m_userInterface.showMessage(reportNotOpenedMessage(page));
}

bool MainForm::chooseExistingFile()
{
    // A cancelled dialog starts nothing, whatever file was chosen before: run
    // again, the earlier file would rebuild the tables, or the output, that
    // the user meant to keep. It ends as a cancel before any choice does.
    const std::optional<std::filesystem::path> chosen = m_userInterface.chooseExchangeFile();
    if (chosen)
        filenameXML = *chosen;
    std::error_code error;
    const std::filesystem::path candidate = chosen.value_or(std::filesystem::path());
    const std::optional<std::string> irregular =
        candidate.empty() ? std::nullopt : irregularFileProblem(candidate);
    if (!candidate.empty() && !irregular && std::filesystem::is_regular_file(candidate, error))
        return true;
    // A folder or a device is there, but it is no file to read.
    if (irregular)
        reportFailure(fromUtf8(*irregular));
    else
        m_userInterface.showMissingFile(candidate);
    if (embedded) {
        runResult = -1;
        closeMainWindow();
    }
    return false;
}

bool MainForm::ensureWorkingFolder(bool forWriting)
{
    for (;;) {
        const std::optional<std::u16string> problem = workingFolderProblem(m_paths.vtemp, forWriting);
        if (!problem)
            return true;
        const std::optional<std::filesystem::path> chosen = m_userInterface.chooseWorkingFolder(*problem);
        if (!chosen)
            return false;
        m_paths.vtemp = *chosen;
        try {
            rememberWorkingFolder(m_paths.settingsFile, *chosen);
        } catch (const Error& error) {
            // The run can use the folder all the same; next time it is asked for again.
            reportFailure(fromUtf8(error.what()));
        }
    }
}

bool MainForm::loadChosenDocument(Exportacion& exportacion)
{
    try {
        // The reference subjects are read only in the third step: a table
        // that cannot serve is found before the copy and the tables are
        // written.
        exportacion.checkReferenceSubjects();
        return exportacion.readDocument();
    } catch (const Error& error) {
        reportFailure(fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        reportFailure(outOfMemoryMessage());
        return false;
    }
}

namespace {

// The working folder for this run alone; nothing (the user told) when
// another run holds it.
std::optional<WorkingFolderLock> lockWorkingFolder(const std::filesystem::path& vtemp,
                                                   UserInterface& userInterface)
{
    try {
        return std::optional<WorkingFolderLock>(std::in_place, vtemp);
    } catch (const Error& error) {
        userInterface.showError(fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

// A run killed while it wrote the copy or the output document left a hidden
// temporary beside the chosen file; the next run of either direction removes
// it (the working folder's own go as each table is written again).
void MainForm::removeWhatKilledRunsLeft()
{
    removeLeftTemporaries(normalisedCopyPath(filenameXML));
    removeLeftTemporaries(Importacion::outputPath(filenameXML));
}

void MainForm::reportFailure(const std::u16string& message)
{
    m_userInterface.showError(message);
}

// Runs a conversion under the hourglass. An error ends it: the cursor comes
// back and the error is shown, followed by what afterFailure has to add.
// Returns whether it ran to its end.
bool MainForm::runBusy(const std::function<void()>& run, const std::function<std::u16string()>& afterFailure)
{
    BusyCursor busy(m_userInterface);
    std::u16string message;
    try {
        run();
        return true;
    } catch (const Error& error) {
        message = fromUtf8(error.what());
    } catch (const std::bad_alloc&) {
        message = outOfMemoryMessage();
    } catch (const std::exception& error) {
        message = u"Error inesperado: " + fromUtf8(error.what());
    }
    busy.release();
    if (afterFailure) {
        if (const std::u16string note = afterFailure(); !note.empty())
            message += u"\n\n" + note;
    }
    reportFailure(message);
    return false;
}

void MainForm::BExportarClick()
{
    if (!chooseExistingFile() || !ensureWorkingFolder(true))
        return;
    const std::optional<WorkingFolderLock> folderLock = lockWorkingFolder(m_paths.vtemp, m_userInterface);
    if (!folderLock)
        return;
    removeWhatKilledRunsLeft();
    Exportacion exportacion(m_userInterface, m_paths.vtemp, m_paths.materiasTable);
    exportacion.filenameXML = filenameXML;
    if (!loadChosenDocument(exportacion))
        return;
    bool completed = false;
    // Closing the main window meanwhile stops the run after its current step.
    if (!runBusy([&] { completed = exportacion.run([this] { return m_closed; }); },
                 [&] { return exportacion.interruptedRunNote(); }))
        return;
    if (exportacion.forcedExit())
        closeMainWindow();
    if (!completed || m_closed)
        return;
    std::vector<std::u16string> summary;
    // Counting is reading the tables again: a failure there is no failure of
    // the export, whose tables are written.
    try {
        summary = exportSummary(exportacion, normalisedCopyPath(filenameXML));
    } catch (const Error& error) {
        summary = {fromUtf8(error.what())};
    }
    const ReportFacts facts{filenameXML, normalisedCopyPath(filenameXML), m_paths.vtemp,
                            currentDateTimeText()};
    completeRun("exportar", summary, exportacion.notes(),
                {exportReportPath(filenameXML), [&] { return exportReport(exportacion, facts); }});
}

// The summary of what the run wrote (and where its report went, asked for
// beforehand) and then its notes, the same in the window's details, the
// batch runner's output and the record of runs.
void MainForm::completeRun(std::string_view direction, std::vector<std::u16string> summary,
                           const RunNotes& notes, const PendingReport& report)
{
    runResult = 1;
    if (reportFile) {
        if (const auto problem = writeReport(*reportFile, report)) {
            m_reportFailed = true;
            reportFailure(*problem);
        } else {
            summary.push_back(u"Informe del traspaso: «" + pathText(*reportFile) + u"»");
        }
    }
    const std::vector<std::u16string> warnings = noteSection(notes);
    std::vector<std::u16string> recorded = summary;
    recorded.insert(recorded.end(), warnings.begin(), warnings.end());
    // Said once, with what the run wrote.
    if (const auto problem = appendToRunLog(m_paths.logFile, direction, filenameXML, recorded))
        summary.push_back(*problem);
    summary.insert(summary.end(), warnings.begin(), warnings.end());
    // A page that could not be written leaves the choice open again.
    while (m_userInterface.showCompletion(summary, !reportFile) && !showReport(report)) {
    }
    m_userInterface.disableRunButtons();
    if (embedded)
        closeMainWindow();
}

bool MainForm::showReport(const PendingReport& report)
{
    std::optional<std::u16string> problem;
    {
        BusyCursor busy(m_userInterface);
        problem = writeReport(report.page, report);
    }
    if (problem) {
        reportFailure(*problem);
        return false;
    }
    if (!m_userInterface.openReport(report.page))
        reportNotOpened(report.page);
    return true;
}

void MainForm::BImportarClick()
{
    // The import only reads the working tables.
    if (!chooseExistingFile() || !ensureWorkingFolder(false))
        return;
    const std::optional<WorkingFolderLock> folderLock = lockWorkingFolder(m_paths.vtemp, m_userInterface);
    if (!folderLock)
        return;
    removeWhatKilledRunsLeft();
    bool periodsFound = false;
    std::unique_ptr<Importacion> importacion;
    std::vector<std::u16string> summary;
    if (!runBusy([&] { periodsFound = runImport(importacion, summary); }))
        return;
    if (!periodsFound) {
        m_userInterface.showWarning(
            u"ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de RAÍCES.");
        return;
    }
    const ReportFacts facts{filenameXML, Importacion::outputPath(filenameXML), m_paths.vtemp,
                            currentDateTimeText()};
    completeRun("importar", summary, importacion->notes(),
                {importReportPath(filenameXML), [&] { return importReport(*importacion, facts); }});
}

bool MainForm::runImport(std::unique_ptr<Importacion>& importacion, std::vector<std::u16string>& summary)
{
    importacion = std::make_unique<Importacion>(m_paths.vtemp);
    if (reportWanted())
        importacion->keepTimetable();
    for (const std::u16string& damage : importacion->tableDamage())
        m_userInterface.showMessage(damage);
    if (!importacion->run(filenameXML, currentDateTimeText()))
        return false;
    importacion->close();
    summary = importSummary(Importacion::outputPath(filenameXML), importacion->summary());
    return true;
}

} // namespace pasavel
