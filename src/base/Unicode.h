#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The program's text is UTF-16; these are its conversions to and from UTF-8
// and between code points and UTF-16 units, written once for every layer
// (file encodings, the system's code pages, the windows).
namespace pasavel {

constexpr char32_t replacementCharacter = 0xFFFD;

// The UTF-8 sequence that starts at bytes[index]: its length and code point,
// or a length of 0 when it is not valid UTF-8 (overlong forms and surrogates
// included).
struct Utf8Sequence {
    std::size_t length;
    char32_t codePoint;
};
Utf8Sequence decodeUtf8At(std::string_view bytes, std::size_t index);

// Room for what an append adds, growing as appends do, for code that
// appends piece after piece to one text or one byte string.
template <typename Text> void makeRoom(Text& text, std::size_t added)
{
    if (text.capacity() - text.size() < added)
        text.reserve(std::max(text.size() + added, 2 * text.capacity()));
}

void appendUtf8(std::string& bytes, char32_t codePoint);

// Appends the code point as one or two UTF-16 units (std::u16string, or
// std::wstring where wchar_t is UTF-16).
template <typename Text> void appendUtf16(Text& text, char32_t codePoint)
{
    using Unit = typename Text::value_type;
    if (codePoint < 0x10000) {
        text += static_cast<Unit>(codePoint);
    } else {
        codePoint -= 0x10000;
        text += static_cast<Unit>(0xD800 + (codePoint >> 10));
        text += static_cast<Unit>(0xDC00 + (codePoint & 0x3FF));
    }
}

// Walks UTF-16 text by code point; a lone surrogate yields U+FFFD.
template <typename Visit> void forEachCodePoint(std::u16string_view text, Visit visit)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size() && text[index + 1] >= 0xDC00 &&
            text[index + 1] <= 0xDFFF) {
            visit(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[index + 1]) - 0xDC00));
            ++index;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            visit(replacementCharacter);
        } else {
            visit(unit);
        }
    }
}

bool isValidUtf8(std::string_view bytes);

// Invalid sequences (and lone surrogates) become U+FFFD.
std::u16string fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

// The same, appending to a text or to bytes that the caller keeps, for a
// reader that converts piece after piece through one buffer.
void appendFromUtf8(std::string_view bytes, std::u16string& text);
void appendAsUtf8(std::u16string_view text, std::string& bytes);

// A path as text for the user (a file name that is not valid UTF-8 shows
// U+FFFD where its bytes are not).
std::u16string pathText(const std::filesystem::path& path);

} // namespace pasavel
