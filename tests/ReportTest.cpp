// The report pages of a run, read back as a program reads them: the sample
// school (one teacher's name made hostile) exported and imported by the batch
// runner with --informe, each page parsed and held against the tables and
// the output document it reports on.
#include "ScriptedInterface.h"
#include "TestSupport.h"
#include "base/Unicode.h"
#include "cli/BatchRunner.h"
#include "export/Exportacion.h"
#include "formats/XmlDocument.h"
#include "formats/dbase/Table.h"
#include "report/ExportReport.h"
#include "report/HtmlPage.h"
#include "standin/StandInSolution.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

using namespace pasavel;

namespace {

// Sample files lie in the data folder beside the tests' source folder, and every sample path below
// is built from this one.
const std::filesystem::path data = std::filesystem::path(PASAVEL_TEST_SOURCE_DIR) / ".." / "data";

// The sample's first teacher, Ana García López, with a name that means
// markup to a browser; its abbreviation becomes "<&L".
const std::u16string hostileName = u"<script>alert('x')</script> & \"Pérez\" López";

// Returns the sample's bytes with the first teacher's NOMBRE and APELLIDO1 elements swapped for
// hostile ones. If the expected elements are missing, the failed expectation is recorded and
// replace, given npos, throws std::out_of_range.
std::string hostileSample()
{
    std::string document = test::readBytes(data / "centro-ejemplo.xml");
    // Matched byte for byte as the sample file holds the name. The literal is split after \xED
    // because the next letter, a, is a hex digit and would otherwise join the escape.
    const std::string ana = "<dato nombre_dato=\"NOMBRE\">Ana</dato><dato nombre_dato=\"APELLIDO1\">Garc\xED"
                            "a</dato>";
    // The markup is written as XML entities, so the document still parses and the parsed name,
    // with the untouched second surname, reads as hostileName. P\xE9rez needs no split because r
    // is no hex digit.
    const std::string hostile = "<dato nombre_dato=\"NOMBRE\">&lt;script&gt;alert('x')&lt;/script&gt;</dato>"
                                "<dato nombre_dato=\"APELLIDO1\">&amp; \"P\xE9rez\"</dato>";
    // Where the original elements start; replacing exactly ana.size() bytes there leaves the rest
    // of the document as it was.
    const std::size_t at = document.find(ana);
    EXPECT_NE(at, std::string::npos);
    return document.replace(at, ana.size(), hostile);
}

std::string text(const XmlNode& node)
{
    // Page and document texts come as UTF-16, and comparing them as UTF-8 lets them meet
    // std::string literals and printed failures.
    return toUtf8(node.text());
}

std::string attribute(const XmlNode& node, std::string_view name)
{
    // An absent attribute comes back empty, which the checks below rely on, as with data-a.
    return toUtf8(node.attribute(name));
}

// The rows of the list table that follows a section heading, each as its
// cells' texts.
std::vector<std::vector<std::string>> listRows(const XmlDocument& page, const std::string& section)
{
    // Empty when the page has no heading with that id or its table has no body rows.
    std::vector<std::vector<std::string>> rows;
    // Only the first table after the heading, and only its tbody rows, so header rows in a thead
    // never count. Each row's cells are its td children alone.
    for (const XmlNode& row :
         page.select("//h2[@id='" + section + "']/following-sibling::table[1]/tbody/tr")) {
        std::vector<std::string> cells;
        for (const XmlNode& cell : row.children("td"))
            cells.push_back(text(cell));
        rows.push_back(cells);
    }
    return rows;
}

// Every record of a table, the fields asked for as text.
std::vector<std::vector<std::string>> tableRows(const std::filesystem::path& vtemp, const char* name,
                                                const std::vector<const char*>& fields)
{
    std::vector<std::vector<std::string>> rows;
    // Opened by folder and name, then first, eof and next walk every record in file order. The
    // rows match the report's lists only if those keep the same order.
    Table table(vtemp, name);
    for (table.first(); !table.eof(); table.next()) {
        std::vector<std::string> row;
        for (const char* field : fields)
            row.push_back(toUtf8(table.text(field)));
        rows.push_back(row);
    }
    return rows;
}

// All tests of this fixture share one export and one import of the hostile sample, made once in
// SetUpTestSuite, and only read what those runs left.
class ReportTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // A static member, so the folder outlives every test and goes only in TearDownTestSuite.
        folder = std::make_unique<test::TemporaryDirectory>();
        const auto chosen = *folder / "centro.xml";
        test::writeBytes(chosen, hostileSample());
        std::filesystem::create_directory(*folder / "VTEMP");
        const std::string vtemp = (*folder / "VTEMP").string();
        // The export writes the working tables into VTEMP and its report to exportacion.html.
        // Everything the export report test compares comes from this run.
        run({"exportar", chosen.string(), "--vtemp", vtemp, "--niveles",
             (data / "niveles-ejemplo.csv").string(), "--descartar", "--marcos", "1,2", "--materias",
             (std::filesystem::path(PASAVEL_RUNTIME_DIR) / "RAICESMATERIAS.DBF").string(), "--informe",
             (*folder / "exportacion.html").string()});
        // What the export left in the folder, counted by another reader
        // than the report's.
        for (const auto& entry : std::filesystem::directory_iterator(*folder / "VTEMP")) {
            // Keyed by the file stem, PROFT for PROFT.DBF, matching the names in the report's
            // table list. Only files with an upper-case .DBF extension count.
            if (entry.path().extension() == ".DBF")
                writtenTables[entry.path().stem().string()] = Table(entry.path()).recordCount();
        }
        // writeStandInSolution puts a SOLUC table in the working folder for the import to read.
        bench::writeStandInSolution(*folder / "VTEMP");
        // Its standard output, which holds the warnings summary, is kept for the left-out hours
        // test.
        importSummary = run({"importar", chosen.string(), "--vtemp", vtemp, "--informe",
                             (*folder / "importacion.html").string()});
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Both streams are printed only when the run does not complete, and the caller gets standard
    // output alone.
    static std::string run(const std::vector<std::string>& arguments)
    {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runBatch(arguments, PASAVEL_RUNTIME_DIR "/pasavel-cli", out, err), batchCompleted)
            << out.str() << err.str();
        return out.str();
    }

    static XmlDocument page(const char* name)
    {
        // Parsed as XML, so a page that is not well-formed fails here before any check; the name
        // labels parse errors.
        return XmlDocument::parseText(test::readBytes(*folder / name), name);
    }

    static inline std::unique_ptr<test::TemporaryDirectory> folder;
    static inline std::map<std::string, std::size_t> writtenTables;
    static inline std::string importSummary;
};

} // namespace

