// The keyword table of a generic dialect: its keyword list in kind order plus the word "~".
#pragma once

#include "sqlcore/parser/vqKeywordTable.h"

#include <QChar>
#include <cstdint>

TvqKeywordTable BuildGenericKeywordTable(const char *const *Words, int Count, int32_t (*KindOf)(int Index),
                                         int32_t TildeKind);
// The kind of a keyword written in any case, or Identifier when the word is none.
int32_t FindGenericKeyword(const TvqKeywordTable &Table, const QChar *Text, int Length, int32_t Identifier);
