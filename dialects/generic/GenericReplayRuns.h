// Runs of fixed events (TvqReplay::TakeWords) that the tree builders make once per grammar from their parts.
#pragma once

#include "sqlcore/parser/vqGrammarParser.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

// Fills Run with Parts one after the other; the parts must fill it exactly.
template <std::size_t N>
void PutRun(uint32_t (&Run)[N], std::initializer_list<std::span<const uint32_t>> Parts)
{
    uint32_t *to = Run;
    for (std::span<const uint32_t> part : Parts)
        to = std::copy(part.begin(), part.end(), to);
    Q_ASSERT(to == Run + N);
}

// A select item whose expression form is Form around an operand's runs Down and Up: ItemDown is the
// item's start, its form and the way down; ItemUp the way up, no alias and the item's end; ItemUpAs the
// way up to AS before an alias.
template <class TRuns, std::size_t D, std::size_t U>
void PutSelectItemRuns(TRuns &Runs, const uint32_t (&Down)[D], const uint32_t (&Up)[U], TvqRule SelectItem,
                       int32_t Form)
{
    static_assert(std::extent_v<decltype(Runs.ItemDown)> == D + 2 &&
                  std::extent_v<decltype(Runs.ItemUp)> == U + 2 && std::extent_v<decltype(Runs.ItemUpAs)> == U + 2);
    const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
    const uint32_t start[] = {TvqReplay::EnterWord(SelectItem), TvqReplay::DecisionWord(Form)},
                   noAlias[] = {d0, TvqReplay::LeaveWord(SelectItem)}, asAlias[] = {d1, d1};
    PutRun(Runs.ItemDown, {start, Down});
    PutRun(Runs.ItemUp, {Up, noAlias});
    PutRun(Runs.ItemUpAs, {Up, asAlias});
}

// PutSelectItemRuns for a grammar whose select item is an inline rule: the runs hold no start or end.
template <class TRuns, std::size_t D, std::size_t U>
void PutInlineSelectItemRuns(TRuns &Runs, const uint32_t (&Down)[D], const uint32_t (&Up)[U], int32_t Form)
{
    static_assert(std::extent_v<decltype(Runs.ItemDown)> == D + 1 &&
                  std::extent_v<decltype(Runs.ItemUp)> == U + 1 &&
                  std::extent_v<decltype(Runs.ItemUpAs)> == U + 2);
    const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
    const uint32_t start[] = {TvqReplay::DecisionWord(Form)}, noAlias[] = {d0}, asAlias[] = {d1, d1};
    PutRun(Runs.ItemDown, {start, Down});
    PutRun(Runs.ItemUp, {Up, noAlias});
    PutRun(Runs.ItemUpAs, {Up, asAlias});
}
