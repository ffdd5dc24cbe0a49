// TvqParsePair: a scanner with the parser reading its tokens, kept between parses; TvqIdleParsePairs: the
// pairs that contexts of one dialect no longer need, kept by the syntax provider for the next context.
#pragma once

#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct TvqParsePair
{
    // The parser reads the scanner's tokens, so it goes first.
    std::unique_ptr<TvqBaseScanner> Scanner;
    std::unique_ptr<TvqBaseParser> Parser;
    // The root paths' list.
    TvqWayPointsList Roots;
    // The context's dialect generation when the pair was made or handed to it.
    uint32_t Generation = 0;
    // The provider's own generation when the pair was made (TvqIdleParsePairs::Generation).
    uint64_t ProviderGeneration = 0;
};

// A pair learns its grammar's choices and the words of its texts as it parses, and a new one costs more
// to make than a short statement's parse: a builder made for each statement spent two thirds of its work
// making pairs and learning again. A context that goes hands its pairs here, one list per use (Kind), and
// a context that needs a pair takes one from here before it makes one. Any thread; a change of the
// dialect's settings empties the lists and moves the generation, so that no pair made before it comes back.
class TvqIdleParsePairs
{
public:
    // How many uses a context keeps a pair for (statements, identifiers, the identifier check).
    static constexpr int kKinds = 3;

    uint64_t Generation() const
    {
        std::lock_guard<std::mutex> Guard(FLock);
        return FGeneration;
    }
    // A pair kept for Kind, or null; the caller gives its parser a context.
    std::unique_ptr<TvqParsePair> Take(int Kind)
    {
        std::lock_guard<std::mutex> Guard(FLock);
        std::vector<std::unique_ptr<TvqParsePair>> &List = FIdle[static_cast<std::size_t>(Kind)];
        if (List.empty())
            return nullptr;
        std::unique_ptr<TvqParsePair> Pair = std::move(List.back());
        List.pop_back();
        return Pair;
    }
    // Keeps Pair, whose parser has no context now, unless it was made before the last change or Kind has
    // enough kept (then it is freed, outside the lock).
    void Keep(int Kind, std::unique_ptr<TvqParsePair> Pair)
    {
        std::lock_guard<std::mutex> Guard(FLock);
        std::vector<std::unique_ptr<TvqParsePair>> &List = FIdle[static_cast<std::size_t>(Kind)];
        if (Pair->ProviderGeneration == FGeneration && List.size() < kKeptPerKind)
            List.push_back(std::move(Pair));
    }
    // The dialect's settings changed: no pair kept fits them.
    void Clear()
    {
        std::vector<std::unique_ptr<TvqParsePair>> Freed[kKinds];
        {
            std::lock_guard<std::mutex> Guard(FLock);
            ++FGeneration;
            for (int Kind = 0; Kind < kKinds; ++Kind)
                Freed[Kind].swap(FIdle[Kind]);
        }
    }

private:
    // Each pair holds its scanner's word cache and first token block, a few hundred KB: enough for the
    // contexts of a few threads, or of windows closed one after another.
    static constexpr std::size_t kKeptPerKind = 2;
    mutable std::mutex FLock;
    std::vector<std::unique_ptr<TvqParsePair>> FIdle[kKinds];
    uint64_t FGeneration = 0;
};
