/*
 * Tests the import run, which reads the working tables an export leaves in the temporary folder
 * and writes a result document beside the user's chosen file. ImportTest builds on the export
 * fixture. Its helpers create dBase tables with given fields and rows, write a small exchange
 * document as the chosen file, and press the main form's import button against the scripted
 * interface. Most tests first call exportedTables, then replace the tables they care about, then
 * run the import. After the run they check a section's markup, the written bytes, the completion
 * notes, or the one error or message that ends the run.
 */
#include "ExportFixture.h"
#include "import/Importacion.h"

#include <clocale>
#include <ctime>
#include <regex>
#include <tuple>

using namespace pasavel;

namespace {

using Values = std::vector<std::u16string>;

// Runs the import through the fixture's form and scripted interface, so every table created here
// lands in the fixture's VTEMP folder, where the import reads it.
class ImportTest : public test::ExportFixture {
  protected:
    // A table with these fields (all strings unless listed as integers) and rows.
    void table(const std::string& name, const std::vector<FieldSpec>& fields,
               const std::vector<Values>& records)
    {
        // Creates the file with the given fields, then reopens it to add rows. A row with fewer
        // values than fields leaves its remaining fields as append left them.
        Table::create(vtemp(), name, fields);
        Table opened(vtemp(), name);
        for (const Values& values : records) {
            opened.append();
            // Values go to fields by position, which is why the solution rows in the tests may
            // stop after ASIG or TAREA.
            for (std::size_t index = 0; index < values.size(); ++index)
                opened.setText(fields[index].name, values[index]);
        }
        opened.close();
    }
    // Each name becomes a string field ten characters wide, enough for the keys and hh:mm times
    // these tests use.
    static std::vector<FieldSpec> strings(std::initializer_list<const char*> names)
    {
        std::vector<FieldSpec> fields;
        for (const char* name : names)
            fields.push_back(stringField(name, 10));
        return fields;
    }

    void teachers(const std::vector<Values>& records)
    {
        // Each teacher row holds abbreviation, employee key and date. The tests below expect a
        // teacher with a blank or empty employee key to be kept out of both output sections.
        table("PROFT", strings({"ABREV", "X_EMPLEADO", "F_TOMAPOS"}), records);
    }
    // PROF, DIA, HORA, MARCO, ASIG, TAREA, CODGRUPO, AULA, CCONCIERTO
    void solution(const std::vector<Values>& records, bool numericDayAndHour = true)
    {
        std::vector<FieldSpec> fields =
            strings({"PROF", "DIA", "HORA", "MARCO", "ASIG", "TAREA", "CODGRUPO", "AULA", "CCONCIERTO"});
        // By default DIA and HORA are two-digit integer fields. Passing false keeps them as
        // strings, so the import's reading of text days and hours is tested too.
        if (numericDayAndHour) {
            fields[1] = {"DIA", FieldKind::Integer, 2, 0};
            fields[2] = {"HORA", FieldKind::Integer, 2, 0};
        }
        table("SOLUC", fields, records);
    }
    // DIHO, MARCO, DIA, CODDIHO, HORADESDE, HORAHASTA, MINUTOS
    void slots(const std::vector<Values>& records)
    {
        // In these tests a solution entry on day 2, hour 3, frame 1 is matched by the row with
        // DIHO 23 and MARCO 1. HORADESDE and HORAHASTA are hh:mm texts, and MINUTOS is the length
        // a non-regular activity gets.
        table("DIASHORAST", strings({"DIHO", "MARCO", "DIA", "CODDIHO", "HORADESDE", "HORAHASTA", "MINUTOS"}),
              records);
    }

    // Empty working tables of an export, to be replaced test by test.
    void exportedTables()
    {
        // Creates every table the import opens, mostly empty, so a test replaces only what it
        // checks. The missing-inputs test relies on this set being complete before it removes one
        // table.
        teachers({});
        solution({});
        slots({});
        table("GRUPOST", strings({"ABREV", "CLAVE", "CLAVECURSO"}), {});
        table("CURSOST", strings({"CLAVE"}), {});
        table("AULAT", strings({"ABREV"}), {});
        table("ASIGNOMT", strings({"COD", "CODTAREA", "R_UNI_MAT"}), {});
        table("ASIGNOMT2", strings({"COD", "OFERTAMATRI", "MATERIA"}), {});
        table("ASIGT", strings({"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"}), {});
        // The single PERIODOS row supplies the F_INICIO and F_FIN that are repeated in every
        // regular activity.
        table("PERIODOS", strings({"F_INICIO", "F_FIN"}), {{u"15/09/2025", u"19/06/2026"}});
    }

