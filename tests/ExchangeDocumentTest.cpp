/*
 * Exercises how exchange documents are read and written. XmlDocument parses text or files and
 * refuses documents that are not well-formed, that declare entities, or that crowd an element with
 * attributes. sectionRecords, forEachSectionRecord and allSections find the records under
 * /SERVICIO/BLOQUE_DATOS/grupo_datos[@seq], and ExchangeRecord reads a record's direct dato
 * children by position. Options passed to parseText change the tree as it is built: they drop dato
 * attributes outside chosen sections, or hand section records to a callback instead of keeping
 * them. ExchangeWriter, replaceEnvelope and save produce output documents, and declared encodings
 * must round-trip byte for byte.
 */
#include "formats/ExchangeDocument.h"
#include "TestSupport.h"
#include "base/Clipper.h"
#include "base/Error.h"
#include "formats/ExchangeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pasavel;

namespace {

// Every test parses under the name prueba.xml, so error messages can be checked for it.
XmlDocument parse(const std::string& text)
{
    return XmlDocument::parseText(text, "prueba.xml");
}

// Two sections with seq MATERIAS surround a lowercase materias; seq is matched exactly, so only
// the first and third give records. The second record holds one direct dato and one nested inside
// <otro>. The third record's first dato is only blanks.
const char* const twoSections = R"(<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO>
  <BLOQUE_DATOS>
    <grupo_datos seq="MATERIAS">
      <grupo_datos><dato nombre_dato="A">  uno  </dato><dato nombre_dato="B">dos</dato></grupo_datos>
      <grupo_datos><dato nombre_dato="A">solo</dato><otro><dato>anidado</dato></otro></grupo_datos>
    </grupo_datos>
    <grupo_datos seq="materias"><grupo_datos><dato>x</dato><dato>y</dato></grupo_datos></grupo_datos>
    <grupo_datos seq="MATERIAS">
      <grupo_datos><dato>   </dato><dato>tres</dato></grupo_datos>
    </grupo_datos>
  </BLOQUE_DATOS>
</SERVICIO>)";

} // namespace

TEST(ExchangeDocument, RecordsOfEqualSectionsComeInDocumentOrder)
{
    const XmlDocument document = parse(twoSections);
    const auto records = sectionRecords(document, "MATERIAS");
    // Two records come from the first MATERIAS section and one from the third.
    ASSERT_EQ(records.size(), 3u);
    // value trims surrounding blanks and untrimmedValue keeps them; a dato of blanks trims to
    // empty.
    EXPECT_EQ(records[0].value(0), u"uno");
    EXPECT_EQ(records[0].untrimmedValue(0), u"  uno  ");
    EXPECT_EQ(records[2].value(0), u"");
    EXPECT_EQ(records[2].value(1), u"tres");
    // An absent seq gives no records, not an error. allSections counts all three grupo_datos that
    // carry a seq, whatever its case.
    EXPECT_TRUE(sectionRecords(document, "AUSENTE").empty());
    EXPECT_EQ(allSections(document).size(), 3u);
    EXPECT_TRUE(hasDataBlock(document));
}