// Builds a map from each div's data-a key to every cell where it appears. It then walks the output
// document and requires each activity group to appear exactly once: in its teacher's week and, for
// regular hours, on its day and slot.
TEST_F(ReportTest, EveryActivityGroupOfTheDocumentStandsInOneCellOfItsTeachersWeek)
{
    const XmlDocument report = page("importacion.html");
    // Where the page puts each activity group: its teacher's week, and the
    // day and slot of its cell.
    std::map<std::string, std::vector<std::tuple<std::string, std::string, std::string>>> shown;
    for (const XmlNode& section : report.select("//section[@data-profesor]")) {
        const std::string teacher = attribute(section, "data-profesor");
        // The select is absolute and picks the section by its data-profesor value, so the cells
        // are that teacher's week alone as long as the values are distinct.
        for (const XmlNode& cell : report.select("//section[@data-profesor='" + teacher + "']//td")) {
            for (const XmlNode& hour : cell.children("div")) {
                // Divs without data-a, such as left-out marks, are no activity groups and are
                // skipped.
                if (!hour.attribute("data-a").empty())
                    shown[attribute(hour, "data-a")].emplace_back(teacher, attribute(cell, "data-dia"),
                                                                  attribute(cell, "data-tramo"));
            }
        }
    }

    const XmlDocument output = XmlDocument::parseFile(*folder / "ResultadoQuelvocentro.xml");
    std::size_t activityGroups = 0;
    // Each tuple gives a sequence, the teacher prefix to strip and the key's first letter. For a
    // teacher seq HORARIO_REGULAR_PROFESOR_12, number is 12 and keys read R12. followed by the
    // activity seq from its eleventh character on.
    for (const auto& [seq, prefix, kind] :
         {std::tuple("HORARIOS_REGULARES", "HORARIO_REGULAR_PROFESOR_", "R"),
          std::tuple("HORARIOS_NO_REGULARES", "HORARIO_NO_REGULAR_PROFESOR_", "N")}) {
        for (const XmlNode& teacher : output.select(std::string("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='") +
                                                    seq + "']/grupo_datos")) {
            const std::string number = attribute(teacher, "seq").substr(std::string(prefix).size());
            for (const XmlNode& activity : teacher.children("grupo_datos")) {
                ++activityGroups;
                const std::string key = kind + number + "." + attribute(activity, "seq").substr(10);
                const auto found = shown.find(key);
                ASSERT_NE(found, shown.end()) << key << " no está en el informe";
                // More than one entry means the same group was drawn in several cells.
                ASSERT_EQ(found->second.size(), 1u) << key << " está en varias casillas";
                const auto& [week, day, slot] = found->second.front();
                EXPECT_EQ(week, number) << key;
                // Day and slot are compared only for regular hours; a non-regular group is checked
                // for its week alone.
                if (std::string(kind) == "R") {
                    std::map<std::string, std::string> values;
                    for (const XmlNode& dato : activity.children("dato"))
                        values[attribute(dato, "nombre_dato")] = text(dato);
                    EXPECT_EQ(day, values["N_DIASEMANA"]) << key;
                    EXPECT_EQ(slot, values["X_TRAMO"]) << key;
                }
            }
        }
    }
    // A floor on the count keeps the test from passing on an output with few or no groups.
    EXPECT_GT(activityGroups, 800u);
    // Each document group matched its key once, so a larger map means the page shows keys the
    // document lacks.
    EXPECT_EQ(shown.size(), activityGroups) << "el informe muestra horas que el documento no tiene";
}

