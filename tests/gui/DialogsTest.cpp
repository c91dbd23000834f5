// The Qt windows on the offscreen platform: that each is built as its layout
// declares, and that events reach the dialogs' logic and its state reaches the
// screen. What the events do is the logic's, tested in the core tests; here a
// session through each dialog's widgets must end where the logic says.
#include "../ScriptedInterface.h"
#include "../TestSupport.h"
#include "DialogDriver.h"
#include "base/Error.h"
#include "dialogs/CourseDialog.h"
#include "dialogs/Cursos.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/Plantihoras.h"
#include "dialogs/WindowLayouts.h"
#include "formats/dbase/Table.h"
#include "gui-qt/CursosGrid.h"
#include "gui-qt/GradientPanel.h"
#include "gui-qt/HelpWindow.h"
#include "gui-qt/RecordNavigator.h"
#include "gui-qt/TControlCursos.h"
#include "gui-qt/TMForm.h"
#include "gui-qt/TPlantillas.h"
#include "gui-qt/WindowLook.h"
#include "tables/WorkingTables.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace pasavel;
using test::clickCell;
using test::clickEntry;
using test::pressKey;
using test::typeInto;

namespace {

using Courses = std::vector<std::pair<std::string, std::string>>; // CLAVE, ESTUD
// Column positions of the grid's level and course cells, taken from CourseGrid so that the model
// indexes built below use the same numbers as the dialog's logic.
constexpr int nivel = CourseGrid::nivel;
constexpr int curso = CourseGrid::curso;

// Looks a widget up by its object name and type anywhere under the window; a miss aborts the whole
// run with qFatal, so callers dereference the result without a check. The name is printed with a
// length because a string_view need not end in a null.
template <typename Widget> Widget* child(QWidget& window, std::string_view name)
{
    auto* found = window.findChild<Widget*>(toQString(name));
    if (found == nullptr)
        qFatal("no widget named %.*s", static_cast<int>(name.size()), name.data());
    return found;
}

// A document with three time frames; frame 3 has no hour slots.
const std::string threeFrames =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SERVICIO><BLOQUE_DATOS>"
    "<grupo_datos seq=\"JORNADAS_ESCOLARES\">"
    "<grupo_datos><dato>1</dato><dato>Mañana</dato><dato>01/09/2025</dato>"
    "<dato>30/06/2026</dato></grupo_datos>"
    "<grupo_datos><dato>2</dato><dato>Tarde</dato><dato>02/09/2025</dato>"
    "<dato>29/06/2026</dato></grupo_datos>"
    "<grupo_datos><dato>3</dato><dato>Noche</dato><dato>03/09/2025</dato>"
    "<dato>28/06/2026</dato></grupo_datos></grupo_datos>"
    "<grupo_datos seq=\"TRAMOS_HORARIOS\">"
    "<grupo_datos><dato>a</dato><dato>1ª hora</dato><dato>480</dato><dato>540</dato>"
    "<dato>1</dato></grupo_datos>"
    "<grupo_datos><dato>b</dato><dato>Tarde 1ª</dato><dato>900</dato><dato>960</dato>"
    "<dato>2</dato></grupo_datos>"
    "<grupo_datos><dato>c</dato><dato>2ª hora</dato><dato>540</dato><dato>600</dato>"
    "<dato>1</dato></grupo_datos></grupo_datos>"
    "</BLOQUE_DATOS></SERVICIO>";

// Checks a window against its layout: caption, size, place, and each panel,
// label and button. Returns what differs, empty when nothing does.
QStringList differencesFromLayout(QWidget& window, const layout::Window& look)
{
    // Every mismatch is collected rather than stopping at the first, so comparing the result with
    // an empty QStringList shows all that differs in a single failure message.
    QStringList differences;
    const auto expect = [&](bool same, const QString& what) {
        if (!same)
            differences << what;
    };
    expect(window.windowTitle() == toQString(look.caption), "caption");
    expect(window.size() == QSize(look.clientWidth, look.clientHeight), "size");
    // Equal minimum and maximum sizes mean the window cannot be resized.
    expect(window.minimumSize() == window.maximumSize(), "fixed size");
    for (const layout::Panel& panelLook : look.panels) {
        auto* panel = child<GradientPanel>(window, panelLook.name);
        expect(panel->geometry() ==
                   QRect(panelLook.box.left, panelLook.box.top, panelLook.box.width, panelLook.box.height),
               "panel " + toQString(panelLook.name));
        expect(panel->startColor() == toQColor(panelLook.start) &&
                   panel->middleColor() == toQColor(panelLook.middle) &&
                   panel->endColor() == toQColor(panelLook.end),
               "gradient of " + toQString(panelLook.name));
    }
    for (const layout::Label& labelLook : look.labels) {
        const QString name = toQString(labelLook.name);
        auto* label = child<QLabel>(window, labelLook.name);
        // The layout names a label's panel by its index in look.panels, so the label's parent must
        // be the panel with that index.
        expect(label->parentWidget()->objectName() == toQString(look.panels[labelLook.panel].name),
               name + " panel");
        expect(label->pos() == QPoint(labelLook.box.left, labelLook.box.top), name + " place");
        // A width of zero in the layout is skipped; only a nonzero width is compared.
        if (labelLook.box.width != 0)
            expect(label->width() == labelLook.box.width, name + " width");
        expect(label->font().bold() == labelLook.font.bold &&
                   label->font().italic() == labelLook.font.italic &&
                   label->font().underline() == labelLook.font.underlined,
               name + " font");
        // As with width, zero points leave the font size unchecked.
        if (labelLook.font.points != 0)
            expect(label->font().pointSize() == labelLook.font.points, name + " size");
        expect(label->palette().color(QPalette::WindowText) == toQColor(labelLook.colour), name + " colour");
        // The background is optional. When the layout gives one, the label must also fill its
        // background, since a palette Window colour is only painted when autoFillBackground is on.
        if (labelLook.background)
            expect(label->autoFillBackground() &&
                       label->palette().color(QPalette::Window) == toQColor(*labelLook.background),
                   name + " background");
        // A wrapped text fits its box.
        expect(!label->wordWrap() || label->heightForWidth(label->width()) <= label->height(),
               name + " fits");
    }
    for (const layout::Button& buttonLook : look.buttons) {
        const QString name = toQString(buttonLook.name);
        auto* button = child<QPushButton>(window, buttonLook.name);
        expect(button->geometry() == QRect(buttonLook.box.left, buttonLook.box.top, buttonLook.box.width,
                                           buttonLook.box.height),
               name + " geometry");
        expect(button->text() == toQString(buttonLook.text), name + " text");
        // The icon must be null exactly when the layout says plain: a plain button with a glyph
        // fails, and so does any other kind without one.
        expect(button->icon().isNull() == (buttonLook.kind == layout::ButtonKind::plain), name + " glyph");
        expect(button->font().bold() == buttonLook.font.bold, name + " font");
    }
    return differences;
}

// Centred within two pixels of Manhattan distance, so an off-by-one from integer centres on both
// axes (1 + 1 = 2) still passes, while 2 + 1 = 3 fails.
bool centred(const QWidget& window)
{
    return (window.geometry().center() - window.screen()->availableGeometry().center()).manhattanLength() <=
           2;
}

} // namespace

