// What node memory and tables take from the system, for tests and measurements: apart from
// astNodeMemory.h, whose many includers need none of it.
#pragma once

#include <cstddef>

// How many times node slabs and tables were mapped from the system so far, in every thread. A thread
// keeps a few of those a parse gave back, so a parse of about the size of the one before maps none.
std::size_t astSystemMapCount();
// The bytes of the mapped tables in use or kept for reuse, in every thread.
std::size_t astMappedTableBytes();
