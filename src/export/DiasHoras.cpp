// Day and hour slots: DIASHORAST, the teaching hours of every day of the week
// for the one or two time frames the user chose.
#include "base/Clipper.h"
#include "base/Error.h"
#include "base/Numbers.h"
#include "dialogs/Plantihoras.h"
#include "export/Exportacion.h"
#include "export/StepSupport.h"
#include "formats/Encoding.h"
#include "formats/ExchangeDocument.h"
#include "formats/dbase/Table.h"
#include "tables/WorkingTables.h"

#include <limits>

namespace pasavel {

namespace {

constexpr int daysInWeek = 7;
constexpr std::size_t frameCodeWidth = tables::DIASHORAST.width("MARCOXML");

struct FrameCodes {
    std::u16string first;
    std::u16string second; // empty when only one frame applies, and then it matches no slot
};

FrameCodes frameCodesOf(std::u16string_view choice)
{
    FrameCodes codes;
    codes.first = AllTrim(Left(choice, frameCodeWidth));
    if (choice.size() == 2 * frameCodeWidth)
        codes.second = AllTrim(choice.substr(frameCodeWidth));
    return codes;
}

// Minutes after midnight as "hh:mm", for counts from 0 to 5999 (00:00 to
// 99:59): evening and night frames run past 24:00, and the hours must stay
// two digits, where the first hours of frames and the import read them back.
std::u16string timeText(long long minutes)
{
    const auto twoDigits = [](long long number) {
        std::u16string text = decimalText(number);
        return text.size() < 2 ? u"0" + text : text;
    };
    return twoDigits(minutes / 60) + u":" + twoDigits(minutes % 60);
}

constexpr long long largestSlotMinutes = 99 * 60 + 59;

long long slotMinutes(const ExchangeRecord& slot, std::size_t position, const char* what)
{
    const std::u16string text = slot.value(position);
    if (text.empty())
        return 0;
    const auto minutes = parseInteger(text);
    if (minutes && *minutes >= 0 && *minutes <= largestSlotMinutes)
        return *minutes;
    const std::string problem = minutes ? " no está entre 0 y 5999 minutos (de 00:00 a 99:59): «"
                                        : " no es un número entero de minutos: «";
    throw Error("La " + std::string(what) + " del tramo horario «" + toUtf8(slot.value(0)) + "» (" +
                toUtf8(slot.value(1)) + ")" + problem + toUtf8(text) + "».");
}

// Minutes of the first hour of day 1 of a frame, from its HORADESDE.
std::optional<long long> firstHourStart(Table& table, const std::u16string& frameCode)
{
    if (!table.locate({{"DIHO", u"11"}, {"MARCOXML", frameCode}}))
        return std::nullopt;
    const std::u16string start = table.text("HORADESDE");
    const auto hours = parseInteger(Left(start, 2));
    const auto minutes = parseInteger(start.size() >= 5 ? start.substr(3, 2) : u"");
    if (!hours || !minutes)
        throw Error("La hora de inicio «" + toUtf8(start) + "» del marco horario «" + toUtf8(frameCode) +
                    "» no es válida.");
    return *hours * 60 + *minutes;
}

void noteSlotOfFrameNotChosen(RunNotes& notes, const ExchangeRecord& slot)
{
    notes.add(NoteKind::slotOfFrameNotChosen, [&] {
        return Note{NoteKind::slotOfFrameNotChosen,
                    "TRAMOS_HORARIOS",
                    toUtf8(slot.value(0)) + " (" + toUtf8(slot.value(1)) + "), marco «" +
                        toUtf8(slot.value(4)) + "»",
                    {},
                    {}};
    });
}

// The frame's code is compared and stored by its first ten characters, as
// the frame dialog gives the chosen ones.
void noteFrameCodeCut(RunNotes& notes, const ExchangeRecord& slot, const std::u16string& frameCode)
{
    notes.add(NoteKind::valueCut, [&] {
        return Note{NoteKind::valueCut, "DIASHORAST.MARCOXML", toUtf8(slot.value(0)), toUtf8(slot.value(4)),
                    toUtf8(Table::storedText(frameCode, frameCodeWidth))};
    });
}

} // namespace

std::u16string Exportacion::chooseFrames()
{
    const std::vector<ExchangeRecord> frames = sectionRecords(document(), "JORNADAS_ESCOLARES");
    if (frames.empty()) {
        throw Error("El documento no tiene ningún marco horario (JORNADAS_ESCOLARES): no se pueden crear los "
                    "días y horas.");
    }
    if (frames.size() < 2)
        return frames[0].value(0);
    for (;;) {
        Plantihoras dialog(filenameXML, document());
        m_userInterface.runFrameDialog(dialog);
        if (dialog.resultMH)
            return dialog.resultado;
        // A dialog that can offer no valid choice would be shown for ever.
        if (dialog.abandoned() || !dialog.noChoiceReason().empty())
            throw Error(toUtf8(dialog.noChoiceReason()));
        shownAgain = true;
    }
}

void Exportacion::CrearDiasHoras()
{
    Table table = tables::DIASHORAST.startNew(m_vtemp);
    const FrameCodes codes = frameCodesOf(chooseFrames());
    const std::vector<ExchangeRecord> slots = sectionRecords(document(), "TRAMOS_HORARIOS");

    for (int day = 1; day <= daysInWeek; ++day) {
        // Every day has the same slots: what happens to them is told once.
        const bool noting = day == 1;
        table.noteChangesIn(noting ? &m_notes : nullptr);
        int firstFrameHour = 0;
        int secondFrameHour = 0;
        std::size_t number = 0;
        for (const ExchangeRecord& slot : slots) {
            ++number;
            if (!slot.passesGuard()) {
                if (noting)
                    noteSkippedRecord(m_notes, "TRAMOS_HORARIOS", number, slot);
                continue;
            }
            const std::u16string frameCode = Left(slot.value(4), frameCodeWidth);
            const bool firstFrame = frameCode == codes.first;
            if (!firstFrame && (codes.second.empty() || frameCode != codes.second)) {
                if (noting)
                    noteSlotOfFrameNotChosen(m_notes, slot);
                continue;
            }
            if (noting && frameCode.size() != slot.value(4).size())
                noteFrameCodeCut(m_notes, slot, frameCode);
            const long long start = slotMinutes(slot, 2, "hora de inicio");
            const long long end = slotMinutes(slot, 3, "hora de fin");
            const int hour = firstFrame ? ++firstFrameHour : ++secondFrameHour;
            table.append();
            if (noting)
                table.setNoteKey(slot.value(0));
            table.setText("DIHO", decimalText(day) + decimalText(hour));
            table.setText("HORA", decimalText(hour));
            table.setText("DIA", decimalText(day));
            table.setText("TEXTOHOR", slot.value(1));
            table.setText("CODDIHO", slot.value(0));
            table.setText("HORADESDE", timeText(start));
            table.setText("HORAHASTA", timeText(end));
            table.setText("MINUTOS", decimalText(end - start));
            table.setText("MARCOXML", frameCode);
            table.post();
        }
    }

    table.noteChangesIn(nullptr);

    // The frame whose first hour starts earlier is frame 0; on a tie, the
    // first. A second frame without a first hour (or none at all) starts after
    // any first one: a single night frame that begins past 24:00 is frame 0
    // too.
    const long long firstStart = firstHourStart(table, codes.first).value_or(0);
    const long long secondStart =
        firstHourStart(table, codes.second).value_or(std::numeric_limits<long long>::max());
    const std::u16string firstNumber = firstStart <= secondStart ? u"0" : u"1";
    const std::u16string secondNumber = firstStart <= secondStart ? u"1" : u"0";
    for (table.first(); !table.eof(); table.next()) {
        const std::u16string frameCode = table.text("MARCOXML");
        if (frameCode != codes.first && frameCode != codes.second)
            continue;
        table.edit();
        table.setText("MARCO", frameCode == codes.first ? firstNumber : secondNumber);
        table.post();
    }
    table.close();
}

} // namespace pasavel
