/*
 * Converts between a dBase field's fixed-width bytes and the values that callers read, write and
 * search, so that every path shares one rule for padding, code page and integer layout. Reads trim
 * the padding and decode through the table's code page, and binary long integers are assembled
 * byte by byte in the order the level 7 flag selects. Writes fill exactly the field's span:
 * strings are left-aligned and filled with blanks, and numbers are right-aligned by storeDigits.
 * Losses are reported through noteChange only when a RunNotes has been set. storedKey and
 * searchKey turn stored bytes and searched text into one key form, so lookups compare plain
 * strings.
 */
#include "formats/dbase/FieldCodec.h"

#include "base/Clipper.h"
#include "base/Error.h"
#include "base/Numbers.h"
#include "formats/Encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace pasavel::dbase {

namespace {

// What dBase pads a value with, in bytes or in the text they encode.
template <typename Char> bool isPadding(Char character)
{
    return character == ' ' || character == '\0';
}

// Trailing padding always goes; leading padding goes only when leadingToo is set. Spaces and NULs
// both count, so "  12\0\0" trimmed both ways is "12".
std::string_view trimBlanks(std::string_view bytes, bool leadingToo)
{
    while (!bytes.empty() && isPadding(bytes.back()))
        bytes.remove_suffix(1);
    while (leadingToo && !bytes.empty() && isPadding(bytes.front()))
        bytes.remove_prefix(1);
    return bytes;
}

bool isTextKind(char type)
{
    return type == 'C';
}

bool isNumericKind(char type)
{
    return type == 'N' || type == 'F';
}

bool isBinaryInteger(const FieldInfo& info)
{
    return (info.type == 'I' || info.type == '+') && info.width == 4;
}

// Leading blanks of a string are its own; those of a number are padding.
std::string_view unpadded(const FieldInfo& info, std::string_view bytes)
{
    return trimBlanks(bytes, !isTextKind(info.type));
}

} // namespace

// The leading 1 skips the record's deletion flag: a field at offset 0 with width 10 is bytes 1 to
// 10 of the record.
std::string_view fieldBytes(std::string_view record, const FieldInfo& info)
{
    return record.empty() ? std::string_view() : record.substr(1 + info.offset, info.width);
}

bool isIntegerField(const FieldInfo& info)
{
    return isBinaryInteger(info) || (isNumericKind(info.type) && info.decimals == 0);
}

FieldCodec::FieldCodec(std::string table, CodePage codePage, bool level7)
    : m_table(std::move(table)), m_codePage(codePage), m_level7(level7)
{
}

std::u16string FieldCodec::decode(std::string_view bytes) const
{
    switch (m_codePage) {
    case CodePage::Dos437:
        return decodeAs(bytes, "CP437");
    case CodePage::Dos850:
        return decodeAs(bytes, "CP850");
    case CodePage::Windows1252:
        break;
    }
    return fromWindows1252(bytes);
}

// The stored bytes of a value in the table's code page, or nothing when the
// code page cannot hold it exactly (then no stored value can equal it).
std::optional<std::string> FieldCodec::encodeExactly(std::u16string_view value) const
{
    // Fast path: when every character is its own Windows-1252 byte, each UTF-16 unit is narrowed
    // to one byte.
    if (m_codePage == CodePage::Windows1252 && ownBytesInWindows1252(value) == value.size())
        return std::string(value.begin(), value.end());
    std::string bytes;
    switch (m_codePage) {
    case CodePage::Dos437:
        bytes = encodeAs(value, "CP437");
        break;
    case CodePage::Dos850:
        bytes = encodeAs(value, "CP850");
        break;
    case CodePage::Windows1252:
        bytes = toWindows1252(value);
        break;
    }
    // Round trip: a character the code page lacks decodes back as a different character, so a
    // mismatch means no stored bytes could equal the value.
    if (decode(bytes) != value)
        return std::nullopt;
    return bytes;
}

std::u16string FieldCodec::text(const FieldInfo& info, std::string_view bytes) const
{
    // With no bytes (no record) a binary field reads as empty text rather than "0".
    if (isBinaryInteger(info))
        return bytes.empty() ? std::u16string() : fromUtf8(std::to_string(integer(info, bytes)));
    return decode(unpadded(info, bytes));
}

