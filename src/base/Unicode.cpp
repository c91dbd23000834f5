/*
 * Converts between UTF-8 bytes and the program's UTF-16 text. decodeUtf8At reads one sequence and
 * rejects malformed, truncated, overlong and surrogate forms. isValidUtf8 and the converters skip
 * ASCII runs eight bytes at a time and decode only the rest. The append functions reserve room
 * through makeRoom and then write into the caller's buffer, and the whole-string functions wrap
 * them.
 */
#include "base/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pasavel {

// The caller must pass index < bytes.size(), because the lead byte is read unchecked. For example,
// C3 A9 gives length 2 and code point 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least
// 0x80, so it is accepted.
Utf8Sequence decodeUtf8At(std::string_view bytes, std::size_t index)
{
    const auto byteAt = [&](std::size_t offset) { return static_cast<unsigned char>(bytes[index + offset]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or a byte of 0xF8 and above cannot start a sequence.
        return {0, 0};
    }
    // A sequence cut off by the end of the bytes is invalid, and this check keeps byteAt inside
    // the view.
    if (index + length > bytes.size())
        return {0, 0};
    for (std::size_t offset = 1; offset < length; ++offset) {
        if ((byteAt(offset) & 0xC0) != 0x80)
            return {0, 0};
        codePoint = (codePoint << 6) | (byteAt(offset) & 0x3F);
    }
    // An overlong form such as C0 80 decodes to 0, below its minimum of 0x80, so it is rejected.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {0, 0};
    return {length, codePoint};
}

// There is no range check, so the caller must pass a valid code point. For example, 0xE9 becomes
// C3 A9.
void appendUtf8(std::string& bytes, char32_t codePoint)
{
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (codePoint >> 6));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codePoint >> 12));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (codePoint >> 18));
        bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

namespace {

// Whether the eight bytes at index are all ASCII.
bool eightAscii(std::string_view bytes, std::size_t index)
{
    // memcpy reads eight bytes without an aligned load. asciiRunEnd calls this only when eight
    // bytes remain.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + index, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// Where the run of ASCII bytes from index ends. Most text is ASCII, taken
// eight bytes at a time.
std::size_t asciiRunEnd(std::string_view bytes, std::size_t index)
{
    while (index + 8 <= bytes.size() && eightAscii(bytes, index))
        index += 8;
    while (index < bytes.size() && static_cast<unsigned char>(bytes[index]) < 0x80)
        ++index;
    return index;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t index = 0; index < bytes.size();) {
        if (const std::size_t run = asciiRunEnd(bytes, index); run > index) {
            index = run;
            continue;
        }
        const std::size_t length = decodeUtf8At(bytes, index).length;
        // One bad sequence anywhere makes the whole buffer invalid.
        if (length == 0)
            return false;
        index += length;
    }
    return true;
}

std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string text;
    appendFromUtf8(bytes, text);
    return text;
}

void appendFromUtf8(std::string_view bytes, std::u16string& text)
{
    // Each UTF-8 byte yields at most one UTF-16 unit, so bytes.size() is enough room.
    makeRoom(text, bytes.size());
    for (std::size_t index = 0; index < bytes.size();) {
        // A run of ASCII is widened as a whole.
        if (const std::size_t run = asciiRunEnd(bytes, index); run > index) {
            text.append(bytes.begin() + static_cast<std::ptrdiff_t>(index),
                        bytes.begin() + static_cast<std::ptrdiff_t>(run));
            index = run;
            continue;
        }
        const auto [length, codePoint] = decodeUtf8At(bytes, index);
        appendUtf16(text, length == 0 ? replacementCharacter : codePoint);
        // After an invalid byte only that byte is skipped, so each bad byte gives one U+FFFD and
        // decoding resumes at the next byte.
        index += length == 0 ? 1 : length;
    }
}

std::string toUtf8(std::u16string_view text)
{
    std::string bytes;
    appendAsUtf8(text, bytes);
    return bytes;
}

void appendAsUtf8(std::u16string_view text, std::string& bytes)
{
    // One unit can need up to three bytes, so this reserves a lower bound and later appends may
    // grow the string again.
    makeRoom(bytes, text.size());
    forEachCodePoint(text, [&](char32_t codePoint) { appendUtf8(bytes, codePoint); });
}

std::u16string pathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return fromUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

} // namespace pasavel
