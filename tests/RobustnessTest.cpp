// Bad, hostile and faulty inputs. Each run ends with a clear message in
// Spanish (or, where the program is tolerant by design, completes), and
// nothing but the run's own outputs changes: every other file of the
// workspace keeps its bytes and permissions, and no file is left behind.
#include "ScriptedInterface.h"
#include "TestSupport.h"
#include "app/MainForm.h"
#include "base/Error.h"
#include "cli/BatchRunner.h"
#include "dialogs/Cursos.h"
#include "dialogs/Plantihoras.h"
#include "formats/dbase/Table.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "standin/StandInSolution.h"
#include "tools/TableTool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace pasavel;

namespace {

// The sample folder beside the tests' source. Workspace copies the exchange document from here,
// and runs read the niveles file from here directly.
const std::filesystem::path sampleData = std::filesystem::path(PASAVEL_TEST_SOURCE_DIR) / ".." / "data";

#ifdef _WIN32

// No fork() on Windows: another program holds the table.
using TableHeldElsewhere = test::TableHeldByAnotherProgram;

#else

// One byte through a pipe between this process and a child. A failure needs
// no handling: the other end then sees the pipe close, or the byte unchanged.
void writeByte(int descriptor, const char* byte)
{
    // Storing the result in a maybe_unused constant discards it without a warning for ignoring
    // write's return value.
    [[maybe_unused]] const ssize_t written = ::write(descriptor, byte, 1);
}

void readByte(int descriptor, char* byte)
{
    [[maybe_unused]] const ssize_t read = ::read(descriptor, byte, 1);
}

// Runs a function in a child process and returns the text it produced; the
// child is set up first (to drop privileges, to limit file sizes...).
std::string inChildProcess(const std::function<void()>& setUp, const std::function<std::string()>& run)
{
    // channel[0] is the read end, which the parent keeps, and channel[1] the write end, which the
    // child keeps.
    int channel[2];
    // Without a pipe nothing runs, and the marker text makes the caller's expectations fail.
    if (::pipe(channel) != 0)
        return "(pipe)";
    // The child is a copy of the whole test process and never returns into the test. It ends with
    // _exit, so no atexit handler or static destructor of the copied state runs a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // setUp runs before run, so its limits and identity changes hold for all of run. setUp may
        // end the child itself, which leaves the parent an empty text.
        setUp();
        std::string text;
        // Exceptions are turned into text, since none can cross to the parent. One not derived
        // from std::exception ends the child with no text.
        try {
            text = run();
        } catch (const std::exception& error) {
            text = std::string("(excepción) ") + error.what();
        }
        // One write of the whole text. Status 1 marks a short write, though the parent reads only
        // the text.
        const bool written =
            ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    // Reads until the child's write end closes. The parent closed its own copy first, or read
    // would never see end of file.
    std::string text;
    char buffer[4096];
    for (ssize_t read = 0; (read = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(read));
    ::close(channel[0]);
    // waitpid reaps the child so that no zombie stays; its status is not looked at.
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// As an ordinary user: under root, who may write anywhere, the user nobody.
std::string asOrdinaryUser(const std::function<std::string()>& run)
{
    // A user other than root already meets permission checks, so run goes in this process.
    if (::geteuid() != 0)
        return run();
    return inChildProcess(
        [] {
            // 65534 is used as nobody's user and group. Supplementary groups go first, then the
            // group, then the user, because after setuid the process may no longer change the
            // others. Any failure ends the child with status 2 before run.
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(2);
        },
        run);
}

// Another program holding a table open for exclusive use until this ends.
class TableHeldElsewhere {
  public:
    // Forks a child that opens the table for exclusive use and reports over ready whether it
    // managed to. The constructor blocks until that byte arrives and throws unless it is 1, so the
    // table is held once construction ends.
    TableHeldElsewhere(const std::filesystem::path& directory, const std::string& name)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            throw std::runtime_error("pipe");
        m_child = ::fork();
        if (m_child == 0) {
            ::close(release[1]);
            // The byte stays 0 if Table throws, telling the parent the open failed. The catch-all
            // keeps the exception inside the forked copy of the test.
            char byte = 0;
            try {
                Table table(directory, name, OpenMode::Exclusive);
                byte = 1;
                writeByte(ready[1], &byte);
                // Blocks until the parent closes the write end of release. The read then returns
                // end of file, and the table closes as the try block ends.
                readByte(release[0], &byte);
            } catch (...) {
                writeByte(ready[1], &byte);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // Only the write end of release is kept; closing it in the destructor is what lets the
        // child go.
        m_release = release[1];
        char held = 0;
        readByte(ready[0], &held);
        ::close(ready[0]);
        // If the child died before writing, read returns nothing, held stays 0 and this throws as
        // well.
        if (held != 1)
            throw std::runtime_error("the other process could not open " + name);
    }
    // Closes release and waits for the child, so the table is free again before the destructor
    // returns.
    ~TableHeldElsewhere()
    {
        ::close(m_release);
        int status = 0;
        ::waitpid(m_child, &status, 0);
    }
    // A copy would close the same descriptor and wait for the same child twice.
    TableHeldElsewhere(const TableHeldElsewhere&) = delete;
    TableHeldElsewhere& operator=(const TableHeldElsewhere&) = delete;

  private:
    pid_t m_child = -1;
    int m_release = -1;
};

// Another program holding a POSIX record lock (fcntl, as lockf and Wine
// take them) on a whole file until this ends.
class RecordLockedElsewhere {
  public:
    // The same handshake as TableHeldElsewhere, with a raw fcntl lock instead of a table open;
    // type is F_WRLCK or F_RDLCK.
    RecordLockedElsewhere(const std::filesystem::path& file, short type)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            throw std::runtime_error("pipe");
        m_child = ::fork();
        if (m_child == 0) {
            ::close(release[1]);
            char byte = 0;
            // A write lock needs the file open for writing and a read lock needs it open for
            // reading, so the open mode follows the lock type.
            const int descriptor = ::open(file.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
            // A zeroed flock has start 0 and length 0, which covers the whole file however it
            // grows. F_SETLK fails at once on a conflicting lock instead of waiting.
            struct flock range {};
            range.l_type = type;
            range.l_whence = SEEK_SET;
            // A failed open or lock leaves the byte at 0, and the constructor throws.
            if (descriptor >= 0 && ::fcntl(descriptor, F_SETLK, &range) == 0)
                byte = 1;
            writeByte(ready[1], &byte);
            // The lock lasts until the parent releases the child, whose exit drops it.
            readByte(release[0], &byte);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char held = 0;
        readByte(ready[0], &held);
        ::close(ready[0]);
        if (held != 1)
            throw std::runtime_error("the other process could not lock " + file.string());
    }
    ~RecordLockedElsewhere()
    {
        ::close(m_release);
        int status = 0;
        ::waitpid(m_child, &status, 0);
    }
    RecordLockedElsewhere(const RecordLockedElsewhere&) = delete;
    RecordLockedElsewhere& operator=(const RecordLockedElsewhere&) = delete;

  private:
    pid_t m_child = -1;
    int m_release = -1;
};

#endif

// Every file and folder under a folder: its size, a hash of its bytes and its
// permissions; what is no regular file (a pipe, a link to a device) by its
// kind, never read.
using Snapshot = std::map<std::string, std::string>;

// Walks the folder recursively. Names are generic relative paths such as VTEMP/PROFT.DBF, matching
// the output lists of the cases, and folders get a trailing slash.
Snapshot snapshot(const std::filesystem::path& root)
{
    Snapshot files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
        // Permissions come from status, which follows links. They are part of each entry's state,
        // so a permission change counts as a change.
        const auto permissions = std::to_string(static_cast<int>(entry.status().permissions()));
        if (entry.is_directory()) {
            files[name + "/"] = permissions;
            continue;
        }
        // Links are recorded by their target before any reading, so a link to a device such as
        // /dev/zero is never opened.
        if (entry.is_symlink()) {
            files[name] = "enlace a " + std::filesystem::read_symlink(entry.path()).string();
            continue;
        }
        // Pipes and devices are recorded by their type number alone; reading a pipe with no writer
        // would block.
        if (!entry.is_regular_file()) {
            files[name] = "tipo " + std::to_string(static_cast<int>(entry.status().type()));
            continue;
        }
        // The size and a std::hash of the bytes stand for the contents, so changed bytes show as a
        // changed entry in all but rare hash collisions.
        const std::string bytes = test::readBytes(entry.path());
        files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                      std::to_string(std::hash<std::string>()(bytes)) + ", permisos " + permissions;
    }
    return files;
}

// What changed between two snapshots, apart from the allowed outputs.
std::vector<std::string> unexpectedChanges(const Snapshot& before, const Snapshot& after,
                                           const std::set<std::string>& outputs)
{
    // The union of both name sets, so files that appeared and files that vanished are both seen.
    std::set<std::string> names;
    for (const auto& [name, state] : before)
        names.insert(name);
    for (const auto& [name, state] : after)
        names.insert(name);
    std::vector<std::string> changes;
    for (const std::string& name : names) {
        const auto was = before.find(name);
        const auto is = after.find(name);
        // An allowed output is skipped whether it appeared, vanished or changed.
        if (outputs.contains(name))
            continue;
        if (was == before.end())
            changes.push_back("new: " + name);
        else if (is == after.end())
            changes.push_back("gone: " + name);
        else if (was->second != is->second)
            changes.push_back("changed: " + name + " (" + was->second + " -> " + is->second + ")");
    }
    return changes;
}

// A school's files as a user has them: the exchange document, the working
// folder and the program's folder with the reference subject table.
struct Workspace {
    // Declared first, so it is destroyed last: the holders below let go of their tables and locks
    // while the folder still exists.
    test::TemporaryDirectory directory;
    // Set by a case's prepare step. The main loop resets it after the run, which ends the child
    // holding the table.
    std::unique_ptr<TableHeldElsewhere> heldTable;
    // The working folder held as another run holds it.
    std::shared_ptr<FileLock> heldFolder;
#ifndef _WIN32
    std::unique_ptr<RecordLockedElsewhere> lockedFile;
#endif

    // Takes the folder lock in this process, as another run would; the assertion fails if the
    // folder is already held.
    void holdWorkingFolder()
    {
        std::optional<FileLock> lock = FileLock::tryLockFolder(vtemp());
        ASSERT_TRUE(lock.has_value());
        heldFolder = std::make_shared<FileLock>(std::move(*lock));
    }
    // The working folder's name as passed to runs, relative to the workspace. A case may point it
    // at a missing folder or at a path under a file, while vtemp() still names the real one.
    std::string vtempOption = "VTEMP";
    // The document the runs are given, when it is not the sample's copy.
    std::optional<std::filesystem::path> document;

    // Creates VTEMP and bin and copies in the sample document and the reference subject table, so
    // every case starts from the same files.
    Workspace()
    {
        std::filesystem::create_directory(vtemp());
        std::filesystem::create_directory(program());
        std::filesystem::copy_file(sampleData / "centro-ejemplo.xml", chosen());
        std::filesystem::copy_file(std::filesystem::path(PASAVEL_RUNTIME_DIR) / "RAICESMATERIAS.DBF",
                                   program() / "RAICESMATERIAS.DBF");
    }
    std::filesystem::path chosen() const
    {
        return directory / "centro.xml";
    }
    std::filesystem::path vtemp() const
    {
        return directory / "VTEMP";
    }
    std::filesystem::path program() const
    {
        return directory / "bin";
    }

    // Everything the runs print, standard output and errors together.
    std::string batch(const std::vector<std::string>& arguments) const
    {
        std::ostringstream out;
        // Both streams go into one, so the text keeps messages and errors in the order they were
        // printed. The result code is dropped and only what the user is told comes back.
        runBatch(arguments, program() / "pasavel-cli", out, out);
        return out.str();
    }
    std::string exportRun() const
    {
        // document, when set, replaces the chosen file. The niveles file and frames 1 and 2 are
        // the answers a user would give.
        return batch({"exportar", document.value_or(chosen()).string(), "--vtemp",
                      (directory / vtempOption).string(), "--materias",
                      (program() / "RAICESMATERIAS.DBF").string(), "--niveles",
                      (sampleData / "niveles-ejemplo.csv").string(), "--marcos", "1,2"});
    }
    std::string importRun() const
    {
        return batch({"importar", document.value_or(chosen()).string(), "--vtemp",
                      (directory / vtempOption).string()});
    }

    // The working tables of an exported sample and a timetable solution.
    void exportedWithSolution()
    {
        // A good export first, checked by its final message. The normalised copy it wrote is
        // removed, so a copy written later shows up as that run's output.
        const std::string messages = exportRun();
        ASSERT_NE(messages.find("Proceso finalizado"), std::string::npos) << messages;
        std::filesystem::remove(normalisedCopy());
        // writeStandInSolution adds SOLUC, so an import can follow.
        bench::writeStandInSolution(vtemp());
    }
    std::filesystem::path normalisedCopy() const
    {
        return directory / "centro.xml-copia";
    }

    // Rewrites SOLUC with its fields changed by a function that may drop or
    // retype some; values are carried over as text.
    void reshapeSolution(const std::function<void(std::vector<FieldSpec>&)>& reshape,
                         const std::function<void(Table&, std::size_t record)>& adjust = {})
    {
        // Field descriptions come from the current table: N fields become Integer and all others
        // String, each with its width and no decimals.
        std::vector<FieldSpec> fields;
        std::vector<std::map<std::string, std::u16string>> records;
        {
            // Opened in its own block, so the table is closed before create replaces the file.
            Table soluc(vtemp(), "SOLUC");
            for (const FieldInfo& field : soluc.fields()) {
                const FieldKind kind = field.type == 'N' ? FieldKind::Integer : FieldKind::String;
                fields.push_back({field.name, kind, field.width, 0});
            }
            for (soluc.first(); !soluc.eof(); soluc.next()) {
                auto& values = records.emplace_back();
                for (const FieldInfo& field : soluc.fields())
                    values[field.name] = soluc.text(field.name);
            }
        }
        // reshape may drop fields or change their type. The records keep every old field in their
        // maps, but only the fields left are written back.
        reshape(fields);
        Table::create(vtemp(), "SOLUC", fields);
        Table soluc(vtemp(), "SOLUC");
        // Values are set as text, so a field retyped from number to string takes the number's
        // text. A field the old table lacked gets an empty text.
        for (std::size_t record = 0; record < records.size(); ++record) {
            soluc.append();
            for (const FieldSpec& field : fields)
                soluc.setText(field.name, records[record][field.name]);
            // adjust sees the record after its carried values are set, so what it writes overrides
            // them.
            if (adjust)
                adjust(soluc, record);
        }
        soluc.close();
    }
};

// A document of about this size: the sample with a section nobody reads
// filled with records.
void writeLargeDocument(const std::filesystem::path& file, std::size_t size)
{
    // The filler goes just before the last closing BLOQUE_DATOS, with the sample's own data ahead
    // of it.
    const std::string sample = test::readBytes(sampleData / "centro-ejemplo.xml");
    const std::size_t end = sample.rfind("</BLOQUE_DATOS>");
    const std::string record = "<grupo_datos><dato nombre_dato=\"A\">relleno</dato><dato nombre_dato=\"B\">"
                               "otro valor de relleno</dato></grupo_datos>\n";
    std::string filler = "<grupo_datos seq=\"RELLENO\">\n";
    // The filler chunk grows, a whole record at a time, to just over 1 MB.
    while (filler.size() < 1024 * 1024)
        filler += record;
    std::FILE* stream = openFile(file, "wb");
    ASSERT_NE(stream, nullptr);
    std::fwrite(sample.data(), 1, end, stream);
    // Whole chunks are written until the byte count reaches size, so the file holds at least size
    // bytes plus the tail. For 100 MB, at most a hundred chunks follow the head of the sample.
    for (std::size_t written = end; written < size; written += filler.size())
        std::fwrite(filler.data(), 1, filler.size(), stream);
    // The tail closes a filler group and restores the rest of the sample from its last
    // BLOQUE_DATOS on.
    const std::string tail = "</grupo_datos>\n" + sample.substr(end);
    std::fwrite(tail.data(), 1, tail.size(), stream);
    ASSERT_EQ(std::fclose(stream), 0);
}

std::string documentText(const std::string& doctype)
{
    // A minimal document with the given doctype whose first dato uses the entity e, so reading it
    // always reaches e.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
           "\n<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\"><dato>&e;</dato><dato>x</dato>"
           "</grupo_datos></BLOQUE_DATOS></SERVICIO>\n";
}

std::string billionLaughs()
{
    // e0 is ja, and each level from 1 to 9 holds ten copies of the one below. e9 would thus expand
    // to 10^9 copies of ja, two billion characters, from a doctype of under a kilobyte.
    std::string doctype = "<!DOCTYPE SERVICIO [<!ENTITY e0 \"ja\">";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            doctype += "&e" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    return documentText(doctype + "<!ENTITY e \"&e9;\">]>");
}

// The embedded window closing: the run result goes to Velmora.ini.
std::string closeEmbeddedWindow(const Workspace& workspace)
{
    test::ScriptedInterface userInterface;
    // Built on the workspace's folders with no further options. With embedded and runResult set,
    // FormClose writes the result to the ini file.
    MainForm form(
        userInterface,
        {workspace.vtemp(), workspace.program(), workspace.program() / "RAICESMATERIAS.DBF", {}, {}});
    form.embedded = true;
    form.runResult = 1;
    try {
        form.FormClose();
    } catch (const Error& error) {
        // Only the program's Error becomes the text; the cases expect its message.
        return error.what();
    }
    return "(sin error)";
}

// One case of the bad-input test: prepare shapes the workspace before the first snapshot, and run
// returns what the user is told.
struct BadInput {
    std::string description;
    std::function<void(Workspace&)> prepare;
    std::function<std::string(Workspace&)> run;
    std::string expected;          // a fragment of what the user is told
    std::set<std::string> outputs; // what the run may write, relative to the workspace
};

// Names relative to the workspace, as in every output list.
const std::string copyName = "centro.xml-copia";
const std::string outputName = "ResultadoQuelvocentro.xml";

std::vector<BadInput> badInputs()
{
    // These adapt Workspace's runs to the function type of BadInput.
    const auto exportRun = [](Workspace& workspace) { return workspace.exportRun(); };
    const auto importRun = [](Workspace& workspace) { return workspace.importRun(); };
    const auto soluc = [](Workspace& workspace) { return workspace.vtemp() / "SOLUC.DBF"; };
    // Each case lists the files it may change; any other change fails the case.
    return {
        {"a good export, for comparison",
         [](Workspace&) {},
         exportRun,
         "Proceso finalizado",
         {copyName, "VTEMP/PERIODOS.DBF", "VTEMP/CURSOST.DBF", "VTEMP/CURSOST2.DBF", "VTEMP/ASIGNOMT.DBF",
          "VTEMP/ASIGNOMT2.DBF", "VTEMP/PROFT.DBF", "VTEMP/AULAT.DBF", "VTEMP/GRUPOST.DBF", "VTEMP/ASIGT.DBF",
          "VTEMP/DIASHORAST.DBF", "VTEMP/NIVELES_C.DBF", "VTEMP/CUR_NIV_C.DBF", "VTEMP/ORIGENES_C.DBF",
          "VTEMP/AUTORIZA_C.DBF"}},
        {"a document that does not parse",
         [](Workspace& workspace) {
             // The closing BLOQUE_DATOS is missing, so the parse fails on the third line, where
             // SERVICIO closes.
             test::writeBytes(workspace.chosen(),
                              "<?xml version=\"1.0\"?>\n<SERVICIO><BLOQUE_DATOS>\n</SERVICIO>");
         },
         exportRun,
         "no es un documento XML válido (línea 3)",
         {}},
        {"an entity that names a local file",
         [](Workspace& workspace) {
             // The secret file lies next to the document. The run must refuse the declaration, and
             // the main loop checks that the file's text never reaches the user.
             test::writeBytes(workspace.directory / "secreto.txt", "SECRETO");
             test::writeBytes(workspace.chosen(),
                              documentText("<!DOCTYPE SERVICIO [<!ENTITY e SYSTEM \"file://" +
                                           (workspace.directory / "secreto.txt").string() + "\">]>"));
         },
         exportRun,
         "declara entidades (<!ENTITY ...>), que los documentos de intercambio de Raíces no usan",
         {}},
        {"entities nested to a billion characters",
         [](Workspace& workspace) { test::writeBytes(workspace.chosen(), billionLaughs()); },
         exportRun,
         "declara entidades",
         {}},
        {"the same for the import",
         [](Workspace& workspace) {
             // The working folder could be imported, so the document alone is at fault.
             workspace.exportedWithSolution();
             test::writeBytes(workspace.chosen(), billionLaughs());
         },
         importRun,
         "declara entidades",
         {}},
        {"an undeclared entity under an external document type",
         [](Workspace& workspace) {
             // The document type points at an external x.dtd, which the workspace lacks, and the
             // run names e as undeclared.
             test::writeBytes(workspace.chosen(), documentText("<!DOCTYPE SERVICIO SYSTEM \"x.dtd\">"));
         },
         exportRun,
         "usa la entidad «&e;», que no declara",
         {}},
        {"the same for the import",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             test::writeBytes(workspace.chosen(), documentText("<!DOCTYPE SERVICIO SYSTEM \"x.dtd\">"));
         },
         importRun,
         "usa la entidad «&e;», que no declara",
         {}},
        // The limit holds for the file as chosen: its copy, with CR LF line
        // ends, is twice as large, and the file is judged by what it holds.
        {"a document under 64 MB whose copy is larger",
         [](Workspace& workspace) {
             std::string bytes = "<?xml version=\"1.0\"?>\n<SERVICIO><BLOQUE_DATOS>\n</SERVICIO>\n";
             bytes.resize(63 * 1024 * 1024, '\n');
             test::writeBytes(workspace.chosen(), bytes);
         },
         exportRun,
         "no es un documento XML válido (línea 3)",
         {}},
        {"a 100 MB document",
         [](Workspace& workspace) { writeLargeDocument(workspace.chosen(), 100 * 1024 * 1024); },
         exportRun,
         "ocupa más de 64 MB: no es un documento de intercambio de Raíces",
         {}},
        {"the same for the import",
         [](Workspace& workspace) {
             // 65 MB, just over the limit, for the import.
             workspace.exportedWithSolution();
             writeLargeDocument(workspace.chosen(), 65 * 1024 * 1024);
         },
         importRun,
         "ocupa más de 64 MB: no es un documento de intercambio de Raíces",
         {}},
        {"a working folder that does not exist",
         [](Workspace& workspace) { workspace.vtempOption = "NO-EXISTE"; },
         exportRun,
         "No existe la carpeta de trabajo",
         {copyName}},
        {"a working folder under a file",
         [](Workspace& workspace) { workspace.vtempOption = "centro.xml/VTEMP"; },
         importRun,
         "No existe la carpeta de trabajo",
         {}},
        // What is no regular file is refused at once, where it is given (the
        // document, the reference subject table) and where it stands in for
        // a file the run reads or writes; the run says what it is.
        {"a folder as the document",
         [](Workspace& workspace) {
             // document points the run at a folder; the sample copy stays in place, unused.
             workspace.document = workspace.directory / "carpeta.xml";
             std::filesystem::create_directory(*workspace.document);
         },
         exportRun,
         "carpeta.xml» no es un archivo normal: es una carpeta.",
         {}},
        {"a folder as the reference subject table",
         [](Workspace& workspace) {
             std::filesystem::remove(workspace.program() / "RAICESMATERIAS.DBF");
             std::filesystem::create_directory(workspace.program() / "RAICESMATERIAS.DBF");
         },
         exportRun,
         "RAICESMATERIAS.DBF» no es un archivo normal: es una carpeta.",
         {}},
        {"a reference subject table without its long codes, found before anything is written",
         [](Workspace& workspace) {
             // The reference table is replaced by one with NOMBRE and COD but no CODLARGO. With no
             // outputs allowed, the run must refuse before it writes the copy or any table.
             Table::create(workspace.program(), "RAICESMATERIAS",
                           {stringField("NOMBRE", 80), stringField("COD", 10)});
         },
         exportRun,
         "no tiene el campo «CODLARGO»",
         {}},
        {"a folder in place of the normalised copy",
         [](Workspace& workspace) { std::filesystem::create_directory(workspace.normalisedCopy()); },
         exportRun,
         "centro.xml-copia» no es un archivo normal: es una carpeta.",
         {}},
        {"a folder in place of a working table, which ends the export after others were replaced",
         [](Workspace& workspace) {
             // After a good export, so the eight tables before ASIGT exist and are rewritten
             // before the run meets the folder. The message names them in the export's order.
             workspace.exportedWithSolution();
             std::filesystem::remove(workspace.vtemp() / "ASIGT.DBF");
             std::filesystem::create_directory(workspace.vtemp() / "ASIGT.DBF");
         },
         exportRun,
         "ASIGT.DBF» no es un archivo normal: es una carpeta.\n\nLa exportación no ha terminado y ya había "
         "reescrito las tablas PERIODOS, CURSOST, CURSOST2, ASIGNOMT, ASIGNOMT2, PROFT, AULAT y GRUPOST; las "
         "demás siguen como estaban. Vuelva a exportar antes de abrir la carpeta de trabajo en Velmora",
         {copyName, "VTEMP/PERIODOS.DBF", "VTEMP/CURSOST.DBF", "VTEMP/CURSOST2.DBF", "VTEMP/ASIGNOMT.DBF",
          "VTEMP/ASIGNOMT2.DBF", "VTEMP/PROFT.DBF", "VTEMP/AULAT.DBF", "VTEMP/GRUPOST.DBF"}},
#ifdef _WIN32
        // Windows opens a device for these names in every folder, whatever
        // the extension.
        {"a Windows device name as the document",
         [](Workspace& workspace) { workspace.document = workspace.directory / "aux.xml"; },
         exportRun,
         "aux.xml» no es un archivo normal: es el dispositivo AUX de Windows.",
         {}},
        {"the same for the import",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // COM1, like AUX, is a device name whatever the extension.
             workspace.document = workspace.directory / "COM1.xml";
         },
         importRun,
         "COM1.xml» no es un archivo normal: es el dispositivo COM1 de Windows.",
         {}},
#else
        {"a pipe as the document",
         [](Workspace& workspace) {
             // The document becomes a named pipe. Opening it for reading would block with no
             // writer, so the run must refuse it by its kind.
             std::filesystem::remove(workspace.chosen());
             ASSERT_EQ(::mkfifo(workspace.chosen().c_str(), 0644), 0);
         },
         exportRun,
         "centro.xml» no es un archivo normal: es una tubería (FIFO).",
         {}},
        {"the same for the import",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             std::filesystem::remove(workspace.chosen());
             ASSERT_EQ(::mkfifo(workspace.chosen().c_str(), 0644), 0);
         },
         importRun,
         "centro.xml» no es un archivo normal: es una tubería (FIFO).",
         {}},
        {"a device as the document",
         [](Workspace& workspace) { workspace.document = "/dev/zero"; },
         exportRun,
         "«/dev/zero» no es un archivo normal: es un dispositivo.",
         {}},
        {"a device as the reference subject table",
         [](Workspace& workspace) {
             std::filesystem::remove(workspace.program() / "RAICESMATERIAS.DBF");
             // A link to /dev/zero, so the run must look through the link to the device it names.
             std::filesystem::create_symlink("/dev/zero", workspace.program() / "RAICESMATERIAS.DBF");
         },
         exportRun,
         "RAICESMATERIAS.DBF» no es un archivo normal: es un dispositivo.",
         {}},
        {"a pipe in place of a working table",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // PROFT is the sixth table written, so only the five before it have been rewritten,
             // as the message says.
             std::filesystem::remove(workspace.vtemp() / "PROFT.DBF");
             ASSERT_EQ(::mkfifo((workspace.vtemp() / "PROFT.DBF").c_str(), 0644), 0);
         },
         exportRun,
         "PROFT.DBF» no es un archivo normal: es una tubería (FIFO).\n\nLa exportación no ha terminado y ya "
         "había reescrito las tablas PERIODOS, CURSOST, CURSOST2, ASIGNOMT y ASIGNOMT2;",
         {copyName, "VTEMP/PERIODOS.DBF", "VTEMP/CURSOST.DBF", "VTEMP/CURSOST2.DBF", "VTEMP/ASIGNOMT.DBF",
          "VTEMP/ASIGNOMT2.DBF"}},
        {"a pipe in place of SOLUC",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             std::filesystem::remove(soluc(workspace));
             ASSERT_EQ(::mkfifo(soluc(workspace).c_str(), 0644), 0);
         },
         importRun,
         "SOLUC.DBF» no es un archivo normal: es una tubería (FIFO).",
         {}},
        {"a pipe in place of the import's output",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // A pipe takes the output document's name beside the chosen file.
             ASSERT_EQ(::mkfifo((workspace.directory / outputName).c_str(), 0644), 0);
         },
         importRun,
         "ResultadoQuelvocentro.xml» no es un archivo normal: es una tubería (FIFO).",
         {}},
        {"a pipe in place of Velmora.ini",
         [](Workspace& workspace) {
             // The ini file is a pipe before the window closes.
             ASSERT_EQ(::mkfifo((workspace.program() / "Velmora.ini").c_str(), 0644), 0);
         },
         closeEmbeddedWindow,
         "Velmora.ini» no es un archivo normal: es una tubería (FIFO).",
         {}},
