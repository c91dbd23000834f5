#include "dialogs/Help.h"

#include "base/Unicode.h"

#include <fstream>

namespace pasavel {

std::filesystem::path helpFolder(const std::filesystem::path& programDirectory)
{
    return programDirectory / "RAICES";
}

std::filesystem::path helpPage(const std::filesystem::path& programDirectory, HelpTopic topic)
{
    const std::filesystem::path folder = helpFolder(programDirectory);
    switch (topic) {
    case HelpTopic::mainWindow:
        return folder / "topic1.html";
    case HelpTopic::frameDialog:
        return folder / "topic3.html";
    case HelpTopic::contents:
        break;
    }
    return folder / "index.html";
}

bool helpPageCanBeRead(const std::filesystem::path& page)
{
    std::error_code error;
    return std::filesystem::is_regular_file(page, error) && std::ifstream(page, std::ios::binary).good();
}

std::u16string missingHelpPageMessage(const std::filesystem::path& page)
{
    return u"No se encuentra la página de ayuda «" + pathText(page) +
           u"». Las páginas de ayuda deben estar en la carpeta RAICES junto al programa: instale Pasavel de "
           u"nuevo para recuperarlas.";
}

std::u16string helpPageNotOpenedMessage(const std::filesystem::path& page)
{
    return u"No se ha podido abrir la página de ayuda «" + pathText(page) +
           u"»: ningún navegador la ha abierto. Ábrala con su navegador de Internet (escriba esa ruta en su "
           u"barra de direcciones) o elija un navegador predeterminado para las páginas web.";
}

} // namespace pasavel
