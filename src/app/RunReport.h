#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The report page of a completed run, made only when someone asks for it:
// the window's "Ver informe" writes it beside the chosen document and opens
// it in the browser; the batch runner writes it where --informe says.
namespace pasavel {

struct PendingReport {
    // Where the window writes it: beside the chosen document.
    std::filesystem::path page;
    // Makes the page; throws Error when a table it reads cannot be read.
    std::function<std::string()> make;
};

// NOMBRE-informe-exportacion.html and NOMBRE-informe-importacion.html beside
// the chosen document, NOMBRE being its name without its extension.
std::filesystem::path exportReportPath(const std::filesystem::path& chosen);
std::filesystem::path importReportPath(const std::filesystem::path& chosen);

// Makes the page and writes it at target, replacing an earlier one only
// once complete. What to tell the user when it could not, or nothing.
std::optional<std::u16string> writeReport(const std::filesystem::path& target, const PendingReport& report);

// What the user is told when no browser opened the written page: where it is.
std::u16string reportNotOpenedMessage(const std::filesystem::path& page);

} // namespace pasavel
