// Row-limiting clauses of the dialects: TOP, FIRST/SKIP, ROWS, LIMIT, OFFSET, OFFSET ... ROWS, FETCH FIRST.
#pragma once

#include "sqlcore/ast/astNode.h"

#include <cstdint>

class TSQLExpressionItem;

// "With Ties".
class TSQLSubQueryTopWithTies : public TastNode
{
    AST_CLASS(TSQLSubQueryTopWithTies, TastNode)
public:
    using TastNode::TastNode;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The row limit placed after SELECT; the base writes nothing.
class TSQLSubQueryTopPart : public TastNode
{
    AST_CLASS(TSQLSubQueryTopPart, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLSubQueryTopWithTies> WithTiesNode;
};

// "Top n [Start At m] [With Ties]".
class TSQLSubQueryTopRows : public TSQLSubQueryTopPart
{
    AST_CLASS(TSQLSubQueryTopRows, TSQLSubQueryTopPart)
public:
    using TSQLSubQueryTopPart::TSQLSubQueryTopPart;
    TastField<TSQLExpressionItem> Count;
    TastField<TSQLExpressionItem> Start;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Top n Percent [With Ties]".
class TSQLSubQueryTopPercent : public TSQLSubQueryTopRows
{
    AST_CLASS(TSQLSubQueryTopPercent, TSQLSubQueryTopRows)
public:
    using TSQLSubQueryTopRows::TSQLSubQueryTopRows;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "First [n [Skip m]]".
class TSQLSubQueryFirstSkipClause : public TSQLSubQueryTopPart
{
    AST_CLASS(TSQLSubQueryFirstSkipClause, TSQLSubQueryTopPart)
public:
    using TSQLSubQueryTopPart::TSQLSubQueryTopPart;
    TastField<TSQLExpressionItem> First;
    TastField<TSQLExpressionItem> Skip;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Rows n [To m | By m Percent] [With Ties]".
class TSQLSubQueryRowsClause : public TSQLSubQueryTopPart
{
    AST_CLASS(TSQLSubQueryRowsClause, TSQLSubQueryTopPart)
public:
    using TSQLSubQueryTopPart::TSQLSubQueryTopPart;
    TastField<TSQLExpressionItem> First;
    TastField<TSQLExpressionItem> Second;
    bool Percent = false;
    bool WithTies = false;
    // The keyword before the second bound: as the Percent flag says (By with it, To without), or the one
    // the text had, since ROWS a BY b and ROWS a TO b select different rows.
    enum TSecondKeyword : std::uint8_t { skByPercent, skTo, skBy };
    TSecondKeyword SecondKeyword = skByPercent;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Limit n". Counts and offsets take the whole unsigned 64-bit range, so that the usual "no limit" count
// 18446744073709551615 reads and writes back.
class TSQLLimit : public TastNode
{
    AST_CLASS(TSQLLimit, TastNode)
public:
    using TastNode::TastNode;
    std::uint64_t Count = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Limit offset, n".
class TSQLOffsetLimit : public TSQLLimit
{
    AST_CLASS(TSQLOffsetLimit, TSQLLimit)
public:
    using TSQLLimit::TSQLLimit;
    std::uint64_t Offset = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Limit n Offset offset".
class TSQLLimitOffset : public TSQLOffsetLimit
{
    AST_CLASS(TSQLLimitOffset, TSQLOffsetLimit)
public:
    using TSQLOffsetLimit::TSQLOffsetLimit;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Offset n".
class TSQLOffset : public TastNode
{
    AST_CLASS(TSQLOffset, TastNode)
public:
    using TastNode::TastNode;
    std::int32_t Offset = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Offset expr Rows".
class TSQLResultOffsetClause : public TastNode
{
    AST_CLASS(TSQLResultOffsetClause, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLExpressionItem> Expression;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Fetch First n [Percent] Rows Only|With Ties", or "Fetch First Row Only" without a count.
class TSQLFetchFirstClause : public TastNode
{
    AST_CLASS(TSQLFetchFirstClause, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLExpressionItem> Count;
    bool Percent = false;
    bool WithTies = false;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
