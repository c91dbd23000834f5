#include "app/MainForm.h"
#include "ScriptedInterface.h"
#include "TestSupport.h"
#include "base/Error.h"
#include "dialogs/Cursos.h"
#include "formats/Encoding.h"
#include "platform/ProgramLocations.h"
#include "standin/StandInSolution.h"
#include "tables/WorkingTables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace pasavel;

namespace {

class MainFormTest : public ::testing::Test {
  protected:
    test::TemporaryDirectory directory;
    test::ScriptedInterface userInterface;
    MainForm form{userInterface, paths()};

    ProgramPaths paths()
    {
        std::filesystem::create_directory(directory / "VTEMP");
        std::filesystem::create_directory(directory / "bin");
        // The reference subject table the build places beside the programs.
        return {directory / "VTEMP",
                directory / "bin",
                std::filesystem::path(PASAVEL_RUNTIME_DIR) / "RAICESMATERIAS.DBF",
                {},
                {}};
    }

    std::filesystem::path writeDocument(const std::string& name, const std::string& text)
    {
        test::writeBytes(directory / name, text);
        return directory / name;
    }

    std::string ini() { return test::readBytes(directory / "bin" / "Velmora.ini"); }
};

const std::string minimalDocument = test::minimalExchangeDocument();

} // namespace

TEST_F(MainFormTest, CompletedExportLeavesCopyResultAndDisabledButtons)
{
    const auto chosen = writeDocument("centro.xml", minimalDocument);
    userInterface.fileAnswers = {chosen};
    form.BExportarClick();
    EXPECT_EQ(form.runResult, 1);
    EXPECT_EQ(userInterface.messages, std::vector<std::string>{"Proceso finalizado"});
    EXPECT_TRUE(userInterface.errors.empty());
    EXPECT_TRUE(userInterface.runButtonsDisabled);
    EXPECT_FALSE(userInterface.busy);
    EXPECT_EQ(userInterface.busyChanges, 2);
    EXPECT_TRUE(std::filesystem::exists(directory / "centro.xml-copia"));
    EXPECT_FALSE(userInterface.mainWindowClosed);
    form.FormClose();
    EXPECT_FALSE(std::filesystem::exists(directory / "bin" / "Velmora.ini")) << "stand-alone writes no INI";
}

TEST_F(MainFormTest, EmbeddedExportClosesAndLeavesResultInIni)
{
    form.embedded = true;
    userInterface.fileAnswers = {writeDocument("centro.xml", minimalDocument)};
    form.FormShow(readCommandLine({"EXPORTAR", "3a00007"}));
    EXPECT_EQ(form.runResult, 1);
    EXPECT_TRUE(userInterface.mainWindowClosed);
    form.FormClose();
    EXPECT_EQ(ini(), "[Transformadores]\r\nTransformado=1\r\n");
}

TEST_F(MainFormTest, ForcedExitInTheCourseDialogClosesTheWindowBeforeTheNextStep)
{
    std::string document = minimalDocument;
    document.insert(
        document.find("<grupo_datos seq=\"JORNADAS"),
        "<grupo_datos seq=\"CURSOS_DEL_CENTRO\"><grupo_datos><dato>1ESO</dato><dato>1\xBA ESO</dato>"
        "</grupo_datos></grupo_datos>\n");
    userInterface.fileAnswers = {writeDocument("centro.xml", document)};
    userInterface.courseDialogScript = {[](Cursos& dialog) { dialog.okClick(); },
                                        [](Cursos& dialog) { dialog.forcedExitClick(); }};
    form.BExportarClick();
    EXPECT_TRUE(userInterface.mainWindowClosed);
    EXPECT_TRUE(form.isClosed());
    EXPECT_EQ(form.runResult, 0);
    EXPECT_TRUE(std::filesystem::exists(directory / "VTEMP" / "CURSOST.DBF"));
    EXPECT_FALSE(std::filesystem::exists(directory / "VTEMP" / "ASIGNOMT.DBF"))
        << "no step after the forced exit";
    EXPECT_TRUE(std::find(userInterface.messages.begin(), userInterface.messages.end(),
                          "Proceso finalizado") == userInterface.messages.end());
}

