// pasavel-cli: the batch runner.
#include "app/MainForm.h"
#include "base/Unicode.h"
#include "cli/BatchRunner.h"
#include "platform/Console.h"
#include "platform/ProgramLocations.h"

#include <clocale>
#include <new>

int main(int argc, char** argv)
{
    // Dates in the output document follow the user's locale.
    std::setlocale(LC_TIME, "");
    const std::vector<std::string> arguments = pasavel::programArguments(argc, argv);
    std::ostream& out = pasavel::standardOutput();
    std::ostream& err = pasavel::standardError();
    try {
        return pasavel::runBatch(arguments, pasavel::executablePath(), out, err);
    } catch (const std::bad_alloc&) {
        // Reading the chosen file before the run (to check the answers) may
        // run out of memory too.
        err << pasavel::toUtf8(pasavel::outOfMemoryMessage()) << std::endl;
        return 1;
    }
}
