#pragma once

#include "gui-qt/RecordNavigator.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace pasavel {

class CourseDialog;
class CursosGrid;
class WindowParts;

// The level and course dialog: the courses of CURSOST in a grid where the
// user types each one's level and course number. It draws the dialog's logic
// (CourseDialog) and hands it every event; it closes once the logic has
// finished.
class TControlCursos : public QDialog {
    Q_OBJECT
  public:
    TControlCursos(CourseDialog& dialog, QWidget* owner = nullptr);
    ~TControlCursos() override;

  signals:
    // F1: the help of this dialog.
    void helpRequested();

  public slots:
    // The close box, and Escape on a button.
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private slots:
    void onFirstShown();
    void showLogicState();

  private:
    CourseDialog& m_dialog;
    std::unique_ptr<WindowParts> m_parts;
    RecordNavigator* m_navigator = nullptr;
    CursosGrid* m_grid = nullptr;
    bool m_shownBefore = false;
};

} // namespace pasavel
