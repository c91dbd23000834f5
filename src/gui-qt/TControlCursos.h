#pragma once

#include "gui-qt/DialogWindow.h"

namespace pasavel {

class CourseDialog;
class CursosGrid;
class RecordNavigator;

// The level and course dialog: the courses of CURSOST in a grid where the
// user types each one's level and course number. It draws the dialog's logic
// (CourseDialog) and hands it every event.
class TControlCursos : public DialogWindow {
    Q_OBJECT
  public:
    TControlCursos(CourseDialog& dialog, QWidget* owner = nullptr);

  protected:
    void firstShown() override;
    void closeBox() override;
    void showState() override;
    bool finished() const override;

  private:
    CourseDialog& m_dialog;
    RecordNavigator* m_navigator = nullptr;
    CursosGrid* m_grid = nullptr;
};

} // namespace pasavel
