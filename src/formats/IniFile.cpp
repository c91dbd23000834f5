#include "formats/IniFile.h"

#include "base/Error.h"
#include "formats/Encoding.h"
#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace pasavel {

namespace {

// The file's text as units of its encoding: bytes (ANSI, UTF-8) or UTF-16
// units. Every character the program looks for (brackets, '=', line breaks,
// the names) is ASCII, the same unit in both.
template <typename Char> using Text = std::basic_string_view<Char>;

// One line of the file with its own line break ("\r\n", "\n", "\r" or none).
template <typename Char> struct Line {
    Text<Char> content;
    Text<Char> lineBreak;
};

template <typename Char> std::vector<Line<Char>> splitLines(Text<Char> text)
{
    std::vector<Line<Char>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != Char('\r') && text[end] != Char('\n'))
            ++end;
        if (end == text.size()) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        const std::size_t breakLength =
            text[end] == Char('\r') && end + 1 < text.size() && text[end + 1] == Char('\n') ? 2 : 1;
        lines.push_back({text.substr(start, end - start), text.substr(end, breakLength)});
        start = end + breakLength;
    }
    return lines;
}

template <typename Char> Text<Char> trimmed(Text<Char> text)
{
    const auto isSpace = [](Char character) { return character == Char(' ') || character == Char('\t'); };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

template <typename Char> Char lowered(Char character)
{
    return character >= Char('A') && character <= Char('Z') ? Char(character - Char('A') + Char('a'))
                                                            : character;
}

// Letter case is ignored as Windows ignores it in the names the program
// writes, which are ASCII.
template <typename Char> bool equalIgnoringCase(Text<Char> left, Text<Char> right)
{
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(),
                                                     [](Char a, Char b) { return lowered(a) == lowered(b); });
}

// The section a header line opens, or nothing when the line is no header.
template <typename Char> std::optional<Text<Char>> sectionHeader(Text<Char> content)
{
    const Text<Char> text = trimmed(content);
    const std::size_t closing = text.find(Char(']'));
    if (text.size() < 2 || text.front() != Char('[') || closing == Text<Char>::npos)
        return std::nullopt;
    return trimmed(text.substr(1, closing - 1));
}

template <typename Char> bool isKeyLine(Text<Char> content, Text<Char> key)
{
    const Text<Char> text = trimmed(content);
    if (!text.empty() && (text.front() == Char(';') || text.front() == Char('#')))
        return false;
    const std::size_t equals = text.find(Char('='));
    return equals != Text<Char>::npos && equalIgnoringCase(trimmed(text.substr(0, equals)), key);
}

template <typename Char> std::basic_string<Char> widened(std::string_view ascii)
{
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

template <typename Char>
std::basic_string<Char> withValue(Text<Char> text, std::string_view sectionName, std::string_view keyName,
                                  std::string_view valueText)
{
    const std::basic_string<Char> section = widened<Char>(sectionName);
    const std::basic_string<Char> key = widened<Char>(keyName);
    const std::vector<Line<Char>> lines = splitLines(text);
    // New lines follow the file's own line breaks; a new file gets Windows ones.
    const auto withBreak = std::find_if(lines.begin(), lines.end(),
                                        [](const Line<Char>& line) { return !line.lineBreak.empty(); });
    const std::basic_string<Char> newline =
        withBreak == lines.end() ? widened<Char>("\r\n") : std::basic_string<Char>(withBreak->lineBreak);
    const std::basic_string<Char> keyLine = key + Char('=') + widened<Char>(valueText);

    // The section may be the file's last line, so "not found" is no position.
    bool sectionFound = false;
    std::size_t insertAt = lines.size();
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto header = sectionHeader(lines[index].content);
        if (!sectionFound) {
            if (header && equalIgnoringCase(*header, Text<Char>(section))) {
                sectionFound = true;
                insertAt = index + 1;
            }
            continue;
        }
        if (header)
            break;
        if (isKeyLine(lines[index].content, Text<Char>(key))) {
            // Replace the value in place; the line keeps its own line break.
            std::basic_string<Char> result;
            for (std::size_t other = 0; other < lines.size(); ++other) {
                result += other == index ? Text<Char>(keyLine) : lines[other].content;
                result += lines[other].lineBreak;
            }
            return result;
        }
        if (!trimmed(lines[index].content).empty())
            insertAt = index + 1;
    }

    std::basic_string<Char> result;
    const auto appendLine = [&](Text<Char> content, Text<Char> lineBreak) {
        result += content;
        result += lineBreak;
    };
    for (std::size_t index = 0; index < insertAt; ++index)
        appendLine(lines[index].content, index + 1 == insertAt && lines[index].lineBreak.empty()
                                             ? Text<Char>(newline)
                                             : lines[index].lineBreak);
    if (!sectionFound)
        appendLine(Char('[') + section + Char(']'), newline);
    // A lone CR before an empty line that ends in LF would read as one CR LF
    // and swallow that line.
    const bool beforeLoneLineFeed = insertAt < lines.size() && lines[insertAt].content.empty() &&
                                    lines[insertAt].lineBreak == Text<Char>(widened<Char>("\n"));
    const std::basic_string<Char> crLf = widened<Char>("\r\n");
    appendLine(keyLine,
               newline == widened<Char>("\r") && beforeLoneLineFeed ? Text<Char>(crLf) : Text<Char>(newline));
    for (std::size_t index = insertAt; index < lines.size(); ++index)
        appendLine(lines[index].content, lines[index].lineBreak);
    return result;
}

