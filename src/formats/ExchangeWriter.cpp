/*
 * Streams an output exchange document without building its content as a tree. Markup gathers UTF-8
 * markup, keeping a start tag open so attributes can still follow. ExchangeWriter serialises the
 * chosen document once, with a random marker as the text of its new BLOQUE_DATOS. It writes the
 * bytes before the marker when it is constructed, then each Markup given to write in the
 * document's encoding, and on finish the bytes after the marker. Calls go constructor, any number
 * of write, then finish; if finish is never reached, the destructor only closes the file.
 */
#include "formats/ExchangeWriter.h"

#include "base/Error.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace pasavel {

namespace {

// Escaping as libxml2 serialises text and attribute values.
void appendEscaped(std::string& out, std::string_view utf8, bool inAttribute)
{
    // This works a byte at a time on UTF-8: every byte of a multibyte sequence is 0x80 or above,
    // so it reaches the default case unchanged.
    for (char character : utf8) {
        switch (character) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        // A raw CR would be read back as LF, so it is escaped in text and in attributes alike.
        case '\r':
            out += "&#13;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        // Inside an attribute, a parser turns a raw LF or tab into a space, so both go as
        // references there.
        case '\n':
            out += inAttribute ? "&#10;" : "\n";
            break;
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            break;
        default:
            out += character;
        }
    }
}

// Text as it goes into markup: UTF-8, without what XML cannot hold.
std::string xmlText(std::u16string_view value)
{
    // This works on a copy, since removeNonXmlCharacters edits its string in place.
    std::u16string text(value);
    removeNonXmlCharacters(text);
    return toUtf8(text);
}

} // namespace

bool removeNonXmlCharacters(std::u16string& text)
{
    // Tab, LF and CR are kept; other C0 controls and U+FFFE and U+FFFF are dropped. Surrogates are
    // left as they are.
    const auto notXml = [](char16_t character) {
        return (character < 0x20 && character != u'\t' && character != u'\n' && character != u'\r') ||
               character == 0xFFFE || character == 0xFFFF;
    };
    const auto kept = std::remove_if(text.begin(), text.end(), notXml);
    const bool removed = kept != text.end();
    text.erase(kept, text.end());
    return removed;
}

void Markup::endOpenTag()
{
    // While m_tagOpen is set, "<name" and its attributes stand without '>', so more attributes can
    // still be added; any child or text ends the tag first.
    if (m_tagOpen)
        m_text += '>';
    m_tagOpen = false;
}

void Markup::open(std::string_view element)
{
    endOpenTag();
    m_text += '<';
    m_text += element;
    m_tagOpen = true;
}

void Markup::attribute(std::string_view name, std::u16string_view value)
{
    m_text += ' ';
    m_text += name;
    m_text += "=\"";
    appendEscaped(m_text, xmlText(value), true);
    m_text += '"';
}

void Markup::attribute(std::string_view name, long long number)
{
    m_text += ' ';
    m_text += name;
    // The decimal digits and any minus sign need no escaping.
    m_text += "=\"" + std::to_string(number) + '"';
}

void Markup::dato(std::string_view nombreDato, std::u16string_view value)
{
    endOpenTag();
    m_text += "<dato nombre_dato=\"";
    m_text += nombreDato;
    // A dato with an empty value is written as a self-closing element.
    if (value.empty()) {
        m_text += "\"/>";
        return;
    }
    m_text += "\">";
    appendEscaped(m_text, xmlText(value), false);
    m_text += "</dato>";
}

void Markup::dato(std::string_view nombreDato, long long number)
{
    endOpenTag();
    m_text += "<dato nombre_dato=\"";
    m_text += nombreDato;
    m_text += "\">" + std::to_string(number) + "</dato>";
}

void Markup::append(const Markup& children)
{
    // Empty children leave the tag open, so close can still make it self-closing.
    if (children.empty())
        return;
    endOpenTag();
    m_text += children.m_text;
}

void Markup::close(std::string_view element)
{
    // Nothing was written since open, so the element becomes "<name/>".
    if (m_tagOpen) {
        m_text += "/>";
        m_tagOpen = false;
        return;
    }
    m_text += "</";
    m_text += element;
    m_text += '>';
}

void Markup::clear()
{
    m_text.clear();
    m_tagOpen = false;
}

ExchangeWriter::ExchangeWriter(XmlDocument& chosen, std::u16string_view fecha,
                               const std::filesystem::path& file)
    : m_path(file)
{
    // libxml2 writes the prolog, the new root's start and the epilog; a
    // marker no document holds stands where the content goes.
    std::random_device random;
    // Two random numbers make it unlikely that real content holds the marker.
    const std::string marker = "PASAVEL-CONTENIDO-" + std::to_string(random()) + std::to_string(random());
    replaceEnvelope(chosen, fecha).setText(fromUtf8(marker));
    const std::string bytes = chosen.serialise();

    // The content goes on after the byte-order mark: in the order it set.
    using namespace std::string_view_literals;
    std::string declared = chosen.declaredEncoding();
    // A UTF-32LE mark is tested before UTF-16LE because FF FE begins both.
    if (bytes.starts_with("\xFF\xFE\0\0"sv))
        declared = "UTF-32LE";
    else if (bytes.starts_with("\0\0\xFE\xFF"sv))
        declared = "UTF-32BE";
    else if (bytes.starts_with("\xFF\xFE"))
        declared = "UTF-16LE";
    else if (bytes.starts_with("\xFE\xFF"))
        declared = "UTF-16BE";
    // An empty m_encoding means markup is written as UTF-8 unchanged.
    m_encoding = declared.empty() || isUtf8Name(declared) ? std::string() : declared;
    const std::string encodedMarker = encode(marker);
    const std::size_t at = bytes.find(encodedMarker);
    // The marker is not found when serialise wrote it differently from how encode renders it, for
    // example as character references.
    if (at == std::string::npos)
        throw Error("No se pudo preparar el documento de salida en la codificación «" + declared + "».");
    m_epilog = bytes.substr(at + encodedMarker.size());

    m_file = openFile(file, "wb");
    if (m_file == nullptr)
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(file) + "»: " + systemErrorText(errno) +
                    ".");
    // Only the prolog is written here; write appends the content after it.
    writeBytes(std::string_view(bytes).substr(0, at));
}

ExchangeWriter::~ExchangeWriter()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

std::string ExchangeWriter::encode(const std::string& utf8) const
{
    return m_encoding.empty() ? utf8 : encodeAs(fromUtf8(utf8), m_encoding);
}

void ExchangeWriter::writeBytes(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
}

void ExchangeWriter::write(const Markup& markup)
{
    writeBytes(encode(markup.utf8()));
}

void ExchangeWriter::finish()
{
    writeBytes(m_epilog);
    // fclose flushes buffered bytes, so a write failure may only show here. m_file is cleared so
    // the destructor does not close the file again.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed)
        throw Error("No se pudo escribir el archivo «" + pathToUtf8(m_path) + "»: " + systemErrorText(errno) +
                    ".");
}

} // namespace pasavel