TEST_F(ReportTest, EveryHourLeftOutIsListedAndMarkedInItsTeachersWeek)
{
    const XmlDocument report = page("importacion.html");
    // The batch runner's warnings count them and give the first ones:
    // "Horas que no se han pasado: N", then
    // "  SOLUC, profesor P, día D, hora H, marco M, «S»: why".
    std::size_t count = 0;
    std::vector<std::vector<std::string>> summarised;
    std::istringstream lines(importSummary);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        // The summary section opens with the kind's title, and count comes from the digits after
        // it.
        const std::string title = noteKindTitle(NoteKind::hourLeftOut) + ": ";
        if (line.starts_with(title)) {
            count = std::stoul(line.substr(title.size()));
            inSection = true;
            continue;
        }
        // Inside the section, example lines start with two spaces and SOLUC. Any other indented
        // line keeps the section open, and the first unindented one closes it.
        if (!inSection || !line.starts_with("  SOLUC, profesor ")) {
            inSection = inSection && line.starts_with("  ");
            continue;
        }
        std::vector<std::string> parts;
        // Each separator is found and everything before it is cut off. For "  SOLUC, profesor P,
        // día D, hora H, marco M, «S»: why", parts 1, 3, 5 and 7 are P, D, H and S, and why is
        // what remains of the line. The multibyte quotes work because size counts their bytes.
        for (const char* separator : {"profesor ", ",", "día ", ",", "hora ", ",", "«", "»", ": "}) {
            const std::size_t at = line.find(separator);
            parts.push_back(line.substr(0, at));
            line.erase(0, at + std::string(separator).size());
        }
        // Keeps teacher, day, hour, subject and reason. The prefix, the blank pieces and the marco
        // text between the hour and the opening quote are dropped.
        summarised.push_back({parts[1], parts[3], parts[5], parts[7], line});
    }
    ASSERT_FALSE(summarised.empty()) << importSummary;

    const auto listed = listRows(report, "fuera");
    // The summary gives only the first examples but the full count, which must equal the rows of
    // the page's fuera list.
    ASSERT_EQ(listed.size(), count);
    // Maps the summary's day numbers to the names in the list; at throws on any other number.
    static const std::map<std::string, std::string> days = {
        {"1", "Lunes"}, {"2", "Martes"}, {"3", "Miércoles"}, {"4", "Jueves"}, {"5", "Viernes"}};
    for (std::size_t index = 0; index < summarised.size(); ++index) {
        const auto& expected = summarised[index];
        const std::string number = std::to_string(index + 1);
        // Row N of the list holds its number, teacher, day name, hour, subject and reason, in the
        // summary's order.
        EXPECT_EQ(listed[index], (std::vector<std::string>{number, expected[0], days.at(expected[1]),
                                                           expected[2], expected[3], expected[4]}));
        // Marked once, in its teacher's week, on its day.
        const auto marks = report.select("//section[@data-profesor]//div[@data-fuera='" + number + "']");
        ASSERT_EQ(marks.size(), 1u) << number;
        // The heading of the one teacher section that contains the mark; it must begin with the
        // summary's teacher and a dash.
        const auto teacher =
            report.select("//section[@data-profesor][.//div[@data-fuera='" + number + "']]/h3");
        ASSERT_EQ(teacher.size(), 1u);
        EXPECT_TRUE(text(teacher[0]).starts_with(expected[0] + " — ")) << text(teacher[0]);
        // The cell that holds the mark carries the day as a number, the same form as in the
        // summary.
        const auto cell = report.select("//section[@data-profesor]//td[div[@data-fuera='" + number + "']]");
        ASSERT_EQ(cell.size(), 1u);
        EXPECT_EQ(attribute(cell[0], "data-dia"), expected[1]);
    }
}

