#pragma once

#include <cstddef>

namespace pasavel {

// The program's own heap for small blocks, where the system's costs far more
// per block than the work done with it: Windows' heap (as Wine gives it)
// takes a lock and searches a free list on every call, and a run makes
// millions of small blocks (the document's nodes, names and texts), and
// Wine gives large freed blocks back to the system, so that the next one
// pays its page faults again. Blocks up to 4 MB come from size classes kept
// for reuse; larger ones go to the system's heap. Safe to use from several
// threads.
//
// Where it is used, operator new and delete use it, and the document reader
// is given it before it allocates anything (see XmlDocument.cpp), so that
// every block goes back to the heap it came from.
struct ProgramHeap {
    void* (*allocate)(std::size_t bytes);            // nullptr when out of memory
    void (*release)(void* block);                    // nullptr is ignored
    void* (*resize)(void* block, std::size_t bytes); // keeps the contents; nullptr when out of memory
    char* (*duplicate)(const char* text);            // a copy of a NUL-ended text
};

// Nothing where the C library's heap serves well (POSIX).
const ProgramHeap* programHeap();

} // namespace pasavel
