#include "app/RunSummary.h"

#include "base/Unicode.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"

#include <cstdio>

namespace pasavel {

void appendToRunLog(const std::filesystem::path& logFile, std::string_view direction,
                    const std::filesystem::path& chosen, const std::vector<std::u16string>& summary)
{
    if (logFile.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(logFile.parent_path(), error);
    std::FILE* log = openFile(logFile, "ab");
    if (log == nullptr)
        return;
    std::string text = localTimestamp() + " " + std::string(direction) + " «" + chosen.string() + "»\n";
    for (const std::u16string& line : summary)
        text += "  " + toUtf8(line) + "\n";
    text += "  Proceso finalizado\n";
    std::fwrite(text.data(), 1, text.size(), log);
    std::fclose(log);
}

} // namespace pasavel
