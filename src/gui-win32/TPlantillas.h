#pragma once

#include "gui-win32/DialogWindow.h"

#include <memory>
#include <optional>

namespace pasavel {

class FrameDialog;

namespace win32 {

// The time-frame dialog: the frames of the chosen exchange file, of which the
// user picks one or two, and the hour slots of the frame shown. It draws the
// dialog's logic (FrameDialog) and hands it every click, key and change of
// the activation. Its close box and Escape validate as "Continuar" does.
class TPlantillas : public DialogWindow {
  public:
    TPlantillas(FrameDialog& dialog, TMForm& mainWindow);
    ~TPlantillas() override;

  protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void firstShown() override;
    void buttonPressed(std::string_view name) override;
    void closeBox() override;
    void escape() override;
    void showState() override;
    bool finished() const override;

  private:
    std::optional<LRESULT> framesMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void makeLists();
    void showFrames();

    FrameDialog& m_dialog;
    Font m_font;
    HWND m_frames = nullptr; // ListBox2
    std::optional<SubclassedControl> m_framesHook;
    HWND m_hours = nullptr;        // ListBox1
    HWND m_currentFrame = nullptr; // ComboBoxPlantilla
    unsigned m_framesShown = 0;
};

} // namespace win32
} // namespace pasavel
