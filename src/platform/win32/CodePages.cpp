#include "platform/CodePages.h"

#include "base/Error.h"
#include "base/Unicode.h"

// windows.h first: the other system headers need its types.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

// Windows converts through its code pages, each known by a number; the
// encodings by the names an XML declaration gives them, the names the C
// library's iconv knows on Linux (EncodingNames.inc). Conversions are as
// strict as iconv's, so that a file is accepted or refused alike on both
// systems: a byte the code page leaves undefined is an error, and so is a
// character it cannot hold exactly (Windows would otherwise write its "best
// fit", Ć as C). What Windows has no code page for and iconv has, the
// program converts itself as iconv does: the Unicode forms, ISO-2022-JP and
// a few single-byte encodings, whose tables come from iconv.
namespace pasavel {

namespace {

enum class Scheme {
    CodePage,
    // The two-byte part of a code page (bytes 0xA1 to 0xFE), beside ASCII.
    ExtendedUnixCode,
    EucJapanese,
    ShiftJis,
    OwnTable,
    Utf8,
    Utf16,
    Utf16LittleEndian,
    Utf16BigEndian,
    Utf32,
    Utf32LittleEndian,
    Utf32BigEndian,
    Ucs2,
    Ucs2LittleEndian,
    Ucs2BigEndian,
    Ucs4,
    Ucs4LittleEndian,
    Unicode,
    Iso2022Jp,
};

struct EncodingName {
    const char* name;
    Scheme scheme;
    unsigned number;
};

#include "platform/win32/EncodingNames.inc"

// The code page of EUC-JP, whose two-byte characters are those of JIS X
// 0208 with the high bit set: ISO-2022-JP writes the same without it.
constexpr UINT eucJapanese = 20932;
// Windows' Shift_JIS, which Shift_JIS proper is a part of but for a few
// characters.
constexpr UINT windowsShiftJis = 932;

struct Encoding {
    Scheme scheme;
    unsigned number;
};

// The name as iconv compares it: without the characters it ignores, in
// capitals.
std::string comparableName(const std::string& name)
{
    std::string comparable;
    for (unsigned char character : name) {
        if (std::isalnum(character) || character == '_' || character == '-' || character == '/' ||
            character == '.' || character == ':')
            comparable += static_cast<char>(std::toupper(character));
    }
    return comparable;
}

bool available(const Encoding& encoding)
{
    switch (encoding.scheme) {
    case Scheme::CodePage:
    case Scheme::ExtendedUnixCode:
        return IsValidCodePage(encoding.number) != 0;
    case Scheme::EucJapanese:
    case Scheme::Iso2022Jp:
        return IsValidCodePage(eucJapanese) != 0;
    case Scheme::ShiftJis:
        return IsValidCodePage(windowsShiftJis) != 0;
    default:
        return true;
    }
}

// The encoding of a name; nothing for one iconv does not know, or one this
// system has no code page for.
std::optional<Encoding> encodingOf(const std::string& encodingName)
{
    const std::string name = comparableName(encodingName);
    const auto found = std::lower_bound(std::begin(encodingNames), std::end(encodingNames), name,
                                        [](const EncodingName& entry, const std::string& wanted) {
                                            return std::string_view(entry.name) < wanted;
                                        });
    if (found == std::end(encodingNames) || name != found->name)
        return std::nullopt;
    const Encoding encoding{found->scheme, found->number};
    if (!available(encoding))
        return std::nullopt;
    return encoding;
}

Encoding knownEncoding(const std::string& encodingName)
{
    const std::optional<Encoding> encoding = encodingOf(encodingName);
    if (!encoding)
        throw Error("La codificación «" + encodingName + "» no es conocida.");
    return *encoding;
}

Error invalidBytes(const std::string& encodingName)
{
    return Error("El texto contiene bytes que no son válidos en la codificación «" + encodingName + "».");
}

bool isWindowsCodePage(UINT codePage)
{
    return codePage >= 1250 && codePage <= 1258;
}

// A single-byte encoding as tables: byte to character (nothing where the
// byte is undefined) and character to byte (-1 where it has none).
struct SingleByteTable {
    std::array<std::optional<char16_t>, 256> characters{};
    std::array<std::int16_t, 0x10000> bytes;

