/*
 * Turns a finished import into the lines the user reads at its end: the output document's path in
 * «» quotes, then the teacher count, then the regular and non-regular entry counts, in that order.
 */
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
    return {
        u"Documento para Raíces: " + quoted(output),
        u"Profesores con horario: " + count(summary.teachers),
        u"Horas de horario regular: " + count(summary.regularEntries),
        u"Horas de actividades no regulares: " + count(summary.nonRegularEntries),
    };
}

} // namespace pasavel
