// pasavel-tablas shows what every table holds, in whichever layout it was
// written: the sample's export (dBase III+ and level 7) and foreign tables.
#include "tools/TableTool.h"
#include "TestSupport.h"
#include "base/Error.h"
#include "cli/BatchRunner.h"
#include "formats/Encoding.h"
#include "formats/dbase/Table.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace pasavel;

namespace {

// The exit status and both streams of one run of the tool, kept together so that a test can check
// all three after the run.
struct ToolResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the tool in-process, with string streams in place of the standard ones, so nothing reaches
// the console and the error text can be compared exactly.
ToolResult runTool(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = runTableTool(arguments, out, err);
    return {exitCode, out.str(), err.str()};
}

// RFC 4180 rows, read independently of the tool's writer.
std::vector<std::vector<std::string>> parseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string value;
    // True from an opening quote to its closing one; while it holds, commas and line breaks are
    // data, not separators.
    bool inQuotes = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        if (inQuotes) {
            // Inside quotes a doubled quote is one literal quote: "b""c" gives b"c, and the second
            // quote is skipped so it does not close the value.
            if (character == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                value += '"';
                ++at;
            } else if (character == '"') {
                inQuotes = false;
            } else {
                value += character;
            }
        } else if (character == '"') {
            inQuotes = true;
        } else if (character == ',') {
            row.push_back(std::move(value));
            value.clear();
        } else if (character == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            row.push_back(std::move(value));
            value.clear();
            rows.push_back(std::move(row));
            row.clear();
            ++at;
        } else {
            value += character;
        }
    }
    // Every row, the last one included, must end with CR LF: text left in row or value, or a quote
    // still open, means it did not. Empty text gives no rows and passes.
    EXPECT_TRUE(row.empty() && value.empty() && !inQuotes) << "CSV sin CR LF final: " << text;
    return rows;
}

// The rows a CSV of the table must hold: field names, then every record as
// the store reads it.
std::vector<std::vector<std::string>> rowsOf(const std::filesystem::path& file)
{
    // Row 0 holds the field names and each later row holds one record's text as Table reads it,
    // converted to UTF-8, so the expectation comes from the store and not from the tool being
    // checked.
    Table table(file);
    std::vector<std::vector<std::string>> rows(1);
    for (const FieldInfo& field : table.fields())
        rows[0].push_back(field.name);
    for (table.first(); !table.eof(); table.next()) {
        rows.emplace_back();
        for (const FieldInfo& field : table.fields())
            rows.back().push_back(toUtf8(table.text(field.name)));
    }
    return rows;
}

// The bundled sample, exported once for every test of the suite.
class TableToolOnSample : public ::testing::Test {
  protected:
    // Runs once before the fixture's tests. It copies the bundled sample into a fresh temporary
    // folder, creates VTEMP and exports the sample there through the batch runner with the
    // sample's levels file, so every test reads the same exported tables.
    static void SetUpTestSuite()
    {
        s_directory = std::make_unique<test::TemporaryDirectory>();
        const std::filesystem::path data = std::filesystem::path(PASAVEL_TEST_SOURCE_DIR) / ".." / "data";
        const auto chosen = *s_directory / "centro.xml";
        std::filesystem::copy_file(data / "centro-ejemplo.xml", chosen);
        // Made here and handed to the export as its --vtemp folder.
        std::filesystem::create_directory(*s_directory / "VTEMP");
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            runBatch({"exportar", chosen.string(), "--vtemp", vtemp().string(), "--niveles",
                      (data / "niveles-ejemplo.csv").string(), "--descartar", "--marcos", "1,2"},
                     PASAVEL_RUNTIME_DIR "/pasavel-cli", out, err);
        // A failed export stops the suite's setup and prints both streams of the batch run.
        ASSERT_EQ(status, batchCompleted) << out.str() << err.str();
    }
    // Resetting the pointer destroys the TemporaryDirectory, whose destructor removes the folder
    // and every table exported into it.
    static void TearDownTestSuite() { s_directory.reset(); }
    static std::filesystem::path vtemp() { return *s_directory / "VTEMP"; }

