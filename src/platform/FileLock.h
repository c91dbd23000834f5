#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pasavel {

// An advisory lock on a file or a folder, held for the object's lifetime.
// Shared locks coexist; an exclusive one keeps every other lock out, whether
// this program or another one takes it, and whichever of the system's kinds
// of lock the other program uses.
class FileLock {
  public:
    enum class Kind { Shared, Exclusive };

    // Locks an existing file. Nothing when another program holds a lock that
    // conflicts. Throws SystemError when the file cannot be opened.
    static std::optional<FileLock> tryLockFile(const std::filesystem::path& file, Kind kind);

    // An exclusive lock on a folder, which every machine that shares the
    // folder sees, and the Linux and Windows builds alike: a byte-range lock
    // on its lock file (lockFileName, made when missing and never removed;
    // hidden on Windows), which the system releases when the program ends,
    // however it ends. Nothing when another holds it; a lock that holds
    // nothing when the lock file can be neither made nor opened (whoever
    // uses the folder then finds out what is wrong with it). Where the lock
    // file can only be read (a folder the user may not write), the lock is
    // shared: it keeps out every run that would write there.
    static std::optional<FileLock> tryLockFolder(const std::filesystem::path& folder);
    static constexpr const char* lockFileName = "pasavel.lock";

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
    explicit FileLock(std::intptr_t handle) : m_handle(handle) {}
    void release();

    // A descriptor on POSIX; on Windows the program's own record of what it
    // holds (a file's handle). -1 holds nothing.
    std::intptr_t m_handle = -1;
};

} // namespace pasavel
