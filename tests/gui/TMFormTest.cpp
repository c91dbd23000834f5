// The main window on the offscreen platform: its look, its runs driven
// through the real modal dialogs, and the command line's run modes.
#include "gui-qt/TMForm.h"
#include "../ScriptedInterface.h"
#include "../TestSupport.h"
#include "DialogDriver.h"
#include "dialogs/Cursos.h"
#include "dialogs/Plantihoras.h"
#include "formats/dbase/Table.h"
#include "gui-qt/HelpWindow.h"
#include "gui-qt/TControlCursos.h"
#include "gui-qt/TPlantillas.h"
#include "tables/WorkingTables.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <optional>
#include <set>

using namespace pasavel;

namespace {

// Answers the modal windows the program opens, in order, as a person would,
// and keeps a line for each: "archivo: <title>" for the file dialog,
// "mensaje [<title>]: <text>" or "error [<title>]: <text>" for message boxes,
// "otra ventana: <title>" for the program's own dialogs.
// Answers: "escribir:<name>" types a name into the file dialog and presses
// Enter, "cancelar" presses Escape, "aceptar" presses OK (or "Continuar").
// "niveles:<file>" types into the course grid the level and course number
// that a CLAVE;NIVEL;CURSO file gives each course, then presses Ctrl+Enter
// (OK); "marcos:<code>,<code>" Ctrl+clicks those frames, then presses
// "Continuar"; "teclas-marcos:<code>,<code>" picks them with the arrow keys
// and Space, then presses Enter; "intro" presses Enter; "ver-informe"
// presses the final message's "Ver informe".
// "{carpeta}" in a name stands for the test's folder.
class ModalAnswers : public QObject {
  public:
    // The answers are taken in order, one for each modal window; polling every 10 ms means the
    // answers arrive from inside the event loop that an open modal dialog runs, while the program
    // waits on it.
    ModalAnswers(QStringList answers, const std::filesystem::path& folder) : m_answers(std::move(answers))
    {
        // Each occurrence in every answer is replaced, so "escribir:{carpeta}/centro" becomes the
        // test folder's full path followed by "/centro".
        m_answers.replaceInStrings(QStringLiteral("{carpeta}"), QString::fromStdString(folder.string()));
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
        m_timer.start(10);
    }

    // Tests compare this list whole. Besides one line per modal handled, it also gets "sigue
    // abierta: ", "sin respuesta para: ", "botón: " and "no se puede leer " lines.
    QStringList log;
    // The details of every message box answered, in order.
    QStringList details;

  private:
    // Gives each newly shown, ready modal exactly one answer, taken from the front of the list.
    // Once the list is empty, the answer "inesperado" falls through to Escape and leaves a "sin
    // respuesta para" line.
    void poll()
    {
        // QPointer turns null if the answered widget is deleted. Forgetting a hidden one lets the
        // next modal, or the same widget shown again, be answered.
        if (m_handled && !m_handled->isVisible())
            m_handled = nullptr;
        // More than 3000 ms after its answer the same window is still up, so the answer had no
        // effect.
        if (m_handled && m_answeredAt.elapsed() > 3000) {
            // The answer did not close it: close it, so that the run ends
            // and the log shows where.
            log << "sigue abierta: " + describe(m_handled);
            m_handled->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // Skipping the one already answered keeps a dialog that is slow to close from being
        // answered twice. Unready program dialogs are tried again on the next tick.
        if (modal == nullptr || modal == m_handled || !modal->isVisible() || !isReady(modal))
            return;
        m_handled = modal;
        m_answeredAt.start();
        log << describe(modal);
        // Only message boxes add to details, so its entries line up with the message boxes in the
        // log, not with the log as a whole.
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            details << box->detailedText();
        answer(modal, m_answers.isEmpty() ? QStringLiteral("inesperado") : m_answers.takeFirst());
    }

    // The program's dialogs take their answers once their logic has filled
    // them.
    static bool isReady(QWidget* modal)
    {
        // The course dialog counts as filled once its OK button, BitBtn1, is enabled.
        if (qobject_cast<TControlCursos*>(modal) != nullptr)
            return modal->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isEnabled();
        if (qobject_cast<TPlantillas*>(modal) != nullptr) {
            // The frame dialog is ready once ListBox2 has entries or LabelSelec no longer shows
            // its initial "Para seleccionar" text.
            const auto* hint = modal->findChild<QLabel*>(QStringLiteral("LabelSelec"));
            return modal->findChild<QListWidget*>(QStringLiteral("ListBox2"))->count() > 0 ||
                   !hint->text().startsWith(QLatin1String("Para seleccionar"));
        }
        return true;
    }

    // Builds the log line. A message box with the Critical icon logs as "error", any other icon as
    // "mensaje". File dialogs log as "archivo" and every other modal as "otra ventana", each with
    // its window title.
    static QString describe(QWidget* modal)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            const QString kind =
                box->icon() == QMessageBox::Critical ? QStringLiteral("error") : QStringLiteral("mensaje");
            return kind + " [" + box->windowTitle() + "]: " + box->text();
        }
        if (qobject_cast<QFileDialog*>(modal) != nullptr)
            return "archivo: " + modal->windowTitle();
        return "otra ventana: " + modal->windowTitle();
    }