TEST_F(ReportTest, GroupWeeksHoldEveryRegularHourWithAGroup)
{
    const XmlDocument report = page("importacion.html");
    const XmlDocument output = XmlDocument::parseFile(*folder / "ResultadoQuelvocentro.xml");
    // Counts, per group, the output's regular activity groups whose X_UNIDAD is set; hours with an
    // empty unit have no group.
    std::map<std::string, std::size_t> hoursOfGroup;
    for (const XmlNode& unit : output.select(
             "/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq='HORARIOS_REGULARES']/grupo_datos/grupo_datos/"
             "dato[@nombre_dato='X_UNIDAD']")) {
        if (!text(unit).empty())
            ++hoursOfGroup[text(unit)];
    }
    ASSERT_FALSE(hoursOfGroup.empty());
    for (const auto& [unit, hours] : hoursOfGroup) {
        const std::string week =
            "//section[not(@data-profesor)][h3/small[starts-with(., 'unidad " + unit + " ')]]";
        EXPECT_EQ(report.select(week).size(), 1u) << unit;
        // The hour divs not marked fuera must number exactly the group's regular hours.
        EXPECT_EQ(
            report.select(week + "//div[contains(@class, 'h') and not(contains(@class, 'fuera'))]").size(),
            hours)
            << unit;
    }
}

TEST_F(ReportTest, ExportReportListsEveryTableWithItsRecordsAndTheCodesBesideWhatTheyStandFor)
{
    const XmlDocument report = page("exportacion.html");
    std::map<std::string, std::size_t> listed;
    // Column 0 is the table name and column 2 its record count, held against the counts the table
    // reader took after the export.
    for (const auto& row : listRows(report, "tablas"))
        listed[row.at(0)] = std::stoul(row.at(2));
    EXPECT_EQ(listed, writtenTables);

    const std::filesystem::path vtemp = *folder / "VTEMP";
    // Picks the given columns of each row, so report columns meet table fields in a chosen order;
    // at throws on a shorter row.
    const auto cells = [](const std::vector<std::vector<std::string>>& rows,
                          std::vector<std::size_t> columns) {
        std::vector<std::vector<std::string>> picked;
        for (const auto& row : rows) {
            std::vector<std::string> values;
            for (std::size_t column : columns)
                values.push_back(row.at(column));
            picked.push_back(values);
        }
        return picked;
    };
    // Each list must hold its table's records in file order, the chosen columns against the named
    // fields.
    EXPECT_EQ(cells(listRows(report, "cursos"), {0, 2, 3}),
              tableRows(vtemp, "CURSOST", {"CLAVE", "NIVEL", "CURSO"}));
    EXPECT_EQ(cells(listRows(report, "profesores"), {0, 1, 2}),
              tableRows(vtemp, "PROFT", {"ABREV", "NOMBRE", "X_EMPLEADO"}));
    EXPECT_EQ(cells(listRows(report, "grupos"), {0, 4, 5}),
              tableRows(vtemp, "GRUPOST", {"ABREV", "CLAVE", "CLAVECURSO"}));
    std::vector<std::vector<std::string>> subjects;
    // Subjects whose ESTAREA is T or Y are kept out of the expected list, so the page must list
    // exactly the others.
    for (const auto& row : tableRows(vtemp, "ASIGNOMT", {"COD", "NOMBRE", "ESTAREA"})) {
        if (row[2] != "T" && row[2] != "Y")
            subjects.push_back({row[0], row[1]});
    }
    EXPECT_EQ(cells(listRows(report, "materias"), {0, 2}), subjects);
}

