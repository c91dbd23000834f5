/*
 * Tests the course export step. Each test loads a document's CURSOS_DEL_CENTRO section through the
 * fixture and queues scripts that act as the user in each showing of the course dialog. It then
 * calls CrearCursos and reads back the CURSOST and CURSOST2 tables and whatever messages and
 * questions the scripted interface recorded. runCrearCursos fixes the order: load, then scripts,
 * then export. A test that runs the export again must reload the document or reassign the script
 * itself.
 */
#include "dialogs/Cursos.h"
#include "ExportFixture.h"
#include "base/Error.h"

using namespace pasavel;
using test::Xml;

namespace {

class CursosTest : public test::ExportFixture {
  protected:
    // The expected CURSOST rows below read "1ESO" for the padded " 1ESO ", so keys come out
    // trimmed. The one-column {"solo"} entry never shows up, which leaves three courses.
    const std::string courses =
        Xml::section("CURSOS_DEL_CENTRO",
                     {{" 1ESO ", "1º de E.S.O."}, {"2ESO", "2º de E.S.O."}, {"solo"}, {"1BCT", "1º Bach."}});

    using Script = std::function<void(Cursos&)>;

    // Types a level and course number for each listed row, as in the grid.
    static Script typeAndConfirm(std::vector<std::pair<std::u16string, std::u16string>> codings)
    {
        // The lambda captures the codings by value, so the script can run long after this call
        // returns. Rows are visited in CURSOST order. ColEnter moves from the level column to the
        // course column before the course is typed, and okClick runs the check that stores the
        // codings.
        return [codings](Cursos& dialog) {
            dialog.CursosTDBGridEnter();
            for (std::size_t row = 0; row < codings.size(); ++row) {
                dialog.moveTo(row);
                dialog.setNivel(codings[row].first);
                dialog.CursosTDBGridColEnter();
                dialog.setCurso(codings[row].second);
            }
            dialog.CursosTDBGridExit();
            dialog.okClick();
        };
    }

    void runCrearCursos(std::vector<Script> showings)
    {
        load({courses});
        // Each script is used by one showing of the dialog, so two scripts allow the dialog to be
        // shown a second time after a failed check.
        userInterface.courseDialogScript.assign(showings.begin(), showings.end());
        exportacion.CrearCursos();
    }
};

} // namespace

TEST_F(CursosTest, CoursesAreListedAndTheTypedCodingsKept)
{
    // The level " ESO" keeps its leading space in both tables: unlike keys, typed codings are
    // stored exactly as typed.
    runCrearCursos({typeAndConfirm({{u"ESO", u"1"}, {u" ESO", u"2"}, {u"BCT", u"1"}})});
    EXPECT_EQ(columns("CURSOST", {"CLAVE", "ESTUD", "NIVEL", "CURSO", "ABREV", "TURNO"}),
              (std::vector<std::vector<std::u16string>>{{u"1ESO", u"1º de E.S.O.", u"ESO", u"1", u"", u""},
                                                        {u"2ESO", u"2º de E.S.O.", u" ESO", u"2", u"", u""},
                                                        {u"1BCT", u"1º Bach.", u"BCT", u"1", u"", u""}}));
    EXPECT_EQ(columns("CURSOST2", {"CLAVE", "NIVEL", "CURSO"}),
              (std::vector<std::vector<std::u16string>>{
                  {u"1ESO", u"ESO", u"1"}, {u"2ESO", u" ESO", u"2"}, {u"1BCT", u"BCT", u"1"}}));
    // A check that passes shows the dialog once, sets no retry flag and asks nothing.
    EXPECT_EQ(userInterface.courseDialogShowings, 1);
    EXPECT_FALSE(exportacion.shownAgain);
    EXPECT_TRUE(userInterface.questions.empty());
}

