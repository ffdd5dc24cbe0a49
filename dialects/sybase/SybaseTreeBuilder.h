// SybaseTreeBuilder: the tree-building half of the Sybase parser. It shares the generic builders and
// overrides the productions the Sybase grammar writes its own way: names, constants, primaries, data
// types, the select head with its row limit, the statement with its WITH, FOR and OPTION clauses,
// dotted names with empty parts, the outer-join comparisons, the FROM sources with their hints and the
// joins; and adds IF ... ENDIF and CONVERT.
#pragma once

#include "dialects/generic/UNIVERSALTreeBuilder.h"

struct SybaseGrammar;

class SybaseTreeBuilder : public UNIVERSALTreeBuilder
{
public:
    explicit SybaseTreeBuilder(TvqReplay &Replay);

    std::unique_ptr<TastTokenIdentifier> Name() override;
    std::unique_ptr<TSQLExpressionConstant> Literal() override;
    std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision) override;
    std::unique_ptr<TSQLType> DataType() override;
    // The select mode, then FIRST or TOP n [START AT m] into the block's extender, then the items.
    void SelectHead(TSQLSubQuerySelectExpression &Block) override;
    std::unique_ptr<TSQLSelectStatement> SelectStatement() override;
    // Set operators get their fixed spelling; ALL follows UNION only.
    void QueryExpression(TSQLSubQueryExpressions &Group) override;
    std::unique_ptr<TSQLDatabaseObject> ObjectName() override;
    std::unique_ptr<TSQLObjectColumn> ColumnReference() override;
    std::unique_ptr<TSQLOperator> ComparisonOperator() override;
    std::unique_ptr<TSQLFromSource> TableReferenceForm(int Decision) override;
    std::unique_ptr<TSQLFromSource> JoinPart() override;
    std::unique_ptr<TSQLExpressionItem> IfExpression();
    std::unique_ptr<TSQLExpressionItem> ConvertExpression();
    // The count of TOP or the start of START AT: a number, a variable, a parameter or bracketed.
    std::unique_ptr<TSQLExpressionItem> RowLimitValue();

protected:
    // The column's own part, inserted at the front: (0) a name, (1) IDENTITYCOL, (2) ROWGUIDCOL.
    void ColumnPart(TSQLObjectColumn &Column) override;
    std::unique_ptr<TSQLExpressionItem> FirstArgument() override;
    void AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed) override;

private:
    // The qualifier parts of a dotted name, each inserted at the front of Target: one part, a name or
    // empty, with its dot; the nested levels before a name whose first part is a name, Levels deep; the
    // dot of an empty first part and up to two parts after it.
    void NamePart(TSQLQualifiedName &Target);
    void QualifierParts(TSQLQualifiedName &Target, int Levels);
    void LeadingEmptyParts(TSQLQualifiedName &Target);
    // FOR BROWSE / FOR XML ... and OPTION (...) as token lists; the query hints go into List.
    std::unique_ptr<TastNodeWithList> ForClause();
    std::unique_ptr<TastNodeWithList> OptionClause();
    void QueryHint(TastNodeWithList &List);
    // "With (hint, ...)" of the hints written, null when all are empty.
    std::unique_ptr<TastNodeWithList> TableHints();

    const SybaseGrammar &GS;
};