    SingleByteTable() { bytes.fill(-1); }

    int byteOf(char32_t character) const { return character < 0x10000 ? bytes[character] : -1; }

    void add(int byte, char16_t character)
    {
        characters[static_cast<std::size_t>(byte)] = character;
        bytes[character] = static_cast<std::int16_t>(byte);
    }
};

std::unique_ptr<SingleByteTable> tableOfCodePage(UINT codePage)
{
    CPINFO information{};
    if (!GetCPInfo(codePage, &information) || information.MaxCharSize != 1)
        return nullptr;
    auto table = std::make_unique<SingleByteTable>();
    for (int byte = 0; byte < 256; ++byte) {
        const char input = static_cast<char>(byte);
        wchar_t output[2];
        if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &input, 1, output, 2) != 1)
            continue;
        const char16_t character = static_cast<char16_t>(output[0]);
        // Windows gives the bytes a code page leaves undefined a character
        // of their own: the C1 control of the same value in the Windows
        // code pages (where no C1 control is a character), a private-use
        // one elsewhere.
        // A byte that repeats an earlier byte's character is no character
        // of its own either (US-ASCII's bytes from 0x80).
        if ((isWindowsCodePage(codePage) && character >= 0x80 && character <= 0x9F) ||
            (character >= 0xE000 && character <= 0xF8FF) || table->bytes[character] >= 0)
            continue;
        table->add(byte, character);
    }
    return table;
}

std::unique_ptr<SingleByteTable> ownTable(unsigned index)
{
    auto table = std::make_unique<SingleByteTable>();
    for (int byte = 0; byte < 0x80; ++byte)
        table->add(byte, static_cast<char16_t>(byte));
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char16_t character = ownTables[index][byte - 0x80];
        if (character != 0)
            table->add(byte, character);
    }
    return table;
}

// The table of a single-byte encoding; nothing for one with longer
// sequences. Made once per encoding.
const SingleByteTable* singleByteTable(const Encoding& encoding)
{
    if (encoding.scheme != Scheme::CodePage && encoding.scheme != Scheme::OwnTable)
        return nullptr;
    static std::mutex mutex;
    static std::map<std::pair<Scheme, unsigned>, std::unique_ptr<SingleByteTable>> tables;
    const std::lock_guard<std::mutex> guard(mutex);
    const auto key = std::make_pair(encoding.scheme, encoding.number);
    if (const auto found = tables.find(key); found != tables.end())
        return found->second.get();
    std::unique_ptr<SingleByteTable>& table = tables[key];
    table =
        encoding.scheme == Scheme::OwnTable ? ownTable(encoding.number) : tableOfCodePage(encoding.number);
    return table.get();
}

