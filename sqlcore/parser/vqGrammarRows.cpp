// What the grammar says of a few tokens in a row, or of its brackets, with guards aside: a recogniser
// that stopped short of a text's end asks whether any reading at all could take the token it stopped at.
#include "sqlcore/parser/vqGrammar.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

// 64-bit keys with an int each, open addressing, at most half full. The row search asks it once a step,
// where node-based hash tables spent most of the search's time allocating. Clear empties it at once:
// a place counts only while its stamp is the table's.
class TKeyTable
{
public:
    // Key's value, Value added with it first where it was not there (Added tells).
    int Add(uint64_t Key, int Value, bool &Added)
    {
        if ((FCount + 1) * 2 > FPlaces.size())
            Grow();
        TPlace &p = Find(Key);
        Added = p.Stamp != FStamp;
        if (Added) {
            p = TPlace{Key, FStamp, Value};
            ++FCount;
        }
        return p.Value;
    }
    void Clear()
    {
        FCount = 0;
        if (++FStamp == 0) {
            for (TPlace &p : FPlaces)
                p.Stamp = 0;
            FStamp = 1;
        }
    }

private:
    struct TPlace
    {
        uint64_t Key = 0;
        uint32_t Stamp = 0;
        int Value = 0;
    };
    TPlace &Find(uint64_t Key)
    {
        const std::size_t mask = FPlaces.size() - 1;
        std::size_t j = static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> FShift) & mask;
        while (FPlaces[j].Stamp == FStamp && FPlaces[j].Key != Key)
            j = (j + 1) & mask;
        return FPlaces[j];
    }
    void Grow()
    {
        std::vector<TPlace> old(FPlaces.empty() ? 64 : FPlaces.size() * 2);
        old.swap(FPlaces);
        FShift = 64 - std::countr_zero(FPlaces.size());
        for (const TPlace &p : old)
            if (p.Stamp == FStamp)
                Find(p.Key) = p;
    }
    std::vector<TPlace> FPlaces;
    int FShift = 64;
    uint32_t FStamp = 1;
    std::size_t FCount = 0;
};

} // namespace

void TvqGrammar::LinkElements()
{
    const std::size_t n = FElements.size();
    FParent.assign(n, -1);
    FPlace.assign(n, 0);
    FBodyOf.assign(n, -1);
    FReferences.assign(FRules.size(), {});
    FTokenElements.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const TvqGrammarElement &e = FElements[i];
        for (std::size_t c = 0; c < e.Children.size(); ++c) {
            FParent[static_cast<std::size_t>(e.Children[c])] = static_cast<int>(i);
            FPlace[static_cast<std::size_t>(e.Children[c])] = static_cast<int>(c);
        }
        if (e.Kind == TvqGrammarExpr::RuleRef)
            FReferences[static_cast<std::size_t>(e.Value)].push_back(static_cast<int>(i));
        else if (e.Kind == TvqGrammarExpr::Token)
            FTokenElements.emplace_back(e.Value, static_cast<int>(i));
    }
    for (std::size_t r = 0; r < FRules.size(); ++r)
        FBodyOf[static_cast<std::size_t>(FRules[r].Body)] = static_cast<int>(r);
    std::sort(FTokenElements.begin(), FTokenElements.end());
}

int TvqGrammar::RuleOf(int Element) const
{
    while (FBodyOf[static_cast<std::size_t>(Element)] < 0)
        Element = FParent[static_cast<std::size_t>(Element)];
    return FBodyOf[static_cast<std::size_t>(Element)];
}

