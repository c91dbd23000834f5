// pasavel-soluc-prueba: writes a stand-in timetable solution SOLUC into a
// working folder an export filled, so the import can be tried without the
// timetable program.
#include "base/Error.h"
#include "standin/StandInSolution.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const usage =
    "Uso: pasavel-soluc-prueba CARPETA_DE_TRABAJO\n"
    "\n"
    "Escribe en la carpeta de trabajo, que una exportación ha llenado, una solución SOLUC\n"
    "de prueba en lugar de la de Velmora, para probar la importación sin Velmora.\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        const auto summary = pasavel::bench::writeStandInSolution(argv[1]);
        std::printf("SOLUC de prueba: %zu entradas (%zu sin día, %zu actividades no regulares)\n",
                    summary.entries, summary.unplaced, summary.nonRegular);
    } catch (const pasavel::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
