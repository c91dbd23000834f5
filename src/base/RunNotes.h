#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// What a run did to the user's data without stopping: a value cut to its
// field, a character replaced, a record skipped, a key that matches nothing,
// an hour left out. Each step notes an event once, where it happens; the run's
// summary, the batch runner's "Avisos" and the report all read the same notes.
namespace pasavel {

enum class NoteKind {
    // export
    recordSkipped,             // a record of the document with too few values
    subjectWithoutName,        // a subject with no name to make its code of
    valueCut,                  // a value longer than its field, stored cut
    characterReplaced,         // a character the field's code page lacks
    keysMerged,                // two keys that became one once cut
    courseNotFound,            // a group whose course matches none
    subjectWithoutGroups,      // a subject whose course has no group: no assignment
    teacherWithoutEmployeeKey, // a teacher whose hours cannot reach Raíces (both directions)
    slotOfFrameNotChosen,      // a slot of a frame the user did not choose
    // import
    entryNotPlaced,          // a SOLUC entry without a day
    hourLeftOut,             // an hour the document cannot take
    slotNotFound,            // an hour whose day, hour and frame DIASHORAST lacks
    keyNotFound,             // an hour whose group or subject has no Raíces key
    teacherNotTimetabled,    // a teacher with no hour in the solution
    controlCharacterRemoved, // a character XML cannot carry
};
inline constexpr std::size_t noteKindCount = static_cast<std::size_t>(NoteKind::controlCharacterRemoved) + 1;

// One event. Texts are UTF-8; a field left empty does not apply.
struct Note {
    NoteKind kind;
    std::string place;  // table and field ("PROFT.NOMBRE"), table ("GRUPOST") or section ("EMPLEADOS")
    std::string key;    // the record's key as the user knows it
    std::string before; // the value as it came (for two keys made one: the other key)
    std::string after;  // the value as it was written; for an event that changes no value, what
                        // else there is to say ("12 horas en la solución")
};

// Every event of a run: all counted, the first few of each kind kept as
// examples, so that a run with a million cut values stays small.
class RunNotes {
  public:
    static constexpr std::size_t examplesKept = 10;

    void add(Note note);
    // Counts an event and makes its example only when it is kept: a run that
    // cuts a value in every record builds ten examples, not a million.
    template <typename MakeNote> void add(NoteKind kind, MakeNote&& makeNote)
    {
        if (m_examples[index(kind)].size() < examplesKept)
            add(makeNote());
        else
            ++m_counts[index(kind)];
    }
    std::size_t count(NoteKind kind) const { return m_counts[index(kind)]; }
    const std::vector<Note>& examples(NoteKind kind) const { return m_examples[index(kind)]; }
    bool empty() const;

  private:
    static std::size_t index(NoteKind kind) { return static_cast<std::size_t>(kind); }

    std::array<std::size_t, noteKindCount> m_counts{};
    std::array<std::vector<Note>, noteKindCount> m_examples;
};

// What a kind of event means to the user, as a heading ("Valores recortados a
// su campo").
std::string noteKindTitle(NoteKind kind);

// One example as a line: where, whose, before and after. Control characters
// show as "?", and values are cut after 60 characters (keys and sentences
// after 200), so that an example is always one line of reasonable length.
std::string noteExampleText(const Note& note);

// The notes as lines for the user: per kind that happened, a line with its
// title and count, then its examples; a single line when nothing happened.
std::vector<std::string> noteLines(const RunNotes& notes);

} // namespace pasavel
