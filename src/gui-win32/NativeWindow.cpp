/*
 * Binds windows of the program's own classes to C++ objects, hooks system controls, paints through
 * an off-screen buffer and runs modal message loops. createWindow registers the class on first use
 * with dispatch as its procedure and passes the object's address as the creation parameter.
 * dispatch stores that address in the window's user data at WM_NCCREATE, sends painting messages
 * to paint and all others to the virtual handleMessage, and at WM_NCDESTROY cuts the link before
 * windowDestroyed runs. SubclassedControl links an existing control to a handler in the same way,
 * through a subclass procedure. runMessageLoop pumps the thread's messages until its predicate
 * holds, giving F1, Enter on buttons and dialog navigation to the given window.
 */
#include "gui-win32/NativeWindow.h"

#include "gui-win32/KindButton.h"

#include <commctrl.h>

namespace pasavel::win32 {

NativeWindow::~NativeWindow()
{
    if (m_handle != nullptr) {
        // Clearing the user data first means that messages sent during DestroyWindow, WM_NCDESTROY
        // included, find no object and go to DefWindowProcW, so windowDestroyed is never called
        // from the destructor.
        SetWindowLongPtrW(m_handle, GWLP_USERDATA, 0);
        DestroyWindow(m_handle);
    }
}

bool NativeWindow::createWindow(const wchar_t* className, const wchar_t* title, DWORD style,
                                DWORD extendedStyle, const RECT& bounds, HWND parentOrOwner, HMENU identifier,
                                HCURSOR cursor)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // A class already registered by an earlier window of the same name is reused, so the cursor
    // passed by the first caller stays the class cursor for every later window of that class.
    if (GetClassInfoExW(instance, className, &existing) == FALSE) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &NativeWindow::dispatch;
        windowClass.hInstance = instance;
        windowClass.hCursor = cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon, from its resources; the system's when absent.
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        windowClass.hIconSm =
            static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        windowClass.lpszClassName = className;
        if (RegisterClassExW(&windowClass) == 0)
            return false;
    }
    // The result is not kept: m_handle is set by dispatch at WM_NCCREATE and cleared at
    // WM_NCDESTROY, so after a creation that fails it is null again and the return below reports
    // the failure.
    CreateWindowExW(extendedStyle, className, title, style, bounds.left, bounds.top,
                    bounds.right - bounds.left, bounds.bottom - bounds.top, parentOrOwner, identifier,
                    instance, this);
    return m_handle != nullptr;
}

LRESULT CALLBACK NativeWindow::dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message arriving before WM_NCCREATE finds no user data and is handled by DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // Painting messages are settled here before handleMessage, so a derived class never sees
    // WM_PAINT, WM_PRINTCLIENT or WM_ERASEBKGND; a WM_DRAWITEM that drawKindButton declines goes
    // on to handleMessage.
    if (const std::optional<LRESULT> painted = self->paintingMessage(message, wParam, lParam))
        return *painted;
    // The handler still sees WM_NCDESTROY with a valid handle; afterwards the link is cut, so
    // windowDestroyed finds handle() null and no later message reaches the object.
    if (message == WM_NCDESTROY) {
        const LRESULT result = self->handleMessage(message, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_handle = nullptr;
        self->windowDestroyed();
        return result;
    }
    return self->handleMessage(message, wParam, lParam);
}

std::optional<LRESULT> NativeWindow::paintingMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paintStruct{};
        HDC target = BeginPaint(m_handle, &paintStruct);
        RECT client{};
        GetClientRect(m_handle, &client);
        {
            // The buffer covers the whole client area rather than just paintStruct.rcPaint, so
            // paint always draws the entire window.
            BufferedPaint buffer(m_handle, target, client);
            paint(buffer.context());
        }
        // The inner block ends first, so the buffer's destructor copies its image to the target
        // before EndPaint releases the device context.
        EndPaint(m_handle, &paintStruct);
        return 0;
    }
    case WM_PRINTCLIENT:
        // A WM_PRINTCLIENT request draws straight into the caller's context, with no buffer.
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Reporting the background as erased skips the erase; paint fills every pixel itself, and
        // an erase beforehand would flash.
        return 1;
    case WM_DRAWITEM:
        // Owner-drawn children send WM_DRAWITEM to this parent; items that drawKindButton does not
        // draw are passed on.
        if (drawKindButton(lParam))
            return TRUE;
        break;
    default:
        break;
    }
    return std::nullopt;
}

LRESULT NativeWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultHandling(message, wParam, lParam);
}

LRESULT NativeWindow::defaultHandling(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_handle, message, wParam, lParam);
}

