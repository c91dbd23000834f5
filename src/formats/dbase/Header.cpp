/*
 * Reads, checks and builds the headers of dBase tables in two layouts: dBase III, with 32-byte
 * descriptors, and level 7, with 48-byte descriptors. DescriptorLayout describes both, so one loop
 * serves either. readHeaderOf pulls just the header's bytes from a file, and readHeader decodes
 * the record length, claimed count, fields and code page, refusing any header whose lengths
 * disagree with its descriptors. newHeader lays out a new header, choosing dBase III when every
 * name fits it, and stampedHeader writes the date and record count into a copy. cutTableNotice and
 * repeatedFieldName report problems without throwing.
 */
#include "formats/dbase/Header.h"

#include "base/Error.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace pasavel::dbase {

namespace {

constexpr char headerTerminator = 0x0D;
// Visual FoxPro keeps the path of its database container after the terminator.
constexpr std::size_t foxProBacklinkSize = 263;
// Written at byte 29 of a new header; codePageOf reads any byte other than 0x01 and 0x02 as
// Windows-1252, so a new table reads back in that code page.
constexpr unsigned char windowsAnsiDriver = 0x03;

// dBase III+ layout: a 32-byte header and 32-byte field descriptors with
// names of up to ten characters.
constexpr std::size_t dbase3HeaderSize = 32;
constexpr std::size_t dbase3DescriptorSize = 32;
constexpr std::size_t dbase3NameSize = 11;
// dBase level 7 layout: a 68-byte header (with the language driver's name)
// and 48-byte descriptors with names of up to 31 characters.
constexpr std::size_t dbase7HeaderSize = 68;
constexpr std::size_t dbase7DescriptorSize = 48;
constexpr std::size_t dbase7NameSize = 32;
constexpr std::string_view dbase7DriverName = "DBWINUS0";
constexpr std::size_t dbase7DriverNameOffset = 32;

// Where a descriptor keeps the type letter, and the width and decimals
// counted from that letter.
struct DescriptorLayout {
    std::size_t headerSize;
    std::size_t descriptorSize;
    std::size_t nameSize;
    std::size_t typeOffset;
    std::size_t widthAfterType;
    std::size_t decimalsAfterType;
};

// In dBase III the type is at byte 11 of a descriptor, the width at 16 and the decimals at 17; in
// level 7 they are at 32, 33 and 34.
constexpr DescriptorLayout dbase3Layout = {dbase3HeaderSize, dbase3DescriptorSize, dbase3NameSize, 11, 5, 6};
constexpr DescriptorLayout dbase7Layout = {dbase7HeaderSize, dbase7DescriptorSize, dbase7NameSize, 32, 1, 2};

// Least significant byte first, built from the highest byte down: the bytes 41 01 at offset 8 give
// 0x0141, which is 321.
std::uint32_t readLittleEndian(std::string_view bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t index = size; index > 0; --index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index - 1]);
    return value;
}

void writeLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value, std::size_t size)
{
    for (std::size_t index = 0; index < size; ++index)
        bytes[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
}

void stampToday(std::string& header)
{
    // dBase keeps the year of the last change as years since 1900.
    const CalendarDate today = localToday();
    header[1] = static_cast<char>((today.year - 1900) % 256);
    header[2] = static_cast<char>(today.month);
    header[3] = static_cast<char>(today.day);
}

std::string_view withoutBlanks(std::string_view bytes)
{
    const auto isBlank = [](char byte) { return byte == ' ' || byte == '\0'; };
    while (!bytes.empty() && isBlank(bytes.back()))
        bytes.remove_suffix(1);
    while (!bytes.empty() && isBlank(bytes.front()))
        bytes.remove_prefix(1);
    return bytes;
}

char typeLetter(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String:
        return 'C';
    case FieldKind::Integer:
    case FieldKind::Float:
        return 'N';
    case FieldKind::Boolean:
        return 'L';
    }
    return 'C';
}

// A name of up to ten characters fits the eleven-byte dBase III name area with a NUL after it; any
// longer name puts the whole table in the level 7 layout.
bool fitsDbase3(const std::vector<FieldSpec>& fields)
{
    return std::all_of(fields.begin(), fields.end(),
                       [](const FieldSpec& field) { return field.name.size() < dbase3NameSize; });
}

void checkFieldSpec(std::string_view table, const FieldSpec& field)
{
    const bool validName = !field.name.empty() && field.name.size() < dbase7NameSize &&
                           std::all_of(field.name.begin(), field.name.end(), [](char character) {
                               return std::isupper(static_cast<unsigned char>(character)) ||
                                      std::isdigit(static_cast<unsigned char>(character)) || character == '_';
                           });
    // Decimals may be 0, or at most the width minus 2, so a width of 8 allows up to 6 decimals.
    const bool validWidth = field.width >= 1 && field.width <= 254 && field.decimals >= 0 &&
                            (field.decimals == 0 || field.decimals < field.width - 1);
    if (!validName || !validWidth)
        throw Error("La definición del campo " + guillemets(field.name) + " de la tabla " +
                    guillemets(table) + " no es válida.");
}