TEST_F(MainFormTest, MissingFileStandAloneAndEmbedded)
{
    // Cancelled before any file was chosen: the path is empty.
    userInterface.fileAnswers = {{}};
    form.BExportarClick();
    EXPECT_EQ(userInterface.messages, std::vector<std::string>{"No existe archivo"});
    EXPECT_EQ(form.runResult, 0);
    EXPECT_FALSE(userInterface.mainWindowClosed);

    form.embedded = true;
    userInterface.fileAnswers = {directory / "no-existe.xml"};
    form.BExportarClick();
    EXPECT_EQ(form.runResult, -1);
    EXPECT_TRUE(userInterface.mainWindowClosed);
    form.FormClose();
    EXPECT_EQ(ini(), "[Transformadores]\r\nTransformado=-1\r\n");
    EXPECT_FALSE(std::filesystem::exists(directory / "no-existe.xml-copia"));
}

// A cancelled file dialog starts no run, whatever file was chosen before: it
// ends as the cancel before any choice does, in both directions, stand-alone
// and embedded. Run again, the earlier file would rebuild the working tables
// or the output that the user meant to keep.
TEST_F(MainFormTest, CancelledDialogNeverRunsTheEarlierFile)
{
    const auto chosen = writeDocument("centro.xml", minimalDocument);
    userInterface.fileAnswers = {chosen};
    form.BExportarClick();
    bench::writeStandInSolution(directory / "VTEMP");
    userInterface.fileAnswers = {chosen};
    form.BImportarClick();
    ASSERT_EQ(form.runResult, 1) << (userInterface.errors.empty() ? "" : userInterface.errors[0]);

    const std::vector<std::pair<const char*, void (MainForm::*)()>> directions = {
        {"exportar", &MainForm::BExportarClick}, {"importar", &MainForm::BImportarClick}};
    for (const auto& [direction, click] : directions) {
        for (const bool embedded : {false, true}) {
            SCOPED_TRACE(std::string(direction) + (embedded ? " embedded" : " stand-alone"));
            std::filesystem::remove(directory / "centro.xml-copia");
            std::filesystem::remove(directory / "ResultadoQuelvocentro.xml");
            std::filesystem::remove(directory / "bin" / "Velmora.ini");
            test::ScriptedInterface cancelling;
            cancelling.fileAnswers = {{}};
            MainForm again(cancelling, form.paths());
            again.embedded = embedded;
            again.filenameXML = chosen;
            (again.*click)();
            EXPECT_EQ(cancelling.messages, std::vector<std::string>{"No existe archivo"});
            EXPECT_TRUE(cancelling.errors.empty());
            EXPECT_EQ(cancelling.busyChanges, 0) << "no run started";
            EXPECT_FALSE(std::filesystem::exists(directory / "centro.xml-copia"));
            EXPECT_FALSE(std::filesystem::exists(directory / "ResultadoQuelvocentro.xml"));
            EXPECT_EQ(again.runResult, embedded ? -1 : 0);
            EXPECT_EQ(cancelling.mainWindowClosed, embedded);
            again.FormClose();
            if (embedded) {
                EXPECT_EQ(ini(), "[Transformadores]\r\nTransformado=-1\r\n");
            }
        }
    }
}

TEST_F(MainFormTest, FileThatIsNoExchangeDocumentEndsTheRunBeforeWriting)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"roto.xml", "<SERVICIO><BLOQUE_DATOS></SERVICIO>"},
        {"otro.xml", "<SERVICIO><DATOS/></SERVICIO>"},
        {"vacio.xml", ""},
    };
    for (const auto& [name, text] : cases) {
        userInterface.errors.clear();
        userInterface.fileAnswers = {writeDocument(name, text)};
        form.BExportarClick();
        ASSERT_EQ(userInterface.errors.size(), 1u) << name;
        EXPECT_NE(userInterface.errors[0].find(name), std::string::npos) << userInterface.errors[0];
        EXPECT_FALSE(std::filesystem::exists(directory / (name + "-copia"))) << name;
        EXPECT_EQ(form.runResult, 0);
        EXPECT_FALSE(userInterface.runButtonsDisabled);
        EXPECT_FALSE(userInterface.busy);
    }
}