bool NativeWindow::keepFocusAcrossActivation(WPARAM wParam, HWND fallback)
{
    // On deactivation the focus is remembered only when it lies inside this window, and the
    // message counts as taken either way.
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        if (focused != nullptr && IsChild(m_handle, focused) != FALSE)
            m_savedFocus = focused;
        return true;
    }
    // A nonzero high word means the window is minimized; returning false leaves the message to
    // default handling.
    if (HIWORD(wParam) != 0)
        return false;
    // The saved control may have been destroyed or disabled meanwhile; in that case, or when none
    // was saved, fallback gets the keyboard.
    const bool usable =
        m_savedFocus != nullptr && IsWindow(m_savedFocus) != FALSE && IsWindowEnabled(m_savedFocus) != FALSE;
    SetFocus(usable ? m_savedFocus : fallback);
    return true;
}

SubclassedControl::SubclassedControl(HWND control, Handler handle)
    : m_control(control), m_handle(std::move(handle))
{
    // The control receives the object's address, so the object must stay where it is while
    // subclassed; copying is deleted for that reason.
    if (m_control != nullptr)
        SetWindowSubclass(m_control, &SubclassedControl::procedure, 1, reinterpret_cast<DWORD_PTR>(this));
}

SubclassedControl::~SubclassedControl()
{
    if (m_control != nullptr)
        RemoveWindowSubclass(m_control, &SubclassedControl::procedure, 1);
}

LRESULT CALLBACK SubclassedControl::procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR subclass, DWORD_PTR data)
{
    static_cast<void>(subclass);
    auto* self = reinterpret_cast<SubclassedControl*>(data);
    // Messages go to the handler only when the reference data belongs to this control and a
    // handler is set; otherwise they pass straight through.
    if (self != nullptr && self->m_control == control && self->m_handle) {
        if (const std::optional<LRESULT> result = self->m_handle(message, wParam, lParam))
            return *result;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

BufferedPaint::BufferedPaint(HWND window, HDC target, const RECT& area) : m_target(target), m_area(area)
{
    static_cast<void>(window);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // For an empty area no buffer is made: context() returns the target, painting goes straight to
    // it and the destructor copies nothing.
    if (width <= 0 || height <= 0)
        return;
    m_buffer = CreateCompatibleDC(target);
    m_bitmap = CreateCompatibleBitmap(target, width, height);
    // If either object cannot be made, both are released and painting falls back to the target
    // directly.
    if (m_buffer == nullptr || m_bitmap == nullptr) {
        if (m_bitmap != nullptr)
            DeleteObject(m_bitmap);
        if (m_buffer != nullptr)
            DeleteDC(m_buffer);
        m_buffer = nullptr;
        m_bitmap = nullptr;
        return;
    }
    m_previous = SelectObject(m_buffer, m_bitmap);
    // Shifting the origin lets paint use target coordinates: with area.left at 10, drawing at x 10
    // lands in bitmap column 0.
    SetViewportOrgEx(m_buffer, -area.left, -area.top, nullptr);
}

BufferedPaint::~BufferedPaint()
{
    if (m_buffer == nullptr)
        return;
    // Source coordinates are logical, so after the viewport shift the bitmap's origin is read from
    // area.left and area.top.
    BitBlt(m_target, m_area.left, m_area.top, m_area.right - m_area.left, m_area.bottom - m_area.top,
           m_buffer, m_area.left, m_area.top, SRCCOPY);
    // The bitmap is selected out again before it is deleted, because a bitmap still selected into
    // a device context cannot be deleted.
    SelectObject(m_buffer, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_buffer);
}

namespace {

bool isButton(HWND control)
{
    wchar_t className[16] = L"";
    // Longer class names are truncated to 15 characters and then fail the comparison, and disabled
    // buttons are left to normal handling.
    GetClassNameW(control, className, 16);
    return lstrcmpiW(className, L"BUTTON") == 0 && IsWindowEnabled(control) != FALSE;
}

} // namespace

void runMessageLoop(HWND window, const std::function<bool()>& done, const std::function<void()>& helpKey)
{
    MSG message{};
    // The predicate is checked before each wait, so a loop that is already done returns without
    // reading a message.
    while (!done()) {
        const BOOL received = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT; posting it again with the same exit code hands the
        // quit request to the enclosing loop.
        if (received == 0) {
            // The loops below this one end too.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        // On a GetMessageW error the loop ends without posting anything.
        if (received == -1)
            return;
        const bool inWindow =
            window != nullptr && (message.hwnd == window || IsChild(window, message.hwnd) != FALSE);
        if (inWindow && message.message == WM_KEYDOWN && message.wParam == VK_F1 && helpKey) {
            helpKey();
            continue;
        }
        // Enter presses the button that has the keyboard, as Space does; the
        // system would send it to the window's default button instead.
        if (inWindow && message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
            isButton(message.hwnd)) {
            SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            continue;
        }
        // IsDialogMessageW supplies Tab, arrow keys and mnemonics; a message it consumes is
        // neither translated nor dispatched.
        if (inWindow && IsDialogMessageW(window, &message) != FALSE)
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace pasavel::win32
