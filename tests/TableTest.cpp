/*
 * Exercises the dBase table store against real files in a temporary directory: creating and
 * replacing tables, writing and reading typed fields, cutting text to a field's width, locating
 * and filtering records, locking against other processes, and refusing damaged or foreign files.
 * Each test builds its own tables through the fixture, whose helpers make a five-field teachers
 * table, post one teacher, read one field across the visible records and turn a thrown Error into
 * its message. Several tests edit header bytes directly (record count at offset 4, header length
 * at 8, record length at 10) to get files the writer never makes. One test checks locate and
 * filters against an in-memory model over thousands of random steps.
 */
#include "formats/dbase/Table.h"
#include "TestSupport.h"
#include "base/Clipper.h"
#include "base/Error.h"
#include "base/RunNotes.h"
#include "formats/Encoding.h"
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <tuple>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pasavel;

namespace {

class TableTest : public ::testing::Test {
  protected:
    test::TemporaryDirectory directory;

    // A table of teachers with the field kinds the program writes.
    void createTeachers()
    {
        // Covers text of widths 10 and 20, an integer, a number six wide with one decimal and a
        // boolean. The narrow HORAS width is what makes setInteger("HORAS", 1234567) overflow in a
        // later test.
        Table::create(directory.path(), "PROFT",
                      {stringField("ABREV", 10), stringField("NOMBRE", 20), integerField("DNI"),
                       floatField("HORAS", 6, 1), booleanField("ACTIVO")});
    }

    // Leaves DNI, HORAS and ACTIVO unset, so the first test can check how blank fields read back:
    // DNI as 0 with isBlank true, ACTIVO as false.
    void appendTeacher(Table& table, std::u16string abbreviation, std::u16string name)
    {
        table.append();
        table.setText("ABREV", abbreviation);
        table.setText("NOMBRE", name);
        table.post();
    }

    // Starts at first() and stops at eof(), so only records the current filter shows and that are
    // not deleted are collected. It leaves the cursor at eof, so callers that read afterwards must
    // move it first.
    std::vector<std::u16string> walk(Table& table, std::string_view field)
    {
        std::vector<std::u16string> values;
        for (table.first(); !table.eof(); table.next())
            values.push_back(table.text(field));
        return values;
    }

    // Returns a fixed text when nothing is thrown, so a later find() for the expected wording
    // fails as a test failure instead of ending the test with an exception. Exceptions other than
    // Error still propagate.
    std::string errorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Error& error) {
            return error.what();
        }
        return "(sin error)";
    }
};

} // namespace

// Trailing blanks are dropped on reading but leading ones kept ("  JGL  " reads "  JGL"). The
// 27-character name is cut to the 20-character width: "José Ñúñez Ciric de" plus a blank that is
// dropped on reading, with Ć and ć stored as C and c.
TEST_F(TableTest, ValuesReadBackAsStoredAndStringsAreCutToWidth)
{
    createTeachers();
    {
        Table table(directory.path(), "PROFT");
        table.append();
        table.setText("ABREV", u"  JGL  ");
        table.setText("NOMBRE", u"José Ñúñez Ćirić de la Peña");
        table.setInteger("DNI", -1234);
        table.setNumber("HORAS", 4.0);
        table.setBoolean("ACTIVO", true);
        table.post();
        appendTeacher(table, u"MRS", u"María");
        table.close();
    }
    // Opened only after the block above closed the writer; the cursor is expected to start on the
    // first record, which the reads below rely on without calling first().
    Table table(directory.path(), "PROFT", OpenMode::Exclusive);
    ASSERT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(table.text("ABREV"), u"  JGL");
    EXPECT_EQ(table.text("NOMBRE"), u"José Ñúñez Ciric de");
    EXPECT_EQ(table.integer("DNI"), -1234);
    EXPECT_EQ(table.text("HORAS"), u"4.0");
    EXPECT_DOUBLE_EQ(table.number("HORAS"), 4.0);
    EXPECT_TRUE(table.boolean("ACTIVO"));
    table.next();
    // The second record never had DNI set: integer() gives 0, and only isBlank tells it apart from
    // a stored zero.
    EXPECT_EQ(table.integer("DNI"), 0);
    EXPECT_TRUE(table.isBlank("DNI"));
    EXPECT_FALSE(table.boolean("ACTIVO"));
    table.next();
    EXPECT_TRUE(table.eof());
}