// The records are walked level by level, not selected by a location path:
// they must be the elements the path /SERVICIO/BLOQUE_DATOS/grupo_datos
// [@seq="S"]/grupo_datos selects, in its order, whatever stands around them.
TEST(ExchangeDocument, RecordsAreThoseTheLocationPathSelects)
{
    // Each distractor checks one rule. A nested grupo_datos, a prefixed name, a prefixed or padded
    // seq, a default namespace, another element name or another parent is not a record. A seq
    // written as a character reference and a second BLOQUE_DATOS do count.
    const XmlDocument document = parse(R"(<SERVICIO xmlns:x="urn:x">
      <BLOQUE_DATOS>
        <grupo_datos seq="S"><grupo_datos n="1"><grupo_datos n="anidado"/></grupo_datos>texto
          <x:grupo_datos n="en un espacio de nombres"/><otro/><grupo_datos n="2"/></grupo_datos>
        <grupo_datos x:seq="S"><grupo_datos n="seq en un espacio de nombres"/></grupo_datos>
        <grupo_datos seq="S " otro="S"><grupo_datos n="seq con un blanco"/></grupo_datos>
        <grupo_datos seq="&#83;"><grupo_datos n="3"/></grupo_datos>
        <grupo_datos xmlns="urn:y" seq="S"><grupo_datos n="por defecto en un espacio de nombres"/></grupo_datos>
        <otro seq="S"><grupo_datos n="otra sección"/></otro>
      </BLOQUE_DATOS>
      <otro><grupo_datos seq="S"><grupo_datos n="otro bloque"/></grupo_datos></otro>
      <BLOQUE_DATOS><grupo_datos seq="S"><grupo_datos n="4"/></grupo_datos></BLOQUE_DATOS>
    </SERVICIO>)");
    // The location path gives the reference answer that the level-by-level walk is checked
    // against.
    const std::vector<XmlNode> selected =
        document.select("/SERVICIO/BLOQUE_DATOS/grupo_datos[@seq=\"S\"]/grupo_datos");
    std::vector<std::u16string> walked;
    forEachSectionRecord(document, "S", [&](const ExchangeRecord& record) {
        walked.push_back(record.element().attribute("n"));
    });
    std::vector<std::u16string> expected;
    for (const XmlNode& element : selected)
        expected.push_back(element.attribute("n"));
    EXPECT_EQ(expected, (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(sectionRecords(document, "S").size(), 4u);
    // A root other than SERVICIO yields no records, even with the right structure below it.
    EXPECT_TRUE(sectionRecords(parse("<OTRO><BLOQUE_DATOS><grupo_datos seq=\"S\"><grupo_datos/></grupo_datos>"
                                     "</BLOQUE_DATOS></OTRO>"),
                               "S")
                    .empty());
}

TEST(ExchangeDocument, GuardCountsOnlyDirectDatoChildren)
{
    const auto records = sectionRecords(parse(twoSections), "MATERIAS");
    // The first record has two direct dato children and passes. The second has one, because the
    // dato inside <otro> is not a direct child, so it fails.
    EXPECT_TRUE(records[0].passesGuard());
    EXPECT_EQ(records[1].datoCount(), 1u);
    EXPECT_FALSE(records[1].passesGuard());
    // A position past the last direct dato reads as empty, not as the nested one.
    EXPECT_EQ(records[1].value(1), u"");
    EXPECT_EQ(records[1].value(7), u"");
}

TEST(ExchangeDocument, NameTestReadsTheFirstAttributeValueFromCharacterTwenty)
{
    // Offset 19 is where the value of a nombre_dato attribute written first begins: the 19
    // characters before it are the opening <dato nombre_dato=".
    const XmlDocument document = parse(R"(<SERVICIO><BLOQUE_DATOS><grupo_datos seq="MATERIAS"><grupo_datos>
        <dato nombre_dato="X_MATERIAOMG">123</dato>
        <dato nombre_dato="D_MATERIAC_LARGO">Lengua</dato>
        <dato otro="1" nombre_dato="X_MATERIAOMG">7</dato>
        <dato nombre_dato="X_MATERIA">7</dato>
      </grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>)");
    const auto record = sectionRecords(document, "MATERIAS").at(0);
    // carriesName is a prefix test at that offset, so "D_MATERIAC_LARGO" carries D_MATERIAC.
    EXPECT_TRUE(record.carriesName(0, "X_MATERIAOMG"));
    EXPECT_FALSE(record.carriesName(0, "D_MATERIAC"));
    EXPECT_TRUE(record.carriesName(1, "D_MATERIAC"));
    // With otro written first, offset 19 falls inside the other attribute, so the name is not
    // seen. X_MATERIA followed by the closing quote is not X_MATERIAOMG, and position 9 is past
    // the last dato.
    EXPECT_FALSE(record.carriesName(2, "X_MATERIAOMG"));
    EXPECT_FALSE(record.carriesName(3, "X_MATERIAOMG"));
    EXPECT_FALSE(record.carriesName(9, "X_MATERIAOMG"));
}

// The name test reads the value of nombre_dato without making the markup
// when the markup would hold it as it stands; whatever a dato looks like,
// the answer is the markup's.
TEST(ExchangeDocument, NameTestAgreesWithTheMarkupWhateverTheDatoLooksLike)
{
    // These datos vary quoting, spacing, empty elements, character and entity references,
    // namespaces and attribute names. Two of them put a name at offset 19 through their text
    // alone.
    const std::vector<std::string> datos = {
        R"(<dato nombre_dato="X_MATERIAOMG">1</dato>)",
        R"(<dato nombre_dato='X_MATERIAOMG_LARGO' otro="2">1</dato>)",
        R"(<dato   nombre_dato = "X_MATERIAOMG" />)",
        R"(<dato nombre_dato="X_MATERIA">OMG</dato>)",
        R"(<dato nombre_dato="X_MATERIA"/>)",
        R"(<dato nombre_dato="">X_MATERIAOMG</dato>)",
        R"(<dato nombre_dato="X&amp;MATERIAOMG">1</dato>)",
        R"(<dato nombre_dato="&#88;_MATERIAOMG">1</dato>)",
        R"(<dato nombre_dato="X_MATERIAOMG&#10;">1</dato>)",
        R"(<dato nombre_dato="Ñ_MATERIAOMG">1</dato>)",
        R"(<dato xmlns:p="urn:p" nombre_dato="X_MATERIAOMG">1</dato>)",
        R"(<dato p:nombre_dato="X_MATERIAOMG" xmlns:p="urn:p">1</dato>)",
        R"(<dato nombre="D_MATERIAC">1</dato>)",
        R"(<dato>0123456789abcX_MATERIAOMG</dato>)",
        R"(<dato>0123456789abcD_MATERIAC</dato>)",
    };
    std::string body;
    for (const std::string& dato : datos)
        body += dato;
    const XmlDocument document = parse("<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"S\"><grupo_datos>" + body +
                                       "</grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>");
    const ExchangeRecord record = sectionRecords(document, "S").at(0);
    ASSERT_EQ(record.datoCount(), datos.size());
    const std::vector<XmlNode> elements = record.element().children("dato");
    // For each dato the expected answer is the markup's own: whether its serialised text, trimmed,
    // holds the name at offset 19. Markup shorter than 19 characters carries nothing.
    for (std::size_t position = 0; position < datos.size(); ++position) {
        const std::u16string markup = AllTrim(elements[position].markup());
        for (const std::string_view name : {"X_MATERIAOMG", "D_MATERIAC"}) {
            const bool expected =
                markup.size() >= 19 && std::u16string_view(markup).substr(19, name.size()) ==
                                           std::u16string(name.begin(), name.end());
            EXPECT_EQ(record.carriesName(position, name), expected)
                << datos[position] << " " << std::string(name);
        }
    }
    // Spot checks: a single-quoted value holding a longer name, a value followed by text that
    // would complete the name, and text content that lands the name at offset 19.
    EXPECT_TRUE(record.carriesName(1, "X_MATERIAOMG"));
    EXPECT_FALSE(record.carriesName(3, "X_MATERIAOMG"));
    EXPECT_TRUE(record.carriesName(13, "X_MATERIAOMG"));
}

// The export reads dato names only in MATERIAS, of a record's second and
// third dato: elsewhere a dato is built without its attributes, and nothing
// else changes.
TEST(ExchangeDocument, DatoNamesAreKeptOnlyInTheSectionsThatReadThem)
{
    // A MATERIAS record with three named datos, and an EMPLEADOS record whose datos carry
    // attributes and whose <otro> child holds a nested dato.
    const std::string text = R"(<SERVICIO modulo="M"><BLOQUE_DATOS>
      <grupo_datos seq="MATERIAS"><grupo_datos n="1">
        <dato nombre_dato="X_OFERTAMATRIG">6001</dato><dato nombre_dato="X_MATERIAOMG">70001</dato>
        <dato nombre_dato="D_MATERIAC">Lengua</dato></grupo_datos></grupo_datos>
      <grupo_datos seq="EMPLEADOS"><grupo_datos n="2">
        <dato nombre_dato="X_EMPLEADO">40001</dato><dato nombre_dato="N" otro="x"> Ana </dato>
        <otro a="b"><dato nombre_dato="anidado">7</dato></otro></grupo_datos></grupo_datos>
    </BLOQUE_DATOS></SERVICIO>)";
    const XmlDocument whole = parse(text);
    // keepingDatoNamesIn keeps dato attributes only in MATERIAS, and there only at positions 1 and
    // 2.
    const XmlDocument read =
        XmlDocument::parseText(text, "prueba.xml", {true, {}, keepingDatoNamesIn({"MATERIAS"}, {1, 2}), {}});
    for (const char* seq : {"MATERIAS", "EMPLEADOS"}) {
        const auto expected = sectionRecords(whole, seq);
        const auto records = sectionRecords(read, seq);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].element().attribute("n"), expected[0].element().attribute("n"));
        // Values never change. A name survives only where the section is MATERIAS and the position
        // is 1 or 2, and there it matches the full parse.
        for (std::size_t position = 0; position < 3; ++position) {
            EXPECT_EQ(records[0].untrimmedValue(position), expected[0].untrimmedValue(position));
            for (const char* name : {"X_MATERIAOMG", "D_MATERIAC", "X_EMPLEADO"})
                EXPECT_EQ(records[0].carriesName(position, name),
                          std::string_view(seq) == "MATERIAS" && position > 0 &&
                              expected[0].carriesName(position, name));
        }
    }
    const XmlNode subject = sectionRecords(read, "MATERIAS")[0].element();
    EXPECT_TRUE(sectionRecords(read, "MATERIAS")[0].carriesName(1, "X_MATERIAOMG"));
    // Position 0 lost its attribute while the later datos kept theirs.
    EXPECT_EQ(subject.children("dato").at(0).attributeCount(), 0u);
    EXPECT_EQ(subject.children("dato").at(2).attribute("nombre_dato"), u"D_MATERIAC");
    // In EMPLEADOS every dato loses its attributes, including the one nested in <otro>, while
    // <otro> itself and the root keep theirs.
    const XmlNode employee = sectionRecords(read, "EMPLEADOS")[0].element();
    for (const XmlNode& dato : employee.children("dato"))
        EXPECT_EQ(dato.attributeCount(), 0u);
    EXPECT_EQ(employee.children("otro").at(0).attribute("a"), u"b");
    EXPECT_EQ(employee.children("otro").at(0).children("dato").at(0).attributeCount(), 0u);
    EXPECT_EQ(read.root().attribute("modulo"), u"M");
}

