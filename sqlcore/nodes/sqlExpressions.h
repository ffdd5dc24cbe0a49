// Expression base and operators: TSQLExpressionItem, item lists, AND/OR, brackets, NOT, operations,
// operators.
#pragma once

#include "sqlcore/ast/astNode.h"

#include <utility>
#include <vector>

class TSQLBuilderConditionFormat;

// Every value and every condition of a query. The condition operations serve the criteria grid: a
// criterion is split into its subject (the column) and its condition, and joined again.
class TSQLExpressionItem : public TastNode
{
    AST_CLASS(TSQLExpressionItem, TastNode)
public:
    // Inline, as every constructor of the node chain: a parse makes expressions by the hundred.
    explicit TSQLExpressionItem(TastContextBase *Context) : TastNode(Context) {}

    // Removes the subject from a criterion before the grid shows it (the operand when it writes as
    // Expression does).
    virtual void RemoveSubject(TSQLExpressionItem *Expression) { Q_UNUSED(Expression); }
    // Puts a copy of Expression back where the subject is missing.
    virtual void RestoreSubject(TSQLExpressionItem *Expression) { Q_UNUSED(Expression); }
    virtual bool IsCondition() const { return false; }
    // Whether the node binds looser than AND (MySQL's XOR), so that as an item of an AND list it needs
    // brackets of its own. AND and OR lists answer by their own rules.
    virtual bool BindsLooserThanAnd() const { return false; }
    // Splits a criterion: Self is this node, owned by the caller; the criterion node is returned (it
    // may be Self, or a new node that owns Self) and Subject points at the subject inside it (null when
    // there is none). The base wraps any value in "value = True".
    virtual std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                                               TSQLExpressionItem *&Subject);
    // Writes the node as a WHERE/HAVING/ON condition. Depth counts logical nesting from 0 at the top;
    // InParentheses tells that an enclosing bracket is already written. The base writes BuildSQL.
    virtual void BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                   TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                                   bool InParentheses);
    // Expressions keep their children when a FROM source goes away.
    void RemoveSourceReferences(TSQLFromSource *Source) override { Q_UNUSED(Source); }
};

// An expression written from an owned list of nodes.
class TSQLExpressionItemWithList : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionItemWithList, TSQLExpressionItem)
public:
    explicit TSQLExpressionItemWithList(TastContextBase *Context) : TSQLExpressionItem(Context) {}
    // Items go before the registered fields of the subclasses are freed; the order does not matter to them.
    ~TSQLExpressionItemWithList() override = default;

    int Add(std::unique_ptr<TastNode> Node);
    void Insert(int Index, std::unique_ptr<TastNode> Node);
    std::unique_ptr<TastNode> ExtractAt(int Index);
    // Every item, first to last, taken out at once, leaving the list empty: taken one by one from the
    // front, each moved all the others.
    TastOwnedNodes<TastNode> ExtractAll() { return std::exchange(FItems, TastOwnedNodes<TastNode>()); }
    // The item at Index taken out, its place left empty for SetItem: no other item moves, where taking
    // it out and inserting its replacement moved every item after it, twice.
    std::unique_ptr<TastNode> TakeAt(int Index);
    // Frees the old item at Index and holds Node there.
    void SetItem(int Index, std::unique_ptr<TastNode> Node);
    void Clear();
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TastNode *GetItem(int Index) const;

    void Assign(const TPersistent *Source) override;
    void GetChildren(TastNodeList &List) const override;
    void ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass) override;
    // Items separated by "," and a space of kind 3.
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Set by a call while it writes the list as its arguments: the first item goes in brackets.
    bool BracketFirstItem = false;

protected:
    void CheckIndex(int Index, int Limit) const;
    // Items are children too: an Assign from one of them takes it out before the items are replaced.
    std::unique_ptr<TastNodeBase> ExtractChild(TastNodeBase *Child) override;
    TastOwnedNodes<TastNode> FItems;
};

// The same list whose items are expressions.
class TSQLExpressionItemWithExpressionList : public TSQLExpressionItemWithList
{
    AST_CLASS(TSQLExpressionItemWithExpressionList, TSQLExpressionItemWithList)
public:
    using TSQLExpressionItemWithList::TSQLExpressionItemWithList;
    int AddExpression(std::unique_ptr<TSQLExpressionItem> Expression) { return Add(std::move(Expression)); }
    TSQLExpressionItem *GetExpression(int Index) const;
    std::unique_ptr<TSQLExpressionItem> ExtractExpressionAt(int Index);
    // ExtractAll as expressions; an item that is none raises EConvertError before any is taken.
    std::vector<std::unique_ptr<TSQLExpressionItem>> ExtractExpressions();
    // TakeAt as an expression; an item that is none raises EConvertError and stays.
    std::unique_ptr<TSQLExpressionItem> TakeExpressionAt(int Index);
};