TEST_F(CursosTest, AGapShowsTheDialogAgainWithTheForcedExit)
{
    // This starts as true so that the assertion further down can only pass if the script really
    // ran and read false on the first showing.
    bool forcedExitOfferedAtFirst = true;
    bool forcedExitOfferedAgain = false;
    bool incidentsShown = false;
    runCrearCursos({[&](Cursos& dialog) {
                        forcedExitOfferedAtFirst = dialog.forcedExitVisible();
                        // Two rows lack data (a blank level and an empty course), so the check
                        // fails and the second script gets its turn.
                        typeAndConfirm({{u"ESO", u"1"}, {u"   ", u"2"}, {u"BCT", u""}})(dialog);
                        incidentsShown = dialog.incidentsVisible() && dialog.forcedExitVisible();
                    },
                    [&](Cursos& dialog) {
                        forcedExitOfferedAgain = dialog.forcedExitVisible();
                        // A column change hides the forced exit that the second showing offered.
                        dialog.CursosTDBGridColEnter();
                        EXPECT_FALSE(dialog.forcedExitVisible());
                        typeAndConfirm({{u"ESO", u"1"}, {u"ESO", u"2"}, {u"BCT", u"1"}})(dialog);
                    }});
    EXPECT_FALSE(forcedExitOfferedAtFirst);
    EXPECT_TRUE(incidentsShown);
    EXPECT_TRUE(forcedExitOfferedAgain);
    EXPECT_TRUE(exportacion.shownAgain) << "the retry flag stays set for the rest of the run";
    // The first gap stops the walk: one message, however many gaps.
    EXPECT_EQ(userInterface.messages, std::vector<std::string>{"¡Atención! Falta algún Dato"});
    // The second, complete confirmation stores all three codings.
    EXPECT_EQ(columns("CURSOST2", {"CLAVE"}).size(), 3u);
    EXPECT_FALSE(exportacion.forcedExit());
}

TEST_F(CursosTest, ForcedExitEndsTheRunAndStoresNothing)
{
    // The first script leaves row 0's course empty, which fails the check. The second script takes
    // the forced exit, so CURSOST2 is never written.
    runCrearCursos({typeAndConfirm({{u"ESO", u""}}), [](Cursos& dialog) { dialog.forcedExitClick(); }});
    EXPECT_TRUE(exportacion.forcedExit());
    EXPECT_FALSE(Table::exists(vtemp(), "CURSOST2"));
}

TEST_F(CursosTest, CloseBoxKeepsWhatWasTypedWithoutCheckingOrStoring)
{
    runCrearCursos({[](Cursos& dialog) {
        dialog.CursosTDBGridEnter();
        dialog.setNivel(u"ESO");
        // The close box skips the check, so the half-typed level stays in CURSOST while CURSOST2
        // is not made.
        dialog.closeBox();
    }});
    EXPECT_EQ(columns("CURSOST", {"NIVEL"})[0][0], u"ESO");
    EXPECT_FALSE(Table::exists(vtemp(), "CURSOST2"));
    EXPECT_FALSE(exportacion.forcedExit());
}

TEST_F(CursosTest, EarlierCodingsAreRecoveredOrDiscarded)
{
    runCrearCursos({typeAndConfirm({{u"ESO", u"1"}, {u"ESO", u"2"}, {u"BCT", u"1"}})});

    // OK: known keys take their earlier codings; a new course stays blank.
    const std::string withNewCourse =
        Xml::section("CURSOS_DEL_CENTRO", {{"1ESO", "1º"}, {"3ESO", "3º"}, {"1BCT", "Bach"}});
    load({withNewCourse});
    std::vector<std::vector<std::u16string>> shown;
    // This answers yes to the one question about recovering the earlier codings.
    userInterface.questionAnswers = {true};
    userInterface.courseDialogScript = {[&](Cursos& dialog) {
        for (std::size_t row = 0; row < dialog.rowCount(); ++row)
            shown.push_back({dialog.course(row).clave, dialog.course(row).nivel, dialog.course(row).curso});
        dialog.closeBox();
    }};
    exportacion.CrearCursos();
    EXPECT_EQ(userInterface.questions.size(), 1u);
    EXPECT_NE(userInterface.questions[0].find("¿Quiere recuperar las codificaciones"), std::string::npos);
    // 1ESO and 1BCT take their levels and courses from the first run. 3ESO had no earlier coding
    // and stays blank.
    EXPECT_EQ(shown, (std::vector<std::vector<std::u16string>>{
                         {u"1ESO", u"ESO", u"1"}, {u"3ESO", u"", u""}, {u"1BCT", u"BCT", u"1"}}));

    // Cancel deletes CURSOST2; the next confirmed dialog makes it afresh.
    load({withNewCourse});
    // Answering no deletes CURSOST2, so row 0 shows no level even though 1ESO was coded before.
    userInterface.questionAnswers = {false};
    userInterface.courseDialogScript = {[](Cursos& dialog) {
        EXPECT_EQ(dialog.course(0).nivel, u"");
        dialog.closeBox();
    }};
    exportacion.CrearCursos();
    EXPECT_FALSE(Table::exists(vtemp(), "CURSOST2"));
    // With no CURSOST2 left there is nothing to recover, so this run just stores the new codings
    // for the three courses.
    userInterface.courseDialogScript = {typeAndConfirm({{u"E", u"1"}, {u"E", u"3"}, {u"B", u"1"}})};
    exportacion.CrearCursos();
    EXPECT_EQ(columns("CURSOST2", {"CLAVE", "NIVEL"}),
              (std::vector<std::vector<std::u16string>>{{u"1ESO", u"E"}, {u"3ESO", u"E"}, {u"1BCT", u"B"}}));
}