#endif
#ifndef _WIN32
        // Folder permissions and another user: Linux only (Windows ignores a
        // folder's read-only mark).
        {"a working folder the user may not write",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // The workspace is opened to everyone so that the user nobody can reach it, and VTEMP
             // is made read-only for all. Only the copy, written beside the document, may change.
             std::filesystem::permissions(workspace.directory.path(), std::filesystem::perms(0777));
             std::filesystem::permissions(workspace.vtemp(), std::filesystem::perms(0555));
         },
         [](Workspace& workspace) { return asOrdinaryUser([&] { return workspace.exportRun(); }); },
         "/VTEMP»: permiso denegado.",
         {copyName}},
#endif
        {"a working table another program holds",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // The export gets as far as PROFT and stops, so the copy and the five tables written
             // before PROFT are its only changes.
             workspace.heldTable = std::make_unique<TableHeldElsewhere>(workspace.vtemp(), "PROFT");
         },
         exportRun,
         "La tabla «PROFT» está en uso por otro programa",
         {copyName, "VTEMP/PERIODOS.DBF", "VTEMP/CURSOST.DBF", "VTEMP/CURSOST2.DBF", "VTEMP/ASIGNOMT.DBF",
          "VTEMP/ASIGNOMT2.DBF"}},
#ifndef _WIN32
        // The POSIX record locks that Linux programs and Wine take.
        {"a working table another program holds with a record lock",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // A write lock on the whole of PROFT.DBF from another process; the export must see
             // the table as in use.
             workspace.lockedFile =
                 std::make_unique<RecordLockedElsewhere>(workspace.vtemp() / "PROFT.DBF", F_WRLCK);
         },
         exportRun,
         "La tabla «PROFT» está en uso por otro programa",
         {copyName, "VTEMP/PERIODOS.DBF", "VTEMP/CURSOST.DBF", "VTEMP/CURSOST2.DBF", "VTEMP/ASIGNOMT.DBF",
          "VTEMP/ASIGNOMT2.DBF"}},
        {"SOLUC that another program reads under a shared record lock",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             // Even a shared read lock keeps the import from using SOLUC.
             workspace.lockedFile = std::make_unique<RecordLockedElsewhere>(soluc(workspace), F_RDLCK);
         },
         importRun,
         "La tabla «SOLUC» está en uso por otro programa",
         {}},
