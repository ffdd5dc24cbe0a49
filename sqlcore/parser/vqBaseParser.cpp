#include "sqlcore/parser/vqBaseParser.h"

#include "sqlcore/parser/vqBaseScanner.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// Token kinds a parser keeps copied between texts: a longer text's copy goes back after recognition.
constexpr std::size_t kKeptKinds = 1 << 14;
} // namespace

bool TvqTokenKindSet::Unite(const TvqTokenKindSet &Other)
{
    if (Other.FBits.size() > FBits.size())
        FBits.resize(Other.FBits.size(), 0);
    bool grew = false;
    for (std::size_t i = 0; i < Other.FBits.size(); ++i) {
        const uint64_t merged = FBits[i] | Other.FBits[i];
        grew |= merged != FBits[i];
        FBits[i] = merged;
    }
    return grew;
}

bool TvqTokenKindSet::IsEmpty() const
{
    return std::all_of(FBits.begin(), FBits.end(), [](uint64_t w) { return w == 0; });
}

std::vector<int32_t> TvqTokenKindSet::Kinds() const
{
    std::vector<int32_t> out;
    for (std::size_t w = 0; w < FBits.size(); ++w)
        for (int b = 0; b < 64; ++b)
            if ((FBits[w] >> b) & 1)
                out.push_back(static_cast<int32_t>(w * 64 + b));
    return out;
}

bool operator==(const TvqTokenKindSet &A, const TvqTokenKindSet &B)
{
    const std::size_t n = std::max(A.FBits.size(), B.FBits.size());
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t a = i < A.FBits.size() ? A.FBits[i] : 0;
        const uint64_t b = i < B.FBits.size() ? B.FBits[i] : 0;
        if (a != b)
            return false;
    }
    return true;
}

TvqBaseParser::TvqBaseParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : FContext(Context), FScanner(Scanner)
{
}

TvqBaseParser::~TvqBaseParser()
{
    for (TvqWayPointsList *list : FSpareLists)
        TvqQBWayPointListsCache::Release(list);
}

bool TvqBaseParser::InTokenSet(int32_t Kind, std::initializer_list<int32_t> Kinds)
{
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

uint32_t TvqBaseParser::CurrentScanGeneration() const
{
    return FScanner ? FScanner->ScanGeneration() : 0;
}

void TvqBaseParser::ReloadKinds()
{
    const int count = FScanner ? FScanner->TokenCount() : 0;
    FKindsCount = std::max(count, 1);
    // Sized once and copied a token block at a time: a token looked up and a kind appended one by one
    // cost more than the copy itself, on every text.
    FKinds.resize(static_cast<std::size_t>(FKindsCount + kKindsAhead));
    int32_t *kind = FKinds.data();
    if (count == 0) {
        *kind++ = 0;
    } else {
        TvqToken *const *blocks = FScanner->TokenBlocks();
        constexpr int kBlock = TvqBaseScanner::kTokenBlock;
        for (int from = 0; from < count; from += kBlock) {
            const TvqToken *token = blocks[from / kBlock];
            const int n = std::min(kBlock, count - from);
            const TvqToken *const end = token + n;
            // Four kinds a round: the loop's own steps are shared by four tokens.
            for (const TvqToken *const rounds = token + (n & ~3); token != rounds; token += 4, kind += 4) {
                kind[0] = token[0].Kind;
                kind[1] = token[1].Kind;
                kind[2] = token[2].Kind;
                kind[3] = token[3].Kind;
            }
            for (; token != end; ++token)
                *kind++ = token->Kind;
        }
    }
    // The end token's kind twice in a word, written a word at a time.
    const uint64_t last = uint64_t(uint32_t(kind[-1])) * 0x100000001u;
    static_assert(kKindsAhead % 2 == 0, "the places ahead are filled in pairs");
#pragma GCC unroll 8
    for (int i = 0; i < kKindsAhead; i += 2)
        std::memcpy(kind + i, &last, sizeof last);
    FKindsGeneration = CurrentScanGeneration();
}

bool TvqBaseParser::KeepIfNext(TvqWayPointsList &List, int32_t Kind)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return KindAt(p->TokenIndex + 1) == Kind; });
    return !List.IsEmpty();
}

