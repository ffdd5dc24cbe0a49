// TvqQueryTransformer: a second query derived from a builder's result (paging, extra filters, sorting,
// aggregation over its output columns). It follows the builder and an SQL builder component, re-attaches
// its filters and sort entries to the output columns by name after every change of the query, and tells
// its listener through OnSQLUpdated, once per change, that the derived query must be read again.
#pragma once

#include "sqlcore/common/vqUpdatablePersistent.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TSQLSelectStatement;
class TvqBaseSQLBuilder;
class TvqQueryBuilder;
class TvqStatisticsOutputColumn;

// One column of the builder's result. It keeps copies of the statistics column's texts (the statistics
// are freed on any invalidation) and reports a change of Visible to the transformer.
class TvqOutputColumn : public TvqUpdatablePersistent
{
public:
    TvqOutputColumn(TvqUpdatablePersistent *Parent, TvqQueryBuilder *Builder,
                    const TvqStatisticsOutputColumn *Column);

    TvqQueryBuilder *Builder() const { return FBuilder; }
    // The field name; the alias for a column without a field.
    const QString &Name() const { return FName; }
    const QString &Alias() const { return FAlias; }
    const QString &Expression() const { return FExpression; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // False only for a column of a query that is a single SELECT block (no UNION): the outer query can
    // then name the column through its source.
    bool IsWrapped() const { return FWrapped; }
    // The text filter conditions store to find the column again.
    QString FilterKey() const;
    // The text sort entries store to find the column again.
    QString SortKey() const;

private:
    QString QuoteName(const QString &Text) const;

    TvqQueryBuilder *FBuilder;
    QString FName;
    QString FAlias;
    QString FOutputName;
    QString FSourceName;
    QString FExpression;
    bool FFromObject = false;
    bool FWrapped = true;
    bool FVisible = true;
};

class TvqOutputColumnsList : public TvqUpdatablePersistent
{
public:
    explicit TvqOutputColumnsList(TvqUpdatablePersistent *Parent) : TvqUpdatablePersistent(Parent) {}
    int Count() const { return static_cast<int>(FItems.size()); }
    TvqOutputColumn *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // The columns of the builder's query statistics; a hidden column whose name comes back stays hidden.
    void Rebuild(TvqQueryBuilder *Builder);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TvqOutputColumn>> FItems;
};

// What filter conditions and sort entries have in common: the column they refer to and the key text that
// finds it again after the query changed.
struct TvqColumnReference
{
    TvqOutputColumn *Column = nullptr;
    QString Key;
};

class TvqFilterCondition : public TvqUpdatablePersistent
{
public:
    using TvqUpdatablePersistent::TvqUpdatablePersistent;
    // The condition as SQL text.
    virtual void GetConditionText(QString &Text) = 0;
    // A condition on one output column; null for a junction.
    virtual TvqColumnReference *ColumnReference() { return nullptr; }
};

// Conditions joined by "and" (JunctionType 1) or "or" (any other value), optionally negated.
class TvqFilterConditionJunction : public TvqFilterCondition
{
public:
    TvqFilterConditionJunction(std::uint8_t JunctionType, TvqUpdatablePersistent *Parent = nullptr);
    ~TvqFilterConditionJunction() override;

    std::uint8_t JunctionType() const { return FJunctionType; }
    bool Negated() const { return FNegated; }
    void SetNegated(bool Value);
    int Count() const { return static_cast<int>(FItems.size()); }
    TvqFilterCondition *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // Takes Item over; it reports its changes through the junction.
    TvqFilterCondition *Add(std::unique_ptr<TvqFilterCondition> Item);
    void Delete(int Index);
    void Clear();
    void GetConditionText(QString &Text) override;

private:
    std::uint8_t FJunctionType;
    bool FNegated = false;
    std::vector<std::unique_ptr<TvqFilterCondition>> FItems;
};

class TvqSortedColumnsList : public TvqUpdatablePersistent
{
public:
    using TvqUpdatablePersistent::TvqUpdatablePersistent;
    int Count() const { return static_cast<int>(FItems.size()); }
    TvqColumnReference *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void Add(std::unique_ptr<TvqColumnReference> Item);
    void Delete(int Index);
    void Clear();

private:
    std::vector<std::unique_ptr<TvqColumnReference>> FItems;
};

class TvqAggregatedColumnsList : public TvqUpdatablePersistent
{
public:
    using TvqUpdatablePersistent::TvqUpdatablePersistent;
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    std::vector<std::unique_ptr<TvqColumnReference>> FItems;
};

class TvqQueryTransformer : public TObject
{
public:
    TvqQueryTransformer();
    ~TvqQueryTransformer() override;

