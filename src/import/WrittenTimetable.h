#pragma once

#include "import/TeacherTimetable.h"

#include <cstdint>
#include <string>
#include <vector>

// The timetable an import wrote, hour by hour, kept for the report of the
// run: which teacher, where in the week, and the values as the output
// document carries them; and every hour it left out, where it would have
// stood. Kept only when asked for (Importacion::keepTimetable).
namespace pasavel {

struct WrittenTimetable {
    // A timetabled teacher, in the order the document numbers them (from 1).
    struct Teacher {
        std::u16string abbreviation; // PROFT.ABREV
        std::u16string name;         // PROFT.NOMBRE
        std::u16string employeeKey;  // PROFT.X_EMPLEADO
    };

    enum class Kind : std::uint8_t {
        regular,    // an activity group of HORARIOS_REGULARES
        nonRegular, // an activity group of HORARIOS_NO_REGULARES
        leftOut,    // not written; Importacion::Summary::dropped says why
    };

    // One hour of a teacher's solution. The values are numbers in values;
    // a non-regular hour has only its activity key, a left-out one the
    // solution's subject and group codes instead of keys.
    struct Hour {
        std::uint32_t teacher; // index in teachers
        Kind kind;
        // The DIASHORAST record (from 0) of its day, hour and frame; -1 when
        // the solution's day and hour have none.
        std::int32_t slotRecord;
        // The solution's DIA, HORA and first character of MARCO.
        std::int32_t day;
        std::int32_t hour;
        char16_t frame;
        ValuePool::Id subject; // X_MATERIAOMG (left out: SOLUC.ASIG)
        ValuePool::Id group;   // X_UNIDAD (left out: SOLUC.CODGRUPO)
        ValuePool::Id room;    // X_DEPENDENCIA
        ValuePool::Id activity;
    };

    std::vector<Teacher> teachers;
    // Section by section (non-regular first), then teacher by teacher, in
    // the order the hours were met: the written hours of one teacher and
    // section are its activity groups 1, 2, 3...; the left-out hours come in
    // the order of Summary::dropped.
    std::vector<Hour> hours;
    ValuePool values;
};

} // namespace pasavel
