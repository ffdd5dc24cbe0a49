// The writers' per-context memory of how the nodes of each class are written, which a context drops when
// its dialect changes or it goes.
#pragma once

#include <cstdint>

// Makes the table of the context numbered Number where it has none yet (every number given has one, kept
// for the contexts that have the number after it).
void astPrepareWritesItself(uint32_t Number);
// Forgets what the writers found of the context numbered Number (how its node classes are written).
// Called where the context's dialect answers may change and as it goes; both wait until no other thread
// uses the context.
void astForgetWritesItself(uint32_t Number) noexcept;
