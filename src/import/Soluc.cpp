/*
 * Helpers over the current SOLUC record: filtering to one teacher by PROF, telling placed and
 * non-regular entries apart by DIA and ASIG, and moving DIASHORAST to the record matching an
 * entry's day, hour and frame.
 */
#include "import/Soluc.h"

#include "base/Clipper.h"
#include "base/Numbers.h"
#include "tables/WorkingTables.h"

namespace pasavel {

using namespace tables;

void selectTeacherEntries(Table& soluc, const std::u16string& abbreviation)
{
    soluc.setFilter(SOLUC.field("PROF"), abbreviation);
}

bool isPlaced(const Table& soluc)
{
    return soluc.integer(SOLUC.field("DIA")) != 0;
}

bool isNonRegular(const Table& soluc)
{
    return soluc.text(SOLUC.field("ASIG")).starts_with(u'#');
}

bool locateSlot(const Table& soluc, Table& diasHoras)
{
    // The key joins DIA's text directly with HORA's decimal digits, with no separator between
    // them.
    const std::u16string dayHour =
        soluc.text(SOLUC.field("DIA")) + decimalText(soluc.integer(SOLUC.field("HORA")));
    const std::u16string frame = Left(soluc.text(SOLUC.field("MARCO")), 1);
    return diasHoras.locate({{DIASHORAST.field("DIHO"), dayHour}, {DIASHORAST.field("MARCO"), frame}});
}

} // namespace pasavel
