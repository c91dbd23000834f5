/*
 * A command-line viewer for dBase tables. runTableTool parses the arguments, and show picks
 * between listing a folder and reading one table. The folder listing, schema and record printers
 * then write either CSV or an aligned Grid to out, with problems going to err. Names and grid
 * values pass through shown() so control bytes never reach the terminal, while CSV record values
 * stay whole. Damage that a TableReader reports after reading turns the status into
 * tableToolFailed even though what was read is printed.
 */
#include "tools/TableTool.h"

#include "base/Error.h"
#include "formats/DisplayText.h"
#include "formats/Encoding.h"
#include "formats/dbase/TableReader.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>

#ifndef PASAVEL_VERSION
// What --version prints when the build defines no version.
#define PASAVEL_VERSION "desarrollo"
#endif

namespace pasavel {

namespace {

// Printed on its own for --help, and after the message for every usage error.
const char* const usage =
    "Uso:\n"
    "  pasavel-tablas CARPETA [--csv]\n"
    "  pasavel-tablas TABLA.DBF [--csv] [--esquema]\n"
    "  pasavel-tablas --help | --version\n"
    "\n"
    "Con una carpeta, lista sus tablas dBase (.DBF) con el número de registros, de campos\n"
    "y el formato de cada una: dBase III+, nivel 7 o ajena (escrita por otro programa).\n"
    "Con una tabla, muestra sus registros en columnas. Nunca escribe en las tablas.\n"
    "\n"
    "  --csv      en CSV (UTF-8, con una primera fila de nombres de campo)\n"
    "  --esquema  los campos de la tabla: nombre, tipo, ancho y decimales\n";

// A value wider than this is cut in the grid (the CSV keeps it whole).
constexpr std::size_t widestColumn = 40;

// Declared ahead because inGuillemets uses it before its definition.
std::string shown(std::string_view bytes);

std::string inGuillemets(const std::filesystem::path& path)
{
    return "«" + shown(pathToUtf8(path)) + "»";
}

// Names and values are shown as text: bytes that are not UTF-8 (a foreign
// table's accented field names, a file name in another code page) as
// Windows-1252, and control characters (an escape sequence in a field name,
// a line break in a value) as blanks, so that a row stays a line and the
// terminal shows what the file holds instead of obeying it.
std::string shown(std::string_view bytes)
{
    return printableText(bytes, u' ');
}

std::string fieldName(const FieldInfo& field)
{
    return shown(field.name);
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). For example, "é" is two bytes
// but counts as one. Grid widths are measured in these counts.
std::size_t characterCount(const std::string& utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// The first count characters of a UTF-8 text.
std::string leadingCharacters(const std::string& utf8, std::size_t count)
{
    // end stops at the lead byte of character number count (counting from zero), so no multibyte
    // sequence is split. For example, "aéb" with count 2 stops at byte 3 and gives "aé". A shorter
    // text is returned whole.
    std::size_t end = 0;
    for (std::size_t seen = 0; end < utf8.size(); ++end) {
        if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return utf8.substr(0, end);
}

// Field type letters whose values the grid aligns to the right.
bool isNumericKind(char type)
{
    return type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == '+' || type == 'O';
}

// Quotes a value only when it holds a comma, a quote or a line break, doubling each inner quote:
// a"b becomes "a""b".
std::string csvValue(const std::string& value)
{
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string escaped = "\"";
    for (char character : value) {
        if (character == '"')
            escaped += '"';
        escaped += character;
    }
    return escaped + '"';
}

void printCsvRow(const std::vector<std::string>& row, std::ostream& out)
{
    for (std::size_t column = 0; column < row.size(); ++column)
        out << (column == 0 ? "" : ",") << csvValue(row[column]);
    // Rows end in CR LF, the usual CSV record separator.
    out << "\r\n";
}

// Columns of at most widestColumn characters, numbers to the right. The rows
// are measured first and printed afterwards, each as it comes, so that the
// grid never holds them: a table is walked twice instead.
class Grid {
  public:
    // Headers are passed through shown() and give the starting widths, capped at widestColumn. A
    // column is therefore never narrower than its header up to that cap. Widths and rightAligned
    // are indexed by column, so a row must not have more columns than there are headers.
    Grid(std::vector<std::string> headers, std::vector<bool> rightAligned)
        : m_headers(std::move(headers)), m_rightAligned(std::move(rightAligned))
    {
        for (std::string& header : m_headers) {
            header = shown(header);
            m_widths.push_back(std::min(characterCount(header), widestColumn));
        }
    }

    // Values must have been through shown().
    void measure(const std::vector<std::string>& row)
    {
        // Widths only grow, and each value counts for at most widestColumn characters.
        for (std::size_t column = 0; column < row.size(); ++column)
            m_widths[column] =
                std::max(m_widths[column], std::min(characterCount(row[column]), widestColumn));
    }

    void printHeader(std::ostream& out) const
    {
        printRow(m_headers, out);
        // The "-+-" joints are as wide as the " | " that printRow puts between columns, so the
        // rule lines up with the cells.
        for (std::size_t column = 0; column < m_widths.size(); ++column)
            out << (column == 0 ? "" : "-+-") << std::string(m_widths[column], '-');
        out << '\n';
    }

    void printRow(const std::vector<std::string>& row, std::ostream& out) const
    {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            std::string value = row[column];
            // A value wider than its column is cut to width - 1 characters, loses its trailing
            // blanks and gets an ellipsis. With the cap of 40, a 50-character value shows 39
            // characters and "…".
            if (characterCount(value) > m_widths[column]) {
                value = leadingCharacters(value, m_widths[column] - 1);
                // If the kept part is all blanks, npos + 1 wraps to 0 and everything is erased,
                // leaving only the ellipsis.
                value.erase(value.find_last_not_of(' ') + 1);
                value += "…";
            }
            const bool last = column + 1 == row.size();
            // Counted after the cut, so the value is never wider than its column and the padding
            // is never negative.
            const std::string padding(m_widths[column] - characterCount(value), ' ');
            line += column == 0 ? "" : " | ";
            // A left-aligned last column gets no padding, so lines carry no trailing blanks.
            line += m_rightAligned[column] ? padding + value : last ? value : value + padding;
        }
        out << line << '\n';
    }

    // A grid of rows in hand: measured, then printed.
    void print(const std::vector<std::vector<std::string>>& rows, std::ostream& out)
    {
        for (const auto& row : rows)
            measure(row);
        printHeader(out);
        for (const auto& row : rows)
            printRow(row, out);
    }

  private:
    std::vector<std::string> m_headers;
    std::vector<bool> m_rightAligned;
    std::vector<std::size_t> m_widths;
};

std::string recordsText(std::uintmax_t count)
{
    return std::to_string(count) + (count == 1 ? " registro" : " registros");
}

// What a table's file lacks is said, and makes the status a failure: the
// records shown are not all the table claims to hold.
int reportDamage(const TableReader& table, std::ostream& err)
{
    // A table with no damage keeps the status at tableToolDone.
    if (!table.damage())
        return tableToolDone;
    err << *table.damage() << '\n';
    return tableToolFailed;
}

int listFolder(const std::filesystem::path& folder, bool csv, std::ostream& out, std::ostream& err)
{
    std::vector<std::filesystem::path> tables;
    std::error_code error;
    // Errors from opening or advancing the iterator end the loop. The check after it then drops
    // the partial list and fails the whole listing.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // Uppercased so that ".dbf" and ".Dbf" match as well.
        std::string extension = entry->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char character) { return static_cast<char>(std::toupper(character)); });
        // An entry whose kind cannot be read counts as not a directory and is listed, so opening
        // it later reports the problem.
        std::error_code kindError;
        if (extension == ".DBF" && !entry->is_directory(kindError))
            tables.push_back(entry->path());
    }
    if (error) {
        err << "No se puede leer la carpeta " << inGuillemets(folder) << ": "
            << systemErrorText(error.value()) << ".\n";
        return tableToolFailed;
    }
    // Sorted by file name because the order of directory iteration is unspecified.
    std::sort(tables.begin(), tables.end(),
              [](const auto& left, const auto& right) { return left.filename() < right.filename(); });

