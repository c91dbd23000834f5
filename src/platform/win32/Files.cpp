#include "platform/Files.h"

#include "base/Error.h"
#include "platform/PathText.h"
#include "platform/detail/TemporaryFile.h"
#include "platform/win32/HeldLocks.h"
#include "platform/win32/WindowsText.h"

// windows.h first: the other system headers need its types.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <string>
#include <vector>

namespace pasavel {

namespace {

std::string quoted(const std::filesystem::path& path)
{
    return "«" + pathToUtf8(path) + "»";
}

[[noreturn]] void failedToWrite(const std::filesystem::path& path, DWORD errorCode)
{
    throw Error("No se pudo escribir el archivo " + quoted(path) + ": " + win32::windowsErrorText(errorCode) +
                ".");
}

class Handle {
  public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    bool close()
    {
        const bool closed = !valid() || CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE m_handle;
};

OVERLAPPED temporaryLockRange()
{
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(detail::temporaryLockOffset & 0xFFFFFFFF);
    range.OffsetHigh = static_cast<DWORD>(detail::temporaryLockOffset >> 32);
    return range;
}

// The C library's error number for a failed call, as _wfopen sets it.
int errorNumberOf(DWORD errorCode)
{
    switch (errorCode) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    default:
        return EACCES;
    }
}

} // namespace

namespace detail {

// A named file beside the target, made with a name no other file has, and
// hidden. Its handle stays open until the file is in place: shared with
// writers but not with anyone who would remove it, so that only one a killed
// run left can be removed (the system closes a dead program's handles); and
// a byte of it is locked, which a Linux run on a shared folder sees too.
TemporaryFile::TemporaryFile(const std::filesystem::path& target)
{
    removeStaleTemporaries(target);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        std::string suffix;
        for (int index = 0; index < 6; ++index)
            suffix += letters[random() % (sizeof letters - 1)];
        m_path = target.parent_path() / pathFromUtf8("." + pathToUtf8(target.filename()) + "." + suffix);
        const HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            OVERLAPPED range = temporaryLockRange();
            LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range);
            m_handle = reinterpret_cast<long long>(file);
            return;
        }
        const DWORD cause = GetLastError();
        if ((cause != ERROR_FILE_EXISTS && cause != ERROR_ALREADY_EXISTS) || attempt > 100) {
            throw Error("No se puede escribir en la carpeta " + quoted(target.parent_path()) + ": " +
                        win32::windowsErrorText(cause) + ".");
        }
    }
}

