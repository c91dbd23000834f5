#include "gui-qt/TMForm.h"

#include "base/Error.h"
#include "base/Unicode.h"
#include "dialogs/CourseDialog.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/Help.h"
#include "dialogs/MainWindow.h"
#include "dialogs/WindowLayouts.h"
#include "gui-qt/HelpWindow.h"
#include "gui-qt/HostWindow.h"
#include "gui-qt/TControlCursos.h"
#include "gui-qt/TPlantillas.h"
#include "gui-qt/WindowLook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace pasavel {

namespace {

// How often an embedded window looks whether its host is still there: a
// host that dies takes our window with it, and nothing else tells us.
constexpr int hostWatchInterval = 500; // milliseconds

namespace look = layout::mainWindow;

std::filesystem::path toPath(const QString& file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

// Shows a dialog of an embedded window above the host, centred on the
// window, as Qt does for the dialogs of a window that owns them.
class DialogPlacer : public QObject {
  public:
    DialogPlacer(QWidget* window, QWindow* host) : QObject(window), m_window(window), m_host(host) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        // Above the modal dialog it opens from, if any, and the host
        // otherwise.
        QWidget* modal = QApplication::activeModalWidget();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(modal != nullptr && modal != dialog ? modal->windowHandle() : m_host);
        // Only the native window knows where the host put it on the screen.
        const QPoint centre = m_window->windowHandle()->mapToGlobal(m_window->rect().center());
        QRect placed(QPoint(), dialog->size());
        placed.moveCenter(centre);
        if (const QScreen* display = m_window->screen()) {
            const QRect available = display->availableGeometry();
            // Wholly on the screen; the top-left corner wins when it cannot be.
            placed.moveLeft(
                std::max(available.left(), std::min(placed.left(), available.right() + 1 - placed.width())));
            placed.moveTop(
                std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - placed.height())));
        }
        dialog->move(placed.topLeft());
        return false;
    }

  private:
    QWidget* m_window;
    QWindow* m_host;
};

// A modal dialog blocks every other window but those that stand for it.
// The help opened from a dialog is made one of those, so that it can be read,
// scrolled and followed while the dialog waits.
void standForModalDialog(QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window || modal->windowHandle() == nullptr)
        return;
    window->winId();
    QWindow* handle = window->windowHandle();
    if (handle->transientParent() == modal->windowHandle())
        return;
    // Whether a window is blocked is settled when it is shown.
    const bool shown = window->isVisible();
    if (shown)
        window->hide();
    handle->setTransientParent(modal->windowHandle());
    if (shown)
        window->show();
}

} // namespace

TMForm::TMForm(CommandLine commandLine, ProgramPaths paths, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_commandLine(std::move(commandLine)), m_form(*this, std::move(paths))
{
    buildWindow();
    FormCreate();
}

TMForm::~TMForm()
{
    // Our native window is a child of the host's while embedded: it goes
    // first, so that the host's stand-in does not take it along.
    if (m_hostWindow != nullptr) {
        destroy();
        delete m_hostWindow;
    }
}

void TMForm::buildWindow()
{
    m_parts = std::make_unique<WindowParts>(this, look::window);
    m_exportButton = m_parts->button(look::exportButton);
    m_importButton = m_parts->button(look::importButton);
    // Enter presses the button that has the keyboard.
    for (const layout::Button& button : look::window.buttons)
        m_parts->button(button.name)->setAutoDefault(true);
    connect(m_exportButton, &QPushButton::clicked, this, &TMForm::onExportClicked);
    connect(m_importButton, &QPushButton::clicked, this, &TMForm::onImportClicked);
    connect(m_parts->button(look::closeButton), &QPushButton::clicked, this, &TMForm::onCloseClicked);
    connect(m_parts->button(look::helpButton), &QPushButton::clicked, this, &TMForm::onHelpClicked);

    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, &TMForm::onHelpKeyPressed);
}

