#pragma once

#include "gui-win32/Win32Look.h"

#include <functional>
#include <optional>

namespace pasavel::win32 {

// A window of one of the program's own classes, whose messages reach the C++
// object that made it. The object outlives its window.
class NativeWindow {
  public:
    NativeWindow() = default;
    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    HWND handle() const { return m_handle; }

  protected:
    // Registers the class once and makes the window; false when the system
    // refuses.
    bool createWindow(const wchar_t* className, const wchar_t* title, DWORD style, DWORD extendedStyle,
                      const RECT& bounds, HWND parentOrOwner, HMENU identifier = nullptr,
                      HCURSOR cursor = nullptr);
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
    // Every window of the program paints itself whole, through a buffer, and
    // draws its own buttons (KindButton): the system's painting messages go
    // here.
    virtual void paint(HDC context) = 0;
    // The window has been destroyed; the object stays.
    virtual void windowDestroyed() {}
    // WM_ACTIVATE: the control that had the keyboard when the window lost the
    // activation has it again on return (fallback when there was none, or it
    // can no longer take it); the system would give it to the window itself.
    // Returns whether the message was taken.
    bool keepFocusAcrossActivation(WPARAM wParam, HWND fallback);

  private:
    static LRESULT CALLBACK dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> paintingMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_handle = nullptr;
    HWND m_savedFocus = nullptr;
};

// A control of the system's whose messages a window of ours sees first:
// handle returns a result for what it takes, nothing for what the control
// handles as usual.
class SubclassedControl {
  public:
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

    SubclassedControl() = default;
    SubclassedControl(HWND control, Handler handle);
    ~SubclassedControl();
    SubclassedControl(const SubclassedControl&) = delete;
    SubclassedControl& operator=(const SubclassedControl&) = delete;

    HWND handle() const { return m_control; }

  private:
    static LRESULT CALLBACK procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR subclass, DWORD_PTR data);

    HWND m_control = nullptr;
    Handler m_handle;
};

// Paints through a buffer the size of the area, so that a gradient drawn line
// by line never flickers.
class BufferedPaint {
  public:
    BufferedPaint(HWND window, HDC target, const RECT& area);
    ~BufferedPaint();
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;
    HDC context() const { return m_buffer != nullptr ? m_buffer : m_target; }

  private:
    HDC m_target;
    RECT m_area;
    HDC m_buffer = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// Runs the thread's messages until done() says so, for a window shown
// modally (or the main window): Tab, Enter and the mnemonics work as in a
// dialog, and F1 asks the window's help. A quit request ends the loop and is
// passed on to the loop below it.
void runMessageLoop(HWND window, const std::function<bool()>& done, const std::function<void()>& helpKey);

// The id of the window-program's first message of its own (WM_APP and up).
constexpr UINT firstShownMessage = WM_APP + 1;

} // namespace pasavel::win32