// Each private slot is one Qt Test case; init runs before each and cleanup after, so every case
// starts with an empty folder and fresh scripted answers.
class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // Gives each case its own temporary folder with a VTEMP subfolder and new scripted answers, so
    // tables written by one case are never seen by the next.
    void init();
    void cleanup();

    void windowsAreBuiltAsTheirLayoutsSay();
    void gridShowsTheLogicsRowsInItsColours();
    void courseDialogWorkedByTheKeyboardEndsWhereTheLogicSays();
    void courseDialogWorkedByTheMouseEndsWhereTheLogicSays();
    void theKeyboardGoesFromTheGridToTheButtonsAndEscapeIsTheCloseBox();
    void checkShowsIncidentsBehindItsMessage();
    void earlierCodingsAreAskedForAboveTheDialog();
    void failureOfTheLogicClosesTheWindowAndReachesTheCaller();

    void frameDialogWorkedByTheMouseAndTheKeyboard();
    void onlyAnotherWindowOfTheProgramStartsTheChoiceAfresh();
    void noValidChoiceIsExplainedAndEndsTheExport();

  private:
    // The working folder that init creates and where the course tables are written and read.
    std::filesystem::path vtemp() const { return m_folder->path() / "VTEMP"; }
    void writeCursost(const Courses& courses);
    // Returns the given fields of every record in file order, one inner vector per record, for
    // comparison with expected rows.
    std::vector<std::vector<std::u16string>> tableColumns(const char* table,
                                                          const std::vector<const char*>& fields);
    // The course dialog over CURSOST, shown and past FormShow.
    std::unique_ptr<TControlCursos> showCourseWindow(CourseDialog& dialog);
    std::unique_ptr<TPlantillas> showFrameWindow(FrameDialog& dialog);
    std::filesystem::path writeThreeFrames();

    // Replaced in init and released in cleanup, once per case.
    std::unique_ptr<test::TemporaryDirectory> m_folder;
    // Stands in for the program's window wherever the logic takes an interface; a case that
    // expects no message checks that its messages stay empty.
    std::unique_ptr<test::ScriptedInterface> m_answers;
};