bool TvqBaseParser::KeepIfNextIn(TvqWayPointsList &List, std::initializer_list<int32_t> Kinds)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return InTokenSet(KindAt(p->TokenIndex + 1), Kinds); });
    return !List.IsEmpty();
}

bool TvqBaseParser::KeepIfNextIn(TvqWayPointsList &List, const TvqTokenKindSet &Kinds)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return Kinds.Contains(KindAt(p->TokenIndex + 1)); });
    return !List.IsEmpty();
}

bool TvqBaseParser::DropIfNext(TvqWayPointsList &List, int32_t Kind)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return KindAt(p->TokenIndex + 1) != Kind; });
    return !List.IsEmpty();
}

bool TvqBaseParser::DropIfNextIn(TvqWayPointsList &List, std::initializer_list<int32_t> Kinds)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return !InTokenSet(KindAt(p->TokenIndex + 1), Kinds); });
    return !List.IsEmpty();
}

bool TvqBaseParser::DropIfNextIn(TvqWayPointsList &List, const TvqTokenKindSet &Kinds)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return !Kinds.Contains(KindAt(p->TokenIndex + 1)); });
    return !List.IsEmpty();
}

bool TvqBaseParser::DropIfSecondNextIn(TvqWayPointsList &List, std::initializer_list<int32_t> Kinds)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return !InTokenSet(KindAt(p->TokenIndex + 2), Kinds); });
    return !List.IsEmpty();
}

bool TvqBaseParser::DropIfSecondNextIn(TvqWayPointsList &List, const TvqTokenKindSet &Kinds)
{
    if (List.IsEmpty())
        return false;
    List.Filter([&](TvqWayPoint *p) { return !Kinds.Contains(KindAt(p->TokenIndex + 2)); });
    return !List.IsEmpty();
}

bool TvqBaseParser::DropIfNextTextIn(TvqWayPointsList &List, const QStringList &Strings)
{
    if (List.IsEmpty())
        return false;
    // Case-insensitive: a text guard names words, which the dialects read in any case.
    List.Filter([&](TvqWayPoint *p) {
        return !Strings.contains(FScanner->GetToken(p->TokenIndex + 1)->Text, Qt::CaseInsensitive);
    });
    return !List.IsEmpty();
}

void TvqBaseParser::Expect(TvqWayPointsList &List, int32_t Kind)
{
    if (List.IsEmpty())
        return;
    SyncKinds();
    const int32_t *kinds = FKinds.data();
    const int count = FKindsCount;
    List.Filter([&](TvqWayPoint *p) {
        const int index = AdvanceWayPoint(p);
        // As KindAt: the end token's kind outside the list.
        const int32_t kind = index >= 0 && index < count ? kinds[index] : kinds[count - 1];
        if (kind != Kind)
            return false;
        RaiseFurthest(index);
        return true;
    });
}

void TvqBaseParser::RecordDecision(TvqWayPointsList &List, int32_t Decision)
{
    ContinueWayPoints(List.FItems.data(), List.FItems.size(), Decision);
}

void TvqBaseParser::AddExitPaths(TvqWayPointsList &Exits, const TvqWayPointsList &List, int32_t Decision)
{
    Exits.FItems.reserve(Exits.FItems.size() + List.FItems.size());
    for (TvqWayPoint *entry : List.FItems) {
        TvqWayPoint *exit = NewWayPoint(entry, Decision);
        AddRefWayPoint(exit);
        Exits.FItems.push_back(exit);
    }
}

