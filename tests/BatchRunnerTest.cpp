#include "cli/BatchRunner.h"
#include "TestSupport.h"
#include "formats/XmlDocument.h"
#include "formats/dbase/Table.h"
#include "standin/StandInSolution.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace pasavel;

namespace {

// What one runBatch call returned and printed. The tests compare out and err whole or search them
// for fragments.
struct BatchResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder)
{
    // Keyed by file name only, without descending into subfolders, so two snapshots are equal when
    // the top-level files and their bytes are unchanged.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::readBytes(entry.path());
    return files;
}

BatchResult runCli(const std::vector<std::string>& arguments)
{
    // Each call gets fresh streams, so out and err hold only this run's text.
    std::ostringstream out;
    std::ostringstream err;
    // As if run from the build's folder, where the reference subject table lies.
    const int exitCode = runBatch(arguments, PASAVEL_RUNTIME_DIR "/pasavel-cli", out, err);
    return {exitCode, out.str(), err.str()};
}

} // namespace

TEST(BatchRunner, UsageAndExitCodes)
{
    test::TemporaryDirectory directory;
    test::writeBytes(directory / "centro.xml", test::minimalExchangeDocument());
    test::writeBytes(directory / "roto.xml", "<SERVICIO>");
    const std::string vtemp = directory.path().string();

    // --help completes. No command, an unknown command, --vtemp without its folder and --marcos
    // given to importar are all usage errors.
    EXPECT_EQ(runCli({"--help"}).exitCode, batchCompleted);
    EXPECT_NE(runCli({"--version"}).out.find("pasavel-cli"), std::string::npos);
    EXPECT_EQ(runCli({}).exitCode, batchUsage);
    EXPECT_EQ(runCli({"convertir", "x.xml"}).exitCode, batchUsage);
    EXPECT_EQ(runCli({"exportar", "x.xml", "--vtemp"}).exitCode, batchUsage);
    EXPECT_EQ(runCli({"importar", "x.xml", "--marcos", "1"}).exitCode, batchUsage);

    // A missing document fails with nothing on standard output and one line on standard error
    // naming the path.
    const BatchResult missing = runCli({"exportar", (directory / "no.xml").string(), "--vtemp", vtemp});
    EXPECT_EQ(missing.exitCode, batchFailed);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "No existe archivo «" + (directory / "no.xml").string() + "»\n");
    // Either earlier codings are taken over or they are discarded.
    EXPECT_EQ(runCli({"exportar", "x.xml", "--recuperar", "--descartar"}).exitCode, batchUsage);

    // Unclosed XML is a failure, not a usage error; only the core of the message is pinned.
    const BatchResult broken = runCli({"exportar", (directory / "roto.xml").string(), "--vtemp", vtemp});
    EXPECT_EQ(broken.exitCode, batchFailed);
    EXPECT_NE(broken.err.find("no es un documento XML válido"), std::string::npos) << broken.err;

    // The document comes before the answers: a file that is no exchange
    // document ends the run as in the window, whatever --marcos and
    // --niveles say, and nothing is written.
    test::writeBytes(directory / "otro.xml", "<SERVICIO><DATOS/></SERVICIO>");
    // niveles.csv has no semicolon and would itself be refused as bad answers. A batchFailed with
    // the document's message therefore shows that the document is checked first.
    test::writeBytes(directory / "niveles.csv", "sin punto y coma\n");
    for (const char* name : {"otro.xml", "roto.xml"}) {
        const BatchResult refused =
            runCli({"exportar", (directory / name).string(), "--vtemp", vtemp, "--marcos", "1", "--niveles",
                    (directory / "niveles.csv").string()});
        EXPECT_EQ(refused.exitCode, batchFailed) << name << ": " << refused.err;
        EXPECT_TRUE(
            refused.err.starts_with("El archivo «" + (directory / name).string() + "» no es un documento"))
            << refused.err;
        // The absence of a copy beside the document shows that the run stopped before writing
        // anything.
        EXPECT_FALSE(std::filesystem::exists(directory / (std::string(name) + "-copia")));
    }
    EXPECT_EQ(runCli({"exportar", (directory / "otro.xml").string(), "--vtemp", vtemp}).err,
              "El archivo «" + (directory / "otro.xml").string() +
                  "» no es un documento de intercambio de Raíces: no contiene SERVICIO/BLOQUE_DATOS.\n");

    // The minimal document completes with neither --niveles nor --marcos.
    const BatchResult completed = runCli({"exportar", (directory / "centro.xml").string(), "--vtemp", vtemp});
    EXPECT_EQ(completed.exitCode, batchCompleted) << completed.err;
    EXPECT_TRUE(completed.out.ends_with("Proceso finalizado\n"));
}

