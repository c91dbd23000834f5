#include "import/ImportSummary.h"

#include "base/Numbers.h"
#include "base/Unicode.h"

namespace pasavel {

namespace {

std::u16string quoted(const std::filesystem::path& path)
{
    return u"«" + fromUtf8(path.string()) + u"»";
}

} // namespace

std::vector<std::u16string> importSummary(const std::filesystem::path& output,
                                          const Importacion::Summary& summary)
{
    const auto count = [](long long number) { return decimalText(number); };
    std::vector<std::u16string> lines = {
        u"Documento para Raíces: " + quoted(output),
        u"Profesores con horario: " + count(summary.teachers),
        u"Horas de horario regular: " + count(summary.regularEntries),
        u"Horas de actividades no regulares: " + count(summary.nonRegularEntries),
        u"Horas que no se han pasado: " + count(static_cast<long long>(summary.dropped.size())),
    };
    constexpr std::size_t listed = 50;
    for (std::size_t index = 0; index < summary.dropped.size() && index < listed; ++index) {
        const Importacion::DroppedEntry& entry = summary.dropped[index];
        lines.push_back(u"- profesor «" + entry.teacher + u"», día " + entry.day + u", hora " + entry.hour +
                        u", «" + entry.subject + u"»: " + entry.reason);
    }
    if (summary.dropped.size() > listed)
        lines.push_back(u"- y " + count(static_cast<long long>(summary.dropped.size() - listed)) + u" más");
    return lines;
}

} // namespace pasavel