long long FieldCodec::integer(const FieldInfo& info, std::string_view bytes) const
{
    // Level 7 reads bytes 0 to 3 from most to least significant, and FoxPro reads them from 3 down
    // to 0. For level 7, the bytes 80 00 00 05 give 0x80000005, and flipping the sign bit gives 5;
    // the bytes 7F FF FF FF give 0xFFFFFFFF, which is -1.
    if (isBinaryInteger(info) && bytes.size() == 4) {
        // dBase 7 stores long integers big-endian with the sign bit flipped;
        // FoxPro stores them little-endian.
        std::uint32_t bits = 0;
        for (std::size_t index = 0; index < 4; ++index)
            bits = (bits << 8) | static_cast<unsigned char>(bytes[m_level7 ? index : 3 - index]);
        return m_level7 ? static_cast<std::int32_t>(bits ^ 0x80000000u) : static_cast<std::int32_t>(bits);
    }
    const std::string_view digits = trimBlanks(bytes, true);
    if (digits.empty())
        return 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size())
        return value;
    // Text like "12.7" stops from_chars at the point; a numeric field then reads it as a double
    // and rounds it, so 12.7 becomes 13. Text that is no number at all still throws, from number.
    if (isNumericKind(info.type))
        return std::llround(number(info, bytes));
    throw Error("El campo " + guillemets(info.name) + " de la tabla " + guillemets(m_table) +
                " tiene el valor " + guillemets(toUtf8(decode(digits))) + ", que no es un número entero.");
}

double FieldCodec::number(const FieldInfo& info, std::string_view bytes) const
{
    if (isBinaryInteger(info))
        return static_cast<double>(integer(info, bytes));
    const std::string_view digits = trimBlanks(bytes, true);
    if (digits.empty())
        return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size())
        return value;
    throw Error("El campo " + guillemets(info.name) + " de la tabla " + guillemets(m_table) +
                " tiene el valor " + guillemets(toUtf8(decode(digits))) + ", que no es un número.");
}

// Only the first byte counts: T, t, Y or y is true, and anything else, blanks and '?' included, is
// false.
bool FieldCodec::boolean(const FieldInfo&, std::string_view bytes) const
{
    return !bytes.empty() && std::string_view("TtYy").find(bytes[0]) != std::string_view::npos;
}

bool FieldCodec::isBlank(std::string_view bytes) const
{
    return trimBlanks(bytes, true).empty();
}

void FieldCodec::setText(const FieldInfo& info, std::span<char> bytes, std::u16string_view value,
                         std::u16string_view recordKey) const
{
    // Non-string fields: blank input clears the field to spaces, an L field takes T, t, Y, y, S or
    // s as true, and any other kind must parse completely as a number.
    if (!isTextKind(info.type)) {
        const std::u16string trimmed = AllTrim(value);
        if (trimmed.empty()) {
            std::fill(bytes.begin(), bytes.end(), ' ');
        } else if (info.type == 'L') {
            setBoolean(info, bytes,
                       std::u16string_view(u"TtYySs").find(trimmed[0]) != std::u16string_view::npos);
        } else {
            const std::string digits = toUtf8(trimmed);
            double parsed = 0.0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
            if (error != std::errc() || end != digits.data() + digits.size())
                throw Error("El valor " + guillemets(digits) + " no es un número para el campo " +
                            guillemets(info.name) + " de la tabla " + guillemets(m_table) + ".");
            // The trimmed text is stored as written, not reformatted: "42" into a width-5 field
            // becomes "   42", and "4.50" keeps its final zero.
            storeDigits(info, bytes, digits);
        }
        return;
    }
    // Most values are ASCII and Latin-1, whose characters are their own
    // bytes: written in place, with nothing replaced.
    if (const std::size_t kept = std::min(value.size(), bytes.size());
        ownBytesInWindows1252(value.substr(0, kept)) == kept) {
        std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(kept), bytes.begin());
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes.end(), ' ');
        // A note is made only when the cut-off part holds more than blanks: "ABCDEFG" into width 5
        // stores "ABCDE" and notes the cut, while "ABCDE  " stores the same bytes with no note.
        if (m_notes != nullptr && value.size() > kept &&
            !std::all_of(value.begin() + static_cast<std::ptrdiff_t>(kept), value.end(), isPadding<char16_t>))
            noteChange(NoteKind::valueCut, info, bytes, value, recordKey);
        return;
    }
    std::size_t firstReplaced = std::string::npos;
    // The slow path encodes the whole value; firstReplaced is compared below against the width to
    // tell whether a substitute landed inside the field.
    std::string encoded = toWindows1252(value, firstReplaced);
    // Blanks past the width are no loss: the value reads back without them.
    const bool cut = encoded.size() > bytes.size() &&
                     !trimBlanks(std::string_view(encoded).substr(bytes.size()), false).empty();
    encoded.resize(bytes.size(), ' ');
    std::copy(encoded.begin(), encoded.end(), bytes.begin());
    if (m_notes == nullptr)
        return;
    if (cut)
        noteChange(NoteKind::valueCut, info, bytes, value, recordKey);
    // A character replaced only in what was cut away is not in the table.
    if (firstReplaced < bytes.size())
        noteChange(NoteKind::characterReplaced, info, bytes, value, recordKey);
}