TEST(BatchRunner, CourseCodingsComeFromTheLevelsFile)
{
    test::TemporaryDirectory directory;
    std::string document = test::minimalExchangeDocument();
    // The inserted CURSOS_DEL_CENTRO block gives the document two courses, 1ESO and 2ESO, which
    // the levels file has to code.
    document.insert(document.find("</BLOQUE_DATOS>"),
                    "<grupo_datos seq=\"CURSOS_DEL_CENTRO\">"
                    "<grupo_datos><dato>1ESO</dato><dato>1º ESO</dato></grupo_datos>"
                    "<grupo_datos><dato>2ESO</dato><dato>2º ESO</dato></grupo_datos></grupo_datos>");
    test::writeBytes(directory / "centro.xml", document);
    test::writeBytes(directory / "incompleto.csv", "1ESO;ESO;1\n");
    // completo.csv opens with a UTF-8 byte order mark and uses CRLF line ends. It also has a blank
    // line and spaces around the key 2ESO, and it is still accepted.
    test::writeBytes(directory / "completo.csv", "\xEF\xBB\xBF"
                                                 "1ESO;ESO;1\r\n\r\n 2ESO ; ESO;2\r\n");
    test::writeBytes(directory / "malo.csv", "1ESO;ESO\n");
    const std::vector<std::string> run = {"exportar", (directory / "centro.xml").string(), "--vtemp",
                                          directory.path().string(), "--niveles"};
    // Builds an export of centro.xml whose --niveles names the given file, followed by any extra
    // options.
    const auto with = [&](const std::string& levels, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = run;
        arguments.push_back((directory / levels).string());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runCli(arguments);
    };

    const BatchResult malformed = with("malo.csv");
    EXPECT_EQ(malformed.exitCode, batchAnswersInvalid);
    EXPECT_NE(malformed.err.find("línea 1"), std::string::npos) << malformed.err;
    EXPECT_FALSE(std::filesystem::exists(directory / "CURSOST.DBF")) << "checked before any table is touched";

    // incompleto.csv codes only 1ESO. The error lists the missing 2ESO and not 1ESO, and no
    // CURSOST2 is written.
    const BatchResult gaps = with("incompleto.csv");
    EXPECT_EQ(gaps.exitCode, batchAnswersInvalid);
    EXPECT_NE(gaps.err.find("2ESO"), std::string::npos) << gaps.err;
    EXPECT_EQ(gaps.err.find("1ESO"), std::string::npos) << gaps.err;
    EXPECT_FALSE(std::filesystem::exists(directory / "CURSOST2.DBF"));

    EXPECT_EQ(with("completo.csv").exitCode, batchCompleted);
    // A completed run keeps its codings in CURSOST2.
    EXPECT_TRUE(std::filesystem::exists(directory / "CURSOST2.DBF"));
    // Earlier codings are taken over by default, and can be discarded.
    EXPECT_EQ(with("incompleto.csv").exitCode, batchCompleted);
    EXPECT_EQ(with("incompleto.csv", {"--descartar"}).exitCode, batchAnswersInvalid);
}

