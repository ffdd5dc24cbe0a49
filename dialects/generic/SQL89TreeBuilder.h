// SQL89TreeBuilder: the tree-building half of the SQL-89 parser. It shares the generic builders and
// overrides the productions SQL-89 numbers its own way: names, literals, data types, primaries, the
// function name (a qualified name only) and the FROM list (comma-separated, without joins).
#pragma once

#include "dialects/generic/UNIVERSALTreeBuilder.h"

class SQL89TreeBuilder : public UNIVERSALTreeBuilder
{
public:
    explicit SQL89TreeBuilder(TvqReplay &Replay);

    std::unique_ptr<TastTokenIdentifier> Name() override;
    std::unique_ptr<TSQLExpressionConstant> Literal() override;
    std::unique_ptr<TSQLType> DataType() override;
    std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision) override;
    std::unique_ptr<TSQLQualifiedName> FunctionName() override;
    void TableReferenceList(TSQLFromGroup &Group) override;

protected:
    std::unique_ptr<TSQLExpressionItem> FirstArgument() override;
    void AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed) override;
};
