// TvqToken: one token of a scanned text, as the parser and the tree builders see it.
#pragma once

#include "sqlcore/ast/astNodeMemory.h"

#include <QString>
#include <cstdint>

// Kind 0 is the end of the text; every other kind is numbered by the dialect's scanner (its token
// classes first, then keywords and operators, last the kind of a character that starts no token).
class TvqToken
{
public:
    TvqToken() = default;
    TvqToken(int32_t AKind, int32_t APosition, int32_t AColumn, int32_t ALine, QString AText = QString())
        : Kind(AKind), Position(APosition), Column(AColumn), Line(ALine), Text(std::move(AText))
    {
    }

    // A long text has a token every few characters: they live in node blocks, without the heap's
    // bookkeeping on each.
    static void *operator new(std::size_t Size) { return astAllocateNodeBlock(Size); }
    static void operator delete(void *Block, std::size_t Size) noexcept { astFreeNodeBlock(Block, Size); }

    int32_t Kind = 0;
    // 0-based index in the text of the token's first character.
    int32_t Position = 0;
    // 1-based.
    int32_t Column = 1;
    // 1-based.
    int32_t Line = 1;
    // The characters as written (source case); "EOF" for the end token. A line break inside a token is
    // one CR.
    QString Text;
};
