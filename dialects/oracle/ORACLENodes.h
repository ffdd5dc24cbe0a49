// The Oracle dialect's own tree nodes and extenders: FOR UPDATE, the hierarchical query clause (in both
// written orders), FROM ONLY, the partition extension, SAMPLE, the sub-query restriction, the MODEL clause
// with its parts, and the five extenders through which the shared nodes hold and write these clauses. The
// provider registers the extenders, so every statement, query block, FROM source and WITH item of an
// Oracle context carries one.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/nodes/sqlFrom.h"

#include <cstdint>

class TastTokenIdentifier;
class TastTokenNumber;
class TSQLExpressionItem;
class TSQLObjectColumn;
class TSQLOrderByClause;
class TSQLSubSelectStatement;
class TSQLAliasExpressionAlias;

// "For Update [Of a, b] [NoWait | Wait n]"; the items are the columns of OF.
class ToraSQLForUpdateClause : public TastNodeWithList
{
    AST_CLASS(ToraSQLForUpdateClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    // 0 none, 1 NOWAIT, 2 WAIT.
    std::uint8_t WaitMode = 0;
    int32_t WaitTime = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "[Start With c] Connect By [NoCycle] c", START WITH first (or absent).
class ToraSQLHierarchicalQueryClause : public TastNode
{
    AST_CLASS(ToraSQLHierarchicalQueryClause, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLExpressionItem> StartCondition;
    TastField<TSQLExpressionItem> ConnectCondition;
    bool NoCycle = false;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    // The conditions stay when a FROM source they refer to is removed.
    void RemoveSourceReferences(TSQLFromSource *Source) override { Q_UNUSED(Source); }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    void BuildStartWithSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildConnectBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
};

// The same clause written CONNECT BY first, START WITH after it.
class ToraSQLHierarchicalQueryClause2 : public ToraSQLHierarchicalQueryClause
{
    AST_CLASS(ToraSQLHierarchicalQueryClause2, ToraSQLHierarchicalQueryClause)
public:
    using ToraSQLHierarchicalQueryClause::ToraSQLHierarchicalQueryClause;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Only(name)".
class ToraSQLFromObjectOnly : public TSQLFromObject
{
    AST_CLASS(ToraSQLFromObjectOnly, TSQLFromObject)
public:
    using TSQLFromObject::TSQLFromObject;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Partition(p)" or "SubPartition(p)".
class ToraSQLPartitionClause : public TastNode
{
    AST_CLASS(ToraSQLPartitionClause, TastNode)
public:
    using TastNode::TastNode;
    // 0 PARTITION, 1 SUBPARTITION.
    std::uint8_t Kind = 0;
    TastField<TastTokenIdentifier> Name;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Sample [Block] (p) [Seed (s)]"; the numbers stay as written.
class ToraSQLSampleClause : public TastNode
{
    AST_CLASS(ToraSQLSampleClause, TastNode)
public:
    using TastNode::TastNode;
    bool Block = false;
    QString Percentage;
    QString Seed;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "With Read Only" or "With Check Option [Constraint c]".
class ToraSQLSubQueryRestrictionClause : public TastNode
{
    AST_CLASS(ToraSQLSubQueryRestrictionClause, TastNode)
public:
    using TastNode::TastNode;
    // 0 READ ONLY, 1 CHECK OPTION.
    std::uint8_t Kind = 0;
    TastField<TSQLExpressionItem> Constraint;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "[Ignore Nav | Keep Nav] [Unique Dimension | Unique Single Reference]"; nothing with both settings 0.
class ToraSQLModelCellReferenceOptions : public TastNode
{
    AST_CLASS(ToraSQLModelCellReferenceOptions, TastNode)
public:
    using TastNode::TastNode;
    // 0 none, 1 IGNORE NAV, 2 KEEP NAV.
    std::uint8_t Navigation = 0;
    // 0 none, 1 UNIQUE DIMENSION, 2 UNIQUE SINGLE REFERENCE.
    std::uint8_t Uniqueness = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Return All Rows" or "Return Updated Rows".
class ToraSQLModelReturnRowsClause : public TastNode
{
    AST_CLASS(ToraSQLModelReturnRowsClause, TastNode)
public:
    using TastNode::TastNode;
    // 0 ALL, 1 UPDATED.
    std::uint8_t Rows = 0;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "[Partition By ...] [alias] Dimension By (...) Measures (...)".
class ToraSQLModelColumnClauses : public TastNode
{
    AST_CLASS(ToraSQLModelColumnClauses, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastNodeWithList> PartitionList;
    TastField<TastTokenIdentifier> PartitionAlias;
    TastField<TastNode> DimensionList;
    TastField<TastNode> MeasuresList;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Reference name On (query) column clauses [options]".
class ToraSQLModelReference : public TastNode
{
    AST_CLASS(ToraSQLModelReference, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenIdentifier> Name;
    TastField<TSQLSubSelectStatement> Query;
    TastField<ToraSQLModelColumnClauses> ColumnClauses;
    TastField<ToraSQLModelCellReferenceOptions> CellReferenceOptions;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "[MAIN name] column clauses [options] rules".
class ToraSQLModelMain : public TastNode
{
    AST_CLASS(ToraSQLModelMain, TastNode)
public:
    using TastNode::TastNode;
    TastField<TastTokenIdentifier> Name;
    TastField<ToraSQLModelColumnClauses> ColumnClauses;
    TastField<ToraSQLModelCellReferenceOptions> CellReferenceOptions;
    TastField<TastNode> RulesClause;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Model [options] [return rows] {reference model} main model"; the items are the reference models.
class ToraSQLModelClause : public TastNodeWithList
{
    AST_CLASS(ToraSQLModelClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TastField<ToraSQLModelCellReferenceOptions> CellReferenceOptions;
    TastField<ToraSQLModelReturnRowsClause> ReturnRowsClause;
    TastField<ToraSQLModelMain> MainModel;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The columns of DIMENSION BY or MEASURES, written separated by ", ".
class ToraSQLModelColumnsList : public TastNodeWithList
{
    AST_CLASS(ToraSQLModelColumnsList, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "expression [alias]".
class ToraSQLModelColumn : public TastNode
{
    AST_CLASS(ToraSQLModelColumn, TastNode)
public:
    using TastNode::TastNode;
    TastField<TSQLExpressionItem> Expression;
    TastField<TSQLAliasExpressionAlias> Alias;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "Rules [Update | Upsert [All]] [Automatic | Sequential Order] [Iterate(n) [Until(c)]] (rule, ...)".
class ToraSQLModelRulesClause : public TastNodeWithList
{
    AST_CLASS(ToraSQLModelRulesClause, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    // 0 none, 1 UPDATE, 2 UPSERT, 3 UPSERT ALL.
    std::uint8_t RuleMode = 0;
    // 0 none, 1 AUTOMATIC ORDER, 2 SEQUENTIAL ORDER.
    std::uint8_t EvaluationOrder = 0;
    TastField<TastTokenNumber> IterationCount;
    TastField<TSQLExpressionItem> UntilCondition;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "[Update | Upsert [All]] cell [Order By ...] = expression".
class ToraSQLModelRuleItem : public TastNode
{
    AST_CLASS(ToraSQLModelRuleItem, TastNode)
public:
    using TastNode::TastNode;
    std::uint8_t RuleMode = 0;
    TastField<TastNode> CellAssignment;
    TastField<TSQLOrderByClause> OrderBy;
    TastField<TSQLExpressionItem> Expression;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// "measure[d1, d2]"; the items are the dimension values.
class ToraSQLModelCellAssignment : public TastNodeWithList
{
    AST_CLASS(ToraSQLModelCellAssignment, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TastField<TSQLObjectColumn> Measure;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A SELECT statement with its FOR UPDATE clause and restriction after it.
class ToraSQLSelectStatementExtender : public TastOptionalExtender
{
    AST_CLASS(ToraSQLSelectStatementExtender, TastOptionalExtender)
public:
    explicit ToraSQLSelectStatementExtender(TastContextBase *Context) : TastOptionalExtender(Context) {}
    TastField<ToraSQLForUpdateClause> ForUpdateClause;
    TastField<ToraSQLSubQueryRestrictionClause> RestrictionClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A query block with its hierarchical clause (after WHERE) and MODEL clause (after HAVING).
class ToraSQLSubQueryExtender : public TastExtender
{
    AST_CLASS(ToraSQLSubQueryExtender, TastExtender)
public:
    explicit ToraSQLSubQueryExtender(TastContextBase *Context) : TastExtender(Context) {}
    TastField<ToraSQLHierarchicalQueryClause> HierarchicalClause;
    TastField<ToraSQLModelClause> ModelClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a block without the clauses that
    // BuildNodeSQL leaves out (WINDOW, the trailing clause, FETCH FIRST), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// A FROM source with its partition extension and SAMPLE clause (before the alias) and the PARTITION BY of
// a partitioned outer join (after it).
class ToraSQLFromSourceExtender : public TastExtender
{
    AST_CLASS(ToraSQLFromSourceExtender, TastExtender)
public:
    explicit ToraSQLFromSourceExtender(TastContextBase *Context) : TastExtender(Context) {}
    TastField<ToraSQLPartitionClause> PartitionClause;
    TastField<ToraSQLSampleClause> SampleClause;
    TastField<TastNodeWithList> OuterJoinPartition;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a plain table without column
    // aliases, a FROM clause or join group without an alias (most sources), so writing makes none for them.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// A derived table with its restriction inside the brackets.
class ToraSQLFromQueryExtender : public TastExtender
{
    AST_CLASS(ToraSQLFromQueryExtender, TastExtender)
public:
    explicit ToraSQLFromQueryExtender(TastContextBase *Context) : TastExtender(Context) {}
    TastField<ToraSQLSubQueryRestrictionClause> RestrictionClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Whether one that holds nothing writes Node as Node writes itself: a derived table without column
    // aliases, which BuildNodeSQL leaves out (most derived tables), so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
};

// A WITH item with its SEARCH and CYCLE clauses after it.
class ToraWithClauseItemExtender : public TastOptionalExtender
{
    AST_CLASS(ToraWithClauseItemExtender, TastOptionalExtender)
public:
    explicit ToraWithClauseItemExtender(TastContextBase *Context) : TastOptionalExtender(Context) {}
    TastField<TastNodeWithList> SearchClause;
    TastField<TastNodeWithList> CycleClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