// Records taken as the document is read are those sectionRecords gives, in
// its order, and only they leave the tree.
TEST(ExchangeDocument, SectionRecordsTakenWhileReadingAreThoseOfTheSection)
{
    // Three MATERIAS sections: two directly in BLOQUE_DATOS and one under <otro>, which yields no
    // records. The first record holds a nested grupo_datos with its own dato, and a prefixed
    // x:grupo_datos follows the third.
    const std::string text = R"(<SERVICIO><BLOQUE_DATOS>
      <grupo_datos seq="MATERIAS"><grupo_datos><dato>1</dato><grupo_datos><dato>dentro</dato></grupo_datos></grupo_datos>
        <grupo_datos><dato> 2 </dato><dato>b</dato></grupo_datos></grupo_datos>
      <grupo_datos seq="EMPLEADOS"><grupo_datos><dato>e</dato></grupo_datos></grupo_datos>
      <grupo_datos seq="MATERIAS"><grupo_datos><dato>3</dato></grupo_datos><x:grupo_datos xmlns:x="u"/></grupo_datos>
      <otro><grupo_datos seq="MATERIAS"><grupo_datos><dato>fuera</dato></grupo_datos></grupo_datos></otro>
    </BLOQUE_DATOS></SERVICIO>)";
    const XmlDocument whole = parse(text);
    std::vector<std::u16string> taken;
    // takingSectionRecords hands each MATERIAS record to the callback during the parse. The key
    // joins the trimmed first value and the dato count as one digit, which works because no record
    // here has ten datos: "1/1", "2/2", "3/1".
    const XmlDocument read = XmlDocument::parseText(
        text, "prueba.xml",
        {true, {}, {}, takingSectionRecords("MATERIAS", [&](const ExchangeRecord& record) {
             taken.push_back(record.value(0) + u"/" + std::u16string(1, u'0' + record.datoCount()));
         })});
    std::vector<std::u16string> expected;
    for (const ExchangeRecord& record : sectionRecords(whole, "MATERIAS"))
        expected.push_back(record.value(0) + u"/" + std::u16string(1, u'0' + record.datoCount()));
    // The taken records match sectionRecords of the full parse, in order, and are gone from the
    // tree. No MATERIAS records remain, EMPLEADOS is untouched, and the section under <otro> stays
    // in the serialised text.
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_TRUE(sectionRecords(read, "MATERIAS").empty());
    EXPECT_EQ(sectionRecords(read, "EMPLEADOS").at(0).value(0), u"e");
    EXPECT_NE(read.serialise().find("fuera"), std::string::npos);

    // What the reader throws ends the reading, and is what the caller sees.
    EXPECT_THROW(XmlDocument::parseText(
                     text, "prueba.xml",
                     {true,
                      {},
                      {},
                      takingSectionRecords("MATERIAS", [](const ExchangeRecord&) { throw Error("no"); })}),
                 Error);
}