// AND and OR lists.
class TSQLExpressionLogicalCollection : public TSQLExpressionItemWithExpressionList
{
    AST_CLASS(TSQLExpressionLogicalCollection, TSQLExpressionItemWithExpressionList)
public:
    using TSQLExpressionItemWithExpressionList::TSQLExpressionItemWithExpressionList;
    // Moves every item of Other, first to last, to the end of this list, each wrapped in a new NOT
    // when Negate. This list takes over Other's extender when both have one.
    void AddItemsFrom(TSQLExpressionLogicalCollection *Other, bool Negate);
    bool IsCondition() const override { return true; }
    void RemoveSubject(TSQLExpressionItem *Expression) override;
    void RestoreSubject(TSQLExpressionItem *Expression) override;
    std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                                       TSQLExpressionItem *&Subject) override;
};

class TSQLExpressionAnd : public TSQLExpressionLogicalCollection
{
    AST_CLASS(TSQLExpressionAnd, TSQLExpressionLogicalCollection)
public:
    using TSQLExpressionLogicalCollection::TSQLExpressionLogicalCollection;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                           TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                           bool InParentheses) override;
};

class TSQLExpressionOr : public TSQLExpressionLogicalCollection
{
    AST_CLASS(TSQLExpressionOr, TSQLExpressionLogicalCollection)
public:
    using TSQLExpressionLogicalCollection::TSQLExpressionLogicalCollection;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                           TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                           bool InParentheses) override;
};

// An expression with one operand.
//
// The operand of an operator is often an operator itself: a + b + c is (a + b) + c, and a chain of
// N terms nests N levels deep. Freeing, copying and writing an operand therefore go down such a chain
// in a loop rather than one call inside the other, so that no chain a text can hold exhausts the stack.
class TSQLExpressionExpressionItem : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionExpressionItem, TSQLExpressionItem)
public:
    explicit TSQLExpressionExpressionItem(TastContextBase *Context) : TSQLExpressionItem(Context) {}
    ~TSQLExpressionExpressionItem() override;
    // A node of class T owning Operand.
    template <class T>
    static std::unique_ptr<T> CreateWithOperand(TastContextBase *Context,
                                                std::unique_ptr<TSQLExpressionItem> Operand)
    {
        auto Node = std::make_unique<T>(Context);
        Node->Operand.reset(std::move(Operand));
        return Node;
    }

    TastField<TSQLExpressionItem> Operand;

    void Assign(const TPersistent *Source) override;
    // The operand's BuildSQL, when there is one. Operands that are written first (the left side of
    // a + b) are opened one inside the other with BeginNode, the innermost operand is written, and they
    // are closed from the inside out, each writing the rest of itself and its EndNode: the text and the
    // node events of nested BuildSQL calls, without the nesting.
    void BuildOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // The node whose text this one's opens with: the operand written first, followed as deep as operands
    // are written first; this node itself when its operand is not.
    const TSQLExpressionItem *FirstWritten() const;

protected:
    // A class whose text is its operand followed by the rest ("a + b", "x::t") answers true for its own
    // class only (a subclass that writes itself otherwise must not inherit the answer), writes that rest
    // in BuildAfterOperandSQL and its DoBuildSQL as BuildOperandSQL then BuildAfterOperandSQL.
    virtual bool WritesOperandFirst() const { return false; }
    virtual void BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
    {
        Q_UNUSED(Builder);
        Q_UNUSED(Format);
    }
};

class TSQLExpressionBrackets : public TSQLExpressionExpressionItem
{
    AST_CLASS(TSQLExpressionBrackets, TSQLExpressionExpressionItem)
public:
    using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
    bool IsCondition() const override;
    void RemoveSubject(TSQLExpressionItem *Expression) override;
    void RestoreSubject(TSQLExpressionItem *Expression) override;
    std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                                       TSQLExpressionItem *&Subject) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                           TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                           bool InParentheses) override;
};

class TSQLExpressionNot : public TSQLExpressionExpressionItem
{
    AST_CLASS(TSQLExpressionNot, TSQLExpressionExpressionItem)
public:
    using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
    bool IsCondition() const override { return true; }
    void RemoveSubject(TSQLExpressionItem *Expression) override;
    void RestoreSubject(TSQLExpressionItem *Expression) override;
    // NOT x splits as "x = False".
    std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                                       TSQLExpressionItem *&Subject) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Operations and predicates: Operand is the left operand, the criterion's subject.
class TSQLExpressionOperation : public TSQLExpressionExpressionItem
{
    AST_CLASS(TSQLExpressionOperation, TSQLExpressionExpressionItem)
public:
    using TSQLExpressionExpressionItem::TSQLExpressionExpressionItem;
    void RemoveSubject(TSQLExpressionItem *Expression) override;
    void RestoreSubject(TSQLExpressionItem *Expression) override;
    std::unique_ptr<TSQLExpressionItem> SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                                       TSQLExpressionItem *&Subject) override;
};

