#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names and values taken from files, made fit to print: on a terminal, into
// a line of a record, into a listing that says it is UTF-8.
namespace pasavel {

// The UTF-8 text of bytes that may not be UTF-8 (such bytes read as
// Windows-1252, the tables' code page, which gives every byte a character),
// with every control character (line breaks, tabs, the escape that starts a
// terminal's sequences, the C1 controls) as the replacement.
std::string printableText(std::string_view bytes, char16_t replacement);

// A piece of a value for a message that quotes it: printable as above (the
// controls as "?"), and cut after this many characters, with "…" after it,
// so that a value of any length is quoted in a line.
std::string excerpt(std::string_view bytes, std::size_t characters = 60);

} // namespace pasavel
