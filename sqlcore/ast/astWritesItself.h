// The writers' per-context memory of node types that write themselves, which a context drops when its
// dialect changes or it goes.
#pragma once

#include <cstdint>

// Forgets what the writers found of the context numbered Number (its node types that write themselves).
// Called where the context's dialect answers may change and as it goes; both wait until no other thread
// uses the context.
void astForgetWritesItself(uint32_t Number) noexcept;