class TSQLExpressionLogicalOperation : public TSQLExpressionOperation
{
    AST_CLASS(TSQLExpressionLogicalOperation, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;
    bool IsCondition() const override { return true; }
};

// A dialect operation with a second expression (CONTAINING and the like).
class TSQLExpressionOperationExpression : public TSQLExpressionOperation
{
    AST_CLASS(TSQLExpressionOperationExpression, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;
    TastField<TSQLExpressionItem> Expression;
};

// An operator symbol.
class TSQLOperator : public TastNode
{
    AST_CLASS(TSQLOperator, TastNode)
public:
    explicit TSQLOperator(TastContextBase *Context) : TastNode(Context) {}
    static std::unique_ptr<TSQLOperator> CreateWithText(TastContextBase *Context, QString Text);
    QString Text;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

class TSQLExpressionOperator : public TSQLExpressionOperation
{
    AST_CLASS(TSQLExpressionOperator, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;

    // Constructors of the operator family, for any class T derived from it.
    template <class T>
    static std::unique_ptr<T> CreateWithText(TastContextBase *Context, QString OperatorText)
    {
        auto Node = std::make_unique<T>(Context);
        Node->Operator.reset(TSQLOperator::CreateWithText(Context, std::move(OperatorText)));
        return Node;
    }
    template <class T>
    static std::unique_ptr<T> CreateWithTextAndOperand(TastContextBase *Context,
                                                       std::unique_ptr<TSQLExpressionItem> Operand,
                                                       const QString &OperatorText)
    {
        auto Node = CreateWithText<T>(Context, OperatorText);
        Node->Operand.reset(std::move(Operand));
        return Node;
    }
    template <class T>
    static std::unique_ptr<T> CreateWithOperator(TastContextBase *Context,
                                                 std::unique_ptr<TSQLExpressionItem> Operand,
                                                 std::unique_ptr<TSQLOperator> Operator)
    {
        auto Node = std::make_unique<T>(Context);
        Node->Operand.reset(std::move(Operand));
        Node->Operator.reset(std::move(Operator));
        return Node;
    }

    TastField<TSQLOperator> Operator;
    // The operator's text; empty without one.
    QString OperatorText() const;
};

// Operator before the operand, nothing between ("-x").
class TSQLExpressionOperatorPrefix : public TSQLExpressionOperator
{
    AST_CLASS(TSQLExpressionOperatorPrefix, TSQLExpressionOperator)
public:
    using TSQLExpressionOperator::TSQLExpressionOperator;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Operator before the operand with a space between ("Prior x").
class TSQLExpressionOperatorPrefixWithSpace : public TSQLExpressionOperator
{
    AST_CLASS(TSQLExpressionOperatorPrefixWithSpace, TSQLExpressionOperator)
public:
    using TSQLExpressionOperator::TSQLExpressionOperator;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

class TSQLExpressionOperatorPostfix : public TSQLExpressionOperator
{
    AST_CLASS(TSQLExpressionOperatorPostfix, TSQLExpressionOperator)
public:
    using TSQLExpressionOperator::TSQLExpressionOperator;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    bool WritesOperandFirst() const override { return &ClassType() == &StaticClass(); }
    void BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Operator after the operand with a space between, where writing them together would read back as one
// token ("? !" is not "?!" in a dialect whose operators are runs of symbol characters).
class TSQLExpressionOperatorPostfixWithSpace : public TSQLExpressionOperatorPostfix
{
    AST_CLASS(TSQLExpressionOperatorPostfixWithSpace, TSQLExpressionOperatorPostfix)
public:
    using TSQLExpressionOperatorPostfix::TSQLExpressionOperatorPostfix;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "left op right". Right is also spelled RightOperand by some dialect grammars.
class TSQLExpressionOperatorBinary : public TSQLExpressionOperator
{
    AST_CLASS(TSQLExpressionOperatorBinary, TSQLExpressionOperator)
public:
    using TSQLExpressionOperator::TSQLExpressionOperator;
    static std::unique_ptr<TSQLExpressionOperatorBinary>
    CreateWithOperands(TastContextBase *Context, std::unique_ptr<TSQLExpressionItem> Left,
                       std::unique_ptr<TSQLOperator> Operator, std::unique_ptr<TSQLExpressionItem> Right);
    // The same with the operator given as text.
    static std::unique_ptr<TSQLExpressionOperatorBinary>
    CreateWithOperands(TastContextBase *Context, std::unique_ptr<TSQLExpressionItem> Left,
                       const QString &OperatorText, std::unique_ptr<TSQLExpressionItem> Right);

    TastField<TSQLExpressionItem> Right;

    // A comparison of the dialect.
    bool IsCondition() const override;
    void RestoreSubject(TSQLExpressionItem *Expression) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    bool WritesOperandFirst() const override { return &ClassType() == &StaticClass(); }
    void BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
