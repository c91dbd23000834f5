#include "platform/Files.h"

#include "base/Error.h"
#include "platform/SystemError.h"
#include "platform/detail/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pasavel {

namespace {

std::string describeErrno()
{
    return systemErrorText(errno);
}

[[noreturn]] void failedToWrite(const std::filesystem::path& path)
{
    throw Error("No se pudo escribir el archivo «" + path.string() + "»: " + describeErrno() + ".");
}

struct flock temporaryLockRange(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(detail::temporaryLockOffset);
    range.l_len = 1;
    return range;
}

// A named file beside the target, held by its writer (an open-file-
// description lock, which Wine's and a file server's locks meet) until it is
// in place. Returns its descriptor.
int makeTemporaryFile(const std::filesystem::path& target, std::filesystem::path& path)
{
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        throw Error("No se puede escribir en la carpeta «" + target.parent_path().string() +
                    "»: " + describeErrno() + ".");
    }
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    struct flock range = temporaryLockRange(F_WRLCK);
    ::fcntl(descriptor, F_OFD_SETLK, &range);
    path = pattern;
    return descriptor;
}

// mkstemp makes the file private to its owner; the result keeps the
// permissions of the file it replaces, or those of any new file of the user.
void giveUsualPermissions(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    std::error_code error;
    const auto targetStatus = std::filesystem::status(target, error);
    if (!error && std::filesystem::exists(targetStatus)) {
        std::filesystem::permissions(temporary, targetStatus.permissions(), error);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0666 & ~mask);
}

// A file being written that has no name yet, in the target's folder: a
// killed run leaves nothing behind, since the system frees an unnamed file
// when its last descriptor goes. The writer reaches it through the
// descriptor's path in /proc. -1 where the file system or the system cannot
// make one.
int makeUnnamedFile(const std::filesystem::path& folder, std::filesystem::path& path)
{
#ifdef O_TMPFILE
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return -1;
    path = "/proc/self/fd/" + std::to_string(descriptor);
    if (::access(path.c_str(), W_OK) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
#else
    (void)folder;
    (void)path;
    return -1;
#endif
}

// Gives an unnamed file its final name: linked under a temporary name beside
// the target, then renamed over it, so the target is replaced at once (a
// symbolic link is replaced, not written through).
void linkInPlaceOf(int descriptor, const std::filesystem::path& path, const std::filesystem::path& target)
{
    if (::fsync(descriptor) != 0)
        failedToWrite(target);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        // Six characters, as every temporary's name has (so that one a run
        // killed just here is found and removed).
        const std::string digits = std::to_string(1000000 + random() % 1000000).substr(1);
        const std::filesystem::path name =
            target.parent_path() / ("." + target.filename().string() + "." + digits);
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (std::rename(name.c_str(), target.c_str()) != 0) {
                const int cause = errno;
                ::unlink(name.c_str());
                errno = cause;
                failedToWrite(target);
            }
            return;
        }
        if (errno != EEXIST || attempt > 100)
            failedToWrite(target);
    }
}

} // namespace

namespace detail {

// Where no unnamed file can be made, a named one is written beside the
// target; one that a killed run left there is removed by the next write of
// the same file. Those that killed runs of this or another system left
// are removed first, either way.
TemporaryFile::TemporaryFile(const std::filesystem::path& target)
{
    removeStaleTemporaries(target);
    m_handle = makeUnnamedFile(target.parent_path(), m_path);
    m_unnamed = m_handle >= 0;
    if (!m_unnamed)
        m_handle = makeTemporaryFile(target, m_path);
}

TemporaryFile::~TemporaryFile()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

void TemporaryFile::replace(const std::filesystem::path& target)
{
    giveUsualPermissions(m_path, target);
    if (m_unnamed) {
        linkInPlaceOf(static_cast<int>(m_handle), m_path, target);
        return;
    }
    if (::fsync(static_cast<int>(m_handle)) != 0)
        failedToWrite(target);
    if (std::rename(m_path.c_str(), target.c_str()) != 0)
        failedToWrite(target);
}

void TemporaryFile::discard()
{
    std::error_code ignored;
    if (!m_unnamed)
        std::filesystem::remove(m_path, ignored);
}

void removeUnlessHeld(const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct flock range = temporaryLockRange(F_WRLCK);
    const bool free = ::fcntl(descriptor, F_OFD_GETLK, &range) == 0 && range.l_type == F_UNLCK;
    ::close(descriptor);
    if (free)
        ::unlink(file.c_str());
}

} // namespace detail