    // Each branch returns only when the modal is of the type its answer expects. An answer of the
    // wrong kind, or an unknown one, reaches the bottom, is logged and is escaped.
    void answer(QWidget* modal, const QString& answer)
    {
        if (answer.startsWith(QLatin1String("escribir:"))) {
            if (qobject_cast<QFileDialog*>(modal) != nullptr) {
                // Into the active window, as keys from the keyboard arrive:
                // the dialog completes a typed path only while its name
                // field has the focus, and the offscreen platform has no
                // window manager to hand the focus to a new dialog.
                QApplication::setActiveWindow(modal);
                // mid(9) drops the "escribir:" prefix. Every remaining character goes as a key
                // click to the dialog's window, then Return accepts the typed name.
                for (const QChar character : answer.mid(9))
                    QTest::keyClick(modal->windowHandle(), character.toLatin1());
                QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
                return;
            }
        } else if (answer == QLatin1String("aceptar")) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Message boxes are answered through their Ok button directly rather than through
                // the keyboard.
                box->button(QMessageBox::Ok)->click();
                return;
            }
            // okButtonOf is null for any dialog but the program's two, so "aceptar" on another
            // dialog falls through to Escape.
            if (QPushButton* ok = okButtonOf(modal)) {
                QTest::mouseClick(ok, Qt::LeftButton);
                return;
            }
        } else if (answer.startsWith(QLatin1String("niveles:"))) {
            if (qobject_cast<TControlCursos*>(modal) != nullptr) {
                // mid(8) drops "niveles:" and leaves the path of the CLAVE;NIVEL;CURSO file.
                typeCodings(modal, answer.mid(8));
                // Ctrl+Return is the grid dialog's keyboard route to OK.
                test::pressKey(modal, Qt::Key_Return, Qt::ControlModifier);
                return;
            }
        } else if (answer.startsWith(QLatin1String("marcos:"))) {
            if (qobject_cast<TPlantillas*>(modal) != nullptr) {
                auto* frames = modal->findChild<QListWidget*>(QStringLiteral("ListBox2"));
                // mid(7) drops "marcos:". Each code must equal an entry's text exactly, and codes
                // with no entry are skipped without a log line.
                for (const QString& code : answer.mid(7).split(QLatin1Char(','))) {
                    const QList<QListWidgetItem*> found = frames->findItems(code, Qt::MatchExactly);
                    if (!found.isEmpty())
                        test::clickEntry(frames, frames->row(found.first()), Qt::ControlModifier);
                }
                // The frame dialog continues through BitBtnContinuar.
                QTest::mouseClick(okButtonOf(modal), Qt::LeftButton);
                return;
            }
        } else if (answer.startsWith(QLatin1String("teclas-marcos:"))) {
            if (qobject_cast<TPlantillas*>(modal) != nullptr) {
                // On the offscreen platform keys reach only the active window, so the dialog is
                // made active first.
                QApplication::setActiveWindow(modal);
                auto* frames = modal->findChild<QListWidget*>(QStringLiteral("ListBox2"));
                // mid(14) drops "teclas-marcos:".
                const QStringList codes = answer.mid(14).split(QLatin1Char(','));
                // Walks every row from the top: Space on a row whose text is listed, then Down.
                // For "teclas-marcos:1,2" over the entries 1, 2, 3 this sends Space, Down, Space,
                // Down, Down.
                for (int row = 0; row < frames->count(); ++row) {
                    if (codes.contains(frames->item(row)->text()))
                        test::pressKey(modal, Qt::Key_Space);
                    test::pressKey(modal, Qt::Key_Down);
                }
                // Return here plays the part that the mouse answer gives to the Continuar button.
                test::pressKey(modal, Qt::Key_Return);
                return;
            }
        } else if (answer == QLatin1String("intro")) {
            QApplication::setActiveWindow(modal);
            test::pressKey(modal, Qt::Key_Return);
            return;
        } else if (answer == QLatin1String("ver-informe")) {
            // The final message's extra button is found by its object name "actionButton". Its
            // text, such as "&Ver informe", goes to the log with its mnemonic ampersand.
            if (auto* button = modal->findChild<QPushButton*>(QStringLiteral("actionButton"))) {
                log << "botón: " + button->text();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        } else if (answer == QLatin1String("cancelar")) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        // Not what the script expected: close it so the run goes on and the
        // log shows the difference.
        log << "sin respuesta para: " + answer;
        // Escape closes the modal, so its exec() returns and the run goes on to the next window.
        QTest::keyClick(modal, Qt::Key_Escape);
    }

    // Maps each of the program's two dialogs to the object name of its accepting button. Any other
    // window gets null.
    static QPushButton* okButtonOf(QWidget* modal)
    {
        if (qobject_cast<TControlCursos*>(modal) != nullptr)
            return modal->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        if (qobject_cast<TPlantillas*>(modal) != nullptr)
            return modal->findChild<QPushButton*>(QStringLiteral("BitBtnContinuar"));
        return nullptr;
    }

    // Reads the file into a CLAVE → {NIVEL, CURSO} map, then types the values into the course grid
    // row by row. If the file cannot be read, a log line is written and nothing is typed.
    void typeCodings(QWidget* modal, const QString& file)
    {
        QFile lines(file);
        if (!lines.open(QIODevice::ReadOnly | QIODevice::Text)) {
            log << "no se puede leer " + file;
            return;
        }
        QMap<QString, QStringList> codings;
        // trimmed() removes a trailing '\r' as well. Lines that do not split into exactly three
        // fields, such as blank ones, are ignored. With a repeated CLAVE, the later line wins,
        // because QMap::insert replaces the value.
        for (const QString& line : QString::fromUtf8(lines.readAll()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.trimmed().split(QLatin1Char(';'));
            if (fields.size() == 3)
                codings.insert(fields[0], fields.mid(1));
        }
        // The keys go to the active window, as the keyboard's do.
        QApplication::setActiveWindow(modal);
        // The grid is found by its object name CursosTDBGrid. Its model's CourseGrid::clave column
        // gives each row's course key.
        auto* grid = modal->findChild<CursosGrid*>(QStringLiteral("CursosTDBGrid"));
        // Row after row with the keyboard alone; a course without a line
        // is passed over with the arrow key.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            // Courses are matched by key, not by position, so the file's lines may come in any
            // order.
            const QString clave = grid->model()->index(row, CourseGrid::clave).data().toString();
            if (codings.contains(clave))
                test::typeCoding(modal, codings[clave][0], codings[clave][1]);
            else
                test::pressKey(modal, Qt::Key_Down);
        }
    }

    // Drives poll for as long as this object lives. Destroying the object stops the polling.
    QTimer m_timer;
    // Answers not yet used, in order.
    QStringList m_answers;
    // The last modal answered. It is cleared once that modal is hidden or deleted.
    QPointer<QWidget> m_handled;
    // Started when m_handled is answered. It is measured against the 3000 ms limit in poll.
    QElapsedTimer m_answeredAt;
};

QString toQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Keeps the pages the program hands to the browser instead of opening them.
class BrowserStandIn : public QObject {
    Q_OBJECT
  public:
    // Registers this object's open slot for file URLs, so a QDesktopServices::openUrl call on a
    // local page reaches open instead of an outside browser. The handler is process-wide, and the
    // destructor removes it.
    BrowserStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~BrowserStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

  public slots:
    // Records every URL handed over, in order.
    void open(const QUrl& url) { opened << url; }
};

