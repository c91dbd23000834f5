// The windows' rules, driven without a window: the course grid's cursor and
// editor, the course dialog's buttons and navigator, the frame list's
// selection and activation. Both window front ends only forward events to
// these classes, so what is checked here is what both windows do.
#include "ScriptedInterface.h"
#include "TestSupport.h"
#include "dialogs/CourseDialog.h"
#include "dialogs/Cursos.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"
#include "formats/dbase/Table.h"
#include "tables/WorkingTables.h"

#include <gtest/gtest.h>

#include <variant>

using namespace pasavel;

namespace {

// One thing the user does in the course grid.
struct Press {
    // Keys come with two flags: the first is Shift and the second Control, as the helpers below
    // pass them.
    KeyPress key;
};
struct Type {
    std::u16string text; // typed into the cell: the first character opens its editor
};
struct Click {
    std::size_t row;
    // This is a grid column index such as CourseGrid::clave, nivel or curso.
    int column;
    // When true, the click is a double click, which opens the cell's editor.
    bool twice = false;
};
using Step = std::variant<Press, Type, Click>;

Step key(Key which)
{
    return Press{{which}};
}
Step shift(Key which)
{
    // This is Shift held and Control not, e.g. Shift+Tab.
    return Press{{which, true, false}};
}
Step control(Key which)
{
    return Press{{which, false, true}};
}

// The cursor and editor state a sequence of steps should leave. lastOutcome defaults to handled,
// so cases that state no outcome expect the last key to be handled by the grid.
struct GridState {
    std::size_t row;
    int column;
    bool editorOpen;
    KeyOutcome lastOutcome = KeyOutcome::handled;
};

class CourseGridTest : public ::testing::Test {
  protected:
    // The number of rows gridKey moves on Page Up and Page Down. With five rows, Page Down from
    // row 0 reaches row 3, and a second Page Down stops at row 4.
    static constexpr std::size_t pageRows = 3;

    // Five courses are made with keys 6001 to 6005 and empty NIVEL and CURSO. firstShown opens the
    // grid over them, so each test starts at row 0 in the level column.
    CourseGridTest()
    {
        tables::CURSOST.create(m_folder.path());
        Table table(m_folder.path(), tables::CURSOST.name);
        for (const char16_t* key : {u"6001", u"6002", u"6003", u"6004", u"6005"}) {
            table.append();
            table.setText("CLAVE", key);
            table.setText("ESTUD", u"Curso " + std::u16string(key));
            table.post();
        }
        table.close();
        m_dialog.firstShown(true);
    }

    // Only the outcome of the last key press is returned; clicks and typing do not change it. A
    // Type step sends its first character, which opens the editor, and then the whole text as the
    // editor's content.
    KeyOutcome run(const std::vector<Step>& steps)
    {
        KeyOutcome outcome = KeyOutcome::handled;
        for (const Step& step : steps) {
            if (const auto* press = std::get_if<Press>(&step)) {
                outcome = m_dialog.gridKey(press->key, pageRows);
            } else if (const auto* typed = std::get_if<Type>(&step)) {
                m_dialog.grid().type(typed->text.front());
                m_dialog.grid().editorTextChanged(typed->text);
            } else {
                const auto& click = std::get<Click>(step);
                m_dialog.grid().click(click.row, click.column, click.twice);
            }
        }
        return outcome;
    }

    GridState state(KeyOutcome outcome) const
    {
        const CourseGrid& grid = m_dialog.grid();
        return {grid.currentRow(), grid.currentColumn(), grid.editorOpen(), outcome};
    }

    // What CURSOST holds once the dialog has closed (as its close box closes
    // it, which checks nothing).
    std::vector<std::u16string> stored(const char* field)
    {
        // Closing first writes what the dialog holds to CURSOST, so the table read next sees the
        // typed values.
        m_dialog.closeBox();
        std::vector<std::u16string> values;
        Table table(m_folder.path(), tables::CURSOST.name);
        for (table.first(); !table.eof(); table.next())
            values.push_back(table.text(field));
        return values;
    }

