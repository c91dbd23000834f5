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
    HelpWindow(const std::filesystem::path& programDirectory, QWidget* owner);

    void showTopic(HelpTopic topic);
    QTextBrowser* browser() const { return m_browser; }

  private slots:
    void onContentsClicked();

  private:
    std::filesystem::path m_programDirectory;
    QTextBrowser* m_browser;
};

} // namespace pasavel