TEST(BatchRunner, TimeFramesComeFromMarcosCheckedBeforeAnyTable)
{
    test::TemporaryDirectory directory;
    const std::filesystem::path data = std::filesystem::path(PASAVEL_TEST_SOURCE_DIR) / ".." / "data";
    std::filesystem::copy_file(data / "centro-ejemplo.xml", directory / "centro.xml");
    const auto run = [&](std::vector<std::string> marcos) {
        // The bundled sample and its levels file are used with --descartar, so only these answers
        // code the courses.
        std::vector<std::string> arguments = {
            "exportar",
            (directory / "centro.xml").string(),
            "--vtemp",
            directory.path().string(),
            "--niveles",
            (data / "niveles-ejemplo.csv").string(),
            "--descartar",
            "--materias",
            (std::filesystem::path(PASAVEL_RUNTIME_DIR) / "RAICESMATERIAS.DBF").string()};
        arguments.insert(arguments.end(), marcos.begin(), marcos.end());
        return runCli(arguments);
    };
    // The refused cases are: no --marcos, whose message lists the document's frames 1 and 2; the
    // unknown frame 3; and three names with one repeated, refused as more than two.
    for (const auto& [marcos, expected] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{},
              "Debe al menos seleccionar 1 Marco Horario.\nIndique con --marcos uno o dos marcos horarios. "
              "Marcos del documento: 1, 2."},
             {{"--marcos", "1,3"}, "(«3» no existe)"},
             {{"--marcos", "1,2,1"},
              "Demasiados Marcos Horarios seleccionados.\nComo máximo puede "
              "seleccionar 2 Marcos Horarios\nCon --marcos se pueden elegir como máximo 2 "
              "marcos"}}) {
        const BatchResult refused = run(marcos);
        EXPECT_EQ(refused.exitCode, batchAnswersInvalid);
        EXPECT_NE(refused.err.find(expected), std::string::npos) << refused.err;
        // PERIODOS.DBF is still absent, which shows that the frames are checked before any table
        // is written.
        EXPECT_FALSE(std::filesystem::exists(directory / "PERIODOS.DBF")) << refused.err;
    }
    const BatchResult completed = run({"--marcos", "2"});
    ASSERT_EQ(completed.exitCode, batchCompleted) << completed.err;
    Table slots(directory.path(), "DIASHORAST");
    EXPECT_EQ(slots.recordCount(), 35u) << "seven days of the five afternoon hours";
}

