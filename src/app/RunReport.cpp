/*
 * Places a completed run's report page beside the chosen document and writes it, turning failures
 * into messages for the user. writeReport is where the page's make function is called; the target
 * is refused when it is not a regular file, and the page is written atomically. Error and
 * out-of-memory become one sentence that also says the run itself stands.
 */
#include "app/RunReport.h"

#include "base/Error.h"
#include "base/Unicode.h"
#include "platform/Files.h"

#include <new>

namespace pasavel {

namespace {

std::filesystem::path besideChosen(const std::filesystem::path& chosen, std::string_view suffix)
{
    // Joined as paths: a name joined as text would be read in the ANSI code
    // page on Windows.
    std::filesystem::path name = chosen.stem();
    // For chosen /d/horario.xml and suffix -informe-exportacion.html:
    // /d/horario-informe-exportacion.html.
    name += suffix;
    return chosen.parent_path() / name;
}

std::u16string reportNotWrittenMessage(const std::u16string& reason)
{
    return u"No se ha podido escribir el informe del traspaso. " + reason +
           u" El traspaso sí ha terminado: lo que ha escrito no cambia.";
}

} // namespace

std::filesystem::path exportReportPath(const std::filesystem::path& chosen)
{
    return besideChosen(chosen, "-informe-exportacion.html");
}

std::filesystem::path importReportPath(const std::filesystem::path& chosen)
{
    return besideChosen(chosen, "-informe-importacion.html");
}

std::optional<std::u16string> writeReport(const std::filesystem::path& target, const PendingReport& report)
{
    try {
        // Checked before make runs, so an unsuitable target costs no page.
        refuseIrregularFile(target);
        writeFileAtomically(target, report.make());
        return std::nullopt;
    } catch (const Error& error) {
        return reportNotWrittenMessage(fromUtf8(error.what()));
    } catch (const std::bad_alloc&) {
        return reportNotWrittenMessage(u"No hay memoria suficiente para hacerlo.");
    }
}

std::u16string reportNotOpenedMessage(const std::filesystem::path& page)
{
    return u"El informe del traspaso está en «" + pathText(page) +
           u"», pero ningún navegador lo ha abierto. Ábralo con su navegador de Internet (escriba esa ruta "
           u"en su "
           u"barra de direcciones) o elija un navegador predeterminado para las páginas web.";
}

} // namespace pasavel
