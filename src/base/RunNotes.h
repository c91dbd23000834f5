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
    valueCut,                  // a value longer than its field, stored cut
    characterReplaced,         // a character the field's code page lacks
    keysMerged,                // two keys that became one once cut
    courseNotFound,            // a group or assignment whose course matches none
    teacherWithoutEmployeeKey, // a teacher whose hours cannot reach Raíces
    slotOfFrameNotChosen,      // a slot of a frame the user did not choose
    // import
    entryNotPlaced,          // a SOLUC entry without a day
    hourLeftOut,             // an hour the document cannot take
    teacherNotTimetabled,    // a teacher with no hour in the solution
    controlCharacterRemoved, // a character XML cannot carry
};
inline constexpr std::size_t noteKindCount = static_cast<std::size_t>(NoteKind::controlCharacterRemoved) + 1;

// One event. Texts are UTF-8; a field left empty does not apply.
struct Note {
    NoteKind kind;
    std::string place;  // table and field ("PROFT.NOMBRE") or section ("profesores")
    std::string key;    // the record's key as the user knows it
    std::string before; // the value as it came
    std::string after;  // the value as it was written
};

// Every event of a run: all counted, the first few of each kind kept as
// examples, so that a run with a million cut values stays small.
class RunNotes {
  public:
    static constexpr std::size_t examplesKept = 10;

    void add(Note note);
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

// One example as a line: where, whose, before and after.
std::string noteExampleText(const Note& note);

// The notes as lines for the user: per kind that happened, a line with its
// title and count, then its examples; a single line when nothing happened.
std::vector<std::string> noteLines(const RunNotes& notes);

} // namespace pasavel