std::FILE* openFile(const std::filesystem::path& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

namespace {

// What a file of another kind than a regular one is, in words.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "es una carpeta";
    if (S_ISFIFO(mode))
        return "es una tubería (FIFO)";
    if (S_ISSOCK(mode))
        return "es un socket";
    return "es un dispositivo";
}

std::optional<std::string> irregularProblem(const std::filesystem::path& path, const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return std::nullopt;
    return detail::irregularFileMessage(path, kindOf(status.st_mode));
}

} // namespace

std::optional<std::string> irregularFileProblem(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return irregularProblem(path, status);
}

// Opened without waiting, so that a pipe or a device is seen for what it is
// by its descriptor instead of blocking the open.
std::FILE* openRegularFileForReading(const std::filesystem::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int cause = errno;
        ::close(descriptor);
        errno = cause;
        return nullptr;
    }
    if (const auto problem = irregularProblem(path, status)) {
        ::close(descriptor);
        throw Error(*problem);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        const int cause = errno;
        ::close(descriptor);
        errno = cause;
    }
    return file;
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(status.st_size)};
}

std::optional<std::string> appendToRegularFile(const std::filesystem::path& path, std::string_view bytes)
{
    const auto failed = [&](int cause) {
        return "No se pudo escribir el archivo «" + path.string() + "»: " + systemErrorText(cause) + ".";
    };
    // A pipe nobody reads refuses a writer that does not wait.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int cause = errno;
        if (auto problem = irregularFileProblem(path))
            return problem;
        return failed(cause);
    }
    struct stat status {};
    std::optional<std::string> problem;
    if (::fstat(descriptor, &status) != 0)
        problem = failed(errno);
    else
        problem = irregularProblem(path, status);
    std::size_t written = 0;
    while (!problem && written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            problem = failed(count < 0 ? errno : ENOSPC);
        else
            written += static_cast<std::size_t>(count);
    }
    if (::close(descriptor) != 0 && !problem)
        problem = failed(errno);
    return problem;
}

bool mayWrite(const std::filesystem::path& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

void refuseReadOnlyFile(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0) {
        throw Error("El archivo «" + path.string() +
                    "» es de solo lectura: no se puede modificar. Quítele la marca de solo lectura e "
                    "inténtelo de nuevo.");
    }
}

void rewriteFileInPlace(const std::filesystem::path& target, std::string_view bytes)
{
    refuseIrregularFile(target);
    refuseReadOnlyFile(target);
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        failedToWrite(target);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int cause = errno;
            ::close(descriptor);
            errno = cause;
            failedToWrite(target);
        }
        written += static_cast<std::size_t>(count);
    }
    const bool complete =
        ::ftruncate(descriptor, static_cast<off_t>(bytes.size())) == 0 && ::fsync(descriptor) == 0;
    const int cause = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!complete) {
        errno = cause;
        failedToWrite(target);
    }
    if (!closed)
        failedToWrite(target);
}

std::optional<std::string> folderWriteProblem(const std::filesystem::path& folder)
{
    std::string pattern = (folder / ".pasavel-prueba-XXXXXX").string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return systemErrorText(errno);
    ::close(descriptor);
    ::unlink(pattern.c_str());
    return std::nullopt;
}

} // namespace pasavel
