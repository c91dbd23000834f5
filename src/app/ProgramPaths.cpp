/*
 * Works out where the program's files live and keeps the user's chosen working folder in a small
 * INI settings file. forExecutable takes the settings and log paths from the user's folders, then
 * picks the working folder from PASAVEL_VTEMP, else the remembered setting, else the default, and
 * takes the program directory from the resolved executable. velmoraIniFile chooses between the
 * file beside the executable and a copy in a virtual store when the program folder lies inside a
 * protected folder. The remembered folder is read and written as one key of one section, and
 * workingFolderProblem turns a folder that cannot serve a run into a message.
 */
#include "app/ProgramPaths.h"

#include "formats/Encoding.h"
#include "formats/IniFile.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/ProgramLocations.h"

#include <algorithm>
#include <cctype>

namespace pasavel {

namespace {

constexpr std::string_view settingsSection = "Pasavel";
constexpr std::string_view workingFolderKey = "CarpetaDeTrabajo";
// The settings file holds one short line: a larger file, or a folder longer
// than any path the systems allow, is no setting of this program's and is
// not read (nor quoted in a message).
constexpr std::size_t largestSettingsFile = 64 * 1024;
constexpr std::size_t longestFolder = 4096;

// Puts the folder between the guillemets that every message of this file uses around a path.
std::u16string quoted(const std::filesystem::path& folder)
{
    return u"«" + fromUtf8(folder.string()) + u"»";
}

} // namespace

std::filesystem::path defaultVtemp()
{
    return defaultWorkingFolder();
}

std::filesystem::path userSettingsFile()
{
    const auto folder = userSettingsFolder();
    // An empty path when the system gives no settings folder; the functions below read an empty
    // settings file as nothing to remember and return early.
    return folder ? *folder / "pasavel.ini" : std::filesystem::path();
}

std::filesystem::path userLogFile()
{
    const auto folder = userStateFolder();
    // Empty when there is no state folder, which the header reads as no record kept.
    return folder ? *folder / "pasavel.log" : std::filesystem::path();
}

namespace {

// Folders compared as Windows compares them: whole parts, letter case aside.
bool isWithin(const std::filesystem::path& folder, const std::filesystem::path& parent)
{
    // Only ASCII units are lowered and others are compared as they are, so "Program Files" matches
    // "PROGRAM FILES" but accented letters must match exactly.
    const auto lowered = [](const std::filesystem::path& part) {
        std::u16string text = fromUtf8(pathToUtf8(part));
        for (char16_t& unit : text)
            unit = unit < 0x80 ? static_cast<char16_t>(std::tolower(unit)) : unit;
        return text;
    };
    const std::filesystem::path inside = folder.lexically_normal();
    const std::filesystem::path outside = parent.lexically_normal();
    auto inner = inside.begin();
    for (const std::filesystem::path& part : outside) {
        // Normalising leaves an empty last part for a trailing separator; skipping it lets "C:/x/"
        // contain "C:/x/y".
        if (part.empty())
            continue;
        // Each part of the parent must equal the folder's part at the same place; a parent with
        // more parts than the folder runs out of folder parts and fails.
        if (inner == inside.end() || lowered(*inner) != lowered(part))
            return false;
        ++inner;
    }
    return true;
}

} // namespace

std::filesystem::path velmoraIniFile(const std::filesystem::path& programDirectory, const VirtualStore* store,
                                     const std::function<bool(const std::filesystem::path&)>& mayWrite)
{
    const std::filesystem::path beside = programDirectory / "Velmora.ini";
    // With no store, or a directory inside none of its protected folders, writes are not
    // redirected.
    if (!store || std::none_of(store->protectedFolders.begin(), store->protectedFolders.end(),
                               [&](const auto& folder) { return isWithin(programDirectory, folder); }))
        return beside;
    // relative_path drops the root name, so a directory C:\Program Files\Velmora becomes
    // root\Program Files\Velmora\Velmora.ini.
    const std::filesystem::path stored = store->root / programDirectory.relative_path() / "Velmora.ini";
    std::error_code error;
    if (std::filesystem::is_regular_file(stored, error))
        return stored;
    // When exists fails it sets error and returns false, so the check falls to the folder.
    const bool besideWritable =
        std::filesystem::exists(beside, error) ? mayWrite(beside) : mayWrite(programDirectory);
    return besideWritable ? beside : stored;
}

std::optional<std::filesystem::path> rememberedWorkingFolder(const std::filesystem::path& settingsFile)
{
    std::error_code error;
    // The error code keeps a path that cannot be examined from throwing; it reads as no setting.
    if (settingsFile.empty() || !std::filesystem::is_regular_file(settingsFile, error))
        return std::nullopt;
    try {
        std::optional<std::string> text = readFileBytesUpTo(settingsFile, largestSettingsFile);
        if (!text)
            return std::nullopt;
        // A file saved by an editor that marks UTF-8 is read all the same.
        if (text->starts_with("\xEF\xBB\xBF"))
            text->erase(0, 3);
        const std::optional<std::string> folder = iniValue(*text, settingsSection, workingFolderKey);
        // size counts UTF-8 bytes, not characters, so the limit is on bytes.
        if (folder && !folder->empty() && folder->size() <= longestFolder)
            return pathFromUtf8(*folder);
    } catch (const std::exception&) {
        // Settings that cannot be read are no settings: the default applies.
    }
    return std::nullopt;
}

void rememberWorkingFolder(const std::filesystem::path& settingsFile, const std::filesystem::path& folder)
{
    if (settingsFile.empty())
        return;
    std::error_code error;
    // Failing to make the folder is not checked here; it shows when the file itself is written.
    std::filesystem::create_directories(settingsFile.parent_path(), error);
    // Kept absolute so that a relative choice names the same folder whatever the current directory
    // is at the next start.
    const std::string value = pathToUtf8(std::filesystem::absolute(folder));
    // A file this large holds no settings of this program's, which would not
    // read it: it gives way to the one setting the program keeps, and is
    // never read whole.
    const std::uintmax_t size = std::filesystem::file_size(settingsFile, error);
    // A missing file sets error and takes the ordinary path below.
    if (!error && size > largestSettingsFile) {
        // The whole file is replaced by a fresh text holding only this key.
        writeFileAtomically(settingsFile, withIniValue("", settingsSection, workingFolderKey, value));
        return;
    }
    writeIniValue(settingsFile, settingsSection, workingFolderKey, value);
}

std::optional<std::u16string> workingFolderProblem(const std::filesystem::path& folder, bool forWriting)
{
    std::error_code error;
    // An error while checking reads as a folder that does not exist.
    if (!std::filesystem::exists(folder, error))
        return u"No existe la carpeta de trabajo " + quoted(folder) + u", donde están las tablas de Velmora.";
    if (!std::filesystem::is_directory(folder, error))
        return u"La carpeta de trabajo " + quoted(folder) + u" no es una carpeta.";
    if (forWriting) {
        if (const auto problem = folderWriteProblem(folder))
            return u"No se puede escribir en la carpeta de trabajo " + quoted(folder) + u": " +
                   fromUtf8(*problem) + u".";
    }
    return std::nullopt;
}

ProgramPaths ProgramPaths::forExecutable(const std::filesystem::path& executable)
{
    ProgramPaths paths;
    paths.settingsFile = userSettingsFile();
    paths.logFile = userLogFile();
    // The variable wins even over a folder the user chose in the window.
    if (const auto configured = environmentPath("PASAVEL_VTEMP"))
        paths.vtemp = *configured;
    else
        paths.vtemp = rememberedWorkingFolder(paths.settingsFile).value_or(defaultVtemp());
    std::error_code error;
    // Resolves links and "..", so the program directory is the folder the executable really lies
    // in; on failure the path as given.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(executable, error);
    paths.programDirectory = (error ? executable : resolved).parent_path();
    paths.materiasTable = paths.programDirectory / "RAICESMATERIAS.DBF";
    return paths;
}

ProgramPaths ProgramPaths::forThisProgram()
{
    return forExecutable(executablePath());
}

} // namespace pasavel