void DialogsTest::init()
{
    m_folder = std::make_unique<test::TemporaryDirectory>();
    std::filesystem::create_directory(vtemp());
    m_answers = std::make_unique<test::ScriptedInterface>();
}

void DialogsTest::cleanup()
{
    m_answers.reset();
    m_folder.reset();
}

void DialogsTest::writeCursost(const Courses& courses)
{
    // Creates CURSOST afresh, so it only ever holds the rows passed in. Keys are widened byte by
    // byte, so only ASCII keys come out as written; the studies are decoded from UTF-8 through
    // QString, so a text such as "1º" keeps its character.
    tables::CURSOST.create(vtemp());
    Table table(vtemp(), tables::CURSOST.name);
    for (const auto& [clave, estud] : courses) {
        table.append();
        table.setText("CLAVE", std::u16string(clave.begin(), clave.end()));
        table.setText("ESTUD", QString::fromStdString(estud).toStdU16String());
        // Each appended record is posted before the next append.
        table.post();
    }
    // Closed before returning, so the dialog's FormShow opens a finished file.
    table.close();
}

// Opens the named table fresh in VTEMP, so it reads what the dialog wrote to disk.
std::vector<std::vector<std::u16string>> DialogsTest::tableColumns(const char* name,
                                                                   const std::vector<const char*>& fields)
{
    std::vector<std::vector<std::u16string>> rows;
    Table table(vtemp(), name);
    for (table.first(); !table.eof(); table.next()) {
        std::vector<std::u16string> row;
        for (const char* field : fields)
            row.push_back(table.text(field));
        rows.push_back(row);
    }
    return rows;
}

std::unique_ptr<TControlCursos> DialogsTest::showCourseWindow(CourseDialog& dialog)
{
    // Shown and made active by hand, because the offscreen platform activates no window by itself.
    // The wait sits in a lambda because QTRY_VERIFY returns on failure and so can only be used in
    // a function returning void. It also stops on finished(), so a FormShow that fails ends the
    // wait instead of running into the timeout.
    auto window = std::make_unique<TControlCursos>(dialog);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Ready once FormShow has opened CURSOST.
    [&] { QTRY_VERIFY(dialog.tableOpen() || dialog.finished()); }();
    return window;
}

std::unique_ptr<TPlantillas> DialogsTest::showFrameWindow(FrameDialog& dialog)
{
    auto window = std::make_unique<TPlantillas>(dialog);
    window->show();
    QApplication::setActiveWindow(window.get());
    // Ready once frames are listed; a document with nothing to choose lists none, so the hint
    // flagging a problem ends the wait too.
    [&] { QTRY_VERIFY(dialog.framesFilled() > 0 || dialog.hintIsProblem()); }();
    return window;
}

std::filesystem::path DialogsTest::writeThreeFrames()
{
    // Written into the case's own folder, so it goes away with the folder in cleanup.
    const std::filesystem::path document = m_folder->path() / "centro.xml";
    test::writeBytes(document, threeFrames);
    return document;
}

