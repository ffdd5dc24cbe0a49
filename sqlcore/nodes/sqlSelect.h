// SELECT statements: union members, SELECT blocks, union groups, statements and sub-query proxies.
#pragma once

#include "sqlcore/ast/astLateOwned.h"
#include "sqlcore/ast/astNode.h"

#include <vector>

class TSQLSubQuerySelectMode;
class TSQLSelectItems;
class TSQLFromClause;
class TSQLExpressionItem;
class TSQLGroupByList;
class TSQLWindowClause;
class TSQLOrderByClause;
class TSQLFetchFirstClause;
class TSQLWithClause;
class TSQLResultOffsetClause;
class TvqMetadataFieldsList;

// One member of a union group: the set operator written before it ("Union", "Except", ...).
// All is also spelled UnionAll by some dialect grammars.
class TSQLSubQueryExpression : public TastNode
{
    AST_CLASS(TSQLSubQueryExpression, TastNode)
public:
    explicit TSQLSubQueryExpression(TastContextBase *Context)
        : TastNode(Context), UnionOperator(QStringLiteral("Union"))
    {
    }
    QString UnionOperator;
    bool All = false;

    // The operator, then "All" when set.
    void BuildUnionOperatorSQL(TSQLBuilder *Builder);
    QString GetUnionOperatorSQL(TSQLBuilder *Builder);
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;
};

// One SELECT block. Its building steps are public so that dialect extenders can write the clauses
// in their own order around clauses of their own.
class TSQLSubQuerySelectExpression : public TSQLSubQueryExpression
{
    AST_CLASS(TSQLSubQuerySelectExpression, TSQLSubQueryExpression)
public:
    explicit TSQLSubQuerySelectExpression(TastContextBase *Context) : TSQLSubQueryExpression(Context) {}

    TastField<TSQLSubQuerySelectMode> SelectMode;
    TastField<TSQLSelectItems> SelectItems;
    TastField<TSQLFromClause> From;
    TastField<TSQLExpressionItem> Where;
    TastField<TSQLGroupByList> GroupBy;
    TastField<TSQLExpressionItem> Having;
    TastField<TSQLWindowClause> Window;
    TastField<TSQLOrderByClause> OrderBy;
    TastField<TastNode> TrailingClause;
    TastField<TSQLFetchFirstClause> FetchFirst;

    // The fields the block returns, built by binding; not a child. Made when first asked for: most blocks
    // are parsed and written back without binding. The sources and CTEs that read the block share the
    // list: binding builds a new one rather than change it.
    TvqMetadataFieldsList *ResultFields() const { return SharedResultFields().get(); }
    const std::shared_ptr<TvqMetadataFieldsList> &SharedResultFields() const
    {
        return FResultFields ? FResultFields : MakeResultFields();
    }
    // A new, empty list of result fields, the one before left to those that share it.
    TvqMetadataFieldsList *NewResultFields();

    void BuildSelectSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildSelectModeSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildSelectItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildFromSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildWhereSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildGroupBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildHavingSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildWindowSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildOrderBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildTrailingClauseSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildFetchFirstSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Maps the items' statistics onto the result fields, then merges the children's.
    int CollectStats() override;
    // Inherited; names in the copy bound to sources of Source's FROM clause are bound to their copies.
    void Assign(const TPersistent *Source) override;

private:
    const std::shared_ptr<TvqMetadataFieldsList> &MakeResultFields() const;
    mutable std::shared_ptr<TvqMetadataFieldsList> FResultFields;
};

// A chain of members joined by set operators; members are SELECT blocks or nested groups.
class TSQLSubQueryExpressions : public TSQLSubQueryExpression
{
    AST_CLASS(TSQLSubQueryExpressions, TSQLSubQueryExpression)
public:
    using TSQLSubQueryExpression::TSQLSubQueryExpression;

    virtual TSQLSubQueryExpression *GetItem(int Index) const;
    virtual int GetCount() const { return static_cast<int>(FItems.size()); }
    virtual int Add(std::unique_ptr<TSQLSubQueryExpression> Item);
    // Frees Item; its former index, -1 when it is no member.
    virtual int Remove(TSQLSubQueryExpression *Item);
    virtual void Delete(int Index);
    virtual std::unique_ptr<TSQLSubQueryExpression> Extract(TSQLSubQueryExpression *Item);
    virtual std::unique_ptr<TSQLSubQueryExpression> ExtractAt(int Index);
    // Every member, first to last, taken out at once, leaving the chain empty: taken one by one from the
    // front, each moved all the others.
    TastOwnedNodes<TSQLSubQueryExpression> ExtractAll();
    virtual void Clear();
    // The first SELECT block, nested groups searched the same way; null when there is none.
    virtual TSQLSubQuerySelectExpression *GetFirstSelectExpression() const;

