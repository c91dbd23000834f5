/*
 * Turns file bytes into printable UTF-8: printableText decodes them and replaces the controls, and
 * excerpt cuts that result to a character count for quoting.
 */
#include "formats/DisplayText.h"

#include "formats/Encoding.h"

namespace pasavel {

std::string printableText(std::string_view bytes, char16_t replacement)
{
    std::u16string text = isValidUtf8(bytes) ? fromUtf8(bytes) : fromWindows1252(bytes);
    for (char16_t& character : text) {
        const bool control = character < u' ' || (character >= u'\u007F' && character <= u'\u009F');
        if (control)
            character = replacement;
    }
    return toUtf8(text);
}

std::string excerpt(std::string_view bytes, std::size_t characters)
{
    // Four bytes hold any character: no more is converted than can be
    // shown, cut where a UTF-8 character starts.
    const bool longer = bytes.size() > 4 * characters;
    std::size_t cut = longer ? 4 * characters : bytes.size();
    // Steps back over at most three continuation bytes so that the cut lands where a character
    // starts: with 60 characters, a cut at byte 240 inside a character moves back to its lead
    // byte.
    for (int step = 0;
         longer && step < 3 && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80; ++step)
        --cut;
    std::u16string text = fromUtf8(printableText(bytes.substr(0, cut), u'?'));
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < characters; ++seen) {
        const bool pair = text[end] >= 0xD800 && text[end] <= 0xDBFF && end + 1 < text.size();
        end += pair ? 2 : 1;
    }
    // The ellipsis marks a cut made either by bytes or by characters.
    if (end == text.size() && !longer)
        return toUtf8(text);
    text.resize(end);
    return toUtf8(text) + "…";
}

} // namespace pasavel