// Answers that cannot complete the course dialog end the run before anything
// is written: an earlier export's tables, and the codings kept from it, stay
// exactly as they were.
TEST(BatchRunner, IncompleteLevelsLeaveEveryFileAsItWas)
{
    test::TemporaryDirectory directory;
    // The working folder must already exist; MissingWorkingFolderSaysHowToNameOne shows the
    // refusal when it does not.
    std::filesystem::create_directory(directory / "VTEMP");
    std::string document = test::minimalExchangeDocument();
    // Both course keys have twelve characters and share their first ten.
    document.insert(document.find("</BLOQUE_DATOS>"),
                    "<grupo_datos seq=\"CURSOS_DEL_CENTRO\">"
                    "<grupo_datos><dato>168321565832</dato><dato>1º ESO</dato></grupo_datos>"
                    "<grupo_datos><dato>168321565899</dato><dato>1º BCT</dato></grupo_datos></grupo_datos>");
    test::writeBytes(directory / "centro.xml", document);
    test::writeBytes(directory / "ambos.csv", "168321565832;ESO;1\n168321565899;BCT;1\n");
    test::writeBytes(directory / "uno.csv", "168321565832;ESO;1\n");
    // vacio.csv leaves the first course's number empty.
    test::writeBytes(directory / "vacio.csv", "168321565832;ESO;\n");
    // ansi.csv's second line holds a byte sequence that is not valid UTF-8.
    test::writeBytes(directory / "ansi.csv", "168321565832;ESO;1\n168321565899;BACH\xC9;1\n");
    // What the level and course grid would not take: two answers for one
    // course, values wider than their fields, what nobody can type in it.
    test::writeBytes(directory / "conflicto.csv",
                     "168321565832;ESO;1\n168321565899;BCT;1\n168321565832;ESO;2\n");
    test::writeBytes(directory / "curso.csv", "168321565832;ESO;99999999999999999999\n168321565899;BCT;1\n");
    test::writeBytes(directory / "nivel.csv", "168321565832;ESOESO;1\n168321565899;BCT;1\n");
    // The length 39 keeps the NUL after the first line's 1. Without it the constructor would stop
    // at the NUL, after 18 characters.
    test::writeBytes(directory / "nulo.csv", std::string("168321565832;ESO;1\0\n168321565899;BCT;1\n", 39));
    test::writeBytes(directory / "bom.csv", "168321565832;ESO;1\n\xEF\xBB\xBF"
                                            "168321565899;BCT;1\n");
    test::writeBytes(directory / "larga.csv",
                     "168321565832;ESO;1\n168321565899;BCT;" + std::string(100000, '1'));
    std::string huge;
    // The 19-byte line is repeated until the text is larger than 1024*1024 bytes, just over the 1
    // MB limit.
    while (huge.size() <= 1024 * 1024)
        huge += "168321565832;ESO;1\n";
    test::writeBytes(directory / "enorme.csv", huge);
    std::filesystem::create_directory(directory / "carpeta.csv");
    const auto run = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments = {"exportar", (directory / "centro.xml").string(), "--vtemp",
                                              (directory / "VTEMP").string()};
        for (std::string& option : options)
            arguments.push_back(option.ends_with(".csv") ? (directory / option).string() : option);
        return runCli(arguments);
    };

    // Keys longer than the field each take the line of their whole key.
    ASSERT_EQ(run({"--niveles", "ambos.csv"}).exitCode, batchCompleted);
    {
        Table cursos(directory / "VTEMP", "CURSOST");
        std::vector<std::u16string> levels;
        for (; !cursos.eof(); cursos.next())
            levels.push_back(cursos.text("NIVEL"));
        // CURSOST holds one row per course, coded as ambos.csv gives them.
        EXPECT_EQ(levels, (std::vector<std::u16string>{u"ESO", u"BCT"}));
    }
    // This snapshot of the successful export's tables must survive every refused run below byte
    // for byte.
    const auto before = folderBytes(directory / "VTEMP");
    // The normalized copy is saved and then deleted, so each refused run can be shown not to write
    // one, and later runs can be compared with it.
    const auto copy = test::readBytes(directory / "centro.xml-copia");
    std::filesystem::remove(directory / "centro.xml-copia");

    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // With --descartar and no --niveles, both courses are missing; the document's only frame is
    // called M. conflicto.csv gives one key two codings. curso.csv and nivel.csv give values with
    // 20 and 6 characters where 3 and 5 fit.
    const std::vector<Case> cases = {
        {{"--descartar", "--marcos", "M"},
         "¡Atención! Falta algún Dato\nFaltan el NIVEL o el CURSO de estos "
         "cursos (indíquelos en --niveles como CLAVE;NIVEL;CURSO): "
         "168321565832 168321565899\n"},
        {{"--descartar", "--niveles", "uno.csv"}, ": 168321565899\n"},
        // Both recovered by the short key they share, then one given an empty
        // course number.
        {{"--niveles", "vacio.csv"}, ": 168321565832\n"},
        {{"--niveles", "ansi.csv"}, "La línea 2 del archivo de niveles"},
        {{"--niveles", "ambos.csv", "--marcos", "X"}, "(«X» no existe). Marcos del documento: M."},
        {{"--niveles", "conflicto.csv"},
         "Las líneas 1 y 3 del archivo de niveles «" + (directory / "conflicto.csv").string() +
             "» dan valores distintos al curso «168321565832»: deje solo una línea para cada curso.\n"},
        {{"--niveles", "curso.csv"},
         "La línea 1 del archivo de niveles «" + (directory / "curso.csv").string() +
             "» da un CURSO de 20 caracteres («99999999999999999999»), y en la tabla de cursos caben 3.\n"},
        {{"--niveles", "nivel.csv"},
         "La línea 1 del archivo de niveles «" + (directory / "nivel.csv").string() +
             "» da un NIVEL de 6 caracteres («ESOESO»), y en la tabla de cursos caben 5."},
        {{"--niveles", "nulo.csv"},
         "La línea 1 del archivo de niveles «" + (directory / "nulo.csv").string() +
             "» lleva un carácter de control (U+0000)"},
        {{"--niveles", "bom.csv"},
         "La línea 2 del archivo de niveles «" + (directory / "bom.csv").string() +
             "» lleva una marca de orden de bytes (BOM)"},
        {{"--niveles", "larga.csv"},
         "La línea 2 del archivo de niveles «" + (directory / "larga.csv").string() +
             "» es demasiado larga (más de 300 caracteres)"},
        {{"--niveles", "enorme.csv"}, "enorme.csv» ocupa más de 1 MB: no es un archivo de niveles"},
        {{"--niveles", "carpeta.csv"}, "carpeta.csv» no es un archivo normal: es una carpeta."},
#ifndef _WIN32
        {{"--niveles", "/dev/zero"}, "«/dev/zero» no es un archivo normal: es un dispositivo."},
#endif
    };
    for (const Case& testCase : cases) {
        // Every case must be refused as invalid answers, leave VTEMP as snapshotted and write no
        // copy; the size bound holds even for larga.csv.
        const BatchResult refused = run(testCase.options);
        EXPECT_EQ(refused.exitCode, batchAnswersInvalid) << testCase.message;
        EXPECT_NE(refused.err.find(testCase.message), std::string::npos) << refused.err;
        // A bad value is quoted, never echoed whole.
        EXPECT_LT(refused.err.size(), 1000u) << testCase.message;
        EXPECT_EQ(folderBytes(directory / "VTEMP"), before) << testCase.message;
        EXPECT_FALSE(std::filesystem::exists(directory / "centro.xml-copia")) << testCase.message;
    }
    // "M," and ",M" name the one frame alike.
    for (const char* marcos : {"M,", ",M"})
        EXPECT_EQ(run({"--niveles", "ambos.csv", "--marcos", marcos}).exitCode, batchCompleted) << marcos;
    // After the runs with M, and ,M, the copy matches the first run's byte for byte.
    EXPECT_EQ(test::readBytes(directory / "centro.xml-copia"), copy);

    // Codings kept in a CURSOST2 whose last record was cut are lost, and the
    // run says why a course has none.
    const auto cursost2 = directory / "VTEMP" / "CURSOST2.DBF";
    const std::string codings = test::readBytes(cursost2);
    // Dropping 20 bytes leaves the last record incomplete, so no coding is read, and uno.csv alone
    // no longer covers the second course.
    test::writeBytes(cursost2, codings.substr(0, codings.size() - 20));
    const BatchResult cut = run({"--niveles", "uno.csv"});
    EXPECT_EQ(cut.exitCode, batchAnswersInvalid);
    EXPECT_NE(cut.err.find("La tabla «CURSOST2» está cortada (" + cursost2.string() +
                           "): su último registro está incompleto; no se lee ningún registro.\n"
                           "¡Atención! Falta algún Dato\n"),
              std::string::npos)
        << cut.err;
    // The full codings are restored for the runs that follow.
    test::writeBytes(cursost2, codings);

    // A value typed with a leading blank is stored as typed; trailing blanks
    // are padding, so that two lines that store the same are no conflict.
    test::writeBytes(directory / "blancos.csv",
                     "168321565832; ESO; 1\n168321565899;BCT;1\n168321565899;BCT     ;1  \n");
    // The second course's two lines differ only in trailing blanks, so they do not conflict.
    ASSERT_EQ(run({"--niveles", "blancos.csv"}).exitCode, batchCompleted);
    Table cursos(directory / "VTEMP", "CURSOST");
    // The first record is the first course, whose line had a blank after each semicolon.
    EXPECT_EQ(cursos.text("NIVEL"), u" ESO");
    EXPECT_EQ(cursos.text("CURSO"), u" 1");
}