bool isSurrogate(char32_t codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// Vietnamese in Windows-1258 is a letter and a combining accent where the
// code page has no byte for the whole letter; iconv writes a letter so (ấ as
// â and the acute accent) and joins the two again on reading.
constexpr UINT vietnamese = 1258;

std::wstring normalised(NORM_FORM form, std::wstring_view text)
{
    if (text.empty())
        return {};
    std::wstring result(text.size() * 4 + 8, L'\0');
    const int length = NormalizeString(form, text.data(), static_cast<int>(text.size()), result.data(),
                                       static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(std::max(length, 0)));
    return result;
}

std::optional<std::string> letterAndAccent(const SingleByteTable& table, char32_t codePoint)
{
    if (codePoint >= 0x10000 || isSurrogate(codePoint))
        return std::nullopt;
    const std::wstring decomposed =
        normalised(NormalizationD, std::wstring(1, static_cast<wchar_t>(codePoint)));
    if (decomposed.size() < 2)
        return std::nullopt;
    const std::wstring letter =
        normalised(NormalizationC, std::wstring_view(decomposed).substr(0, decomposed.size() - 1));
    const int accent = table.byteOf(decomposed.back());
    const int base = letter.size() == 1 ? table.byteOf(letter[0]) : -1;
    if (accent < 0 || base < 0 || decomposed.back() < 0x0300 || decomposed.back() > 0x036F)
        return std::nullopt;
    return std::string{static_cast<char>(base), static_cast<char>(accent)};
}

// The Unicode forms as iconv reads and writes them on a little-endian
// machine: how wide a unit is, its byte order, whether a byte-order mark
// is read and written, and whether characters beyond the first 65,536 exist.
struct UnicodeForm {
    int unitBytes;
    bool bigEndian;
    bool markRead;
    bool markWritten;
    bool basicPlaneOnly;
};

std::optional<UnicodeForm> unicodeForm(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Utf16:
        return UnicodeForm{2, false, true, true, false};
    case Scheme::Utf16LittleEndian:
        return UnicodeForm{2, false, false, false, false};
    case Scheme::Utf16BigEndian:
        return UnicodeForm{2, true, false, false, false};
    case Scheme::Utf32:
        return UnicodeForm{4, false, true, true, false};
    case Scheme::Utf32LittleEndian:
        return UnicodeForm{4, false, false, false, false};
    case Scheme::Utf32BigEndian:
    case Scheme::Ucs4:
        return UnicodeForm{4, true, false, false, false};
    case Scheme::Ucs4LittleEndian:
        return UnicodeForm{4, false, false, false, false};
    case Scheme::Ucs2:
    case Scheme::Ucs2LittleEndian:
        return UnicodeForm{2, false, false, false, true};
    case Scheme::Ucs2BigEndian:
        return UnicodeForm{2, true, false, false, true};
    case Scheme::Unicode:
        return UnicodeForm{2, false, true, true, true};
    default:
        return std::nullopt;
    }
}

std::uint32_t unitAt(std::string_view bytes, std::size_t at, int width, bool bigEndian)
{
    std::uint32_t unit = 0;
    for (int index = 0; index < width; ++index) {
        const auto byte = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(index)]);
        unit |= static_cast<std::uint32_t>(byte) << (8 * (bigEndian ? width - 1 - index : index));
    }
    return unit;
}

void appendUnit(std::string& bytes, std::uint32_t unit, int width, bool bigEndian)
{
    for (int index = 0; index < width; ++index)
        bytes += static_cast<char>((unit >> (8 * (bigEndian ? width - 1 - index : index))) & 0xFF);
}

std::u16string decodeUnicode(std::string_view bytes, UnicodeForm form, const std::string& encodingName)
{
    const auto width = static_cast<std::size_t>(form.unitBytes);
    if (form.markRead && bytes.size() >= width) {
        const std::uint32_t first = unitAt(bytes, 0, form.unitBytes, false);
        const std::uint32_t mark = form.unitBytes == 2 ? 0xFEFF : 0xFEFF;
        const std::uint32_t swapped = form.unitBytes == 2 ? 0xFFFE : 0xFFFE0000u;
        if (first == mark || first == swapped) {
            form.bigEndian = first == swapped;
            bytes.remove_prefix(width);
        }
    }
    if (bytes.size() % width != 0)
        throw invalidBytes(encodingName);
    std::u16string text;
    text.reserve(bytes.size() / width);
    for (std::size_t at = 0; at < bytes.size(); at += width) {
        const std::uint32_t unit = unitAt(bytes, at, form.unitBytes, form.bigEndian);
        if (form.unitBytes == 4) {
            if (unit > 0x10FFFF || isSurrogate(unit))
                throw invalidBytes(encodingName);
            appendUtf16(text, unit);
            continue;
        }
        if (isSurrogate(unit)) {
            // A pair in UTF-16; never in UCS-2.
            const bool high = unit < 0xDC00;
            const std::size_t next = at + width;
            if (form.basicPlaneOnly || !high || next >= bytes.size())
                throw invalidBytes(encodingName);
            const std::uint32_t low = unitAt(bytes, next, 2, form.bigEndian);
            if (low < 0xDC00 || low > 0xDFFF)
                throw invalidBytes(encodingName);
            text += static_cast<char16_t>(unit);
            text += static_cast<char16_t>(low);
            at = next;
            continue;
        }
        text += static_cast<char16_t>(unit);
    }
    return text;
}