// These lines are written in the format that describe produces, so they can be compared with
// ModalAnswers::log as they stand.
const QString fileDialogLine = QStringLiteral("archivo: Seleccione el Archivo XML obtenido de RAÍCES");
const QString finishedLine = QStringLiteral("mensaje [Pasavel]: Proceso finalizado");
const QString missingFileLine = QStringLiteral("mensaje [Pasavel]: No existe archivo");
const QString courseWindowLine = QStringLiteral("otra ventana: Asignación de Niveles y Cursos");
const QString frameWindowLine = QStringLiteral("otra ventana: Planillas, Marcos o Jornadas Horarias");

} // namespace

// init gives every test a fresh temporary folder with a program directory and a VTEMP working
// folder. cleanup closes every window and removes that folder.
class TMFormTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void windowIsAFixedCentredDialogWithItsCaption();
    void controlsSitOnTheirPanels_data();
    void controlsSitOnTheirPanels();
    void textsHaveTheirFontsColoursAndGlyphs();
    void panelsAreFilledWithTheirGradients_data();
    void panelsAreFilledWithTheirGradients();

    void completedExportDisablesBothDirections();
    void finalMessageOffersTheReportInTheBrowser();
    void missingFileLeavesTheWindowWaiting_data();
    void missingFileLeavesTheWindowWaiting();
    void failedRunIsShownAsAnErrorAndKeepsTheButtons();
    void cancelAfterAFileRunsNothing();
    void missingWorkingFolderIsChosenInTheWindowAndRemembered();
    void sampleExportAnswersBothDialogsAndTheNextRecoversTheCodings();
    void wholeExportWithTheKeyboardAlone();
    void dialogsOpenTheirHelpAboveThem_data();
    void dialogsOpenTheirHelpAboveThem();

    void commandLineChoosesTheRunMode_data();
    void commandLineChoosesTheRunMode();

    void helpButtonOpensContentsAndF1OpensTheMainWindowTopic();
    void helpPagesLinkOnlyToPagesThatExist();
    void missingHelpPageIsNamedInAMessage();

  private:
    // Parses the given words as the command line, and places the program as "pasavel" inside
    // programDirectory.
    std::unique_ptr<TMForm> makeWindow(const QStringList& arguments = {});
    std::filesystem::path programDirectory() const { return m_folder->path() / "programa"; }
    std::filesystem::path writeDocument(const std::string& name, const std::string& content);
    // The contents of Velmora.ini in the program folder, or nullopt when no such file was written.
    std::optional<std::string> ini() const;
    // Reads every record of a dBASE table in VTEMP, returning one row per record with the named
    // fields' text in the order given.
    std::vector<std::vector<std::u16string>> tableColumns(const char* table,
                                                          const std::vector<const char*>& fields) const;
    // qFatal stops the whole run when no child has the name, instead of letting a test go on with
    // a null widget.
    template <typename Widget> Widget* child(QWidget& window, const char* name);

    std::unique_ptr<test::TemporaryDirectory> m_folder;
};

void TMFormTest::init()
{
    m_folder = std::make_unique<test::TemporaryDirectory>();
    std::filesystem::create_directory(programDirectory());
    std::filesystem::create_directory(m_folder->path() / "VTEMP");
    // The program finds its working folder through PASAVEL_VTEMP, so every test writes its tables
    // into its own VTEMP.
    qputenv("PASAVEL_VTEMP", QByteArray::fromStdString((m_folder->path() / "VTEMP").string()));
    // What the build installs beside the programs: the help pages and the
    // reference subject table.
    const std::filesystem::path built = QCoreApplication::applicationDirPath().toStdString();
    // The help pages are linked rather than copied. The subject table is linked only when the
    // build produced it.
    std::filesystem::create_directory_symlink(built / "RAICES", programDirectory() / "RAICES");
    if (std::filesystem::exists(built / "RAICESMATERIAS.DBF"))
        std::filesystem::create_symlink(built / "RAICESMATERIAS.DBF",
                                        programDirectory() / "RAICESMATERIAS.DBF");
}

void TMFormTest::cleanup()
{
    // Help windows and any dialog still open would otherwise outlive the test and be found by the
    // next one.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    m_folder.reset();
}

std::unique_ptr<TMForm> TMFormTest::makeWindow(const QStringList& arguments)
{
    std::vector<std::string> parameters;
    for (const QString& argument : arguments)
        parameters.push_back(argument.toStdString());
    // ProgramPaths is derived from the executable path, so the help folder and Velmora.ini are
    // looked for in programDirectory.
    return std::make_unique<TMForm>(readCommandLine(parameters),
                                    ProgramPaths::forExecutable(programDirectory() / "pasavel"));
}

std::filesystem::path TMFormTest::writeDocument(const std::string& name, const std::string& content)
{
    const std::filesystem::path path = m_folder->path() / name;
    test::writeBytes(path, content);
    return path;
}

std::optional<std::string> TMFormTest::ini() const
{
    const std::filesystem::path path = programDirectory() / "Velmora.ini";
    if (!std::filesystem::exists(path))
        return std::nullopt;
    return test::readBytes(path);
}

std::vector<std::vector<std::u16string>>
TMFormTest::tableColumns(const char* name, const std::vector<const char*>& fields) const
{
    std::vector<std::vector<std::u16string>> rows;
    Table table(m_folder->path() / "VTEMP", name);
    // first, then next until eof, visits each record once.
    for (table.first(); !table.eof(); table.next()) {
        std::vector<std::u16string> row;
        for (const char* field : fields)
            row.push_back(table.text(field));
        rows.push_back(row);
    }
    return rows;
}

template <typename Widget> Widget* TMFormTest::child(QWidget& window, const char* name)
{
    // Searches recursively under the window for a child of the given type and object name.
    auto* found = window.findChild<Widget*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("no widget named %s", name);
    return found;
}

