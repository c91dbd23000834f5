/*
 * Turns exactly two parameters into a run direction, lowercased, and a host window number read as
 * hexadecimal; any other count leaves twoParameters false and nothing else set. A second parameter
 * that is not a hexadecimal number of at most 64 bits leaves hostWindow empty and sets a message
 * saying why.
 */
#include "app/CommandLine.h"

#include "formats/DisplayText.h"
#include "formats/Encoding.h"

#include <algorithm>
#include <cctype>

namespace pasavel {

namespace {

bool isHexadecimal(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char character) {
        return std::isxdigit(static_cast<unsigned char>(character)) != 0;
    });
}

// Nothing when the text is no hexadecimal number of 64 bits at most.
std::optional<std::uint64_t> parseHexadecimal(const std::string& text)
{
    if (!isHexadecimal(text))
        return std::nullopt;
    // Leading zeros don't count: "00000000000000001F" has 18 characters but 2 digits, so it
    // passes; "000" gives 0 digits and the value 0.
    const std::size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
    if (digits > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char character : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(character))
                              ? character - '0'
                              : std::tolower(static_cast<unsigned char>(character)) - 'a' + 10;
        // With at most 16 significant digits this cannot overflow, and leading zeros keep the
        // value at 0.
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

CommandLine readCommandLine(const std::vector<std::string>& parameters)
{
    CommandLine commandLine;
    if (parameters.size() != 2)
        return commandLine;
    commandLine.twoParameters = true;
    for (char character : parameters[0])
        commandLine.direction += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    commandLine.hostWindow = parseHexadecimal(parameters[1]);
    if (!commandLine.hostWindow) {
        // If the text is hexadecimal, parsing failed only because it has more than 16 significant
        // digits.
        const std::u16string reason = isHexadecimal(parameters[1])
                                          ? u"es un número demasiado grande para ser el de una ventana"
                                          : u"se esperan dígitos hexadecimales";
        commandLine.handleError = u"«" + fromUtf8(excerpt(parameters[1])) +
                                  u"» no es un identificador de ventana válido (" + reason +
                                  u"). El programa seguirá como una ventana independiente.";
    }
    return commandLine;
}

} // namespace pasavel