void DialogsTest::windowsAreBuiltAsTheirLayoutsSay()
{
    // An empty CURSOST is enough for the dialog to open and lay out its window.
    writeCursost({});
    Cursos cursos(*m_answers, vtemp(), tables::CURSOST2, true);
    CourseDialog courseDialog(cursos);
    const auto courseWindow = showCourseWindow(courseDialog);
    QCOMPARE(differencesFromLayout(*courseWindow, layout::courseDialog::window), QStringList());
    QVERIFY(centred(*courseWindow));
    // The grid and the navigator are not panels, labels or buttons of the layout, so their boxes
    // are compared here, one at a time.
    const auto& courses = layout::courseDialog::gridBox;
    QCOMPARE(child<CursosGrid>(*courseWindow, layout::courseDialog::gridName)->geometry(),
             QRect(courses.left, courses.top, courses.width, courses.height));
    auto* navigator = child<RecordNavigator>(*courseWindow, layout::courseDialog::navigatorName);
    const auto& bar = layout::courseDialog::navigatorBox;
    QCOMPARE(navigator->geometry(), QRect(bar.left, bar.top, bar.width, bar.height));
    // Every navigator button must take no focus, which is what lets Tab in the keyboard case skip
    // from the OK button to the forced exit and back to the grid without stopping on them.
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        const auto& buttonLook = layout::courseDialog::navigatorButtons[index];
        QToolButton* button = navigator->button(static_cast<NavigatorButton>(index));
        QCOMPARE(button->objectName(), toQString(buttonLook.name));
        QCOMPARE(button->toolTip(), toQString(buttonLook.hint));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    const std::filesystem::path document = writeThreeFrames();
    test::FramesOfFile framesOfFile(document);
    Plantihoras& plantihoras = framesOfFile.logic;
    FrameDialog frameDialog(plantihoras, *m_answers);
    const auto frameWindow = showFrameWindow(frameDialog);
    QCOMPARE(differencesFromLayout(*frameWindow, layout::frameDialog::window), QStringList());
    QVERIFY(centred(*frameWindow));
    // The combo box starts hidden; it only matters once a frame is chosen.
    QVERIFY(!child<QComboBox>(*frameWindow, layout::frameDialog::comboName)->isVisible());
    // The frame window offers a close box but neither minimise nor maximise.
    const Qt::WindowFlags flags = frameWindow->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint));

    const std::filesystem::path program = m_folder->path() / "programa";
    std::filesystem::create_directories(program);
    // The main window gets every path under the case's folder, with the program folder created
    // first.
    TMForm mainWindow(readCommandLine({}), ProgramPaths{vtemp(), program, program / "M.DBF", {}, {}});
    mainWindow.show();
    QCOMPARE(differencesFromLayout(mainWindow, layout::mainWindow::window), QStringList());
    QVERIFY(centred(mainWindow));
}