TEST(BatchRunner, MissingWorkingFolderSaysHowToNameOne)
{
    test::TemporaryDirectory directory;
    test::writeBytes(directory / "centro.xml", test::minimalExchangeDocument());
    for (const char* direction : {"exportar", "importar"}) {
        const BatchResult refused = runCli(
            {direction, (directory / "centro.xml").string(), "--vtemp", (directory / "VTEMP").string()});
        EXPECT_EQ(refused.exitCode, batchFailed);
        EXPECT_EQ(refused.err,
                  "No existe la carpeta de trabajo «" + (directory / "VTEMP").string() +
                      "», donde están las tablas de Velmora.\nIndique la carpeta de trabajo con "
                      "--vtemp CARPETA o con la variable de entorno PASAVEL_VTEMP (y créela si no "
                      "existe).\n");
        EXPECT_FALSE(std::filesystem::exists(directory / "centro.xml-copia"));
    }
}

// The round trip of the bundled sample says what each direction wrote: the
// tables with their records, the output document with its teachers and
// hours, and every hour left out with why; each run is kept in the user's
// record of runs.
TEST(BatchRunner, EachRunSaysWhatItWrote)
{
    test::TemporaryDirectory directory;
    const std::filesystem::path data = std::filesystem::path(PASAVEL_TEST_SOURCE_DIR) / ".." / "data";
    std::filesystem::copy_file(data / "centro-ejemplo.xml", directory / "centro.xml");
    std::filesystem::create_directory(directory / "VTEMP");
    // The user's state, where the record of runs is kept, is redirected into the temporary folder;
    // the path of the log file is returned.
    const std::filesystem::path logFile = test::redirectUserState(directory / "estado");
    const std::string vtemp = (directory / "VTEMP").string();
    const BatchResult exported =
        runCli({"exportar", (directory / "centro.xml").string(), "--vtemp", vtemp, "--niveles",
                (data / "niveles-ejemplo.csv").string(), "--marcos", "1,2"});
    ASSERT_EQ(exported.exitCode, batchCompleted) << exported.err;
    std::string expected = "Tablas de trabajo en «" + vtemp + "»:\n";
    // Each count is read back from its table, so the expected summary holds whatever the sample
    // contains; a count of 1 takes the singular.
    for (const char* name :
         {"PERIODOS", "CURSOST", "CURSOST2", "ASIGNOMT", "ASIGNOMT2", "PROFT", "AULAT", "GRUPOST", "ASIGT",
          "DIASHORAST", "ORIGENES_C", "NIVELES_C", "CUR_NIV_C", "AUTORIZA_C"}) {
        Table table(directory / "VTEMP", name);
        const std::size_t count = table.recordCount();
        expected +=
            std::string(name) + ": " + std::to_string(count) + (count == 1 ? " registro\n" : " registros\n");
    }
    // The sample loses nothing on its way to Velmora, and the run says so last.
    expected += "Copia normalizada del documento: «" + (directory / "centro.xml-copia").string() +
                "»\nAvisos:\nNo hay nada que avisar: no se ha recortado, cambiado ni dejado fuera ningún "
                "dato.\nProceso finalizado\n";
    EXPECT_EQ(exported.out, expected);

    bench::writeStandInSolution(directory / "VTEMP");
    const BatchResult imported = runCli({"importar", (directory / "centro.xml").string(), "--vtemp", vtemp});
    ASSERT_EQ(imported.exitCode, batchCompleted) << imported.err;
    const XmlDocument output = XmlDocument::parseFile(directory / "ResultadoQuelvocentro.xml");
    // Counts the nodes an XPath expression matches, as text to splice into the expected summary.
    const auto count = [&](const std::string& path) { return std::to_string(output.select(path).size()); };
    // Regular hours sit at the third level under HORARIOS_REGULARES; the teacher count below uses
    // the second level.
    const std::string regular = count("//grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos/grupo_datos");
    const std::string nonRegular =
        count("//grupo_datos[@seq='HORARIOS_NO_REGULARES']/grupo_datos/grupo_datos");
    EXPECT_TRUE(imported.out.starts_with(
        "Documento para Raíces: «" + (directory / "ResultadoQuelvocentro.xml").string() +
        "»\nProfesores con horario: " + count("//grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos") +
        "\nHoras de horario regular: " + regular + "\nHoras de actividades no regulares: " + nonRegular +
        "\n"))
        << imported.out;
    // The hours left out are among the warnings, counted, with the first ten
    // as examples, just before the end.
    const std::size_t warnings = imported.out.find("\nAvisos:\n");
    ASSERT_NE(warnings, std::string::npos) << imported.out;
    const std::string heading = "\nHoras que no se han pasado: ";
    // The heading is searched for after Avisos, so it must be part of the warnings.
    const std::size_t dropped = imported.out.find(heading, warnings);
    ASSERT_NE(dropped, std::string::npos) << imported.out;
    // atoi reads the number that follows the heading.
    const int droppedCount = std::atoi(imported.out.c_str() + dropped + heading.size());
    EXPECT_GT(droppedCount, 10) << "the sample's stand-in timetable places activities without their subject";
    std::size_t listed = 0;
    // at starts at the newline that ends the heading line. Each listed hour starts with the same
    // 10 bytes: a newline, two spaces, SOLUC, a comma and a space.
    std::size_t at = imported.out.find('\n', dropped + 1);
    for (; imported.out.compare(at, 10, "\n  SOLUC, ") == 0; at = imported.out.find('\n', at + 1))
        ++listed;
    EXPECT_EQ(listed, 10u);
    // The list ends with an ellipsis line of 7 bytes, since … takes three bytes in UTF-8.
    EXPECT_EQ(imported.out.compare(at, 7, "\n  …\n"), 0) << imported.out.substr(at);
    EXPECT_NE(imported.out.find("su actividad necesita una materia", dropped), std::string::npos);
    EXPECT_TRUE(imported.out.ends_with("\nProceso finalizado\n"));

    const std::string log = test::readBytes(logFile);
    // Each run's record line ends with the command and the quoted document, and its summary
    // follows indented by two spaces.
    EXPECT_NE(log.find(" exportar «" + (directory / "centro.xml").string() + "»\n  Tablas de trabajo en"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" importar «" + (directory / "centro.xml").string() + "»\n  Documento para Raíces"),
              std::string::npos)
        << log;
    test::restoreUserFolders();
}