TEST(ExchangeDocument, DocumentWithoutDataBlockOrNotWellFormed)
{
    // A root without BLOQUE_DATOS parses but has no data block.
    EXPECT_FALSE(hasDataBlock(parse("<SERVICIO><OTRO/></SERVICIO>")));
    try {
        parse("<SERVICIO>\n<BLOQUE_DATOS>\n</SERVICIO>");
        FAIL() << "a document that is not well-formed must be refused";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("prueba.xml"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("línea 3"), std::string::npos);
    }
    // A missing file is an Error, not an empty document.
    EXPECT_THROW(XmlDocument::parseFile("/no/existe.xml"), Error);
}

// Exchange documents declare no entities; a declared one is how a crafted
// document reads a local file or expands without end. The parse stops at the
// declaration, so nothing it names is read or expanded.
TEST(ExchangeDocument, DocumentsDeclaringEntitiesAreRefused)
{
    test::TemporaryDirectory directory;
    // The file exists so that a parser that did resolve the external entity would have content to
    // read.
    test::writeBytes(directory / "secreto.txt", "SECRETO");
    // A valid URL on both systems (file:///C:/... on Windows): libxml2 skips
    // a parameter entity whose URL does not parse without declaring it.
    const std::string file = (directory / "secreto.txt").generic_string();
    // A generic path that already starts with "/" gets no extra slash, and one like C:/... gets
    // one, so both give three slashes after file:.
    const std::string secret = "file://" + std::string(file.starts_with("/") ? "" : "/") + file;
    const std::string body = "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"S\"><grupo_datos><dato>&e;</dato>"
                             "<dato>b</dato></grupo_datos></grupo_datos></BLOQUE_DATOS></SERVICIO>";
    // Every case leaves &e; in the body defined, directly or after the external declarations, so
    // only the declaration itself can cause the refusal. The internal case shows that even a plain
    // replacement text is refused.
    const std::vector<std::pair<std::string, std::string>> declarations = {
        {"external entity", "<!ENTITY e SYSTEM \"" + secret + "\">"},
        {"parameter entity", "<!ENTITY % p SYSTEM \"" + secret + "\"> %p; <!ENTITY e \"x\">"},
        {"unparsed entity",
         "<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"" + secret + "\" NDATA n><!ENTITY e \"x\">"},
        {"internal entity", "<!ENTITY e \"texto\">"},
    };
    for (const auto& [description, declaration] : declarations) {
        try {
            parse("<?xml version=\"1.0\"?><!DOCTYPE SERVICIO [" + declaration + "]>" + body);
            ADD_FAILURE() << description << " was not refused";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("«prueba.xml» declara entidades"), std::string::npos)
                << description << ": " << error.what();
        }
    }
    // A document type without entity declarations is harmless.
    const XmlDocument plain = parse("<?xml version=\"1.0\"?><!DOCTYPE SERVICIO [<!ELEMENT SERVICIO ANY>]>"
                                    "<SERVICIO><BLOQUE_DATOS/></SERVICIO>");
    EXPECT_TRUE(hasDataBlock(plain));
}