void TMFormTest::windowIsAFixedCentredDialogWithItsCaption()
{
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QCOMPARE(window->windowTitle(), QStringLiteral("Exportar e importar datos entre Velmora y Raíces"));
    // The size, minimum size and maximum size are all equal, so the window cannot be resized.
    QCOMPARE(window->size(), QSize(632, 266));
    QCOMPARE(window->minimumSize(), QSize(632, 266));
    QCOMPARE(window->maximumSize(), QSize(632, 266));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));

    const QPoint screenCentre = window->screen()->availableGeometry().center();
    // A Manhattan distance of up to 2 pixels allows for halving an odd width or height on either
    // axis.
    QVERIFY2((window->geometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window centre %1,%2, screen centre %3,%4")
                            .arg(window->geometry().center().x())
                            .arg(window->geometry().center().y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    // Started with no arguments, the window is not embedded.
    QVERIFY(!window->form().embedded);
}

void TMFormTest::controlsSitOnTheirPanels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("geometry"); // an empty size: only the position is fixed
    QTest::addColumn<QString>("text");

    // Each row gives a child, the panel it must sit on, its geometry and its text. The panels
    // themselves have no text, so they expect an empty string.
    QTest::newRow("Draw3D2") << "Draw3D2"
                             << "MForm" << QRect(1, 0, 315, 169) << "";
    QTest::newRow("Draw3D3") << "Draw3D3"
                             << "MForm" << QRect(316, 0, 317, 169) << "";
    QTest::newRow("Draw3D1") << "Draw3D1"
                             << "MForm" << QRect(0, 168, 633, 97) << "";
    QTest::newRow("Label3") << "Label3"
                            << "Draw3D2" << QRect(24, 24, 265, 57)
                            << "Transformar datos desde Raíces hacia Velmora ";
    QTest::newRow("BExportar") << "BExportar"
                               << "Draw3D2" << QRect(96, 120, 89, 25) << "OK";
    QTest::newRow("Label4") << "Label4"
                            << "Draw3D3" << QRect(8, 24, 305, 57)
                            << "Transformar datos desde Velmora hacia Raíces";
    QTest::newRow("BImportar") << "BImportar"
                               << "Draw3D3" << QRect(96, 120, 89, 25) << "OK";
    // Label1 has a zero size, so only its position at 1,72 is checked.
    QTest::newRow("Label1") << "Label1"
                            << "Draw3D1" << QRect(1, 72, 0, 0) << "Pasavel para ZT07 V-1.0";
    QTest::newRow("BClose") << "BClose"
                            << "Draw3D1" << QRect(256, 32, 89, 25) << "&Salir";
    QTest::newRow("Button1") << "Button1"
                             << "Draw3D1" << QRect(264, 67, 75, 19) << "F1 AYUDA";
}

void TMFormTest::controlsSitOnTheirPanels()
{
    QFETCH(QString, name);
    QFETCH(QString, panel);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    const auto window = makeWindow();
    window->show();
    auto* widget = child<QWidget>(*window, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), panel);
    QVERIFY(widget->isVisible());
    // QRect::isEmpty is true for the zero-sized rows, which check position and containment instead
    // of the full geometry.
    if (geometry.isEmpty()) {
        QCOMPARE(widget->pos(), geometry.topLeft());
        // Sized to its text, and all of it inside its panel.
        QVERIFY(widget->geometry().right() < widget->parentWidget()->width());
        QVERIFY(widget->geometry().bottom() < widget->parentWidget()->height());
    } else {
        QCOMPARE(widget->geometry(), geometry);
    }
    // The "text" property serves both labels and buttons. A panel has no such property, so the
    // invalid variant yields the empty string its row expects.
    QCOMPARE(widget->property("text").toString(), text);
}

void TMFormTest::textsHaveTheirFontsColoursAndGlyphs()
{
    const auto window = makeWindow();
    window->show();
    QCOMPARE(window->font().pointSize(), 8);
    for (const char* name : {"Label3", "Label4"}) {
        auto* heading = child<QLabel>(*window, name);
        QVERIFY2(heading->font().bold() && heading->font().pointSize() == 12, name);
        QVERIFY2(heading->wordWrap(), name);
        // The whole text fits its box once wrapped.
        QVERIFY2(heading->heightForWidth(heading->width()) <= heading->height(), name);
    }
    auto* version = child<QLabel>(*window, "Label1");
    QVERIFY(version->font().bold());
    QCOMPARE(version->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Every button but Button1 carries an icon.
    for (const char* name : {"BExportar", "BImportar", "BClose"})
        QVERIFY2(!child<QPushButton>(*window, name)->icon().isNull(), name);
    QVERIFY(child<QPushButton>(*window, "Button1")->icon().isNull());
}

void TMFormTest::panelsAreFilledWithTheirGradients_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column"); // a column of the panel that no control covers
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("bottom");

    QTest::newRow("Draw3D2") << "Draw3D2" << 3 << QColor(0xF9D37D) << QColor(0xFFFFFF) << QColor(0xFFEEDD);
    QTest::newRow("Draw3D3") << "Draw3D3" << 3 << QColor(0xF9D37D) << QColor(0xFFFFFF) << QColor(0xFFEEDD);
    QTest::newRow("Draw3D1") << "Draw3D1" << 600 << QColor(0xC2CDFE) << QColor(0xCFF2FE) << QColor(0xCCD8E6);
}

void TMFormTest::panelsAreFilledWithTheirGradients()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(QColor, top);
    QFETCH(QColor, middle);
    QFETCH(QColor, bottom);

    const auto window = makeWindow();
    window->show();
    auto* panel = child<QWidget>(*window, qPrintable(name));
    // grab renders the panel with its children into an image. Sampling rows 0, height/2 and height
    // - 1 in a column that no control covers reads the gradient's three stops.
    const QImage image = panel->grab().toImage();
    // A tolerance of 2 per channel absorbs the rounding of interpolated gradient colours.
    const auto near = [](QColor actual, QColor expected) {
        return std::abs(actual.red() - expected.red()) <= 2 &&
               std::abs(actual.green() - expected.green()) <= 2 &&
               std::abs(actual.blue() - expected.blue()) <= 2;
    };
    const QColor atTop = image.pixelColor(column, 0);
    const QColor atMiddle = image.pixelColor(column, image.height() / 2);
    const QColor atBottom = image.pixelColor(column, image.height() - 1);
    QVERIFY2(near(atTop, top), qPrintable(atTop.name()));
    QVERIFY2(near(atMiddle, middle), qPrintable(atMiddle.name()));
    QVERIFY2(near(atBottom, bottom), qPrintable(atBottom.name()));
}

