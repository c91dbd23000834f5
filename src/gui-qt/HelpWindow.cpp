#include "gui-qt/HelpWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace pasavel {

namespace {

QString toQString(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.generic_u16string());
}

} // namespace

HelpWindow::HelpWindow(std::filesystem::path contentsPage, QWidget* owner)
    : QWidget(owner, Qt::Window), m_contentsPage(std::move(contentsPage)), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Ayuda de Pasavel"));
    resize(640, 520);

    auto* contentsButton = new QPushButton(QStringLiteral("&Contenido"), this);
    auto* backButton = new QPushButton(QStringLiteral("&Atrás"), this);
    auto* forwardButton = new QPushButton(QStringLiteral("A&delante"), this);
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);
    connect(contentsButton, &QPushButton::clicked, this, &HelpWindow::onContentsClicked);
    connect(backButton, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forwardButton, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, backButton, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forwardButton, &QPushButton::setEnabled);

    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenLinks(true);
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

bool HelpWindow::showPage(const std::filesystem::path& page)
{
    const QString file = toQString(page);
    if (!QFile(file).open(QIODevice::ReadOnly))
        return false;
    m_browser->setSource(QUrl::fromLocalFile(file));
    return true;
}

void HelpWindow::onContentsClicked()
{
    showPage(m_contentsPage);
}

} // namespace pasavel