// The copy is written as the document is read; a document found to be no
// exchange document leaves an earlier copy as it was.
TEST_F(MainFormTest, FileThatIsNoExchangeDocumentLeavesTheEarlierCopy)
{
    const auto chosen = writeDocument("otro.xml", "<SERVICIO><DATOS/></SERVICIO>");
    test::writeBytes(directory / "otro.xml-copia", "copia anterior");
    userInterface.fileAnswers = {chosen};
    form.BExportarClick();
    EXPECT_EQ(userInterface.errors,
              std::vector<std::string>{"El archivo «" + chosen.string() +
                                       "» no es un documento de intercambio de Raíces: no contiene "
                                       "SERVICIO/BLOQUE_DATOS."});
    EXPECT_EQ(test::readBytes(directory / "otro.xml-copia"), "copia anterior");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VTEMP", "bin", "otro.xml", "otro.xml-copia"}));
}

// F1 and "F1 AYUDA" show the page of their topic; a page that is missing,
// or that no browser opens, is named in a message, so that it can still be
// opened by hand.
TEST_F(MainFormTest, HelpShowsItsPageOrNamesTheOneNotShown)
{
    const std::filesystem::path help = directory / "bin" / "RAICES";
    std::filesystem::create_directory(help);
    for (const char* page : {"index.html", "topic1.html", "topic3.html"})
        test::writeBytes(help / page, "<html><title>Ayuda</title></html>");
    form.showHelp(HelpTopic::contents);
    form.showHelp(HelpTopic::mainWindow);
    form.showHelp(HelpTopic::frameDialog);
    EXPECT_EQ(userInterface.helpPagesOpened,
              (std::vector<std::filesystem::path>{help / "index.html", help / "topic1.html",
                                                  help / "topic3.html"}));
    EXPECT_TRUE(userInterface.errors.empty());

    userInterface.browserOpensPages = false;
    form.showHelp(HelpTopic::mainWindow);
    std::filesystem::remove(help / "topic3.html");
    userInterface.browserOpensPages = true;
    form.showHelp(HelpTopic::frameDialog);
    EXPECT_EQ(userInterface.helpPagesOpened.size(), 3u);
    ASSERT_EQ(userInterface.errors.size(), 2u);
    EXPECT_TRUE(userInterface.errors[0].starts_with("No se ha podido abrir la página de ayuda «" +
                                                    (help / "topic1.html").string() +
                                                    "»: ningún navegador la ha abierto."))
        << userInterface.errors[0];
    EXPECT_TRUE(userInterface.errors[1].starts_with("No se encuentra la página de ayuda «" +
                                                    (help / "topic3.html").string() + "»."))
        << userInterface.errors[1];
}

TEST_F(MainFormTest, UnknownDirectionStartsNothing)
{
    form.FormShow(readCommandLine({"otra", "1"}));
    form.FormShow(readCommandLine({"exportar"}));
    EXPECT_TRUE(userInterface.messages.empty());
    EXPECT_TRUE(userInterface.fileAnswers.empty());
}

TEST(CommandLine, TwoParametersSelectDirectionAndHostWindow)
{
    const CommandLine embedded = readCommandLine({"EXPORTAR", "3A0f7"});
    EXPECT_TRUE(embedded.twoParameters);
    EXPECT_EQ(embedded.direction, "exportar");
    EXPECT_EQ(embedded.hostWindow, 0x3A0F7u);
    EXPECT_TRUE(embedded.handleError.empty());

    const CommandLine notHexadecimal = readCommandLine({"importar", "0x3A"});
    EXPECT_TRUE(notHexadecimal.twoParameters);
    EXPECT_FALSE(notHexadecimal.hostWindow);
    EXPECT_FALSE(notHexadecimal.handleError.empty());

    EXPECT_FALSE(readCommandLine({"exportar"}).twoParameters);
    EXPECT_FALSE(readCommandLine({"exportar", "1", "2"}).twoParameters);

    // Leading zeros aside, a handle has 16 digits at most: a longer number is
    // too large, which is what the user is told, and a parameter of any
    // length is quoted in short.
    EXPECT_EQ(readCommandLine({"exportar", "000000000000000000003a0f7"}).hostWindow, 0x3A0F7u);
    const CommandLine tooLarge = readCommandLine({"importar", "123456789012345678901234567890"});
    EXPECT_FALSE(tooLarge.hostWindow);
    EXPECT_EQ(
        toUtf8(tooLarge.handleError),
        "«123456789012345678901234567890» no es un identificador de ventana válido (es un número "
        "demasiado grande para ser el de una ventana). El programa seguirá como una ventana independiente.");
    EXPECT_LT(readCommandLine({"importar", std::string(100000, 'z')}).handleError.size(), 200u);
}