    // Shared by every test of the fixture: null before SetUpTestSuite and again after
    // TearDownTestSuite.
    static std::unique_ptr<test::TemporaryDirectory> s_directory;
};

std::unique_ptr<test::TemporaryDirectory> TableToolOnSample::s_directory;

} // namespace

TEST_F(TableToolOnSample, CsvHoldsTheHeaderAndEveryRecordOfIIIPlusAndLevel7Tables)
{
    // Three of these are among the tables the next test expects in level 7 and one, PROFT, is in
    // dBase III+, so the CSV is checked in both layouts.
    for (const char* name : {"ASIGT", "AUTORIZA_C", "NIVELES_C", "PROFT"}) {
        SCOPED_TRACE(name);
        const auto file = Table::filePath(vtemp(), name);
        const ToolResult result = runTool({file.string(), "--csv"});
        ASSERT_EQ(result.exitCode, tableToolDone) << result.err;
        EXPECT_EQ(result.err, "");
        const auto expected = rowsOf(file);
        // More than one row means a header and at least one record, so a table that came out empty
        // cannot pass by matching an empty expectation.
        EXPECT_GT(expected.size(), 1u);
        EXPECT_EQ(parseCsv(result.out), expected);
    }
}

TEST_F(TableToolOnSample, FolderListsEveryTableWithItsCountAndLayout)
{
    const ToolResult result = runTool({vtemp().string(), "--csv"});
    ASSERT_EQ(result.exitCode, tableToolDone) << result.err;
    const auto rows = parseCsv(result.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"tabla", "registros", "campos", "formato"}));

    // Name, records and fields as the store reads them, in name order.
    std::vector<std::vector<std::string>> expected;
    // Only files whose extension is written .DBF are counted, as the tool is expected to list.
    for (const auto& entry : std::filesystem::directory_iterator(vtemp())) {
        if (entry.path().extension() != ".DBF")
            continue;
        const Table table(entry.path());
        expected.push_back({entry.path().filename().string(), std::to_string(table.recordCount()),
                            std::to_string(table.fields().size())});
    }
    // directory_iterator gives no fixed order, so the expected rows are sorted. The vectors
    // compare by their first element, the file name, which is the order the tool must list in.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto& row = rows[index + 1];
        ASSERT_EQ(row.size(), 4u);
        // Only the first three columns are compared here; the fourth, the layout, is checked by
        // table name below.
        EXPECT_EQ(std::vector(row.begin(), row.begin() + 3), expected[index]);
    }
    // Gives the layout column of the named table, or a text that matches no layout when the tool
    // left the table out, so a missing table fails with a readable value.
    const auto layoutOf = [&](const std::string& table) {
        for (const auto& row : rows) {
            if (row[0] == table)
                return row[3];
        }
        return std::string("(no listada)");
    };
    // Tables the sample's export writes in the level-7 layout.
    for (const char* level7 :
         {"ASIGNOMT2.DBF", "ASIGT.DBF", "ORIGENES_C.DBF", "NIVELES_C.DBF", "CUR_NIV_C.DBF", "AUTORIZA_C.DBF"})
        EXPECT_EQ(layoutOf(level7), "nivel 7") << level7;
    // Tables it writes in dBase III+.
    for (const char* plain : {"PROFT.DBF", "CURSOST.DBF", "DIASHORAST.DBF"})
        EXPECT_EQ(layoutOf(plain), "dBase III+") << plain;

    // The readable form: a grid with the same tables and a total.
    const ToolResult grid = runTool({vtemp().string()});
    EXPECT_EQ(grid.exitCode, tableToolDone);
    EXPECT_TRUE(grid.out.starts_with("tabla ")) << grid.out;
    EXPECT_NE(grid.out.find("\nASIGT.DBF "), std::string::npos) << grid.out;
    // The grid ends with the number of tables, which must equal the count of .DBF files found
    // above.
    EXPECT_TRUE(grid.out.ends_with("(" + std::to_string(expected.size()) + " tablas)\n")) << grid.out;
}