#endif
        {"a working folder another run is using",
         [](Workspace& workspace) { workspace.holdWorkingFolder(); },
         exportRun,
         "VTEMP» está en uso por otra exportación o importación",
         {}},
        {"the same for the import",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             workspace.holdWorkingFolder();
         },
         importRun,
         "VTEMP» está en uso por otra exportación o importación",
         {}},
#ifndef _WIN32
        {"a working folder that a run on another machine or under Wine holds (a record lock on its lock "
         "file)",
         [](Workspace& workspace) {
             // An empty lock file with a write lock on it from another process. The run must take
             // the folder as held, though no FileLock of this process holds it.
             test::writeBytes(workspace.vtemp() / "pasavel.lock", "");
             workspace.lockedFile =
                 std::make_unique<RecordLockedElsewhere>(workspace.vtemp() / "pasavel.lock", F_WRLCK);
         },
         exportRun,
         "VTEMP» está en uso por otra exportación o importación",
         {}},
#endif
        {"a good import, for comparison",
         [](Workspace& workspace) { workspace.exportedWithSolution(); },
         importRun,
         "Proceso finalizado",
         {outputName}},
        {"SOLUC cut inside its header",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             // The first 100 bytes keep only part of the header.
             test::writeBytes(soluc(workspace), test::readBytes(soluc(workspace)).substr(0, 100));
         },
         importRun,
         "La tabla «SOLUC» está dañada o no es una tabla dBase",
         {}},
        {"SOLUC whose header claims more records than it holds",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             std::string bytes = test::readBytes(soluc(workspace));
             bytes[6] = '\x01'; // 65,536 more records
             // The file also loses its last seven bytes, so it ends long before the records its
             // header claims.
             bytes.resize(bytes.size() - 7);
             test::writeBytes(soluc(workspace), bytes);
         },
         importRun,
         "Proceso finalizado",
         {outputName}},
        // Headers that contradict themselves would read the records from the
        // wrong place: a timetable garbled or empty, with success.
        {"the same, which the run says before it starts",
         [&](Workspace& workspace) {
             // The same damaged SOLUC as the case above; here the run's text must also warn that
             // the table is cut.
             workspace.exportedWithSolution();
             std::string bytes = test::readBytes(soluc(workspace));
             bytes[6] = '\x01';
             bytes.resize(bytes.size() - 7);
             test::writeBytes(soluc(workspace), bytes);
         },
         importRun,
         "La tabla «SOLUC» está cortada (",
         {outputName}},
        {"SOLUC whose record length is not its fields' widths",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             std::string bytes = test::readBytes(soluc(workspace));
             // The record length becomes one more than the fields' widths add up to.
             bytes[10] = static_cast<char>(bytes[10] + 1);
             test::writeBytes(soluc(workspace), bytes);
         },
         importRun,
         "La tabla «SOLUC» está dañada o no es una tabla dBase",
         {}},
        {"SOLUC whose header length runs past its terminator",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             std::string bytes = test::readBytes(soluc(workspace));
             // Raises the low byte of the header length by 32, the size of one field descriptor.
             bytes[8] = static_cast<char>(bytes[8] + 32);
             test::writeBytes(soluc(workspace), bytes);
         },
         importRun,
         "La tabla «SOLUC» está dañada o no es una tabla dBase",
         {}},
        {"SOLUC whose header length stops inside its field descriptors",
         [&](Workspace& workspace) {
             workspace.exportedWithSolution();
             std::string bytes = test::readBytes(soluc(workspace));
             // Lowers it by 32, so the header ends inside the field descriptors.
             bytes[8] = static_cast<char>(bytes[8] - 32);
             test::writeBytes(soluc(workspace), bytes);
         },
         importRun,
         "La tabla «SOLUC» está dañada o no es una tabla dBase",
         {}},
        {"SOLUC without the field CODGRUPO",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // SOLUC is rewritten without CODGRUPO, and the rest of its data is carried over.
             workspace.reshapeSolution([](std::vector<FieldSpec>& fields) {
                 std::erase_if(fields, [](const FieldSpec& field) { return field.name == "CODGRUPO"; });
             });
         },
         importRun,
         "La tabla «SOLUC» no tiene el campo «CODGRUPO».",
         {}},
        {"a DIA that is no number",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // DIA becomes a six-character text and the first record gets lunes, so the import
             // meets a non-number where it expects an integer.
             workspace.reshapeSolution(
                 [](std::vector<FieldSpec>& fields) {
                     for (FieldSpec& field : fields) {
                         if (field.name == "DIA")
                             field = stringField("DIA", 6);
                     }
                 },
                 [](Table& table, std::size_t record) {
                     if (record == 0)
                         table.setText("DIA", u"lunes");
                 });
         },
         importRun,
         "El campo «DIA» de la tabla «SOLUC» tiene el valor «lunes», que no es un número entero.",
         {}},
        {"SOLUC that another program holds",
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             // The import must refuse SOLUC while the other process holds it and change nothing.
             workspace.heldTable = std::make_unique<TableHeldElsewhere>(workspace.vtemp(), "SOLUC");
         },
         importRun,
         "La tabla «SOLUC» está en uso por otro programa",
         {}},
        {"a read-only Velmora.ini",
         [](Workspace& workspace) {
             const auto ini = workspace.program() / "Velmora.ini";
             // A small ini file with CR LF lines, made read-only, so rewriting it on close must
             // fail with a message.
             test::writeBytes(ini, "[Transformadores]\r\nTransformado=0\r\n");
             std::filesystem::permissions(ini, std::filesystem::perms(0444));
         },
         closeEmbeddedWindow,
         "Velmora.ini» es de solo lectura: no se puede modificar",
         {}},
    };
}

} // namespace

