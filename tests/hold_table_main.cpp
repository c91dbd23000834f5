// pasavel-hold-table: another program using a table or a working folder, for
// the tests of locks across programs, builds and systems (and on Windows,
// which has no fork(), for those of locks across processes).
//
//   pasavel-hold-table CARPETA TABLA compartida|exclusiva [SEÑAL]
//   pasavel-hold-table CARPETA --carpeta [SEÑAL]
//
// Opens the table in that mode, or locks the working folder as a run does.
// Without SEÑAL it lets go again at once: the exit status says whether it
// could (0) or not (1). With SEÑAL it makes the file SEÑAL-abierta once it
// holds the table or folder (SEÑAL-fallo when it cannot) and keeps it until
// the file SEÑAL exists, or a minute has passed.
#include "formats/dbase/Locks.h"
#include "formats/dbase/Table.h"
#include "platform/Console.h"
#include "platform/PathText.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

void makeFile(const std::filesystem::path& file)
{
    std::ofstream{file};
}

} // namespace

int main(int argc, char** argv)
{
    using namespace pasavel;
    const std::vector<std::string> arguments = programArguments(argc, argv);
    const bool folder = arguments.size() >= 2 && arguments[1] == "--carpeta";
    const std::size_t signalAt = folder ? 2 : 3;
    if ((arguments.size() != signalAt && arguments.size() != signalAt + 1) ||
        (!folder && arguments[2] != "compartida" && arguments[2] != "exclusiva")) {
        standardError() << "Uso: pasavel-hold-table CARPETA TABLA compartida|exclusiva [SEÑAL]\n"
                           "     pasavel-hold-table CARPETA --carpeta [SEÑAL]\n";
        return 2;
    }
    const std::filesystem::path signal =
        arguments.size() > signalAt ? pathFromUtf8(arguments[signalAt]) : std::filesystem::path();
    const auto signalled = [&](const char* suffix) {
        std::filesystem::path file = signal;
        file += suffix;
        return file;
    };
    try {
        std::optional<Table> table;
        std::optional<WorkingFolderLock> folderLock;
        if (folder)
            folderLock.emplace(pathFromUtf8(arguments[0]));
        else
            table.emplace(pathFromUtf8(arguments[0]), arguments[1],
                          arguments[2] == "exclusiva" ? OpenMode::Exclusive : OpenMode::Shared);
        if (signal.empty())
            return 0;
        makeFile(signalled("-abierta"));
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(signal) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } catch (const std::exception& error) {
        standardError() << error.what() << std::endl;
        if (!signal.empty())
            makeFile(signalled("-fallo"));
        return 1;
    }
    return 0;
}