TEST_F(TableToolOnSample, SchemaGivesLongFieldNamesWithKindWidthAndDecimals)
{
    const auto file = Table::filePath(vtemp(), "ASIGT");
    const ToolResult result = runTool({file.string(), "--esquema", "--csv"});
    ASSERT_EQ(result.exitCode, tableToolDone) << result.err;
    const auto rows = parseCsv(result.out);
    const Table table(file);
    // One row per field, plus the header.
    ASSERT_EQ(rows.size(), table.fields().size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"campo", "tipo", "ancho", "decimales"}));
    bool longName = false;
    for (std::size_t index = 0; index < table.fields().size(); ++index) {
        const FieldInfo& field = table.fields()[index];
        EXPECT_EQ(rows[index + 1],
                  (std::vector<std::string>{field.name, std::string(1, field.type),
                                            std::to_string(field.width), std::to_string(field.decimals)}));
        // X_NIVCONPAGLEG has more than ten characters, so it can only be shown whole from the
        // level-7 layout. The flag makes sure the table really holds that field.
        longName = longName || field.name == "X_NIVCONPAGLEG";
    }
    EXPECT_TRUE(longName);
}

TEST(TableTool, ReadsAForeignVisualFoxProTable)
{
    // Skipped when the Python dbf module cannot be imported, and always on Windows, as
    // missingPythonModule decides.
    if (const std::string missing = test::missingPythonModule("dbf"); !missing.empty())
        GTEST_SKIP() << missing;
    test::TemporaryDirectory directory;
    // Writes a Visual FoxPro table in cp1252 with three records and deletes the second, t[1]. The
    // first name holds a comma and quotes, so the CSV must quote it and double its quotes.
    const std::string script = "import dbf\n"
                               "t = dbf.Table('" +
                               (directory / "ZORRO.DBF").string() +
                               "', "
                               "'NOMBRE C(20); HORAS N(5,0); PESO N(6,2); ACTIVO L', "
                               "dbf_type='vfp', codepage='cp1252')\n"
                               "t.open(dbf.READ_WRITE)\n"
                               "t.append(('Ñandú, \"el\" ave', 3, 1.5, True))\n"
                               "t.append(('borrado', 1, 0, False))\n"
                               "t.append(('Último', 12, -2.25, False))\n"
                               "dbf.delete(t[1])\n"
                               "t.close()\n";
    test::writeBytes(directory / "escribir.py", script);
    const auto written =
        test::runCommand(std::string(PASAVEL_PYTHON) + " " + (directory / "escribir.py").string());
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const auto file = directory / "ZORRO.DBF";

    const ToolResult csv = runTool({file.string(), "--csv"});
    ASSERT_EQ(csv.exitCode, tableToolDone) << csv.err;
    const auto rows = parseCsv(csv.out);
    EXPECT_EQ(rows, rowsOf(file));
    // A header and two records: the deleted record is not shown.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "Ñandú, \"el\" ave");
    EXPECT_EQ(rows[2][0], "Último");

    const ToolResult listing = runTool({directory.path().string(), "--csv"});
    ASSERT_EQ(listing.exitCode, tableToolDone) << listing.err;
    // Row 1 is ZORRO.DBF, the only table in the folder. Its count is 2, the three records appended
    // less the one deleted.
    EXPECT_EQ(parseCsv(listing.out)[1],
              (std::vector<std::string>{"ZORRO.DBF", "2", std::to_string(Table(file).fields().size()),
                                        "ajena (0x30, Visual FoxPro)"}));
}