TEST(Robustness, BadInputsEndWithAClearMessageAndChangeNothingElse)
{
    // Each case gets a fresh workspace, so no case sees another's files or locks.
    for (const BadInput& input : badInputs()) {
        SCOPED_TRACE(input.description);
        Workspace workspace;
        input.prepare(workspace);
        // An ASSERT inside prepare only leaves the lambda, so the fatal failure is checked here,
        // and it ends the whole loop.
        if (::testing::Test::HasFatalFailure())
            return;
        // Taken after prepare, so what prepare wrote counts as given and only the run's changes
        // are judged.
        const Snapshot before = snapshot(workspace.directory.path());
        const std::string told = input.run(workspace);
        // Holders go after the run and before the second snapshot: their child processes end and
        // the folder lock object is destroyed.
        workspace.heldTable.reset();
#ifndef _WIN32
        workspace.lockedFile.reset();
#endif
        workspace.heldFolder.reset();
        EXPECT_NE(told.find(input.expected), std::string::npos) << told;
        // The working folder's lock file is made by the first run and stays.
        std::set<std::string> allowed = input.outputs;
        allowed.insert("VTEMP/pasavel.lock");
        EXPECT_EQ(unexpectedChanges(before, snapshot(workspace.directory.path()), allowed),
                  std::vector<std::string>{});
        // No case lets the local file's contents show in what the user is told.
        EXPECT_EQ(told.find("SECRETO"), std::string::npos);
    }
}

