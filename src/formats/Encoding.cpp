#include "formats/Encoding.h"

#include "base/Error.h"
#include "base/Unicode.h"
#include "platform/CodePages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <memory>
#include <utility>

namespace pasavel {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct BaseLetter {
    char16_t character;
    char16_t base;
};
constexpr BaseLetter baseLetters[] = {
#include "formats/BaseLetters.inc"
};

int windows1252Byte(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return character;
    const auto found = std::find(windows1252High.begin(), windows1252High.end(), character);
    if (found != windows1252High.end())
        return 0x80 + static_cast<int>(found - windows1252High.begin());
    return -1;
}

// Into a buffer the caller keeps from piece to piece.
void toUtf32(std::u16string_view text, std::u32string& codePoints)
{
    codePoints.clear();
    codePoints.reserve(text.size());
    forEachCodePoint(text, [&](char32_t codePoint) { codePoints += codePoint; });
}

} // namespace

std::u16string fromWindows1252(std::string_view bytes)
{
    std::u16string text;
    appendFromWindows1252(bytes, text);
    return text;
}

void appendFromWindows1252(std::string_view bytes, std::u16string& text)
{
    makeRoom(text, bytes.size());
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += (value >= 0x80 && value < 0xA0) ? windows1252High[value - 0x80] : char16_t(value);
    }
}

std::size_t ownBytesInWindows1252(std::u16string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && isOwnByteInWindows1252(text[count]))
        ++count;
    return count;
}

std::string toWindows1252(std::u16string_view text)
{
    std::size_t firstReplaced = std::string::npos;
    return toWindows1252(text, firstReplaced);
}

std::string toWindows1252(std::u16string_view text, std::size_t& firstReplaced)
{
    firstReplaced = std::string::npos;
    // Most text is ASCII and Latin-1, whose characters are their own bytes.
    const std::size_t same = ownBytesInWindows1252(text);
    std::string bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(same));
    if (same == text.size())
        return bytes;
    bytes.reserve(text.size());
    forEachCodePoint(text.substr(same), [&](char32_t codePoint) {
        int byte = codePoint < 0x10000 ? windows1252Byte(static_cast<char16_t>(codePoint)) : -1;
        if (byte < 0) {
            if (firstReplaced == std::string::npos)
                firstReplaced = bytes.size();
            if (codePoint < 0x10000) {
                const auto found = std::lower_bound(
                    std::begin(baseLetters), std::end(baseLetters), static_cast<char16_t>(codePoint),
                    [](const BaseLetter& entry, char16_t character) { return entry.character < character; });
                if (found != std::end(baseLetters) && found->character == codePoint)
                    byte = windows1252Byte(found->base);
            }
        }
        bytes += static_cast<char>(byte < 0 ? '?' : byte);
    });
    return bytes;
}

std::u16string fromUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string text;
    appendFromUtf16(bytes, bigEndian, text);
    return text;
}

void appendFromUtf16(std::string_view bytes, bool bigEndian, std::u16string& text)
{
    makeRoom(text, bytes.size() / 2 + 1);
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        text += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    if (bytes.size() % 2 != 0)
        text += static_cast<char16_t>(replacementCharacter);
}

namespace {

// iconv reads options after a double slash ("//TRANSLIT", "//IGNORE") and
// takes an empty name for the locale's encoding: neither names an encoding a
// document could be written in, and Windows has no such options.
const std::string& encodingNameChecked(const std::string& encodingName)
{
    if (encodingName.empty() || encodingName.find("//") != std::string::npos)
        throw Error("La codificación «" + encodingName + "» no es conocida.");
    return encodingName;
}

} // namespace

bool isUtf8Name(std::string_view name)
{
    std::string upper(name);
    for (char& character : upper)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return upper == "UTF-8" || upper == "UTF8";
}

std::u16string decodeAs(std::string_view bytes, const std::string& encodingName)
{
    return decodeWithCodePage(bytes, encodingNameChecked(encodingName));
}

struct PieceEncoder::Converter {
    CodePageEncoder encoder;
    // The code points of the piece in hand, in a buffer kept from piece to piece.
    std::u32string codePoints;
};

PieceEncoder::PieceEncoder(const std::string& encodingName)
    : m_converter(new Converter{CodePageEncoder(encodingNameChecked(encodingName)), {}})
{
}

PieceEncoder::~PieceEncoder() = default;

void PieceEncoder::append(std::u16string_view piece, std::string& encoded)
{
    encodePiece(piece, encoded, nullptr);
}

void PieceEncoder::append(std::u16string_view piece, std::string& encoded, std::string& asRead)
{
    encodePiece(piece, encoded, &asRead);
}

void PieceEncoder::encodePiece(std::u16string_view piece, std::string& encoded, std::string* asRead)
{
    // Code points let a character that does not convert be stepped over
    // exactly; the input is walked once, whatever it holds.
    toUtf32(piece, m_converter->codePoints);
    std::u32string_view left = m_converter->codePoints;
    if (asRead != nullptr)
        makeRoom(*asRead, left.size());
    while (!left.empty()) {
        const std::size_t done = m_converter->encoder.encodeWhilePossible(left, encoded);
        if (asRead != nullptr) {
            for (char32_t codePoint : left.substr(0, done))
                appendUtf8(*asRead, codePoint);
        }
        left.remove_prefix(done);
        if (left.empty())
            break;
        // The reference is ASCII, which every encoding an XML declaration names can hold.
        const std::string reference = "&#" + std::to_string(static_cast<std::uint32_t>(left.front())) + ";";
        m_converter->encoder.encodeWhilePossible(std::u32string(reference.begin(), reference.end()), encoded);
        if (asRead != nullptr)
            *asRead += reference;
        left.remove_prefix(1);
    }
}

std::string encodeAs(std::u16string_view text, const std::string& encodingName)
{
    PieceEncoder encoder(encodingName);
    std::string encoded;
    encoded.reserve(text.size());
    // A piece at a time, so that the UTF-32 form of a long text is never whole.
    constexpr std::size_t pieceUnits = 1 << 16;
    while (!text.empty()) {
        std::size_t length = std::min(pieceUnits, text.size());
        if (length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            --length;
        encoder.append(text.substr(0, length), encoded);
        text.remove_prefix(length);
    }
    return encoded;
}

} // namespace pasavel
