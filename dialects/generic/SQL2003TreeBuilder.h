// SQL2003TreeBuilder: the tree-building half of the SQL:2003 parser. It shares the generic builders and
// overrides the productions SQL:2003 numbers or nests its own way: names, literals, built-in names,
// primaries, the expression levels (expression takes in conditions, predicates take additive
// operands), data types (ROW, REF, national, large-object and interval types, CHARACTER SET and
// COLLATE among them), interval literals, OVERLAPS, the WITH clause, derived-table column aliases and
// NULLS ordering.
#pragma once

#include "dialects/generic/UNIVERSALTreeBuilder.h"

#include <initializer_list>

struct SQL2003Grammar;
class TSQLWithClause;
class TSQLWithClauseItem;
class TastAliasExpressionsList;

// builtin-function-name's alternatives in decision order: the names the tree writes and the provider lists.
constexpr int kSQL2003BuiltinCount = 31;
extern const char *const kSQL2003BuiltinNames[kSQL2003BuiltinCount];

class SQL2003TreeBuilder : public UNIVERSALTreeBuilder
{
public:
    explicit SQL2003TreeBuilder(TvqReplay &Replay);

    std::unique_ptr<TastTokenIdentifier> Name() override;
    std::unique_ptr<TastTokenString> StringLiteral() override;
    std::unique_ptr<TSQLExpressionConstant> Literal() override;
    std::unique_ptr<TSQLType> DataType() override;
    std::unique_ptr<TSQLExpressionItem> Expression() override;
    std::unique_ptr<TSQLExpressionItem> SearchCondition() override;
    std::unique_ptr<TSQLExpressionItem> BooleanPrimary() override;
    std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision) override;
    std::unique_ptr<TSQLSelectStatement> SelectStatement() override;
    std::unique_ptr<TSQLOrderByItem> SortSpecification() override;

protected:
    std::unique_ptr<TastNode> LevelsSelectItem() override;
    std::unique_ptr<TSQLExpressionItem> FirstArgument() override;
    void DerivedColumnAliases(TSQLFromSource &Source) override;
    void AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed) override;

private:
    // The events of an operand that passes Expression's levels to a primary with nothing around it, each
    // read as one run (TvqReplay::TakeWords); every level from Expression down is inline, so only their
    // decisions are read. Down, from the boolean factor's decision to the primary's; Up, after the primary,
    // no operator, predicate, AND or OR; UpToTail, after the primary, up to the decision that a predicate's
    // tail follows; TailUp, after the tail, no AND or OR. A member of an AND chain after the first:
    // FactorDown, as Down; FactorUp, back up to the decision that no tail follows. A select item (inline):
    // ItemDown, its expression form, then Down; ItemUp, Up and no alias; ItemUpAs, Up to AS before an alias.
    struct TLevelRuns
    {
        uint32_t Down[3], Up[5], UpToTail[3], TailUp[2], FactorDown[3], FactorUp[3], ItemDown[4], ItemUp[6],
            ItemUpAs[7];
    };
    static TLevelRuns MakeLevelRuns();
    // Expression's way up from a primary's end, where it is not the run Up, one event at a time but for
    // the runs UpToTail and TailUp.
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // A member of an AND chain after the first: FactorDown's operand, else the factor read in full.
    std::unique_ptr<TSQLExpressionItem> ChainFactor();
    // The boolean primary's rest after its additive level: the tail, if any.
    std::unique_ptr<TSQLExpressionItem> FactorUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // The bodies of the boolean term, factor and primary levels, which the level above each reads inline;
    // NegatedFactorFrom, a factor after the decision that NOT comes first, and BooleanPrimaryFrom, a
    // primary of form Form other than an operand (its decision read).
    std::unique_ptr<TSQLExpressionItem> BooleanTermLevel();
    std::unique_ptr<TSQLExpressionItem> BooleanFactorLevel();
    std::unique_ptr<TSQLExpressionItem> NegatedFactorFrom();
    std::unique_ptr<TSQLExpressionItem> BooleanPrimaryLevel();
    std::unique_ptr<TSQLExpressionItem> BooleanPrimaryFrom(int Form);
    // A predicate's tail after its left operand Left (null where criterion mode left it out).
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    void PredefinedType(TastNodeWithList &Tokens);
    void CharacterStringType(TastNodeWithList &Tokens);
    void CharacterLength(TastNodeWithList &Tokens);
    void NumericType(TastNodeWithList &Tokens);
    void NationalCharacterStringType(TastNodeWithList &Tokens);
    // An optional "(" integer [ K | M | G ] [ CHARACTERS | OCTETS ] ")".
    void OptionalLargeObjectLength(TastNodeWithList &Tokens);
    void OptionalCollateClause(TastNodeWithList &Tokens);
    // An optional CHARACTERS or OCTETS after a length.
    void OptionalCharLengthUnits(TastNodeWithList &Tokens);
    void IntervalQualifier(TastNodeWithList &Tokens);
    void NonSecondIntervalField(TastNodeWithList &Tokens);
    void RowType(TastNodeWithList &Tokens);
    void ReferenceType(TastNodeWithList &Tokens);
    // Words written as keywords, one space between them.
    static void Keywords(TastNodeWithList &Tokens, std::initializer_list<const char *> Words);
    std::unique_ptr<TastAliasExpressionsList> AliasNameList();
    void DatetimeType(TastNodeWithList &Tokens);
    // An optional "(" integer [ "," integer ] ")".
    void OptionalPrecisionAndScale(TastNodeWithList &Tokens);
    std::unique_ptr<TSQLExpressionItem> ExtractCall();
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithListElement();

    const SQL2003Grammar &G03;
    const TLevelRuns &L03;
};
