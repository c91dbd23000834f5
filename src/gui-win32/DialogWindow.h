#pragma once

#include "dialogs/Help.h"
#include "dialogs/WindowLayouts.h"
#include "gui-win32/NativeWindow.h"

#include <memory>
#include <string_view>

namespace pasavel::win32 {

class TMForm;

// A dialog window over its logic, shown modally above the main window: built
// from its layout and centred; F1 opens its help; the logic's first step runs
// once the window is on the screen; its buttons, the close box and Escape go
// to the logic, and after each the window shows the logic's state; whatever
// the logic has decided is on the screen before a message box covers the
// window; the window closes once the logic has finished.
class DialogWindow : public NativeWindow {
  public:
    ~DialogWindow() override;

    // Shows the window modally; returns when it has closed.
    void exec();
    void showLogicState() { showState(); }

  protected:
    DialogWindow(TMForm& mainWindow, const layout::Window& look, HelpTopic help);

    // Makes the window; its controls come next, then makeButtons, so that the
    // layout's buttons come last in the keyboard's order.
    bool create(const wchar_t* className);
    void makeButtons(int firstIdentifier);
    WindowParts& parts() const { return *m_parts; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC context) override;

    virtual void firstShown() = 0;
    virtual void buttonPressed(std::string_view name) = 0;
    virtual void closeBox() = 0;
    virtual void escape() = 0;
    virtual void showState() = 0;
    virtual bool finished() const = 0;

    TMForm& m_mainWindow;

  private:
    const layout::Window& m_look;
    HelpTopic m_help;
    std::unique_ptr<WindowParts> m_parts;
};

} // namespace pasavel::win32
