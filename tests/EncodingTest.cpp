#include "formats/Encoding.h"
#include "base/Error.h"

#include <gtest/gtest.h>

using namespace pasavel;

TEST(Encoding, Utf8RoundTripAndInvalidBytes)
{
    const std::u16string text = u"Educación Física € 😀";
    EXPECT_EQ(fromUtf8(toUtf8(text)), text);
    EXPECT_TRUE(isValidUtf8(toUtf8(text)));
    EXPECT_FALSE(isValidUtf8("Educaci\xF3n"));
    EXPECT_EQ(fromUtf8("Educaci\xF3n"), u"Educaci\uFFFDn");
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // surrogate
}

TEST(Encoding, Windows1252KeepsEveryByte)
{
    std::string allBytes;
    for (int byte = 0; byte < 256; ++byte)
        allBytes += static_cast<char>(byte);
    EXPECT_EQ(toWindows1252(fromWindows1252(allBytes)), allBytes);
    EXPECT_EQ(fromWindows1252("\x80\xF1"), u"€ñ");
}

TEST(Encoding, Windows1252WritesBaseLetterOrQuestionMark)
{
    EXPECT_EQ(toWindows1252(u"Ćirić ş"), "Ciric s");
    EXPECT_EQ(toWindows1252(u"Ñandú"), "\xD1"
                                       "and\xFA");
    EXPECT_EQ(toWindows1252(u"Ω 😀"), "? ?");
}

TEST(Encoding, EncodeAsWritesCharacterReferencesForWhatTheEncodingLacks)
{
    EXPECT_EQ(encodeAs(u"Año 2€", "ISO-8859-1"), "A\xF1o 2&#8364;");
    EXPECT_EQ(encodeAs(u"😀", "ISO-8859-1"), "&#128512;");
    EXPECT_EQ(encodeAs(u"Año", "UTF-8"), "A\xC3\xB1o");
    EXPECT_THROW(encodeAs(u"x", "NO-SUCH-ENCODING"), Error);
    EXPECT_EQ(decodeAs("A\xF1o", "ISO-8859-1"), u"Año");
}

// Linux converts through iconv and Windows through its code pages: both must
// accept, refuse and write the same bytes for the encodings a declaration
// names, so that a file is read alike wherever the program runs.
TEST(Encoding, DeclaredEncodingsConvertAlikeOnEverySystem)
{
    struct Case {
        const char* encoding;
        std::string bytes;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"windows-1252", "\x80\x8A\xF1\x9F", u"€Šñ\u0178"},
        {"CP1252", "\x80", u"€"},
        {"ISO-8859-1", "\xA4\xF1\x85", u"¤ñ\u0085"},
        {"latin1", "\xF1", u"ñ"},
        {"ISO-8859-15", "\xA4\xF1", u"€ñ"},
        {"CP850", "\xA4\xA5", u"ñÑ"},
        {"CP437", "\x81\xE1", u"üß"},
        {"UTF-16LE", std::string("\xF1\x00\xAC\x20", 4), u"ñ€"},
        {"UTF-16BE", std::string("\x00\xF1\x20\xAC", 4), u"ñ€"},
        // Byte order and mark as iconv has them on a little-endian machine.
        {"UTF-16", std::string("\xFF\xFE\xF1\x00", 4), u"ñ"},
        {"UTF-32", std::string("\xFF\xFE\x00\x00\xF1\x00\x00\x00", 8), u"ñ"},
        {"UCS-2", std::string("\xF1\x00", 2), u"ñ"},
        {"UCS-4", std::string("\x00\x00\x00\xF1", 4), u"ñ"},
        // ISO-8859 parts Windows has no code page for.
        {"ISO-8859-10", "\xA1\xBF", u"Ąŋ"},
        {"ISO-8859-11", "\xA1\xCE", u"กฮ"},
        {"ISO-8859-14", "\xA1\xF0", u"Ḃŵ"},
        {"ISO-8859-16", "\xAA\xFE\xA4", u"Șț€"},
        // Code pages of several bytes a character, under iconv's names.
        {"Shift_JIS", "\x93\xFA\x96\x7B\xB1", u"日本ｱ"},
        {"windows-31j", "\x93\xFA\x96\x7B", u"日本"},
        {"EUC-JP", "\xC6\xFC\xCB\xDC", u"日本"},
        {"ISO-2022-JP", "\x1B$BF|K\\\x1B(Ba\x1B(J\\", u"日本a¥"},
        {"EUC-KR", "\xC7\xD1\xB1\xB9", u"한국"},
        {"GB2312", "\xD6\xD0\xCE\xC4", u"中文"},
        {"GBK", "\xD6\xD0\xCE\xC4", u"中文"},
        {"Big5", "\xA4\xA4\xA4\xE5", u"中文"},
        {"windows-874", "\xA1\xCE", u"กฮ"},
        {"ISO-IR-100", "\xF1", u"ñ"},
        {"ISO646-US", "a&#241;", u"añ"},
        // Where the two systems' tables differ, both write what the encoding
        // itself holds: Shift_JIS's yen sign, the Greek euro sign, EUC-JP's
        // three-byte JIS X 0212, Vietnamese as a letter and an accent; and a
        // character only a code page that extends the encoding holds, or
        // that would read back as another, is a reference.
        {"Shift_JIS", "\x5C&#92;\x81\x60", u"¥\\〜"},
        {"windows-31j", "&#165;\\&#12316;", u"¥\\〜"},
        {"ISO-8859-7", "\xA4", u"€"},
        {"EUC-JP", "\x8F\xAB\xD0&#165;", u"ñ¥"},
        {"GB2312", "&#8364;\xD6\xD0", u"€中"},
        {"windows-1258", "\xE2\xEC", u"ấ"},
        {"ISO-2022-JP", "\x1B(J\\\x1B(B a", u"¥ a"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.encoding);
        if (testCase.bytes.find("&#") == std::string::npos) {
            EXPECT_EQ(decodeAs(testCase.bytes, testCase.encoding), testCase.text);
        }
        EXPECT_EQ(encodeAs(testCase.text, testCase.encoding), testCase.bytes);
    }
    // What neither system knows, both say so in the same words: iconv's
    // options are no part of a name, nor is an empty one the locale's.
    for (const std::string name : {"X-NO-EXISTE", "UTF-8//TRANSLIT", "ISO-8859-1//IGNORE", ""}) {
        try {
            encodeAs(u"a", name);
            ADD_FAILURE() << name;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "La codificación «" + name + "» no es conocida.");
        }
    }
    // The five bytes Windows-1252 leaves undefined are refused, and the C1
    // controls of the same values are no characters of it; nor is a letter
    // it lacks written as the one it looks like.
    for (const char* undefined : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"})
        EXPECT_THROW(decodeAs(undefined, "windows-1252"), Error) << static_cast<int>(undefined[0] & 0xFF);
    EXPECT_EQ(encodeAs(u"\u0081Ć", "windows-1252"), "&#129;&#262;");
    EXPECT_EQ(encodeAs(u"€", "ISO-8859-1"), "&#8364;");
    EXPECT_THROW(decodeAs("\xFF", "UTF-8"), Error);
}
