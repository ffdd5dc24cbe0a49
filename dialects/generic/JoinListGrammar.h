// Which forms the JOINs of a join list may take in the reading a single recognition reads, for the
// TokenTable guards of a grammar's join part (a plain join, and a join that reads an ON: join-type JOIN
// table [join-part ...] ON ...): per JOIN token, kPlainJoin when a plain join may stand there and
// kNestedJoin when a join of the nested form may.
//
// Every ON of a join list closes a join of the nested form (one that "opens") at its bracket depth, so a
// list of K ON opens K joins. A JOIN is free when a reading may take it either way (JOIN alone, say),
// forced when it must open (after a join word that only stands before a nested join, or after an ON's
// condition), neutral when it never opens (CROSS JOIN). Of two free JOINs, an earlier plain one and a
// later open one, the reading that opens the earlier one instead, closed by the later one's ON, holds
// fewer join parts in the innermost loop of join parts that holds both, and fewer parts rank first in the
// recogniser's order (of the loops around it nothing changes). So the reading read opens the first free
// JOINs, as many as K less the forced ones, and no later free one: those after K JOINs that may open (all
// but the neutral ones, and all of them open in front of an open free one). Only the JOINs the dialect is
// sure are free are taken as free; the others count as forced, which only keeps fewer JOINs from the
// plain form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint8_t kPlainJoin = 1;
constexpr uint8_t kNestedJoin = 2;

// The kinds a join list is read by: a list ends at its bracket's end and where a SELECT at its depth
// starts another one.
struct TJoinListKinds
{
    int32_t Join, On, Select, Open, Close;
};

// Fills Table (one entry per token) as above. Free(Kinds, At) tells a JOIN surely free; Neutral(Kinds,
// At) one that may never open. Both join guards of a grammar ask for the table of the same text in a
// recognition: the table of the last short text is kept (one per thread and dialect) and given again for
// the same kinds.
template <class TFree, class TNeutral>
void FillJoinForms(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table, const TJoinListKinds &K,
                   TFree &&Free, TNeutral &&Neutral)
{
    constexpr int kKeptKinds = 4096;
    struct TKept
    {
        std::vector<int32_t> Kinds;
        std::vector<uint8_t> Table;
    };
    thread_local TKept kept;
    const auto count = static_cast<std::size_t>(Count);
    if (Count > 0 && kept.Kinds.size() == count &&
        std::memcmp(kept.Kinds.data(), Kinds, count * sizeof(int32_t)) == 0) {
        Table.assign(kept.Table.begin(), kept.Table.end());
        return;
    }
    Table.assign(count, kPlainJoin | kNestedJoin);
    // The five kinds as a bit set: most tokens are none of them, and pass by one test.
    constexpr int32_t kMarkedKinds = 1024;
    uint64_t marked[kMarkedKinds / 64] = {};
    bool markedAll = false;
    for (const int32_t kind : {K.Join, K.On, K.Select, K.Open, K.Close}) {
        if (kind >= 0 && kind < kMarkedKinds)
            marked[kind / 64] |= uint64_t(1) << (kind % 64);
        else
            markedAll = true;
    }
    struct TJoin
    {
        int At;
        bool Free;
        bool Neutral;
    };
    struct TList
    {
        std::size_t First;
        int64_t Ons;
    };
    // The JOINs of the open join lists, innermost list last, and per list where its JOINs start and its
    // ON count; kept per thread, as a text's tables are made again and again.
    struct TScratch
    {
        std::vector<TJoin> Joins;
        std::vector<TList> Lists;
    };
    thread_local TScratch scratch;
    std::vector<TJoin> &joins = scratch.Joins;
    std::vector<TList> &lists = scratch.Lists;
    joins.clear();
    lists.assign(1, TList{0, 0});
    const auto finish = [&]() {
        TList &list = lists.back();
        int64_t notFree = 0;
        for (std::size_t k = list.First; k < joins.size(); ++k)
            notFree += joins[k].Free ? 0 : 1;
        const int64_t opening = list.Ons - notFree;
        int64_t free = 0;
        int64_t before = 0;
        for (std::size_t k = list.First; k < joins.size(); ++k) {
            const TJoin &j = joins[k];
            uint8_t forms = kPlainJoin | kNestedJoin;
            if (j.Free) {
                if (free < opening)
                    forms &= static_cast<uint8_t>(~kPlainJoin);
                if (before >= list.Ons)
                    forms &= static_cast<uint8_t>(~kNestedJoin);
                ++free;
            }
            before += j.Neutral ? 0 : 1;
            Table[static_cast<std::size_t>(j.At)] = forms;
        }
        joins.resize(list.First);
        list.Ons = 0;
    };
    for (int i = 0; i < Count; ++i) {
        const int32_t kind = Kinds[i];
        const auto bit = static_cast<uint32_t>(kind);
        if (bit < static_cast<uint32_t>(kMarkedKinds) ? ((marked[bit / 64] >> (bit % 64)) & 1) == 0
                                                      : !markedAll)
            continue;
        if (kind == K.Join) {
            joins.push_back({i, Free(Kinds, i), Neutral(Kinds, i)});
        } else if (kind == K.On) {
            ++lists.back().Ons;
        } else if (kind == K.Select) {
            finish();
        } else if (kind == K.Open) {
            lists.push_back({joins.size(), 0});
        } else if (kind == K.Close) {
            finish();
            // A bracket never opened: what follows is a list of its own.
            if (lists.size() > 1)
                lists.pop_back();
        }
    }
    while (!lists.empty()) {
        finish();
        lists.pop_back();
    }
    if (Count <= kKeptKinds) {
        kept.Kinds.assign(Kinds, Kinds + count);
        kept.Table = Table;
    }
}