TemporaryFile::~TemporaryFile()
{
    if (m_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

void TemporaryFile::replace(const std::filesystem::path& target)
{
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    // Flushed to the disk before the file takes the target's place, so that a
    // power cut after the replacement finds the new bytes, not an empty file.
    // No longer hidden once it is the target.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!FlushFileBuffers(file) || !SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
        failedToWrite(target, GetLastError());
    // Renamed through its own handle, which no one else can have removed it
    // from under. Windows renames nothing over a file that is open, and this
    // program's own lock on the target keeps it open: the lock steps aside
    // meanwhile.
    const std::wstring name = target.native();
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    const auto release = [&] {
        OVERLAPPED range = temporaryLockRange();
        UnlockFileEx(file, 0, 1, 0, &range);
        CloseHandle(file);
        m_handle = -1;
    };
    DWORD cause = ERROR_SUCCESS;
    win32::withLocksSteppedAside(target, [&] {
        if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
            return;
        cause = GetLastError();
        // Some file servers rename nothing through a handle: there the file
        // is closed and renamed by its name.
        if (cause == ERROR_SUCCESS || cause == ERROR_CALL_NOT_IMPLEMENTED || cause == ERROR_NOT_SUPPORTED ||
            cause == ERROR_INVALID_FUNCTION || cause == ERROR_INVALID_PARAMETER) {
            release();
            cause = MoveFileExW(m_path.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                        ? ERROR_SUCCESS
                        : GetLastError();
        }
    });
    if (cause == ERROR_SUCCESS && m_handle != -1)
        release();
    if (cause == ERROR_ACCESS_DENIED || cause == ERROR_SHARING_VIOLATION) {
        // What the user can do about it: another program, an editor or a
        // viewer, holds the file open.
        throw Error("No se pudo escribir el archivo " + quoted(target) + ": " +
                    win32::windowsErrorText(cause) +
                    ". Puede que otro programa lo tenga abierto: ciérrelo e inténtelo de nuevo.");
    }
    if (cause != ERROR_SUCCESS)
        failedToWrite(target, cause);
}

void TemporaryFile::discard()
{
    if (m_handle == -1) {
        // Closed for a rename by name that failed.
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        return;
    }
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    m_handle = -1;
}

// A temporary whose writer runs is open without leave to remove it, or (a
// Linux writer's) locked.
void removeUnlessHeld(const std::filesystem::path& file)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED range = temporaryLockRange();
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        UnlockFileEx(handle, 0, 1, 0, &range);
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    CloseHandle(handle);
}

} // namespace detail

// Opened by the system's own call rather than _wfopen: a file that is
// written anew is emptied, not made again, which Windows refuses for a
// hidden file (the program's temporaries are hidden); and others may remove
// or rename a file this program reads, as on Linux.
std::FILE* openFile(const std::filesystem::path& path, const char* mode)
{
    const std::string_view kind(mode);
    const bool reading = kind.starts_with('r');
    const bool appending = kind.starts_with('a');
    const bool both = kind.find('+') != std::string_view::npos;
    const DWORD access = both ? GENERIC_READ | GENERIC_WRITE : reading ? GENERIC_READ : GENERIC_WRITE;
    const HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    reading ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errorNumberOf(GetLastError());
        return nullptr;
    }
    if (kind.starts_with('w') && !SetEndOfFile(handle)) {
        errno = errorNumberOf(GetLastError());
        CloseHandle(handle);
        return nullptr;
    }
    const int flags = (kind.find('b') != std::string_view::npos ? _O_BINARY : _O_TEXT) |
                      (appending ? _O_APPEND : 0) | (reading && !both ? _O_RDONLY : 0);
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (descriptor == -1) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    const std::wstring wideMode(kind.begin(), kind.end());
    std::FILE* file = _wfdopen(descriptor, wideMode.c_str());
    if (file == nullptr)
        _close(descriptor);
    return file;
}

namespace {

// The device a path names in any folder, whatever its extension: "aux.xml"
// opens the device AUX, which may wait for ever. Nothing for a file name.
std::optional<std::string> reservedDeviceName(const std::filesystem::path& path)
{
    const std::wstring& whole = path.native();
    // The system's own device space, and the same behind the long-path prefix
    // unless a drive or a share follows.
    if (whole.starts_with(L"\\\\.\\") || whole.starts_with(L"//./"))
        return "";
    if (whole.starts_with(L"\\\\?\\")) {
        const std::wstring rest = whole.substr(4);
        const bool drive = rest.size() >= 2 && rest[1] == L':';
        const bool share = rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u') &&
                           (rest[1] == L'N' || rest[1] == L'n') && (rest[2] == L'C' || rest[2] == L'c') &&
                           rest[3] == L'\\';
        if (!drive && !share)
            return "";
    }
    std::wstring name = path.filename().native();
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    for (wchar_t& character : name) {
        if (character >= L'a' && character <= L'z')
            character = static_cast<wchar_t>(character - L'a' + L'A');
    }
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : devices) {
        if (name == device)
            return win32::utf8FromWide(name);
    }
    // COM0 to COM9 and LPT0 to LPT9, and the same with a superscript digit.
    const bool numbered = name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
                          ((name[3] >= L'0' && name[3] <= L'9') || name[3] == L'\u00B9' ||
                           name[3] == L'\u00B2' || name[3] == L'\u00B3');
    if (numbered)
        return win32::utf8FromWide(name);
    return std::nullopt;
}