// Appends code points while the form can hold them; returns how many.
std::size_t encodeUnicode(std::u32string_view text, UnicodeForm form, bool& markWritten, std::string& encoded)
{
    if (form.markWritten && !markWritten) {
        appendUnit(encoded, 0xFEFF, form.unitBytes, form.bigEndian);
        markWritten = true;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char32_t codePoint = text[index];
        if (isSurrogate(codePoint) || codePoint > 0x10FFFF || (form.basicPlaneOnly && codePoint > 0xFFFF))
            return index;
        if (form.unitBytes == 4 || codePoint < 0x10000) {
            appendUnit(encoded, codePoint, form.unitBytes, form.bigEndian);
        } else {
            appendUnit(encoded, 0xD800 + ((codePoint - 0x10000) >> 10), 2, form.bigEndian);
            appendUnit(encoded, 0xDC00 + ((codePoint - 0x10000) & 0x3FF), 2, form.bigEndian);
        }
    }
    return text.size();
}

std::u16string decodeUtf8Strictly(std::string_view bytes, const std::string& encodingName)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Sequence sequence = decodeUtf8At(bytes, at);
        if (sequence.length == 0)
            throw invalidBytes(encodingName);
        appendUtf16(text, sequence.codePoint);
        at += sequence.length;
    }
    return text;
}

std::u16string decodeMultiByte(std::string_view bytes, UINT codePage, const std::string& encodingName)
{
    if (bytes.empty())
        return {};
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw invalidBytes(encodingName);
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (length == 0)
        throw invalidBytes(encodingName);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

// One character in a code page of several bytes a character; nothing when
// the code page cannot hold it exactly.
std::optional<std::string> multiByteCharacter(UINT codePage, char32_t codePoint)
{
    std::u16string units;
    appendUtf16(units, codePoint);
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(units.data()),
                            static_cast<int>(units.size()), bytes, sizeof bytes, nullptr, &usedDefault);
    if (length == 0 || usedDefault)
        return std::nullopt;
    return std::string(bytes, static_cast<std::size_t>(length));
}

bool isEucByte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

// An EUC character: an ASCII byte, or two bytes from 0xA1 to 0xFE.
bool isEucCharacter(std::string_view bytes)
{
    const auto byteAt = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    return (bytes.size() == 1 && byteAt(0) < 0x80) ||
           (bytes.size() == 2 && isEucByte(byteAt(0)) && isEucByte(byteAt(1)));
}

std::u16string decodeExtendedUnixCode(std::string_view bytes, UINT codePage, const std::string& encodingName)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : 2;
        if (at + length > bytes.size() || !isEucCharacter(bytes.substr(at, length)))
            throw invalidBytes(encodingName);
        at += length;
    }
    return decodeMultiByte(bytes, codePage, encodingName);
}

// EUC-JP through its code page, which holds JIS X 0212 (three bytes in
// EUC-JP, 0x8F first) as two, the second without its high bit.
std::optional<std::string> eucJapaneseCharacter(char32_t codePoint)
{
    std::optional<std::string> bytes = multiByteCharacter(eucJapanese, codePoint);
    if (bytes && bytes->size() == 2 && isEucByte(static_cast<unsigned char>((*bytes)[0])) &&
        static_cast<unsigned char>((*bytes)[1]) >= 0x21 && static_cast<unsigned char>((*bytes)[1]) <= 0x7E)
        return std::string{'\x8F', (*bytes)[0], static_cast<char>((*bytes)[1] | 0x80)};
    return bytes;
}