void TMFormTest::completedExportDisablesBothDirections()
{
    const auto document = writeDocument("centro.xml", test::minimalExchangeDocument());
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Typed without its extension: the dialog adds ".xml".
    // A school without courses: the course grid is empty and OK passes.
    ModalAnswers answers({"escribir:{carpeta}/centro", "aceptar", "aceptar"}, m_folder->path());
    QTest::mouseClick(child<QPushButton>(*window, "BExportar"), Qt::LeftButton);
    // QTRY_COMPARE keeps processing events, and with them the answers' timer, until the log equals
    // the expected three lines or the wait runs out.
    QTRY_COMPARE(answers.log, QStringList({fileDialogLine, courseWindowLine, finishedLine}));
    // The tables written, with their records, behind the final message.
    QVERIFY2(
        answers.details.last().contains(QStringLiteral("\nPERIODOS: 1 registro\nCURSOST: 0 registros\n")),
        qPrintable(answers.details.last()));
    // Then the run's warnings: here, nothing to tell.
    QVERIFY2(answers.details.last().endsWith(
                 toQString(document) + QStringLiteral("-copia»\nAvisos:\nNo hay nada que avisar: no se ha "
                                                      "recortado, cambiado ni dejado fuera ningún dato.")),
             qPrintable(answers.details.last()));

    // A completed export leaves runResult at 1. It also leaves a "-copia" file beside the chosen
    // document.
    QCOMPARE(window->form().runResult, 1);
    QVERIFY(std::filesystem::exists(document.string() + "-copia"));
    QVERIFY(!child<QPushButton>(*window, "BExportar")->isEnabled());
    QVERIFY(!child<QPushButton>(*window, "BImportar")->isEnabled());
    QVERIFY(child<QPushButton>(*window, "BClose")->isEnabled());
    QVERIFY(child<QPushButton>(*window, "Button1")->isEnabled());
    // No wait cursor may be left over from the run.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(window->isVisible());

    QTest::mouseClick(child<QPushButton>(*window, "BClose"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY2(!ini(), "stand-alone, nothing is written to Velmora.ini");
}

void TMFormTest::finalMessageOffersTheReportInTheBrowser()
{
    writeDocument("centro.xml", test::minimalExchangeDocument());
    // Lives through the test, so the report page that "Ver informe" opens lands in opened instead
    // of an outside browser.
    const BrowserStandIn browser;
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ModalAnswers answers({"escribir:{carpeta}/centro.xml", "aceptar", "ver-informe"}, m_folder->path());
    QTest::mouseClick(child<QPushButton>(*window, "BExportar"), Qt::LeftButton);
    QTRY_COMPARE(answers.log, QStringList({fileDialogLine, courseWindowLine, finishedLine,
                                           QStringLiteral("botón: &Ver informe")}));
    // The report is named after the document without its extension and is written beside it:
    // centro.xml gives centro-informe-exportacion.html.
    const std::filesystem::path page = m_folder->path() / "centro-informe-exportacion.html";
    QTRY_COMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(toQString(page))});
    QVERIFY(test::readBytes(page).starts_with("<!DOCTYPE html>"));
    QCOMPARE(window->form().runResult, 1);
    QVERIFY(!child<QPushButton>(*window, "BExportar")->isEnabled());
}

void TMFormTest::missingFileLeavesTheWindowWaiting_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("button");

    const QString missing = QStringLiteral("{carpeta}/no-existe.xml");
    QTest::newRow("typed name, export") << QStringList{"escribir:" + missing, "aceptar"} << "BExportar";
    QTest::newRow("typed name, import") << QStringList{"escribir:" + missing, "aceptar"} << "BImportar";
    // Escaping the file dialog leads to the same message as a name that does not exist, and it is
    // answered with OK.
    QTest::newRow("cancelled before any file") << QStringList{"cancelar", "aceptar"} << "BExportar";
}

void TMFormTest::missingFileLeavesTheWindowWaiting()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, button);

    const auto window = makeWindow();
    window->show();
    ModalAnswers modal(answers, m_folder->path());
    QTest::mouseClick(child<QPushButton>(*window, qPrintable(button)), Qt::LeftButton);
    QTRY_COMPARE(modal.log, QStringList({fileDialogLine, missingFileLine}));

    // runResult stays 0, and both directions remain available for another try.
    QCOMPARE(window->form().runResult, 0);
    QVERIFY(window->isVisible());
    QVERIFY(child<QPushButton>(*window, "BExportar")->isEnabled());
    QVERIFY(child<QPushButton>(*window, "BImportar")->isEnabled());
}

// Started from the desktop, with no PASAVEL_VTEMP and no working folder: the
// window says so before anything is written, offers a folder, exports there,
// and the next start uses it.
void TMFormTest::missingWorkingFolderIsChosenInTheWindowAndRemembered()
{
    // Without PASAVEL_VTEMP the program falls back to the paths object. XDG_CONFIG_HOME is pointed
    // into the test folder, so the remembered folder is stored there and not in the user's
    // settings.
    qunsetenv("PASAVEL_VTEMP");
    const QByteArray settingsBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((m_folder->path() / "config").string()));
    const auto document = writeDocument("centro.xml", test::minimalExchangeDocument());
    ProgramPaths paths = ProgramPaths::forExecutable(programDirectory() / "pasavel");
    // A working folder that does not exist triggers the question about choosing another one.
    paths.vtemp = m_folder->path() / "no-existe";
    TMForm window(readCommandLine({}), paths);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The answers, in order: the document, OK to the question, the folder typed into the second
    // file dialog, OK on the course grid, and OK on the final message.
    ModalAnswers answers(
        {"escribir:{carpeta}/centro.xml", "aceptar", "escribir:{carpeta}/VTEMP", "aceptar", "aceptar"},
        m_folder->path());
    QTest::mouseClick(child<QPushButton>(window, "BExportar"), Qt::LeftButton);
    const QString problem =
        "No existe la carpeta de trabajo «" + toQString(paths.vtemp) +
        "», donde están las tablas de Velmora.\n\n¿Quiere elegir otra carpeta de trabajo? "
        "Pasavel la recordará para las próximas veces.";
    QTRY_COMPARE(answers.log,
                 QStringList({fileDialogLine, "mensaje [Pasavel]: " + problem,
                              QStringLiteral("archivo: Seleccione la carpeta de trabajo de Velmora"),
                              courseWindowLine, finishedLine}));
    QCOMPARE(window.form().runResult, 1);
    // The tables were written into the folder chosen in the window.
    QVERIFY(std::filesystem::exists(m_folder->path() / "VTEMP" / "DIASHORAST.DBF"));
    QVERIFY(std::filesystem::exists(document.string() + "-copia"));
    // A fresh ProgramPaths for the same executable reads back the folder that was chosen.
    QCOMPARE(ProgramPaths::forExecutable(programDirectory() / "pasavel").vtemp, m_folder->path() / "VTEMP");
    qputenv("XDG_CONFIG_HOME", settingsBefore);
}

