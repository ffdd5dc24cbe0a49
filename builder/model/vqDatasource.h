// TvqDatasource: one box of the design area, standing for one FROM source (a table, view, CTE reference,
// function or derived table). Geometry lives here so that boxes can be recreated at any time.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLFromSource;
class TvqDatasourceGroup;
class TvqMetadataField;
class TvqMetadataFieldsList;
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
    // The fields the box lists: the FROM source's, filled by binding; null without source.
    TvqMetadataFieldsList *GetFields() const;
    // The alias as SQL text, else the object (or source) text.
    QString GetNameInQuery();
    // The alias's name; empty without one.
    QString GetAlias() const;
    // A new alias (empty: none); every name that refers to the box is written anew.
    void SetAlias(const QString &Text);
    // The bound object's name as the default preset writes it (its alternate name where that preset
    // uses them); empty for a box of no known object.
    virtual QString GetObjectName();
    virtual QString GetCaption();
    // The caption the box shows: GetCaption, after the count of checked fields when the builder asks
    // for it, as OnCustomizeDatasourceCaption leaves it.
    const QString &Caption() const { return FCaption; }
    void UpdateCaption();
    // A table, view, procedure, procedure call, derived table or anything else.
    enum : int {
        okTable = 0,
        okView = 1,
        okProcedure = 2,
        okProcedureCall = 3,
        okDerivedTable = 4,
        okOther = 5
    };
    int ObjectKind() const { return FObjectKind; }
    void UpdateObjectKind();
    // The fields whose grid rows are output (null stands for the object's *), in field order.
    const QList<TvqMetadataField *> &CheckedFields() const { return FCheckedFields; }
    void UpdateCheckedFields();
    // Every field shown in the grid and output / taken out of the output.
    void CheckAllFields();
    void UncheckAllFields();
    virtual bool RefersToSubQuery() const { return false; }
    // The fields of a box over a subquery changed: rows that use a column that vanished go, criteria
    // cells that do are emptied; the fields are then remembered for the next change.
    void ReconcileFields();
    // The box's fields in the order the field-list options ask for (metadata order, by name or by
    // description; key fields first), as OnCustomizeDatasourceFieldsList leaves them.
    void RefreshFieldsList();
    // RefreshFieldsList, then the box and the checked fields follow the new order.
    void RelistFields();
    // The subquery the box reads has these fields now (a copy is kept), reconciled as above.
    void SetSourceFields(const TvqMetadataFieldsList *Fields);
    // The same with the list shared (a CTE's, which every box that reads it shares) instead of copied.
    void ShareSourceFields(const std::shared_ptr<TvqMetadataFieldsList> &Fields);
    // Whether the box holds these fields already, each as a copy would make it, and reconciled them last:
    // SetSourceFields would change nothing but list them again.
    bool HoldsSourceFields(const TvqMetadataFieldsList *Fields) const;
    // The FROM source bound anew in the box's name scope (names may resolve differently under another
    // dialect), then its fields listed again; a derived table re-reads its subquery's fields instead.
    virtual void RefreshMetadata();
    // Itself, the boxes before it in FROM order (nearest first) and those of the enclosing queries; never
    // the derived table that holds it.
    void CollectVisibleDatasources(QList<TvqDatasource *> &List) override;
    // OnBeforeDeleteDatasource has allowed the removal: it is not asked again.
    bool DeleteConfirmed() const { return FDeleteConfirmed; }
    void SetDeleteConfirmed(bool Value) { FDeleteConfirmed = Value; }
    // Asks OnBeforeDeleteDatasource (once): the user's removal and the removals it brings ask first.
    bool AllowDelete() override;
    // A removal that takes several boxes asks for all of them before any goes: True when every one
    // may go (each then counts as confirmed), False with none confirmed.
    static bool ConfirmDelete(const QList<TvqDatasource *> &Datasources);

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
    void AfterChanged() override;

private:
    friend class TvqDatasourceGroup;
    void ApplyGeometryToControl();
    void SyntaxProviderChanged(TObject *Sender);
    // SetSourceFields and ShareSourceFields: Shared when the list is shared, else Fields is copied.
    void ReplaceSourceFields(const TvqMetadataFieldsList *Fields,
                             const std::shared_ptr<TvqMetadataFieldsList> &Shared);

    QString FCaption;
    QList<TvqMetadataField *> FCheckedFields;
    int FObjectKind = okOther;
    QStringList FPreviousFields;
    bool FPreviousFieldsKnown = false;
    bool FDeleteConfirmed = false;

    TvqDatasourceGroup *FGroup;
    std::unique_ptr<TSQLFromSource> FSource;
    // Where the dialect-change handler was added: boxes leave in the order they came, and a removal
    // that searched from the front passed the holes of every box gone before.
    int FDialectSlot = -1;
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
    // The model subquery of the CTE the object names, or null.
    TvqSubQuery *CTESubQuery() const;
    QString GetObjectName() override;
    QString GetCaption() override;
    bool RefersToSubQuery() const override { return CTESubQuery() != nullptr; }
};

// A derived table: its statement is a model subquery whose output fields become the source's fields.
class TvqDatasourceQuery : public TvqDatasource
{
public:
    TvqDatasourceQuery(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source);
    TvqSubQuery *SubQuery() const;
    bool RefersToSubQuery() const override { return true; }
    // The subquery's output fields changed: the FROM source takes a copy.
    void OutputFieldsChanged();
    void RefreshMetadata() override { OutputFieldsChanged(); }
};