// The grid counts characters, not bytes; cuts long values; puts numbers to
// the right; keeps a value with a line break on its row.
TEST(TableTool, GridAlignsColumnsByCharacters)
{
    test::TemporaryDirectory directory;
    // A 60-character text field and an integer field, so the grid has a text column and a number
    // column.
    Table::create(directory.path(), "MUESTRA", {stringField("NOMBRE", 60), integerField("N")});
    {
        Table table(directory.path(), "MUESTRA");
        table.append();
        table.setText("NOMBRE", u"Educación Física");
        table.setInteger("N", 7);
        table.append();
        table.setText("NOMBRE", u"Una materia de nombre tan largo que no cabe en la columna");
        table.setInteger("N", 1234);
        table.append();
        // This record sets no N, so its number cell is blank, and its line break must show as a
        // space on the same row.
        table.setText("NOMBRE", u"dos\nlíneas");
        table.close();
    }
    const ToolResult result = runTool({(directory / "MUESTRA.DBF").string()});
    ASSERT_EQ(result.exitCode, tableToolDone) << result.err;
    // Accented letters count as one character each, so "Educación Física" gets the same padding as
    // plain text. The long name is cut and ends in "…", and the numbers are aligned to the right.
    EXPECT_EQ(result.out, "NOMBRE                                   |    N\n"
                          "-----------------------------------------+-----\n"
                          "Educación Física                         |    7\n"
                          "Una materia de nombre tan largo que no…  | 1234\n"
                          "dos líneas                               |     \n"
                          "(3 registros)\n");
}

TEST(TableTool, UsageAndFailures)
{
    test::TemporaryDirectory directory;
    Table::create(directory.path(), "BUENA", {stringField("COD", 10)});
    // Text that is no dBase header, so opening the file must report the table as damaged.
    test::writeBytes(directory / "ROTA.DBF", "no es una tabla");
#ifndef _WIN32
    // A FIFO named like a table. Opening it for reading would wait for a writer, so the tool must
    // refuse it as no regular file.
    ASSERT_EQ(::mkfifo((directory / "TUBO.DBF").c_str(), 0644), 0);
#endif
    const std::string good = (directory / "BUENA.DBF").string();
    const std::string folder = directory.path().string();

    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string errStart; // empty: nothing on the error stream
    } cases[] = {
        {{}, tableToolUsage, "Uso:\n"},
        {{"--tabla", good}, tableToolUsage, "Opción no válida: --tabla\n"},
        {{good, folder}, tableToolUsage, "Se espera una sola carpeta o tabla y sobra «" + folder + "»."},
        {{folder, "--esquema"}, tableToolUsage, "La opción --esquema muestra los campos de una tabla"},
        {{(directory / "NADA.DBF").string()},
         tableToolFailed,
         "No existe la carpeta ni la tabla «" + (directory / "NADA.DBF").string() + "»."},
        {{(directory / "ROTA.DBF").string()}, tableToolFailed, "La tabla «ROTA» está dañada"},
#ifndef _WIN32
        // What is no regular file is said to be none, never waited on or read without end.
        {{"/dev/zero"}, tableToolFailed, "«/dev/zero» no es un archivo normal: es un dispositivo.\n"},
        {{(directory / "TUBO.DBF").string()},
         tableToolFailed,
         "«" + (directory / "TUBO.DBF").string() + "» no es un archivo normal: es una tubería (FIFO).\n"},
#endif
        // One damaged table does not hide the others.
        {{folder}, tableToolFailed, "La tabla «ROTA» está dañada"},
        {{good, "--esquema"}, tableToolDone, ""},
        {{"--help"}, tableToolDone, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const ToolResult result = runTool(testCase.arguments);
        EXPECT_EQ(result.exitCode, testCase.exitCode);
        // An empty errStart means the error stream must stay empty. Otherwise the stream need only
        // begin with errStart, so the rest of the message may vary.
        if (testCase.errStart.empty())
            EXPECT_EQ(result.err, "");
        else
            EXPECT_TRUE(result.err.starts_with(testCase.errStart)) << result.err;
    }
    // The folder run fails because ROTA is damaged, yet BUENA.DBF must still be listed on the
    // output.
    EXPECT_NE(runTool({folder}).out.find("BUENA.DBF"), std::string::npos);

    // Output that cannot be written (a full disk) is a failure, not a success.
    std::ostream unwritable(nullptr);
    std::ostringstream errors;
    // The stream has no buffer, so it starts in a bad state and every write to it fails, as it
    // would on a full disk.
    EXPECT_EQ(runTableTool({good}, unwritable, errors), tableToolFailed);
    EXPECT_EQ(errors.str(), "No se ha podido escribir todo el resultado en la salida estándar.\n");
    // rfind from position 0 checks only that the output begins with the program's name.
    EXPECT_EQ(runTool({"--version"}).out.rfind("pasavel-tablas ", 0), 0u);
    EXPECT_NE(runTool({"--help"}).out.find("pasavel-tablas TABLA.DBF"), std::string::npos);
}