void TMFormTest::failedRunIsShownAsAnErrorAndKeepsTheButtons()
{
    // An exchange document without the school year: the first step fails.
    const auto document = writeDocument("sin-curso.xml", "<SERVICIO><BLOQUE_DATOS/></SERVICIO>");
    const auto window = makeWindow();
    window->show();
    ModalAnswers modal({"escribir:" + toQString(document), "aceptar"}, m_folder->path());
    QTest::mouseClick(child<QPushButton>(*window, "BExportar"), Qt::LeftButton);
    // Only the count is awaited, because the error's wording is checked by its prefix alone.
    QTRY_COMPARE(modal.log.size(), 2);

    QCOMPARE(modal.log[0], fileDialogLine);
    QVERIFY2(modal.log[1].startsWith(QLatin1String("error [Pasavel]: ")), qPrintable(modal.log[1]));
    QCOMPARE(window->form().runResult, 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(child<QPushButton>(*window, "BExportar")->isEnabled());
    QVERIFY(child<QPushButton>(*window, "BImportar")->isEnabled());
}

// The file dialog cancelled after a file was chosen: the run does not start
// again on that file, and the window waits as after any missing file.
void TMFormTest::cancelAfterAFileRunsNothing()
{
    const auto document = writeDocument("sin-curso.xml", "<SERVICIO><BLOQUE_DATOS/></SERVICIO>");
    const auto window = makeWindow();
    window->show();
    // Each direction first fails a run on a real file, so the file dialog has a chosen file, and
    // then has its dialog cancelled.
    for (const char* button : {"BExportar", "BImportar"}) {
        {
            // This block ends the failing answerer before the cancelling one exists, so the two
            // never poll the same windows.
            ModalAnswers failing({"escribir:" + toQString(document), "aceptar"}, m_folder->path());
            QTest::mouseClick(child<QPushButton>(*window, button), Qt::LeftButton);
            QTRY_COMPARE(failing.log.size(), 2);
            QVERIFY2(failing.log[1].startsWith(QLatin1String("error [Pasavel]: ")),
                     qPrintable(failing.log[1]));
        }
        // The failing run wrote a copy. Removing it lets the next check show that the cancelled
        // run wrote nothing.
        std::filesystem::remove(document.string() + "-copia");

        ModalAnswers cancelling({"cancelar", "aceptar"}, m_folder->path());
        QTest::mouseClick(child<QPushButton>(*window, button), Qt::LeftButton);
        QTRY_COMPARE(cancelling.log, QStringList({fileDialogLine, missingFileLine}));
        QVERIFY(!std::filesystem::exists(document.string() + "-copia"));
        QCOMPARE(window->form().runResult, 0);
        QVERIFY(window->isVisible());
    }
}

void TMFormTest::sampleExportAnswersBothDialogsAndTheNextRecoversTheCodings()
{
    // PASAVEL_SOURCE_DIR comes from the build and locates the sample document and its
    // CLAVE;NIVEL;CURSO file.
    const std::filesystem::path data = std::filesystem::path(PASAVEL_SOURCE_DIR) / "data";
    std::filesystem::copy_file(data / "centro-ejemplo.xml", m_folder->path() / "centro-ejemplo.xml");
    const QString document = QStringLiteral("escribir:{carpeta}/centro-ejemplo.xml");
    {
        const auto window = makeWindow();
        window->show();
        // The frames clicked in the other order: the result keeps the list's.
        ModalAnswers answers(
            {document, "niveles:" + toQString(data / "niveles-ejemplo.csv"), "marcos:2,1", "aceptar"},
            m_folder->path());
        QTest::mouseClick(child<QPushButton>(*window, "BExportar"), Qt::LeftButton);
        // The sample is larger than the minimal document, so the wait is raised to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(
            answers.log, QStringList({fileDialogLine, courseWindowLine, frameWindowLine, finishedLine}),
            20000);
        QCOMPARE(window->form().runResult, 1);
    }
    // The twelve courses with the level and course number that the sample file assigns, in table
    // order.
    const std::vector<std::vector<std::u16string>> codings = {
        {u"6001", u"ESO", u"1"},  {u"6002", u"ESO", u"2"},  {u"6003", u"ESO", u"3"}, {u"6004", u"ESO", u"4"},
        {u"6010", u"EDSO", u"3"}, {u"6011", u"EDSO", u"4"}, {u"6021", u"BCT", u"1"}, {u"6022", u"BCT", u"2"},
        {u"6031", u"BHC", u"1"},  {u"6032", u"BHC", u"2"},  {u"6041", u"GAD", u"1"}, {u"6042", u"GAD", u"2"}};
    QCOMPARE(tableColumns("CURSOST", {"CLAVE", "NIVEL", "CURSO"}), codings);
    QCOMPARE(tableColumns("CURSOST2", {"CLAVE", "NIVEL", "CURSO"}), codings);
    std::set<std::u16string> frames;
    for (const auto& row : tableColumns("DIASHORAST", {"MARCOXML", "MARCO"}))
        frames.insert(row[0] + u"=" + row[1]);
    QCOMPARE(frames, (std::set<std::u16string>{u"1=0", u"2=1"}));
    // DIASHORAST must hold exactly 77 records.
    QCOMPARE(tableColumns("DIASHORAST", {"DIHO"}).size(), 7u * 11u);
    bool groupOfTheFirstCourse = false;
    // The groups are named from the coded courses, so ESO1A must appear among them.
    for (const auto& row : tableColumns("GRUPOST", {"ABREV"}))
        groupOfTheFirstCourse = groupOfTheFirstCourse || row[0] == u"ESO1A";
    QVERIFY(groupOfTheFirstCourse);

    // The next export offers the codings back; taken, nothing is typed.
    std::filesystem::remove(m_folder->path() / "centro-ejemplo.xml-copia");
    const auto window = makeWindow();
    window->show();
    // The answers, in order: the document, OK to the offer of the earlier codings, OK on the grid
    // as offered, frame 1 only, and OK on the final message.
    ModalAnswers answers({document, "aceptar", "aceptar", "marcos:1", "aceptar"}, m_folder->path());
    QTest::mouseClick(child<QPushButton>(*window, "BExportar"), Qt::LeftButton);
    // Only the count is awaited, because the second line is checked by its prefix.
    QTRY_COMPARE_WITH_TIMEOUT(answers.log.size(), 5, 20000);
    QCOMPARE(answers.log[0], fileDialogLine);
    QVERIFY2(
        answers.log[1].startsWith(QStringLiteral("mensaje [Recuperación de Niveles y Cursos importados "
                                                 "anteriormente]: Existen Niveles y Cursos ya definidos")),
        qPrintable(answers.log[1]));
    QCOMPARE(answers.log.mid(2), QStringList({courseWindowLine, frameWindowLine, finishedLine}));
    QCOMPARE(tableColumns("CURSOST", {"CLAVE", "NIVEL", "CURSO"}), codings);
    frames.clear();
    for (const auto& row : tableColumns("DIASHORAST", {"MARCOXML"}))
        frames.insert(row[0]);
    // Only frame 1 was picked this time, so it is the only frame recorded.
    QCOMPARE(frames, std::set<std::u16string>{u"1"});
}

