/*
 * Counts a run's notes per kind, keeps the first few of each kind as examples, and turns them into
 * the summary's text lines. add keeps counts and examples indexed by kind; noteLines walks the
 * kinds by number, writing each title with its count, the examples rendered by noteExampleText,
 * and "…" when more happened than were kept. Text from the user's data passes through printable,
 * so control characters and long values cannot break or stretch a line.
 */
#include "base/RunNotes.h"

#include "base/Unicode.h"

#include <algorithm>

namespace pasavel {

void RunNotes::add(Note note)
{
    const std::size_t kind = index(note.kind);
    // Every note is counted, but only the first examplesKept of a kind are stored, in order of
    // arrival.
    ++m_counts[kind];
    if (m_examples[kind].size() < examplesKept)
        m_examples[kind].push_back(std::move(note));
}

bool RunNotes::empty() const
{
    // Empty only when every kind's count is zero.
    return std::all_of(m_counts.begin(), m_counts.end(), [](std::size_t count) { return count == 0; });
}

std::string noteKindTitle(NoteKind kind)
{
    switch (kind) {
    case NoteKind::recordSkipped:
        return "Registros del documento saltados por tener menos de dos datos";
    case NoteKind::subjectWithoutName:
        return "Materias sin nombre del que sacar su código: no pasan a Velmora";
    case NoteKind::valueCut:
        return "Valores recortados al tamaño de su campo";
    case NoteKind::characterReplaced:
        return "Valores con caracteres cambiados por no existir en las tablas de Velmora";
    case NoteKind::keysMerged:
        return "Claves distintas que quedan iguales una vez recortadas";
    case NoteKind::courseNotFound:
        return "Grupos cuyo curso no se encuentra: quedan sin nivel ni curso";
    case NoteKind::subjectWithoutGroups:
        return "Materias cuyo curso no tiene ningún grupo: no tienen asignaciones";
    case NoteKind::teacherWithoutEmployeeKey:
        return "Profesores sin clave de empleado: su horario no pasa a Raíces";
    case NoteKind::slotOfFrameNotChosen:
        return "Tramos de marcos horarios no elegidos, que no pasan a Velmora";
    case NoteKind::entryNotPlaced:
        return "Horas de la solución sin día, que no pasan a Raíces";
    case NoteKind::hourLeftOut:
        return "Horas que no se han pasado";
    case NoteKind::slotNotFound:
        return "Horas cuyo día y hora no están en DIASHORAST: pasan sin tramo ni horas";
    case NoteKind::keyNotFound:
        return "Horas que pasan a Raíces sin la clave de su grupo o de su materia";
    case NoteKind::teacherNotTimetabled:
        return "Profesores sin ninguna hora en la solución";
    case NoteKind::controlCharacterRemoved:
        return "Valores de los que se han quitado caracteres de control";
    }
    // Reached only for a value outside the enumerators: an empty title.
    return {};
}

namespace {

// A value is shown by its beginning; a key or a sentence that quotes one, up
// to a line.
constexpr std::size_t shownOfValue = 60;
constexpr std::size_t shownOfText = 200;

// Text from the user's data as part of a line: its control characters as
// "?", cut after so many characters with "…".
std::string printable(std::string_view value, std::size_t shownCharacters = shownOfText)
{
    std::string text;
    std::size_t characters = 0;
    for (std::size_t index = 0; index < value.size();) {
        const Utf8Sequence sequence = decodeUtf8At(value, index);
        // An invalid byte decodes with length 0; it is shown as the replacement character and
        // skipped alone, so the loop always advances.
        const char32_t codePoint = sequence.length == 0 ? replacementCharacter : sequence.codePoint;
        index += sequence.length == 0 ? 1 : sequence.length;
        // Counts characters, not bytes: with a limit of 60 a value of 60 is shown whole, while the
        // 61st character becomes "…" and the rest is dropped.
        if (++characters > shownCharacters) {
            text += "…";
            break;
        }
        // C0 controls, DEL and the C1 controls.
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
        appendUtf8(text, control ? U'?' : codePoint);
    }
    return text;
}

std::string inQuotes(std::string_view value)
{
    return "«" + printable(value, shownOfValue) + "»";
}

} // namespace

std::string noteExampleText(const Note& note)
{
    // Two different keys that became equal once cut: the place, both originals and what they
    // became.
    if (note.kind == NoteKind::keysMerged)
        return note.place + ": " + inQuotes(note.before) + " y " + inQuotes(note.key) + " quedan en " +
               inQuotes(note.after);
    std::string text = note.place;
    if (!note.key.empty())
        text += (text.empty() ? "" : ", ") + printable(note.key);
    const bool values = note.kind == NoteKind::valueCut || note.kind == NoteKind::characterReplaced;
    // Cut and replaced values always show before → after, even with one side empty; other kinds
    // show the arrow only when both are given, otherwise whichever is present.
    if (values || (!note.before.empty() && !note.after.empty()))
        text += ": " + inQuotes(note.before) + " → " + inQuotes(note.after);
    else if (!note.before.empty() || !note.after.empty())
        text += ": " + printable(note.before + note.after);
    return text;
}

std::vector<std::string> noteLines(const RunNotes& notes)
{
    if (notes.empty()) {
        const std::string nothingToTell =
            "No hay nada que avisar: no se ha recortado, cambiado ni dejado fuera ningún dato.";
        return {nothingToTell};
    }
    std::vector<std::string> lines;
    // Kinds by number from 0, so lines follow the enumeration's order; kinds with no notes are
    // left out.
    for (std::size_t kind = 0; kind < noteKindCount; ++kind) {
        const auto noteKind = static_cast<NoteKind>(kind);
        if (notes.count(noteKind) == 0)
            continue;
        lines.push_back(noteKindTitle(noteKind) + ": " + std::to_string(notes.count(noteKind)));
        for (const Note& example : notes.examples(noteKind))
            lines.push_back("  " + noteExampleText(example));
        // The "…" line tells that more notes of this kind happened than are shown.
        if (notes.count(noteKind) > notes.examples(noteKind).size())
            lines.push_back("  …");
    }
    return lines;
}

} // namespace pasavel
