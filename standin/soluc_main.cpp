// pasavel-soluc-prueba: writes a stand-in timetable solution SOLUC into a
// working folder an export filled, so the import can be tried without the
// timetable program.
#include "base/Error.h"
#include "platform/Console.h"
#include "platform/PathText.h"
#include "standin/StandInSolution.h"

#include <string>
#include <vector>

namespace {

const char* const usage =
    "Uso: pasavel-soluc-prueba CARPETA_DE_TRABAJO\n"
    "\n"
    "Escribe en la carpeta de trabajo, que una exportación ha llenado, una solución SOLUC\n"
    "de prueba en lugar de la de Velmora, para probar la importación sin Velmora.\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace pasavel;
    // The folder as the user typed it, whatever letters its name holds.
    const std::vector<std::string> arguments = programArguments(argc, argv);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        standardOutput() << usage;
        standardOutput().flush();
        return 0;
    }
    if (arguments.size() != 1) {
        standardError() << usage;
        return 2;
    }
    try {
        const auto summary = bench::writeStandInSolution(pathFromUtf8(arguments[0]));
        standardOutput() << "SOLUC de prueba: " << summary.entries << " entradas (" << summary.unplaced
                         << " sin día, " << summary.nonRegular << " actividades no regulares)\n";
    } catch (const Error& error) {
        standardError() << error.what() << "\n";
        return 1;
    }
    standardOutput().flush();
    return 0;
}