// What the export compares before it writes (codes, names) is what a field
// of that width reads back, whatever the text holds.
TEST_F(TableTest, StoredTextIsWhatTheFieldReadsBack)
{
    // storedText is the reference here: the test does not spell out each result, it only requires
    // that reading back after post gives what storedText predicts for a width of 6.
    constexpr std::size_t width = 6;
    Table::create(directory.path(), "CODIGOS", {stringField("COD", width)});
    const std::vector<std::u16string> values = {
        u"MAT",          u"Matemáticas",      u"  LEN  ",    u"abc   def", u"€uro",     u"Ćwiczenia",
        u"\U0001F600ab", u"abcdef\U0001F600", u"ab\u0081cd", u"ñandú ",    u"x\u2013y", u"",
    };
    Table table(directory.path(), "CODIGOS");
    for (const std::u16string& value : values) {
        table.append();
        table.setText("COD", value);
        table.post();
        // Checked right after post, while the cursor is still on the record just written.
        EXPECT_EQ(table.text("COD"), Table::storedText(value, width)) << toUtf8(value);
    }
    table.close();
}

// What a value loses in a field is told: cut past its width (blanks aside),
// or a character the code page lacks replaced within it.
TEST_F(TableTest, WhatAValueLosesInItsFieldIsNoted)
{
    // cut and replaced say whether one valueCut note and one characterReplaced note are expected
    // for the value.
    struct Case {
        std::u16string value;
        bool cut;
        bool replaced;
    };
    // "Matemáticas" (11 characters) is cut; "abcdef   " loses only blanks, which is not a cut;
    // "€uro" fits the code page; "Ćwicz" keeps five characters but replaces Ć; in "abcdef"
    // followed by an emoji or "abcdefx" plus a dash, the unsupported character lies past the
    // width, so only the cut is noted.
    const std::vector<Case> cases = {
        {u"MAT", false, false},         {u"Matemáticas", true, false},
        {u"abcdef   ", false, false},   {u"abcdef\0", false, false},
        {u"€uro", false, false},        {u"Ćwicz", false, true},
        {u"Ćwiczenia", true, true},     {u"abcdef\U0001F600", true, false},
        {u"ab\U0001F600", false, true}, {u"abcdefx\u2013", true, false},
    };
    Table::create(directory.path(), "CODIGOS", {stringField("COD", 6)});
    Table table(directory.path(), "CODIGOS");
    for (const Case& testCase : cases) {
        // A fresh RunNotes for each case, handed to the table before the write, so the counts
        // below cover one value only.
        RunNotes notes;
        table.noteChangesIn(&notes);
        table.append();
        table.setText("COD", testCase.value);
        table.post();
        EXPECT_EQ(notes.count(NoteKind::valueCut), testCase.cut ? 1u : 0u) << toUtf8(testCase.value);
        EXPECT_EQ(notes.count(NoteKind::characterReplaced), testCase.replaced ? 1u : 0u)
            << toUtf8(testCase.value);
        EXPECT_EQ(table.text("COD"), Table::storedText(testCase.value, 6)) << toUtf8(testCase.value);
    }
}

// The first header byte must be one value when every field name fits in ten characters and another
// when one is longer, as X_NIVCONPAGLEG (14) is; the long name must then read back whole.
TEST_F(TableTest, LayoutFollowsTheLongestFieldName)
{
    Table::create(directory.path(), "CORTA", {stringField("OFERTAMATR", 5)});
    Table::create(directory.path(), "LARGA", {stringField("X_NIVCONPAGLEG", 5), integerField("N")});
    EXPECT_EQ(test::readBytes(directory / "CORTA.DBF")[0], 0x03);
    EXPECT_EQ(test::readBytes(directory / "LARGA.DBF")[0], 0x04);
    {
        // The record is appended and filled but not posted; the reopened values below show that
        // close() posts a pending record.
        Table table(directory.path(), "LARGA");
        table.append();
        table.setText("X_NIVCONPAGLEG", u"ESO");
        table.setInteger("N", 7);
        table.close();
    }
    Table table(directory.path(), "LARGA");
    EXPECT_EQ(table.fields().at(0).name, "X_NIVCONPAGLEG");
    EXPECT_EQ(table.text("X_NIVCONPAGLEG"), u"ESO");
    EXPECT_EQ(table.integer("N"), 7);
}

// Recreating an existing table must leave it empty and remove its index file under either spelling
// of the name.
TEST_F(TableTest, CreateReplacesTableAndDeletesItsIndex)
{
    createTeachers();
    {
        Table table(directory.path(), "PROFT");
        appendTeacher(table, u"A", u"a");
    }
    test::writeBytes(directory / "PROFT.MDX", "index");
    test::writeBytes(directory / "proft.mdx", "index");
    createTeachers();
    EXPECT_FALSE(std::filesystem::exists(directory / "PROFT.MDX"));
    EXPECT_FALSE(std::filesystem::exists(directory / "proft.mdx"));
    Table table(directory.path(), "PROFT");
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.eof());
}

