// What writing and reading files does the same way on every system; how a
// file is made, flushed and put in place is in posix/ and win32/.
#include "platform/Files.h"

#include "base/Error.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/detail/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace pasavel {

namespace detail {

void removeStaleTemporaries(const std::filesystem::path& target)
{
    // For a target named report.xml, a leftover is named ".report.xml." plus exactly six more
    // characters. Only regular files of that exact length go to removeUnlessHeld.
    const std::string prefix = "." + pathToUtf8(target.filename()) + ".";
    std::error_code error;
    // A folder that cannot be listed gives an empty range through the error_code overload, so
    // nothing is removed and nothing is thrown.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = pathToUtf8(entry.path().filename());
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && entry.is_regular_file(error))
            removeUnlessHeld(entry.path());
    }
}

std::string irregularFileMessage(const std::filesystem::path& path, std::string_view kind)
{
    return "«" + pathToUtf8(path) + "» no es un archivo normal: " + std::string(kind) + ".";
}

} // namespace detail

void refuseIrregularFile(const std::filesystem::path& path)
{
    if (auto problem = irregularFileProblem(path))
        throw Error(std::move(*problem));
}

void removeLeftTemporaries(const std::filesystem::path& target)
{
    std::error_code error;
    // The path is made absolute so that a bare file name still has a folder to list; if that
    // fails, nothing is removed.
    const std::filesystem::path absoluteTarget = std::filesystem::absolute(target, error);
    if (!error)
        detail::removeStaleTemporaries(absoluteTarget);
}

void replaceFileAtomically(const std::filesystem::path& target,
                           const std::function<void(const std::filesystem::path& temporary)>& write)
{
    // Both checks run before TemporaryFile is constructed, so an irregular or read-only target
    // throws before the temporary is made.
    const std::filesystem::path absoluteTarget = std::filesystem::absolute(target);
    refuseIrregularFile(target);
    refuseReadOnlyFile(absoluteTarget);
    detail::TemporaryFile temporary(absoluteTarget);
    try {
        write(temporary.path());
        temporary.replace(absoluteTarget);
    } catch (const Error& error) {
        // Any failure from write or from replace discards the temporary before rethrowing.
        temporary.discard();
        // The user knows the file by its own name, not by the temporary one.
        const std::string temporaryName = pathToUtf8(temporary.path());
        const std::string targetName = pathToUtf8(target);
        std::string message = error.what();
        // Every occurrence of the temporary's path becomes target as the caller wrote it.
        // Searching resumes after the inserted name, so a target name that contains the
        // temporary's name cannot make the loop repeat.
        for (std::size_t at = message.find(temporaryName); at != std::string::npos;
             at = message.find(temporaryName, at + targetName.size()))
            message.replace(at, temporaryName.size(), targetName);
        throw Error(message);
    } catch (...) {
        temporary.discard();
        throw;
    }
}

std::string readFileBytes(const std::filesystem::path& path)
{
    // One less than the largest size_t, so maximumSize + 1 in readFileBytesUpTo cannot wrap to 0.
    // No real file exceeds this limit, which is why the result is dereferenced.
    return *readFileBytesUpTo(path, std::numeric_limits<std::size_t>::max() - 1);
}

std::optional<std::string> readFileBytesUpTo(const std::filesystem::path& path, std::size_t maximumSize)
{
    std::FILE* file = openRegularFileForReading(path);
    if (file == nullptr)
        throw Error("No se puede leer el archivo «" + pathToUtf8(path) + "»: " + systemErrorText(errno) +
                    ".");
    std::string bytes;
    std::error_code error;
    // The reported size is used only to reject a file early and to reserve memory. The loop still
    // reads up to the real end, because the size may be unknown or the file may have changed.
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > maximumSize) {
        std::fclose(file);
        return std::nullopt;
    }
    if (!error)
        bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    std::size_t read = 0;
    // One byte beyond the maximum tells a larger file.
    while (bytes.size() <= maximumSize &&
           (read = std::fread(buffer, 1, std::min(sizeof buffer, maximumSize + 1 - bytes.size()), file)) > 0)
        bytes.append(buffer, read);
    // ferror is checked before fclose, since the stream cannot be queried once it is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw Error("No se puede leer el archivo «" + pathToUtf8(path) + "»: " + systemErrorText(errno) +
                    ".");
    // With maximumSize 10, the reads ask for at most 11 − size bytes, so at most 11 are read.
    // Eleven bytes means the file is larger, and the result is nothing.
    if (bytes.size() > maximumSize)
        return std::nullopt;
    return bytes;
}

FileReader::FileReader(const std::filesystem::path& path) : m_path(path)
{
    m_file = openRegularFileForReading(path);
    if (m_file == nullptr)
        throw Error("No se puede leer el archivo «" + pathToUtf8(path) + "»: " + systemErrorText(errno) +
                    ".");
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        m_size = size;
}

FileReader::~FileReader()
{
    std::fclose(m_file);
}

std::size_t FileReader::read(char* buffer, std::size_t length)
{
    // A short count is an error only when ferror is set; otherwise it is the end of the file, and
    // later reads there return 0.
    const std::size_t count = std::fread(buffer, 1, length, m_file);
    if (count < length && std::ferror(m_file) != 0)
        throw Error("No se puede leer el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
    return count;
}

void FileReader::seek(std::uintmax_t offset)
{
#ifdef _WIN32
    // The 64-bit seek calls take offsets beyond what a 32-bit long can hold.
    const bool moved = _fseeki64(m_file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    const bool moved = ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
    if (!moved)
        throw Error("No se puede leer el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
}

FileWriter::FileWriter(const std::filesystem::path& path) : m_path(path)
{
    m_file = openFile(path, "wb");
    if (m_file == nullptr)
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(path) + "»: " + systemErrorText(errno) +
                    ".");
}

FileWriter::~FileWriter()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void FileWriter::write(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
}

void FileWriter::overwriteStart(std::string_view bytes)
{
    // Moving flushes what is buffered first.
    if (std::fseek(m_file, 0, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size() ||
        std::fseek(m_file, 0, SEEK_END) != 0)
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
}

void FileWriter::close()
{
    // m_file is cleared before fclose, so even a failing close leaves nothing for the destructor
    // to close again.
    std::FILE* file = std::exchange(m_file, nullptr);
    if (file != nullptr && std::fclose(file) != 0)
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    writeFileAtomically(target, {bytes});
}

void writeFileAtomically(const std::filesystem::path& target, std::initializer_list<std::string_view> parts)
{
    replaceFileAtomically(target, [&](const std::filesystem::path& temporary) {
        const auto failed = [&] {
            throw Error("No se pudo escribir el archivo «" + pathToUtf8(target) +
                        "»: " + systemErrorText(errno) + ".");
        };
        std::FILE* file = openFile(temporary, "wb");
        if (file == nullptr)
            failed();
        bool written = true;
        // After one part fails, the && skips writing any later part. The file is still closed
        // before failing.
        for (std::string_view part : parts)
            written = written && std::fwrite(part.data(), 1, part.size(), file) == part.size();
        // fclose flushes the buffer, so a write error may first show up here.
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed)
            failed();
    });
}

} // namespace pasavel
