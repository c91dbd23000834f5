#pragma once

#include "gui-win32/CursosGrid.h"
#include "gui-win32/DialogWindow.h"
#include "gui-win32/RecordNavigator.h"

#include <memory>

namespace pasavel {

class CourseDialog;

namespace win32 {

// The level and course dialog: the courses of CURSOST in a grid where the
// user types each one's level and course number. It draws the dialog's logic
// (CourseDialog) and hands it every event.
class TControlCursos : public DialogWindow {
  public:
    TControlCursos(CourseDialog& dialog, TMForm& mainWindow);
    ~TControlCursos() override;

  protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void firstShown() override;
    void buttonPressed(std::string_view name) override;
    void closeBox() override;
    void escape() override;
    void showState() override;
    bool finished() const override;

  private:
    CourseDialog& m_dialog;
    std::unique_ptr<RecordNavigator> m_navigator;
    std::unique_ptr<CursosGrid> m_grid;
};

} // namespace win32
} // namespace pasavel