    const std::vector<std::string> headers = {"tabla", "registros", "campos", "formato"};
    Grid grid(headers, {false, true, true, false});
    std::vector<std::vector<std::string>> rows;
    // CSV rows are printed as each table is read. Grid rows are gathered, because every row must
    // be measured before any is printed.
    if (csv)
        printCsvRow(headers, out);
    int status = tableToolDone;
    for (const auto& path : tables) {
        try {
            // Only the records' deletion marks are read, a piece at a time.
            TableReader table(path);
            std::vector<std::string> row = {
                shown(pathToUtf8(path.filename())), std::to_string(table.recordCount()),
                std::to_string(table.fields().size()), layoutName(table.versionByte())};
            if (csv)
                printCsvRow(row, out);
            else
                rows.push_back(std::move(row));
            // A damaged table still gets its row, but the status becomes a failure.
            if (reportDamage(table, err) != tableToolDone)
                status = tableToolFailed;
        } catch (const Error& failure) {
            err << failure.what() << '\n';
            status = tableToolFailed;
        }
    }
    if (!csv) {
        grid.print(rows, out);
        // Counts the rows shown, so tables that failed to open are left out.
        out << "(" << rows.size() << (rows.size() == 1 ? " tabla" : " tablas") << ")\n";
    }
    return status;
}

