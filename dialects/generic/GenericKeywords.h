// The keyword table of a generic dialect: its keyword list in kind order plus the word "~".
#pragma once

#include "sqlcore/parser/vqKeywordTable.h"

#include <QChar>
#include <cstdint>

TvqKeywordTable BuildGenericKeywordTable(const char *const *Words, int Count, int32_t (*KindOf)(int Index),
                                         int32_t TildeKind);
// One word of a dialect's keyword list and the kind it gives.
struct TvqKeywordEntry
{
    const char *Text;
    int32_t Kind;
};
// The table of Count entries.
TvqKeywordTable BuildKeywordTable(const TvqKeywordEntry *Entries, int Count);
// The kind of a keyword written in any case, or Identifier when the word is none.
int32_t FindGenericKeyword(const TvqKeywordTable &Table, const QChar *Text, int Length, int32_t Identifier);
