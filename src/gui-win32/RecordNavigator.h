#pragma once

#include "dialogs/CourseDialog.h"
#include "gui-win32/Glyphs.h"
#include "gui-win32/NativeWindow.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace pasavel::win32 {

// The row of ten buttons that walks the table shown in a grid and edits its
// current record, each with its hint. One control draws them all and never
// takes the keyboard, so that pressing a button leaves the focus in the grid.
// It shows which buttons the dialog's logic enables and reports which was
// pressed.
class RecordNavigator : public NativeWindow {
  public:
    RecordNavigator(HWND parent, const RECT& bounds, std::function<void(NavigatorButton)> pressed);
    ~RecordNavigator() override;

    void showState(const CourseDialog& dialog);
    bool isEnabled(NavigatorButton which) const { return m_enabled[static_cast<std::size_t>(which)]; }

  protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC context) override;

  private:
    RECT buttonBox(std::size_t index) const;
    int buttonAt(POINT point) const;
    void addHints();

    std::function<void(NavigatorButton)> m_pressed;
    std::array<bool, navigatorButtonCount> m_enabled{};
    std::array<Icon, navigatorButtonCount> m_glyphs;
    std::array<Icon, navigatorButtonCount> m_greyedGlyphs;
    std::array<std::wstring, navigatorButtonCount> m_hintTexts;
    HWND m_hints = nullptr;
    int m_held = -1;     // the button under a pressed mouse button
    bool m_down = false; // the pointer is still over it
};

} // namespace pasavel::win32