// A table filled as soon as it is made is written once: the old one stays
// until then, and goes as create would take it away.
TEST_F(TableTest, StartNewReplacesTheOldTableWhenFirstWritten)
{
    const std::vector<FieldSpec> fields{stringField("ABREV", 10), stringField("NOMBRE", 20)};
    createTeachers();
    {
        Table table(directory.path(), "PROFT");
        appendTeacher(table, u"A", u"a");
    }
    // The old file is given a lowercase name so startNew has to find it whatever its letter case.
    std::filesystem::rename(directory / "PROFT.DBF", directory / "proft.dbf");
    test::writeBytes(directory / "PROFT.MDX", "index");
    {
        // Until fresh is closed, a second Table still reads the old single record, even after a
        // record was posted to fresh. old is declared after fresh, so it is destroyed first and no
        // longer has the file open when fresh is written.
        Table fresh = Table::startNew(directory.path(), "PROFT", fields);
        EXPECT_TRUE(fresh.eof());
        appendTeacher(fresh, u"B", u"b");
        Table old(directory.path(), "PROFT");
        EXPECT_EQ(walk(old, "ABREV"), std::vector<std::u16string>{u"A"});
    }
    // One table file is left, under either spelling (on Windows the old
    // spelling may stay), and no index.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0] == "PROFT.DBF" || files[0] == "proft.dbf") << files[0];
    Table table(directory.path(), "PROFT");
    EXPECT_EQ(walk(table, "ABREV"), std::vector<std::u16string>{u"B"});
    EXPECT_EQ(table.fields().size(), 2u);
    table.close();

    // Closed without a record, it is an empty table all the same.
    Table::startNew(directory.path(), "PROFT", fields).close();
    // A startNew table closed with no records still replaces the old file, leaving an empty table.
    EXPECT_TRUE(Table(directory.path(), "PROFT").isEmpty());

    // A table another program holds is refused before anything is made.
    Table held(directory.path(), "PROFT", OpenMode::Exclusive);
    EXPECT_NE(errorOf([&] { Table::startNew(directory.path(), "PROFT", fields); }).find("en uso"),
              std::string::npos);
}

// The second append() posts the pending first record, so "2025" is kept with a blank F_INICIO; the
// final post() writes the second.
TEST_F(TableTest, AppendingPostsThePendingRecord)
{
    Table::create(directory.path(), "PERIODOS", {stringField("CURSOANNO", 4), stringField("F_INICIO", 10)});
    Table table(directory.path(), "PERIODOS");
    table.append();
    table.setText("CURSOANNO", u"2025");
    table.append();
    table.setText("CURSOANNO", u"2026");
    table.setText("F_INICIO", u"01/09/2026");
    table.post();
    EXPECT_EQ(walk(table, "CURSOANNO"), (std::vector<std::u16string>{u"2025", u"2026"}));
}

// setText with neither append() nor edit() must throw, and the message must name the table, the
// field and the missing edit state.
TEST_F(TableTest, WritingWithoutEditingNamesTableAndField)
{
    Table::create(directory.path(), "PERIODOS", {stringField("F_INICIO", 10)});
    Table table(directory.path(), "PERIODOS");
    const std::string message = errorOf([&] { table.setText("F_INICIO", u"x"); });
    EXPECT_NE(message.find("PERIODOS"), std::string::npos) << message;
    EXPECT_NE(message.find("F_INICIO"), std::string::npos) << message;
    EXPECT_NE(message.find("edición"), std::string::npos) << message;
}

// Moving with next() while editing keeps the change ("UNO" stays), whereas cancel() throws away
// the pending change to the second record. deleteRecord() then hides the first record from later
// walks.
TEST_F(TableTest, EditChangesTheCurrentRecordAndCancelDropsIt)
{
    createTeachers();
    Table table(directory.path(), "PROFT");
    appendTeacher(table, u"A", u"uno");
    appendTeacher(table, u"B", u"dos");
    table.first();
    table.edit();
    table.setText("NOMBRE", u"UNO");
    table.next();
    table.edit();
    table.setText("NOMBRE", u"cancelado");
    table.cancel();
    EXPECT_EQ(walk(table, "NOMBRE"), (std::vector<std::u16string>{u"UNO", u"dos"}));
    table.first();
    table.deleteRecord();
    EXPECT_EQ(walk(table, "NOMBRE"), (std::vector<std::u16string>{u"dos"}));
}