    test::TemporaryDirectory m_folder;
    test::ScriptedInterface m_answers;
    // Members are built in declaration order. m_cursos uses the folder and answers declared above
    // it, and m_dialog wraps m_cursos. The false flag marks a first showing; the retry test
    // further down passes true and sees the forced exit offered.
    Cursos m_cursos{m_answers, m_folder.path(), tables::CURSOST2, false};
    CourseDialog m_dialog{m_cursos};
};

constexpr int nivel = CourseGrid::nivel;
constexpr int curso = CourseGrid::curso;

struct MoveCase {
    const char* name;
    std::vector<Step> steps;
    GridState expected;
};

// Each MoveCase runs on a fresh fixture with the five rows, starting at row 0 in the level column.
class CourseGridMoves : public CourseGridTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CourseGridMoves, KeysAndClicksMoveTheCursorAsTheGridDoes)
{
    const MoveCase& move = GetParam();
    const GridState actual = state(run(move.steps));
    EXPECT_EQ(actual.row, move.expected.row);
    EXPECT_EQ(actual.column, move.expected.column);
    EXPECT_EQ(actual.editorOpen, move.expected.editorOpen);
    EXPECT_EQ(actual.lastOutcome, move.expected.lastOutcome);
}

// Each case's name becomes the test's name, so names must be unique identifiers. For example,
// EnterGoesOn... goes level to course on row 0, then to row 1's level. Control+End then End
// reaches row 4's course, where Enter stays and Tab returns focusNext.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CourseGridMoves,
    ::testing::Values(
        MoveCase{"EnterGoesOnToTheCourseThenTheNextRowsLevel",
                 {key(Key::enter), key(Key::enter)},
                 {1, nivel, false}},
        MoveCase{"EnterStaysInTheLastCell",
                 {control(Key::end), key(Key::end), key(Key::enter)},
                 {4, curso, false}},
        MoveCase{"TabLeavesFromTheLastCell",
                 {control(Key::end), key(Key::end), key(Key::tab)},
                 {4, curso, false, KeyOutcome::focusNext}},
        MoveCase{"ShiftTabLeavesFromTheFirstCell",
                 {shift(Key::tab)},
                 {0, nivel, false, KeyOutcome::focusPrevious}},
        MoveCase{
            "ShiftTabGoesBackToThePreviousRowsCourse", {key(Key::down), shift(Key::tab)}, {0, curso, false}},
        MoveCase{"ControlTabLeavesFromAnyCell",
                 {key(Key::down), control(Key::tab)},
                 {1, nivel, false, KeyOutcome::focusNext}},
        MoveCase{"ControlShiftTabLeavesBackwards",
                 {Press{{Key::tab, true, true}}},
                 {0, nivel, false, KeyOutcome::focusPrevious}},
        MoveCase{
            "ArrowsMoveByRowAndBetweenTheTwoColumns",
            {key(Key::down), key(Key::down), key(Key::up), key(Key::right), key(Key::left), key(Key::right)},
            {1, curso, false}},
        MoveCase{"UpStopsAtTheFirstRowAndDownAtTheLast",
                 {key(Key::up), key(Key::pageDown), key(Key::pageDown), key(Key::down)},
                 {4, nivel, false}},
        MoveCase{"PageKeysMoveAPageOfRows",
                 {key(Key::pageDown), key(Key::pageUp), key(Key::pageDown)},
                 {3, nivel, false}},
        MoveCase{"HomeAndEndPickTheColumnControlHomeAndEndTheRow",
                 {control(Key::end), key(Key::end), control(Key::home)},
                 {0, curso, false}},
        MoveCase{"AClickInAKeyColumnPicksTheRowOnly",
                 {key(Key::right), Click{3, CourseGrid::clave}},
                 {3, curso, false}},
        MoveCase{"ADoubleClickEditsTheCell", {Click{2, nivel, true}}, {2, nivel, true}},
        MoveCase{"TypingOpensTheEditorAndEnterMovesOn", {Type{u"ES"}, key(Key::enter)}, {0, curso, false}},
        MoveCase{"ArrowsDownAndUpTakeTheEditorsTextAlong", {Type{u"E"}, key(Key::down)}, {1, nivel, false}},
        MoveCase{"LeftAndRightBelongToTheOpenEditor",
                 {Type{u"E"}, key(Key::left)},
                 {0, nivel, true, KeyOutcome::notHandled}},
        MoveCase{"EscapeClosesTheEditorAndStays", {key(Key::f2), key(Key::escape)}, {0, nivel, false}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST_F(CourseGridTest, WhatIsTypedReachesTheRecordCutToTheFieldAndEscapeDropsIt)
{
    // "ESOBACH" is cut to the level's 5 characters and "12345" to the course's 3. The final Escape
    // only closes the editor on row 1, dropping "BCT" and leaving the dialog open.
    run({Type{u"ESOBACH"}, key(Key::tab), Type{u"12345"}, key(Key::enter), Type{u"BCT"}, key(Key::escape)});
    EXPECT_FALSE(m_dialog.finished());
    EXPECT_EQ(stored("NIVEL"), (std::vector<std::u16string>{u"ESOBA", u"", u"", u"", u""}));
    EXPECT_EQ(stored("CURSO"), (std::vector<std::u16string>{u"123", u"", u"", u"", u""}));
}

TEST_F(CourseGridTest, F2EditsTheValueAsItIsWithItsTextSelected)
{
    run({Type{u"ESO"}, key(Key::enter), key(Key::left), key(Key::f2)});
    EXPECT_TRUE(m_dialog.grid().editorOpen());
    EXPECT_TRUE(m_dialog.grid().editorSelectsAll());
    EXPECT_EQ(m_dialog.grid().editorText(), u"ESO");
    // These are the cell lengths the typing is cut to in the test above.
    EXPECT_EQ(m_dialog.grid().maxLength(nivel), 5U);
    EXPECT_EQ(m_dialog.grid().maxLength(curso), 3U);
}

TEST_F(CourseGridTest, EscapeWithoutAnEditorClosesAsTheCloseBoxKeepingWhatWasTyped)
{
    // The second Enter leaves the course column for row 1, with the editor closed, so this Escape
    // acts as the close box: no check, no message, and both values kept.
    run({Type{u"ESO"}, key(Key::enter), Type{u"1"}, key(Key::enter), key(Key::escape)});
    EXPECT_TRUE(m_dialog.finished());
    EXPECT_FALSE(m_cursos.checkFailed);
    EXPECT_TRUE(m_cursos.closingMark.empty());
    EXPECT_TRUE(m_answers.messages.empty());
    EXPECT_EQ(stored("NIVEL").front(), u"ESO");
    EXPECT_EQ(stored("CURSO").front(), u"1");
}

TEST_F(CourseGridTest, ControlEnterPressesOkWhichChecksTheCourses)
{
    // Rows 1 to 4 and row 0's course are empty, so the check fails, shows one message, and offers
    // the incidents and the forced exit.
    run({Type{u"ESO"}, control(Key::enter)});
    EXPECT_TRUE(m_dialog.finished());
    EXPECT_TRUE(m_cursos.checkFailed);
    EXPECT_EQ(m_answers.messages, (std::vector<std::string>{"¡Atención! Falta algún Dato"}));
    EXPECT_TRUE(m_dialog.incidentsVisible());
    EXPECT_TRUE(m_dialog.forcedExitVisible());
}

TEST_F(CourseGridTest, ACompleteGridStoresItsCodingsThroughOk)
{
    // Each run fills one row, and its last Enter moves to the next row's level. char16_t(u'1' +
    // row) gives the courses "1" to "5".
    for (int row = 0; row < 5; ++row)
        run({Type{u"ESO"}, key(Key::enter), Type{std::u16string(1, char16_t(u'1' + row))}, key(Key::enter)});
    m_dialog.okClick();
    EXPECT_TRUE(m_dialog.finished());
    EXPECT_FALSE(m_cursos.checkFailed);
    Table codings(m_folder.path(), tables::CURSOST2.name);
    EXPECT_EQ(codings.recordCount(), 5U);
    codings.last();
    EXPECT_EQ(codings.text("CURSO"), u"5");
}

TEST_F(CourseGridTest, TheFocusLeavingTheGridPostsTheRecordAndAColumnChangeHidesTheForcedExit)
{
    test::ScriptedInterface answers;
    // A retried dialog starts editing with the forced exit shown. Enter moves to the course
    // column, which hides it.
    Cursos retried(answers, m_folder.path(), tables::CURSOST2, true);
    CourseDialog dialog(retried);
    dialog.firstShown(true);
    EXPECT_TRUE(retried.isEditing());
    EXPECT_TRUE(dialog.forcedExitVisible());
    dialog.gridKey({Key::enter}, pageRows);
    EXPECT_FALSE(dialog.forcedExitVisible());
    dialog.grid().focusLeft();
    EXPECT_FALSE(retried.isEditing());
    // When focus leaves, row 0's mark changes from editing to current; it changes back when focus
    // returns. Other rows have no mark.
    EXPECT_EQ(dialog.grid().recordMark(0), layout::courseDialog::currentRecordMark);
    dialog.grid().focusEntered();
    EXPECT_EQ(dialog.grid().recordMark(0), layout::courseDialog::editingRecordMark);
    EXPECT_TRUE(dialog.grid().recordMark(1).empty());
}

struct NavigatorCase {
    const char* name;
    std::vector<NavigatorButton> pressed;
    std::size_t row;
    bool editing;
    std::vector<NavigatorButton> enabled;
};

class NavigatorButtons : public CourseGridTest, public ::testing::WithParamInterface<NavigatorCase> {};

TEST_P(NavigatorButtons, EnableWhatMakesSenseWhereTheTableStands)
{
    using enum NavigatorButton;
    const NavigatorCase& navigatorCase = GetParam();
    // The record is posted first, so the editing state checked below comes only from the buttons
    // pressed.
    m_dialog.grid().focusLeft();
    for (NavigatorButton button : navigatorCase.pressed)
        m_dialog.pressNavigator(button);
    EXPECT_EQ(m_dialog.grid().currentRow(), navigatorCase.row);
    EXPECT_EQ(m_cursos.isEditing(), navigatorCase.editing);
    std::vector<NavigatorButton> enabled;
    // This walks every button by index, from 0 up to navigatorButtonCount.
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        if (m_dialog.navigatorEnabled(static_cast<NavigatorButton>(index)))
            enabled.push_back(static_cast<NavigatorButton>(index));
    }
    EXPECT_EQ(enabled, navigatorCase.enabled);
}

using enum NavigatorButton;
// At row 0, first, backTen and prior are off. At row 4, next, forwardTen and last are off. post
// and cancel are on only while editing. forwardTen from row 0 stops at row 4. last then prior
// lands on row 3. Presses on disabled buttons change nothing.
INSTANTIATE_TEST_SUITE_P(
    Presses, NavigatorButtons,
    ::testing::Values(
        NavigatorCase{"AtTheFirstRecord", {}, 0, false, {next, forwardTen, last, edit, refresh}},
        NavigatorCase{"InTheMiddle",
                      {next, next},
                      2,
                      false,
                      {first, backTen, prior, next, forwardTen, last, edit, refresh}},
        NavigatorCase{
            "TenRecordsStopAtTheLast", {forwardTen}, 4, false, {first, backTen, prior, edit, refresh}},
        NavigatorCase{"Editing",
                      {last, prior, edit},
                      3,
                      true,
                      {first, backTen, prior, next, forwardTen, last, post, cancel, refresh}},
        NavigatorCase{"PostEndsTheEdit", {edit, post}, 0, false, {next, forwardTen, last, edit, refresh}},
        NavigatorCase{
            "ButtonsThatAreOffDoNothing", {prior, post}, 0, false, {next, forwardTen, last, edit, refresh}}),
    [](const ::testing::TestParamInfo<NavigatorCase>& info) { return info.param.name; });

TEST_F(CourseGridTest, NavigatorCancelDropsTheRecordsChangesAndTakesTheEditorsTextFirst)
{
    // The open editor's "9" is taken into the record first, and then cancel drops all of the
    // record's unposted changes, including the level "ESO".
    run({Type{u"ESO"}, key(Key::enter), Type{u"9"}});
    m_dialog.pressNavigator(NavigatorButton::cancel);
    EXPECT_FALSE(m_dialog.grid().editorOpen());
    EXPECT_EQ(stored("NIVEL").front(), u"");
    EXPECT_EQ(stored("CURSO").front(), u"");
}

TEST_F(CourseGridTest, AClosedDialogEnablesNothingAndDoesNothing)
{
    // The forced exit sets the closing mark to "fuera" and empties the grid. After that, okClick
    // does nothing, so no check runs.
    m_dialog.forcedExitClick();
    EXPECT_TRUE(m_dialog.finished());
    EXPECT_EQ(m_cursos.closingMark, u"fuera");
    EXPECT_FALSE(m_dialog.buttonsEnabled());
    for (std::size_t index = 0; index < navigatorButtonCount; ++index)
        EXPECT_FALSE(m_dialog.navigatorEnabled(static_cast<NavigatorButton>(index)));
    EXPECT_EQ(m_dialog.grid().rowCount(), 0U);
    m_dialog.okClick();
    EXPECT_FALSE(m_cursos.checkFailed);
}

TEST(CourseDialogTest, TheCloseBoxBeforeTheTableOpensClosesWithoutAnyCheck)
{
    // CURSOST exists but firstShown is never called, so the buttons are off and the close box
    // closes without making CURSOST2.
    test::TemporaryDirectory folder;
    tables::CURSOST.create(folder.path());
    test::ScriptedInterface answers;
    Cursos cursos(answers, folder.path(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    EXPECT_FALSE(dialog.buttonsEnabled());
    dialog.closeBox();
    EXPECT_TRUE(dialog.finished());
    EXPECT_FALSE(cursos.checkFailed);
    EXPECT_TRUE(cursos.closingMark.empty());
    EXPECT_FALSE(Table::exists(folder.path(), tables::CURSOST2.name));
}

TEST(CourseDialogTest, AFailureOfTheLogicFinishesTheDialogAndReachesTheCaller)
{
    // firstShown finishes the dialog when the logic fails. rethrowFailure hands that failure to
    // the caller.
    test::TemporaryDirectory folder; // no CURSOST: opening it fails
    test::ScriptedInterface answers;
    Cursos cursos(answers, folder.path(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    dialog.firstShown(true);
    EXPECT_TRUE(dialog.finished());
    EXPECT_FALSE(dialog.buttonsEnabled());
    EXPECT_THROW(dialog.rethrowFailure(), std::exception);
}

// The time-frame dialog over a document with three frames.
class FrameDialogTest : public ::testing::Test {
  protected:
    // shown fills the frame list once. Later fills come only from the activation handling tested
    // below.
    FrameDialogTest() { m_dialog.shown(); }

    static std::filesystem::path written(const std::filesystem::path& document)
    {
        // The document has three JORNADAS_ESCOLARES frames and two TRAMOS_HORARIOS rows. The tests
        // expect only 08:00 listed for the first frame.
        test::writeBytes(document, R"(<?xml version="1.0" encoding="UTF-8"?><SERVICIO><BLOQUE_DATOS>
<grupo_datos seq="JORNADAS_ESCOLARES">
<grupo_datos><dato>1</dato><dato>Mañana</dato><dato>01/09</dato><dato>30/06</dato></grupo_datos>
<grupo_datos><dato>2</dato><dato>Tarde</dato><dato>02/09</dato><dato>29/06</dato></grupo_datos>
<grupo_datos><dato>3</dato><dato>Noche</dato><dato>03/09</dato><dato>28/06</dato></grupo_datos>
</grupo_datos>
<grupo_datos seq="TRAMOS_HORARIOS">
<grupo_datos><dato>1</dato><dato>08:00</dato><dato>480</dato><dato>540</dato><dato>1</dato></grupo_datos>
<grupo_datos><dato>2</dato><dato>16:00</dato><dato>960</dato><dato>1020</dato><dato>2</dato></grupo_datos>
</grupo_datos></BLOQUE_DATOS></SERVICIO>)");
        return document;
    }

    std::vector<bool> selection() const
    {
        return {m_dialog.isSelected(0), m_dialog.isSelected(1), m_dialog.isSelected(2)};
    }

    test::TemporaryDirectory m_folder;
    // This is initialised from m_folder and must stay declared after it. m_logic refers into
    // m_framesOfFile, and m_dialog uses both.
    std::filesystem::path m_document = written(m_folder / "centro.xml");
    test::ScriptedInterface m_answers;
    test::FramesOfFile m_framesOfFile{m_document};
    Plantihoras& m_logic = m_framesOfFile.logic;
    FrameDialog m_dialog{m_logic, m_answers};
};

TEST_F(FrameDialogTest, ShownItListsTheFramesWithNothingSelectedAndTheFirstShown)
{
    EXPECT_EQ(m_dialog.frameCount(), 3U);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(m_dialog.caret(), 0);
    EXPECT_EQ(m_logic.labelNombre(), u"Mañana");
    EXPECT_EQ(m_logic.hourTexts(), (std::vector<std::u16string>{u"08:00"}));
    EXPECT_FALSE(m_dialog.hintIsProblem());
}

TEST_F(FrameDialogTest, ClicksSelectOneAddOrRemoveWithControlAndARangeWithShift)
{
    // A plain click selects one frame, and Control toggles one. The frame shown follows the last
    // frame clicked, even when that click deselects it. Shift selects the range from the last
    // plainly clicked frame, 0 to 1 here.
    m_dialog.click(2, false, false);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
    m_dialog.click(0, true, false);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(m_logic.labelNombre(), u"Mañana");
    m_dialog.click(2, true, false); // deselected, and still the frame shown
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(m_logic.labelNombre(), u"Noche");
    m_dialog.click(0, false, false);
    m_dialog.click(1, false, true);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, false}));
    m_dialog.continueClick();
    EXPECT_TRUE(m_logic.resultMH);
    // Each selected frame's number is padded to ten characters: "1" plus nine spaces, then "2"
    // plus nine spaces.
    EXPECT_EQ(m_logic.resultado, u"1         2         ");
}

TEST_F(FrameDialogTest, TheKeyboardMovesSelectsAndAddsFrames)
{
    // Down moves the caret and the frame shown but selects nothing. Space toggles the frame under
    // the caret.
    EXPECT_EQ(m_dialog.framesKey({Key::down}), KeyOutcome::handled);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(m_logic.labelNombre(), u"Tarde");
    m_dialog.framesKey({Key::space});
    m_dialog.framesKey({Key::down});
    m_dialog.framesKey({Key::space});
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(m_dialog.caret(), 2);
    m_dialog.framesKey({Key::space});
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false}));
    m_dialog.framesKey({Key::end});
    m_dialog.framesKey({Key::home, true, false}); // Shift: the range from the entry last picked
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, true}));
    // Tab is left to the window, which moves focus on.
    EXPECT_EQ(m_dialog.framesKey({Key::tab}), KeyOutcome::notHandled);
    m_dialog.escape(); // as the close box: validated
    EXPECT_FALSE(m_logic.resultMH);
    EXPECT_TRUE(m_dialog.finished());
    EXPECT_EQ(m_answers.messages.size(), 1U);
}

