// The token sets loops keep to drop repeated paths (see TvqGrammarParser::RunIterations).
#pragma once

#include <cstddef>

// How many token sets the recognitions on the calling thread keep for their loops: one per level of loops
// open at once that left several paths, the most there ever were (loops that run on one path take none).
std::size_t LoopTokenSetsHeld();