// A working folder that cannot serve the run is found out before anything is
// written: the user may choose another, which is remembered from then on and
// comes after PASAVEL_VTEMP.
TEST(WorkingFolder, MissingFolderIsReplacedByTheUsersChoiceAndRemembered)
{
    test::TemporaryDirectory directory;
    std::filesystem::create_directory(directory / "elegida");
    test::writeBytes(directory / "centro.xml", test::minimalExchangeDocument());
    const std::filesystem::path settings = directory / "config" / "pasavel" / "pasavel.ini";
    const ProgramPaths paths{directory / "VTEMP",
                             std::filesystem::path(PASAVEL_RUNTIME_DIR),
                             std::filesystem::path(PASAVEL_RUNTIME_DIR) / "RAICESMATERIAS.DBF",
                             settings,
                             {}};

    // Declined: nothing is written, not even the copy beside the document.
    test::ScriptedInterface declining;
    declining.fileAnswers = {directory / "centro.xml"};
    MainForm first(declining, paths);
    first.BExportarClick();
    EXPECT_EQ(declining.folderProblems,
              std::vector<std::string>{"No existe la carpeta de trabajo «" + (directory / "VTEMP").string() +
                                       "», donde están las tablas de Velmora."});
    EXPECT_EQ(first.runResult, 0);
    EXPECT_FALSE(std::filesystem::exists(directory / "centro.xml-copia"));
    EXPECT_FALSE(std::filesystem::exists(settings));

    // A file where the folder should be is no folder either.
    test::writeBytes(directory / "VTEMP", "");
    test::ScriptedInterface choosing;
    choosing.fileAnswers = {directory / "centro.xml"};
    choosing.folderAnswers = {directory / "elegida"};
    MainForm second(choosing, paths);
    second.BExportarClick();
    ASSERT_EQ(choosing.folderProblems.size(), 1u);
    EXPECT_NE(choosing.folderProblems[0].find("no es una carpeta"), std::string::npos);
    EXPECT_EQ(second.runResult, 1) << (choosing.errors.empty() ? "" : choosing.errors[0]);
    EXPECT_TRUE(std::filesystem::exists(directory / "elegida" / "PERIODOS.DBF"));
    EXPECT_EQ(rememberedWorkingFolder(settings), directory / "elegida");

    // From then on it is the working folder, unless PASAVEL_VTEMP names one.
    test::redirectUserSettings(directory / "config");
    test::unsetEnvironment("PASAVEL_VTEMP");
    EXPECT_EQ(ProgramPaths::forExecutable(directory / "pasavel").vtemp, directory / "elegida");
    test::setEnvironment("PASAVEL_VTEMP", directory / "otra");
    EXPECT_EQ(ProgramPaths::forExecutable(directory / "pasavel").vtemp, directory / "otra");
    test::unsetEnvironment("PASAVEL_VTEMP");
    test::restoreUserFolders();
}