TEST_F(FrameDialogTest, OnlyAReturnFromAnotherWindowOfTheProgramStartsTheChoiceAfresh)
{
    m_dialog.click(1, false, false);
    const unsigned filled = m_dialog.framesFilled();
    // Going to help or to another application keeps the list and its selection. Only a return from
    // another window of this program fills the list again and clears the selection.
    for (ActivationTarget kept : {ActivationTarget::help, ActivationTarget::elsewhere}) {
        m_dialog.deactivated(kept);
        m_dialog.activated();
        EXPECT_EQ(m_dialog.framesFilled(), filled);
        EXPECT_TRUE(m_dialog.isSelected(1));
    }
    m_dialog.deactivated(ActivationTarget::thisProgram);
    m_dialog.activated();
    EXPECT_EQ(m_dialog.framesFilled(), filled + 1);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
}

TEST(FrameDialogProblemTest, WithNothingToChooseTheHintSaysWhyAndClosingEndsTheExport)
{
    test::TemporaryDirectory folder;
    const std::filesystem::path document = folder / "uno.xml";
    // The document has no frames, so the hint reports the problem, and the close box abandons the
    // export without a message.
    test::writeBytes(document, "<SERVICIO><BLOQUE_DATOS/></SERVICIO>");
    test::ScriptedInterface answers;
    test::FramesOfFile framesOfFile(document);
    Plantihoras& logic = framesOfFile.logic;
    FrameDialog dialog(logic, answers);
    dialog.shown();
    EXPECT_TRUE(dialog.hintIsProblem());
    EXPECT_NE(dialog.selectionHint().find(u"Pulse «Continuar» para terminar la exportación."),
              std::u16string::npos);
    dialog.closeBox();
    EXPECT_TRUE(logic.abandoned());
    EXPECT_TRUE(answers.messages.empty());
}

} // namespace