// The record of runs never stops, slows or hangs a run: what is no regular
// file, or cannot be written, is skipped, and the run says so once, with
// what it wrote. Whatever a document's name holds, a run is one dated line
// of the record and the lines of its summary.
TEST(BatchRunner, ARecordOfRunsThatCannotBeKeptIsSkippedAndSaidOnce)
{
    test::TemporaryDirectory directory;
    test::writeBytes(directory / "centro.xml", test::minimalExchangeDocument());
    std::filesystem::create_directory(directory / "VTEMP");
    const std::filesystem::path logFile = test::redirectUserState(directory / "estado");
    const auto exportRun = [&](const std::filesystem::path& document) {
        return runCli({"exportar", document.string(), "--vtemp", (directory / "VTEMP").string()});
    };
    // Each case makes the log path unusable in one way. One is a folder; another writes an empty
    // file where the log's folder should be, so the log cannot be created.
    const struct {
        std::string description;
        std::function<void()> prepare;
        std::string reason;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(logFile); },
         "no es un archivo normal: es una carpeta."},
        {"under a file", [&] { test::writeBytes(logFile.parent_path(), ""); },
         "No se pudo escribir el archivo"},
#ifndef _WIN32
        {"a pipe nobody reads",
         [&] {
             std::filesystem::create_directories(logFile.parent_path());
             // A FIFO with no reader, which a plain open for writing would wait on.
             ASSERT_EQ(::mkfifo(logFile.c_str(), 0644), 0);
         },
         "no es un archivo normal: es una tubería (FIFO)."},
        {"a device",
         [&] {
             std::filesystem::create_directories(logFile.parent_path());
             // A symlink to /dev/null, so the log path leads to a device.
             std::filesystem::create_symlink("/dev/null", logFile);
         },
         "no es un archivo normal: es un dispositivo."},