std::u16string decodeEucJapanese(std::string_view bytes, const std::string& encodingName)
{
    std::string packed;
    packed.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x8F) {
            if (at + 2 >= bytes.size() || !isEucByte(static_cast<unsigned char>(bytes[at + 1])) ||
                !isEucByte(static_cast<unsigned char>(bytes[at + 2])))
                throw invalidBytes(encodingName);
            packed += bytes[at + 1];
            packed += static_cast<char>(bytes[at + 2] & 0x7F);
            at += 2;
        } else {
            packed += static_cast<char>(byte);
        }
    }
    return decodeMultiByte(packed, eucJapanese, encodingName);
}

// Shift_JIS, where Windows' code page differs from it: the yen sign and the
// overline in place of the backslash and the tilde, six characters of JIS X
// 0208 that Windows gives as their full-width forms, and no row beyond JIS X
// 0208's (Windows adds NEC's and IBM's).
struct ShiftJisDifference {
    char32_t character;
    char16_t windowsCharacter;
    std::string_view bytes;
};
constexpr ShiftJisDifference shiftJisDifferences[] = {
    {0x00A5, 0x005C, "\x5C"},     {0x203E, 0x007E, "\x7E"},     {0x301C, 0xFF5E, "\x81\x60"},
    {0x2016, 0x2225, "\x81\x61"}, {0x2212, 0xFF0D, "\x81\x7C"}, {0x00A2, 0xFFE0, "\x81\x91"},
    {0x00A3, 0xFFE1, "\x81\x92"}, {0x00AC, 0xFFE2, "\x81\xCA"},
};

bool isJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x84) || (byte >= 0x88 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEA);
}

std::optional<std::string> shiftJisCharacter(char32_t codePoint)
{
    for (const ShiftJisDifference& difference : shiftJisDifferences) {
        if (codePoint == difference.character)
            return std::string(difference.bytes);
        if (codePoint == difference.windowsCharacter)
            return std::nullopt;
    }
    std::optional<std::string> bytes = multiByteCharacter(windowsShiftJis, codePoint);
    if (!bytes)
        return std::nullopt;
    const auto first = static_cast<unsigned char>((*bytes)[0]);
    const bool single = bytes->size() == 1 && (first < 0x80 || (first >= 0xA1 && first <= 0xDF));
    if (!single && !(bytes->size() == 2 && isJisLeadByte(first)))
        return std::nullopt;
    return bytes;
}

std::u16string decodeShiftJis(std::string_view bytes, const std::string& encodingName)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = first < 0x80 || (first >= 0xA1 && first <= 0xDF) ? 1 : 2;
        if ((length == 2 && !isJisLeadByte(first)) || at + length > bytes.size())
            throw invalidBytes(encodingName);
        const std::string_view character = bytes.substr(at, length);
        const auto different =
            std::find_if(std::begin(shiftJisDifferences), std::end(shiftJisDifferences),
                         [&](const auto& difference) { return difference.bytes == character; });
        if (different != std::end(shiftJisDifferences))
            text += static_cast<char16_t>(different->character);
        else
            text += decodeMultiByte(character, windowsShiftJis, encodingName);
        at += length;
    }
    return text;
}

// ISO-2022-JP: ASCII, JIS X 0201 Roman (ASCII with ¥ and ‾ in place of the
// backslash and the tilde) and JIS X 0208, each chosen by its escape sequence; the text
// starts in ASCII. JIS X 0208 is read and written through EUC-JP, which
// holds its characters with the high bit of both bytes set.
enum class JisSet { Ascii, Roman, Kanji };

const char* escapeOf(JisSet set)
{
    switch (set) {
    case JisSet::Ascii:
        return "\x1B(B";
    case JisSet::Roman:
        return "\x1B(J";
    case JisSet::Kanji:
        return "\x1B$B";
    }
    return "";
}