// The parser compares each attribute of an element with every one before
// it; an element with tens of thousands would cost it minutes. An element
// with more than a few hundred is refused before the parser reads them; what
// only looks like attributes (in comments, instructions, CDATA sections,
// declarations, values) does not count.
TEST(ExchangeDocument, AnElementWithHundredsOfAttributesIsRefusedBeforeItIsParsed)
{
    const auto element = [](int attributes) {
        std::string text = "<grupo_datos";
        for (int index = 0; index < attributes; ++index)
            text +=
                (index % 2 ? " a" : "\n a") + std::to_string(index) + (index % 3 ? "=\"x>'\"" : "='y\">'");
        return text + "/>";
    };
    // 300 would exceed the limit, but this crowd is placed only where attributes do not count: a
    // comment, a processing instruction and a CDATA section.
    const std::string crowd = element(300);
    // The internal subset adds an ATTLIST default, a comment and an instruction that hold quotes,
    // '[' and '>'. BLOQUE_DATOS has a quoted value containing '>'. The attribute count must skip
    // all of these.
    const auto document = [&](const std::string& inside) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE SERVICIO [<!ATTLIST SERVICIO v CDATA \"a> 'b'\">"
               "<!-- \" [ > --><?p \" ?>]>\n<SERVICIO>\n<!-- " +
               crowd + " -->\n<?pi " + crowd + " ?>\n<![CDATA[" + crowd + "]]>\n<BLOQUE_DATOS v=\"'>'\">" +
               inside + "</BLOQUE_DATOS>\n</SERVICIO>";
    };
    // 256 attributes is the limit and still parses.
    EXPECT_TRUE(hasDataBlock(parse(document(element(256)))));
    // The 257th attribute begins the 130th line of the element.
    const std::string start = document("");
    // The newlines before the insertion point, plus one, give the line the element begins on; 129
    // more reach attribute 257.
    const auto line =
        std::count(start.begin(), start.begin() + start.find("</BLOQUE_DATOS>"), '\n') + 1 + 129;
    // Just over the limit and far over it give the same message with the same line.
    for (const int attributes : {257, 50000}) {
        try {
            parse(document(element(attributes)));
            ADD_FAILURE() << attributes << " attributes were read";
        } catch (const Error& error) {
            EXPECT_EQ(
                std::string(error.what()),
                "El archivo «prueba.xml» tiene un elemento con más de 256 atributos (línea " +
                    std::to_string(line) +
                    "): no es un documento de intercambio de Raíces, cuyos elementos tienen unos pocos. No "
                    "se ha leído.");
        }
    }
}

