/*
 * Gives no program heap on POSIX, so the C library's heap serves.
 */
#include "platform/ProgramHeap.h"

namespace pasavel {

const ProgramHeap* programHeap()
{
    return nullptr;
}

} // namespace pasavel