    void BeginUpdate() { FChangeTracker->BeginUpdate(); }
    void EndUpdate() { FChangeTracker->EndUpdate(); }
    void Changed() { FChangeTracker->Changed(); }

    TvqQueryBuilder *QueryBuilder() const { return FQueryBuilder; }
    void SetQueryBuilder(TvqQueryBuilder *Builder);
    TvqBaseSQLBuilder *SqlBuilder() const { return FSqlBuilder; }
    void SetSqlBuilder(TvqBaseSQLBuilder *Builder);

    // Rows to skip and rows to return, as SQL text; empty for none.
    const QString &ResultOffset() const { return FResultOffset; }
    void SetResultOffset(const QString &Value);
    const QString &ResultCount() const { return FResultCount; }
    void SetResultCount(const QString &Value);
    bool AlwaysWrapInSubQuery() const { return FAlwaysWrapInSubQuery; }
    void SetAlwaysWrapInSubQuery(bool Value);
    // ResultOffset or ResultCount set as their setters do; the transformer itself, so calls chain.
    TvqQueryTransformer *Skip(const QString &Text);
    TvqQueryTransformer *Take(const QString &Text);

    TvqOutputColumnsList *OutputColumns() const { return FOutputColumns.get(); }
    TvqFilterConditionJunction *FilterRoot() const { return FFilterRoot.get(); }
    TvqSortedColumnsList *SortedColumns() const { return FSortedColumns.get(); }
    TvqAggregatedColumnsList *AggregatedColumns() const { return FAggregatedColumns.get(); }
    // The builder's statement (owned by the builder); null while it sleeps or is absent.
    TSQLSelectStatement *Statement() const { return FStatement; }

    std::function<void(TvqQueryTransformer *Sender)> OnSQLUpdated;

private:
    void TransformerChanged(TObject *Sender);
    void UpdateStatement(TSQLSelectStatement *Statement);
    template <class T> void SetProperty(T &Field, const T &Value);
    // The first output column whose key (FilterKey or SortKey) is Key, or null.
    TvqOutputColumn *FindColumn(QString (TvqOutputColumn::*KeyOf)() const, const QString &Key) const;
    void ResolveFilter(TvqFilterConditionJunction *Junction);
    void ResolveSortedColumns();
    bool BuilderUsable() const;
    void BuilderFreed(TObject *Sender);
    void BuilderSQLUpdated(TObject *Sender);
    void ContextChanged(TObject *Sender);
    void SqlBuilderChanged(TObject *Sender);
    void SqlBuilderFreed(TObject *Sender);

    std::unique_ptr<TvqUpdatablePersistent> FChangeTracker;
    TvqQueryBuilder *FQueryBuilder = nullptr;
    TvqBaseSQLBuilder *FSqlBuilder = nullptr;
    std::unique_ptr<TvqOutputColumnsList> FOutputColumns;
    std::unique_ptr<TvqFilterConditionJunction> FFilterRoot;
    std::unique_ptr<TvqSortedColumnsList> FSortedColumns;
    QString FResultOffset;
    QString FResultCount;
    std::unique_ptr<TvqAggregatedColumnsList> FAggregatedColumns;
    bool FAlwaysWrapInSubQuery = false;
    TSQLSelectStatement *FStatement = nullptr;
    // Where a transformed result would be kept between changes; dropped on every change.
    std::unique_ptr<TObject> FCachedResult;
    bool FDestroying = false;
};