// Roman's graphic characters: a space or a control is written in ASCII, as
// iconv writes it.
std::optional<char> romanByte(char32_t codePoint)
{
    if (codePoint == 0xA5)
        return '\x5C';
    if (codePoint == 0x203E)
        return '\x7E';
    if (codePoint > 0x20 && codePoint < 0x7F && codePoint != 0x5C && codePoint != 0x7E)
        return static_cast<char>(codePoint);
    return std::nullopt;
}

std::optional<std::string> kanjiBytes(char32_t codePoint)
{
    const std::optional<std::string> euc = multiByteCharacter(eucJapanese, codePoint);
    if (!euc || euc->size() != 2)
        return std::nullopt;
    const auto first = static_cast<unsigned char>((*euc)[0]);
    const auto second = static_cast<unsigned char>((*euc)[1]);
    if (first < 0xA1 || first > 0xFE || second < 0xA1 || second > 0xFE)
        return std::nullopt;
    return std::string{static_cast<char>(first & 0x7F), static_cast<char>(second & 0x7F)};
}

std::u16string decodeIso2022Jp(std::string_view bytes, const std::string& encodingName)
{
    std::u16string text;
    JisSet set = JisSet::Ascii;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1B) {
            const std::string_view escape = bytes.substr(at, 3);
            if (escape == "\x1B(B")
                set = JisSet::Ascii;
            else if (escape == "\x1B(J")
                set = JisSet::Roman;
            else if (escape == "\x1B$B" || escape == "\x1B$@")
                set = JisSet::Kanji;
            else
                throw invalidBytes(encodingName);
            at += 3;
            continue;
        }
        if (byte >= 0x80)
            throw invalidBytes(encodingName);
        // Controls and spaces stand for themselves in every set.
        if (set == JisSet::Ascii || byte < 0x21 || byte == 0x7F) {
            text += static_cast<char16_t>(byte);
            ++at;
            continue;
        }
        if (set == JisSet::Roman) {
            text += byte == 0x5C ? u'\u00A5' : byte == 0x7E ? u'\u203E' : static_cast<char16_t>(byte);
            ++at;
            continue;
        }
        if (at + 1 >= bytes.size())
            throw invalidBytes(encodingName);
        const char euc[2] = {static_cast<char>(byte | 0x80), static_cast<char>(bytes[at + 1] | 0x80)};
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        if (second < 0x21 || second > 0x7E)
            throw invalidBytes(encodingName);
        text += decodeMultiByte(std::string_view(euc, 2), eucJapanese, encodingName);
        at += 2;
    }
    return text;
}

} // namespace

std::u16string decodeWithCodePage(std::string_view bytes, const std::string& encodingName)
{
    const Encoding encoding = knownEncoding(encodingName);
    if (const std::optional<UnicodeForm> form = unicodeForm(encoding.scheme))
        return decodeUnicode(bytes, *form, encodingName);
    if (encoding.scheme == Scheme::Utf8)
        return decodeUtf8Strictly(bytes, encodingName);
    if (encoding.scheme == Scheme::Iso2022Jp)
        return decodeIso2022Jp(bytes, encodingName);
    if (encoding.scheme == Scheme::EucJapanese)
        return decodeEucJapanese(bytes, encodingName);
    if (encoding.scheme == Scheme::ShiftJis)
        return decodeShiftJis(bytes, encodingName);
    if (encoding.scheme == Scheme::ExtendedUnixCode)
        return decodeExtendedUnixCode(bytes, encoding.number, encodingName);
    if (const SingleByteTable* table = singleByteTable(encoding)) {
        std::u16string text;
        text.reserve(bytes.size());
        for (char byte : bytes) {
            const auto& character = table->characters[static_cast<unsigned char>(byte)];
            if (!character)
                throw invalidBytes(encodingName);
            text += *character;
        }
        if (encoding.scheme == Scheme::CodePage && encoding.number == vietnamese) {
            const std::wstring joined = normalised(NormalizationC, std::wstring(text.begin(), text.end()));
            return std::u16string(joined.begin(), joined.end());
        }
        return text;
    }
    return decodeMultiByte(bytes, encoding.number, encodingName);
}

