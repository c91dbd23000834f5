// pasavel-set-ini: sets one key of an INI file as the window sets the run's
// result in Velmora.ini, for the tests that compare the Linux and Windows
// builds on the same files.
//
//   pasavel-set-ini ARCHIVO SECCION CLAVE VALOR
#include "base/Error.h"
#include "formats/IniFile.h"
#include "platform/Console.h"
#include "platform/PathText.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace pasavel;
    const std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.size() != 4) {
        standardError() << "Uso: pasavel-set-ini ARCHIVO SECCION CLAVE VALOR\n";
        return 2;
    }
    try {
        writeIniValue(pathFromUtf8(arguments[0]), arguments[1], arguments[2], arguments[3]);
    } catch (const Error& error) {
        standardError() << error.what() << "\n";
        return 1;
    }
    return 0;
}