template <typename Char>
std::optional<std::string> valueIn(Text<Char> text, std::string_view sectionName, std::string_view keyName)
{
    const std::basic_string<Char> section = widened<Char>(sectionName);
    const std::basic_string<Char> key = widened<Char>(keyName);
    bool inSection = false;
    for (const Line<Char>& line : splitLines(text)) {
        if (const auto header = sectionHeader(line.content)) {
            inSection = equalIgnoringCase(*header, Text<Char>(section));
        } else if (inSection && isKeyLine(line.content, Text<Char>(key))) {
            const Text<Char> content = trimmed(line.content);
            const Text<Char> value = trimmed(content.substr(content.find(Char('=')) + 1));
            if constexpr (std::is_same_v<Char, char>)
                return std::string(value);
            else
                return toUtf8(value);
        }
    }
    return std::nullopt;
}

// How the file is encoded: Windows writes an INI file in UTF-16 when it
// finds one with its byte-order mark, and editors add UTF-8's mark.
enum class IniEncoding { Bytes, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

IniEncoding encodingOf(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        return IniEncoding::Utf8WithMark;
    if (text.starts_with("\xFF\xFE"))
        return IniEncoding::Utf16LittleEndian;
    if (text.starts_with("\xFE\xFF"))
        return IniEncoding::Utf16BigEndian;
    return IniEncoding::Bytes;
}

// The UTF-16 units after the mark, as they stand (whatever they hold);
// an odd last byte is left out, to be put back as it was.
std::u16string unitsOf(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return units;
}

std::string bytesOf(std::u16string_view units, bool bigEndian)
{
    std::string bytes;
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The file a chain of links ends at; the path itself when it is no link.
std::filesystem::path followLinks(std::filesystem::path file)
{
    std::error_code error;
    for (int hop = 0; hop < 16 && std::filesystem::is_symlink(file, error); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error)
            break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

} // namespace

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value)
{
    switch (encodingOf(text)) {
    case IniEncoding::Bytes:
        return withValue<char>(text, section, key, value);
    case IniEncoding::Utf8WithMark:
        return std::string(text.substr(0, 3)) + withValue<char>(text.substr(3), section, key, value);
    case IniEncoding::Utf16LittleEndian:
    case IniEncoding::Utf16BigEndian:
        break;
    }
    const bool bigEndian = encodingOf(text) == IniEncoding::Utf16BigEndian;
    const std::string_view body = text.substr(2);
    const std::u16string units = unitsOf(body, bigEndian);
    return std::string(text.substr(0, 2)) +
           bytesOf(withValue<char16_t>(units, section, key, value), bigEndian) +
           std::string(body.substr(body.size() - body.size() % 2));
}

void writeIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value)
{
    // A link is kept and the file it names changes: an installed program's
    // folder belongs to root, and its Velmora.ini links to a shared file.
    const std::filesystem::path target = followLinks(file);
    std::string text;
    std::error_code error;
    if (std::filesystem::exists(target, error)) {
        text = readFileBytes(target);
    }
    const std::string changed = withIniValue(text, section, key, value);
    // A file its users may write in a folder they may not can only be
    // rewritten in place; everywhere else it is replaced atomically.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (!mayWrite(folder) && mayWrite(target)) {
        rewriteFileInPlace(target, changed);
        return;
    }
    writeFileAtomically(target, changed);
}

std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key)
{
    switch (encodingOf(text)) {
    case IniEncoding::Bytes:
        return valueIn<char>(text, section, key);
    case IniEncoding::Utf8WithMark:
        return valueIn<char>(text.substr(3), section, key);
    case IniEncoding::Utf16LittleEndian:
    case IniEncoding::Utf16BigEndian:
        break;
    }
    return valueIn<char16_t>(unitsOf(text.substr(2), encodingOf(text) == IniEncoding::Utf16BigEndian),
                             section, key);
}

} // namespace pasavel