QFileDialog& TMForm::openDialog()
{
    if (m_openDialog)
        return *m_openDialog;
    // Qt's own dialog on every platform: the same look everywhere, and a
    // name typed for a file that does not exist is accepted, so that the run
    // itself can say that it does not exist.
    m_openDialog = std::make_unique<QFileDialog>(dialogOwner(), toQString(look::fileDialogTitle));
    m_openDialog->setObjectName(QStringLiteral("OpenDialogXML"));
    m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_openDialog->setFileMode(QFileDialog::AnyFile);
    m_openDialog->setNameFilter(toQString(look::fileFilter) + QStringLiteral(" (") +
                                toQString(look::fileFilter) + QStringLiteral(")"));
    m_openDialog->setDefaultSuffix(toQString(look::defaultExtension));
    placeDialog(m_openDialog.get());
    return *m_openDialog;
}

QWidget* TMForm::dialogOwner()
{
    return m_hostWindow != nullptr ? nullptr : this;
}

void TMForm::placeDialog(QWidget* dialog)
{
    if (m_hostWindow != nullptr)
        dialog->installEventFilter(m_dialogPlacer);
}

void TMForm::FormCreate()
{
    if (!m_commandLine.twoParameters) {
        centreOnScreen(this);
        return;
    }
    if (!m_commandLine.hostWindow) {
        m_startupError = toQString(m_commandLine.handleError);
        centreOnScreen(this);
        return;
    }
    const std::uint64_t handle = *m_commandLine.hostWindow;
    if (!hostWindowExists(handle)) {
        m_startupError = toQString(missingHostWindowMessage(handle));
        centreOnScreen(this);
        return;
    }
    embedInto(handle);
    m_form.embedded = true;
}

void TMForm::embedInto(std::uint64_t handle)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    move(0, 0);
    if (!canEmbedInForeignWindow())
        return;
    m_hostWindow = QWindow::fromWinId(static_cast<WId>(handle));
    if (m_hostWindow == nullptr)
        return;
    createWinId();
    windowHandle()->setParent(m_hostWindow);
    windowHandle()->installEventFilter(this);
    m_dialogPlacer = new DialogPlacer(this, m_hostWindow);
    if (canCheckHostWindow()) {
        m_hostWatch = new QTimer(this);
        m_hostWatch->setInterval(hostWatchInterval);
        connect(m_hostWatch, &QTimer::timeout, this, &TMForm::onHostWindowCheck);
        m_hostWatch->start();
    }
}

void TMForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The run starts from the event loop, once the window is on screen, and
    // not inside the show that would otherwise wait for the whole run.
    QMetaObject::invokeMethod(this, &TMForm::onFirstShown, Qt::QueuedConnection);
}

void TMForm::onFirstShown()
{
    if (!m_startupError.isEmpty())
        showError(toU16String(m_startupError));
    m_form.FormShow(m_commandLine);
}

void TMForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (windowClosed())
        return;
    markWindowClosed();
    if (m_hostWatch != nullptr)
        m_hostWatch->stop();
    try {
        m_form.FormClose();
    } catch (const Error& error) {
        showBox({Box::Kind::error, layout::applicationTitle, fromUtf8(error.what()), {}});
    }
    emit mainWindowClosed();
}

bool TMForm::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the embedded window is where the user expects the keyboard.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress)
        takeKeyboardFocus(winId());
    return QWidget::eventFilter(watched, event);
}

void TMForm::onExportClicked()
{
    m_form.BExportarClick();
}

void TMForm::onImportClicked()
{
    m_form.BImportarClick();
}

void TMForm::onCloseClicked()
{
    close();
}

void TMForm::onHelpClicked()
{
    showHelpTopic(HelpTopic::contents);
}

void TMForm::onHelpKeyPressed()
{
    showHelpTopic(HelpTopic::mainWindow);
}

void TMForm::showHelpTopic(HelpTopic topic)
{
    m_form.showHelp(topic);
}

bool TMForm::openHelpPage(const std::filesystem::path& page)
{
    if (!m_helpWindow) {
        m_helpWindow = std::make_unique<HelpWindow>(
            helpPage(m_form.paths().programDirectory, HelpTopic::contents), dialogOwner());
        placeDialog(m_helpWindow.get());
    }
    if (!m_helpWindow->showPage(page))
        return false;
    standForModalDialog(m_helpWindow.get());
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
    return true;
}

