/*
 * Words the main window's messages for a host window that does not exist and for a working folder
 * that cannot serve a run.
 */
#include "dialogs/MainWindow.h"

#include <cstdio>

namespace pasavel {

std::u16string missingHostWindowMessage(std::uint64_t handle)
{
    char digits[32];
    // The handle is written in uppercase hexadecimal without a prefix, so 255 gives "FF". Its
    // ASCII digits are then widened one by one into UTF-16.
    std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(handle));
    const std::string_view hexadecimal(digits);
    return u"No existe ninguna ventana con el identificador " +
           std::u16string(hexadecimal.begin(), hexadecimal.end()) +
           u" para alojar el programa. El programa seguirá como una ventana independiente.";
}

std::u16string workingFolderQuestion(std::u16string_view problem)
{
    return std::u16string(problem) +
           u"\n\n¿Quiere elegir otra carpeta de trabajo? Pasavel la recordará para las próximas veces.";
}

} // namespace pasavel
