#pragma once

#include "base/RunNotes.h"
#include "report/HtmlPage.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What both reports have: the heading that says which run it was, the
// figures at a glance, the warnings, and the tables read from the working
// folder.
namespace pasavel {

// What the page's heading says of the run.
struct ReportFacts {
    std::filesystem::path chosenFile;    // the document the user chose
    std::filesystem::path writtenFile;   // what the run wrote beside it
    std::filesystem::path workingFolder; // \VTEMP
    std::u16string dateTime;             // when the run ended, as the user's locale writes it
};

namespace report {

struct Fact {
    std::u16string_view label;
    std::u16string value;
};
void writeHeading(HtmlPage& page, std::u16string_view title, const std::vector<Fact>& facts);

// The links to the page's sections: anchor and caption.
struct Link {
    std::string_view anchor;
    std::u16string_view caption;
};
void writeContents(HtmlPage& page, const std::vector<Link>& links);

// A figure at a glance; an alert stands out.
struct Figure {
    long long value;
    std::u16string_view caption;
    bool alert = false;
};
void writeFigures(HtmlPage& page, const std::vector<Figure>& figures);

// Each kind of note that happened with its count and its first examples;
// a single line when nothing did.
void writeWarnings(HtmlPage& page, const RunNotes& notes);

// A heading of the page's own sections, with its anchor.
void writeSectionHeading(HtmlPage& page, std::string_view anchor, std::u16string_view title);

// The name of day 1 to 7 of Velmora's week ("Lunes"); "Día N" otherwise.
std::u16string dayName(long long day);

} // namespace report

} // namespace pasavel