TEST(ExchangeDocument, OutputEnvelopeKeepsWhatStandsOutsideTheRoot)
{
    test::TemporaryDirectory directory;
    // An ISO-8859-1 document with comments before and after the root; its own seq="S" section must
    // not reach the output.
    XmlDocument document =
        parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Ra\xED"
              "ces -->\n"
              "<SERVICIO modulo=\"X\"><BLOQUE_DATOS><grupo_datos seq=\"S\"/></BLOQUE_DATOS>"
              "</SERVICIO>\n<!-- fin -->");
    // The writer takes the date text for the root and the output path; the input document supplies
    // the declaration and the surrounding comments.
    ExchangeWriter writer(document, u"10/12/2026 9:05:00", directory / "salida.xml");
    Markup markup;
    markup.open("grupo_datos");
    markup.attribute("seq", u"ANNO_ACADEMICO");
    markup.dato("C_ANNO", u"2026");
    markup.close("grupo_datos");
    markup.open("grupo_datos");
    markup.attribute("seq", u"HORARIOS_REGULARES");
    // Integer attributes and datos are written as decimal text.
    markup.attribute("registros", 2);
    markup.dato("N", 42);
    markup.dato("T", u"Lengua & Literatura <1º> €");
    markup.dato("V", u"");
    markup.close("grupo_datos");
    markup.open("grupo_datos");
    markup.attribute("seq", u"VACIO");
    markup.close("grupo_datos");
    writer.write(markup);
    writer.finish();
    // The declaration and both comments are kept byte for byte, and the root's attributes are
    // replaced by fixed ones plus the given date. Markup characters are escaped, º is the single
    // ISO-8859-1 byte, and € is a character reference because ISO-8859-1 lacks it. The empty dato
    // and the empty section are closed as empty tags, and a newline follows the last comment.
    EXPECT_EQ(
        test::readBytes(directory / "salida.xml"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Ra\xED"
        "ces -->\n"
        "<SERVICIO modulo=\"HORARIOS\" tipo=\"I\" autor=\"VELMORA\" fecha=\"10/12/2026 9:05:00\">"
        "<BLOQUE_DATOS><grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2026</dato>"
        "</grupo_datos><grupo_datos seq=\"HORARIOS_REGULARES\" registros=\"2\">"
        "<dato nombre_dato=\"N\">42</dato><dato nombre_dato=\"T\">Lengua &amp; Literatura &lt;1\xBA&gt; "
        "&#8364;</dato><dato nombre_dato=\"V\"/></grupo_datos><grupo_datos seq=\"VACIO\"/>"
        "</BLOQUE_DATOS></SERVICIO>\n<!-- fin -->\n");
}