void DialogsTest::gridShowsTheLogicsRowsInItsColours()
{
    writeCursost({{"6001", "1º de E.S.O."}, {"6002", "2º de E.S.O."}, {"6003", "3º de E.S.O."}});
    Cursos cursos(*m_answers, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    const auto window = showCourseWindow(dialog);
    auto* grid = child<CursosGrid>(*window, layout::courseDialog::gridName);
    QAbstractItemModel* model = grid->model();
    // One grid row per CURSOST record, three here.
    QCOMPARE(model->rowCount(), 3);
    for (std::size_t column = 0; column < CourseGrid::columnCount; ++column)
        QCOMPARE(model->headerData(static_cast<int>(column), Qt::Horizontal).toString(),
                 toQString(layout::courseDialog::gridColumns[column].title));
    QCOMPARE(model->index(1, CourseGrid::estud).data().toString(), QStringLiteral("2º de E.S.O."));
    // The row header shows whatever the logic gives as the record mark of row 0.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), toQString(dialog.grid().recordMark(0)));
    QCOMPARE(grid->palette().color(QPalette::Base), toQColor(layout::courseDialog::gridBackground));
    QCOMPARE(grid->palette().color(QPalette::AlternateBase),
             toQColor(layout::courseDialog::gridAlternateRow));
    // The title background is set through a style sheet, so it is found by its colour name inside
    // the sheet.
    QVERIFY(grid->styleSheet().contains(toQColor(layout::courseDialog::gridTitleBackground).name()));
    // The columns fill the grid: the key and the studies never scroll away.
    QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
    // The grid opens on the level cell of the first row, the first cell a person types into.
    QCOMPARE(grid->currentIndex(), model->index(0, nivel));
}

void DialogsTest::courseDialogWorkedByTheKeyboardEndsWhereTheLogicSays()
{
    // Typing trace: "ESOBACH" in row 0's level is stored as its first five letters, "ESOBA";
    // Return moves to its course, "1"; Tab reaches row 1's level, " ESO"; Tab reaches its course,
    // where "9" is typed and dropped by Escape.
    writeCursost({{"1ESO", "1º"}, {"2ESO", "2º"}, {"1BCT", "1º Bach."}});
    Cursos cursos(*m_answers, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    const auto window = showCourseWindow(dialog);
    auto* grid = child<CursosGrid>(*window, layout::courseDialog::gridName);
    // Typed cell after cell; the level is cut to what the field keeps, an
    // edit dropped with Escape, a value edited with F2.
    typeInto(window.get(), "ESOBACH");
    pressKey(window.get(), Qt::Key_Return);
    typeInto(window.get(), "1");
    pressKey(window.get(), Qt::Key_Tab);
    typeInto(window.get(), " ESO");
    pressKey(window.get(), Qt::Key_Tab);
    typeInto(window.get(), "9");
    pressKey(window.get(), Qt::Key_Escape);
    // Escape while editing drops only the edit: the cell stays current and the window stays open,
    // unlike Escape outside an editor.
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, curso));
    QVERIFY(window->isVisible());
    // "2" goes into row 1's course; Down moves to row 2 and Home to its level, "BCT"; Return moves
    // to its course, "1"; Up twice and Left return to row 0's level, where F2 opens the editor for
    // "ESO".
    typeInto(window.get(), "2");
    pressKey(window.get(), Qt::Key_Down);
    pressKey(window.get(), Qt::Key_Home);
    typeInto(window.get(), "BCT");
    pressKey(window.get(), Qt::Key_Return);
    typeInto(window.get(), "1");
    pressKey(window.get(), Qt::Key_Up);
    pressKey(window.get(), Qt::Key_Up);
    pressKey(window.get(), Qt::Key_Left);
    pressKey(window.get(), Qt::Key_F2);
    typeInto(window.get(), "ESO");
    // With the editor still open, the model holds the committed "ESOBA".
    QCOMPARE(grid->model()->index(0, nivel).data().toString(), QStringLiteral("ESOBA"));
    // Ctrl+Return ends the dialog with the editor open, and its "ESO" is the value stored for row
    // 0.
    pressKey(window.get(), Qt::Key_Return, Qt::ControlModifier);

    QVERIFY(dialog.finished());
    QVERIFY(!window->isVisible());
    QVERIFY(!cursos.checkFailed);
    const std::vector<std::vector<std::u16string>> codings = {
        {u"1ESO", u"ESO", u"1"}, {u"2ESO", u" ESO", u"2"}, {u"1BCT", u"BCT", u"1"}};
    // After finishing, CURSOST and CURSOST2 hold the same three codings.
    QCOMPARE(tableColumns("CURSOST", {"CLAVE", "NIVEL", "CURSO"}), codings);
    QCOMPARE(tableColumns("CURSOST2", {"CLAVE", "NIVEL", "CURSO"}), codings);
}

void DialogsTest::courseDialogWorkedByTheMouseEndsWhereTheLogicSays()
{
    writeCursost({{"1ESO", "1º"}, {"2ESO", "2º"}, {"3ESO", "3º"}});
    Cursos cursos(*m_answers, vtemp(), tables::CURSOST2, true);
    CourseDialog dialog(cursos);
    const auto window = showCourseWindow(dialog);
    auto* grid = child<CursosGrid>(*window, layout::courseDialog::gridName);
    auto* navigator = child<RecordNavigator>(*window, layout::courseDialog::navigatorName);
    // Compares each navigator button's enabled state with the logic's answer for that button.
    const auto enabledAsTheLogicSays = [&] {
        for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
            const auto which = static_cast<NavigatorButton>(index);
            if (navigator->button(which)->isEnabled() != dialog.navigatorEnabled(which))
                return false;
        }
        return true;
    };
    QVERIFY(enabledAsTheLogicSays());
    // The last-record button moves the grid to row 2 of three.
    QTest::mouseClick(navigator->button(NavigatorButton::last), Qt::LeftButton);
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(enabledAsTheLogicSays());
    // A click in a key column picks the row only; a double click edits.
    clickCell(grid, 1, CourseGrid::clave);
    // A click on the key column of row 1 leaves the current cell on that row's level column.
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, nivel));
    // The double click lands on row 1's course cell and opens its editor there.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(1, curso)).center());
    QVERIFY(dialog.grid().editorOpen());
    typeInto(window.get(), "7");
    QVERIFY(!dialog.forcedExitVisible()); // the column changed
    // The post button commits the typed "7" and leaves editing.
    QTest::mouseClick(navigator->button(NavigatorButton::post), Qt::LeftButton);
    QVERIFY(!cursos.isEditing());
    QCOMPARE(cursos.course(1).curso, u"7");
    window->close(); // the close box
    QVERIFY(dialog.finished());
    QVERIFY(!cursos.checkFailed);
    // Closing through the close box leaves no closing mark and shows no message.
    QVERIFY(cursos.closingMark.empty());
    QVERIFY(m_answers->messages.empty());
}

