/*
 * Builds paths to the help pages in the RAICES folder beside the program, and the message for a
 * page that is not there.
 */
#include "dialogs/Help.h"

#include "base/Unicode.h"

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
    // The contents topic, and any value outside the listed cases, fall through to index.html.
    return folder / "index.html";
}

std::u16string missingHelpPageMessage(const std::filesystem::path& page)
{
    return u"No se encuentra la página de ayuda «" + pathText(page) +
           u"». Las páginas de ayuda deben estar en la carpeta RAICES junto al programa.";
}

} // namespace pasavel
