/*
 * Writes the HTML pieces that the report pages share onto an HtmlPage. Each function appends its
 * markup where the page currently ends, so the caller's order of calls sets the page's layout.
 * Captions and values go through text(), element() or number(). Fixed tags and the anchors handed
 * in go through markup() as given.
 */
#include "report/ReportParts.h"

#include "base/Numbers.h"
#include "base/Unicode.h"

namespace pasavel::report {

void writeHeading(HtmlPage& page, std::u16string_view title, const std::vector<Fact>& facts)
{
    page.markup("<header>\n").element("h1", title).markup("\n<dl>\n");
    for (const Fact& fact : facts) {
        page.element("dt", fact.label).element("dd", fact.value).markup("\n");
    }
    page.markup("</dl>\n</header>\n");
}

void writeContents(HtmlPage& page, const std::vector<Link>& links)
{
    page.markup("<nav><ul>\n");
    for (const Link& link : links) {
        page.markup("<li><a href=\"#")
            .markup(link.anchor)
            .markup("\">")
            .text(link.caption)
            .markup("</a></li>\n");
    }
    page.markup("</ul></nav>\n");
}

void writeFigures(HtmlPage& page, const std::vector<Figure>& figures)
{
    page.markup("<div class=\"cifras\">\n");
    for (const Figure& figure : figures) {
        page.markup(figure.alert ? "<div class=\"cifra alerta\"><b>" : "<div class=\"cifra\"><b>")
            .number(figure.value)
            .markup("</b>")
            .text(figure.caption)
            .markup("</div>\n");
    }
    page.markup("</div>\n");
}

void writeSectionHeading(HtmlPage& page, std::string_view anchor, std::u16string_view title)
{
    page.markup("<h2 id=\"").markup(anchor).markup("\">").text(title).markup("</h2>\n");
}

// With no notes, the first line of noteLines(notes) is the whole section. Otherwise each kind with
// a nonzero count gets a titled list of its kept examples.
void writeWarnings(HtmlPage& page, const RunNotes& notes)
{
    writeSectionHeading(page, "avisos", u"Avisos");
    // Relies on noteLines returning at least one line for empty notes, since front() needs a
    // non-empty result.
    if (notes.empty()) {
        page.markup("<div class=\"avisos sin-avisos\">")
            .text(fromUtf8(noteLines(notes).front()))
            .markup("</div>\n");
        return;
    }
    page.markup("<div class=\"avisos\">\n");
    // Casting each index to NoteKind relies on the kinds being numbered from 0 to noteKindCount -
    // 1, and it fixes the order of the kinds on the page.
    for (std::size_t index = 0; index < noteKindCount; ++index) {
        const auto kind = static_cast<NoteKind>(index);
        const std::size_t count = notes.count(kind);
        if (count == 0)
            continue;
        page.markup("<h3>")
            .text(fromUtf8(noteKindTitle(kind)))
            .markup(" <small>(")
            .number(static_cast<long long>(count))
            .markup(")</small></h3>\n<ul>\n");
        for (const Note& example : notes.examples(kind))
            page.element("li", fromUtf8(noteExampleText(example))).markup("\n");
        // The kept examples can be fewer than the count. For example, a count of 12 with 5
        // examples ends the list with the item "y 7 más".
        if (count > notes.examples(kind).size()) {
            page.markup("<li class=\"mas\">")
                .text(u"y " + decimalText(static_cast<long long>(count - notes.examples(kind).size())) +
                      u" más")
                .markup("</li>\n");
        }
        page.markup("</ul>\n");
    }
    page.markup("</div>\n");
}

// Day 1 maps to names[0] ("Lunes") and day 7 to "Domingo". Any other value, such as 0 or 8,
// becomes "Día 0" or "Día 8" instead of indexing outside the array.
std::u16string dayName(long long day)
{
    static constexpr std::u16string_view names[] = {u"Lunes",   u"Martes", u"Miércoles", u"Jueves",
                                                    u"Viernes", u"Sábado", u"Domingo"};
    if (day >= 1 && day <= 7)
        return std::u16string(names[day - 1]);
    return u"Día " + decimalText(day);
}

} // namespace pasavel::report
