// TvqPrepareAndFixupVisitor: name binding. Attaches FROM names to CTEs and metadata objects, column
// references to the sources that provide them, builds the result fields of SELECT blocks and CTEs and
// describes parameters compared with columns.
#pragma once

#include "sqlcore/ast/astNodeVisitor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <atomic>
#include <cstdint>
#include <memory>

namespace dac {
class Connection;
}
class TastContextBase;
class TastTokenIdentifier;
class TSQLDatabaseObject;
class TSQLExpressionColumn;
class TSQLExpressionItem;
class TSQLExpressionParameter;
class TSQLFromFunction;
class TSQLFromObject;
class TSQLFromSource;
class TSQLObjectColumn;
class TSQLQualifiedName;
class TSQLSelectItemExpression;
class TSQLSubQuerySelectExpression;
class TSQLWithClauseItem;
class TvqMetadataContainer;
class TvqMetadataFieldsList;
class EvqSQLError;

// The most fields one binding gives the sources, CTE column lists and select lists of a statement together.
// A "*" over sources that are "*" over others multiplies at every level: a text of a few hundred bytes
// asked for gigabytes. A statement of 200 columns joined to itself 342 times takes 137,000.
constexpr qsizetype kMaxBoundFields = 250000;
// The refusal of a statement that would take more: an EvqSQLError without a token.
EvqSQLError vqTooManyBoundFieldsError();
// The most fields one binding looks through for column names: a name is looked for among every field of
// its source, so a statement naming columns of a wide source at each of thousands of mentions went
// through hundreds of millions.
constexpr qsizetype kMaxLookedUpFields = 40000000;
EvqSQLError vqTooManyLookedUpFieldsError();

using TvqCTEList = QList<TSQLWithClauseItem *>;
using TvqSourceList = QList<TSQLFromSource *>;

// The scope object of one visited node. Scope objects with a parent share the parent's two lists; a
// statement's or SELECT block's scope object cuts them back to their length at its start when freed.
class TvqPrepareAndFixupParam : public TastVisitParam
{
public:
    TvqPrepareAndFixupParam(TvqPrepareAndFixupParam *Parent, TastNodeBase *Node);
    ~TvqPrepareAndFixupParam() override;

    TvqPrepareAndFixupParam *Parent() const { return FParent; }
    TastNodeBase *Node() const { return FNode; }
    void OpenScope();
    void CloseScope();

    TvqCTEList &CTEs() { return *FCTEs; }
    TvqSourceList &Sources() { return *FSources; }
    // Select items whose identifier alias an ORDER BY item may name (made only for an ORDER BY clause).
    std::unique_ptr<QList<TSQLSelectItemExpression *>> OrderByAliases;

private:
    TvqPrepareAndFixupParam *FParent;
    TastNodeBase *FNode;
    bool FScopeOpened = false;
    qsizetype FSavedCTECount = 0;
    qsizetype FSavedSourceCount = 0;
    bool FOwnsLists;
    TvqCTEList *FCTEs;
    TvqSourceList *FSources;
};

class TvqPrepareAndFixupVisitor : public TastNodeVisitor
{
public:
    explicit TvqPrepareAndFixupVisitor(dac::Connection *Connection);
    ~TvqPrepareAndFixupVisitor() override;

    // Unbinds Node's tree, then visits it with the given CTEs and outer sources in scope.
    void Run(TastNodeBase *Node, const TvqCTEList &VisibleCTEs, const TvqSourceList &OuterSources);

    // For Node and every descendant: the Source of every database-object name and column becomes null.
    static void UnbindTree(TastNodeBase *Node);

protected:
    TastNodeList GetChildren(TastNodeBase *Node, TastVisitParam *ChildParam, TastNodeBase *Parent,
                             TastVisitParam *Param) override;
    std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase *Node, TastNodeBase *Parent,
                                              TastVisitParam *Param) override;
    void LeaveNode(TastNodeBase *Node, TastVisitParam *ChildParam, TastNodeBase *Parent,
                   TastVisitParam *Param) override;