struct CodePageEncoder::Converter {
    Encoding encoding;
    const SingleByteTable* table;
    bool markWritten = false;
    JisSet jisSet = JisSet::Ascii;
};

CodePageEncoder::CodePageEncoder(const std::string& encodingName)
    : m_converter(new Converter{knownEncoding(encodingName), nullptr})
{
    m_converter->table = singleByteTable(m_converter->encoding);
}

CodePageEncoder::~CodePageEncoder() = default;

std::size_t CodePageEncoder::encodeWhilePossible(std::u32string_view text, std::string& encoded)
{
    Converter& converter = *m_converter;
    if (const std::optional<UnicodeForm> form = unicodeForm(converter.encoding.scheme))
        return encodeUnicode(text, *form, converter.markWritten, encoded);
    if (converter.encoding.scheme == Scheme::Utf8) {
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (isSurrogate(text[index]) || text[index] > 0x10FFFF)
                return index;
            appendUtf8(encoded, text[index]);
        }
        return text.size();
    }
    if (converter.table != nullptr) {
        const bool vietnameseLetters =
            converter.encoding.scheme == Scheme::CodePage && converter.encoding.number == vietnamese;
        for (std::size_t index = 0; index < text.size(); ++index) {
            const int byte = converter.table->byteOf(text[index]);
            if (byte >= 0) {
                encoded += static_cast<char>(byte);
                continue;
            }
            const std::optional<std::string> pair =
                vietnameseLetters ? letterAndAccent(*converter.table, text[index]) : std::nullopt;
            if (!pair)
                return index;
            encoded += *pair;
        }
        return text.size();
    }
    if (converter.encoding.scheme == Scheme::Iso2022Jp) {
        // As iconv writes it: a character stays in the set in use when that
        // set holds it; otherwise the first set that does is chosen.
        for (std::size_t index = 0; index < text.size(); ++index) {
            const char32_t codePoint = text[index];
            const auto inSet = [&](JisSet set) -> std::optional<std::string> {
                if (set == JisSet::Ascii)
                    return codePoint < 0x80
                               ? std::optional<std::string>(std::string(1, static_cast<char>(codePoint)))
                               : std::nullopt;
                if (set == JisSet::Roman) {
                    const std::optional<char> byte = romanByte(codePoint);
                    return byte ? std::optional<std::string>(std::string(1, *byte)) : std::nullopt;
                }
                return codePoint < 0x80 ? std::nullopt : kanjiBytes(codePoint);
            };
            std::optional<std::string> bytes = inSet(converter.jisSet);
            if (!bytes) {
                for (JisSet set : {JisSet::Ascii, JisSet::Roman, JisSet::Kanji}) {
                    bytes = inSet(set);
                    if (bytes) {
                        encoded += escapeOf(set);
                        converter.jisSet = set;
                        break;
                    }
                }
            }
            if (!bytes)
                return index;
            encoded += *bytes;
        }
        return text.size();
    }
    // Code pages of several bytes a character: a character at a time, so
    // that the first one the code page cannot hold is known.
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isSurrogate(text[index]) || text[index] > 0x10FFFF)
            return index;
        const Scheme scheme = converter.encoding.scheme;
        const std::optional<std::string> bytes =
            scheme == Scheme::EucJapanese ? eucJapaneseCharacter(text[index])
            : scheme == Scheme::ShiftJis  ? shiftJisCharacter(text[index])
                                          : multiByteCharacter(converter.encoding.number, text[index]);
        if (!bytes || (converter.encoding.scheme == Scheme::ExtendedUnixCode && !isEucCharacter(*bytes)))
            return index;
        encoded += *bytes;
    }
    return text.size();
}

} // namespace pasavel
