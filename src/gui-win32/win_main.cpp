// pasavel.exe: the window program, stand-alone or embedded in Velmora's window.
#include "app/CommandLine.h"
#include "app/ProgramPaths.h"
#include "base/Unicode.h"
#include "gui-win32/TMForm.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The parameters after the program's name, as typed, in UTF-8.
std::vector<std::string> parameters()
{
    std::vector<std::string> result;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr)
        return result;
    for (int index = 1; index < count; ++index)
        result.push_back(pasavel::toUtf8(reinterpret_cast<const char16_t*>(arguments[index])));
    LocalFree(arguments);
    return result;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The list boxes, the hints and the themed buttons of the common
    // controls; the folder dialog needs COM.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    int status = 1;
    {
        pasavel::win32::TMForm window(pasavel::readCommandLine(parameters()),
                                      pasavel::ProgramPaths::forThisProgram());
        if (window.FormCreate())
            status = window.run();
        else
            MessageBoxW(nullptr, L"No se puede abrir la ventana de Pasavel.", L"Pasavel",
                        MB_OK | MB_ICONERROR);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return status;
}
