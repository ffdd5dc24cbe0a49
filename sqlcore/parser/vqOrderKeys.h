// The work of the order keys that lay out kept rule results (see TvqGrammarParser::Recognize).
#pragma once

#include <cstdint>

// How many decisions the recognitions on the calling thread have read to make order keys so far.
int64_t OrderKeyDecisionsRead();