bool TvqGrammar::CanStandInARow(const int32_t *Kinds, int Count, int64_t &Budget) const
{
    if (Count <= 1)
        return true;
    // A place in the grammar is an element and the rule references entered to get there, innermost
    // first; below them stands any reference of the rule (nothing is known of what came before the
    // first token). The stacks are kept as a tree: 0 is the empty one, each other node a reference
    // on top of its parent.
    struct TStack
    {
        int Below;
        int Reference;
    };
    std::vector<TStack> stacks{{-1, -1}};
    TKeyTable stackOf;
    const auto push = [&](int Below, int Reference) {
        const uint64_t key =
            static_cast<uint64_t>(static_cast<uint32_t>(Below)) << 32 | static_cast<uint32_t>(Reference);
        bool added = false;
        const int at = stackOf.Add(key, static_cast<int>(stacks.size()), added);
        if (added)
            stacks.push_back({Below, Reference});
        return at;
    };
    // Token elements that took the last token, with their stacks.
    std::vector<std::pair<int, int>> took;
    const auto tokens =
        std::equal_range(FTokenElements.begin(), FTokenElements.end(), std::pair<int32_t, int>{Kinds[0], -1},
                         [](const auto &A, const auto &B) { return A.first < B.first; });
    for (auto it = tokens.first; it != tokens.second; ++it)
        took.emplace_back(it->second, 0);
    // Work per token: entering an element to take the token (its first token, or what follows when it
    // reads nothing), or going on after an element done.
    enum TMode : uint64_t { mEnter, mAfter };
    struct TWork
    {
        TMode Mode;
        int Element;
        int Stack;
    };
    std::vector<TWork> work;
    TKeyTable seen;
    std::vector<std::pair<int, int>> next;
    for (int i = 1; i < Count && !took.empty(); ++i) {
        const int32_t kind = Kinds[i];
        seen.Clear();
        next.clear();
        const auto add = [&](TMode Mode, int Element, int Stack) {
            const uint64_t key =
                static_cast<uint64_t>(Stack) << 32 | static_cast<uint64_t>(Element) << 1 | Mode;
            bool added = false;
            seen.Add(key, 0, added);
            if (added)
                work.push_back({Mode, Element, Stack});
        };
        for (const auto &[element, stack] : took)
            add(mAfter, element, stack);
        while (!work.empty()) {
            if (--Budget < 0)
                return true;
            const TWork w = work.back();
            work.pop_back();
            const TvqGrammarElement &e = FElements[static_cast<std::size_t>(w.Element)];
            if (w.Mode == mEnter) {
                switch (e.Kind) {
                case TvqGrammarExpr::Token:
                    if (e.Value == kind)
                        next.emplace_back(w.Element, w.Stack);
                    break;
                case TvqGrammarExpr::RuleRef:
                    add(mEnter, FRules[static_cast<std::size_t>(e.Value)].Body, push(w.Stack, w.Element));
                    break;
                case TvqGrammarExpr::Sequence:
                    if (e.Children.empty())
                        add(mAfter, w.Element, w.Stack);
                    else
                        add(mEnter, e.Children[0], w.Stack);
                    break;
                case TvqGrammarExpr::Option:
                case TvqGrammarExpr::Loop:
                    add(mEnter, e.Children[0], w.Stack);
                    add(mAfter, w.Element, w.Stack);
                    break;
                case TvqGrammarExpr::Choice:
                    for (int c : e.Children)
                        add(mEnter, c, w.Stack);
                    break;
                case TvqGrammarExpr::Nothing:
                    add(mAfter, w.Element, w.Stack);
                    break;
                }
                continue;
            }
            const int rule = FBodyOf[static_cast<std::size_t>(w.Element)];
            if (rule >= 0) {
                // A rule done: back to the reference that entered it, or any of its references.
                if (w.Stack != 0) {
                    const TStack &s = stacks[static_cast<std::size_t>(w.Stack)];
                    add(mAfter, s.Reference, s.Below);
                } else {
                    for (int reference : FReferences[static_cast<std::size_t>(rule)])
                        add(mAfter, reference, 0);
                }
                continue;
            }
            const int parent = FParent[static_cast<std::size_t>(w.Element)];
            if (parent < 0)
                continue;
            const TvqGrammarElement &p = FElements[static_cast<std::size_t>(parent)];
            switch (p.Kind) {
            case TvqGrammarExpr::Sequence: {
                const std::size_t place =
                    static_cast<std::size_t>(FPlace[static_cast<std::size_t>(w.Element)]);
                if (place + 1 < p.Children.size())
                    add(mEnter, p.Children[place + 1], w.Stack);
                else
                    add(mAfter, parent, w.Stack);
                break;
            }
            case TvqGrammarExpr::Loop:
                add(mEnter, w.Element, w.Stack);
                add(mAfter, parent, w.Stack);
                break;
            default:
                add(mAfter, parent, w.Stack);
                break;
            }
        }
        took.swap(next);
    }
    return !took.empty();
}