void TvqBaseParser::BeginReplay(TvqWayPoint *Last, bool Taken)
{
    // Grafts read as the steps they stand for; their heads and result roots record no decision. Most
    // paths have none, and are read in a plain walk up to the first way point without a decision (a
    // link record is only ever the parent of a graft head, so the plain walk never reaches one).
    // The decisions come head first: they go into the shared log backward, after those a long
    // recognition moved there, and are turned around in place.
    const std::size_t from = FSharedDecisions.ByteSize();
    bool continuesLog = from == 0;
    // No path (a parse giving its parser back) lays out nothing: only the logs are forgotten.
    if (Last) {
        // A path handed over gives back what only it holds as it is read; the replay holds the way point
        // where that stopped until the rest is read, and lets go of it should the log fail to grow.
        struct THeld
        {
            TvqWayPoint *P;
            ~THeld()
            {
                if (P)
                    ReleaseWayPoint(P);
            }
        } held{Taken ? Last : nullptr};
        TvqWayPoint *p = Last;
        if (Taken)
            p = held.P = FSharedDecisions.AppendBackwardPathReleasing(Last);
        // The walk stops at the root, at a way point without a decision or at one held elsewhere; only the
        // last goes on.
        if (p && WayPointDecides(p))
            p = FSharedDecisions.AppendBackwardPath(p);
        // A graft head leads through its link into the reused path, whose result root is followed by the
        // path the graft continues. Between way points without a decision the decisions are read a run at
        // a time, as above; the prefixes wait on a short stack of the frame's own (grafts seldom nest
        // deep).
        TvqWayPoint *root = p;
        if (p && p->Parent) {
            constexpr int kNear = 16;
            TvqWayPoint *near[kNear];
            int nearCount = 0;
            std::vector<TvqWayPoint *> far;
            TvqWayPoint *at = p->Parent;
            for (;;) {
                while (at && IsWayPointLink(at)) {
                    if (nearCount < kNear)
                        near[nearCount++] = at->Parent;
                    else
                        far.push_back(at->Parent);
                    at = WayPointLinkTarget(at);
                }
                if (!at)
                    break;
                // A run ends at a way point without a decision (kept as the root so far), or past the root.
                root = WayPointDecides(at) ? FSharedDecisions.AppendBackwardPath(at) : at;
                at = root ? root->Parent : nullptr;
                if (!at && nearCount > 0) {
                    if (far.empty()) {
                        at = near[--nearCount];
                    } else {
                        at = far.back();
                        far.pop_back();
                    }
                }
            }
        }
        FSharedDecisions.ReverseFrom(from);
        continuesLog = continuesLog || (root && IsWayPointLogRoot(root));
        if (TvqWayPoint *const stop = std::exchange(held.P, nullptr))
            ReleaseWayPoint(stop);
    }
    if (continuesLog) {
        // The shared log then holds the path's decisions, root first.
        FDecisions.Swap(FSharedDecisions);
    } else {
        // A path that does not continue what the recognition logged: its own decisions alone.
        FDecisions.Clear();
        std::size_t at = from;
        for (int32_t d = 0; FSharedDecisions.Read(at, d);)
            FDecisions.Append(d);
    }
    FSharedDecisions.Clear();
    FTokenCursor = -1;
    FCurrentToken = nullptr;
    FDecisionCursor = -1;
    FFurthestTokenIndex = -1;
}

void TvqBaseParser::ReleaseLongKinds()
{
    if (FKinds.capacity() > kKeptKinds) {
        TastTable<int32_t>().swap(FKinds);
        FKindsCount = 0;
        FKindsGeneration = ~0u;
    }
}

void TvqBaseParser::SyncCurrentToken()
{
    FCurrentToken = FTokenCursor >= 0 ? FScanner->GetToken(FTokenCursor) : nullptr;
}

void TvqBaseParser::ConsumeToken()
{
    ++FTokenCursor;
    FCurrentToken = FScanner->GetToken(FTokenCursor);
}

TvqWayPointsList *TvqBaseParser::AcquirePooledList()
{
    return TvqQBWayPointListsCache::Acquire();
}
