/*
 * Tests for the normalised copy of a chosen file. The copy rewrites the text in the encoding the
 * file declares, turns every line break into CR LF and adds one more, and writes characters that
 * encoding lacks as numeric references. The helpers build small exchange documents, encode them as
 * UTF-16, and feed a NormalisedCopyMaker piece by piece. Those piecewise results are checked
 * against normalisedCopyBytes, which copies a whole file in one call. Later tests cover the copy
 * written beside the chosen file, and show that a failed parse or a refusing reader leaves an
 * earlier copy as it was.
 */
#include "formats/NormalisedCopy.h"
#include "TestSupport.h"
#include "base/Error.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace pasavel;

namespace {

// Tests that expect single-byte letters or character references in the copy share this
// declaration, because it names an encoding that lacks many characters.
const std::string latin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// Parses the copy as XML and returns field 0 of the first MATERIAS record. An empty string is
// returned when there is no record, so a lost section fails the comparison instead of indexing
// past the end.
std::u16string firstSubjectName(const std::string& copyBytes)
{
    const XmlDocument document = XmlDocument::parseText(copyBytes, "copia");
    const auto records = sectionRecords(document, "MATERIAS");
    return records.empty() ? u"" : records[0].value(0);
}

// Builds the smallest document with one MATERIAS record holding name. The line break goes after
// the declaration and around the data block, so each test chooses which breaks the copy must
// convert.
std::string subjectDocument(const std::string& declaration, const std::string& name,
                            const std::string& lineBreak)
{
    return declaration + lineBreak + "<SERVICIO><BLOQUE_DATOS>" + lineBreak +
           "<grupo_datos seq=\"MATERIAS\"><grupo_datos><dato nombre_dato=\"D_MATERIAC\">" + name +
           "</dato></grupo_datos></grupo_datos>" + lineBreak + "</BLOQUE_DATOS></SERVICIO>";
}

// No byte-order mark is added. Each UTF-16 unit from fromUtf8 becomes two bytes, high byte first
// when bigEndian. For example, unit 0x00FA gives 00 FA big-endian and FA 00 little-endian.
std::string utf16(const std::string& utf8, bool bigEndian)
{
    std::string bytes;
    for (char16_t unit : fromUtf8(utf8)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The copy made as a file is read in these pieces, the same pieces for both
// readings.
std::string copyOfPieces(const std::vector<std::string_view>& pieces)
{
    // examine sees pieces only until it returns false; later pieces are not shown to it but are
    // still added below. Every piece is then added from the first one on, and finish completes the
    // copy. That order (examine, add all, finish) is the one the file's reading must match.
    NormalisedCopyMaker maker;
    for (std::string_view piece : pieces) {
        if (!maker.examine(piece))
            break;
    }
    std::string copy;
    for (std::string_view piece : pieces)
        maker.add(piece, copy);
    // The whole-file copy ends in an added CR LF and may have bytes left over from the last piece,
    // so the result is incomplete without finish.
    maker.finish(copy);
    return copy;
}

// Only Error is caught; any other exception leaves the test. "(sin error)" marks a run that threw
// nothing, so both outcomes compare as strings.
std::string errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Error& error) {
        return error.what();
    }
    return "(sin error)";
}

// Only names directly inside folder are listed. Tests compare the full set, so any leftover
// temporary file beside the chosen one makes them fail.
std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

// The UTF-8 name sits under a Latin-1 declaration. The copy must hold it as single bytes, and
// parsing the copy must give back the same text.
TEST(NormalisedCopy, Utf8FileDeclaredLatin1GetsSingleByteLettersThatParseBack)
{
    const std::string chosen = subjectDocument(latin1Declaration, "Educaci\xC3\xB3n F\xC3\xADsica", "\n");
    const std::string copy = normalisedCopyBytes(chosen);
    EXPECT_NE(copy.find("Educaci\xF3n F\xEDsica"), std::string::npos);
    EXPECT_EQ(firstSubjectName(copy), u"Educación Física");
}

// This input already uses CR LF and ends without a break. The copy adds only the last line's CR LF
// and one more, so it equals the input plus two CR LFs.
TEST(NormalisedCopy, Latin1FileKeepsItsBytesButLineBreaks)
{
    const std::string chosen = subjectDocument(latin1Declaration, "Educaci\xF3n", "\r\n");
    EXPECT_EQ(normalisedCopyBytes(chosen), chosen + "\r\n\r\n");
    EXPECT_EQ(firstSubjectName(normalisedCopyBytes(chosen)), u"Educación");
}

// The UTF-8 byte-order mark stays at the start of the copy, and the text after it is still read as
// UTF-8.
TEST(NormalisedCopy, Utf8ByteOrderMarkKeepsTheText)
{
    const std::string chosen =
        "\xEF\xBB\xBF" + subjectDocument("<?xml version=\"1.0\"?>", "M\xC3\xBAsica", "\n");
    const std::string copy = normalisedCopyBytes(chosen);
    EXPECT_TRUE(copy.starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(firstSubjectName(copy), u"Música");
}

TEST(NormalisedCopy, Utf16ByteOrderMarkKeepsEncodingAndMark)
{
    const std::string utf8 =
        subjectDocument("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "M\xC3\xBAsica", "\n");
    // The file is written little-endian after the FF FE mark, matching the UTF-16 declaration. The
    // copy must keep both the mark and that byte order.
    std::string chosen = "\xFF\xFE";
    for (char16_t unit : fromUtf8(utf8)) {
        chosen += static_cast<char>(unit & 0xFF);
        chosen += static_cast<char>(unit >> 8);
    }
    const std::string copy = normalisedCopyBytes(chosen);
    EXPECT_TRUE(copy.starts_with("\xFF\xFE"));
    EXPECT_EQ(firstSubjectName(copy), u"Música");
}

// A document declared in any encoding iconv knows reads the same on every
// system, however long its text: shorter and longer than the pieces a file
// is read in and than the parser's own buffers. The file is UTF-8; its copy
// is written in the declared encoding and its text read back.
TEST(NormalisedCopy, EveryDeclaredEncodingReadsTheSameTextShortOrLong)
{
    struct Case {
        const char* encoding;
        std::string letters; // UTF-8
        std::string encoded; // the letters in that encoding
    };
    // The encoded bytes are checked as written and are not derived here. Shift_JIS and ISO-2022-JP
    // share letters, as do ISO-8859-11 and windows-874, so each pair differs only in encoding.
    const std::vector<Case> cases = {
        {"ISO-8859-10", "\xC4\x84\xC5\x8B", "\xA1\xBF"},
        {"ISO-8859-11", "\xE0\xB8\x81\xE0\xB8\xAE", "\xA1\xCE"},
        {"ISO-8859-14", "\xE1\xB8\x82\xC5\xB5", "\xA1\xF0"},
        {"ISO-8859-16", "\xC8\x98\xC8\x9B\xE2\x82\xAC", "\xAA\xFE\xA4"},
        {"Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
        {"EUC-KR", "\xED\x95\x9C\xEA\xB5\xAD", "\xC7\xD1\xB1\xB9"},
        {"ISO-2022-JP", "\xE6\x97\xA5\xE6\x9C\xAC", "\x1B$BF|K\\"},
        {"windows-874", "\xE0\xB8\x81\xE0\xB8\xAE", "\xA1\xCE"},
    };
    for (const Case& testCase : cases) {
        // The smallest letters take four bytes plus a space. So 40000 repeats give at least 200000
        // bytes, well past the 65536-byte piece used in a later test.
        for (const std::size_t repeats : {std::size_t{1}, std::size_t{40000}}) {
            SCOPED_TRACE(std::string(testCase.encoding) + " x" + std::to_string(repeats));
            std::string letters;
            for (std::size_t repeat = 0; repeat < repeats; ++repeat)
                letters += testCase.letters + " ";
            test::TemporaryDirectory directory;
            const auto chosen = directory / "centro.xml";
            test::writeBytes(chosen, subjectDocument("<?xml version=\"1.0\" encoding=\"" +
                                                         std::string(testCase.encoding) + "\"?>",
                                                     letters, "\n"));
            // readChosenDocument reads from disk, so the document is written to a temporary
            // directory first.
            const ChosenDocument read = readChosenDocument(chosen);
            const auto records = sectionRecords(read.document, "MATERIAS");
            ASSERT_EQ(records.size(), 1u);
            // The record value is compared without the last space the loop added, so the value
            // read back does not keep that trailing space.
            EXPECT_EQ(records[0].value(0), fromUtf8(letters.substr(0, letters.size() - 1)));
            // Finding the encoded bytes shows the copy is in the declared encoding and not in the
            // file's UTF-8.
            EXPECT_NE(read.copyBytes.find(testCase.encoded), std::string::npos);
            // declaredEncoding gives the name as spelled in the declaration, so each case's
            // spelling must come back unchanged.
            EXPECT_EQ(read.document.declaredEncoding(), testCase.encoding);
        }
    }
}

// UTF-16 without a byte-order mark, UTF-32 with or without one: the first
// characters tell the form, and the copy keeps it, mark and all.
TEST(NormalisedCopy, UnicodeFormsWithoutAMarkOrOfFourBytesAreRead)
{
    // Writes text in units of width bytes. For width 4, a high surrogate is joined with the unit
    // after it into one code point, and index skips that unit. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const auto encoded = [](std::u16string_view text, int width, bool bigEndian) {
        std::string bytes;
        for (std::size_t index = 0; index < text.size(); ++index) {
            std::uint32_t unit = text[index];
            if (width == 4 && unit >= 0xD800 && unit <= 0xDBFF)
                unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++index] - 0xDC00u);
            // When bigEndian, the byte for the highest shift comes first: for width 4, shifts 24,
            // 16, 8, 0.
            for (int byte = 0; byte < width; ++byte)
                bytes += static_cast<char>((unit >> (8 * (bigEndian ? width - 1 - byte : byte))) & 0xFF);
        }
        return bytes;
    };
    struct Case {
        const char* declared;
        int width;
        bool bigEndian;
        bool marked;
    };
    // UTF-16 and UCS-2 appear only without a mark; UTF-32 appears with and without one; UCS-4
    // appears unmarked and big-endian.
    for (const Case& form : std::vector<Case>{{"UTF-16", 2, false, false},
                                              {"UTF-16", 2, true, false},
                                              {"UCS-2", 2, false, false},
                                              {"UTF-32", 4, false, true},
                                              {"UTF-32", 4, true, true},
                                              {"UTF-32", 4, false, false},
                                              {"UCS-4", 4, true, false}}) {
        SCOPED_TRACE(std::string(form.declared) + (form.bigEndian ? " BE" : " LE") +
                     (form.marked ? " marca" : ""));
        // The name includes a character beyond U+FFFF. Two-byte forms therefore carry a surrogate
        // pair, and four-byte forms carry the joined code point.
        const std::u16string text = fromUtf8(
            subjectDocument("<?xml version=\"1.0\" encoding=\"" + std::string(form.declared) + "\"?>",
                            "M\xC3\xBAsica \xF0\x9F\x98\x80", "\n"));
        // The mark is encoded in the same width and byte order as the text, or left out.
        const std::string mark = form.marked ? encoded(u"\uFEFF", form.width, form.bigEndian) : "";
        const std::string copy = normalisedCopyBytes(mark + encoded(text, form.width, form.bigEndian));
        // Every LF in the text becomes CR LF. The last line then gets its own CR LF plus the added
        // one, all encoded in the input's form.
        std::u16string crLf;
        for (char16_t unit : text)
            crLf += unit == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, unit);
        EXPECT_EQ(copy, mark + encoded(crLf + u"\r\n\r\n", form.width, form.bigEndian));
        test::TemporaryDirectory directory;
        // The same bytes are also read through the file path, so detection of the form is checked
        // for both the copy and the reading.
        test::writeBytes(directory / "centro.xml", mark + encoded(text, form.width, form.bigEndian));
        const ChosenDocument read = readChosenDocument(directory / "centro.xml");
        const auto records = sectionRecords(read.document, "MATERIAS");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].value(0), u"Música 😀");
    }
}

