#pragma once

#include "report/ReportParts.h"

#include <string>

namespace pasavel {

class Exportacion;

// The report page of a completed export: the tables it wrote with their
// records, the codes it made beside what they stand for (courses with their
// levels, teachers, groups, subjects, activities, rooms, slots), read from
// the tables in its working folder, and its warnings. Throws Error when a
// table cannot be read.
std::string exportReport(const Exportacion& exportacion, const ReportFacts& facts);

} // namespace pasavel
