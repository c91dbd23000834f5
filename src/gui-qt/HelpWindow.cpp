/*
 * Builds the help browser window: a text browser rooted at the help folder, with buttons for the
 * contents page and for going back and forward through the pages read. showTopic loads a topic's
 * page from its file, or shows an HTML notice naming the page when the file is not there. From
 * then on, the browser's own link handling moves between pages.
 */
#include "gui-qt/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace pasavel {

namespace {

QString toQString(const std::filesystem::path& path)
{
    // Generic form gives forward slashes, which Qt takes on every platform, and UTF-16 keeps
    // non-ASCII names intact.
    return QString::fromStdU16String(path.generic_u16string());
}

} // namespace

HelpWindow::HelpWindow(const std::filesystem::path& programDirectory, QWidget* owner)
    : QWidget(owner, Qt::Window), m_programDirectory(programDirectory), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Ayuda de Pasavel"));
    resize(640, 520);

    auto* contentsButton = new QPushButton(QStringLiteral("&Contenido"), this);
    auto* backButton = new QPushButton(QStringLiteral("&Atrás"), this);
    auto* forwardButton = new QPushButton(QStringLiteral("A&delante"), this);
    // Back and forward start disabled; the browser enables them through its signals once it has a
    // history.
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);
    connect(contentsButton, &QPushButton::clicked, this, &HelpWindow::onContentsClicked);
    connect(backButton, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forwardButton, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, backButton, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forwardButton, &QPushButton::setEnabled);

    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Relative names in the pages are looked up in the help folder.
    m_browser->setSearchPaths({toQString(helpFolder(m_programDirectory))});
    m_browser->setOpenLinks(true);
    // Links are followed inside this browser only; none is passed to the system's web browser.
    m_browser->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(backButton);
    buttons->addWidget(forwardButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

void HelpWindow::showTopic(HelpTopic topic)
{
    const std::filesystem::path page = helpPage(m_programDirectory, topic);
    std::error_code error;
    // The error_code form makes a failing check count as a missing page instead of throwing.
    if (!std::filesystem::is_regular_file(page, error)) {
        // The message is escaped, so a path with < or & shows as text.
        m_browser->setHtml(QStringLiteral("<h2>Ayuda no disponible</h2><p>%1</p>")
                               .arg(QString::fromStdU16String(missingHelpPageMessage(page)).toHtmlEscaped()));
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(toQString(page)));
}

void HelpWindow::onContentsClicked()
{
    showTopic(HelpTopic::contents);
}

} // namespace pasavel
