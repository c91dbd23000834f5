#pragma once

#include "gui-win32/CursosGrid.h"
#include "gui-win32/NativeWindow.h"
#include "gui-win32/RecordNavigator.h"

#include <memory>

namespace pasavel {

class CourseDialog;

namespace win32 {

class TMForm;

// The level and course dialog: the courses of CURSOST in a grid where the
// user types each one's level and course number. It draws the dialog's logic
// (CourseDialog) and hands it every event; it closes once the logic has
// finished.
class TControlCursos : public NativeWindow {
  public:
    TControlCursos(CourseDialog& dialog, TMForm& mainWindow);
    ~TControlCursos() override;

    // Shows the dialog modally; returns when it has closed.
    void exec();
    // What the logic has decided to show, on the screen now: a message box
    // is about to cover the dialog.
    void showLogicState();

  protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void buildWindow();
    void paint(HDC context);

    CourseDialog& m_dialog;
    TMForm& m_mainWindow;
    std::unique_ptr<WindowParts> m_parts;
    std::unique_ptr<RecordNavigator> m_navigator;
    std::unique_ptr<CursosGrid> m_grid;
    HWND m_savedFocus = nullptr;
};

} // namespace win32
} // namespace pasavel
