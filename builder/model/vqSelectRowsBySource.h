// TvqSelectRowsBySource: the rows of a select list by the FROM source they show a column or * of, in
// row order. The list indexes them while it tells every datasource which of its fields are output (the
// list's AfterChanged); a delivery of changes keeps one list's index as well, for the boxes that relist
// their fields one after another as the subqueries they read from deliver theirs. Either way each
// datasource then looks at its own rows instead of every row of the list, which for n boxes with a
// column of each was n squared.
#pragma once

#include <QHash>
#include <QList>
#include <cstdint>

class TSQLFromSource;
class TvqSelectItem;
class TvqSelectList;

class TvqSelectRowsBySource
{
public:
    // Indexes List's rows for the lifetime of the object, on this thread; a short list is left unindexed.
    explicit TvqSelectRowsBySource(const TvqSelectList *List);
    ~TvqSelectRowsBySource() { GCurrent = FOuter; }
    TvqSelectRowsBySource(const TvqSelectRowsBySource &) = delete;
    TvqSelectRowsBySource &operator=(const TvqSelectRowsBySource &) = delete;

    // The rows of List that show a column of Source, in row order, when List is indexed just now and no
    // row changed since; otherwise null, and every row must be asked.
    static const QList<TvqSelectItem *> *RowsOf(const TvqSelectList *List, const TSQLFromSource *Source);

    // A row of some list came or went, moved, or may show another source than before: no index made
    // earlier is read again.
    static void RowsChanged() { ++GRowsEpoch; }

    // A delivery of changes begins or ends on this thread; the index kept during one goes when the
    // outermost ends.
    static void DeliveryBegins() { ++GDeliveries; }
    static void DeliveryEnds();

private:
    using TRows = QHash<const TSQLFromSource *, QList<TvqSelectItem *>>;
    static void Index(const TvqSelectList *List, TRows &Rows);

    const TvqSelectList *FList = nullptr;
    std::uint64_t FEpoch = 0;
    TRows FRows;
    TvqSelectRowsBySource *FOuter;
    static inline thread_local TvqSelectRowsBySource *GCurrent = nullptr;
    static inline thread_local std::uint64_t GRowsEpoch = 0;
    static inline thread_local int GDeliveries = 0;
};
