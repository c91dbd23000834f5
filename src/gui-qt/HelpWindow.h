#pragma once

#include "dialogs/Help.h"

#include <QWidget>

#include <filesystem>

class QTextBrowser;

namespace pasavel {

// A plain browser over the help pages, with the links between them.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    HelpWindow(std::filesystem::path contentsPage, QWidget* owner);

    // Shows a page; false when it cannot be read.
    bool showPage(const std::filesystem::path& page);
    QTextBrowser* browser() const { return m_browser; }

  private slots:
    void onContentsClicked();

  private:
    std::filesystem::path m_contentsPage;
    QTextBrowser* m_browser;
};

} // namespace pasavel
