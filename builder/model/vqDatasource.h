// TvqDatasource: one box of the design area, standing for one FROM source (a table, view, CTE reference,
// function or derived table). Geometry lives here so that boxes can be recreated at any time.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLFromSource;
class TvqDatasourceGroup;
class TvqMetadataObject;
class TvqSubQuery;
class TvqUnionSubQuery;

class TvqDatasource : public TvqQueryBuilderControlOwner
{
public:
    // Takes Source over; the group then turns its sub-selects into model subqueries (LoadSubQueries).
    TvqDatasource(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source);
    ~TvqDatasource() override;
    void BeforeDestruction() override;

    TvqDatasourceGroup *Group() const { return FGroup; }
    TvqUnionSubQuery *UnionSubQuery() const;
    TSQLFromSource *FromSource() const { return FSource.get(); }
    TvqMetadataObject *GetMetadataObject() const;
    // The alias as SQL text, else the object (or source) text.
    QString GetNameInQuery();

    // Geometry in content coordinates; applied to the box when it exists.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;
    int GetControlCount() const override { return 1; }

private:
    void ApplyGeometryToControl();

    TvqDatasourceGroup *FGroup;
    std::unique_ptr<TSQLFromSource> FSource;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
};

// A table, view, synonym or CTE reference.
class TvqDatasourceObject : public TvqDatasource
{
public:
    using TvqDatasource::TvqDatasource;
};

// A derived table: its statement is a model subquery whose output fields become the source's fields.
class TvqDatasourceQuery : public TvqDatasource
{
public:
    TvqDatasourceQuery(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source);
    TvqSubQuery *SubQuery() const;
    // The subquery's output fields changed: the FROM source takes a copy.
    void OutputFieldsChanged();
};