// Codings kept in a CURSOST2 that was cut short are taken over as far as
// the file goes, and the user is told what it lacks.
TEST_F(CursosTest, ACutTableOfCodingsIsSaidAndReadAsFarAsItGoes)
{
    runCrearCursos({typeAndConfirm({{u"ESO", u"1"}, {u"ESO", u"2"}, {u"BCT", u"1"}})});
    const auto file = Table::filePath(vtemp(), "CURSOST2");
    const std::string bytes = test::readBytes(file);
    // Dropping the last 20 bytes cuts the final record, leaving two whole records out of three.
    test::writeBytes(file, bytes.substr(0, bytes.size() - 20));

    load({courses});
    std::vector<std::u16string> levels;
    userInterface.courseDialogScript = {[&](Cursos& dialog) {
        for (std::size_t row = 0; row < dialog.rowCount(); ++row)
            levels.push_back(dialog.course(row).nivel);
        dialog.closeBox();
    }};
    exportacion.CrearCursos();
    // 1BCT's coding was in the lost record, so its level is blank. The message gives the path and
    // the count of complete records.
    EXPECT_EQ(levels, (std::vector<std::u16string>{u"ESO", u"ESO", u""}));
    EXPECT_EQ(userInterface.messages,
              std::vector<std::string>{"La tabla «CURSOST2» está cortada (" + file.string() +
                                       "): su último registro está incompleto; se leen solo sus 2 registros "
                                       "completos."});
}

TEST_F(CursosTest, EmptyCourseListPassesAtOnce)
{
    // With no courses loaded, the export still creates an empty CURSOST2 and reports nothing.
    load({});
    exportacion.CrearCursos();
    EXPECT_TRUE(rows("CURSOST").empty());
    EXPECT_TRUE(Table::exists(vtemp(), "CURSOST2"));
    EXPECT_TRUE(rows("CURSOST2").empty());
    EXPECT_TRUE(userInterface.messages.empty());
}

TEST_F(CursosTest, TenRecordMovesStopAtTheEndsAndRefreshPostsTheEdit)
{
    // With three courses, moveBy(10) from row 0 stops at row 2 and moveBy(-10) stops at row 0.
    // Moving posts the level typed on row 1, and refresh posts "BCT", so the later cancel has
    // nothing left to drop.
    runCrearCursos({[](Cursos& dialog) {
        dialog.moveBy(10);
        EXPECT_EQ(dialog.currentRow(), 2u);
        dialog.moveBy(-1);
        EXPECT_EQ(dialog.currentRow(), 1u);
        dialog.setNivel(u"ESO");
        dialog.moveBy(-10);
        EXPECT_EQ(dialog.currentRow(), 0u);
        EXPECT_FALSE(dialog.isEditing()) << "moving posts the edit";
        dialog.setNivel(u"BCT");
        dialog.refresh();
        EXPECT_FALSE(dialog.isEditing());
        dialog.cancel();
        EXPECT_EQ(dialog.course(0).nivel, u"BCT");
        EXPECT_EQ(dialog.course(1).nivel, u"ESO");
        dialog.closeBox();
    }});
}