void printSchema(const TableReader& table, bool csv, std::ostream& out)
{
    const std::vector<std::string> headers = {"campo", "tipo", "ancho", "decimales"};
    Grid grid(headers, {false, false, true, true});
    std::vector<std::vector<std::string>> rows;
    if (csv)
        printCsvRow(headers, out);
    for (const FieldInfo& field : table.fields()) {
        // The type letter goes through shown() too, so a control byte there prints as a blank.
        std::vector<std::string> row = {fieldName(field), shown(std::string(1, field.type)),
                                        std::to_string(field.width), std::to_string(field.decimals)};
        if (csv)
            printCsvRow(row, out);
        else
            rows.push_back(std::move(row));
    }
    if (!csv)
        grid.print(rows, out);
}

// For CSV the converted value is kept raw, and csvValue quotes it later. The grid gets the shown()
// form that Grid::measure expects.
std::vector<std::string> recordValues(const TableReader& table, bool csv)
{
    std::vector<std::string> row;
    for (std::size_t field = 0; field < table.fields().size(); ++field) {
        const std::string value = toUtf8(table.text(field));
        row.push_back(csv ? value : shown(value));
    }
    return row;
}

// Records are printed as they are read: the grid walks the table once to
// measure its columns and once more to print them.
void printRecords(TableReader& table, bool csv, std::ostream& out)
{
    std::vector<std::string> headers;
    std::vector<bool> rightAligned;
    for (const FieldInfo& field : table.fields()) {
        headers.push_back(fieldName(field));
        rightAligned.push_back(isNumericKind(field.type));
    }
    if (csv) {
        printCsvRow(headers, out);
        // CSV needs no widths, so the table is walked once.
        while (table.next())
            printCsvRow(recordValues(table, true), out);
        return;
    }
    Grid grid(headers, rightAligned);
    while (table.next())
        grid.measure(recordValues(table, false));
    // Returns to the first record for the printing pass.
    table.rewind();
    grid.printHeader(out);
    std::uintmax_t count = 0;
    // count is the number of records actually printed, which is what the closing line reports.
    for (; table.next(); ++count)
        grid.printRow(recordValues(table, false), out);
    out << "(" << recordsText(count) << ")\n";
}

