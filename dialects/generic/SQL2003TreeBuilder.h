// SQL2003TreeBuilder: the tree-building half of the SQL:2003 parser. It shares the generic builders and
// overrides the productions SQL:2003 numbers or nests its own way: names, literals, built-in names,
// primaries, the expression levels (expression takes in conditions, predicates take additive
// operands), data types, the WITH clause and NULLS ordering. Constructs it builds no tree for (ROW and
// REF types, national and large-object types, interval types and literals, OVERLAPS, column aliases
// of a derived table) raise EvqSQLError at their first token.
#pragma once

#include "dialects/generic/UNIVERSALTreeBuilder.h"

struct SQL2003Grammar;
class TSQLWithClause;
class TSQLWithClauseItem;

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
    std::unique_ptr<TSQLExpressionItem> FirstArgument() override;
    std::unique_ptr<TSQLExpressionItem> PredicateValue() override;
    void DerivedColumnAliases(TSQLFromSource &Source) override;
    void AggregateNameRead(TSQLQualifiedName &Name) override;

private:
    // Consumes the next token and raises that What is not supported there.
    [[noreturn]] void Unsupported(const char *What);
    void PredefinedType(TastNodeWithList &Tokens);
    void CharacterStringType(TastNodeWithList &Tokens);
    void CharacterLength(TastNodeWithList &Tokens);
    void NumericType(TastNodeWithList &Tokens);
    void DatetimeType(TastNodeWithList &Tokens);
    // An optional "(" integer [ "," integer ] ")".
    void OptionalPrecisionAndScale(TastNodeWithList &Tokens);
    std::unique_ptr<TSQLExpressionItem> ExtractCall();
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithListElement();

    const SQL2003Grammar &G03;
};
