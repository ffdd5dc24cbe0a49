// TvqQueryBase (a union operand with its own syntax-tree node and set operator) and TvqUnionGroup (a
// bracketed chain of operands; the query itself is the top group).
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"

class TSQLSubQueryExpression;
class TSQLSubQueryExpressions;
class TSQLSubQuerySelectExpression;
class TvqSubQuery;
class TvqUnionGroup;
class TvqUnionSubQuery;

class TvqQueryBase : public TvqQueryBuilderControlOwner
{
public:
    // Parent is the operand's query (its owner); null for the root query. Its changes go to Group, the
    // group it is about to join, else to Parent until it joins one.
    TvqQueryBase(TvqQueryBuilderControlOwner *Parent, TvqQueryBuilder *Builder,
                 TvqUnionGroup *Group = nullptr);
    void BeforeDestruction() override;

    TvqUnionGroup *UnionGroup() const { return FUnionGroup; }
    TvqSubQuery *SubQuery() const { return FSubQuery; }
    TSQLSubQueryExpression *UnionExpression() const { return FUnionExpression.get(); }

    // Takes Node over as the operand's own node, freeing the old one.
    virtual void SetExpression(std::unique_ptr<TSQLSubQueryExpression> Node);
    virtual TvqNodeControl *GetUnionOperatorControl() const { return nullptr; }

    // The set operator written before the operand ("Union All"), in the default format.
    QString GetUnionOperatorText();
    // "union all", "EXCEPT", ...: operator and All flag in one bracket; nothing when equal ignoring case.
    void SetUnionOperatorText(const QString &Text);
    void SetUnionOperator(const QString &Operator);
    void SetUnionAll(bool Value);
    void UpdateUnionOperatorControl();
    // The controls, then the operator control told its operator.
    void CreateControls() override;

    // Moves the operand into Group (appended); null takes it out of its group.
    void SetUnionGroup(TvqUnionGroup *Group);
    // Q lands right after / at this operand's place, joining this operand's group when needed.
    int InsertAfter(TvqQueryBase *Q);
    int InsertBefore(TvqQueryBase *Q);

protected:
    void SetSubQuery(TvqSubQuery *Query) { FSubQuery = Query; }
    void RealignQueryTab();

private:
    TvqUnionGroup *FUnionGroup = nullptr;
    TvqSubQuery *FSubQuery = nullptr;
    std::unique_ptr<TSQLSubQueryExpression> FUnionExpression;
};

class TvqUnionGroup : public TvqQueryBase
{
public:
    TvqUnionGroup(TvqQueryBuilderControlOwner *Parent, TvqQueryBuilder *Builder,
                  TvqUnionGroup *Group = nullptr);
    void BeforeDestruction() override;

    int GetCount() const { return static_cast<int>(FItems.size()); }
    TvqQueryBase *GetItem(int Index) const { return FItems.at(Index); }
    int IndexOf(const TvqQueryBase *Operand) const;
    // Frees every operand, last first, in one bracket.
    void Clear();
    void MoveItem(int From, int To);

    // New empty operands, after the dialect's checks.
    TvqUnionSubQuery *AddUnionSubQuery();
    TvqUnionGroup *AddUnionGroup();
    TvqUnionSubQuery *AddUnionSubQueryFromExpression(std::unique_ptr<TSQLSubQuerySelectExpression> Block);
    TvqUnionGroup *AddUnionGroupFromExpression(std::unique_ptr<TSQLSubQueryExpressions> Union);
    // Takes U over: its members become operands, U stays as the group's own node (emptied).
    void LoadFromExpressions(std::unique_ptr<TSQLSubQueryExpressions> U);

    // Group edges: operands of the parent group move in, or out next to the group.
    void ExpandLeftTo(TvqQueryBase *Q);
    void ExpandRightTo(TvqQueryBase *Q);
    void ShrinkLeftTo(TvqQueryBase *Q);
    void ShrinkRightTo(TvqQueryBase *Q);
    // Moves the operands out in place and frees the group.
    void RemoveBrackets();
    // A bracket moved by one operand, operators handed over so that the query keeps its meaning; the
    // group goes when it is left empty. Left: the "(" (else the ")"); ToLeft: the way it moves.
    void MoveBracket(bool Left, bool ToLeft);

    // "Remove Brackets" alone; the brackets' own menus add their moves before it.
    TvqPopupMenu *GetPopupMenu(TvqNodeControl *Control) override;
    TvqPopupMenu *BuildLeftBracketPopupMenu(TvqNodeControl *Bracket);
    TvqPopupMenu *BuildRightBracketPopupMenu(TvqNodeControl *Bracket);

protected:
    std::unique_ptr<TastNode> BuildASTNode() override;

private:
    friend class TvqQueryBase;
    void CheckCanAddOperand(bool Group) const;
    TvqPopupMenu *BuildBracketPopupMenu(bool Left, TvqNodeControl *Bracket);
    // Inserts Q (already a member) at Index.
    void PlaceAt(TvqQueryBase *Q, int Index);
    QList<TvqQueryBase *> FItems;
};
