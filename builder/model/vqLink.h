// TvqLink: one join between two datasources of a SELECT block, drawn as a line between two boxes. It owns
// its condition; a JOIN link's condition is written into the ON condition of its joined item, a WHERE
// link's into the WHERE clause. A condition that is not a plain join of two columns still makes a link,
// one that is "not valid".
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLExpressionItem;
class TastClass;
class TastNodeBase;
class TSQLObjectColumn;
class TvqDatasourceGroup;
class TvqMetadataRelation;

class TvqLink : public TvqQueryBuilderControlOwner
{
public:
    enum : int { JoinLink = 0, WhereLink = 1 };

    // Owned by the top group of Group's FROM tree; reports its changes to Group.
    explicit TvqLink(TvqDatasourceGroup *Group);
    ~TvqLink() override;
    void BeforeDestruction() override;

    TvqDatasourceGroup *Group() const { return FGroup; }
    void SetGroup(TvqDatasourceGroup *Group);
    TvqQueryBuilderControlOwner *JoinedItem() const { return FJoinedItem; }
    // The rearrangement placed the link's condition at another item of the group.
    void SetJoinedItem(TvqQueryBuilderControlOwner *Item);
    TSQLExpressionItem *GetJoinCondition() const { return FCondition.get(); }
    // Loads Condition unless it is the current one; the link stays where it is.
    void SetJoinCondition(std::unique_ptr<TSQLExpressionItem> Condition);
    // Takes Condition over and derives ends, fields and outer-join flags from it and from the tree.
    void LoadCondition(TvqQueryBuilderControlOwner *JoinedItem, std::unique_ptr<TSQLExpressionItem> Condition,
                       int Kind, bool IsNew);

    int Kind() const { return FKind; }
    bool Valid() const { return FValid; }
    bool IsNew() const { return FIsNew; }
    void ClearIsNew() { FIsNew = false; }
    TvqDatasource *LeftDatasource() const { return FLeftDatasource; }
    TvqDatasource *RightDatasource() const { return FRightDatasource; }
    TSQLObjectColumn *LeftField() const { return FLeftField.get(); }
    TSQLObjectColumn *RightField() const { return FRightField.get(); }
    const QList<TvqDatasource *> &ReferencedDatasources() const { return FReferencedDatasources; }
    const QList<TvqQueryBuilderControlOwner *> &InvolvedItems() const { return FInvolvedItems; }

    // The marks of the foreign-key relation the link matches at each end: 0 none, 1 one, 2 many.
    int LeftCardinality() const { return FLeftCardinality; }
    int RightCardinality() const { return FRightCardinality; }
    // The relation of the two end objects, of one column each, that the link's two columns match.
    TvqMetadataRelation *FindRelation() const;
    void UpdateCardinality();

    bool SelectAllFromLeft() const { return FSelectAllFromLeft; }
    bool SelectAllFromRight() const { return FSelectAllFromRight; }
    // For a JOIN link: the joined item's join kind becomes INNER, LEFT, RIGHT or FULL.
    void SetSelectAllFromLeft(bool Value);
    void SetSelectAllFromRight(bool Value);
    // The flags as the joined item's join kind gives them (a JOIN link); the ends in their final
    // orientation must be known first, or LEFT and RIGHT come out mirrored.
    void UpdateSelectAll();
    void SetSelectAllFlags(bool Left, bool Right);
    void SwapEnds();
    // Applies an outer join of class Kind: a JOIN link through its joined item's join kind, a valid
    // WHERE link through the dialect's "(+)" marks or "*=" operators (an invalid one ignores it).
    void SetJoinKind(const TastClass *Kind);
    bool CanUseOuterJoin() const;

    // Whether Condition can be a JOIN link of Item: exactly two distinct columns, one of a datasource
    // inside Item, the other of one in an item before Item.
    static bool CanBeJoinLink(TvqQueryBuilderControlOwner *Item, TSQLExpressionItem *Condition);
    // Whether Condition can be a WHERE link of Group: a binary operator on exactly two distinct columns
    // of two different datasources of Group's SELECT block.
    static bool CanBeWhereLink(TvqDatasourceGroup *Group, TSQLExpressionItem *Condition);
    // The column references of Condition in tree order, each column once: same source and same name by
    // the dialect's identifier rules (a quoted "A" and a plain a differ where the dialect says so). With
    // a Limit of zero or more the walk stops once List holds more columns than that: asking whether a
    // condition has exactly two need not compare each column of a long one with all the others.
    static void GetDistinctColumnReferences(TSQLExpressionItem *Condition, QList<TSQLObjectColumn *> &List,
                                            int Limit = -1);

    // While one lives (nested ones share the outermost's), the link checks remember the columns of each
    // sub-select as read that they walk through, so that the checks at every level of a nesting do not
    // walk all the levels below again. A sub-select's load forgets it first: the load changes it.
    class TSubSelectMemo
    {
    public:
        TSubSelectMemo();
        ~TSubSelectMemo();
        TSubSelectMemo(const TSubSelectMemo &) = delete;
        TSubSelectMemo &operator=(const TSubSelectMemo &) = delete;
        static void Forget(const TastNodeBase *SubSelect);

    private:
        bool FOwner;
    };

    bool DatasourceRemoved(TvqDatasource *Datasource) override;
    void ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New) override;

protected:
    // The link line on the design pane.
    int GetControlCount() const override { return 1; }

private:
    void UpdateReferences();
    void SetPlusMarks(TvqDatasource *Datasource, bool Value);
    void SetAsteriskMark(bool Value, TvqDatasource *Datasource);
    void ChooseEnds();
    // Files a valid link under its two ends in its group (and takes it from where it was filed), so
    // that a link of no valid join finds the valid ones by their ends.
    void FileEnds();

    TvqDatasourceGroup *FGroup = nullptr;
    TvqQueryBuilderControlOwner *FJoinedItem = nullptr;
    std::unique_ptr<TSQLExpressionItem> FCondition;
    QList<TvqDatasource *> FReferencedDatasources;
    QList<TvqQueryBuilderControlOwner *> FInvolvedItems;
    TvqDatasource *FLeftDatasource = nullptr;
    TvqDatasource *FRightDatasource = nullptr;
    std::unique_ptr<TSQLObjectColumn> FLeftField;
    std::unique_ptr<TSQLObjectColumn> FRightField;
    bool FSelectAllFromLeft = false;
    bool FSelectAllFromRight = false;
    int FLeftCardinality = 0;
    int FRightCardinality = 0;
    int FKind = JoinLink;
    bool FValid = false;
    bool FIsNew = false;
    TvqDatasourceGroup *FFiledIn = nullptr;
    TvqDatasource *FFiledLeft = nullptr;
    TvqDatasource *FFiledRight = nullptr;
};