bool TvqGrammar::KeepsBracketsBalanced(int32_t Open, int32_t Close) const
{
    // Per element, the depths its complete readings end at (a bit per depth from -32 to 31) and the
    // lowest depth any of its readings, complete or not, passes. A rule reference counts as balanced:
    // where every rule's body is, by induction over the nesting every reading is.
    constexpr int kZero = 32;
    struct TDepths
    {
        uint64_t Ends;
        int Lowest;
    };
    std::vector<TDepths> depths(FElements.size(), TDepths{uint64_t(1) << kZero, 0});
    const auto shifted = [](uint64_t Bits, int By, bool &Lost) {
        if (By >= 0) {
            Lost |= By > 0 && (Bits >> (64 - By)) != 0;
            return By >= 64 ? 0 : Bits << By;
        }
        Lost |= (Bits & ((uint64_t(1) << -By) - 1)) != 0;
        return Bits >> -By;
    };
    const auto lowestEnd = [](uint64_t Bits) { return std::countr_zero(Bits) - kZero; };
    // Children come before their parents.
    for (std::size_t i = 0; i < FElements.size(); ++i) {
        const TvqGrammarElement &e = FElements[i];
        TDepths &d = depths[i];
        bool lost = false;
        switch (e.Kind) {
        case TvqGrammarExpr::Token:
            if (e.Value == Open)
                d.Ends = uint64_t(1) << (kZero + 1);
            else if (e.Value == Close)
                d = TDepths{uint64_t(1) << (kZero - 1), -1};
            break;
        case TvqGrammarExpr::Sequence:
            for (int c : e.Children) {
                const TDepths &child = depths[static_cast<std::size_t>(c)];
                if (d.Ends == 0)
                    break;
                d.Lowest = std::min(d.Lowest, lowestEnd(d.Ends) + child.Lowest);
                uint64_t ends = 0;
                for (uint64_t rest = child.Ends; rest != 0; rest &= rest - 1)
                    ends |= shifted(d.Ends, std::countr_zero(rest) - kZero, lost);
                d.Ends = ends;
            }
            break;
        case TvqGrammarExpr::Option:
        case TvqGrammarExpr::Loop: {
            const TDepths &body = depths[static_cast<std::size_t>(e.Children[0])];
            // A loop whose body may end off its start depth could end at any depth.
            if (e.Kind == TvqGrammarExpr::Loop && (body.Ends & ~(uint64_t(1) << kZero)) != 0)
                return false;
            d = TDepths{body.Ends | uint64_t(1) << kZero, std::min(0, body.Lowest)};
            break;
        }
        case TvqGrammarExpr::Choice:
            d.Ends = 0;
            for (int c : e.Children) {
                d.Ends |= depths[static_cast<std::size_t>(c)].Ends;
                d.Lowest = std::min(d.Lowest, depths[static_cast<std::size_t>(c)].Lowest);
            }
            break;
        default:
            break;
        }
        if (lost)
            return false;
    }
    return std::all_of(FRules.begin(), FRules.end(), [&](const TvqGrammarRule &r) {
        const TDepths &body = depths[static_cast<std::size_t>(r.Body)];
        return (body.Ends & ~(uint64_t(1) << kZero)) == 0 && body.Lowest >= 0;
    });
}
