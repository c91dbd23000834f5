/*
 * Writes report pages as one growing UTF-8 string. The constructor writes the doctype, the head
 * with its inline style and the escaped title; each later call appends markup, escaped text, a
 * number or a whole element, in call order. finish closes body and html and moves the string out.
 * Every value goes through appendEscaped, which also backs escapedHtml for text used outside a
 * page. Nothing checks that elements nest, so callers must balance their own tags.
 */
#include "report/HtmlPage.h"

#include "base/Unicode.h"

namespace pasavel {

namespace {

// The look of every report: a printed A4 page, the week grids each kept on
// one page, the list tables' headings repeated on every page, the warnings
// standing out. Markup inside <style> must stay free of "<" and "&", so
// that the page is well-formed XML too.
constexpr std::string_view pageStyle = R"(
@page { size: A4; margin: 12mm 11mm 14mm; }
* { box-sizing: border-box; }
html { background: #e9edf3; }
body { font: 10pt/1.35 "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; color: #1f2933;
  background: #fff; max-width: 200mm; margin: 0 auto; padding: 9mm 10mm 14mm;
  -webkit-print-color-adjust: exact; print-color-adjust: exact; }
header { border-bottom: 3px solid #f0b43c; padding-bottom: 3mm; margin-bottom: 4mm; }
h1 { font-size: 19pt; margin: 0 0 2.5mm; color: #1c3d6e; }
header dl { display: grid; grid-template-columns: max-content 1fr; gap: 0.6mm 4mm; margin: 0; font-size: 9pt; }
header dt { color: #52606d; }
header dd { margin: 0; overflow-wrap: anywhere; }
h2 { font-size: 14pt; color: #1c3d6e; border-bottom: 1px solid #c9d3e0; padding-bottom: 1mm;
  margin: 8mm 0 3mm; break-after: avoid; page-break-after: avoid; }
h3 { font-size: 10.5pt; margin: 0 0 1.5mm; break-after: avoid; page-break-after: avoid; }
h3 small { font-weight: normal; color: #52606d; }
p { margin: 1.5mm 0; }
nav ul { list-style: none; display: flex; flex-wrap: wrap; gap: 2mm; padding: 0; margin: 3mm 0; }
nav a { display: inline-block; padding: 1mm 3mm; border: 1px solid #c9d3e0; border-radius: 3mm;
  color: #1c3d6e; text-decoration: none; font-size: 9pt; }
.cifras { display: flex; flex-wrap: wrap; gap: 3mm; margin: 3mm 0; }
.cifra { flex: 1 1 0; border: 1px solid #c9d3e0; border-radius: 2mm; padding: 2mm 3mm; min-width: 26mm; font-size: 9pt;
  color: #52606d; }
.cifra b { display: block; font-size: 15pt; color: #1c3d6e; }
.cifra.alerta { border-color: #e8a33d; background: #fff6e8; }
.cifra.alerta b { color: #b35c00; }
.avisos { border: 1px solid #e8a33d; border-left: 6px solid #d9822b; background: #fff6e8; border-radius: 1.5mm;
  padding: 3mm 4mm; margin: 3mm 0; }
.avisos h3 { color: #8a4b00; margin-top: 2mm; }
.avisos h3:first-child { margin-top: 0; }
.avisos ul { margin: 0.5mm 0 2mm; padding-left: 5mm; font-size: 9pt; }
.avisos.sin-avisos { border-color: #9fd3b0; border-left-color: #3c9d5d; background: #eef9f1; color: #1e5631; }
.mas { color: #52606d; font-style: italic; }
table { border-collapse: collapse; width: 100%; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.lista { font-size: 8.5pt; margin-bottom: 3mm; }
table.lista th { background: #1c3d6e; color: #fff; text-align: left; padding: 1mm 2mm; font-weight: bold; }
table.lista td { border-bottom: 1px solid #dde3ea; padding: 0.8mm 2mm; vertical-align: top; overflow-wrap: anywhere; }
table.lista tr:nth-child(even) td { background: #f4f6f9; }
table.lista td.numero { text-align: right; }
table.lista td.codigo { font-weight: bold; white-space: nowrap; }
.falta { color: #b3261e; font-weight: bold; }
.semana-caja { break-inside: avoid; page-break-inside: avoid; margin: 0 0 6mm; }
table.semana { table-layout: fixed; font-size: 7.5pt; }
table.semana th { background: #e4eaf2; border: 1px solid #b8c4d3; padding: 0.8mm; font-size: 8pt; }
table.semana th.tramo { width: 21mm; text-align: left; font-weight: normal; }
table.semana th.tramo b { display: block; }
table.semana td { border: 1px solid #b8c4d3; padding: 0.5mm; vertical-align: top; height: 9mm; }
table.semana tr.marco th { background: #f7e3b0; text-align: left; }
table.semana tr.sin-tramo th, table.semana tr.sin-tramo td { background: #fdf3f2; }
.h { background: #e6effb; border-left: 2.5px solid #3d6fb6; border-radius: 1mm; padding: 0.4mm 1mm;
  margin-bottom: 0.5mm; overflow-wrap: anywhere; }
.h b { display: block; }
.h span { display: block; color: #3e4c59; }
.h.nr { background: #f0e9fa; border-left-color: #7d4cb6; }
.h.fuera { background: #fdecea; border: 1px dashed #c0392b; border-left: 2.5px solid #c0392b; color: #8f1d12; }
.h.fuera span { color: #8f1d12; }
.leyenda { font-size: 8.5pt; color: #52606d; margin: 2mm 0 4mm; }
.leyenda .h { display: inline-block; margin-right: 3mm; }
.vacio { color: #7b8794; font-style: italic; }
@media print {
  html { background: none; }
  body { max-width: none; padding: 0; }
  nav { display: none; }
  a { color: inherit; text-decoration: none; }
}
)";

// The last test catches every code point whose low 16 bits are FFFE or FFFF, the last two of each
// plane. For 0x2FFFF, 0x2FFFF & 0xFFFE is 0xFFFE, so it is forbidden; for 0xFFFD the mask gives
// 0xFFFC, so it passes.
bool isForbiddenInMarkup(char32_t codePoint)
{
    // What XML 1.0 cannot carry, and what HTML names a parse error.
    if (codePoint < 0x20)
        return codePoint != u'\t' && codePoint != u'\n' && codePoint != u'\r';
    if (codePoint >= 0x7F && codePoint <= 0x9F)
        return true;
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

// Works code point by code point, so a character outside the BMP arrives as one value and is
// written as one four-byte UTF-8 sequence. The apostrophe becomes the numeric &#39;, which HTML
// and XML both read. Any other code point is written as UTF-8, or as replacementCharacter when
// isForbiddenInMarkup rejects it.
void appendEscaped(std::string& page, std::u16string_view text)
{
    forEachCodePoint(text, [&](char32_t codePoint) {
        switch (codePoint) {
        case U'&':
            page += "&amp;";
            return;
        case U'<':
            page += "&lt;";
            return;
        case U'>':
            page += "&gt;";
            return;
        case U'"':
            page += "&quot;";
            return;
        case U'\'':
            page += "&#39;";
            return;
        default:
            appendUtf8(page, isForbiddenInMarkup(codePoint) ? replacementCharacter : codePoint);
        }
    });
}

} // namespace

// Builds a fresh string, so it can be used for text that goes into markup written through
// HtmlPage::markup.
std::string escapedHtml(std::u16string_view text)
{
    std::string escaped;
    appendEscaped(escaped, text);
    return escaped;
}

HtmlPage::HtmlPage(std::u16string_view title)
{
    // Reserves 64 KiB up front so that ordinary pages grow without repeated reallocation; larger
    // pages still grow as needed.
    m_page.reserve(64 * 1024);
    // The meta elements end in "/>" so that the head stays well-formed XML.
    m_page += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\"/>\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    appendEscaped(m_page, title);
    m_page += "</title>\n<style>";
    m_page += pageStyle;
    m_page += "</style>\n</head>\n<body>\n";
}

// Appended unescaped, so only the program's own literals belong here.
HtmlPage& HtmlPage::markup(std::string_view markup)
{
    m_page += markup;
    return *this;
}

HtmlPage& HtmlPage::text(std::u16string_view text)
{
    appendEscaped(m_page, text);
    return *this;
}

// std::to_string gives plain digits, with a leading '-' for negatives, so no escaping is needed.
HtmlPage& HtmlPage::number(long long number)
{
    m_page += std::to_string(number);
    return *this;
}

// tag and cls are written unescaped and must be the program's own literals; only text is escaped.
// An empty text gives an open-and-close pair such as <td></td>, never a self-closed tag.
HtmlPage& HtmlPage::element(std::string_view tag, std::u16string_view text, std::string_view cls)
{
    m_page += '<';
    m_page += tag;
    if (!cls.empty()) {
        m_page += " class=\"";
        m_page += cls;
        m_page += '"';
    }
    m_page += '>';
    appendEscaped(m_page, text);
    m_page += "</";
    m_page += tag;
    m_page += '>';
    return *this;
}

// m_page is moved from, so afterwards the page holds an unspecified string and should receive no
// further calls.
std::string HtmlPage::finish()
{
    m_page += "</body>\n</html>\n";
    return std::move(m_page);
}

} // namespace pasavel
