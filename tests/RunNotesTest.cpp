/*
 * Checks what an export notes about the data it cuts, changes or leaves out, and how those notes
 * are shown. Each case builds a minimal document plus extra sections and exports it through the
 * fixture, with the course dialog closed. It then compares every note kind with the case's
 * expectations, and any kind a case does not list must count zero. Two more tests check how notes
 * become lines: a run with nothing to report, and the cap on examples. A last test checks that the
 * completion dialog and the log end with those lines.
 */
#include "base/RunNotes.h"
#include "StepsFixture.h"

using namespace pasavel;
using test::Materias;
using test::Xml;

namespace {

// What one note kind should show: the count of all its events, and the example texts kept for it,
// in the order they were noted.
struct Expected {
    NoteKind kind;
    std::size_t count;
    std::vector<std::string> examples;
};

// One export run of the table test; frameCode is passed to document(), so the base frame and its
// slot M1 both carry it.
struct Case {
    std::string description;
    std::vector<std::string> sections; // besides the school year, the frame and its slot
    std::vector<Expected> notes;       // every other kind: none
    std::string frameCode = "M";
};

// Runs whole exports on the shared steps fixture, so the run's notes must be reset between runs.
class RunNotesTest : public test::StepsFixture {
  protected:
    // The smallest document an export completes with, and more.
    std::vector<std::string> document(const std::vector<std::string>& more,
                                      const std::string& frameCode = "M")
    {
        // The frame and slot M1 share frameCode, so a frame code that is too long is cut in M1 as
        // well as in any added slot, as the twelve-character case expects.
        std::vector<std::string> sections = {
            Xml::valueSection("ANNO_ACADEMICO", {"2025", "15/09/2025", "22/06/2026"}),
            Xml::valueSection("CENTRO", {}),
            Xml::section("JORNADAS_ESCOLARES", {{frameCode, "Mañana", "15/09/2025", "22/06/2026"}}),
            Xml::section("TRAMOS_HORARIOS", {{"M1", "1ª hora", "510", "565", frameCode}}),
        };
        // Added sections come after the base ones; in the expectations, an added TRAMOS_HORARIOS
        // record is numbered 2, after M1.
        sections.insert(sections.end(), more.begin(), more.end());
        return sections;
    }

    void exportDocument(const std::vector<std::string>& sections)
    {
        loadFromFile(sections);
        // The courses keep the levels they have: none.
        userInterface.courseDialogScript = {[](Cursos& dialog) { dialog.closeBox(); }};
        ASSERT_TRUE(exportacion.run());
    }
};

// Renders the kept examples of one kind into the strings the expectations hold.
std::vector<std::string> exampleTexts(const RunNotes& notes, NoteKind kind)
{
    std::vector<std::string> texts;
    for (const Note& note : notes.examples(kind))
        texts.push_back(noteExampleText(note));
    return texts;
}

void expectNotes(const RunNotes& notes, const std::vector<Expected>& expected)
{
    // Visits every kind by casting the indexes 0 to noteKindCount-1, so a kind nobody expects is
    // still checked.
    for (std::size_t index = 0; index < noteKindCount; ++index) {
        const auto kind = static_cast<NoteKind>(index);
        SCOPED_TRACE(noteKindTitle(kind));
        // If a kind appears twice in the expectations, only its first entry is used.
        const auto found = std::find_if(expected.begin(), expected.end(),
                                        [&](const Expected& each) { return each.kind == kind; });
        if (found == expected.end()) {
            // An unexpected kind must count zero, and on failure its example texts are printed to
            // show what was noted.
            EXPECT_EQ(notes.count(kind), 0u) << testing::PrintToString(exampleTexts(notes, kind));
            continue;
        }
        EXPECT_EQ(notes.count(kind), found->count);
        // Examples are compared as an ordered list, so the order in which steps add notes is part
        // of the test.
        EXPECT_EQ(exampleTexts(notes, kind), found->examples);
    }
}

// Eighty characters push the surname past both the field width and the sixty characters an example
// shows. The trailing Ć is cut away with them, which is why the case expects a cut and no
// replacement.
const std::string longPart(80, 'x');
// What an example shows of a long value: its first 60 characters.
const std::string shownOfLongName = "Ana Ruiz " + std::string(51, 'x') + "…";

} // namespace