// The settings file is read within bounds, and never waited on: a mark of
// UTF-8 at its start is no reason to ignore it, a value longer than any path
// is no setting, and what is no regular file is refused at once.
TEST(WorkingFolder, SettingsAreReadWithinBounds)
{
    test::TemporaryDirectory directory;
    const auto settings = directory / "pasavel.ini";
    test::writeBytes(
        settings, "\xEF\xBB\xBF[Pasavel]\r\nCarpetaDeTrabajo=" + (directory / "elegida").string() + "\r\n");
    EXPECT_EQ(rememberedWorkingFolder(settings), directory / "elegida");
    test::writeBytes(settings,
                     "[Pasavel]\r\nCarpetaDeTrabajo=/" + std::string(10 * 1024 * 1024, 'x') + "\r\n");
    EXPECT_EQ(rememberedWorkingFolder(settings), std::nullopt);
    // Such a file is none of the program's: the folder chosen takes its place.
    rememberWorkingFolder(settings, directory / "elegida");
    EXPECT_EQ(rememberedWorkingFolder(settings), directory / "elegida");

    std::filesystem::remove(settings);
    std::filesystem::create_directory(settings);
    EXPECT_EQ(rememberedWorkingFolder(settings), std::nullopt);
    try {
        rememberWorkingFolder(settings, directory / "elegida");
        FAIL() << "a folder in place of the settings file must be refused";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     ("«" + settings.string() + "» no es un archivo normal: es una carpeta.").c_str());
    }
#ifndef _WIN32
    std::filesystem::remove(settings);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0);
    EXPECT_EQ(rememberedWorkingFolder(settings), std::nullopt);
    EXPECT_THROW(rememberWorkingFolder(settings, directory / "elegida"), Error);
#endif
}

