#include "export/Exportacion.h"

#include "base/Error.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "formats/NormalisedCopy.h"
#include "formats/dbase/Table.h"
#include "tables/WorkingTables.h"

namespace pasavel {

Exportacion::Exportacion(UserInterface& userInterface, std::filesystem::path vtemp,
                         std::filesystem::path materiasTable)
    : m_userInterface(userInterface), m_vtemp(std::move(vtemp)), m_materiasTable(std::move(materiasTable))
{
}

namespace {

// Thrown out of the reading so that the copy is not kept.
struct DocumentDeclined {};

} // namespace

bool Exportacion::readDocument()
{
    // The copy is written as the document is read, and kept only once the
    // document proves to be an exchange document that the user interface
    // accepts: otherwise nothing is left behind. The export only reads its
    // document, and the names of datos only in MATERIAS, of the second and
    // third dato of a record (readMateria). MATERIAS, most of a document, is
    // read as it comes and kept only as the steps read it.
    std::vector<MateriaRecord> materias;
    try {
        XmlDocument parsed = parseChosenDocumentWritingCopy(
            filenameXML,
            {.readOnly = true,
             .keep = {},
             .keepAttributes = keepingDatoNamesIn({"MATERIAS"}, {1, 2}),
             .take = takingSectionRecords(
                 "MATERIAS",
                 [&](const ExchangeRecord& record) { materias.push_back(readMateriaRecord(record)); })},
            [&](const XmlDocument& document) {
                requireDataBlock(document, filenameXML);
                if (!m_userInterface.acceptExportDocument(document))
                    throw DocumentDeclined{};
            });
        setDocument(std::move(parsed));
    } catch (const DocumentDeclined&) {
        return false;
    }
    m_materias = std::move(materias);
    return true;
}

void Exportacion::setDocument(XmlDocument document)
{
    m_document = std::move(document);
    m_materias.reset();
}

const std::vector<MateriaRecord>& Exportacion::materiaRecords()
{
    if (!m_materias)
        m_materias = readMaterias(document());
    return *m_materias;
}

bool Exportacion::run(const std::function<bool()>& stopRequested)
{
    using Step = void (Exportacion::*)();
    static constexpr Step steps[] = {
        &Exportacion::CrearPeriodos,    &Exportacion::CrearCursos,       &Exportacion::CrearMaterias,
        &Exportacion::CrearActividades, &Exportacion::CrearProfesores,   &Exportacion::CrearAulas,
        &Exportacion::CrearGrupos,      &Exportacion::CrearAsignaciones, &Exportacion::CrearDiasHoras,
        &Exportacion::CrearCatalogos,
    };
    m_tablesBefore = workingTableStamps();
    for (Step step : steps) {
        (this->*step)();
        if (m_forcedExit || (stopRequested && stopRequested()))
            return false;
    }
    // The document is freed with this object, after the summary, and after
    // everything else the object holds: its tree is tens of thousands of
    // small blocks, which the C library gathers up again at the next large
    // allocation or release, costing about as much as freeing them. Freed
    // last, that comes once the export and its summary are done.
    return true;
}

std::vector<std::optional<FileStamp>> Exportacion::workingTableStamps() const
{
    std::vector<std::optional<FileStamp>> stamps;
    for (const TableLayout* table : tables::exportedTables)
        stamps.push_back(fileStamp(Table::filePath(m_vtemp, table->name)));
    return stamps;
}

std::u16string Exportacion::interruptedRunNote() const
{
    if (m_tablesBefore.empty())
        return {};
    const std::vector<std::optional<FileStamp>> now = workingTableStamps();
    std::vector<std::u16string> replaced;
    for (std::size_t index = 0; index < now.size(); ++index) {
        if (now[index] != m_tablesBefore[index])
            replaced.push_back(fromUtf8(tables::exportedTables[index]->name));
    }
    if (replaced.empty())
        return {};
    std::u16string list = replaced.front();
    for (std::size_t index = 1; index < replaced.size(); ++index)
        list += (index + 1 == replaced.size() ? u" y " : u", ") + replaced[index];
    return u"La exportación no ha terminado y ya había reescrito " +
           std::u16string(replaced.size() == 1 ? u"la tabla " : u"las tablas ") + list +
           u"; las demás siguen como estaban. Vuelva a exportar antes de abrir la carpeta de trabajo en "
           u"Velmora: sus tablas no concuerdan entre sí.";
}

} // namespace pasavel