namespace {

// A table's file with its header's record count and the bytes after the
// header replaced.
void rewriteTable(const std::filesystem::path& file, std::uint32_t claimed, const std::string& records)
{
    // The header length is a little-endian 16-bit value at bytes 8 and 9: for example, bytes 0x61
    // 0x00 give 97.
    std::string bytes = test::readBytes(file);
    const std::size_t headerLength = static_cast<unsigned char>(bytes[8]) |
                                     static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    bytes.resize(headerLength);
    // Writes the record count as a 32-bit little-endian value at bytes 4 to 7: 1000000 is
    // 0x000F4240, written as 40 42 0F 00.
    for (int index = 0; index < 4; ++index)
        bytes[4 + index] = static_cast<char>((claimed >> (8 * index)) & 0xFF);
    // Whatever followed the header, any end mark included, is replaced, so a caller adds "\x1A"
    // itself when it wants one.
    test::writeBytes(file, bytes + records);
}

} // namespace

// Two fields of one name each show their own value: a field is read by its
// position. The store, which reads fields by name, refuses such a table.
TEST(TableTool, TwoFieldsOfOneNameShowTheirOwnValues)
{
    test::TemporaryDirectory directory;
    Table::create(directory.path(), "DOBLE", {stringField("A", 5), stringField("A", 5)});
    // One record of 11 bytes: a space as the deletion flag, then "uno  " and "dos  " for the two
    // 5-character fields, then the end mark.
    rewriteTable(directory / "DOBLE.DBF", 1, " uno  dos  \x1A");
    const ToolResult csv = runTool({(directory / "DOBLE.DBF").string(), "--csv"});
    EXPECT_EQ(csv.exitCode, tableToolDone) << csv.err;
    EXPECT_EQ(parseCsv(csv.out), (std::vector<std::vector<std::string>>{{"A", "A"}, {"uno", "dos"}}));
    // Opening the table through the store must throw an Error that names both the damage and the
    // repeated field.
    try {
        Table table(directory.path(), "DOBLE");
        FAIL() << "a table with two fields of one name must be refused";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("está dañada o no es una tabla dBase"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("dos de sus campos se llaman «A»."), std::string::npos);
    }
}