void TMFormTest::wholeExportWithTheKeyboardAlone()
{
    const std::filesystem::path data = std::filesystem::path(PASAVEL_SOURCE_DIR) / "data";
    std::filesystem::copy_file(data / "centro-ejemplo.xml", m_folder->path() / "centro-ejemplo.xml");
    const auto window = makeWindow();
    window->show();
    // On the offscreen platform, focus and keys need an active window.
    QApplication::setActiveWindow(window.get());
    // The keyboard starts on the export's OK.
    QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>(*window, "BExportar"));
    ModalAnswers answers({"escribir:{carpeta}/centro-ejemplo.xml",
                          "niveles:" + toQString(data / "niveles-ejemplo.csv"), "teclas-marcos:1,2", "intro"},
                         m_folder->path());
    // Return reaches the focused BExportar, which starts the export without the mouse.
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(
        answers.log, QStringList({fileDialogLine, courseWindowLine, frameWindowLine, finishedLine}), 20000);
    QCOMPARE(window->form().runResult, 1);
    // All twelve courses were coded from the keyboard.
    QCOMPARE(tableColumns("CURSOST", {"NIVEL"}).size(), 12u);
    QVERIFY(!child<QPushButton>(*window, "BExportar")->isEnabled());
    // What still does something has the keyboard.
    QCOMPARE(window->focusWidget(), child<QPushButton>(*window, "BClose"));
}

void TMFormTest::dialogsOpenTheirHelpAboveThem_data()
{
    QTest::addColumn<bool>("courseDialog");
    QTest::addColumn<QString>("page");

    // The course dialog must open topic1.html and the frame dialog topic3.html. The contents
    // button then turns both to index.html.
    QTest::newRow("levels and courses: context 1") << true << "topic1.html";
    QTest::newRow("time frames: context 3") << false << "topic3.html";
}

void TMFormTest::dialogsOpenTheirHelpAboveThem()
{
    QFETCH(bool, courseDialog);
    QFETCH(QString, page);

    const auto window = makeWindow();
    // The file name of the page the help window shows, or an empty string when there is no help
    // window yet.
    const auto pageShown = [&] {
        auto* help = window->findChild<HelpWindow*>();
        return help == nullptr ? QString() : QFileInfo(help->browser()->source().toLocalFile()).fileName();
    };
    QStringList pages;
    // The step returns false until the dialog is filled: its OK button is enabled and, for the
    // frame dialog, entries are listed.
    test::ModalSteps steps({[&](QWidget* modal) {
        auto* ok = modal->findChild<QPushButton*>(courseDialog ? "BitBtn1" : "BitBtnContinuar");
        auto* frames = modal->findChild<QListWidget*>("ListBox2");
        if (!ok->isEnabled() || (frames != nullptr && frames->count() == 0))
            return false;
        test::pressKey(modal, Qt::Key_F1);
        // The first recorded page is the one F1 opened. The second, after the click, is the
        // contents.
        pages << pageShown();
        // The help is no window that the dialog blocks: a click in it works.
        auto* help = window->findChild<HelpWindow*>();
        auto* contents = help->findChild<QPushButton*>();
        // The click goes to the help window's own window at the centre of its first button, mapped
        // into help coordinates. It only counts if the modal dialog does not block that window.
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
                          contents->mapTo(help, contents->rect().center()));
        pages << pageShown();
        // The frame dialog continues only with a frame picked, so the first entry is clicked
        // before OK.
        if (frames != nullptr)
            test::clickEntry(frames, 0);
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    }});
    if (courseDialog) {
        // An empty CURSOST is created in VTEMP before the course logic is given CURSOST2.
        tables::CURSOST.create(m_folder->path() / "VTEMP");
        Cursos logic(*window, m_folder->path() / "VTEMP", tables::CURSOST2, false);
        window->showCourseDialog(logic);
    } else {
        // A JORNADAS_ESCOLARES block with two entries, so the frame list has something to show.
        const std::filesystem::path document = writeDocument(
            "marcos.xml", "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"JORNADAS_ESCOLARES\">"
                          "<grupo_datos><dato>1</dato><dato>M</dato></grupo_datos>"
                          "<grupo_datos><dato>2</dato><dato>T</dato></grupo_datos></grupo_datos>"
                          "</BLOQUE_DATOS></SERVICIO>");
        test::FramesOfFile framesOfFile(document);
        Plantihoras& logic = framesOfFile.logic;
        window->showFrameDialog(logic);
        // resultMH is set once the frame dialog has continued.
        QVERIFY(logic.resultMH);
    }
    QVERIFY(steps.finished());
    QCOMPARE(pages, QStringList({page, "index.html"}));
}

void TMFormTest::commandLineChoosesTheRunMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<bool>("closesItself");
    QTest::addColumn<QString>("transformado"); // after the window has closed; empty: no Velmora.ini

    const QString document = QStringLiteral("{carpeta}/centro.xml");
    // The expected error text is taken from readCommandLine's own result for the same bad handle.
    const QString handleError = QString::fromStdU16String(readCommandLine({"exportar", "3a0z"}).handleError);

    // A command with a valid handle embeds the window and starts its run at once. Export writes
    // Transformado=1 and a cancelled import writes -1. An unknown command also embeds the window,
    // but runs nothing and writes 0.
    QTest::newRow("capitals start the export")
        << QStringList{"EXPORTAR", "3a00007"} << QStringList{"escribir:" + document, "aceptar", "aceptar"}
        << QStringList{fileDialogLine, courseWindowLine, finishedLine} << true << true << "1";
    QTest::newRow("mixed case starts the import; cancelled before any file")
        << QStringList{"ImPoRtAr", "3A00007"} << QStringList{"cancelar", "aceptar"}
        << QStringList{fileDialogLine, missingFileLine} << true << true << "-1";
    QTest::newRow("unknown first parameter waits")
        << QStringList{"listar", "3a00007"} << QStringList{} << QStringList{} << true << false << "0";
    // A handle that is not hexadecimal is reported first. The window then runs stand-alone, still
    // starts the export, and writes no Velmora.ini.
    QTest::newRow("handle not hexadecimal: reported, stand-alone, run still starts")
        << QStringList{"exportar", "3a0z"}
        << QStringList{"aceptar", "escribir:" + document, "aceptar", "aceptar"}
        << QStringList{"error [Pasavel]: " + handleError, fileDialogLine, courseWindowLine, finishedLine}
        << false << false << "";
    // With one parameter or three, the window is stand-alone, nothing starts and no ini file is
    // written.
    QTest::newRow("one parameter") << QStringList{"exportar"} << QStringList{} << QStringList{} << false
                                   << false << "";
    QTest::newRow("three parameters")
        << QStringList{"exportar", "3a00007", "x"} << QStringList{} << QStringList{} << false << false << "";
}

void TMFormTest::commandLineChoosesTheRunMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expectedLog);
    QFETCH(bool, embedded);
    QFETCH(bool, closesItself);
    QFETCH(QString, transformado);

    writeDocument("centro.xml", test::minimalExchangeDocument());
    const auto window = makeWindow(arguments);
    // Exactly one mainWindowClosed is expected, whether the window closes itself or BClose closes
    // it.
    QSignalSpy closed(window.get(), &TMForm::mainWindowClosed);
    // The answerer exists before show, so modals that open as the window appears are answered.
    ModalAnswers modal(answers, m_folder->path());
    window->show();
    // Whatever starts by itself starts as soon as the window is shown.
    QTest::qWait(200);
    QTRY_COMPARE(modal.log, expectedLog);

    QCOMPARE(window->form().embedded, embedded);
    QCOMPARE(window->windowFlags().testFlag(Qt::FramelessWindowHint), embedded);
    // A self-closing window closes only after the final message is answered, so the check is
    // retried.
    QTRY_COMPARE(window->isVisible(), !closesItself);
    if (!closesItself)
        QTest::mouseClick(child<QPushButton>(*window, "BClose"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(closed.count(), 1);

    const std::optional<std::string> written = ini();
    // An empty transformado means Velmora.ini must not exist at all.
    if (transformado.isEmpty()) {
        QVERIFY2(!written, written ? written->c_str() : "");
    } else {
        QVERIFY(written.has_value());
        // The value must directly follow the [Transformadores] header on the next line, with
        // either LF or CRLF endings.
        const QRegularExpression value(R"(\[Transformadores\]\r?\nTransformado=)" + transformado +
                                       R"(\r?\n)");
        QVERIFY2(value.match(QString::fromStdString(*written)).hasMatch(), written->c_str());
    }
}

void TMFormTest::helpButtonOpensContentsAndF1OpensTheMainWindowTopic()
{
    const auto window = makeWindow();
    window->show();
    window->activateWindow();
    // F1 and clicks reach only an active window on the offscreen platform.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    QTest::mouseClick(child<QPushButton>(*window, "Button1"), Qt::LeftButton);
    auto* help = window->findChild<HelpWindow*>();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QCOMPARE(QFileInfo(help->browser()->source().toLocalFile()).fileName(), QStringLiteral("index.html"));
    QCOMPARE(help->browser()->documentTitle(), QStringLiteral("Ayuda de Pasavel"));

    // F1 wherever the focus is in the main window: the one help window turns
    // to the main window's topic.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // F1 is sent to BExportar, a focused child, not to the window itself.
    QTest::keyClick(child<QPushButton>(*window, "BExportar"), Qt::Key_F1);
    // Still a single help window: the same one is reused and turned to the topic.
    QCOMPARE(window->findChildren<HelpWindow*>().size(), 1);
    QCOMPARE(QFileInfo(help->browser()->source().toLocalFile()).fileName(), QStringLiteral("topic1.html"));
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Raíces hacia Velmora")));
}

void TMFormTest::helpPagesLinkOnlyToPagesThatExist()
{
    // The built RAICES folder, the same one that init links into the program directory.
    const QDir folder(QCoreApplication::applicationDirPath() + "/RAICES");
    const QStringList pages = folder.entryList({"*.html"}, QDir::Files);
    for (const char* required : {"index.html", "topic1.html", "topic3.html"})
        QVERIFY2(pages.contains(QLatin1String(required)), required);

    // The capture stops at a quote or '#', so "page.html#part" is checked as page.html. A link
    // made of "#part" alone has no match.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    QSet<QString> linkedFromContents;
    for (const QString& page : pages) {
        QFile file(folder.filePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains(QLatin1String("<title>")), qPrintable(page));
        for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
            const QString target = match.captured(1);
            // Every target is resolved against the help folder and must exist there.
            QVERIFY2(folder.exists(target), qPrintable(page + " -> " + target));
            if (page == QLatin1String("index.html"))
                linkedFromContents.insert(target);
        }
    }
    // Every page except index.html must be reachable from the contents.
    for (const QString& page : pages) {
        if (page != QLatin1String("index.html"))
            QVERIFY2(linkedFromContents.contains(page), qPrintable(page + " is not in the contents"));
    }
}

void TMFormTest::missingHelpPageIsNamedInAMessage()
{
    // Removing the symlink deletes the link, not the built folder. An empty folder takes its
    // place, so no help page can be found.
    std::filesystem::remove(programDirectory() / "RAICES");
    std::filesystem::create_directory(programDirectory() / "RAICES");
    const auto window = makeWindow();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    ModalAnswers answers({"aceptar"}, m_folder->path());
    QTest::keyClick(child<QPushButton>(*window, "BExportar"), Qt::Key_F1);
    // The path goes through u16string so that non-ASCII characters survive the conversion to
    // QString.
    const QString page =
        QString::fromStdU16String((programDirectory() / "RAICES" / "topic1.html").u16string());
    QTRY_COMPARE(answers.log.size(), 1);
    QVERIFY2(answers.log[0].startsWith("error [Pasavel]: No se encuentra la página de ayuda «" + page + "»."),
             qPrintable(answers.log[0]));
    // No help window is created when its page is not found.
    QVERIFY(window->findChild<HelpWindow*>() == nullptr);
}

// QTEST_MAIN builds the QApplication and runs every private slot in order. The moc include
// supplies the meta-objects of the Q_OBJECT classes defined in this file.
QTEST_MAIN(TMFormTest)
#include "TMFormTest.moc"