#endif
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // Each case starts with no state folder and rebuilds only the folders above the log's
        // parent, leaving prepare to decide what sits at the parent and at the log path.
        std::filesystem::remove_all(directory / "estado");
        std::filesystem::create_directories(logFile.parent_path().parent_path());
        testCase.prepare();
        const BatchResult completed = exportRun(directory / "centro.xml");
        EXPECT_EQ(completed.exitCode, batchCompleted) << completed.err;
        const std::string notice = "Este traspaso no se ha anotado en el registro de traspasos: ";
        const std::size_t said = completed.out.find(notice);
        ASSERT_NE(said, std::string::npos) << completed.out;
        // A second search, from just after the first match, finds nothing, so the notice is given
        // exactly once.
        EXPECT_EQ(completed.out.find(notice, said + 1), std::string::npos) << completed.out;
        EXPECT_NE(completed.out.find(testCase.reason, said), std::string::npos) << completed.out;
        EXPECT_TRUE(completed.out.ends_with("\nProceso finalizado\n"));
    }

#ifndef _WIN32
    std::filesystem::remove_all(directory / "estado");
    // The document's name holds a newline followed by text shaped like another dated line of the
    // record.
    const std::filesystem::path oddName = directory / "centro\n13-12-2025 importar «falso».xml";
    std::filesystem::copy_file(directory / "centro.xml", oddName);
    ASSERT_EQ(exportRun(oddName).exitCode, batchCompleted);
    const std::string log = test::readBytes(logFile);
    std::size_t dated = 0;
    // Walks the log line by line, counting lines that do not start with a blank; a last line
    // without a newline ends the walk.
    for (std::size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
        if (log[at] != ' ')
            ++dated;
        if (log.find('\n', at) == std::string::npos)
            break;
    }
    EXPECT_EQ(dated, 1u) << log;
    // The newline is written as ?, so the whole name stays on the run's one dated line.
    EXPECT_NE(log.find("centro?13-12-2025 importar «falso».xml"), std::string::npos) << log;