// The working folder's lock is a byte range of its lock file, which stays
// (hidden on Windows) and is free again as soon as its holder is gone,
// however it ended.
TEST(Robustness, TheWorkingFoldersLockFileStaysAndAKilledRunLeavesItFree)
{
    test::TemporaryDirectory directory;
    {
        const std::optional<FileLock> held = FileLock::tryLockFolder(directory.path());
        ASSERT_TRUE(held.has_value());
        // While the lock is held, a second attempt fails, even from this same process.
        EXPECT_FALSE(FileLock::tryLockFolder(directory.path()).has_value());
    }
    const std::filesystem::path lockFile = directory / "pasavel.lock";
    // The lock file remains after the lock is released, and a new lock can be taken at once.
    EXPECT_TRUE(std::filesystem::is_regular_file(lockFile));
    EXPECT_TRUE(FileLock::tryLockFolder(directory.path()).has_value());
#ifdef _WIN32
    EXPECT_NE(GetFileAttributesW(lockFile.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#else
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child takes the lock and reports 1 or 0, then kills itself, so no destructor or
        // unlock runs.
        const std::optional<FileLock> held = FileLock::tryLockFolder(directory.path());
        writeByte(ready[1], held ? "1" : "0");
        ::raise(SIGKILL);
    }
    ::close(ready[1]);
    char held = 0;
    readByte(ready[0], &held);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have held the lock and died by the signal, or the final check would prove
    // nothing.
    ASSERT_EQ(held, '1');
    ASSERT_TRUE(WIFSIGNALED(status));
    // The system freed the lock with the dead process.
    EXPECT_TRUE(FileLock::tryLockFolder(directory.path()).has_value());
    // Anyone who may write in the folder may lock it, whoever made the file.
    EXPECT_EQ(std::filesystem::status(lockFile).permissions() & std::filesystem::perms::all,
              static_cast<std::filesystem::perms>(0666));
#endif
}

// A run killed while it writes a file (a table, the output document) leaves
// neither a part of the new file nor a hidden temporary one to clean.
TEST(Robustness, AKilledWriteLeavesNothingBehind)
{
#ifdef _WIN32
    GTEST_SKIP() << "fork and SIGKILL; on Windows a killed write leaves its hidden temporary file (Windows "
                    "makes no file without a name), which the next write of the same file removes; "
                    "scripts/test-windows kills a writer under Wine";
#else
    test::TemporaryDirectory directory;
    const auto target = directory / "PROFT.DBF";
    test::writeBytes(target, "tabla anterior");
    const pid_t child = ::fork();
    if (child == 0) {
        // The callback writes 100,000 bytes to the temporary and kills the process before
        // replaceFileAtomically can put it in place.
        replaceFileAtomically(target, [&](const std::filesystem::path& temporary) {
            test::writeBytes(temporary, std::string(100000, 'x'));
            ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        left.push_back(entry.path().filename().string());
    // Only the target remains, with its old contents and no temporary beside it.
    EXPECT_EQ(left, std::vector<std::string>{"PROFT.DBF"});
    EXPECT_EQ(test::readBytes(target), "tabla anterior");

    // A completed write replaces the file and keeps its permissions.
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    // The write replaces the contents, keeps the 0640 set on the earlier file and leaves no
    // temporary behind.
    writeFileAtomically(target, "tabla nueva");
    EXPECT_EQ(test::readBytes(target), "tabla nueva");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    left.clear();
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"PROFT.DBF"});
#endif
}

// What a killed write leaves (a hidden temporary beside its file) goes with
// the next write of that file, or the next run on the chosen file, however
// recent it is; one that a writer still holds, here or on another machine,
// stays, and so do files that only look alike.
TEST(Robustness, TemporariesKilledRunsLeftGoWithTheNextWriteWhateverTheirAge)
{
    test::TemporaryDirectory directory;
    // Names in the test folder, read afresh on each call.
    const auto namesIn = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
            names.insert(entry.path().filename().string());
        return names;
    };
    // Only .PROFT.DBF.AbC123 goes. The others belong to another file, carry a suffix of another
    // length, or lack the leading dot.
    for (const char* left : {".PROFT.DBF.AbC123", ".centro.xml-copia.Zz9Zz9", ".PROFT.DBF.backup1",
                             ".PROFT.DBF.bak", "PROFT.DBF.AbC123"})
        test::writeBytes(directory / left, "lo que dejó una ejecución interrumpida");
    // Writing PROFT.DBF clears its own left temporary and nothing else.
    writeFileAtomically(directory / "PROFT.DBF", "tabla");
    EXPECT_EQ(namesIn(), (std::set<std::string>{"PROFT.DBF", ".centro.xml-copia.Zz9Zz9", ".PROFT.DBF.backup1",
                                                ".PROFT.DBF.bak", "PROFT.DBF.AbC123"}));
    // Clears the copy's temporaries alone, though the copy itself does not exist.
    removeLeftTemporaries(directory / "centro.xml-copia");
    EXPECT_EQ(namesIn(), (std::set<std::string>{"PROFT.DBF", ".PROFT.DBF.backup1", ".PROFT.DBF.bak",
                                                "PROFT.DBF.AbC123"}));

    // A write that is going on keeps its temporary, which is hidden.
    replaceFileAtomically(directory / "PROFT.DBF", [&](const std::filesystem::path& temporary) {
        test::writeBytes(temporary, "tabla nueva");
        // Called while the temporary is still being written, it must leave this live one alone.
        removeLeftTemporaries(directory / "PROFT.DBF");
        EXPECT_EQ(test::readBytes(temporary), "tabla nueva");
#ifdef _WIN32
        EXPECT_NE(GetFileAttributesW(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
    });
    EXPECT_EQ(test::readBytes(directory / "PROFT.DBF"), "tabla nueva");
#ifdef _WIN32
    EXPECT_EQ(GetFileAttributesW((directory / "PROFT.DBF").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#else
    // So does one that a writer elsewhere holds (a run under Wine, or on a
    // machine sharing the folder, takes a record lock on it).
    test::writeBytes(directory / ".PROFT.DBF.Held01", "de otro programa");
    {
        // While another process holds a write lock on it, the temporary is kept; once that lock is
        // gone, the next write removes it.
        RecordLockedElsewhere writer(directory / ".PROFT.DBF.Held01", F_WRLCK);
        writeFileAtomically(directory / "PROFT.DBF", "tabla");
        EXPECT_TRUE(std::filesystem::exists(directory / ".PROFT.DBF.Held01"));
    }
    writeFileAtomically(directory / "PROFT.DBF", "tabla");
    EXPECT_FALSE(std::filesystem::exists(directory / ".PROFT.DBF.Held01"));
#endif

    // A run on a chosen file clears what killed runs left beside it.
    Workspace workspace;
    // Temporaries beside the chosen file, one for the copy and one for the output, go with the
    // next export on that file.
    const std::filesystem::path leftCopy = workspace.directory / ".centro.xml-copia.AbC123";
    const std::filesystem::path leftOutput = workspace.directory / ".ResultadoQuelvocentro.xml.AbC123";
    test::writeBytes(leftCopy, "copia a medias");
    test::writeBytes(leftOutput, "salida a medias");
    const std::string told = workspace.exportRun();
    EXPECT_NE(told.find("Proceso finalizado"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists(leftCopy));
    EXPECT_FALSE(std::filesystem::exists(leftOutput));
}

// Running out of memory ends the run with a message, in either direction.
TEST(Robustness, RunningOutOfMemoryIsToldInSpanish)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#elif defined(_WIN32)
    GTEST_SKIP() << "fork and setrlimit, which limit the memory of a child process, are Linux's";
#else
    Workspace workspace;
    workspace.exportedWithSolution();
    std::filesystem::remove(workspace.chosen());
    // A 60 MB document, under the size limit, so the run gets to parsing and runs out of memory
    // there.
    writeLargeDocument(workspace.chosen(), 60 * 1024 * 1024);
    const auto limited = [](const std::function<std::string()>& run) {
        return inChildProcess(
            [] {
                // What the process takes now, and little more.
                std::ifstream statm("/proc/self/statm");
                // The first figure in statm is the process's total size in pages. The limit is
                // that size in bytes plus 200 MB of address space.
                std::size_t pages = 0;
                statm >> pages;
                const rlim_t bytes =
                    static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                    200 * 1024 * 1024;
                const rlimit limit{bytes, bytes};
                ::setrlimit(RLIMIT_AS, &limit);
            },
            run);
    };
    // Either parse can run out of memory inside libxml2, which then leaves
    // the part it built looking well-formed.
    for (const bool exporting : {true, false}) {
        SCOPED_TRACE(exporting ? "export" : "import");
        const std::string told = limited([&] {
            test::ScriptedInterface userInterface;
            // The file dialog answers with the chosen document, and messages and errors are
            // gathered into one text.
            userInterface.fileAnswers = {workspace.chosen()};
            MainForm form(
                userInterface,
                {workspace.vtemp(), workspace.program(), workspace.program() / "RAICESMATERIAS.DBF", {}, {}});
            if (exporting)
                form.BExportarClick();
            else
                form.BImportarClick();
            std::string told;
            for (const auto& text : userInterface.messages)
                told += text + "\n";
            for (const auto& text : userInterface.errors)
                told += text + "\n";
            return told;
        });
        // Both directions must tell of the lack of memory in Spanish instead of crashing or
        // succeeding.
        EXPECT_NE(told.find("No hay memoria suficiente para"), std::string::npos) << told;
    }
#endif
}

#ifndef _WIN32

namespace {

// An output stream that keeps only how much was written and its last line.
class CountingBuffer : public std::streambuf {
  public:
    // Every character that passed through overflow.
    std::size_t written = 0;
    std::string lastLine;

  protected:
    // With no buffer set, every character arrives here one at a time. The character after a
    // newline starts a new line, so lastLine keeps the last line without its newline: for a\nb\n,
    // written is 4 and lastLine is b.
    int_type overflow(int_type character) override
    {
        // End of file is a flush request, and returning not_eof reports success.
        if (character == traits_type::eof())
            return traits_type::not_eof(character);
        ++written;
        if (m_lineEnded)
            lastLine.clear();
        m_lineEnded = character == '\n';
        if (!m_lineEnded)
            lastLine += static_cast<char>(character);
        return character;
    }

  private:
    // Whether the last character was a newline, so the clear waits for the next character.
    bool m_lineEnded = false;
};

// Runs the table tool in a child that may take little more memory than it
// has: what it printed (counted), its last line, and its errors.
std::string toolInLittleMemory(const std::vector<std::string>& arguments, std::size_t spareMemory)
{
    // spareMemory is added to the child's current address space. The tool's result comes back in
    // one line: status, byte count, last line and error text.
    return inChildProcess(
        [spareMemory] {
            std::ifstream statm("/proc/self/statm");
            std::size_t pages = 0;
            statm >> pages;
            const rlim_t bytes =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + spareMemory;
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        },
        [&] {
            CountingBuffer counted;
            std::ostream out(&counted);
            std::ostringstream err;
            const int status = runTableTool(arguments, out, err);
            return "estado " + std::to_string(status) + ", " + std::to_string(counted.written) +
                   " bytes, última línea «" + counted.lastLine + "», errores «" + err.str() + "»";
        });
}

} // namespace

// The table tool holds no table whole: a table of 128 MB whose header claims
// 2^31 records is shown, described and listed in 64 MB.
TEST(Robustness, TheTableToolReadsAHugeTableInLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#else
    test::TemporaryDirectory directory;
    // A one-field table, each record 250 bytes plus its deletion flag, 251 in all.
    Table::create(directory.path(), "ENORME", {stringField("NOMBRE", 250)});
    const auto file = directory / "ENORME.DBF";
    std::string header = test::readBytes(file);
    header.pop_back(); // the end mark
    // Setting the high byte of the header's 32-bit record count to 0x80 makes it claim 2^31,
    // 2147483648, records.
    header[7] = '\x80';
    test::writeBytes(file, header);
    // The records are a hole in the file: zero bytes, live records.
    std::filesystem::resize_file(file, 128 * 1024 * 1024);
    // Only whole records count: 128 MB less the header, divided by 251, far fewer than the header
    // claims.
    const std::size_t records = (128 * 1024 * 1024 - header.size()) / 251;
    const std::string cut = "La tabla «ENORME» está cortada (" + file.string() +
                            "): su cabecera dice 2147483648 registros, pero el archivo acaba antes; se leen "
                            "solo sus " +
                            std::to_string(records) + " registros completos.\n";
    // 64 MB to spare, half the file, so the tool cannot hold the table whole.
    const std::size_t spare = 64 * 1024 * 1024;

    const std::string shown = toolInLittleMemory({file.string()}, spare);
    // Status 1, with the cut warning on the error stream and the record count as the last line.
    EXPECT_NE(shown.find("estado 1, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("última línea «(" + std::to_string(records) + " registros)», errores «" + cut + "»"),
              std::string::npos)
        << shown;
    const std::string schema = toolInLittleMemory({file.string(), "--esquema"}, spare);
    // The schema's last line describes the field: its name, type C, width 250 and no decimals.
    EXPECT_NE(schema.find("última línea «NOMBRE | C    |   250 |         0»"), std::string::npos) << schema;
    const std::string listed = toolInLittleMemory({directory.path().string(), "--csv"}, spare);
    // The folder's CSV listing ends its lines with CR LF, and the CR stays in lastLine because
    // only LF ends a line.
    EXPECT_NE(listed.find("última línea «ENORME.DBF," + std::to_string(records) + ",1,dBase III+\r»"),
              std::string::npos)
        << listed;

#endif
}

namespace {

// The file the write must fail on, how the workspace is prepared, and the write itself.
struct FailedWrite {
    std::string description;
    std::string file; // relative to the workspace
    std::function<void(Workspace&)> prepare;
    std::function<std::string(Workspace&)> write;
};

// Writes that fail on the way: the process may not write files beyond 4 KB
// (the previous files are smaller), as when the disk fills up.
std::string withFullDisk(const std::function<std::string()>& write)
{
    return inChildProcess(
        [] {
            // SIGXFSZ would kill the process when a write crosses the limit. Ignored, it lets the
            // write fail with an error the program can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // No file can be written past 4096 bytes.
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        write);
}

std::string errorOf(const std::function<void()>& write)
{
    // Only the program's Error is caught; other exceptions reach inChildProcess, which turns them
    // into text.
    try {
        write();
    } catch (const Error& error) {
        return error.what();
    }
    return "(sin error)";
}

} // namespace

TEST(Robustness, AFailedWriteLeavesThePreviousFileIntact)
{
    const std::vector<FailedWrite> writes = {
        {"a working table", "VTEMP/PROFT.DBF", [](Workspace& workspace) { workspace.exportedWithSolution(); },
         [](Workspace& workspace) {
             // Appends 100 records to PROFT, enough to push the table past 4 KB when it is
             // written.
             return errorOf([&] {
                 Table table(workspace.vtemp(), "PROFT");
                 for (int record = 0; record < 100; ++record) {
                     table.append();
                     table.setText("ABREV", u"NUEVO");
                 }
                 table.close();
             });
         }},
        {"the normalised copy", copyName,
         [](Workspace& workspace) { test::writeBytes(workspace.normalisedCopy(), "copia anterior"); },
         [](Workspace& workspace) { return workspace.exportRun(); }},
        {"the import's output document", outputName,
         [](Workspace& workspace) {
             workspace.exportedWithSolution();
             test::writeBytes(workspace.directory / outputName, "salida anterior");
         },
         [](Workspace& workspace) { return workspace.importRun(); }},
        {"Velmora.ini", "bin/Velmora.ini",
         [](Workspace& workspace) {
             // An ini file already over the limit, 16 + 4090 + 2 = 4108 bytes, so rewriting it on
             // close crosses it.
             test::writeBytes(workspace.program() / "Velmora.ini",
                              "[General]\r\nRuta=" + std::string(4090, 'x') + "\r\n");
         },
         closeEmbeddedWindow},
    };
    for (const FailedWrite& failed : writes) {
        SCOPED_TRACE(failed.description);
        Workspace workspace;
        failed.prepare(workspace);
        const Snapshot before = snapshot(workspace.directory.path());
        // The write runs in a child under the 4 KB file size limit, while both snapshots are taken
        // in the parent.
        const std::string told = withFullDisk([&] { return failed.write(workspace); });
        // The message names the failed file by its full path.
        EXPECT_NE(told.find("No se pudo escribir el archivo «" +
                            (workspace.directory / failed.file).string() +
                            "»: el archivo es demasiado grande."),
                  std::string::npos)
            << told;
        // Only the lock file may change; the earlier file must keep its bytes.
        EXPECT_EQ(unexpectedChanges(before, snapshot(workspace.directory.path()), {"VTEMP/pasavel.lock"}),
                  std::vector<std::string>{});
    }
}

namespace {

// The working tables of an export, in the order it writes them.
const std::vector<std::string> exportedTables = {
    "PERIODOS", "CURSOST", "CURSOST2",   "ASIGNOMT",   "ASIGNOMT2", "PROFT",     "AULAT",
    "GRUPOST",  "ASIGT",   "DIASHORAST", "ORIGENES_C", "NIVELES_C", "CUR_NIV_C", "AUTORIZA_C"};

// After an export that ended half-way: every table that was there is still
// there and opens, the tables the message says were replaced are the only
// ones that changed, and the message says to export again.
void expectNoTableLost(const Snapshot& before, const std::filesystem::path& vtemp, const std::string& told)
{
    // After the error, a note lists the tables already rewritten, up to a semicolon.
    const std::size_t note = told.find("La exportación no ha terminado y ya había reescrito ");
    ASSERT_NE(note, std::string::npos) << told;
    EXPECT_NE(told.find("Vuelva a exportar antes de abrir la carpeta de trabajo en Velmora", note),
              std::string::npos)
        << told;
    // From the note's start to the first semicolon after it, as in ...PROFT, AULAT y GRUPOST.
    const std::string replaced = told.substr(note, told.find(';', note) - note);
    std::set<std::string> outputs;
    for (const std::string& name : exportedTables) {
        // Tables that were not there before the run are not checked.
        if (!before.contains(name + ".DBF"))
            continue;
        // Every table that was there must still open.
        EXPECT_NO_THROW(Table(vtemp, name)) << name;
        // A name counts only when a space comes before it and the end, a comma or a space comes
        // after. A match inside CURSOST2, followed by 2, thus does not count for CURSOST.
        const std::size_t at = replaced.find(" " + name);
        if (at != std::string::npos &&
            (at + name.size() + 1 == replaced.size() ||
             std::string(",; ").find(replaced[at + name.size() + 1]) != std::string::npos))
            outputs.insert(name + ".DBF");
    }
    // At least one table must have been rewritten, or the run never reached the tables.
    EXPECT_FALSE(outputs.empty()) << told;
    // Only the rewritten tables may differ from before.
    EXPECT_EQ(unexpectedChanges(before, snapshot(vtemp), outputs), std::vector<std::string>{});
}

} // namespace

// A disk that fills up half-way through an export loses no table: the table
// being written keeps its earlier file, and the run names the tables it had
// replaced and says that the folder needs the export again. Here the run
// may not write a file larger than 20,000 bytes from the course dialog on:
// ASIGT (30 KB) cannot be written, the tables before it can.
TEST(Robustness, AnExportThatCannotWriteATableLosesNone)
{
    Workspace workspace;
    workspace.exportedWithSolution();
    const Snapshot before = snapshot(workspace.vtemp());
    // SIGXFSZ is ignored from the start, and the file size limit is set later, inside the course
    // dialog.
    const std::string told = inChildProcess(
        [] { std::signal(SIGXFSZ, SIG_IGN); },
        [&] {
            test::ScriptedInterface userInterface;
            userInterface.fileAnswers = {workspace.chosen()};
            // The limit is set when the course dialog is confirmed, so what the run writes before
            // is unlimited and the tables after it meet the limit.
            userInterface.courseDialogScript = {[](Cursos& dialog) {
                const rlimit limit{20000, 20000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                dialog.okClick();
            }};
            // Both frames are selected, as --marcos 1,2 does for batch runs.
            userInterface.frameDialogScript = {[](Plantihoras& dialog) {
                dialog.setSelected(0, true);
                dialog.setSelected(1, true);
            }};
            MainForm form(
                userInterface,
                {workspace.vtemp(), workspace.program(), workspace.program() / "RAICESMATERIAS.DBF", {}, {}});
            // The export runs as a click on the main form, and the errors shown to the user become
            // the child's text.
            form.BExportarClick();
            std::string errors;
            for (const auto& text : userInterface.errors)
                errors += text + "\n";
            return errors;
        });
    EXPECT_NE(told.find("ASIGT.DBF»: el archivo es demasiado grande.\n\nLa exportación no ha terminado y ya "
                        "había reescrito las tablas PERIODOS, CURSOST, CURSOST2, ASIGNOMT, ASIGNOMT2, PROFT, "
                        "AULAT y GRUPOST; las demás siguen como estaban."),
              std::string::npos)
        << told;
    expectNoTableLost(before, workspace.vtemp(), told);
}

// The same on a working folder whose disk really fills up: a small file
// system of its own, which the root user can mount. The earlier export is a
// small school's and the new one needs more room than the disk has left.
TEST(Robustness, AWorkingFolderThatFillsUpMidExportLosesNoTable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the root user can mount a small file system for the working folder";
    Workspace workspace;
    // A 1 MB tmpfs over VTEMP; the test is skipped when mounting is refused.
    if (::mount("tmpfs", workspace.vtemp().c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    // Lazily unmounted however the test ends. Declared after workspace, it runs before the
    // workspace folder is removed.
    struct Unmount {
        std::filesystem::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{workspace.vtemp()};

    test::writeBytes(workspace.directory / "pequeno.xml", test::minimalExchangeDocument());
    // A small school's export leaves its tables on the small disk.
    const std::string small = workspace.batch(
        {"exportar", (workspace.directory / "pequeno.xml").string(), "--vtemp", workspace.vtemp().string()});
    ASSERT_NE(small.find("Proceso finalizado"), std::string::npos) << small;
    // Six pages left: the first tables fit beside their earlier files, the
    // larger ones do not.
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(workspace.vtemp().c_str(), &disk), 0);
    // Free bytes: the blocks left to unprivileged users times the fragment size.
    const std::uintmax_t free = static_cast<std::uintmax_t>(disk.f_bavail) * disk.f_frsize;
    // Fills all but six blocks with one file, which stays through the run and is part of the
    // snapshot.
    test::writeBytes(workspace.vtemp() / "relleno", std::string(free - 6 * disk.f_frsize, 'x'));

    const Snapshot before = snapshot(workspace.vtemp());
    const std::string told = workspace.exportRun();
    // The message must tell of the full disk, and no table may be lost.
    EXPECT_NE(told.find("»: no queda espacio en el disco."), std::string::npos) << told;
    expectNoTableLost(before, workspace.vtemp(), told);
}

#else

// On Windows both tests are reported as skipped.
TEST(Robustness, AFailedWriteLeavesThePreviousFileIntact)
{
    GTEST_SKIP() << "fork and setrlimit, which fill the disk for a child process, are Linux's";
}

TEST(Robustness, AnExportThatCannotWriteATableLosesNone)
{
    GTEST_SKIP() << "fork and setrlimit, which fill the disk for a child process, are Linux's";
}

#endif