// Each event is noted once, where it happens, whichever step meets it again
// (MATERIAS is read by two steps, the slots once for every day of the week).
TEST_F(RunNotesTest, EveryEventOfTheExportIsNotedOnceWithItsPlaceAndKey)
{
    // Each case lists only the kinds it should raise; every other kind must stay at zero.
    const Case cases[] = {
        {"records with fewer than two values, in every section",
         {Materias::section({"<grupo_datos><dato>1ESO</dato></grupo_datos>"}),
          Xml::section("EMPLEADOS", {{"101"}, {"102", "01/09/2010", "Lengua", "Ana", "Ruiz", "Gil"}}),
          Xml::section("TRAMOS_HORARIOS", {{"M9"}}), Xml::section("ORIGENES", {{}})},
         {{NoteKind::recordSkipped,
           4,
           {"MATERIAS, registro 1 (1ESO)", "EMPLEADOS, registro 1 (101)", "TRAMOS_HORARIOS, registro 2 (M9)",
            "ORIGENES, registro 1"}}}},
        {"values longer than their fields, a frame code of twelve characters among them",
         // A character the code page lacks only in what is cut away is no replacement.
         {Xml::section("EMPLEADOS", {{"101", "01/09/2010", "Lengua", "Ana", "Ruiz", longPart + "Ć"}}),
          Xml::section("TRAMOS_HORARIOS", {{"M2", "Segunda hora larga", "565", "620", "MANANA-LARGA"}}),
          Xml::section("ORIGENES", {{"1", "CONCIERTO-EDUCATIVO-LARGO", "Concierto"}})},
         {{NoteKind::valueCut,
           5,
           {"PROFT.NOMBRE, 101: «" + shownOfLongName + "» → «" + shownOfLongName + "»",
            "DIASHORAST.MARCOXML, M1: «MANANA-LARGA» → «MANANA-LAR»",
            "DIASHORAST.MARCOXML, M2: «MANANA-LARGA» → «MANANA-LAR»",
            "DIASHORAST.TEXTOHOR, M2: «Segunda hora larga» → «Segunda hora la»",
            "ORIGENES_C.C_ORIHOR, 1: «CONCIERTO-EDUCATIVO-LARGO» → «CONCIERTO-EDUCATIVO-»"}}},
         "MANANA-LARGA"},
        {"characters the tables' code page lacks",
         {Xml::section("EMPLEADOS", {{"101", "", "", "Ćosić", "Nguyễn", "中"}}),
          Xml::section("DEPENDENCIAS", {{"A1", "Aula Ő"}})},
         {{NoteKind::characterReplaced,
           2,
           {"PROFT.NOMBRE, 101: «Ćosić Nguyễn 中» → «Cosic Nguyen ?»",
            "AULAT.NOMBRE, A1: «Aula Ő» → «Aula O»"}}}},
        {"two room keys alike in their first ten characters",
         {Xml::section("DEPENDENCIAS",
                       {{"AULA-INFORMATICA-1", "Informática 1"}, {"AULA-INFORMATICA-2", "Informática 2"}})},
         {{NoteKind::valueCut,
           4,
           {"AULAT.DEPCENTRO, AULA-INFORMATICA-1: «AULA-INFORMATICA-1» → «AULA-INFOR»",
            "AULAT.ABREV, AULA-INFORMATICA-1: «AULA-INFORMATICA-1» → «AULA-INFOR»",
            "AULAT.DEPCENTRO, AULA-INFORMATICA-2: «AULA-INFORMATICA-2» → «AULA-INFOR»",
            "AULAT.ABREV, AULA-INFORMATICA-2: «AULA-INFORMATICA-2» → «AULA-INFOR»"}},
          {NoteKind::keysMerged,
           1,
           {"AULAT.ABREV: «AULA-INFORMATICA-2» y «AULA-INFORMATICA-1» quedan en «AULA-INFOR»"}}}},
        {"a course key of twelve characters: its groups and subjects find no course",
         {Xml::section("CURSOS_DEL_CENTRO", {{"123456789012", "Curso de clave larga"}}),
          Xml::section("UNIDADES", {{"55", "1A", "123456789012"}}),
          Materias::section({Materias::record("123456789012", "Lengua", "L1")})},
         {{NoteKind::valueCut,
           2,
           {"CURSOST.CLAVE, 123456789012: «123456789012» → «1234567890»",
            "GRUPOST.CLAVECURSO, 55: «123456789012» → «1234567890»"}},
          {NoteKind::courseNotFound, 1, {"GRUPOST, unidad 55, curso «123456789012»"}},
          {NoteKind::subjectWithoutGroups, 1, {"ASIGT, materia L1 (Lengua), curso «123456789012»"}}}},
        {"a teacher without an employee key",
         {Xml::section("EMPLEADOS", {{"", "", "", "Ana", "Ruiz", "Gil"}})},
         {{NoteKind::teacherWithoutEmployeeKey, 1, {"PROFT, ARG (Ana Ruiz Gil)"}}}},
        {"a slot of a frame not chosen",
         {Xml::section("TRAMOS_HORARIOS", {{"T1", "1ª tarde", "960", "1015", "T"}})},
         {{NoteKind::slotOfFrameNotChosen, 1, {"TRAMOS_HORARIOS, T1 (1ª tarde), marco «T»"}}}},
        {"a subject without a name",
         {Materias::section({Materias::record("1ESO", "", "M1")})},
         {{NoteKind::subjectWithoutName, 1, {"MATERIAS, registro 1 (M1)"}}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        // Notes build up across runs on the same fixture, so they are cleared before each case.
        exportacion.notes() = {};
        exportDocument(document(testCase.sections, testCase.frameCode));
        expectNotes(exportacion.notes(), testCase.notes);
    }
}

TEST_F(RunNotesTest, ARunWithNothingToTellSaysSoInOneLine)
{
    // Valid records in two sections that can produce notes, so a clean result is not just the
    // result of empty input.
    exportDocument(
        document({Xml::section("EMPLEADOS", {{"101", "01/09/2010", "Lengua", "Ana", "Ruiz", "Gil"}}),
                  Xml::section("DEPENDENCIAS", {{"A1", "Aula 1"}})}));
    EXPECT_TRUE(exportacion.notes().empty());
    // An empty set of notes still yields exactly one line that says so.
    EXPECT_EQ(noteLines(exportacion.notes()),
              std::vector<std::string>{
                  "No hay nada que avisar: no se ha recortado, cambiado ni dejado fuera ningún dato."});
}

// A kind that happens more often than its examples are kept: all are counted.
TEST(RunNotes, LinesCountEveryEventAndShowTheFirstExamples)
{
    // Twelve events of one kind, more than the ten examples the expected lines show.
    RunNotes notes;
    for (int number = 1; number <= 12; ++number)
        notes.add({NoteKind::recordSkipped, "EMPLEADOS", "registro " + std::to_string(number), {}, {}});
    // The literal is split after \x01 because a hex escape takes every following hex digit, so
    // "9\x0100" would read as a single character.
    notes.add({NoteKind::controlCharacterRemoved,
               "SOLUC.AULA",
               "registro 2",
               {},
               "9\x01"
               "00"});
    // Each kind gives a heading with its full count, then its examples indented by two spaces,
    // with "…" after the tenth when more occurred.
    std::vector<std::string> expected = {"Registros del documento saltados por tener menos de dos datos: 12"};
    for (int number = 1; number <= 10; ++number)
        expected.push_back("  EMPLEADOS, registro " + std::to_string(number));
    expected.push_back("  …");
    expected.push_back("Valores de los que se han quitado caracteres de control: 1");
    expected.push_back("  SOLUC.AULA, registro 2: 9?00");
    EXPECT_EQ(noteLines(notes), expected);
}

// The window's "Proceso finalizado" and the record of runs end with the
// run's notes, after what the run wrote.
TEST_F(RunNotesTest, TheCompletionDetailsAndTheRecordOfRunsEndWithTheNotes)
{
    const std::filesystem::path chosen = directory / "centro.xml";
    // A teacher without an employee key produces a warning. The same teacher with key 101 produces
    // the one nothing-to-report line, so both outcomes are checked at the end of the details.
    for (const auto& [teacher, warnings] :
         {std::pair{std::vector<std::string>{"", "", "", "Ana", "Ruiz", "Gil"},
                    std::vector<std::string>{
                        "Avisos:", "Profesores sin clave de empleado: su horario no pasa a Raíces: 1",
                        "  PROFT, ARG (Ana Ruiz Gil)"}},
          std::pair{std::vector<std::string>{"101", "", "", "Ana", "Ruiz", "Gil"},
                    std::vector<std::string>{"Avisos:",
                                             "No hay nada que avisar: no se ha recortado, cambiado ni "
                                             "dejado fuera ningún dato."}}}) {
        // The log is removed so that the search below matches only this iteration's run, not the
        // one before it.
        std::filesystem::remove(form.paths().logFile);
        test::writeBytes(chosen, Xml::document(document({Xml::section("EMPLEADOS", {teacher})})));
        userInterface.fileAnswers = {chosen};
        // The click takes the chosen file from fileAnswers and runs the whole export, ending in
        // showCompletion.
        form.BExportarClick();
        ASSERT_TRUE(userInterface.errors.empty()) << userInterface.errors.at(0);
        EXPECT_EQ(userInterface.messages.back(), "Proceso finalizado");
        const std::vector<std::string>& details = userInterface.completionDetails;
        // The details must hold more than the warnings, because they open with the working-tables
        // line.
        ASSERT_GT(details.size(), warnings.size());
        EXPECT_TRUE(details.front().starts_with("Tablas de trabajo en")) << details.front();
        // Only the tail is compared: the last warnings.size() lines must be exactly the notes.
        EXPECT_EQ(std::vector<std::string>(details.end() - static_cast<std::ptrdiff_t>(warnings.size()),
                                           details.end()),
                  warnings);
        // In the log, each line of the notes is indented by two spaces and is followed directly by
        // the "Proceso finalizado" line.
        std::string recorded;
        for (const std::string& line : warnings)
            recorded += "  " + line + "\n";
        EXPECT_NE(test::readBytes(form.paths().logFile).find(recorded + "  Proceso finalizado\n"),
                  std::string::npos)
            << test::readBytes(form.paths().logFile);
    }
}
