#pragma once

#include "base/Unicode.h"

#include <memory>
#include <string>
#include <string_view>

// Bytes become text once, on reading, and text becomes bytes once, on writing:
// these are the only conversions between the program's UTF-16 text and the
// byte encodings of the files it reads and writes (UTF-8 is base/Unicode.h's).
namespace pasavel {

// Windows-1252, the code page of the working tables. The five bytes the code
// page leaves undefined decode to the C1 control of the same value, as
// Windows does, so that no byte is lost.
std::u16string fromWindows1252(std::string_view bytes);
// A character the code page cannot hold is written as its base letter when its
// canonical decomposition begins with one (Ć -> C), otherwise as '?'.
std::string toWindows1252(std::u16string_view text);
// The same, giving the position in the bytes of the first character written
// as another (npos when every one is itself).
std::string toWindows1252(std::u16string_view text, std::size_t& firstReplaced);
// Whether Windows-1252 holds the character as the byte of its own number
// (ASCII and Latin-1 but the C1 controls): text of such characters goes into
// the code page, and comes back from it, as it stands.
inline bool isOwnByteInWindows1252(char16_t character)
{
    return character < 0x80 || (character >= 0xA0 && character <= 0xFF);
}
// How many characters from the start are such.
std::size_t ownBytesInWindows1252(std::u16string_view text);

std::u16string fromUtf16(std::string_view bytes, bool bigEndian);

// The same conversions appending to a text or to bytes that the caller keeps,
// for a reader that converts piece after piece through one buffer instead of
// a new one each time.
void appendFromWindows1252(std::string_view bytes, std::u16string& text);
void appendFromUtf16(std::string_view bytes, bool bigEndian, std::u16string& text);

// Any encoding that iconv knows by name (the name an XML declaration gives;
// on Windows, the code page that holds it). A name with options for iconv
// ("UTF-8//TRANSLIT") is no encoding's name on either system. Decoding
// throws Error on bytes the encoding does not allow; encoding writes a
// character the encoding cannot hold as a decimal character reference
// ("&#8364;"), which keeps the character in an XML text.
std::u16string decodeAs(std::string_view bytes, const std::string& encodingName);

// Whether an encoding's name is UTF-8's, in any letter case ("utf-8", "UTF8").
bool isUtf8Name(std::string_view name);
std::string encodeAs(std::u16string_view text, const std::string& encodingName);

// Encodes a text given a piece at a time exactly as encodeAs encodes it whole,
// so that a long text never needs a second full copy. A piece must not end
// between the two halves of a surrogate pair.
class PieceEncoder {
  public:
    // Throws Error when the encoding is unknown.
    explicit PieceEncoder(const std::string& encodingName);
    ~PieceEncoder();
    PieceEncoder(const PieceEncoder&) = delete;
    PieceEncoder& operator=(const PieceEncoder&) = delete;

    void append(std::u16string_view piece, std::string& encoded);
    // The same, and appends to asRead the text that a reader of the encoded
    // bytes finds, in UTF-8: the piece with each character the encoding
    // cannot hold written as its reference, as it was encoded.
    void append(std::u16string_view piece, std::string& encoded, std::string& asRead);

  private:
    void encodePiece(std::u16string_view piece, std::string& encoded, std::string* asRead);

    struct Converter;
    std::unique_ptr<Converter> m_converter;
};

} // namespace pasavel