    std::filesystem::path chosen()
    {
        const auto path = directory / "centro.xml";
        // Each call rewrites centro.xml with an ISO-8859-1 declaration and a comment holding one
        // escaped byte. The output test expects both copied verbatim. The literal is split after
        // \xED because the c and e that follow are hex digits and would otherwise join the escape.
        // The year 2019/2020 becomes C_ANNO 2019.
        test::writeBytes(path,
                         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Ra\xED"
                         "ces -->\n"
                         "<SERVICIO modulo=\"X\"><BLOQUE_DATOS><grupo_datos seq=\"A\"><dato>2019/2020</dato>"
                         "</grupo_datos></BLOQUE_DATOS></SERVICIO>\n");
        return path;
    }

    // Runs the import and returns the output document's markup of one section.
    std::string importSection(const std::string& seq)
    {
        // The scripted interface answers the file dialog with this path. The import then writes
        // ResultadoQuelvo plus the chosen file's name in the same folder.
        userInterface.fileAnswers = {chosen()};
        form.BImportarClick();
        // Google Test evaluates the streamed message only when the check fails, so errors.at(0) is
        // read only when there is an error to show.
        EXPECT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
        // The output is parsed back and one section is picked by its seq attribute. Its markup is
        // compared as UTF-8 text, independent of the file's encoding.
        const XmlDocument output = XmlDocument::parseFile(directory / "ResultadoQuelvocentro.xml");
        return toUtf8(
            output.selectSingle("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"" + seq + "\"]").markup());
    }
};

std::string dato(const std::string& name, const std::string& value)
{
    // An empty value is expected as a self-closing dato, matching how the output writes an element
    // with no text.
    return value.empty() ? "<dato nombre_dato=\"" + name + "\"/>"
                         : "<dato nombre_dato=\"" + name + "\">" + value + "</dato>";
}

} // namespace

TEST_F(ImportTest, NonRegularActivitiesOfTimetabledTeachers)
{
    exportedTables();
    // The teacher with a blank employee key and no entries is absent. Only the two teachers with
    // keys appear, which gives registros 2.
    teachers({{u"O'N", u"101", u"01/09/2010"}, {u"XX", u"  ", u""}, {u"JGL", u"103", u"02/09/2011"}});
    solution({{u"O'N", u"2", u"3", u"1", u"#12", u"#12"},
              {u"O'N", u"0", u"3", u"1", u"#12", u"#12"},
              {u"JGL", u"1", u"1", u"0", u"#7", u"7"},
              {u"O'N", u"2", u"3", u"0", u"MAT", u""},
              {u"O'N", u"3", u"1", u"0", u"#12", u"##12"},
              {u"O'N", u"4", u"1", u"1", u"#", u"#"}});
    slots({{u"23", u"0", u"2", u"M3", u"10:20", u"11:15", u"50"},
           {u"23", u"1", u"2", u"T3", u"17:00", u"17:55", u"55"}});
    // Traced row by row. Day 2, hour 3, frame 1 finds slot 23 of frame 1, so activity 12 gets 55
    // minutes. The day-0 row is dropped. The #7 row has no slot 11 and gets 0 minutes. The MAT row
    // is regular and belongs to the other section. ##12 loses one leading # and stays #12. A lone
    // # gives an empty activity. Activities keep the solution's order.
    EXPECT_EQ(importSection("HORARIOS_NO_REGULARES"),
              "<grupo_datos seq=\"HORARIOS_NO_REGULARES\" registros=\"2\">"
              "<grupo_datos seq=\"HORARIO_NO_REGULAR_PROFESOR_1\" registros=\"3\">" +
                  dato("X_EMPLEADO", "101") + dato("F_TOMAPOS", "01/09/2010") +
                  "<grupo_datos seq=\"ACTIVIDAD_1\">" + dato("X_ACTIVIDAD", "12") + dato("N_MINSEN", "55") +
                  "</grupo_datos><grupo_datos seq=\"ACTIVIDAD_2\">" + dato("X_ACTIVIDAD", "#12") +
                  dato("N_MINSEN", "0") + "</grupo_datos><grupo_datos seq=\"ACTIVIDAD_3\">" +
                  dato("X_ACTIVIDAD", "") + dato("N_MINSEN", "0") +
                  "</grupo_datos></grupo_datos>"
                  "<grupo_datos seq=\"HORARIO_NO_REGULAR_PROFESOR_2\" registros=\"1\">" +
                  dato("X_EMPLEADO", "103") + dato("F_TOMAPOS", "02/09/2011") +
                  "<grupo_datos seq=\"ACTIVIDAD_1\">" + dato("X_ACTIVIDAD", "7") + dato("N_MINSEN", "0") +
                  "</grupo_datos></grupo_datos></grupo_datos>");
}