void DialogsTest::theKeyboardGoesFromTheGridToTheButtonsAndEscapeIsTheCloseBox()
{
    writeCursost({{"1ESO", "1º"}});
    Cursos cursos(*m_answers, vtemp(), tables::CURSOST2, true);
    CourseDialog dialog(cursos);
    const auto window = showCourseWindow(dialog);
    auto* grid = child<CursosGrid>(*window, layout::courseDialog::gridName);
    // The grid holds the focus when the window opens.
    QVERIFY(grid->hasFocus());
    // Ctrl+Tab leaves the grid; a plain Tab inside it moves between cells, as in the keyboard
    // case.
    pressKey(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(*window, layout::courseDialog::okButton));
    pressKey(window.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             child<QPushButton>(*window, layout::courseDialog::forcedExitButton));
    pressKey(window.get(), Qt::Key_Tab);
    // The focus cycle is grid, OK, forced exit, then grid again.
    QCOMPARE(QApplication::focusWidget(), grid);
    // Leaving and coming back posted and took up the record again.
    QVERIFY(cursos.isEditing());
    // Backtab goes the other way, from the grid back to the forced exit button.
    pressKey(window.get(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(),
             child<QPushButton>(*window, layout::courseDialog::forcedExitButton));
    // Escape with a button focused closes the dialog as the close box does, with no closing mark.
    pressKey(window.get(), Qt::Key_Escape);
    QVERIFY(dialog.finished());
    QVERIFY(!window->isVisible());
    QVERIFY(cursos.closingMark.empty());
}

void DialogsTest::checkShowsIncidentsBehindItsMessage()
{
    writeCursost({{"1ESO", "1º"}, {"2ESO", "2º"}});
    const std::filesystem::path program = m_folder->path() / "programa";
    std::filesystem::create_directories(program);
    TMForm mainWindow(readCommandLine({}), ProgramPaths{vtemp(), program, program / "M.DBF", {}, {}});
    QStringList seen;
    // The main window is the interface here, so real message boxes come up and the step below has
    // to answer them.
    Cursos cursos(mainWindow, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    const auto window = showCourseWindow(dialog);
    // One step records the box's text, or the window title if it is no message box, then which
    // incident widgets of the course window are visible at that moment, then presses OK.
    test::ModalSteps steps({[&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        seen << (box != nullptr ? box->text() : modal->windowTitle());
        for (std::string_view name :
             {layout::courseDialog::incidentsTitle, layout::courseDialog::incidentsText}) {
            if (child<QWidget>(*window, name)->isVisible())
                seen << toQString(name);
        }
        if (box != nullptr)
            box->button(QMessageBox::Ok)->click();
        return true;
    }});
    // The click on OK starts the check; the modal box it raises is handled by the step while the
    // click is still running.
    QTest::mouseClick(child<QPushButton>(*window, layout::courseDialog::okButton), Qt::LeftButton);
    QVERIFY(steps.finished());
    QVERIFY(!window->isVisible());
    QVERIFY(cursos.checkFailed);
    // The message first, then both incident widgets already visible behind it.
    QCOMPARE(seen, QStringList({"¡Atención! Falta algún Dato", "Label3", "Label2"}));
}

void DialogsTest::earlierCodingsAreAskedForAboveTheDialog()
{
    writeCursost({{"1ESO", "1º"}, {"NUEVO", "Nuevo"}});
    // CURSOST2 starts as a copy of CURSOST with the first record's level then set, so it holds a
    // coding for row 0 only.
    std::filesystem::copy_file(Table::filePath(vtemp(), "CURSOST"), vtemp() / "CURSOST2.DBF");
    {
        Table earlier(vtemp(), "CURSOST2");
        earlier.first();
        earlier.edit();
        earlier.setText("NIVEL", u"ESO");
        earlier.post();
        earlier.close();
    }
    const std::filesystem::path program = m_folder->path() / "programa";
    std::filesystem::create_directories(program);
    TMForm mainWindow(readCommandLine({}), ProgramPaths{vtemp(), program, program / "M.DBF", {}, {}});
    QStringList question;
    // The course window is itself application modal, so it is the first modal widget the poll
    // sees; returning false leaves the step to be tried again until the question box is on top.
    test::ModalSteps steps({[&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false; // the course window comes first, the question above it
        question << box->windowTitle();
        if (box->icon() == QMessageBox::Warning && box->button(QMessageBox::Cancel) != nullptr)
            question << "warning, OK and Cancel";
        box->button(QMessageBox::Ok)->click();
        return true;
    }});
    Cursos cursos(mainWindow, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    TControlCursos window(dialog);
    // Shown modal without exec, so this function goes on to wait for the step while the window is
    // up.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QTRY_VERIFY(steps.finished());
    QTRY_VERIFY(dialog.tableOpen());
    QCOMPARE(question, QStringList({"Recuperación de Niveles y Cursos importados anteriormente",
                                    "warning, OK and Cancel"}));
    QAbstractItemModel* model = child<CursosGrid>(window, layout::courseDialog::gridName)->model();
    // Row 0 takes the level from CURSOST2 and row 1 stays blank, as it was in the copy.
    QCOMPARE(model->index(0, nivel).data().toString(), QStringLiteral("ESO"));
    QCOMPARE(model->index(1, nivel).data().toString(), QString());
    window.close();
}

void DialogsTest::failureOfTheLogicClosesTheWindowAndReachesTheCaller()
{
    // No CURSOST to open: FormShow fails inside the modal loop.
    Cursos cursos(*m_answers, vtemp(), tables::CURSOST2, false);
    CourseDialog dialog(cursos);
    TControlCursos window(dialog);
    // A guard: if the failure does not close the window, this reject ends exec after five seconds.
    QTimer::singleShot(5000, &window, &QDialog::reject); // should the failure not close it
    QElapsedTimer shown;
    shown.start();
    window.exec();
    // Less than five seconds proves the failure, not the guard, closed the window.
    QVERIFY(shown.elapsed() < 5000);
    // The Error raised inside the modal loop is kept and only reaches the caller through
    // rethrowFailure.
    QVERIFY_THROWS_EXCEPTION(Error, dialog.rethrowFailure());
    // FormShow failed before any check ran, so no check is marked as failed.
    QVERIFY(!cursos.checkFailed);
}

void DialogsTest::frameDialogWorkedByTheMouseAndTheKeyboard()
{
    test::FramesOfFile framesOfFile(writeThreeFrames());
    Plantihoras& logic = framesOfFile.logic;
    FrameDialog dialog(logic, *m_answers);
    const auto window = showFrameWindow(dialog);
    auto* frames = child<QListWidget>(*window, layout::frameDialog::framesListName);
    auto* hours = child<QListWidget>(*window, layout::frameDialog::hoursListName);
    // Whether each list row is shown selected, in row order.
    const auto shownSelection = [&] {
        QList<bool> selected;
        for (int row = 0; row < frames->count(); ++row)
            selected << frames->item(row)->isSelected();
        return selected;
    };
    QCOMPARE(frames->count(), 3);
    QCOMPARE(shownSelection(), QList<bool>({false, false, false}));
    // Before any click the hours list already holds two entries.
    QCOMPARE(hours->count(), 2);

    // Click row 2, Ctrl-click row 0 to add it, then Ctrl-click row 2 to remove it: only row 0
    // stays selected, yet the name and hours follow row 2, the last entry clicked, which has no
    // slots.
    clickEntry(frames, 2);
    clickEntry(frames, 0, Qt::ControlModifier);
    clickEntry(frames, 2, Qt::ControlModifier);
    QCOMPARE(shownSelection(), QList<bool>({true, false, false}));
    QCOMPARE(child<QLabel>(*window, layout::frameDialog::frameName)->text(), QStringLiteral("Noche"));
    QCOMPARE(hours->count(), 0); // a frame without slots
    // Shift-click from the anchor at row 2 to row 1 selects rows 1 and 2 and clears row 0.
    clickEntry(frames, 1, Qt::ShiftModifier);
    QCOMPARE(shownSelection(), QList<bool>({false, true, true}));

    // The keyboard alone: move, add, remove.
    frames->setFocus();
    // The current row is 1, so Space deselects it; Home moves to row 0 and Space selects it,
    // leaving rows 0 and 2.
    pressKey(window.get(), Qt::Key_Space);
    pressKey(window.get(), Qt::Key_Home);
    pressKey(window.get(), Qt::Key_Space);
    QCOMPARE(shownSelection(), QList<bool>({true, false, true}));
    QCOMPARE(frames->currentRow(), 0);
    QCOMPARE(child<QLabel>(*window, layout::frameDialog::firstDate)->text(), QStringLiteral("01/09/2025"));
    QCOMPARE(child<QComboBox>(*window, layout::frameDialog::comboName)->currentText(), QStringLiteral("1"));
    // Return presses the default button. The result lists frames 1 and 3 in list order, each
    // number padded with spaces to ten characters.
    pressKey(window.get(), Qt::Key_Return); // the default button, "Continuar"
    QVERIFY(!window->isVisible());
    QVERIFY(logic.resultMH);
    QCOMPARE(QString::fromStdU16String(logic.resultado), QStringLiteral("1         3         "));
    QVERIFY(m_answers->messages.empty());
}

void DialogsTest::onlyAnotherWindowOfTheProgramStartsTheChoiceAfresh()
{
    test::FramesOfFile framesOfFile(writeThreeFrames());
    Plantihoras& logic = framesOfFile.logic;
    FrameDialog dialog(logic, *m_answers);
    const auto window = showFrameWindow(dialog);
    auto* frames = child<QListWidget>(*window, layout::frameDialog::framesListName);
    clickEntry(frames, 2);

    // Another window of this program becoming active and then giving way keeps the choice: one
    // entry is still selected at the check below.
    HelpWindow help(m_folder->path() / "index.html", nullptr);
    help.show();
    QApplication::setActiveWindow(&help);
    QTRY_VERIFY(!window->isActiveWindow());
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(window->isActiveWindow());
    // Another program: no window of this one is active meanwhile.
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!window->isActiveWindow());
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(window->isActiveWindow());
    QCOMPARE(frames->selectedItems().size(), 1);

    // A plain top-level widget of this application being activated clears the selection both in
    // the list and in the logic, and the name label goes back to the first frame's.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!window->isActiveWindow());
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(frames->selectedItems().isEmpty());
    QVERIFY(!logic.isSelected(2));
    QCOMPARE(child<QLabel>(*window, layout::frameDialog::frameName)->text(), QStringLiteral("Mañana"));
}

void DialogsTest::noValidChoiceIsExplainedAndEndsTheExport()
{
    // The document here has no two frames to choose between.
    const std::filesystem::path document = m_folder->path() / "centro.xml";
    // The minimal document is used here because it has no two frames to choose between.
    test::writeBytes(document, test::minimalExchangeDocument());
    test::FramesOfFile framesOfFile(document);
    Plantihoras& logic = framesOfFile.logic;
    FrameDialog dialog(logic, *m_answers);
    const auto window = showFrameWindow(dialog);
    auto* hint = child<QLabel>(*window, layout::frameDialog::selectionHint);
    // The hint shows the logic's text and fits its label's height at the label's width.
    QCOMPARE(hint->text(), toQString(dialog.selectionHint()));
    QVERIFY(hint->heightForWidth(hint->width()) <= hint->height());
    QCOMPARE(child<QListWidget>(*window, layout::frameDialog::framesListName)->count(), 0);
    // Escape closes the window like the close box; the logic records the export as abandoned and
    // no message is shown.
    pressKey(window.get(), Qt::Key_Escape); // the close box
    QVERIFY(!window->isVisible());
    QVERIFY(logic.abandoned());
    QVERIFY(m_answers->messages.empty());
}

// Creates the application and runs every private slot; the moc include is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
