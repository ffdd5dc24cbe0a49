// Predicates: comparisons with sets, the IS family, IN, BETWEEN, OVERLAPS, LIKE-style templates, EXISTS.
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"

#include <cstdint>

// Forward declarations are enough because this header names these types just as TastField
// arguments. A source file that reaches into such a field needs the header that defines the type.
class TastNodeWithList;
class TSQLExpressionsList;
class TSQLSubSelectStatement;

// "x op All|Some|Any ...". Quantifier: 0 All, 1 Some, 2 Any.
class TSQLExpressionCompWithSet : public TSQLExpressionOperator
{
    // Names the class and its direct base. Keep both in step with the class line when a class is
    // copied or given another base.
    AST_CLASS(TSQLExpressionCompWithSet, TSQLExpressionOperator)
public:
    using TSQLExpressionOperator::TSQLExpressionOperator;
    // A plain value, not a child node, which is why the class declares its own Assign and
    // SameValues. A further plain member has to be added to both.
    std::uint8_t Quantifier = 0;
    // Answers for the three subclasses below too, as none of them overrides it.
    bool IsCondition() const override { return true; }
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    // Overridden again in each subclass, because what follows the quantifier differs: a statement,
    // one expression or a list of expressions.
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Also spelled SubQuery by some dialect grammars.
class TSQLExpressionCompWithSubQuery : public TSQLExpressionCompWithSet
{
    AST_CLASS(TSQLExpressionCompWithSubQuery, TSQLExpressionCompWithSet)
public:
    using TSQLExpressionCompWithSet::TSQLExpressionCompWithSet;
    // The statement that supplies the set, as in "x = Any (select ...)".
    TastField<TSQLSubSelectStatement> Statement;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Takes the set from one expression node, for example a single array value. Use
// TSQLExpressionCompWithSetSetOfExpressions when the members are written out one by one.
class TSQLExpressionCompWithSetExpression : public TSQLExpressionCompWithSet
{
    AST_CLASS(TSQLExpressionCompWithSetExpression, TSQLExpressionCompWithSet)
public:
    using TSQLExpressionCompWithSet::TSQLExpressionCompWithSet;
    TastField<TSQLExpressionItem> Expression;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Takes the set as written members, as in "x > All (1, 2, 3)", so the right side is a list node
// instead of one expression.
class TSQLExpressionCompWithSetSetOfExpressions : public TSQLExpressionCompWithSet
{
    AST_CLASS(TSQLExpressionCompWithSetSetOfExpressions, TSQLExpressionCompWithSet)
public:
    using TSQLExpressionCompWithSet::TSQLExpressionCompWithSet;
    TastField<TSQLExpressionsList> Expressions;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x Is [Not]"; the subclasses add what follows.
class TSQLExpressionIs : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TSQLExpressionIs, TSQLExpressionLogicalOperation)
public:
    using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
    // Shared by the whole IS family. "x Is Not Null" is a TSQLExpressionIsNull with this set, not
    // a class of its own, so code that tests the class must look at the flag as well.
    bool Negated = false;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    // "x Is [Not] Word".
    void BuildIsWordSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format, const QString &Word);
};

// Declares an IS predicate that has no fields of its own. Copying and comparing come from
// TSQLExpressionIs, and just the writer is specific to the class. A predicate with further fields,
// such as TSQLExpressionIsOfType, must be written out by hand.
#define SQL_IS_PREDICATE(Cls)                                                                                \
    class Cls : public TSQLExpressionIs                                                                      \
    {                                                                                                        \
        AST_CLASS(Cls, TSQLExpressionIs)                                                                     \
    public:                                                                                                  \
        using TSQLExpressionIs::TSQLExpressionIs;                                                            \
        void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;                     \
    };
// Each line declares a DoBuildSQL that needs a definition in a source file. BuildIsWordSQL suits
// these classes, as they differ in the final word alone.
SQL_IS_PREDICATE(TSQLExpressionIsNull)
SQL_IS_PREDICATE(TSQLExpressionIsTrue)
SQL_IS_PREDICATE(TSQLExpressionIsFalse)
SQL_IS_PREDICATE(TSQLExpressionIsUnknown)
SQL_IS_PREDICATE(TSQLExpressionIsNaN)
SQL_IS_PREDICATE(TSQLExpressionIsEmpty)
#undef SQL_IS_PREDICATE

// "x Is [Not] Of [Type] (t1, t2)".
class TSQLExpressionIsOfType : public TSQLExpressionIs
{
    AST_CLASS(TSQLExpressionIsOfType, TSQLExpressionIs)
public:
    using TSQLExpressionIs::TSQLExpressionIs;
    // Keeps the optional word apart from the list, so that "x Is Of Type (t)" and "x Is Of (t)"
    // remain two distinguishable spellings.
    bool TypeKeyword = false;
    TastField<TastNodeWithList> Types;
    // Declared again although the base has it, because TypeKeyword comes on top of the inherited
    // Negated. The same holds for SameValues.
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x IsNull" and "x NotNull".
class TSQLExpressionIsNullOp : public TSQLExpressionOperation
{
    // Derives from TSQLExpressionOperation and not from TSQLExpressionIs, so a cast to the IS
    // family does not find this spelling of the null test.
    AST_CLASS(TSQLExpressionIsNullOp, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The negative form is a class here, not a flag. Code that looks for null tests has to handle this
// class, TSQLExpressionIsNullOp, and TSQLExpressionIsNull with either value of Negated.
class TSQLExpressionNotNull : public TSQLExpressionOperation
{
    AST_CLASS(TSQLExpressionNotNull, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x [Not] In".
class TSQLExpressionIn : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TSQLExpressionIn, TSQLExpressionLogicalOperation)
public:
    using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
    // Held in the base so that the list form and the sub-query form share one flag, together with
    // the Assign and SameValues declared here.
    bool Negated = false;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x [Not] In (a, b)". The set is also spelled Values by some dialect grammars.
class TSQLExpressionInSet : public TSQLExpressionIn
{
    AST_CLASS(TSQLExpressionInSet, TSQLExpressionIn)
public:
    using TSQLExpressionIn::TSQLExpressionIn;
    // The written members, three of them in "x In (1, 2, 3)". There is no plain value beside the
    // list, so the class adds neither Assign nor SameValues.
    TastField<TSQLExpressionsList> Values;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x [Not] In (select ...)". The statement is also spelled SubQuery.
class TSQLExpressionInSubQuery : public TSQLExpressionIn
{
    AST_CLASS(TSQLExpressionInSubQuery, TSQLExpressionIn)
public:
    using TSQLExpressionIn::TSQLExpressionIn;
    TastField<TSQLSubSelectStatement> Statement;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x [Not] Between low And high". Low/High are also spelled LowerBound/UpperBound.
class TSQLExpressionBetween : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TSQLExpressionBetween, TSQLExpressionLogicalOperation)
public:
    using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
    bool Negated = false;
    // The order of the two bounds matters: "x Between 1 And 5" has 1 here and 5 in High. SQL reads
    // it as x >= 1 and x <= 5, so swapped bounds match no row.
    TastField<TSQLExpressionItem> Low;
    TastField<TSQLExpressionItem> High;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "(a,b) Overlaps (c,d)"; the operand is not written.
class TSQLExpressionOverlaps : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TSQLExpressionOverlaps, TSQLExpressionLogicalOperation)
public:
    using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
    TastField<TSQLExpressionItem> A;
    TastField<TSQLExpressionItem> B;
    TastField<TSQLExpressionItem> C;
    TastField<TSQLExpressionItem> D;
    // The class holds child nodes and no plain values, so unlike TSQLExpressionBetween it declares
    // neither Assign nor SameValues.
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x [Not] Like pattern [Escape e]", with the keyword of the dialect (Like, Similar To, ...).
class TSQLExpressionLikeTemplate : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TSQLExpressionLikeTemplate, TSQLExpressionLogicalOperation)
public:
    // The one constructor in this header that is declared instead of taken over with a using
    // declaration, so creating this node runs code of its own.
    explicit TSQLExpressionLikeTemplate(TastContextBase *Context);
    // Held as text so that one class covers every spelling. The negation stays out of it: "x Not
    // Similar To p" has the keyword "Similar To" and Negated set.
    QString Keyword;
    bool Negated = false;
    TastField<TSQLExpressionItem> Pattern;
    // Optional; when it is unset the predicate ends after the pattern.
    TastField<TSQLExpressionItem> Escape;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "x Is [Not] Distinct From y".
class TSQLExpressionIsDistinctFrom : public TSQLExpressionLogicalOperation
{
    AST_CLASS(TSQLExpressionIsDistinctFrom, TSQLExpressionLogicalOperation)
public:
    using TSQLExpressionLogicalOperation::TSQLExpressionLogicalOperation;
    // With Not this is an equality that treats nulls as equal: "null Is Not Distinct From null" is
    // true, where "null = null" is unknown. The two must not be exchanged for each other.
    bool Negated = false;
    TastField<TSQLExpressionItem> Right;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A predicate over a sub-query. The statement is also spelled SubQuery.
class TSQLExpressionSubQueryOperation : public TSQLExpressionItem
{
    // Derives from TSQLExpressionItem and not from a logical operation, since the predicate has no
    // left operand: the keyword comes first.
    AST_CLASS(TSQLExpressionSubQueryOperation, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLSubSelectStatement> Statement;
    bool IsCondition() const override { return true; }

protected:
    // Shared by the predicates below, which differ in the keyword. It takes no Format, so the
    // layout the caller was given does not reach it.
    void BuildSubQuerySQL(TSQLBuilder *Builder, const QString &Keyword);
};

// Has no Negated flag, unlike TSQLExpressionIn. "Not Exists (...)" therefore needs a negation
// around this node.
class TSQLExpressionExists : public TSQLExpressionSubQueryOperation
{
    AST_CLASS(TSQLExpressionExists, TSQLExpressionSubQueryOperation)
public:
    using TSQLExpressionSubQueryOperation::TSQLExpressionSubQueryOperation;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The Firebird predicate that is true when the sub-query returns exactly one row, whereas Exists
// accepts one or more.
class TSQLExpressionSingular : public TSQLExpressionSubQueryOperation
{
    AST_CLASS(TSQLExpressionSingular, TSQLExpressionSubQueryOperation)
public:
    using TSQLExpressionSubQueryOperation::TSQLExpressionSubQueryOperation;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