TEST_F(ImportTest, RegularEntriesTranslateCodesBackAndDropIncompleteOnes)
{
    exportedTables();
    teachers({{u"JGL", u"101", u"01/09/2010"}, {u"ANA", u"102", u""}});
    slots({{u"23", u"0", u"2", u"M3", u"10:20", u"11:15"},
           {u"23", u"1", u"2", u"T3", u"17:00", u"17:55"},
           {u"11", u"0", u"1", u"M1", u"8:30", u"09:25"}});
    table("GRUPOST", strings({"ABREV", "CLAVE", "CLAVECURSO"}),
          {{u"ESO1A", u"5001", u"6001"}, {u"ESO1B", u"5002", u"6001"}});
    table("ASIGNOMT", strings({"COD", "CODTAREA", "R_UNI_MAT"}),
          {{u"MAT", u"", u""}, {u"LCL", u"", u""}, {u"TUT", u"103", u"SN"}, {u"APO", u"111", u"NS"}});
    table("ASIGNOMT2", strings({"COD", "OFERTAMATRI", "MATERIA"}), {{u"LCL", u"6001", u"70002"}});
    table("ASIGT", strings({"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"}),
          {{u"MAT", u"ESO1A", u"70001", u"6001"}});
    table("ORIGENES_C", {integerField("X_CATORIHOR"), stringField("C_ORIHOR", 20)}, {{u"1", u"LEC"}});
    table("CUR_NIV_C", {integerField("X_OFERTAMATRIG"), integerField("X_NIVCONPAGLEG")}, {{u"6001", u"10"}});
    table("AUTORIZA_C",
          {integerField("X_ORIHORACTETP"), integerField("X_ACTIVIDAD"), integerField("X_CATORIHOR"),
           integerField("X_NIVCONPAGLEG")},
          {{u"801", u"1", u"1", u"10"}, {u"805", u"103", u"1", u"10"}});
    solution({
        {u"JGL", u"2", u"3", u"1", u"MAT", u"", u"ESO1A", u"901", u"LEC"}, // assignment found, frame 1 row
        {u"JGL", u"1", u"1", u"0", u"LCL", u"", u"ESO1B", u"  ", u""},     // subject key from ASIGNOMT2
        {u"JGL", u"1", u"1", u"0", u"APO", u"111", u"", u"", u""},         // NS without subject: dropped
        {u"JGL", u"5", u"9", u"0", u"TUT", u"103", u"ESO1A", u"", u"LEC"}, // SN: no subject; no slot
        {u"JGL", u"0", u"1", u"0", u"MAT", u"", u"ESO1A", u"", u""},       // not placed
        {u"JGL", u"1", u"1", u"0", u"#12", u"#12", u"", u"", u""},         // non-regular
    });
    // Both course dates come from the PERIODOS row that exportedTables wrote.
    const std::string common = dato("F_INICIO", "15/09/2025") + dato("F_FIN", "19/06/2026");
    // Times become minutes after midnight: slot T3 runs 17:00 to 17:55, so 17×60 = 1020 and 1020 +
    // 55 = 1075, while M1 gives 510 and 565. For the first entry, LEC gives category 1 in
    // ORIGENES_C and course 6001 gives level 10 in CUR_NIV_C. Activity 1 with those two then finds
    // 801 in AUTORIZA_C. The second entry has no CCONCIERTO and gets no X_ORIHORACTETP element. An
    // empty TAREA is written as activity 1. The teacher with no entries still appears, with
    // registros 0.
    EXPECT_EQ(importSection("HORARIOS_REGULARES"),
              "<grupo_datos seq=\"HORARIOS_REGULARES\" registros=\"2\">"
              "<grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_1\" registros=\"3\">" +
                  dato("X_EMPLEADO", "101") + dato("F_TOMAPOS", "01/09/2010") +
                  "<grupo_datos seq=\"ACTIVIDAD_1\">" + dato("N_DIASEMANA", "2") + dato("X_TRAMO", "T3") +
                  dato("X_DEPENDENCIA", "901") + dato("X_UNIDAD", "5001") + dato("X_OFERTAMATRIG", "6001") +
                  dato("X_MATERIAOMG", "70001") + common + dato("N_HORINI", "1020") +
                  dato("N_HORFIN", "1075") + dato("X_ACTIVIDAD", "1") + dato("X_ORIHORACTETP", "801") +
                  "</grupo_datos>" + "<grupo_datos seq=\"ACTIVIDAD_2\">" + dato("N_DIASEMANA", "1") +
                  dato("X_TRAMO", "M1") + dato("X_DEPENDENCIA", "") + dato("X_UNIDAD", "5002") +
                  dato("X_OFERTAMATRIG", "6001") + dato("X_MATERIAOMG", "70002") + common +
                  dato("N_HORINI", "510") + dato("N_HORFIN", "565") + dato("X_ACTIVIDAD", "1") +
                  "</grupo_datos>" + "<grupo_datos seq=\"ACTIVIDAD_3\">" + dato("N_DIASEMANA", "") +
                  dato("X_TRAMO", "") + dato("X_DEPENDENCIA", "") + dato("X_UNIDAD", "5001") +
                  dato("X_OFERTAMATRIG", "6001") + dato("X_MATERIAOMG", "") + common + dato("N_HORINI", "0") +
                  dato("N_HORFIN", "0") + dato("X_ACTIVIDAD", "103") + dato("X_ORIHORACTETP", "805") +
                  "</grupo_datos></grupo_datos>"
                  "<grupo_datos seq=\"HORARIO_REGULAR_PROFESOR_2\" registros=\"0\">" +
                  dato("X_EMPLEADO", "102") + dato("F_TOMAPOS", "") + "</grupo_datos></grupo_datos>");
}