// locate compares exactly: trailing blanks in the searched value are ignored ("2ESO   " matches),
// letter case counts ("lcl" finds the second row, not the first), a leading blank does not match,
// and a character the code page lacks matches nothing.
TEST_F(TableTest, LocateFindsFirstExactMatchIgnoringTrailingBlanks)
{
    Table::create(directory.path(), "ASIGNOMT2",
                  {stringField("COD", 10), stringField("MATERIA", 20), stringField("OFERTAMATRI", 20)});
    Table table(directory.path(), "ASIGNOMT2");
    const std::vector<std::array<std::u16string, 3>> rows = {{u"LCL", u"100", u"1ESO"},
                                                             {u"lcl", u"100", u"1ESO"},
                                                             {u"LCL2", u"100", u"2ESO"},
                                                             {u"LCL3", u"100", u"2ESO"}};
    // Rows are not posted one by one; each append() posts the previous row and the post() after
    // the loop writes the last.
    for (const auto& row : rows) {
        table.append();
        table.setText("COD", row[0]);
        table.setText("MATERIA", row[1]);
        table.setText("OFERTAMATRI", row[2]);
    }
    table.post();
    EXPECT_TRUE(table.locate({{"MATERIA", u"100"}, {"OFERTAMATRI", u"2ESO   "}}));
    EXPECT_EQ(table.text("COD"), u"LCL2");
    EXPECT_TRUE(table.locate({{"COD", u"lcl"}}));
    EXPECT_EQ(table.text("OFERTAMATRI"), u"1ESO");
    EXPECT_FALSE(table.locate({{"COD", u" LCL"}}));
    EXPECT_FALSE(table.locate({{"COD", u"Ć"}}));
    EXPECT_EQ(table.text("COD"), u"lcl"); // a failed search does not move
    // An unknown field anywhere in the list, or an empty list, throws instead of returning false.
    EXPECT_THROW(table.locate({{"COD", u"a"}, {"NADA", u"b"}}), Error);
    EXPECT_THROW(table.locate({}), Error);
}

// The filter is an exact, case-sensitive match, so "o'b" is left out, and recordCount() counts
// only the records it shows. The second setFilter replaces the first rather than adding to it:
// filtering DIA on 2 shows JGL, whose PROF the first filter would hide.
TEST_F(TableTest, FilterShowsOnlyMatchingRecords)
{
    Table::create(directory.path(), "SOLUC", {stringField("PROF", 10), integerField("DIA")});
    Table table(directory.path(), "SOLUC");
    for (const auto& [teacher, day] :
         std::vector<std::pair<std::u16string, int>>{{u"O'B", 1}, {u"JGL", 2}, {u"O'B", 3}, {u"o'b", 4}}) {
        table.append();
        table.setText("PROF", teacher);
        table.setInteger("DIA", day);
    }
    table.post();
    table.setFilter("PROF", u"O'B");
    EXPECT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(walk(table, "DIA"), (std::vector<std::u16string>{u"1", u"3"}));
    table.setFilter("DIA", u"2");
    EXPECT_EQ(walk(table, "PROF"), (std::vector<std::u16string>{u"JGL"}));
    table.clearFilter();
    EXPECT_EQ(table.recordCount(), 4u);
    EXPECT_THROW(table.setFilter("NADA", u"X"), Error);
}

TEST_F(TableTest, ErrorsNameTheTableFieldAndValue)
{
    createTeachers();
    Table::create(directory.path(), "SOLUC", {stringField("DIA", 3)});
    {
        Table table(directory.path(), "SOLUC");
        table.append();
        // Neither posted nor closed explicitly; the record is written when the table goes out of
        // scope, which the read of "Lun" below depends on.
        table.setText("DIA", u"Lun");
    }
    Table soluc(directory.path(), "SOLUC");
    // Asking for an integer from a text field holding "Lun" must fail with a message naming field,
    // table and value in «» quotes.
    const std::string notNumber = errorOf([&] { soluc.integer("DIA"); });
    EXPECT_NE(notNumber.find("«DIA»"), std::string::npos) << notNumber;
    EXPECT_NE(notNumber.find("«SOLUC»"), std::string::npos) << notNumber;
    EXPECT_NE(notNumber.find("«Lun»"), std::string::npos) << notNumber;
    EXPECT_NE(errorOf([&] { soluc.text("HORA"); }).find("no tiene el campo «HORA»"), std::string::npos);
    EXPECT_NE(errorOf([&] { Table(directory.path(), "AULAT"); }).find("No se encuentra la tabla «AULAT»"),
              std::string::npos);
    Table teachers(directory.path(), "PROFT");
    teachers.append();
    // 1234567 needs seven characters but HORAS is six wide, so the value is refused with "no
    // cabe".
    EXPECT_NE(errorOf([&] { teachers.setInteger("HORAS", 1234567); }).find("no cabe"), std::string::npos);
    // A missing directory and a lowercase field name are both refused when creating.
    EXPECT_THROW(Table::create(directory / "no-existe", "X", {stringField("A", 1)}), Error);
    EXPECT_THROW(Table::create(directory.path(), "X", {stringField("minusculas", 1)}), Error);
}

