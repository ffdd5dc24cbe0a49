// What the replay program (vqReplayProgram.cpp) shares with the walk it stands for.
#pragma once

#include <cstdint>

// A replayed token of Kind where the grammar expects one of Expected.
[[noreturn]] void RaiseReplayedKind(int32_t Kind, int32_t Expected);
