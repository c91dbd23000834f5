#include "app/RunSummary.h"

#include "base/RunNotes.h"
#include "base/Unicode.h"
#include "formats/DisplayText.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/PathText.h"

namespace pasavel {

std::vector<std::u16string> noteSection(const RunNotes& notes)
{
    std::vector<std::u16string> lines = {u"Avisos:"};
    for (const std::string& line : noteLines(notes))
        lines.push_back(fromUtf8(line));
    return lines;
}

std::optional<std::u16string> appendToRunLog(const std::filesystem::path& logFile, std::string_view direction,
                                             const std::filesystem::path& chosen,
                                             const std::vector<std::u16string>& summary)
{
    if (logFile.empty())
        return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(logFile.parent_path(), error);
    // Every line of the record starts with its date or with blanks: a line
    // break or an escape sequence in a file's name must not make another.
    const auto line = [](std::string_view text) { return printableText(text, u'?'); };
    std::string text =
        localTimestamp() + " " + std::string(direction) + " «" + line(pathToUtf8(chosen)) + "»\n";
    for (const std::u16string& summaryLine : summary)
        text += "  " + line(toUtf8(summaryLine)) + "\n";
    text += "  Proceso finalizado\n";
    if (const std::optional<std::string> problem = appendToRegularFile(logFile, text))
        return u"Este traspaso no se ha anotado en el registro de traspasos: " + fromUtf8(*problem);
    return std::nullopt;
}

} // namespace pasavel