TEST_F(ImportTest, OutputKeepsTheDeclarationAndReplacesTheRoot)
{
    exportedTables();
    teachers({{u"JGL", u"101", u""}});
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    ASSERT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
    // runResult 1 marks a finished run. A successful run leaves the run buttons disabled and shows
    // a single closing message.
    EXPECT_EQ(form.runResult, 1);
    EXPECT_EQ(userInterface.messages, std::vector<std::string>{"Proceso finalizado"});
    EXPECT_TRUE(userInterface.runButtonsDisabled);
    const std::string output = test::readBytes(directory / "ResultadoQuelvocentro.xml");
    // Everything before the root, declaration and comment, is copied byte for byte. Only the root
    // element is new, and its fecha attribute carries the run's date, so the comparison stops
    // before it.
    EXPECT_TRUE(output.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Ra\xED"
                                   "ces -->\n"
                                   "<SERVICIO modulo=\"HORARIOS\" tipo=\"I\" autor=\"VELMORA\" fecha=\""))
        << output;
    // C_ANNO keeps the part of the chosen file's year before the slash. A teacher without any
    // entries still counts in HORARIOS_NO_REGULARES, giving registros 1.
    EXPECT_NE(output.find(
                  "<BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2019</dato>"
                  "</grupo_datos><grupo_datos seq=\"HORARIOS_NO_REGULARES\" registros=\"1\">"),
              std::string::npos)
        << output;
}