void TMForm::onHostWindowCheck()
{
    if (m_commandLine.hostWindow && !hostWindowExists(*m_commandLine.hostWindow))
        close();
}

std::optional<std::filesystem::path> TMForm::pickPath(Pick what)
{
    return what == Pick::exchangeFile ? pickExchangeFile() : pickWorkingFolder();
}

std::optional<std::filesystem::path> TMForm::pickExchangeFile()
{
    QFileDialog& dialog = openDialog();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return toPath(files.first());
}

std::optional<std::filesystem::path> TMForm::pickWorkingFolder()
{
    // Qt's own dialog, as for the exchange file.
    QFileDialog folders(dialogOwner(), toQString(look::folderDialogTitle));
    folders.setObjectName(QStringLiteral("OpenDialogVTEMP"));
    folders.setOption(QFileDialog::DontUseNativeDialog);
    folders.setFileMode(QFileDialog::Directory);
    folders.setOption(QFileDialog::ShowDirsOnly);
    folders.setDirectory(QDir::homePath());
    placeDialog(&folders);
    if (folders.exec() != QDialog::Accepted || folders.selectedFiles().isEmpty())
        return std::nullopt;
    return toPath(folders.selectedFiles().first());
}

WindowInterface::Answer TMForm::showBox(const Box& box)
{
    const auto& [kind, caption, text, details, action] = box;
    const QMessageBox::Icon icon = kind == Box::Kind::error      ? QMessageBox::Critical
                                   : kind == Box::Kind::question ? QMessageBox::Warning
                                                                 : QMessageBox::Information;
    const QMessageBox::StandardButtons buttons =
        kind == Box::Kind::question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    QMessageBox shown(icon, toQString(caption), toQString(text), buttons, dialogOwner());
    // What the run wrote, behind the box's "Mostrar detalles..." button.
    if (!details.empty()) {
        QStringList lines;
        for (const std::u16string& line : details)
            lines << toQString(line);
        shown.setDetailedText(lines.join(QLatin1Char('\n')));
        // Room for the summary's lines, which name folders and files.
        shown.setStyleSheet(QStringLiteral("QTextEdit { min-width: 520px; min-height: 220px; }"));
    }
    // Enter and Escape stay with OK: the action is chosen on purpose.
    QPushButton* actionButton = nullptr;
    if (!action.empty()) {
        actionButton = shown.addButton(toQString(action), QMessageBox::ActionRole);
        actionButton->setObjectName(QStringLiteral("actionButton"));
        shown.setDefaultButton(QMessageBox::Ok);
        if (kind != Box::Kind::question)
            shown.setEscapeButton(QMessageBox::Ok);
    }
    placeDialog(&shown);
    const int result = shown.exec();
    if (actionButton != nullptr && shown.clickedButton() == actionButton)
        return Answer::action;
    return result == QMessageBox::Ok ? Answer::ok : Answer::cancel;
}

bool TMForm::openReport(const std::filesystem::path& page)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(page.string().c_str())));
}

void TMForm::runModal(CourseDialog& dialog)
{
    TControlCursos window(dialog, dialogOwner());
    placeDialog(&window);
    connect(&window, &TControlCursos::helpRequested, this, [this] { showHelpTopic(HelpTopic::mainWindow); });
    window.exec();
}

void TMForm::runModal(FrameDialog& dialog)
{
    TPlantillas window(dialog, dialogOwner());
    placeDialog(&window);
    connect(&window, &TPlantillas::helpRequested, this, [this] { showHelpTopic(HelpTopic::frameDialog); });
    window.exec();
}

void TMForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TMForm::disableRunButtons()
{
    m_exportButton->setEnabled(false);
    m_importButton->setEnabled(false);
    // The keyboard goes on where it still can do something.
    m_parts->button(focusAfterCompletedRun)->setFocus(Qt::OtherFocusReason);
}

void TMForm::closeMainWindow()
{
    close();
}

} // namespace pasavel
