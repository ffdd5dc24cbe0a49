// TvqSelectRowsBySource: the rows of a select list by the FROM source they show a column or * of, in
// row order, while the list tells every datasource which of its fields are output (the list's
// AfterChanged): each datasource then looks at its own rows instead of every row of the list, which for
// a join of n tables with a column of each was n squared.
#pragma once

#include <QHash>
#include <QList>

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

    // The rows of List that show a column of Source, in row order, when List is indexed just now;
    // otherwise null, and every row must be asked.
    static const QList<TvqSelectItem *> *RowsOf(const TvqSelectList *List, const TSQLFromSource *Source);

private:
    const TvqSelectList *FList = nullptr;
    QHash<const TSQLFromSource *, QList<TvqSelectItem *>> FRows;
    TvqSelectRowsBySource *FOuter;
    static inline thread_local TvqSelectRowsBySource *GCurrent = nullptr;
};
