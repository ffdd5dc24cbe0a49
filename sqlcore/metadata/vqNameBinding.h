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
class TvqMetadataObject;
class EvqSQLError;

// The most fields one binding makes for a statement. A source that reads a table or a CTE under its names
// shares the list of its fields with the others that read it, and costs nothing; what "*" and "t.*" give
// is copied, and a "*" over sources that are "*" over others multiplies at every level (a text of a few
// hundred bytes asked for gigabytes): its fields count where they are made and again at each CTE and
// source that takes them, as the builder makes a list of them for each. Copies under other names (column
// aliases), each table's fields with their statistics and the fields of select items count as made.
constexpr qsizetype kMaxBoundFields = 250000;
// The refusal of a statement that would make more: an EvqSQLError without a token, which blames the
// stars where they gave most of the fields.
EvqSQLError vqTooManyBoundFieldsError(bool Stars = true);
// The most fields one binding walks to find column names: a name is found among the fields of a wide
// source by an index of them, and walks only lists that cannot be indexed.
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

// The CTEs of a scope with their places by the keys of their names, for a scope that many statements are
// bound in (a query builder's CTEs, each read from subqueries of their own): a name read in them is found
// among the CTEs at once instead of compared with each. The keys are those of Context's rule; the names
// must not change while the index is used.
class TvqCTENames
{
public:
    // Fewer CTEs in scope are compared with a name one by one: an index would cost more than it saves.
    static constexpr qsizetype KFewCTEs = 64;

    TvqCTENames(const TastContextBase &Context, TvqCTEList List);
    ~TvqCTENames();
    const TvqCTEList &List() const { return FList; }
    // Whether the keys are those of names read in Context.
    bool Answers(const TastContextBase &Context) const;

private:
    friend class TvqPrepareAndFixupVisitor;
    struct TKeys;
    TvqCTEList FList;
    std::unique_ptr<TKeys> FKeys;
};

class TvqPrepareAndFixupVisitor : public TastNodeVisitor
{
public:
    explicit TvqPrepareAndFixupVisitor(dac::Connection *Connection);
    ~TvqPrepareAndFixupVisitor() override;

    // Unbinds Node's tree, then visits it with the given CTEs and outer sources in scope.
    void Run(TastNodeBase *Node, const TvqCTEList &VisibleCTEs, const TvqSourceList &OuterSources);
    // The same with the CTEs of Kept in scope, found through its index.
    void Run(TastNodeBase *Node, const TvqCTENames &Kept, const TvqSourceList &OuterSources);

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
    void RunAmong(TastNodeBase *Node, const TvqCTEList &VisibleCTEs, const TvqCTENames *Kept,
                  const TvqSourceList &OuterSources);
    void BindFromObject(TSQLFromObject *Source, TvqPrepareAndFixupParam *Scope);
    // The last of CTEs whose name is Name by Context's rule, or null.
    TSQLWithClauseItem *FindCTE(const TvqCTEList &CTEs, const TastContextBase &Context,
                                const TastTokenIdentifier &Name);
    // The index of the CTEs of the list from From on (those the run met), brought up to date with it.
    TvqCTENames::TKeys &MetCTEs(const TvqCTEList &CTEs, qsizetype From, const TastContextBase &Context);
    void BindFromFunction(TSQLFromFunction *Source);
    void LoadSourceFields(TSQLFromSource *Source);
    void BindColumn(TSQLObjectColumn *Column, TvqPrepareAndFixupParam *Scope);
    void BindDatabaseObject(TSQLDatabaseObject *Name, TvqPrepareAndFixupParam *Scope);
    void BuildResultFields(TSQLSubQuerySelectExpression *Block);
    void BuildCTEFields(TSQLWithClauseItem *Item);
    // Adds Count to the fields made so far, those of stars apart, refusing the statement past
    // kMaxBoundFields.
    void CountFields(qsizetype Count, bool Stars);
    // Adds the steps taken since Start (vqLookupSteps) to the fields walked so far, refusing past
    // kMaxLookedUpFields.
    void CountLookedUpFields(std::uint64_t Start);
    // FindFieldIndex, counted.
    int LookUpField(TastContextBase *Context, const TSQLQualifiedName *Column,
                    const TvqMetadataFieldsList *Fields);
    // IndexOfName of the source's fields, counted; -1 without a source.
    int LookUpName(const TSQLFromSource *Source, const TSQLQualifiedName *Column);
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
    // How many CTEs the run was given (they lead the list in scope), with their index when it was given
    // one (see TvqCTENames); and the index of the CTEs after them, made once a statement meets many of its
    // own.
    qsizetype FGivenCTEs = 0;
    const TvqCTENames *FKeptCTEs = nullptr;
    std::unique_ptr<TvqCTENames::TKeys> FMetCTEs;
    // Sources walked past the last few by qualified columns; the index is built once they outnumber the
    // scope several times, so that a statement asking for a far source once or twice walks to it.
    qsizetype FFarSteps = 0;
    qsizetype FStarFields = 0;
    qsizetype FMadeFields = 0;
    qsizetype FLookedUpFields = 0;
    // The fields of each table the run read, shared by its sources.
    std::unique_ptr<QHash<const TvqMetadataObject *, std::shared_ptr<TvqMetadataFieldsList>>> FObjectFields;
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

// PrepareAndFixup of Node with the CTEs of CTEs and OuterSources in scope, the CTEs found through its index.
void PrepareAndFixupAmong(TastNodeBase *Node, const TvqCTENames &CTEs, const TvqSourceList &OuterSources);

// Installs the binding visitor as the syntax tree's PrepareAndFixup. Containers call it when created.
void RegisterNameBinding();