CodePage codePageOf(unsigned char languageDriver)
{
    switch (languageDriver) {
    case 0x01:
        return CodePage::Dos437;
    case 0x02:
        return CodePage::Dos850;
    default:
        return CodePage::Windows1252;
    }
}

} // namespace

Header readHeader(std::string_view file, std::string_view table, const std::filesystem::path& path)
{
    const auto damaged = [&](const std::string& reason) {
        throw Error("La tabla " + guillemets(table) + " está dañada o no es una tabla dBase (" +
                    path.string() + "): " + reason + ".");
    };
    if (file.size() < dbase3HeaderSize)
        damaged("el archivo es más corto que la cabecera");
    const auto version = static_cast<unsigned char>(file[0]);
    // A version whose low three bits are 2 is refused, unless it is 0xF5 or 0x32; 0x32 is also
    // counted as FoxPro below.
    if ((version & 0x07) == 0x02 && version != 0xF5 && version != 0x02 + 0x30)
        damaged("el formato dBase II no se admite");
    const bool dbase7 = (version & 0x07) == 0x04;
    const DescriptorLayout& layout = dbase7 ? dbase7Layout : dbase3Layout;
    Header header;
    const std::size_t headerLength = readLittleEndian(file, 8, 2);
    header.recordLength = readLittleEndian(file, 10, 2);
    header.claimedCount = readLittleEndian(file, 4, 4);
    // The header must fit in the file and hold at least its fixed part plus the terminator byte.
    if (headerLength > file.size() || headerLength < layout.headerSize + 1)
        damaged("la longitud de la cabecera no es válida");
    if (header.recordLength < 2)
        damaged("la longitud de los registros no es válida");

    int offset = 0;
    std::size_t descriptor = layout.headerSize;
    // Descriptors are read until the terminator byte, or until the next one would pass the
    // header's length; the check after the loop tells these two ends apart.
    for (; descriptor + layout.descriptorSize <= headerLength && file[descriptor] != headerTerminator;
         descriptor += layout.descriptorSize) {
        FieldInfo info;
        const std::string_view rawName = file.substr(descriptor, layout.nameSize);
        info.name = std::string(withoutBlanks(rawName.substr(0, rawName.find('\0'))));
        const std::size_t type = descriptor + layout.typeOffset;
        info.type = static_cast<char>(std::toupper(static_cast<unsigned char>(file[type])));
        info.width = static_cast<unsigned char>(file[type + layout.widthAfterType]);
        info.decimals = static_cast<unsigned char>(file[type + layout.decimalsAfterType]);
        if (info.type == 'C' && !dbase7) {
            // FoxPro keeps the high byte of a long character field's width here.
            info.width |= info.decimals << 8;
            info.decimals = 0;
        }
        info.offset = offset;
        offset += info.width;
        header.fields.push_back(std::move(info));
    }
    if (header.fields.empty())
        damaged("no tiene campos");
    // The header must agree with itself, or the records would be read from
    // the wrong place: the descriptors end at the terminator inside the
    // header, and the header ends right after it. What real programs put
    // after the terminator is allowed: one padding byte, FoxPro's backlink
    // area, dBase 7's field properties.
    if (descriptor >= headerLength || file[descriptor] != headerTerminator)
        damaged("la longitud de la cabecera no llega al final de la descripción de los campos");
    // A dBase III header with two fields has its terminator at byte 96, so a header length of 97
    // leaves 0 bytes after it and 98 leaves 1, and both are allowed. A FoxPro header may instead
    // leave exactly 263.
    const std::size_t afterTerminator = headerLength - (descriptor + 1);
    const bool foxPro = version == 0x30 || version == 0x31 || version == 0x32;
    const bool allowedTail =
        afterTerminator <= 1 || dbase7 || (foxPro && afterTerminator == foxProBacklinkSize);
    if (!allowedTail)
        damaged("la longitud de la cabecera no acaba en la descripción de los campos");
    // Fields of widths 10 and 5 need a record length of exactly 16, one byte being the deletion
    // flag. A shorter record length means the fields overrun it, and a longer one leaves bytes no
    // field accounts for.
    if (static_cast<std::size_t>(offset) + 1 > header.recordLength)
        damaged("los campos no caben en la longitud de registro");
    if (static_cast<std::size_t>(offset) + 1 != header.recordLength)
        damaged("la longitud de registro no es la suma de los anchos de los campos");

    // The whole header is kept, tail included, so that cutTableNotice can measure where the
    // records begin.
    header.bytes = std::string(file.substr(0, headerLength));
    header.codePage = codePageOf(static_cast<unsigned char>(file[29]));
    return header;
}