std::string deviceKind(const std::string& device)
{
    return device.empty() ? "es un dispositivo de Windows" : "es el dispositivo " + device + " de Windows";
}

// Whether an open handle is a file of the disk, not a device, a pipe or a console.
bool isDiskFile(HANDLE handle)
{
    return GetFileType(handle) == FILE_TYPE_DISK;
}

} // namespace

std::optional<std::string> irregularFileProblem(const std::filesystem::path& path)
{
    if (const auto device = reservedDeviceName(path))
        return detail::irregularFileMessage(path, deviceKind(*device));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return detail::irregularFileMessage(path, "es una carpeta");
    return std::nullopt;
}

std::FILE* openRegularFileForReading(const std::filesystem::path& path)
{
    refuseIrregularFile(path);
    std::FILE* file = openFile(path, "rb");
    if (file != nullptr && !isDiskFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        std::fclose(file);
        throw Error(detail::irregularFileMessage(path, deviceKind("")));
    }
    return file;
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path)
{
    // No access asked: another program's sharing mode never refuses it.
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &information))
        return std::nullopt;
    const auto joined = [](DWORD high, DWORD low) { return (std::uint64_t(high) << 32) | low; };
    return FileStamp{information.dwVolumeSerialNumber,
                     joined(information.nFileIndexHigh, information.nFileIndexLow),
                     static_cast<std::int64_t>(joined(information.ftLastWriteTime.dwHighDateTime,
                                                      information.ftLastWriteTime.dwLowDateTime)),
                     joined(information.nFileSizeHigh, information.nFileSizeLow)};
}

std::optional<std::string> appendToRegularFile(const std::filesystem::path& path, std::string_view bytes)
{
    if (auto problem = irregularFileProblem(path))
        return problem;
    const auto failed = [&](DWORD cause) {
        return "No se pudo escribir el archivo " + quoted(path) + ": " + win32::windowsErrorText(cause) + ".";
    };
    Handle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return failed(GetLastError());
    if (!isDiskFile(file.get()))
        return detail::irregularFileMessage(path, deviceKind(""));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
        DWORD count = 0;
        if (!WriteFile(file.get(), bytes.data() + written, piece, &count, nullptr) || count == 0)
            return failed(GetLastError());
        written += count;
    }
    if (!file.close())
        return failed(GetLastError());
    return std::nullopt;
}

// The read-only attribute of a folder means nothing to Windows (Explorer
// uses it to mark special folders): a folder may be written when a file can
// be made in it.
bool mayWrite(const std::filesystem::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return !folderWriteProblem(path);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return false;
    const Handle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

void refuseReadOnlyFile(const std::filesystem::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_READONLY)) {
        throw Error("El archivo " + quoted(path) +
                    " es de solo lectura: no se puede modificar. Quítele la marca de solo lectura e "
                    "inténtelo de nuevo.");
    }
}

void rewriteFileInPlace(const std::filesystem::path& target, std::string_view bytes)
{
    refuseIrregularFile(target);
    refuseReadOnlyFile(target);
    Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        failedToWrite(target, GetLastError());
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
        DWORD count = 0;
        if (!WriteFile(file.get(), bytes.data() + written, piece, &count, nullptr) || count == 0)
            failedToWrite(target, GetLastError());
        written += count;
    }
    if (!SetEndOfFile(file.get()) || !FlushFileBuffers(file.get()))
        failedToWrite(target, GetLastError());
    if (!file.close())
        failedToWrite(target, GetLastError());
}

std::optional<std::string> folderWriteProblem(const std::filesystem::path& folder)
{
    std::random_device random;
    const std::filesystem::path probe = folder / (".pasavel-prueba-" + std::to_string(random() % 1000000));
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD cause = GetLastError();
        // Another run's probe of the same name says nothing about the folder.
        if (cause == ERROR_FILE_EXISTS)
            return folderWriteProblem(folder);
        return win32::windowsErrorText(cause);
    }
    CloseHandle(file);
    return std::nullopt;
}

} // namespace pasavel
