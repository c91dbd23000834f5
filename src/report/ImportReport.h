#pragma once

#include "report/ReportParts.h"

#include <string>

namespace pasavel {

class Importacion;

// The report page of a completed import that kept its timetable
// (Importacion::keepTimetable): every timetabled teacher's week as a grid,
// days across and the frames' hours down, each cell holding what Raíces
// receives for that hour (the subject or activity, the group, the room);
// every group's week from the same hours; the hours left out, listed with
// why and marked where they would have stood; and the warnings. Names come
// from the working tables. Throws Error when a table cannot be read.
std::string importReport(const Importacion& importacion, const ReportFacts& facts);

} // namespace pasavel
