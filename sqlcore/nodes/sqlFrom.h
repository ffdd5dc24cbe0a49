// FROM clause tree: sources (objects, derived tables, table functions, token lists, join groups), join kinds,
// aliases.
#pragma once

#include "sqlcore/ast/astLateOwned.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astSourceRef.h"

#include <memory>

class TastTokenIdentifier;
class TastTokenKeyword;
class TastNodeWithList;
class TastIdentifiersList;
class TSQLDatabaseObject;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLSubSelectStatement;
class TSQLWithClauseItem;
class TvqMetadataObject;
class TvqMetadataFieldsList;

class TSQLFromSource;

// The join kind of a source: how it attaches to the sources before it in its group.
class TSQLJoinKind : public TastNode
{
    AST_CLASS(TSQLJoinKind, TastNode)
public:
    using TastNode::TastNode;
    virtual bool IsLeftOuter() const { return false; }
    virtual bool IsRightOuter() const { return false; }
    // True when a LEFT or RIGHT join right after Joined (the source this kind joins) must spell OUTER,
    // the side word alone being readable there as Joined's alias.
    virtual bool SideJoinAfterNeedsOuter(const TSQLFromSource &Joined) const
    {
        Q_UNUSED(Joined);
        return false;
    }
    // A join hint (Loop, Hash, Merge, Remote) that MS SQL and Sybase read after the join type: written
    // back before Join, since it is what the user asked the server for.
    TastField<TastTokenKeyword> Hint;

protected:
    // The hint, when there is one, and "Join".
    void BuildJoinKeywordSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
};

class TSQLJoinKindCross : public TSQLJoinKind
{
    AST_CLASS(TSQLJoinKindCross, TSQLJoinKind)
public:
    using TSQLJoinKind::TSQLJoinKind;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// InnerWritten is also spelled InnerKeyword by some dialect grammars.
class TSQLJoinKindInner : public TSQLJoinKind
{
    AST_CLASS(TSQLJoinKindInner, TSQLJoinKind)
public:
    using TSQLJoinKind::TSQLJoinKind;
    bool InnerWritten = true;
    void Assign(const TPersistent *Source) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// OuterWritten is also spelled OuterKeyword by some dialect grammars.
class TSQLJoinKindOuter : public TSQLJoinKind
{
    AST_CLASS(TSQLJoinKindOuter, TSQLJoinKind)
public:
    using TSQLJoinKind::TSQLJoinKind;
    bool OuterWritten = false;
    // Set by the group while it writes this join where the side word alone would be misread.
    bool OuterRequired = false;
    void Assign(const TPersistent *Source) override;
    // "Outer" and a space when the keyword mode, the dialect or the parsed text asks for it.
    void BuildOuterKeywordSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);

protected:
    void BuildOuterJoinSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format, const QString &Side);
};

class TSQLJoinKindLeft : public TSQLJoinKindOuter
{
    AST_CLASS(TSQLJoinKindLeft, TSQLJoinKindOuter)
public:
    using TSQLJoinKindOuter::TSQLJoinKindOuter;
    bool IsLeftOuter() const override { return true; }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

class TSQLJoinKindRight : public TSQLJoinKindOuter
{
    AST_CLASS(TSQLJoinKindRight, TSQLJoinKindOuter)
public:
    using TSQLJoinKindOuter::TSQLJoinKindOuter;
    bool IsRightOuter() const override { return true; }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

class TSQLJoinKindFull : public TSQLJoinKindOuter
{
    AST_CLASS(TSQLJoinKindFull, TSQLJoinKindOuter)
public:
    using TSQLJoinKindOuter::TSQLJoinKindOuter;
    bool IsLeftOuter() const override { return true; }
    bool IsRightOuter() const override { return true; }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The alias of a FROM source.
class TSQLAliasObjectAlias : public TastNode
{
    AST_CLASS(TSQLAliasObjectAlias, TastNode)
public:
    using TastNode::TastNode;
    bool AsWritten = false;
    TastField<TastTokenIdentifier> Name;
    void Assign(const TPersistent *Source) override;
    void BuildAliasNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// One source of a FROM clause, with the join that attaches it to the sources before it.
class TSQLFromSource : public TastNode
{
    AST_CLASS(TSQLFromSource, TastNode)
public:
    explicit TSQLFromSource(TastContextBase *Context);

    TastField<TSQLJoinKind> JoinKind;
    TastField<TSQLExpressionItem> JoinCondition;
    TastField<TSQLAliasObjectAlias> Alias;
    TastField<TastIdentifiersList> ColumnAliases;

    // The bound metadata object while the context's container still holds it; else null.
    TvqMetadataObject *GetMetadataObject() const;
    void SetMetadataObject(TvqMetadataObject *Object) { FMetadataObject = Object; }
    // Created when first asked for: sources of a tree that is only parsed and written never need one.
    // The list may be shared with other sources (those reading one table or CTE under its names, and a
    // source's copies): it is changed only through OwnFields, NewFields, SetFields and ShareFields.
    TvqMetadataFieldsList *Fields() const;
    const std::shared_ptr<TvqMetadataFieldsList> &SharedFields() const;
    // The list, copied first where it is shared.
    TvqMetadataFieldsList *OwnFields();
    // A new, empty list of the source's own.
    TvqMetadataFieldsList *NewFields();
    // A copy of List as the source's own; nothing for its own list or null.
    void SetFields(const TvqMetadataFieldsList *List);
    void ShareFields(std::shared_ptr<TvqMetadataFieldsList> List);