// LF, CR and CR LF each become a single CR LF, and a last line without a break gets one. The added
// CR LF follows, so an empty input gives one CR LF and two LFs give three.
TEST(NormalisedCopy, EveryLineEndsInCrLfAndOneMoreIsAdded)
{
    EXPECT_EQ(normalisedCopyBytes("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(normalisedCopyBytes("a\n"), "a\r\n\r\n");
    EXPECT_EQ(normalisedCopyBytes(""), "\r\n");
    EXPECT_EQ(normalisedCopyBytes("\n\n"), "\r\n\r\n\r\n");
}

TEST(NormalisedCopy, CharacterTheDeclaredEncodingLacksBecomesAReference)
{
    // Latin-1 has a single byte for the accented letter but none for the last character. That
    // character must become the decimal reference &#8364;, and parsing the copy must restore both.
    const std::string chosen = subjectDocument(latin1Declaration, "Ingl\xC3\xA9s \xE2\x82\xAC", "\n");
    const std::string copy = normalisedCopyBytes(chosen);
    EXPECT_NE(copy.find("Ingl\xE9s &#8364;"), std::string::npos);
    EXPECT_EQ(firstSubjectName(copy), u"Inglés €");
}

TEST(NormalisedCopy, IsWrittenBesideTheChosenFile)
{
    test::TemporaryDirectory directory;
    const auto chosen = directory / "centro.xml";
    test::writeBytes(chosen, "<SERVICIO/>\n");
    const auto copy = writeNormalisedCopy(chosen);
    // The copy's path is the chosen file's name with -copia appended, in the same folder. The
    // chosen file's bytes must be left unchanged.
    EXPECT_EQ(copy, directory / "centro.xml-copia");
    EXPECT_EQ(test::readBytes(copy), "<SERVICIO/>\r\n\r\n");
    EXPECT_EQ(test::readBytes(chosen), "<SERVICIO/>\n");
}

// The copy is made a piece at a time; what straddles the end of a piece must
// come out as it does anywhere else. Each case puts its text at every offset
// around the first piece's end.
TEST(NormalisedCopy, TextAcrossThePieceEndsComesOutWhole)
{
    // The first piece is taken to end at 65536 bytes.
    constexpr std::size_t pieceEnd = 1 << 16;
    struct Case {
        const char* what;
        std::string prefix; // before the padding
        std::string text;   // placed across the piece's end
        std::string expected;
    };
    const std::string utf16Mark = "\xFF\xFE";
    // Unlike the file-level helper, this one is always little-endian, and it also adds no mark.
    const auto utf16 = [](const std::string& utf8) {
        std::string bytes;
        for (char16_t unit : fromUtf8(utf8)) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    // Only cases that need conversion or a reference carry the Latin-1 declaration. Without it,
    // the CR LF case must pass through as one break, not two.
    const std::vector<Case> cases = {
        {"CR LF is one line break", "", "x\r\ny", "x\r\ny"},
        {"a two-byte UTF-8 letter", latin1Declaration, "\xC3\xB3", "\xF3"},
        {"a reference for a three-byte UTF-8 character", latin1Declaration, "\xE2\x82\xAC", "&#8364;"},
        {"a reference for a four-byte UTF-8 character", latin1Declaration, "\xF0\x9F\x98\x80", "&#128512;"},
    };
    for (const Case& testCase : cases) {
        for (std::size_t offset = 0; offset < 8; ++offset) {
            SCOPED_TRACE(std::string(testCase.what) + ", offset " + std::to_string(offset));
            // The text starts offset bytes before the piece end. With an empty prefix and offset
            // 2, x is at byte 65534, CR at 65535 and LF at 65536, so the CR LF straddles the end.
            const std::string padding(pieceEnd - testCase.prefix.size() - offset, 'a');
            // The trailing b keeps the text away from the end of the file, so only the piece end
            // can split it.
            const std::string copy = normalisedCopyBytes(testCase.prefix + padding + testCase.text + "b");
            EXPECT_EQ(copy, testCase.prefix + padding + testCase.expected + "b\r\n\r\n");
        }
    }
    // UTF-16: a surrogate pair and a CR LF across the end.
    for (std::size_t offset = 0; offset < 8; offset += 2) {
        SCOPED_TRACE("UTF-16, offset " + std::to_string(offset));
        const std::string padding = utf16(std::string((pieceEnd - offset) / 2, 'a'));
        const std::string text = utf16("\xF0\x9F\x98\x80\r\n\xF0\x9F\x98\x80");
        EXPECT_EQ(normalisedCopyBytes(utf16Mark + padding + text),
                  utf16Mark + padding + text + utf16("\r\n\r\n"));
    }
}

// A file is read a piece at a time, and the pieces may end anywhere: inside a
// UTF-8 sequence or a UTF-16 unit, between a surrogate pair's halves, between
// CR and LF, inside the XML declaration. Each file is cut in two at every
// offset, and into pieces of one byte; every way gives the whole file's copy.
TEST(NormalisedCopy, PiecesEndingAnywhereMakeTheWholeFilesCopy)
{
    struct Case {
        const char* what;
        std::string file;
        std::string copy;
    };
    // Bytes that are not valid UTF-8 in the marked file, and the odd last byte of the UTF-16 file,
    // become the replacement character. A CR and an LF with a bad byte between them count as two
    // breaks. The two bytes shorter than a mark are read as single-byte text and written back as
    // two-byte UTF-8 letters.
    const std::vector<Case> cases = {
        {"UTF-8 declared ISO-8859-1, with references and every line break",
         latin1Declaration + "\n<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\r\nx</a>",
         latin1Declaration + "\r\n<a>\xE9&#8364;&#128512;\r\n\r\nx</a>\r\n\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<a>\xC3\xB3\r\n\xF0\x9F\x98\x80</a>",
         "\xEF\xBB\xBF<a>\xC3\xB3\r\n\xF0\x9F\x98\x80</a>\r\n\r\n"},
        {"UTF-8 with its mark and a byte that is no UTF-8", "\xEF\xBB\xBF<a>\xC3\xB3\r\xFF\n</a>",
         "\xEF\xBB\xBF<a>\xC3\xB3\r\n\xEF\xBF\xBD\r\n</a>\r\n\r\n"},
        {"UTF-8 declared UTF-8, with every line break",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xC3\xA9\r\r\nx\ry\n\xF0\x9F\x98\x80</a>\r",
         "<?xml version=\"1.0\" "
         "encoding=\"UTF-8\"?>\r\n<a>\xC3\xA9\r\n\r\nx\r\ny\r\n\xF0\x9F\x98\x80</a>\r\n\r\n"},
        // Only the last bytes make these Windows-1252, which changes how the
        // first ones read.
        {"Windows-1252 told by its last letter", "<a>\xC3\xB3\n\xE9</a>",
         "<a>\xC3\x83\xC2\xB3\r\n\xC3\xA9</a>\r\n\r\n"},
        {"Windows-1252 told by a sequence cut short at the end", "<a>\xC3\xB3</a>\xE2\x82",
         "<a>\xC3\x83\xC2\xB3</a>\xC3\xA2\xE2\x80\x9A\r\n\r\n"},
        {"UTF-16 LE with a surrogate pair",
         "\xFF\xFE" + utf16("<a>\xF0\x9F\x98\x80\r\n\xC3\xB3\r</a>", false),
         "\xFF\xFE" + utf16("<a>\xF0\x9F\x98\x80\r\n\xC3\xB3\r\n</a>\r\n\r\n", false)},
        {"UTF-16 BE with an odd last byte", "\xFE\xFF" + utf16("<a>\xF0\x9F\x98\x80\n</a>", true) + "x",
         "\xFE\xFF" + utf16("<a>\xF0\x9F\x98\x80\r\n</a>\xEF\xBF\xBD\r\n\r\n", true)},
        {"shorter than a mark", "\xEF\xBB", "\xC3\xAF\xC2\xBB\r\n\r\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::string_view file = testCase.file;
        // The single-call copy is asserted first, so a failing cut is not mistaken for a wrong
        // expected copy.
        ASSERT_EQ(normalisedCopyBytes(file), testCase.copy);
        // cut runs up to file.size() inclusive, so an empty first or last piece is tried too.
        for (std::size_t cut = 0; cut <= file.size(); ++cut)
            EXPECT_EQ(copyOfPieces({file.substr(0, cut), file.substr(cut)}), testCase.copy)
                << "cut at " << cut;
        // Pieces of one byte split every adjacent pair, including each CR from its LF and each
        // byte of a mark.
        std::vector<std::string_view> bytes;
        for (std::size_t index = 0; index < file.size(); ++index)
            bytes.push_back(file.substr(index, 1));
        EXPECT_EQ(copyOfPieces(bytes), testCase.copy) << "pieces of one byte";
    }
}

// The copy is written as the document is parsed, yet replaces an earlier
// copy only for a document that parses and that its reader takes: any other
// file leaves nothing behind and the earlier copy as it was. Every reader of
// the chosen file refuses it alike.
TEST(NormalisedCopy, WrittenWhileParsedReplacesTheEarlierCopyOnlyForATakenDocument)
{
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& chosen)> write;
        std::string error; // empty when the document is taken
    };
    // The writer captures text by value, so it still holds the bytes when the case runs after this
    // lambda returns.
    const auto bytes = [](std::string text) {
        return [text](const std::filesystem::path& chosen) { test::writeBytes(chosen, text); };
    };
    const std::vector<Case> cases = {
        {"an exchange document", bytes(test::minimalExchangeDocument()), ""},
        {"a document that does not parse", bytes("<SERVICIO><BLOQUE_DATOS></SERVICIO>"),
         "no es un documento XML válido (línea 1)."},
        {"a document its reader does not take", bytes("<SERVICIO><DATOS/></SERVICIO>"),
         "sin bloque de datos"},
        {"an encoding no one knows", bytes("<?xml version=\"1.0\" encoding=\"X-NINGUNA\"?>\n<SERVICIO/>"),
         "La codificación «X-NINGUNA» no es conocida."},
        {"a file too large to be an exchange document",
         [](const std::filesystem::path& chosen) {
             test::writeBytes(chosen, "<SERVICIO/>");
             // The file is grown to one byte past XmlDocument::maximumSize, so only its size can
             // be refused.
             std::filesystem::resize_file(chosen, XmlDocument::maximumSize + 1);
         },
         "ocupa más de 64 MB"},
    };
    // Stands for a reader that parses fine but refuses a document without a data block.
    const auto takeExchangeDocuments = [](const XmlDocument& document) {
        if (!hasDataBlock(document))
            throw Error("sin bloque de datos");
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        test::TemporaryDirectory directory;
        const auto chosen = directory / "centro.xml";
        testCase.write(chosen);
        // A known earlier copy is placed before each run, so the test can tell whether it was
        // replaced.
        test::writeBytes(normalisedCopyPath(chosen), "copia anterior");
        std::optional<XmlDocument> document;
        const std::string error =
            errorOf([&] { document = parseChosenDocumentWritingCopy(chosen, {}, takeExchangeDocuments); });
        // The folder must hold just the chosen file and its copy, whether the run succeeded or
        // failed.
        EXPECT_EQ(namesIn(directory.path()), (std::set<std::string>{"centro.xml", "centro.xml-copia"}));
        if (testCase.error.empty()) {
            EXPECT_EQ(error, "(sin error)");
            EXPECT_EQ(document->root().name(), "SERVICIO");
            // For a taken document, the written copy must equal the single-call copy of the file's
            // bytes.
            EXPECT_EQ(test::readBytes(normalisedCopyPath(chosen)),
                      normalisedCopyBytes(test::readBytes(chosen)));
            continue;
        }
        EXPECT_NE(error.find(testCase.error), std::string::npos) << error;
        EXPECT_EQ(test::readBytes(normalisedCopyPath(chosen)), "copia anterior");
        // parseChosenDocument gets no reader, so only the faults found in the file itself must
        // give the same message there.
        if (testCase.error != "sin bloque de datos") {
            EXPECT_EQ(errorOf([&] { parseChosenDocument(chosen); }), error);
        }
    }
}

// A copy that cannot be written is told only after what is wrong with the
// chosen file, as when the copy was written once the file had been read.
TEST(NormalisedCopy, FaultsOfTheChosenFileAreToldBeforeThoseOfItsCopy)
{
    test::TemporaryDirectory directory;
    const auto chosen = directory / "centro.xml";
    const auto copy = normalisedCopyPath(chosen);
    test::writeBytes(copy, "copia anterior");
    // Without write permission the copy cannot be replaced, so writing it fails after the file has
    // been read.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const auto errorFor = [&](const std::string& file) {
        test::writeBytes(chosen, file);
        return errorOf([&] { parseChosenDocumentWritingCopy(chosen, {}, [](const XmlDocument&) {}); });
    };
    // The unclosed root fails to parse, and the parse error is the one reported rather than the
    // read-only copy.
    EXPECT_EQ(errorFor("<SERVICIO>"),
              "El archivo «" + chosen.string() + "» no es un documento XML válido (línea 3).");
    // A file that parses reaches the copy, and only then is the read-only copy reported.
    EXPECT_NE(errorFor("<SERVICIO/>").find("«" + copy.string() + "» es de solo lectura"), std::string::npos);
    EXPECT_EQ(test::readBytes(copy), "copia anterior");
    // Neither failure changes the earlier copy or leaves another file behind.
    EXPECT_EQ(namesIn(directory.path()), (std::set<std::string>{"centro.xml", "centro.xml-copia"}));
}