// A folder is listed; anything else is read as a table.
int show(const std::filesystem::path& target, bool csv, bool schema, std::ostream& out, std::ostream& err)
{
    std::error_code error;
    // The missing-path case is tested before error, so a missing path gets its own message
    // whatever error the lookup left.
    const auto status = std::filesystem::status(target, error);
    if (std::filesystem::is_directory(status)) {
        if (schema) {
            err << "La opción --esquema muestra los campos de una tabla, no de una carpeta: "
                << inGuillemets(target) << ".\n\n"
                << usage;
            return tableToolUsage;
        }
        return listFolder(target, csv, out, err);
    }
    if (status.type() == std::filesystem::file_type::not_found) {
        err << "No existe la carpeta ni la tabla " << inGuillemets(target) << ".\n";
        return tableToolFailed;
    }
    if (error) {
        err << "No se puede leer " << inGuillemets(target) << ": " << systemErrorText(error.value()) << ".\n";
        return tableToolFailed;
    }
    // Any other existing path is opened as a table. Whatever TableReader cannot read arrives as an
    // Error and ends with tableToolFailed.
    try {
        TableReader table(target);
        if (schema)
            printSchema(table, csv, out);
        else
            printRecords(table, csv, out);
        // After the printing, damage alone decides the status.
        return reportDamage(table, err);
    } catch (const Error& failure) {
        err << failure.what() << '\n';
        return tableToolFailed;
    }
}

} // namespace

// 0x03 and 0x04 get names. Every other byte is shown in hexadecimal, with a family name for a few:
// 0x31 gives "ajena (0x31, Visual FoxPro)" and 0x07 gives "ajena (0x07)".
std::string layoutName(unsigned char versionByte)
{
    switch (versionByte) {
    case 0x03:
        return "dBase III+";
    case 0x04:
        return "nivel 7";
    default:
        break;
    }
    // Eight bytes hold "0x", two hex digits and the terminator, which is enough for a byte no
    // greater than 0xFF.
    char hexadecimal[8];
    std::snprintf(hexadecimal, sizeof hexadecimal, "0x%02X", versionByte);
    std::string known;
    switch (versionByte) {
    case 0x30:
    case 0x31:
    case 0x32:
        known = ", Visual FoxPro";
        break;
    case 0xF5:
        known = ", FoxPro con memo";
        break;
    case 0x83:
        known = ", dBase III+ con memo";
        break;
    case 0x8B:
        known = ", dBase IV con memo";
        break;
    default:
        break;
    }
    return "ajena (" + std::string(hexadecimal) + known + ")";
}

int runTableTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    bool csv = false;
    bool schema = false;
    std::optional<std::filesystem::path> target;
    bool optionsEnded = false;
    // This first pass runs before any other argument is checked, so --help or --version wins over
    // invalid options, extra targets or a missing target.
    for (const std::string& argument : arguments) {
        if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            out << usage;
            return tableToolDone;
        }
        if (!optionsEnded && argument == "--version") {
            out << "pasavel-tablas " << PASAVEL_VERSION << "\n";
            return tableToolDone;
        }
    }
    // After "--" every argument is taken as the target. A lone "-" is a target, not an option.
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--csv") {
            csv = true;
        } else if (!optionsEnded && argument == "--esquema") {
            schema = true;
        } else if (!optionsEnded && argument.starts_with("-") && argument != "-") {
            err << "Opción no válida: " << argument << "\n\n" << usage;
            return tableToolUsage;
        } else if (target) {
            err << "Se espera una sola carpeta o tabla y sobra " << inGuillemets(pathFromUtf8(argument))
                << ".\n\n"
                << usage;
            return tableToolUsage;
        } else {
            target = pathFromUtf8(argument);
        }
    }
    // With no target, only the usage text is printed, with the usage status.
    if (!target) {
        err << usage;
        return tableToolUsage;
    }

    // Only running out of memory is caught here; show handles Error itself.
    int status = tableToolFailed;
    try {
        status = show(*target, csv, schema, out, err);
    } catch (const std::bad_alloc&) {
        err << "No hay memoria suficiente para mostrar " << inGuillemets(*target)
            << ": cierre otros programas e inténtelo de nuevo.\n";
        return tableToolFailed;
    }
    // A listing cut short (a full disk under a redirection) is no success.
    if (!out.flush()) {
        err << "No se ha podido escribir todo el resultado en la salida estándar.\n";
        return tableToolFailed;
    }
    return status;
}

} // namespace pasavel