Header readHeaderOf(FileReader& file, std::string_view table, const std::filesystem::path& path)
{
    // The header's length is in its first bytes, and a header is never
    // longer than 65,535 bytes.
    std::string bytes(dbase3HeaderSize, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    if (bytes.size() == dbase3HeaderSize) {
        const std::size_t headerLength = readLittleEndian(bytes, 8, 2);
        if (headerLength > bytes.size()) {
            bytes.resize(headerLength);
            bytes.resize(dbase3HeaderSize +
                         file.read(bytes.data() + dbase3HeaderSize, headerLength - dbase3HeaderSize));
        }
    }
    return readHeader(bytes, table, path);
}

std::optional<std::string> cutTableNotice(const Header& header, std::uintmax_t fileSize,
                                          std::optional<char> byteAfterRecords, std::string_view table,
                                          const std::filesystem::path& path)
{
    // A file no longer than its header has no record bytes, which keeps the unsigned subtraction
    // from wrapping.
    const std::uintmax_t recordBytes = fileSize > header.bytes.size() ? fileSize - header.bytes.size() : 0;
    const std::uintmax_t whole = recordBytes / header.recordLength;
    if (header.claimedCount <= whole)
        return std::nullopt;
    const std::uintmax_t rest = recordBytes % header.recordLength;
    // A single leftover byte is the end-of-file marker when it equals endOfFile; any other single
    // byte, or two or more, is a partial record. Example: a 97-byte header, 16-byte records, 3
    // claimed and a 137-byte file give 40 record bytes, so 2 whole with 8 left over, and the
    // notice says the last record is incomplete.
    const bool partRecord = rest > 1 || (rest == 1 && byteAfterRecords != endOfFile);
    const std::string read = whole == 0 ? "no se lee ningún registro"
                             : whole == 1
                                 ? "se lee solo su único registro completo"
                                 : "se leen solo sus " + std::to_string(whole) + " registros completos";
    std::string notice = "La tabla " + guillemets(table) + " está cortada (" + pathToUtf8(path) + "): ";
    // When more than one record is missing, or no partial record is present, the notice quotes the
    // header's count instead.
    if (partRecord && header.claimedCount == whole + 1)
        notice += "su último registro está incompleto; " + read + ".";
    else
        notice += "su cabecera dice " + std::to_string(header.claimedCount) +
                  (header.claimedCount == 1 ? " registro" : " registros") +
                  ", pero el archivo acaba antes; " + read + ".";
    return notice;
}

// Compares every pair and returns the name of the earliest field whose exact name appears again
// later.
std::optional<std::string> repeatedFieldName(const Header& header)
{
    for (std::size_t index = 0; index < header.fields.size(); ++index) {
        for (std::size_t later = index + 1; later < header.fields.size(); ++later) {
            if (header.fields[index].name == header.fields[later].name)
                return header.fields[index].name;
        }
    }
    return std::nullopt;
}

std::string newHeader(std::string_view table, const std::vector<FieldSpec>& fields)
{
    if (fields.empty())
        throw Error("La tabla " + guillemets(table) + " no tiene campos.");
    const bool dbase3 = fitsDbase3(fields);
    const DescriptorLayout& layout = dbase3 ? dbase3Layout : dbase7Layout;
    // For example, a level 7 table with three fields takes 68 + 3 × 48 + 1 = 213 bytes, the last
    // of them being the terminator.
    const std::size_t headerLength = layout.headerSize + layout.descriptorSize * fields.size() + 1;
    std::size_t recordLength = 1;
    for (const FieldSpec& field : fields) {
        checkFieldSpec(table, field);
        recordLength += static_cast<std::size_t>(field.width);
    }
    // The record length is stored in two bytes at offset 10, so 65,535 is the most it can hold.
    if (recordLength > 0xFFFF)
        throw Error("Los registros de la tabla " + guillemets(table) + " son demasiado largos.");

    // Everything not written below stays zero, including the record count at byte 4, which
    // stampedHeader can set, and the unused tail of each name area.
    std::string header(headerLength, '\0');
    header[0] = dbase3 ? 0x03 : 0x04;
    stampToday(header);
    writeLittleEndian(header, 8, static_cast<std::uint32_t>(headerLength), 2);
    writeLittleEndian(header, 10, static_cast<std::uint32_t>(recordLength), 2);
    header[29] = static_cast<char>(windowsAnsiDriver);
    if (!dbase3)
        header.replace(dbase7DriverNameOffset, dbase7DriverName.size(), dbase7DriverName);
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const FieldSpec& field = fields[index];
        const std::size_t descriptor = layout.headerSize + index * layout.descriptorSize;
        const std::size_t type = descriptor + layout.typeOffset;
        header.replace(descriptor, field.name.size(), field.name);
        header[type] = typeLetter(field.kind);
        header[type + layout.widthAfterType] = static_cast<char>(field.width);
        header[type + layout.decimalsAfterType] = static_cast<char>(field.decimals);
    }
    header[headerLength - 1] = headerTerminator;
    return header;
}

// Works on a copy: it refreshes the date and writes the record count as four little-endian bytes
// at offset 4, leaving the rest as given.
std::string stampedHeader(std::string_view header, std::size_t recordCount)
{
    std::string stamped(header);
    stampToday(stamped);
    writeLittleEndian(stamped, 4, static_cast<std::uint32_t>(recordCount), 4);
    return stamped;
}

} // namespace pasavel::dbase
