// SQL92TreeBuilder: the tree-building half of the SQL-92 parser. It shares the generic builders and
// overrides the productions whose alternatives SQL-92 numbers its own way (names, literals, primaries,
// built-in names, argument lists), and adds EXTRACT.
#pragma once

#include "dialects/generic/UNIVERSALTreeBuilder.h"

struct SQL92Grammar;

class SQL92TreeBuilder : public UNIVERSALTreeBuilder
{
public:
    explicit SQL92TreeBuilder(TvqReplay &Replay);

    std::unique_ptr<TastTokenIdentifier> Name() override;
    std::unique_ptr<TSQLExpressionConstant> Literal() override;
    std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision) override;
    // extract-expression: extract-call.
    std::unique_ptr<TSQLExpressionItem> ExtractExpression();
    // extract-call: "Extract", "(", the field, a space, "From", a space, the expression, ")".
    std::unique_ptr<TSQLExpressionItem> ExtractCall();

protected:
    std::unique_ptr<TSQLExpressionItem> FirstArgument() override;
    // The spelling of the provider's aggregate lists (count(x) is written Count(x)).
    void AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed) override;

private:
    void ExtractField(TastNodeWithList &Tokens);

    const SQL92Grammar &G92;
};