TEST_F(TableTest, DamagedFilesAreRefusedWithAClearMessage)
{
    createTeachers();
    // Each damaged file is derived from this valid header so that only the named defect differs.
    const std::string good = test::readBytes(directory / "PROFT.DBF");
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"vacío", ""},
        {"cabecera cortada", good.substr(0, 40)},
        {"longitud de registro cero",
         [&] {
             auto bytes = good;
             // Bytes 10 and 11 hold the record length; zero leaves no room even for the deletion
             // flag.
             bytes[10] = bytes[11] = 0;
             return bytes;
         }()},
        {"registro más corto que los campos",
         [&] {
             auto bytes = good;
             // A record length of 5 is shorter than the fields declared in the header add up to.
             bytes[10] = 5;
             return bytes;
         }()},
    };
    for (const auto& [description, bytes] : damaged) {
        test::writeBytes(directory / "ROTA.DBF", bytes);
        const std::string message = errorOf([&] { Table(directory.path(), "ROTA"); });
        EXPECT_NE(message.find("La tabla «ROTA» está dañada"), std::string::npos)
            << description << ": " << message;
    }
}

TEST_F(TableTest, HeaderCountBeyondTheFileAndDeletedRecordsAreNotSeen)
{
    createTeachers();
    {
        Table table(directory.path(), "PROFT");
        for (auto name : {u"uno", u"dos", u"tres"})
            appendTeacher(table, name, name);
    }
    std::string bytes = test::readBytes(directory / "PROFT.DBF");
    // Header length and record length are little-endian 16-bit values at offsets 8 and 10.
    const std::size_t headerLength =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const std::size_t recordLength =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    // Record n starts at headerLength + n × recordLength and its first byte is the deletion flag;
    // '*' there deletes the second record, "dos".
    bytes[headerLength + recordLength] = '*';          // "dos" deleted
    bytes[4] = 9;                                      // nine records claimed
    // The count claims nine records but only two whole ones remain; the third is cut five bytes
    // short. Only "uno" must be seen, and recordCount() must agree with the walk.
    bytes.resize(headerLength + 3 * recordLength - 5); // the last one cut short
    test::writeBytes(directory / "PROFT.DBF", bytes);
    Table table(directory.path(), "PROFT");
    EXPECT_EQ(walk(table, "NOMBRE"), (std::vector<std::u16string>{u"uno"}));
    EXPECT_EQ(table.recordCount(), 1u);
}