#endif
    test::restoreUserFolders();
}

// --informe writes the page there, said before "Proceso finalizado"; a place
// that cannot take it is refused before any table is written.
TEST(BatchRunner, ReportGoesWhereInformeSaysOrTheRunDoesNotStart)
{
    test::TemporaryDirectory directory;
    test::writeBytes(directory / "centro.xml", test::minimalExchangeDocument());
    std::filesystem::create_directory(directory / "VTEMP");
    std::filesystem::create_directory(directory / "carpeta");
    const std::string document = (directory / "centro.xml").string();
    const std::string vtemp = (directory / "VTEMP").string();
    // An existing folder and a file inside a missing folder are both refused.
    for (const std::filesystem::path& refused :
         {directory / "carpeta", directory / "no-existe" / "informe.html"}) {
        SCOPED_TRACE(refused.string());
        const BatchResult result =
            runCli({"exportar", document, "--vtemp", vtemp, "--informe", refused.string()});
        EXPECT_EQ(result.exitCode, batchFailed);
        EXPECT_TRUE(result.err.starts_with("No se puede escribir el informe")) << result.err;
        // VTEMP is still empty, which shows that the report's place is checked before any table is
        // written.
        EXPECT_TRUE(std::filesystem::is_empty(directory / "VTEMP"));
    }
    const auto page = directory / "informe.html";
    const BatchResult written = runCli({"exportar", document, "--vtemp", vtemp, "--informe", page.string()});
    EXPECT_EQ(written.exitCode, batchCompleted) << written.err;
    const std::size_t named = written.out.find("\nInforme del traspaso: «" + page.string() + "»\n");
    EXPECT_NE(named, std::string::npos) << written.out;
    // The report line comes before the warnings, and the run still ends as usual.
    EXPECT_LT(named, written.out.find("\nAvisos:\n")) << written.out;
    EXPECT_TRUE(written.out.ends_with("\nProceso finalizado\n")) << written.out;
    EXPECT_TRUE(test::readBytes(page).starts_with("<!DOCTYPE html>"));
}
