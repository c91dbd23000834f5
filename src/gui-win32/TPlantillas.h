#pragma once

#include "gui-win32/NativeWindow.h"

#include <memory>

namespace pasavel {

class FrameDialog;

namespace win32 {

class TMForm;

// The time-frame dialog: the frames of the chosen exchange file, of which the
// user picks one or two, and the hour slots of the frame shown. It draws the
// dialog's logic (FrameDialog) and hands it every click, key and change of
// the activation; it closes once the logic has finished.
class TPlantillas : public NativeWindow {
  public:
    TPlantillas(FrameDialog& dialog, TMForm& mainWindow);
    ~TPlantillas() override;

    void exec();

  protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    static LRESULT CALLBACK framesProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR subclass, DWORD_PTR data);
    LRESULT framesMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void buildWindow();
    void paint(HDC context);
    void showFrames();
    void showLogicState();

    FrameDialog& m_dialog;
    TMForm& m_mainWindow;
    std::unique_ptr<WindowParts> m_parts;
    HWND m_frames = nullptr;       // ListBox2
    HWND m_hours = nullptr;        // ListBox1
    HWND m_currentFrame = nullptr; // ComboBoxPlantilla
    unsigned m_framesShown = 0;
};

} // namespace win32
} // namespace pasavel