private:
    void BindFromObject(TSQLFromObject *Source, TvqPrepareAndFixupParam *Scope);
    void BindFromFunction(TSQLFromFunction *Source);
    void LoadSourceFields(TSQLFromSource *Source);
    void BindColumn(TSQLObjectColumn *Column, TvqPrepareAndFixupParam *Scope);
    void BindDatabaseObject(TSQLDatabaseObject *Name, TvqPrepareAndFixupParam *Scope);
    void BuildResultFields(TSQLSubQuerySelectExpression *Block);
    void BuildCTEFields(TSQLWithClauseItem *Item);
    // Adds Count to the fields given so far, refusing the statement past kMaxBoundFields.
    void CountFields(qsizetype Count);
    // Adds the count of Fields to the fields looked through so far, refusing past kMaxLookedUpFields.
    void CountLookedUpFields(const TvqMetadataFieldsList *Fields);
    // FindFieldIndex, counted.
    int LookUpField(TastContextBase *Context, const TSQLQualifiedName *Column,
                    const TvqMetadataFieldsList *Fields);
    void DescribeParameters(TastNodeBase *Node);
    void DescribeParameter(TSQLExpressionParameter *Parameter, const QString &OperatorText,
                           TSQLObjectColumn *Column, int32_t Number);
    TSQLWithClauseItem *EnclosingCTE(TvqPrepareAndFixupParam *Start) const;
    bool IsBound(const TSQLFromSource *Source) const;
    // A source's names as BindColumn compares them, their keys written once per source and run: every
    // column is compared with every source in scope, and wrote both names anew each time.
    struct TSourceNames;
    const TSourceNames &NamesOf(TSQLFromSource *Source);
    // Where the sources in scope stand by the names a qualified column may give them, kept as the scope
    // grows and shrinks: a column naming one of n sources walked them from the last.
    struct TSourceIndex;
    const TSourceIndex &IndexOf(const TvqSourceList &Sources);
    // The index for a lookup of the places of Sources below Far: null while walking them is cheaper (see
    // FFarSteps) or where the index cannot answer for a name read in Context.
    const TSourceIndex *FarIndex(const TvqSourceList &Sources, qsizetype Far, const TastContextBase *Context);

    dac::Connection *FConnection;
    // Sets: a statement of many sources or CTEs asks about each of them as it is visited.
    std::unique_ptr<QSet<TSQLWithClauseItem *>> FRegisteredCTEs;
    std::unique_ptr<QSet<TSQLFromSource *>> FBoundSources;
    std::unique_ptr<QList<TSQLObjectColumn *>> FAliasColumns;
    std::unique_ptr<QHash<const TSQLFromSource *, TSourceNames>> FSourceNames;
    std::unique_ptr<TSourceIndex> FSourceIndex;
    // Sources walked past the last few by qualified columns; the index is built once they outnumber the
    // scope several times, so that a statement asking for a far source once or twice walks to it.
    qsizetype FFarSteps = 0;
    qsizetype FBoundFields = 0;
    qsizetype FLookedUpFields = 0;
};

// The process-wide parameter counter: the first parameter described gets 1.
int32_t NextParameterNumber();

// The number of leading parts of a column reference that name the object, or -1 (tried as written,
// after the default database, and after the default database and each default schema).
int MatchObjectName(TastContextBase *Context, const TSQLQualifiedName *Reference,
                    const TSQLQualifiedName *ObjectName);
// The first field named like the column; for a one-part column also by alternate name; -1 when none.
int FindFieldIndex(TastContextBase *Context, const TSQLQualifiedName *Column,
                   const TvqMetadataFieldsList *Fields);

// Installs the binding visitor as the syntax tree's PrepareAndFixup. Containers call it when created.
void RegisterNameBinding();
