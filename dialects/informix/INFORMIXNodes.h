// The Informix forms the shared tree has no node for - the substring operator name[m,n], the collection
// constructors ROW/SET/MULTISET/LIST( ... ) and the MULTISET( sub-query ) - and the two extenders that
// carry and write a block's SKIP and FIRST/LIMIT/MIDDLE counts and a statement's FOR READ ONLY / FOR
// UPDATE OF clause.
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"

class TastTokenKeyword;
class TastTokenList;

// Operand[start,end], both bounds kept as written.
class TinfSQLSubstringOperator : public TSQLExpressionOperation
{
    AST_CLASS(TinfSQLSubstringOperator, TSQLExpressionOperation)
public:
    using TSQLExpressionOperation::TSQLExpressionOperation;
    QString StartText;
    QString EndText;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// KindText(item, item, ...): KindText is the keyword as the reader stored it (Row, Set, MultiSet, List).
class TinfSQLConctructorExpression : public TSQLExpressionItemWithList
{
    AST_CLASS(TinfSQLConctructorExpression, TSQLExpressionItemWithList)
public:
    using TSQLExpressionItemWithList::TSQLExpressionItemWithList;
    QString KindText;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// KindText(sub-query), the sub-query laid out as the format's expression sub-queries.
class TinfSQLCollectionSubquery : public TSQLExpressionSelect
{
    AST_CLASS(TinfSQLCollectionSubquery, TSQLExpressionSelect)
public:
    using TSQLExpressionSelect::TSQLExpressionSelect;
    QString KindText;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// Writes a whole SELECT block: Select [Skip n] [First|Limit|Middle n] [mode] items, then FROM, WHERE,
// GROUP BY, HAVING and ORDER BY.
class TinfSQLSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TinfSQLSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // Empty without SKIP.
    QString SkipCountText;
    // "First", "Limit" or "Middle"; none without a count.
    TastField<TastTokenKeyword> FirstKeyword;
    QString FirstCountText;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW, the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// Writes a whole statement: WITH, the union chain and ORDER BY, then the FOR clause.
class TinfSQLSelectStatementExtender : public TastExtender
{
    AST_CLASS(TinfSQLSelectStatementExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // The keywords, names and commas of FOR READ ONLY or FOR UPDATE OF ...; none without the clause.
    TastField<TastTokenList> ForClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a statement without the clauses
    // that BuildNodeSQL leaves out (OFFSET, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};