TEST_F(ImportTest, MissingInputsEndTheRunWithoutWriting)
{
    exportedTables();
    // A missing PERIODOS is reported as a message, not an error. The run stops, busy is cleared,
    // nothing is written and runResult stays 0.
    std::filesystem::remove(vtemp() / "PERIODOS.DBF");
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    EXPECT_EQ(
        userInterface.messages,
        std::vector<std::string>{"ATENCIÓN - PERIODOS.DBF No encontrado - Importe de nuevo XML de RAÍCES."});
    EXPECT_FALSE(userInterface.busy);
    EXPECT_FALSE(std::filesystem::exists(directory / "ResultadoQuelvocentro.xml"));
    EXPECT_EQ(form.runResult, 0);

    // Recreates every table, PERIODOS included, so the next failure can come only from the chosen
    // document.
    exportedTables();
    // A well-formed file whose root lacks the expected structure is rejected. The output name
    // built from its own file name must not exist afterwards.
    test::writeBytes(directory / "roto.xml", "<SERVICIO><OTRO/></SERVICIO>");
    userInterface.fileAnswers = {directory / "roto.xml"};
    form.BImportarClick();
    ASSERT_EQ(userInterface.errors.size(), 1u);
    EXPECT_NE(userInterface.errors[0].find("no es un documento de intercambio"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(directory / "ResultadoQuelvoroto.xml"));

    // Before Velmora has computed a timetable there is no SOLUC.
    std::filesystem::remove(vtemp() / "SOLUC.DBF");
    // errors still holds the rejected document's message. Clearing it lets the next check compare
    // the whole list.
    userInterface.errors.clear();
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    EXPECT_EQ(
        userInterface.errors,
        std::vector<std::string>{"No se encuentra la tabla «SOLUC» (" + (vtemp() / "SOLUC.DBF").string() +
                                 "). Es la tabla en la que Velmora guarda el horario: calcule primero el "
                                 "horario en Velmora y vuelva a importar después."});

    // SOLUC is restored empty so that ASIGT is the only missing table. After this failure the run
    // buttons are not left disabled.
    solution({});
    std::filesystem::remove(vtemp() / "ASIGT.DBF");
    userInterface.errors.clear();
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    ASSERT_EQ(userInterface.errors.size(), 1u);
    EXPECT_NE(userInterface.errors[0].find("No se encuentra la tabla «ASIGT»"), std::string::npos);
    EXPECT_FALSE(userInterface.runButtonsDisabled);
}

TEST_F(ImportTest, SolutionWithCharacterDayAndHourAndABadDay)
{
    exportedTables();
    teachers({{u"JGL", u"101", u""}});
    slots({{u"23", u"0", u"2", u"M3", u"10:20", u"11:15", u"55"}});
    // With string fields, the text 03 for the hour still finds slot 23 and its 55 minutes, so text
    // days and hours are read as numbers.
    solution({{u"JGL", u"2", u"03", u"0", u"#12", u"#12"}}, false);
    EXPECT_NE(importSection("HORARIOS_NO_REGULARES").find(dato("N_MINSEN", "55")), std::string::npos);

    // A day that is no number ends the run with one error naming the field, the table and the
    // value.
    solution({{u"JGL", u"Lu", u"3", u"0", u"#12", u"#12"}}, false);
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    ASSERT_EQ(userInterface.errors.size(), 1u);
    EXPECT_NE(userInterface.errors[0].find("El campo «DIA» de la tabla «SOLUC» tiene el valor «Lu»"),
              std::string::npos)
        << userInterface.errors[0];
}

// Times are "hh:mm" with hours 00 to 99, for frames that run past midnight;
// a text that is no such time ends the run, where reading its first and last
// two characters would give a wrong time.
TEST_F(ImportTest, SlotTimesThatAreNoTimeEndTheRun)
{
    exportedTables();
    teachers({{u"JGL", u"101", u""}});
    solution({{u"JGL", u"2", u"3", u"0", u"MAT", u"", u"", u"A1"}});
    // Each start time breaks the hh:mm form in its own way: negative parts, minutes past 59, a
    // letter among the digits, three hour digits, and no colon.
    for (const char16_t* start : {u"-5:-3", u"10:60", u"1a:00", u"100:00", u"0830"}) {
        slots({{u"23", u"0", u"2", u"M3", start, u"11:15", u"55"}});
        userInterface.errors.clear();
        userInterface.fileAnswers = {chosen()};
        form.BImportarClick();
        ASSERT_EQ(userInterface.errors.size(), 1u) << toUtf8(start);
        EXPECT_EQ(userInterface.errors[0],
                  "La hora «" + toUtf8(start) + "» de la tabla «DIASHORAST» no es válida.");
        // No round writes the output, so no file has to be removed between rounds for this check
        // to hold.
        EXPECT_FALSE(std::filesystem::exists(directory / "ResultadoQuelvocentro.xml"));
    }
    // The extremes pass: 0:00 is minute 0, and 99:59 is 99×60 + 59 = 5999.
    slots({{u"23", u"0", u"2", u"M3", u"0:00", u"99:59", u"5999"}});
    userInterface.errors.clear();
    const std::string regular = importSection("HORARIOS_REGULARES");
    EXPECT_NE(regular.find(dato("N_HORINI", "0") + dato("N_HORFIN", "5999")), std::string::npos) << regular;
}

// A night frame (23:00 to 24:55) and one after midnight (24:00 to 25:30),
// exported from the document's minutes and imported back to the same minutes.
TEST_F(ImportTest, NightFramesComeBackWithTheirMinutes)
{
    exportedTables();
    // Two school days and two frames given in minutes: T1 from 1380 to 1495 and N1 from 1440 to
    // 1530. loadFromFile also writes the document as the chosen file, which the frame dialog reads
    // itself.
    loadFromFile({test::Xml::section("JORNADAS_ESCOLARES", {{"T"}, {"N"}}),
                  test::Xml::section("TRAMOS_HORARIOS", {{"T1", "Tarde 1ª", "1380", "1495", "T"},
                                                         {"N1", "Noche 1ª", "1440", "1530", "N"}})});
    // The scripted frame dialog selects both frames, so CrearDiasHoras produces the slots for
    // both, and the import reads those slots back.
    userInterface.frameDialogScript = {[](Plantihoras& dialog) {
        dialog.setSelected(0, true);
        dialog.setSelected(1, true);
    }};
    exportacion.CrearDiasHoras();
    teachers({{u"JGL", u"101", u""}});
    // Both entries are day 5, hour 1, in frames 0 and 1. Each must come back with its own frame
    // code and exact minutes, including values past 1440.
    solution({{u"JGL", u"5", u"1", u"0", u"MAT"}, {u"JGL", u"5", u"1", u"1", u"LEN"}});
    const std::string regular = importSection("HORARIOS_REGULARES");
    for (const auto& [slot, start, end] :
         {std::tuple{"T1", "1380", "1495"}, std::tuple{"N1", "1440", "1530"}}) {
        EXPECT_NE(regular.find(dato("N_DIASEMANA", "5") + dato("X_TRAMO", slot)), std::string::npos)
            << regular;
        EXPECT_NE(regular.find(dato("N_HORINI", start) + dato("N_HORFIN", end)), std::string::npos)
            << regular;
    }
}

// Control characters in table values cannot be written as XML 1.0: they are
// left out, the output stays well-formed and the run's notes tell where.
TEST_F(ImportTest, ControlCharactersFromTheTablesAreLeftOutAndReported)
{
    exportedTables();
    // The form feed inside the employee key is expected to be dropped, leaving 4001.
    teachers({{u"JGL", std::u16string(u"400\f1"), u""}});
    slots({{u"23", u"0", u"2", u"M3", u"10:20", u"11:15", u"55"}});
    // The room value is split after \x01 because the zeros that follow are hex digits and would
    // extend the escape. Its explicit length 5 keeps the trailing NUL, which a pointer-only
    // constructor would stop before. After removal the room reads 900, and TAREA becomes empty.
    solution({{u"JGL", u"2", u"3", u"0", u"#12", std::u16string(u"\v", 1)},
              {u"JGL", u"2", u"3", u"0", u"MAT", u"", u"",
               std::u16string(u"9\x01"
                              u"00\0",
                              5)}});
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    ASSERT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
    EXPECT_EQ(userInterface.messages, std::vector<std::string>{"Proceso finalizado"});
    // Each value once, though the teacher's key is written in both sections.
    const std::vector<std::string> warnings = {
        "Valores de los que se han quitado caracteres de control: 3", "  SOLUC.TAREA, registro 1",
        "  PROFT.X_EMPLEADO, registro 1: 4001", "  SOLUC.AULA, registro 2: 900"};
    // The control-character notes are the last four details. Earlier details hold the run's
    // summary and are not checked here.
    ASSERT_GE(userInterface.completionDetails.size(), warnings.size());
    EXPECT_EQ(std::vector<std::string>(userInterface.completionDetails.end() - 4,
                                       userInterface.completionDetails.end()),
              warnings);
    const std::string written = test::readBytes(directory / "ResultadoQuelvocentro.xml");
    EXPECT_NE(written.find(dato("X_EMPLEADO", "4001")), std::string::npos) << written;
    EXPECT_NE(written.find(dato("X_DEPENDENCIA", "900")), std::string::npos) << written;
    // xmllint must accept the written file, which shows no control character reached the markup.
    const test::CommandResult lint = test::checkWithXmllint(directory / "ResultadoQuelvocentro.xml");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

// What the import leaves out or cannot match is noted once, in the walk that
// meets it, though both sections walk every teacher's entries.
TEST_F(ImportTest, NotesTellWhatTheImportLeftOut)
{
    exportedTables();
    // XX has a blank key and YY an empty one. XX's hours are noted, except its day-0 entry, which
    // is counted as 2 hours. YY has no entries and appears in neither list.
    teachers({{u"JGL", u"101", u""}, {u"ANA", u"102", u""}, {u"XX", u"  ", u""}, {u"YY", u"", u""}});
    slots({{u"11", u"0", u"1", u"M1", u"08:30", u"09:25", u"55"}});
    table("ASIGNOMT", strings({"COD", "CODTAREA", "R_UNI_MAT"}), {{u"APO", u"111", u"NS"}});
    solution({{u"JGL", u"1", u"1", u"0", u"MAT", u"", u"ESO1A"},
              {u"JGL", u"0", u"1", u"0", u"MAT"},
              {u"JGL", u"0", u"2", u"0", u"#12", u"#12"},
              {u"JGL", u"1", u"1", u"0", u"APO", u"111"},
              {u"JGL", u"3", u"4", u"0", u"MAT"},
              {u"JGL", u"3", u"5", u"0", u"#7", u"#7"},
              {u"XX", u"1", u"1", u"0", u"MAT"},
              {u"XX", u"2", u"1", u"0", u"MAT"},
              {u"XX", u"0", u"1", u"0", u"MAT"}});
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    ASSERT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
    // Traced: day-0 entries are noted as having no day. APO needs a subject that cannot be found,
    // so it is dropped. Day 3 hours 4 and 5 have no slot: #7 passes with 0 minutes and MAT without
    // slot. MAT for ESO1A lacks both keys, since GRUPOST and ASIGT are empty. ANA has a key but no
    // hours.
    std::vector<std::string> expected = {
        "Avisos:",
        "Profesores sin clave de empleado: su horario no pasa a Raíces: 1",
        "  PROFT, XX: 2 horas en la solución",
        "Horas de la solución sin día, que no pasan a Raíces: 2",
        "  SOLUC, profesor JGL, día 0, hora 1, marco 0, «MAT»",
        "  SOLUC, profesor JGL, día 0, hora 2, marco 0, «#12»",
        "Horas que no se han pasado: 1",
        "  SOLUC, profesor JGL, día 1, hora 1, marco 0, «APO»: su actividad "
        "necesita una materia y no se encuentra la de «APO»",
        "Horas cuyo día y hora no están en DIASHORAST: pasan sin tramo ni horas: 2",
        "  SOLUC, profesor JGL, día 3, hora 5, marco 0, «#7»: actividad no "
        "regular, pasa con 0 minutos",
        "  SOLUC, profesor JGL, día 3, hora 4, marco 0, «MAT»",
        "Horas que pasan a Raíces sin la clave de su grupo o de su materia: 2",
        "  SOLUC, profesor JGL, día 1, hora 1, marco 0, «MAT»: sin la clave del grupo «ESO1A» ni la de la "
        "materia «MAT»",
        "  SOLUC, profesor JGL, día 3, hora 4, marco 0, «MAT»: sin la clave de la materia «MAT»",
        "Profesores sin ninguna hora en la solución: 1",
        "  PROFT, ANA (empleado 102)"};
    const std::vector<std::string>& details = userInterface.completionDetails;
    ASSERT_GE(details.size(), expected.size());
    // Only the tail is compared, since the notes follow the summary lines.
    EXPECT_EQ(
        std::vector<std::string>(details.end() - static_cast<std::ptrdiff_t>(expected.size()), details.end()),
        expected);
    // The summary says what was written; what was left out is among the notes.
    EXPECT_EQ(std::vector<std::string>(details.begin() + 1, details.begin() + 4),
              (std::vector<std::string>{"Profesores con horario: 2", "Horas de horario regular: 2",
                                        "Horas de actividades no regulares: 1"}));
}

TEST(Importacion, OutputFileStandsBesideTheChosenOne)
{
    // The output name is ResultadoQuelvo prefixed to the chosen file's name, in the same folder.
    EXPECT_EQ(Importacion::outputPath("/datos/curso.xml"),
              std::filesystem::path("/datos/ResultadoQuelvocurso.xml"));
}

// The output is written as it is built; it must be byte for byte what libxml2
// writes for the same tree, in the kept declaration's encoding.
TEST_F(ImportTest, OutputIsWhatLibxml2WritesForTheSameTree)
{
    exportedTables();
    // Values holding &, <, a character outside Latin-1, a carriage return and a quote exercise
    // escaping in every encoding tried below.
    teachers({{u"JGL", u"101", u"A&B <€>"}, {u"ANA", u"102", u"x\ry\"z"}});
    solution({{u"JGL", u"1", u"1", u"0", u"#1", u"#Ñ€&"}});
    for (const char* declaration :
         {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<?xml version=\"1.0\"?>",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>",
          "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>",
          "<?xml version=\"1.0\" encoding=\"UTF-32\"?>"}) {
        // Each round writes the declaration, a comment before the root, and a processing
        // instruction after it, then imports that file.
        test::writeBytes(directory / "centro.xml",
                         std::string(declaration) +
                             "\n<!-- antes -->\n<SERVICIO><BLOQUE_DATOS><grupo_datos>"
                             "<dato>2025</dato></grupo_datos></BLOQUE_DATOS></SERVICIO>\n"
                             "<?fin x?>\n");
        userInterface.fileAnswers = {directory / "centro.xml"};
        form.BImportarClick();
        ASSERT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
        const std::string written = test::readBytes(directory / "ResultadoQuelvocentro.xml");
        // Reparsing the written bytes and serialising them again must give the same bytes.
        EXPECT_EQ(XmlDocument::parseText(written, "salida").serialise(), written) << declaration;
        // The trailing processing instruction must survive. It is decoded in the declared
        // encoding, or in UTF-8 when the declaration names none.
        const std::string declared = declaredEncodingOf(declaration);
        EXPECT_NE(decodeAs(written, declared.empty() ? "UTF-8" : declared).find(u"<?fin x?>"),
                  std::u16string::npos);
    }
}

// Á, Í, Ï, Ð and Ý hold in UTF-8 bytes that Windows-1252 leaves undefined. A
// UTF-8 file that declares windows-1252 is read by the time-frame dialog and
// by the import as the export reads it: as its normalised copy.
TEST_F(ImportTest, Utf8FileDeclaredWindows1252IsReadByEveryReader)
{
    const std::string document = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><SERVICIO><BLOQUE_DATOS>"
                                 "<grupo_datos seq=\"A\"><dato>2025/2026</dato></grupo_datos>"
                                 "<grupo_datos seq=\"JORNADAS_ESCOLARES\">"
                                 "<grupo_datos><dato>1</dato><dato>Mañana ÁÍÏÐÝ</dato></grupo_datos>"
                                 "<grupo_datos><dato>2</dato><dato>Tarde</dato></grupo_datos></grupo_datos>"
                                 "</BLOQUE_DATOS></SERVICIO>";
    test::writeBytes(directory / "centro.xml", document);

    // The frame dialog reads the file by itself, and must still get both day codes and the name
    // with those letters intact.
    test::FramesOfFile frameDialog(directory / "centro.xml");
    Plantihoras& frames = frameDialog.logic;
    frames.FormActivate();
    EXPECT_EQ(frames.frameCodes(), (std::vector<std::u16string>{u"1", u"2"}));
    EXPECT_EQ(frames.labelNombre(), u"Mañana ÁÍÏÐÝ");

    exportedTables();
    userInterface.fileAnswers = {directory / "centro.xml"};
    form.BImportarClick();
    ASSERT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
    EXPECT_EQ(form.runResult, 1);
    const std::string output = test::readBytes(directory / "ResultadoQuelvocentro.xml");
    // The output keeps the file's windows-1252 declaration and the year taken from its first
    // section.
    EXPECT_TRUE(output.starts_with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>")) << output;
    EXPECT_NE(output.find("<dato nombre_dato=\"C_ANNO\">2025</dato>"), std::string::npos) << output;
}

// Without a locale of the user's the date is written day first, as in Spain.
TEST(Importacion, DateUnderTheCLocaleIsWrittenTheSpanishWay)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no C locale for dates: the date follows the user's regional settings";
#else
    // The string returned by a query can be overwritten by the next setlocale call, so the name is
    // copied before any switch.
    const char* previous = std::setlocale(LC_TIME, nullptr);
    const std::string kept = previous ? previous : "C";
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        // Locales the system lacks are skipped rather than failed.
        if (std::setlocale(LC_TIME, locale) == nullptr)
            continue;
        // The expected date is taken both before and after the call, so a run that crosses
        // midnight still passes. The trailing space in the format makes the prefix match only a
        // whole date.
        const auto today = [] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char text[32];
            return std::string(text, std::strftime(text, sizeof text, "%d/%m/%Y ", &local));
        };
        const std::string before = today();
        const std::string fecha = toUtf8(currentDateTimeText());
        const std::string after = today();
        EXPECT_TRUE(std::regex_match(fecha, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
            << locale << ": " << fecha;
        EXPECT_TRUE(fecha.starts_with(before) || fecha.starts_with(after)) << fecha;
    }
    // Restores the time locale, so the other tests run under the setting they started with.
    std::setlocale(LC_TIME, kept.c_str());
#endif
}

// The catalogues hold their keys as integers: a course key "06001" finds the
// level of course 6001, and an activity key that is no integer ends the run
// with nothing written.
TEST_F(ImportTest, CatalogueKeysAreLookedUpAsIntegers)
{
    exportedTables();
    teachers({{u"JGL", u"101", u""}});
    slots({{u"11", u"0", u"1", u"M1", u"08:30", u"09:25"}});
    // The course key 06001 in GRUPOST and ASIGT must find level 10 under 6001 in CUR_NIV_C, giving
    // 801.
    table("GRUPOST", strings({"ABREV", "CLAVE", "CLAVECURSO"}), {{u"ESO1A", u"5001", u"06001"}});
    table("ASIGT", strings({"CASIG", "CGRUP", "CLAVE", "CLAVECURSO"}),
          {{u"MAT", u"ESO1A", u"70001", u"06001"}});
    table("ORIGENES_C", {integerField("X_CATORIHOR"), stringField("C_ORIHOR", 20)}, {{u"1", u"LEC"}});
    table("CUR_NIV_C", {integerField("X_OFERTAMATRIG"), integerField("X_NIVCONPAGLEG")}, {{u"6001", u"10"}});
    table("AUTORIZA_C",
          {integerField("X_ORIHORACTETP"), integerField("X_ACTIVIDAD"), integerField("X_CATORIHOR"),
           integerField("X_NIVCONPAGLEG")},
          {{u"801", u"1", u"1", u"10"}});
    solution({{u"JGL", u"1", u"1", u"0", u"MAT", u"", u"ESO1A", u"", u"LEC"}});
    EXPECT_NE(importSection("HORARIOS_REGULARES").find(dato("X_ORIHORACTETP", "801")), std::string::npos);

    // The first run wrote the output. Removing it makes the final existence check show that the
    // failing run wrote nothing.
    std::filesystem::remove(directory / "ResultadoQuelvocentro.xml");
    // TAREA CLASE becomes the activity key looked up in AUTORIZA_C. It is no integer, so the run
    // ends with one error.
    solution({{u"JGL", u"1", u"1", u"0", u"MAT", u"CLASE", u"ESO1A", u"", u"LEC"}});
    userInterface.fileAnswers = {chosen()};
    form.BImportarClick();
    ASSERT_EQ(userInterface.errors.size(), 1u);
    EXPECT_EQ(userInterface.errors[0], "El valor «CLASE» que se busca en el campo «X_ACTIVIDAD» de la tabla "
                                       "«AUTORIZA_C» no es un número entero.");
    EXPECT_FALSE(std::filesystem::exists(directory / "ResultadoQuelvocentro.xml"));
}