    // How other clauses refer to the source (the qualifier of its columns); True when written.
    virtual bool BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    // What follows such a reference (a DB-link suffix); nothing here.
    virtual void BuildReferenceSuffixSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    // The source itself, without alias.
    virtual void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    virtual void BuildAliasSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    // Fills Fields: here by asking the server for the columns of the source's text.
    virtual void LoadFields(dac::Connection *Connection);

    // The join kind, or "," without one.
    void BuildJoinSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildColumnAliasesSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    QString GetSourceSQL(TSQLBuilder *Builder);
    // The alias name, or null.
    TastTokenIdentifier *AliasName() const;

    void Assign(const TPersistent *Source) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

private:
    friend class TSQLSourceRef;
    TvqMetadataObject *FMetadataObject = nullptr;
    mutable std::shared_ptr<TvqMetadataFieldsList> FFields;
    // The liveness token references hold; made when the first reference is set.
    std::shared_ptr<void> FAlive;
};

// A table, view or CTE by name.
class TSQLFromObject : public TSQLFromSource
{
    AST_CLASS(TSQLFromObject, TSQLFromSource)
public:
    using TSQLFromSource::TSQLFromSource;
    // A source for a metadata object, its name bound back to it; Alias is copied when given.
    static std::unique_ptr<TSQLFromObject> CreateFromObjectForMetadata(TastContextBase *Context,
                                                                       TvqMetadataObject *MetadataObject,
                                                                       const TastTokenIdentifier *Alias);

    // The CTE this name refers to; not owned, set by binding, cleared by Assign.
    TSQLWithClauseItem *CTE = nullptr;
    TastField<TSQLDatabaseObject> ObjectName;

    bool BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildReferenceSuffixSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildAliasSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void LoadFields(dac::Connection *Connection) override;
    void Assign(const TPersistent *Source) override;

protected:
    // ObjectName stays bound to this source (its own children are unbound).
    bool UnbindsChild(const TastNodeBase *Child) const override;

private:
    // The object's alternate name is to be written.
    bool UseAltName(TSQLBuilder *Builder) const;
};

// A derived table. The statement is also spelled SubQuery by some dialect grammars.
class TSQLFromQuery : public TSQLFromSource
{
    AST_CLASS(TSQLFromQuery, TSQLFromSource)
public:
    using TSQLFromSource::TSQLFromSource;
    TastField<TSQLSubSelectStatement> Statement;
    bool BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void LoadFields(dac::Connection *Connection) override;
};

// A table function. Name is also spelled FunctionName by some dialect grammars.
class TSQLFromFunction : public TSQLFromSource
{
    AST_CLASS(TSQLFromFunction, TSQLFromSource)
public:
    using TSQLFromSource::TSQLFromSource;
    TastField<TSQLDatabaseObject> Name;
    TastField<TSQLExpressionsList> Arguments;

    void BuildFunctionNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void BuildArgumentsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    QString GetFunctionNameSQL(TSQLBuilder *Builder);

    bool BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void LoadFields(dac::Connection *Connection) override;

protected:
    // Name stays bound to this source (its own children are unbound).
    bool UnbindsChild(const TastNodeBase *Child) const override;
};

class TSQLFromBuiltInFunction : public TSQLFromFunction
{
    AST_CLASS(TSQLFromBuiltInFunction, TSQLFromFunction)
public:
    using TSQLFromFunction::TSQLFromFunction;
};

// A table function written after "@@" (MS SQL, Sybase): the "@@" is written back, since without it the
// name calls another function.
class TSQLFromSystemFunction : public TSQLFromBuiltInFunction
{
    AST_CLASS(TSQLFromSystemFunction, TSQLFromBuiltInFunction)
public:
    using TSQLFromBuiltInFunction::TSQLFromBuiltInFunction;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A dialect construct kept as a node (usually a token list) and written as the source text.
class TSQLFromNodesList : public TSQLFromSource
{
    AST_CLASS(TSQLFromNodesList, TSQLFromSource)
public:
    using TSQLFromSource::TSQLFromSource;
    TastField<TastNode> Nodes;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A bracketed join group; its items are sources (groups may nest).
class TSQLFromGroup : public TSQLFromSource
{
    AST_CLASS(TSQLFromGroup, TSQLFromSource)
public:
    using TSQLFromSource::TSQLFromSource;

    int Add(std::unique_ptr<TSQLFromSource> Source);
    void Insert(int Index, std::unique_ptr<TSQLFromSource> Source);
    void Clear();
    std::unique_ptr<TSQLFromSource> Extract(TSQLFromSource *Source);
    std::unique_ptr<TSQLFromSource> ExtractAt(int Index);
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TSQLFromSource *GetItem(int Index) const;
    int IndexOf(const TSQLFromSource *Source) const;

    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void LoadFields(dac::Connection *Connection) override;
    void Assign(const TPersistent *Source) override;
    void GetChildren(TastNodeList &List) const override;
    void ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass) override;

protected:
    // Items are children too: an Assign from one of them takes it out before the items are replaced.
    std::unique_ptr<TastNodeBase> ExtractChild(TastNodeBase *Child) override;

private:
    TastOwnedNodes<TSQLFromSource> FItems;
};

// The FROM clause of a SELECT block.
class TSQLFromClause : public TSQLFromGroup
{
    AST_CLASS(TSQLFromClause, TSQLFromGroup)
public:
    using TSQLFromGroup::TSQLFromGroup;
};
