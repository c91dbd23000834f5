#pragma once

#include <string>
#include <string_view>

// A report page being written: one HTML file in UTF-8 that needs nothing
// beside it (its style inside, no script, no image), readable on a screen
// and printable on A4 from any browser. Its markup is also well-formed XML,
// so that a program can read back what it shows.
namespace pasavel {

class HtmlPage {
  public:
    // Starts the page: its head with the style, and its title as heading.
    explicit HtmlPage(std::u16string_view title);

    // Markup of the program's own, written as it stands: never a value read
    // from a file.
    HtmlPage& markup(std::string_view markup);
    // A value, escaped: "&", "<", ">" and both quotes become references, and
    // what HTML and XML cannot carry (control characters, lone surrogates,
    // noncharacters) becomes U+FFFD. Fit for content and attribute values.
    HtmlPage& text(std::u16string_view text);
    HtmlPage& text(const char16_t* text) { return this->text(std::u16string_view(text)); }
    HtmlPage& number(long long number);

    // <tag class="cls">text</tag>, the class left out when empty.
    HtmlPage& element(std::string_view tag, std::u16string_view text, std::string_view cls = {});

    // Ends the page and hands it over.
    std::string finish();

  private:
    std::string m_page;
};

// The text escaped as HtmlPage::text writes it.
std::string escapedHtml(std::u16string_view text);

} // namespace pasavel
