// One half of a pair of programs that shows how Wine draws a window that
// lives inside a window of another process, as the converter's does inside
// Velmora's; host_window.exe is the other half (scripts/windows-probe/embedding
// runs them).
//
//   child_window.exe crear|reparentar|mismo HANDLE
//
// crear       a child window made directly inside the window HANDLE
// reparentar  a top-level window made a child of HANDLE afterwards, as
//             pasavel.exe embeds itself
// mismo       for comparison, a child of a window of this same process
//             (HANDLE is ignored)
//
// The child fills itself with one colour; the program prints whether it is
// visible, where it is, and the colour its own device context reads back at
// one of its points (ffffffff: nothing to draw into), then ends after eight
// seconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr COLORREF childColour = RGB(0xE0, 0x40, 0x20);

LRESULT CALLBACK childProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC context = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(childColour);
        FillRect(context, &client, brush);
        DeleteObject(brush);
        DrawTextW(context, L"ventana hija", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND ownHost()
{
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = DefWindowProcW;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.hbrBackground = CreateSolidBrush(RGB(0x3C, 0x5A, 0x78));
    hostClass.lpszClassName = L"AnfitrionPropio";
    RegisterClassW(&hostClass);
    return CreateWindowExW(0, L"AnfitrionPropio", L"Anfitrión del mismo proceso",
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 300, 450, 500, 280, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: child_window crear|reparentar|mismo VENTANA\n");
        return 2;
    }
    const bool reparent = std::wcscmp(argv[1], L"reparentar") == 0;
    HWND host = std::wcscmp(argv[1], L"mismo") == 0
                    ? ownHost()
                    : reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 16)));

    WNDCLASSW childClass{};
    childClass.lpfnWndProc = childProcedure;
    childClass.hInstance = GetModuleHandleW(nullptr);
    childClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    childClass.lpszClassName = L"VentanaHija";
    RegisterClassW(&childClass);
    HWND child = nullptr;
    if (reparent) {
        child = CreateWindowExW(0, L"VentanaHija", L"hija", WS_OVERLAPPEDWINDOW, 100, 100, 400, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(child, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        SetParent(child, host);
        SetWindowPos(child, HWND_TOP, 0, 0, 400, 200, SWP_FRAMECHANGED);
        ShowWindow(child, SW_SHOW);
    } else {
        child = CreateWindowExW(0, L"VentanaHija", L"hija", WS_CHILD | WS_VISIBLE, 0, 0, 400, 200, host,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    UpdateWindow(child);

    HDC context = GetDC(child);
    const COLORREF readBack = GetPixel(context, 10, 10);
    ReleaseDC(child, context);
    RECT bounds{};
    GetWindowRect(child, &bounds);
    std::printf("%ls: visible=%d at %ld,%ld size %ldx%ld, colour read back %06lx (painted %06lx)\n", argv[1],
                IsWindowVisible(child), bounds.left, bounds.top, bounds.right - bounds.left,
                bounds.bottom - bounds.top, static_cast<unsigned long>(readBack),
                static_cast<unsigned long>(childColour));
    std::fflush(stdout);

    SetTimer(nullptr, 0, 8000, nullptr);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