    void Assign(const TPersistent *Source) override;
    void GetChildren(TastNodeList &List) const override;
    void ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass) override;
    // Member 0, then for each further member its set operator and the member; nested groups in brackets.
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    // Members are children too: an Assign from one of them takes it out before the members are replaced.
    std::unique_ptr<TastNodeBase> ExtractChild(TastNodeBase *Child) override;

private:
    void CheckIndex(int Index) const;
    TastOwnedNodes<TSQLSubQueryExpression> FItems;
};

// A statement: WITH, the union chain, then statement-level ORDER BY, OFFSET and FETCH FIRST.
// Sub-queries everywhere in the tree are of this class.
class TSQLSubSelectStatement : public TSQLSubQueryExpressions
{
    AST_CLASS(TSQLSubSelectStatement, TSQLSubQueryExpressions)
public:
    using TSQLSubQueryExpressions::TSQLSubQueryExpressions;
    // A statement is mostly freed as the root of its tree: its nodes leave the registry as one run.
    ~TSQLSubSelectStatement() override { TastContextBase::BeginFreeRun(this); }
    TastField<TSQLWithClause> With;
    TastField<TSQLOrderByClause> OrderBy;
    TastField<TSQLResultOffsetClause> ResultOffset;
    TastField<TSQLFetchFirstClause> FetchFirst;

    void BuildWithSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildQueriesSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildOrderBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildResultOffsetSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildFetchFirstSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

protected:
    // The WITH clause first, so CTEs have their statistics before the members that read them.
    void GetStatsChildren(TastNodeList &List) const override;
};

// The top-level statement.
class TSQLSelectStatement : public TSQLSubSelectStatement
{
    AST_CLASS(TSQLSelectStatement, TSQLSubSelectStatement)
public:
    using TSQLSubSelectStatement::TSQLSubSelectStatement;
};

// Stands in a tree for a sub-query that the query model owns; the model's subclass builds the
// statement on demand. A copy of a proxy is a plain statement.
class TSQLSubSelectStatementProxy : public TSQLSubSelectStatement
{
    AST_CLASS(TSQLSubSelectStatementProxy, TSQLSubSelectStatement)
public:
    using TSQLSubSelectStatement::TSQLSubSelectStatement;
    // The proxy constructor: the base makes an empty statement node; the arguments are for subclasses
    // (the loader that owns the sub-query, the node that held the statement, and the statement, which
    // the loader's owner takes care of).
    TSQLSubSelectStatementProxy(TastContextBase *Context, TastSubSelectLoader *Loader, TastNodeBase *Parent,
                                std::unique_ptr<TastNodeBase> Statement)
        : TSQLSubSelectStatement(Context)
    {
        Q_UNUSED(Loader);
        Q_UNUSED(Parent);
        Q_UNUSED(Statement);
    }
    // The proxy class of ReplaceSubSelects for proxies of class T (constructed as above).
    template <class T> static TastProxyClass ProxyClassOf()
    {
        return TastProxyClass{&TSQLSubSelectStatement::StaticClass(),
                              [](TastContextBase *Context, TastSubSelectLoader *Loader, TastNodeBase *Parent,
                                 std::unique_ptr<TastNodeBase> Statement) -> std::unique_ptr<TastNode> {
                                  return std::make_unique<T>(Context, Loader, Parent, std::move(Statement));
                              }};
    }

    // A new statement built from the sub-query; the caller owns it.
    virtual std::unique_ptr<TSQLSubSelectStatement> GetStatement(TastContextBase *Context) const = 0;

    // The temporary statement brackets itself; the proxy adds no node events of its own.
    bool BuildSQLUnframed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    std::unique_ptr<TastNodeBase> Clone(TastContextBase *Context) const override;
    // Raise: a proxy is changed through its sub-query only.
    void Assign(const TPersistent *Source) override;
    int Add(std::unique_ptr<TSQLSubQueryExpression> Item) override;

    void GetChildren(TastNodeList &List) const override { Q_UNUSED(List); }
    TSQLSubQueryExpression *GetItem(int Index) const override
    {
        Q_UNUSED(Index);
        return nullptr;
    }
    int GetCount() const override { return 0; }
    int Remove(TSQLSubQueryExpression *Item) override
    {
        Q_UNUSED(Item);
        return 0;
    }
    void Delete(int Index) override { Q_UNUSED(Index); }
    std::unique_ptr<TSQLSubQueryExpression> Extract(TSQLSubQueryExpression *Item) override
    {
        Q_UNUSED(Item);
        return nullptr;
    }
    std::unique_ptr<TSQLSubQueryExpression> ExtractAt(int Index) override
    {
        Q_UNUSED(Index);
        return nullptr;
    }
    void Clear() override {}
    TSQLSubQuerySelectExpression *GetFirstSelectExpression() const override { return nullptr; }
};