// A table cut short is read as far as it goes, and the tool says what it
// lacks, with a status that is no success: in the table view and in the
// folder's listing.
TEST(TableTool, ACutTableIsShownAndSaidToBeCut)
{
    test::TemporaryDirectory directory;
    Table::create(directory.path(), "CORTADA", {stringField("COD", 10)});
    // Each record is 11 bytes: a space as the deletion flag and COD padded to 10.
    const std::string records = " uno       "
                                " dos       "
                                " tres      ";
    const auto file = directory / "CORTADA.DBF";
    // For example, the first case keeps 27 bytes, which are two whole records (22 bytes) and 5
    // bytes of the third, so the notice says 2 complete records. The second has all 3 records
    // against a claim of a million, and the third has none against a claim of 1.
    const struct {
        std::string description;
        std::uint32_t claimed;
        std::string records;
        std::string notice;
    } cases[] = {
        {"the last record cut", 3, records.substr(0, 27),
         "su último registro está incompleto; se leen solo sus 2 registros completos."},
        {"a count of a million", 1000000, records + "\x1A",
         "su cabecera dice 1000000 registros, pero el archivo acaba antes; se leen solo sus 3 registros "
         "completos."},
        {"nothing but the end mark", 1, "\x1A",
         "su cabecera dice 1 registro, pero el archivo acaba antes; no se lee ningún registro."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        rewriteTable(file, testCase.claimed, testCase.records);
        // The same message is expected from the table view and from the folder listing.
        const std::string said =
            "La tabla «CORTADA» está cortada (" + file.string() + "): " + testCase.notice + "\n";
        const ToolResult shown = runTool({file.string()});
        EXPECT_EQ(shown.exitCode, tableToolFailed);
        EXPECT_EQ(shown.err, said);
        const ToolResult listed = runTool({directory.path().string(), "--csv"});
        EXPECT_EQ(listed.exitCode, tableToolFailed);
        EXPECT_EQ(listed.err, said);
    }
    // The header claims 2, and exactly two records (22 bytes) and the end mark follow, so the
    // table is whole: success, with no error and "dos" as the last row.
    rewriteTable(file, 2, records.substr(0, 22) + "\x1A");
    const ToolResult whole = runTool({file.string()});
    EXPECT_EQ(whole.exitCode, tableToolDone);
    EXPECT_EQ(whole.err, "");
    EXPECT_TRUE(whole.out.ends_with("\ndos\n(2 registros)\n")) << whole.out;
}

// What the tool prints is text, whatever the file holds: a field name with a
// terminal's escape sequence shows without it, and a file name that is not
// UTF-8 is listed in UTF-8.
TEST(TableTool, NamesFromTheFileArePrintedAsText)
{
    test::TemporaryDirectory directory;
    // One field whose name is ten X, so the name's bytes sit at a known place in the header.
    Table::create(directory.path(), "ESCAPE", {stringField("XXXXXXXXXX", 5)});
    std::string bytes = test::readBytes(directory / "ESCAPE.DBF");
    // The dBase header is 32 bytes long, so the first field's name begins at byte 32. The
    // replacement is ten bytes like the ten X, so no other offset moves.
    bytes.replace(32, 10, "\x1B]0;HOLA\x07X");
    test::writeBytes(directory / "ESCAPE.DBF", bytes);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{(directory / "ESCAPE.DBF").string()},
          {(directory / "ESCAPE.DBF").string(), "--esquema"},
          {(directory / "ESCAPE.DBF").string(), "--csv"}}) {
        const ToolResult result = runTool(arguments);
        EXPECT_EQ(result.exitCode, tableToolDone) << result.err;
        EXPECT_EQ(result.out.find_first_of("\x1B\x07"), std::string::npos) << result.out;
        // The two control bytes must come out as spaces, leaving " ]0;HOLA X" in the output.
        EXPECT_NE(result.out.find(" ]0;HOLA X"), std::string::npos) << result.out;
    }
#ifndef _WIN32
    // The literal is split after \xD1 because A and D are hex digits and would otherwise be read
    // as part of the escape. The test does not run on Windows.
    std::filesystem::rename(directory / "ESCAPE.DBF", directory / "CA\xD1"
                                                                  "ADA.DBF");
    const ToolResult listed = runTool({directory.path().string(), "--csv"});
    EXPECT_EQ(listed.exitCode, tableToolDone) << listed.err;
    EXPECT_TRUE(isValidUtf8(listed.out)) << listed.out;
    // The byte that is not UTF-8 must appear as Ñ in the listing's name column.
    EXPECT_EQ(parseCsv(listed.out).at(1).at(0), "CAÑADA.DBF");
#endif
}