TEST_F(ReportTest, HostileNamesReadBackAsTheyAreAndNeverBecomeMarkup)
{
    for (const char* name : {"exportacion.html", "importacion.html"}) {
        const std::string bytes = test::readBytes(*folder / name);
        // The raw bytes are checked as well, since parsing turns escaped text back into characters
        // that look like markup.
        EXPECT_EQ(bytes.find("<script"), std::string::npos) << name;
        EXPECT_TRUE(isValidUtf8(bytes)) << name;
    }
    const auto teachers = listRows(page("exportacion.html"), "profesores");
    ASSERT_FALSE(teachers.empty());
    // The first teacher row shows the abbreviation and the full name as text, unchanged after
    // parsing.
    EXPECT_EQ(teachers[0][0], "<&L");
    EXPECT_EQ(teachers[0][1], toUtf8(hostileName));
    const XmlDocument imported = page("importacion.html");
    // Teacher 1's week heading starts with the same abbreviation and name, so the import report
    // escapes them too.
    const auto week = imported.select("//section[@data-profesor='1']/h3");
    ASSERT_EQ(week.size(), 1u);
    EXPECT_TRUE(text(week[0]).starts_with("<&L — " + toUtf8(hostileName))) << text(week[0]);
}

TEST(ReportPage, EscapesWhatItQuotesAndDropsWhatMarkupCannotCarry)
{
    // Each input pairs with its exact output. Markup characters become entities, while letters
    // beyond ASCII, tab and newline pass as they are. A control character, the C1 character, a
    // lone surrogate and U+FFFE each become one fixed three-byte sequence, and a surrogate pair
    // becomes one four-byte character.
    const std::tuple<std::u16string, std::string> cases[] = {
        {u"<script>", "&lt;script&gt;"},
        {u"a & b", "a &amp; b"},
        {u"\"dobles\" y 'simples'", "&quot;dobles&quot; y &#39;simples&#39;"},
        {u"Ñandú €", "Ñandú €"},
        {u"tab\tsalto\n", "tab\tsalto\n"},
        {u"nulo\x01"
         u"fin",
         "nulo\xEF\xBF\xBD"
         "fin"},
        {u"c1\x85", "c1\xEF\xBF\xBD"},
        {std::u16string(u"suelto") + char16_t(0xD800), "suelto\xEF\xBF\xBD"},
        {u"\xFFFE", "\xEF\xBF\xBD"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(escapedHtml(input), expected) << toUtf8(input);
}

TEST_F(ReportTest, WarningsGiveEachKindWithItsCountAndFirstExamples)
{
    test::ScriptedInterface userInterface;
    // The report facts name the chosen file, its normalised copy, the working folder and a fixed
    // text for the date.
    const ReportFacts facts{*folder / "centro.xml", *folder / "centro.xml-copia", *folder / "VTEMP", u"hoy"};
    // An export with no notes yields the calm box alone.
    Exportacion quiet(userInterface, *folder / "VTEMP", {});
    const XmlDocument nothing = XmlDocument::parseText(exportReport(quiet, facts), "sin avisos");
    const auto calm = nothing.select("//div[contains(@class, 'sin-avisos')]");
    ASSERT_EQ(calm.size(), 1u);
    EXPECT_TRUE(text(calm[0]).starts_with("No hay nada que avisar")) << text(calm[0]);

    Exportacion noisy(userInterface, *folder / "VTEMP", {});
    // Twelve cut values and one missing course give two kinds, each headed with its count. The
    // values carry markup that must stay text.
    for (int index = 1; index <= 12; ++index)
        noisy.notes().add(
            {NoteKind::valueCut, "PROFT.NOMBRE", std::to_string(index), "<b>largo & \"raro\"", "<b>"});
    noisy.notes().add({NoteKind::courseNotFound, "GRUPOST.CLAVECURSO", "50001", "6001234567890", ""});
    const XmlDocument report = XmlDocument::parseText(exportReport(noisy, facts), "con avisos");
    const auto kinds = report.select("//div[@class='avisos']/h3");
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(text(kinds[0]), noteKindTitle(NoteKind::valueCut) + " (12)");
    EXPECT_EQ(text(kinds[1]), noteKindTitle(NoteKind::courseNotFound) + " (1)");
    const auto examples = report.select("//div[@class='avisos']/ul[1]/li");
    // Ten of the twelve examples, then one line for the rest: 12 − 10 gives y 2 más.
    ASSERT_EQ(examples.size(), 11u);
    EXPECT_EQ(text(examples[0]),
              noteExampleText({NoteKind::valueCut, "PROFT.NOMBRE", "1", "<b>largo & \"raro\"", "<b>"}));
    EXPECT_EQ(text(examples[10]), "y 2 más");
    EXPECT_EQ(report.select("//div[@class='avisos']/ul[2]/li").size(), 1u);
    // Exactly one alert figure carries a bold value.
    EXPECT_EQ(report.select("//div[@class='cifra alerta']/b").size(), 1u);
}
