#include "base/RunNotes.h"

#include <algorithm>

namespace pasavel {

void RunNotes::add(Note note)
{
    const std::size_t kind = index(note.kind);
    ++m_counts[kind];
    if (m_examples[kind].size() < examplesKept)
        m_examples[kind].push_back(std::move(note));
}

bool RunNotes::empty() const
{
    return std::all_of(m_counts.begin(), m_counts.end(), [](std::size_t count) { return count == 0; });
}

std::string noteKindTitle(NoteKind kind)
{
    switch (kind) {
    case NoteKind::recordSkipped:
        return "Registros del documento saltados por tener menos de dos datos";
    case NoteKind::valueCut:
        return "Valores recortados al tamaño de su campo";
    case NoteKind::characterReplaced:
        return "Caracteres cambiados por no existir en la tabla";
    case NoteKind::keysMerged:
        return "Claves que coinciden una vez recortadas";
    case NoteKind::courseNotFound:
        return "Grupos o asignaciones cuyo curso no se encuentra";
    case NoteKind::teacherWithoutEmployeeKey:
        return "Profesores sin clave de empleado: su horario no llegará a Raíces";
    case NoteKind::slotOfFrameNotChosen:
        return "Tramos de marcos horarios no elegidos";
    case NoteKind::entryNotPlaced:
        return "Sesiones de la solución sin día";
    case NoteKind::hourLeftOut:
        return "Horas que no se han pasado";
    case NoteKind::teacherNotTimetabled:
        return "Profesores sin ninguna hora en la solución";
    case NoteKind::controlCharacterRemoved:
        return "Caracteres de control quitados";
    }
    return {};
}

std::string noteExampleText(const Note& note)
{
    std::string text;
    const auto append = [&text](const std::string& part) {
        if (part.empty())
            return;
        if (!text.empty())
            text += ", ";
        text += part;
    };
    append(note.place);
    append(note.key);
    if (!note.before.empty() || !note.after.empty())
        append("«" + note.before + "» → «" + note.after + "»");
    return text;
}

std::vector<std::string> noteLines(const RunNotes& notes)
{
    if (notes.empty())
        return {"No hay nada que avisar: no se ha recortado, cambiado ni dejado fuera ningún dato."};
    std::vector<std::string> lines;
    for (std::size_t kind = 0; kind < noteKindCount; ++kind) {
        const auto noteKind = static_cast<NoteKind>(kind);
        if (notes.count(noteKind) == 0)
            continue;
        lines.push_back(noteKindTitle(noteKind) + ": " + std::to_string(notes.count(noteKind)));
        for (const Note& example : notes.examples(noteKind))
            lines.push_back("  " + noteExampleText(example));
        if (notes.count(noteKind) > notes.examples(noteKind).size())
            lines.push_back("  …");
    }
    return lines;
}

} // namespace pasavel