TEST(ExchangeDocument, SavedDocumentReadsBackAndReplacesTheFile)
{
    test::TemporaryDirectory directory;
    XmlDocument document = parse("<SERVICIO><BLOQUE_DATOS/></SERVICIO>");
    // replaceEnvelope returns the element that new sections go under.
    XmlNode group = replaceEnvelope(document, u"f").appendElement("grupo_datos");
    group.setAttribute("seq", u"S");
    group.appendElement("dato").setText(u"Música & <más>");
    const auto path = directory / "salida.xml";
    // An existing file is written first, so the save is seen to replace it.
    test::writeBytes(path, "anterior");
    document.save(path);
    const XmlDocument reread = XmlDocument::parseFile(path);
    EXPECT_EQ(reread.root().attribute("autor"), u"VELMORA");
    XmlNode section = reread.selectSingle("/SERVICIO/BLOQUE_DATOS/grupo_datos");
    ASSERT_TRUE(section);
    // The text with & and < reads back unchanged after the save escapes it.
    EXPECT_EQ(ExchangeRecord(section).value(0), u"Música & <más>");
    EXPECT_EQ(section.attributeName(0), "seq");
    // Attributes can also be read and changed by index; seq is the first.
    section.setAttributeValue(0, u"T");
    EXPECT_EQ(section.attribute("seq"), u"T");
}

// On Windows libxml2 has no iconv: the program gives it the encodings a
// declaration may name. A document reads the same in each, under the names
// iconv knows too, and a byte its encoding leaves undefined is refused, as
// on Linux.
TEST(ExchangeDocument, EveryDeclaredEncodingReadsAndWritesAlike)
{
    struct Case {
        std::string encoding;
        std::string value; // in that encoding
        std::u16string text;
    };
    // Each value is raw bytes in the declared encoding, including € where the encoding has it, and
    // each alias must give the same text.
    const std::vector<Case> cases = {
        {"windows-1252", "\x80 A\xF1o \x8A", u"€ Año Š"}, {"CP1252", "\x80", u"€"},
        {"ISO-8859-1", "A\xF1o \xA4", u"Año ¤"},          {"latin1", "A\xF1o", u"Año"},
        {"ISO-8859-15", "\xA4 A\xF1o", u"€ Año"},         {"UTF-8", "\xE2\x82\xAC A\xC3\xB1o", u"€ Año"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.encoding);
        const std::string bytes = "<?xml version=\"1.0\" encoding=\"" + testCase.encoding +
                                  "\"?>\n<SERVICIO>" + testCase.value + "</SERVICIO>\n";
        const XmlDocument document = parse(bytes);
        EXPECT_EQ(document.root().text(), testCase.text);
        // Serialising gives back the exact input bytes, declaration and final newline included.
        EXPECT_EQ(document.serialise(), bytes);
    }
    // UTF-16 by its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit :
         std::u16string(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><SERVICIO>Año</SERVICIO>")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(parse(utf16).root().text(), u"Año");
    // Byte 0x81 has no character in Windows-1252, so the parse fails.
    EXPECT_THROW(parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><SERVICIO>\x81</SERVICIO>"), Error);
}
