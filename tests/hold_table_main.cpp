// pasavel-hold-table: another program using a table or a working folder, or
// writing a file, for the tests of locks and temporaries across programs,
// builds and systems (and on Windows, which has no fork(), for those across
// processes).
//
//   pasavel-hold-table CARPETA TABLA compartida|exclusiva [SEÑAL]
//   pasavel-hold-table CARPETA --carpeta [SEÑAL]
//   pasavel-hold-table ARCHIVO --escribiendo SEÑAL
//
// Opens the table in that mode, locks the working folder as a run does, or
// begins writing the file anew as a run does (its temporary beside it,
// partly written). Without SEÑAL it lets go again at once: the exit status
// says whether it could (0) or not (1). With SEÑAL it makes the file
// SEÑAL-abierta once it holds the table, folder or temporary (SEÑAL-fallo
// when it cannot) and keeps it until the file SEÑAL exists, or a minute has
// passed; a file being written is then left as it was.
#include "formats/dbase/Locks.h"
#include "formats/dbase/Table.h"
#include "platform/Console.h"
#include "platform/Files.h"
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
    const std::string mode = arguments.size() >= 2 ? arguments[1] : std::string();
    const bool folder = mode == "--carpeta";
    const bool writing = mode == "--escribiendo";
    const std::size_t signalAt = folder || writing ? 2 : 3;
    if ((arguments.size() != signalAt && arguments.size() != signalAt + 1) ||
        (writing && arguments.size() != signalAt + 1) ||
        (!folder && !writing && arguments[2] != "compartida" && arguments[2] != "exclusiva")) {
        standardError() << "Uso: pasavel-hold-table CARPETA TABLA compartida|exclusiva [SEÑAL]\n"
                           "     pasavel-hold-table CARPETA --carpeta [SEÑAL]\n"
                           "     pasavel-hold-table ARCHIVO --escribiendo SEÑAL\n";
        return 2;
    }
    const std::filesystem::path signal =
        arguments.size() > signalAt ? pathFromUtf8(arguments[signalAt]) : std::filesystem::path();
    const auto signalled = [&](const char* suffix) {
        std::filesystem::path file = signal;
        file += suffix;
        return file;
    };
    const auto holdUntilSignalled = [&] {
        makeFile(signalled("-abierta"));
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(signal) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    try {
        if (writing) {
            struct LeftHalfWritten {};
            try {
                replaceFileAtomically(pathFromUtf8(arguments[0]),
                                      [&](const std::filesystem::path& temporary) {
                                          FileWriter file(temporary);
                                          file.write("a medio escribir");
                                          holdUntilSignalled();
                                          throw LeftHalfWritten();
                                      });
            } catch (const LeftHalfWritten&) {
            }
            return 0;
        }
        std::optional<Table> table;
        std::optional<WorkingFolderLock> folderLock;
        if (folder)
            folderLock.emplace(pathFromUtf8(arguments[0]));
        else
            table.emplace(pathFromUtf8(arguments[0]), arguments[1],
                          arguments[2] == "exclusiva" ? OpenMode::Exclusive : OpenMode::Shared);
        if (!signal.empty())
            holdUntilSignalled();
    } catch (const std::exception& error) {
        standardError() << error.what() << std::endl;
        if (!signal.empty())
            makeFile(signalled("-fallo"));
        return 1;
    }
    return 0;
}
