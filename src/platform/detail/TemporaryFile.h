#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// For the implementations in platform/ only: the file that
// replaceFileAtomically writes before it takes the target's place. Each
// system makes it its own way; the rest of the replacement is shared.
namespace pasavel::detail {

class TemporaryFile {
  public:
    // A new file beside target (an absolute path). Throws Error naming the
    // folder when none can be made there.
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Where the writer writes. A writer opens it with openFile (on Windows
    // others could not open it beside this object's own handle).
    const std::filesystem::path& path() const { return m_path; }

    // Flushes the written file to disk and puts it in target's place in one
    // step. Throws Error naming target.
    void replace(const std::filesystem::path& target);

    // Removes the file when it was not put in place.
    void discard();

  private:
    std::filesystem::path m_path;
    // The system's descriptor or handle of the file, held from its making
    // until it is in place or removed: it keeps others from removing it.
    long long m_handle = -1;
    // POSIX: the file has no name until it is put in place.
    bool m_unnamed = false;
};

// A temporary file with a name is called "." + the target's name + "." + six
// characters, which hides it. Its writer holds a lock on this byte of it
// (far beyond any data, below 2^63 so that Linux and Wine see the same lock)
// for as long as it writes; a temporary that no one holds is one a killed run
// left.
constexpr std::uint64_t temporaryLockOffset = 0x7FFFFFFF00000000;

// Removes the temporaries of target that killed runs left beside it,
// whatever their age; one that a running writer holds, on this machine or
// another, stays.
void removeStaleTemporaries(const std::filesystem::path& target);

// The sentence of irregularFileProblem: what the path is, instead of a
// regular file.
std::string irregularFileMessage(const std::filesystem::path& path, std::string_view kind);

// Removes the file unless a writer holds it (each system its way).
void removeUnlessHeld(const std::filesystem::path& file);

} // namespace pasavel::detail