void FieldCodec::noteChange(NoteKind kind, const FieldInfo& info, std::span<const char> bytes,
                            std::u16string_view value, std::u16string_view recordKey) const
{
    // The note names the place as table.field and carries the record key, the value as given and
    // what the field now reads back through text(), so both sides of the change are shown.
    m_notes->add(kind, [&] {
        std::string place = m_table;
        place += '.';
        place += info.name;
        return Note{kind, std::move(place), toUtf8(recordKey), toUtf8(value),
                    toUtf8(text(info, std::string_view(bytes.data(), bytes.size())))};
    });
}

void FieldCodec::setInteger(const FieldInfo& info, std::span<char> bytes, long long value) const
{
    if (isTextKind(info.type)) {
        setText(info, bytes, fromUtf8(std::to_string(value)));
        return;
    }
    storeDigits(info, bytes, std::to_string(value));
}

void FieldCodec::setNumber(const FieldInfo& info, std::span<char> bytes, double value) const
{
    char digits[64];
    // Rounds to the field's decimals: with 2 decimals, 3.14159 becomes "3.14".
    std::snprintf(digits, sizeof digits, "%.*f", info.decimals, value);
    if (isTextKind(info.type)) {
        setText(info, bytes, fromUtf8(digits));
        return;
    }
    storeDigits(info, bytes, digits);
}

void FieldCodec::setBoolean(const FieldInfo& info, std::span<char> bytes, bool value) const
{
    if (info.type != 'L') {
        setText(info, bytes, value ? u"T" : u"F");
        return;
    }
    bytes[0] = value ? 'T' : 'F';
}

void FieldCodec::storeDigits(const FieldInfo& info, std::span<char> bytes, const std::string& digits) const
{
    // An overlong number is an error rather than a cut, because a cut number would read back as a
    // different value.
    if (digits.size() > bytes.size()) {
        throw Error("El valor " + digits + " no cabe en el campo " + guillemets(info.name) + " de la tabla " +
                    guillemets(m_table) + " (" + std::to_string(info.width) + " posiciones).");
    }
    // Right-aligns: the digits "123" in a width-6 field leave "   123".
    std::fill(bytes.begin(), bytes.end(), ' ');
    std::copy(digits.begin(), digits.end(), bytes.end() - static_cast<std::ptrdiff_t>(digits.size()));
}

std::string FieldCodec::storedKey(const FieldInfo& info, std::string_view bytes) const
{
    if (isBinaryInteger(info))
        return std::to_string(integer(info, bytes));
    const std::string_view trimmed = unpadded(info, bytes);
    // Strings and fields with decimals keep their text, so "1.50" and "1.5" are different keys. An
    // integer field's text is normalised through from_chars, so "06001" and " 6001" both give
    // "6001".
    if (!isIntegerField(info) || trimmed.empty())
        return std::string(trimmed);
    long long value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error == std::errc() && end == trimmed.data() + trimmed.size())
        return std::to_string(value);
    // Not a whole number: no searched value can equal it.
    return "?" + std::string(trimmed);
}

std::optional<std::string> FieldCodec::searchKey(const FieldInfo& info, std::u16string_view value) const
{
    if (isIntegerField(info)) {
        // Searched as an integer conversion reads the text: "06001" is 6001.
        if (const std::optional<long long> number = parseInteger(AllTrim(value)))
            return std::to_string(*number);
        throw Error("El valor " + guillemets(toUtf8(value)) + " que se busca en el campo " +
                    guillemets(info.name) + " de la tabla " + guillemets(m_table) +
                    " no es un número entero.");
    }
    // Trailing blanks are dropped before encoding, because stored strings are read without them,
    // and a value the code page cannot hold exactly matches nothing. unpadded then also strips
    // leading blanks for non-string kinds, as storedKey does.
    const std::optional<std::string> encoded = encodeExactly(RTrim(value));
    if (!encoded)
        return std::nullopt;
    return std::string(unpadded(info, *encoded));
}

} // namespace pasavel::dbase