// Windows sends an older program's writes into a folder it protects (Program
// Files...) to the user's VirtualStore, and Velmora reads its Velmora.ini
// from there too: the result goes where Velmora reads it. Wine redirects
// nothing, so the choice is tried with folders standing for Windows' own.
TEST(VelmoraIni, GoesWhereVelmoraReadsItWhenWindowsRedirectsItsWrites)
{
    test::TemporaryDirectory directory;
    const std::filesystem::path programFiles = directory / "Program Files (x86)";
    const std::filesystem::path velmora = programFiles / "Velmora";
    std::filesystem::create_directories(velmora);
    const VirtualStore store{directory / "VirtualStore", {directory / "Windows", programFiles}};
    const std::filesystem::path stored = store.root / velmora.relative_path() / "Velmora.ini";
    const auto allowed = [](const std::filesystem::path&) { return true; };
    const auto denied = [](const std::filesystem::path&) { return false; };

    // Where nothing is redirected (Linux), or outside the protected folders:
    // beside the executable, writable or not (the write then says why not).
    EXPECT_EQ(velmoraIniFile(velmora, nullptr, denied), velmora / "Velmora.ini");
    EXPECT_EQ(velmoraIniFile(directory / "Velmora", &store, denied), directory / "Velmora" / "Velmora.ini");
    // In a protected folder this user may write (an administrator): beside it.
    EXPECT_EQ(velmoraIniFile(velmora, &store, allowed), velmora / "Velmora.ini");
    // One this user may not write: the store, where Velmora's writes go too.
    EXPECT_EQ(velmoraIniFile(velmora, &store, denied), stored);
    // Once the store holds a copy, that is the one Velmora reads.
    std::filesystem::create_directories(stored.parent_path());
    test::writeBytes(stored, "[General]\r\n");
    EXPECT_EQ(velmoraIniFile(velmora, &store, allowed), stored);
#ifdef _WIN32
    // Windows compares folder names whatever their letter case.
    EXPECT_EQ(velmoraIniFile(directory / "PROGRAM FILES (X86)" / "Velmora", &store, allowed),
              store.root / (directory / "PROGRAM FILES (X86)" / "Velmora").relative_path() / "Velmora.ini");

    // The window, embedded, leaves its result in this user's own store copy
    // for a program folder under the system's Program Files.
    const std::optional<VirtualStore> system = virtualStore();
    ASSERT_TRUE(system && !system->protectedFolders.empty());
    const std::filesystem::path installed = system->protectedFolders.front() / directory.path().filename();
    const std::filesystem::path copy = system->root / installed.relative_path() / "Velmora.ini";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(copy.parent_path());
    test::writeBytes(copy, "[Transformadores]\r\nTransformado=0\r\n");
    test::ScriptedInterface userInterface;
    MainForm form(userInterface, ProgramPaths{directory / "VTEMP", installed, {}, {}, {}});
    form.embedded = true;
    form.runResult = 1;
    form.FormClose();
    EXPECT_EQ(test::readBytes(copy), "[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(installed / "Velmora.ini"));
    std::filesystem::remove_all(installed);
    std::filesystem::remove_all(copy.parent_path());
#endif
}

// "Ver informe" at the end of each direction writes the page beside the
// chosen document, named after it, and hands it to the browser; without
// the button pressed nothing is written.
TEST_F(MainFormTest, ViewReportWritesThePageBesideTheChosenFileAndOpensIt)
{
    const auto chosen = writeDocument("centro.v2.xml", minimalDocument);
    const std::vector<std::tuple<const char*, void (MainForm::*)(), std::filesystem::path>> directions = {
        {"exportar", &MainForm::BExportarClick, directory / "centro.v2-informe-exportacion.html"},
        {"importar", &MainForm::BImportarClick, directory / "centro.v2-informe-importacion.html"}};
    for (const auto& [direction, click, page] : directions) {
        SCOPED_TRACE(direction);
        // A school without teachers: Velmora's solution is empty.
        if (std::string(direction) == "importar")
            tables::SOLUC.create(directory / "VTEMP");
        test::ScriptedInterface silent;
        silent.fileAnswers = {chosen};
        MainForm notAsked(silent, form.paths());
        (notAsked.*click)();
        ASSERT_EQ(notAsked.runResult, 1) << (silent.errors.empty() ? "" : silent.errors[0]);
        EXPECT_EQ(silent.completionsOfferingReport, std::vector<bool>{true});
        EXPECT_FALSE(std::filesystem::exists(page));

        test::ScriptedInterface asking;
        asking.fileAnswers = {chosen};
        asking.reportAnswers = {true};
        MainForm asked(asking, form.paths());
        (asked.*click)();
        EXPECT_EQ(asking.reportsOpened, std::vector<std::filesystem::path>{page});
        EXPECT_TRUE(asking.errors.empty());
        EXPECT_TRUE(test::readBytes(page).starts_with("<!DOCTYPE html>"));
        EXPECT_TRUE(asking.runButtonsDisabled);
    }
}

TEST_F(MainFormTest, ReportNoBrowserOpensIsSaidWithWhereItIs)
{
    userInterface.fileAnswers = {writeDocument("centro.xml", minimalDocument)};
    userInterface.reportAnswers = {true};
    userInterface.browserOpensPages = false;
    form.BExportarClick();
    const auto page = directory / "centro-informe-exportacion.html";
    EXPECT_TRUE(std::filesystem::exists(page));
    ASSERT_EQ(userInterface.messages.size(), 2u);
    EXPECT_EQ(userInterface.messages[1],
              "El informe del traspaso está en «" + page.string() +
                  "», pero ningún navegador lo ha abierto. Ábralo con su navegador "
                  "de Internet (escriba esa ruta en su barra de direcciones) o elija "
                  "un navegador predeterminado para las páginas web.");
}

// A page that cannot be written (a folder stands in its place) is said, the
// run stays completed, and the choice is offered again.
TEST_F(MainFormTest, ReportThatCannotBeWrittenIsSaidAndOfferedAgain)
{
    std::filesystem::create_directory(directory / "centro-informe-exportacion.html");
    userInterface.fileAnswers = {writeDocument("centro.xml", minimalDocument)};
    userInterface.reportAnswers = {true, false};
    form.BExportarClick();
    EXPECT_EQ(form.runResult, 1);
    EXPECT_EQ(userInterface.completionsOfferingReport, (std::vector<bool>{true, true}));
    ASSERT_EQ(userInterface.errors.size(), 1u);
    EXPECT_TRUE(userInterface.errors[0].starts_with("No se ha podido escribir el informe del traspaso. "))
        << userInterface.errors[0];
    EXPECT_TRUE(
        userInterface.errors[0].ends_with(" El traspaso sí ha terminado: lo que ha escrito no cambia."))
        << userInterface.errors[0];
    EXPECT_TRUE(userInterface.reportsOpened.empty());
    EXPECT_TRUE(userInterface.runButtonsDisabled);
}