TEST_F(TableTest, ExclusiveUseKeepsOtherProcessesOut)
{
    createTeachers();
#ifdef _WIN32
    // No fork(): the other process is a program that opens the table.
    const auto openInChild = [&](OpenMode mode) {
        return test::anotherProgramOpens(directory.path(), "PROFT", mode == OpenMode::Exclusive) ? 0 : 1;
    };
#else
    // On POSIX the other process is a forked child that tries to open the table and reports
    // through its exit status: 0 opened, 1 refused with Error, -1 if it did not exit normally.
    // _exit skips the exit handlers and buffered output copied from the parent.
    const auto openInChild = [&](OpenMode mode) {
        const pid_t child = fork();
        if (child == 0) {
            try {
                Table table(directory.path(), "PROFT", mode);
                _exit(0);
            } catch (const Error&) {
                _exit(1);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
#endif
    {
        Table table(directory.path(), "PROFT", OpenMode::Exclusive);
        // While this process holds the table exclusively, a shared open elsewhere is refused, and
        // so is recreating it here, with a message saying another program has it in use.
        EXPECT_EQ(openInChild(OpenMode::Shared), 1);
        const std::string message =
            errorOf([&] { Table::create(directory.path(), "PROFT", {stringField("A", 1)}); });
        EXPECT_NE(message.find("en uso por otro programa"), std::string::npos) << message;
        appendTeacher(table, u"A", u"a");
        table.close();
        // close() releases the lock even though the Table object is still alive, so another
        // process can now open it exclusively.
        EXPECT_EQ(openInChild(OpenMode::Exclusive), 0);
    }
    // A shared open lets other processes open shared but not exclusively.
    Table shared(directory.path(), "PROFT", OpenMode::Shared);
    EXPECT_EQ(openInChild(OpenMode::Shared), 0);
    EXPECT_EQ(openInChild(OpenMode::Exclusive), 1);
}

// The writer gets a temporary path; when it throws, the target keeps its old content and the
// temporary is gone, leaving one entry in the directory.
TEST_F(TableTest, FailedWriteLeavesThePreviousFileIntact)
{
    const auto target = directory / "PROFT.DBF";
    test::writeBytes(target, "anterior");
    EXPECT_THROW(replaceFileAtomically(target,
                                       [](const std::filesystem::path& temporary) {
                                           test::writeBytes(temporary, "a medio");
                                           throw Error("fallo al escribir");
                                       }),
                 Error);
    EXPECT_EQ(test::readBytes(target), "anterior");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The file was renamed to lowercase; exists() and opening by the uppercase name must still find
// it.
TEST_F(TableTest, TableNamesMatchFilesInAnyLetterCase)
{
    createTeachers();
    std::filesystem::rename(directory / "PROFT.DBF", directory / "proft.dbf");
    EXPECT_TRUE(Table::exists(directory.path(), "PROFT"));
    Table table(directory.path(), "PROFT");
    EXPECT_EQ(table.fields().size(), 5u);
}

// Lookups and filters use indexes; they must find exactly the record a walk
// from the first record would, whatever was appended, changed or deleted.
TEST_F(TableTest, IndexedLookupsAgreeWithPlainWalks)
{
    Table::create(directory.path(), "AZAR", {stringField("A", 3), stringField("B", 3), integerField("N")});
    Table table(directory.path(), "AZAR");
    struct Row {
        std::u16string a, b, n;
        bool deleted = false;
    };
    std::vector<Row> model;
    // Fixed seed, so a failing step number points to the same sequence on every run.
    std::mt19937 random(20261210);
    // Values include trailing and leading blanks, another letter case and the empty string, so
    // lookups exercise blank trimming and exact case.
    const std::vector<std::u16string> values = {u"x", u"y", u"x ", u" x", u"Y", u"", u"zz"};
    const auto pick = [&] { return values[random() % values.size()]; };
    // One digit from 0 to 2, set as text into the integer field N and later searched as text.
    const auto number = [&] { return std::u16string(1, static_cast<char16_t>(u'0' + random() % 3)); };
    std::optional<std::u16string> filterA;

    // Mirrors what the table should show: not deleted, and with the filter set, A equal to it.
    const auto visible = [&](const Row& row) { return !row.deleted && (!filterA || row.a == *filterA); };
    // The lowest model index that is visible and matches: the record a walk from first() would
    // meet first. Model indexes equal record numbers because records are only appended and deleted
    // ones keep their place.
    const auto expectedFirst = [&](auto matches) -> std::optional<std::size_t> {
        for (std::size_t index = 0; index < model.size(); ++index) {
            if (visible(model[index]) && matches(model[index]))
                return index;
        }
        return std::nullopt;
    };
    for (int step = 0; step < 3000; ++step) {
        // Values 0–2 append, 3 edits, 4 deletes, 5 changes the filter and walks, 6–9 look up. A 4
        // while a filter is set falls through to the lookups.
        const unsigned operation = random() % 10;
        // An empty model forces an append so the later branches always have a record number to
        // pick.
        if (operation < 3 || model.empty()) {
            // The model keeps values trimmed, as the table reads them back.
            Row row{RTrim(pick()), RTrim(pick()), number()};
            table.append();
            table.setText("A", row.a);
            table.setText("B", row.b);
            table.setText("N", row.n);
            table.post();
            model.push_back(row);
        } else if (operation == 3) {
            const std::size_t index = random() % model.size();
            // Hidden records are not edited, so every edit goes to a record the current view
            // contains.
            if (!visible(model[index]))
                continue;
            table.goToRecord(index);
            table.edit();
            model[index].a = RTrim(pick());
            table.setText("A", model[index].a);
            table.post();
        } else if (operation == 4 && !filterA) {
            const std::size_t index = random() % model.size();
            if (model[index].deleted)
                continue;
            table.goToRecord(index);
            table.deleteRecord();
            model[index].deleted = true;
        } else if (operation == 5) {
            if (random() % 2) {
                filterA = RTrim(pick());
                table.setFilter("A", *filterA);
            } else {
                filterA.reset();
                table.clearFilter();
            }
            std::vector<std::size_t> walked;
            for (table.first(); !table.eof(); table.next())
                walked.push_back(table.recordNumber());
            std::vector<std::size_t> expected;
            for (std::size_t index = 0; index < model.size(); ++index) {
                if (visible(model[index]))
                    expected.push_back(index);
            }
            // The walk must give exactly the visible record numbers in ascending order, and
            // recordCount() the same number.
            ASSERT_EQ(walked, expected) << "step " << step;
            ASSERT_EQ(table.recordCount(), expected.size());
        } else {
            const std::u16string a = pick();
            const std::u16string b = pick();
            const std::u16string n = number();
            // A lookup must succeed exactly when the model has a match, and then stand on that
            // record; locate honours the current filter through visible().
            const auto check = [&](bool found, std::optional<std::size_t> expected) {
                ASSERT_EQ(found, expected.has_value()) << "step " << step;
                if (found) {
                    ASSERT_EQ(table.recordNumber(), *expected) << "step " << step;
                }
            };
            // The raw value is searched, trailing blank and all, while the model compares it
            // trimmed: "x " must find what "x" finds, but " x" must not.
            check(table.locate({{"A", a}}), expectedFirst([&](const Row& row) { return row.a == RTrim(a); }));
            check(table.locate({{"A", a}, {"B", b}}),
                  expectedFirst([&](const Row& row) { return row.a == RTrim(a) && row.b == RTrim(b); }));
            check(table.locate({{"N", n}, {"A", a}}),
                  expectedFirst([&](const Row& row) { return row.n == n && row.a == RTrim(a); }));
        }
    }
}

// An integer field is searched by value, as an integer conversion reads the
// text; a text that is no integer is an error naming the table, the field
// and the value, not a silent miss.
TEST_F(TableTest, IntegerFieldsAreSearchedByTheirValue)
{
    Table::create(directory.path(), "CUR_NIV_C",
                  {integerField("X_OFERTAMATRIG"), integerField("X_NIVCONPAGLEG")});
    Table table(directory.path(), "CUR_NIV_C");
    for (const auto& [course, level] : std::vector<std::pair<int, int>>{{6001, 10}, {-7, 20}, {6002, 30}}) {
        table.append();
        table.setInteger("X_OFERTAMATRIG", course);
        table.setInteger("X_NIVCONPAGLEG", level);
    }
    table.post();
    for (const auto& [searched, level] : std::vector<std::pair<std::u16string, long long>>{
             {u"06001", 10}, {u" 6001 ", 10}, {u"+6002", 30}, {u"-07", 20}}) {
        ASSERT_TRUE(table.locate({{"X_OFERTAMATRIG", searched}})) << toUtf8(searched);
        EXPECT_EQ(table.integer("X_NIVCONPAGLEG"), level) << toUtf8(searched);
    }
    EXPECT_FALSE(table.locate({{"X_OFERTAMATRIG", u"6003"}}));
    table.setFilter("X_NIVCONPAGLEG", u"030");
    EXPECT_EQ(walk(table, "X_OFERTAMATRIG"), (std::vector<std::u16string>{u"6002"}));
    table.clearFilter();
    // Letters, an inner blank, the empty text and a decimal are not integers; each must raise an
    // error naming the value, field and table.
    for (const std::u16string_view notInteger : {u"CLASE", u"60 01", u"", u"6001.0"}) {
        const std::string error = errorOf([&] { table.locate({{"X_OFERTAMATRIG", notInteger}}); });
        EXPECT_NE(error.find("«" + toUtf8(notInteger) + "»"), std::string::npos) << error;
        EXPECT_NE(error.find("«X_OFERTAMATRIG»"), std::string::npos) << error;
        EXPECT_NE(error.find("«CUR_NIV_C»"), std::string::npos) << error;
    }
}

// A lookup on several fields compares each value whole: values that would
// read alike once joined, with a separator or without, stay apart.
TEST_F(TableTest, LocateOnSeveralFieldsKeepsTheValuesApart)
{
    Table::create(directory.path(), "PARES", {stringField("A", 5), stringField("B", 5)});
    Table table(directory.path(), "PARES");
    // Pairs chosen to collide if joined: "A;B"+"C" and "A"+"B;C" both give "A;BC"; "AB"+"C" and
    // "A"+"BC" give "ABC"; "1:A"+"" and "1"+":A" give "1:A". Each lookup must land on its own row.
    const std::vector<std::pair<std::u16string, std::u16string>> rows = {
        {u"A;B", u"C"}, {u"A", u"B;C"}, {u"AB", u"C"}, {u"A", u"BC"}, {u"1:A", u""}, {u"1", u":A"}};
    for (const auto& [a, b] : rows) {
        table.append();
        table.setText("A", a);
        table.setText("B", b);
    }
    table.post();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        ASSERT_TRUE(table.locate({{"A", rows[index].first}, {"B", rows[index].second}})) << index;
        EXPECT_EQ(table.recordNumber(), index);
    }
}

// Among several fields an integer field is still compared by its value, and
// a searched text it cannot take is reported even when another value already
// matches nothing.
TEST_F(TableTest, LocateOnSeveralFieldsComparesIntegerFieldsByValue)
{
    Table::create(directory.path(), "AUTORIZA_C",
                  {integerField("X_ACTIVIDAD"), stringField("C_ORIHOR", 5), integerField("X_NIVCONPAGLEG")});
    Table table(directory.path(), "AUTORIZA_C");
    for (const auto& [activity, origin, level] : std::vector<std::tuple<int, std::u16string, int>>{
             {12, u"LEC", 30}, {12, u"LEC", 40}, {7, u"LEC", 40}}) {
        table.append();
        table.setInteger("X_ACTIVIDAD", activity);
        table.setText("C_ORIHOR", origin);
        table.setInteger("X_NIVCONPAGLEG", level);
    }
    table.post();
    // "012" and " 40" match 12 and 40 by value, so the second record (number 1) is found.
    ASSERT_TRUE(table.locate({{"X_ACTIVIDAD", u"012"}, {"C_ORIHOR", u"LEC"}, {"X_NIVCONPAGLEG", u" 40"}}));
    EXPECT_EQ(table.recordNumber(), 1u);
    // No record has 7 with level 30; the failed lookup leaves the cursor on record 1.
    EXPECT_FALSE(table.locate({{"X_ACTIVIDAD", u"7"}, {"C_ORIHOR", u"LEC"}, {"X_NIVCONPAGLEG", u"30"}}));
    EXPECT_EQ(table.recordNumber(), 1u);
    // "Ć" is not in the code page and can match nothing, yet the non-integer "cuarenta" must still
    // be reported with its field and table.
    const std::string error = errorOf([&] {
        table.locate({{"C_ORIHOR", u"Ć"}, {"X_NIVCONPAGLEG", u"cuarenta"}});
    });
    EXPECT_NE(error.find("«cuarenta»"), std::string::npos) << error;
    EXPECT_NE(error.find("«X_NIVCONPAGLEG»"), std::string::npos) << error;
    EXPECT_NE(error.find("«AUTORIZA_C»"), std::string::npos) << error;
}

// A long integer field ('I', four binary bytes, as FoxPro writes it) reads
// the same whichever way it is asked for, and is searched by its value.
TEST_F(TableTest, BinaryIntegerFieldsReadAlikeEveryWay)
{
    // Hand-built file: bytes 4, 8 and 10 set two records, a header of 65 bytes (32 of header, one
    // 32-byte field descriptor and the terminator at 64) and a record of 5 bytes (deletion flag
    // plus four data bytes).
    std::string bytes(65, '\0');
    bytes[0] = 0x30;
    bytes[4] = 2;
    bytes[8] = 65;
    bytes[10] = 5;
    bytes.replace(32, 5, "CLAVE");
    // Within the descriptor at 32, offset 11 holds the type and offset 16 the width.
    bytes[43] = 'I';
    bytes[48] = 4;
    bytes[64] = 0x0D;
    // Each record is a blank deletion flag and the value little-endian: 6001 is 0x00001771,
    // written 71 17 00 00; -5 is written FB FF FF FF.
    for (const std::int32_t value : {6001, -5}) {
        bytes += ' ';
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF);
    }
    // The end-of-file marker byte after the last record.
    bytes += '\x1A';
    test::writeBytes(directory / "CLAVES.DBF", bytes);

    Table table(directory.path(), "CLAVES");
    EXPECT_EQ(walk(table, "CLAVE"), (std::vector<std::u16string>{u"6001", u"-5"}));
    EXPECT_EQ(table.text(0, "CLAVE"), u"6001");
    EXPECT_EQ(table.text(1, "CLAVE"), u"-5");
    // "-005" is read as the integer -5 and matched against the binary value.
    ASSERT_TRUE(table.locate({{"CLAVE", u"-005"}}));
    EXPECT_EQ(table.integer("CLAVE"), -5);
}

TEST_F(TableTest, MoveAssignmentWritesTheTableItReplaces)
{
    createTeachers();
    Table::create(directory.path(), "AULAT", {stringField("ABREV", 10)});
    std::optional<Table> table;
    table.emplace(directory.path(), "PROFT");
    appendTeacher(*table, u"JGL", u"Juan");
    *table = Table(directory.path(), "AULAT");
    table.reset();
    Table reopened(directory.path(), "PROFT");
    EXPECT_EQ(walk(reopened, "ABREV"), std::vector<std::u16string>{u"JGL"});
}

// The store writes Windows-1252; a change to a table of an MS-DOS code page
// would read back as other characters, so it is refused and the file kept.
TEST_F(TableTest, ChangesToATableOfAnMsDosCodePageAreRefused)
{
    const auto file = directory / "SOLUC.DBF";
    // A table marked with an MS-DOS code page, copied so the test works on its own file.
    std::filesystem::copy_file(
        std::filesystem::path(PASAVEL_TEST_SOURCE_DIR) / "fuzz/corpus/table/msdos-850.dbf", file);
    const std::string before = test::readBytes(file);
    Table table(directory.path(), "SOLUC");
    table.edit();
    table.setText("PROF", u"ÑÚÑ");
    // Posting a change is refused with a message naming the MS-DOS code page; close() then throws
    // too, and the file keeps its exact bytes.
    EXPECT_NE(errorOf([&] { table.post(); }).find("página de códigos de MS-DOS"), std::string::npos);
    EXPECT_THROW(table.close(), Error);
    EXPECT_EQ(test::readBytes(file), before);
}
