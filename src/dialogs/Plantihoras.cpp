/*
 * Keeps the time-frame dialog's state, read from the document's JORNADAS_ESCOLARES and
 * TRAMOS_HORARIOS sections. FormActivate fills the frame codes, clears the selection and shows the
 * first frame. ComboBoxPlantillaChange fills the labels and hour texts for the frame shown.
 * FormClose counts the selected frames and builds resultado. The selection vector is resized to
 * the codes on every activation, so entries index both alike, and the setters ignore entries
 * beyond it.
 */
#include "dialogs/Plantihoras.h"

#include "dialogs/UserInterface.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "formats/XmlDocument.h"

#include <algorithm>

namespace pasavel {

namespace {

// Width each selected code takes in resultado.
constexpr std::size_t codeWidth = 10;

} // namespace

Plantihoras::Plantihoras(std::filesystem::path filenameXML, const XmlDocument& document)
    : m_filenameXML(std::move(filenameXML)), m_document(document)
{
}

bool Plantihoras::isSelected(std::size_t entry) const
{
    return entry < m_selected.size() && m_selected[entry];
}

Plantihoras::~Plantihoras() = default;

void Plantihoras::FormActivate()
{
    const std::vector<ExchangeRecord> frames = sectionRecords(m_document, "JORNADAS_ESCOLARES");
    m_noChoiceReason.clear();
    // Two or more frames refill the codes from field 0 of each record; fewer set the reason
    // instead, and the dialog then offers no valid choice.
    if (frames.size() >= 2) {
        m_frameCodes.clear();
        for (const ExchangeRecord& frame : frames)
            m_frameCodes.push_back(frame.untrimmedValue(0));
    } else {
        m_noChoiceReason = u"El archivo «" + fromUtf8(m_filenameXML.string()) +
                           u"» no tiene dos o más marcos horarios (JORNADAS_ESCOLARES) entre los que elegir.";
    }
    // Refilling the list loses any earlier selection.
    m_selected.assign(m_frameCodes.size(), false);
    // The first frame is shown, or -1 when there are none, which makes the code shown empty.
    m_comboIndex = m_frameCodes.empty() ? -1 : 0;
    ComboBoxPlantillaChange();
}

void Plantihoras::ComboBoxPlantillaChange()
{
    const std::u16string code =
        m_comboIndex >= 0 ? m_frameCodes[static_cast<std::size_t>(m_comboIndex)] : u"";
    // Reset first so that a code matching no frame shows dashes instead of the previous frame's
    // values.
    m_labelNombre = m_labelPlanFec1 = m_labelPlanFec2 = u"-";
    const std::vector<ExchangeRecord> frames = sectionRecords(m_document, "JORNADAS_ESCOLARES");
    if (frames.size() >= 2) {
        // No early stop: a later frame with the same code is the one shown.
        for (const ExchangeRecord& frame : frames) {
            if (frame.untrimmedValue(0) != code)
                continue;
            m_labelNombre = frame.untrimmedValue(1);
            m_labelPlanFec1 = frame.untrimmedValue(2);
            m_labelPlanFec2 = frame.untrimmedValue(3);
        }
    }
    const std::vector<ExchangeRecord> slots = sectionRecords(m_document, "TRAMOS_HORARIOS");
    // With fewer than two slot records the hour texts are left as they were. Otherwise they become
    // field 1 of each slot whose field 4 is the code shown, in document order.
    if (slots.size() >= 2) {
        m_hourTexts.clear();
        for (const ExchangeRecord& slot : slots) {
            if (slot.untrimmedValue(4) == code)
                m_hourTexts.push_back(slot.untrimmedValue(1));
        }
    }
}

void Plantihoras::framesClick(std::size_t entry)
{
    // An entry outside the list leaves the frame shown unchanged.
    if (entry >= m_frameCodes.size())
        return;
    m_comboIndex = static_cast<int>(entry);
    ComboBoxPlantillaChange();
}

void Plantihoras::setSelected(std::size_t entry, bool selected)
{
    if (entry < m_selected.size())
        m_selected[entry] = selected;
}

void Plantihoras::abandon(std::u16string reason)
{
    m_abandoned = true;
    // An empty reason keeps the one FormActivate set.
    if (!reason.empty())
        m_noChoiceReason = std::move(reason);
}

void Plantihoras::FormClose(UserInterface& userInterface)
{
    // resultMH starts true, and either count check sets it false after showing its message.
    resultMH = true;
    resultado.clear();
    // For example, three selected frames give the "too many" message, and none gives the "at least
    // one" message.
    const auto selectedCount = std::count(m_selected.begin(), m_selected.end(), true);
    if (selectedCount > 2) {
        userInterface.showMessage(
            u"Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios");
        resultMH = false;
    } else if (selectedCount == 0) {
        userInterface.showMessage(u"Debe al menos seleccionar 1 Marco Horario.");
        resultMH = false;
    }
    // resultado is built even when a check failed. Selecting "A1" and "LONGCODE123" gives "A1"
    // plus eight blanks followed by "LONGCODE12": 20 characters.
    for (std::size_t entry = 0; entry < m_frameCodes.size(); ++entry) {
        if (m_selected[entry])
            resultado += (m_frameCodes[entry] + std::u16string(codeWidth, u' ')).substr(0, codeWidth);
    }
}

} // namespace pasavel
