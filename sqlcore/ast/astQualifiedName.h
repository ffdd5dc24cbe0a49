// Token lists, identifier lists and collections, qualified names, database-object names and name lists.
#pragma once

#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astSourceRef.h"
#include "sqlcore/ast/astTokens.h"

class TvqMetadataObject;

using TastTokenPtrList = QList<TastToken *>;

// A list of name parts (tokens).
class TastTokenList : public TastNodeWithList
{
    AST_CLASS(TastTokenList, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TastToken *GetItem(int Index) const { return static_cast<TastToken *>(TastNodeWithList::GetItem(Index)); }
    // The first item equal to Identifier by the context's name-part comparison; -1 when none.
    int IndexOf(const TastToken *Identifier) const;
    using TastNodeWithList::IndexOf;
};

class TastIdentifiersList : public TastTokenList
{
    AST_CLASS(TastIdentifiersList, TastTokenList)
public:
    using TastTokenList::TastTokenList;
    TastTokenIdentifier *GetItem(int Index) const
    {
        return static_cast<TastTokenIdentifier *>(TastNodeWithList::GetItem(Index));
    }
    // The first item equal to Identifier by the context's identifier comparison; -1 when none.
    int IndexOf(const TastTokenIdentifier *Identifier) const;
    using TastNodeWithList::IndexOf;
};

// A collection of identifiers (the metadata container's default schemas, for example). Writes nothing.
class TSQLIdentifiersCollection : public TastNodeWithCollection
{
    AST_CLASS(TSQLIdentifiersCollection, TastNodeWithCollection)
public:
    explicit TSQLIdentifiersCollection(TastContextBase *Context);
    TastTokenIdentifier *GetItem(int Index) const
    {
        return static_cast<TastTokenIdentifier *>(TastNodeWithCollection::GetItem(Index));
    }
    // An element ElementName holding one identifier element ItemName per item.
    pugi::xml_node SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                             const QString &ItemName) const;
    // Clear, then one item per child element named exactly ItemName; other children are ignored.
    void LoadFromXML(pugi::xml_node Element, const QString &ItemName);
};

// A dotted name with an optional database link ("name@link"). Parts are stored rightmost first:
// item 0 is the object's (or column's) own name, item Count-1 the leftmost qualifier.
class TSQLQualifiedName : public TastTokenList
{
    AST_CLASS(TSQLQualifiedName, TastTokenList)
public:
    using TastTokenList::TastTokenList;

    // The database link, written after the name with "@" (owned, registered).
    TastField<TSQLQualifiedName> DBLink;

    void AppendName(const QString &Name, bool CaseSensitive);
    // Token becomes the new rightmost part.
    void AppendPart(std::unique_ptr<TastToken> Token);
    // The context's identifier made from SQL text becomes the new rightmost part.
    void AppendPartText(const QString &Text);
    // Token becomes the new leftmost part.
    void AddQualifier(std::unique_ptr<TastToken> Token);
    // Copies of Other's parts on the right / on the left, in Other's order.
    void AppendQualifiedName(const TSQLQualifiedName &Other);
    void PrependQualifiedName(const TSQLQualifiedName &Other);
    void DeleteLastPart();
    void DeleteFirstPart();
    std::unique_ptr<TastToken> ExtractLastPart();
    // Frees all parts and the DB link.
    void Clear();
    // Other is a qualifier prefix of this name (compared from the leftmost part).
    bool StartsWith(const TSQLQualifiedName &Other) const;
    // The DB link's parts first, then this name's parts from leftmost to rightmost.
    void GetOwnParts(TastTokenPtrList &List) const;
    virtual void GetParts(TastTokenPtrList &List) const;

    // The name as text with the context's presets: default, without alternate names, never quoted.
    QString GetNameStr() const;
    QString GetNameStrNoAltNames() const;
    QString GetNameStrNotQuoted() const;

    // Parts from leftmost to rightmost with "." between.
    virtual void BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    // "@" and the link, when there is one.
    virtual void BuildDBLinkSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    virtual void BuildFullSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;

    // An element ElementName: a "dblink" child when the link is not empty, then one identifier element
    // ItemName per part, rightmost first.
    pugi::xml_node SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                             const QString &ItemName) const;
    // Restores what SaveToXML wrote; an entry that fails to load is skipped.
    void LoadFromXML(pugi::xml_node Element, const QString &ItemName);

private:
    QString NameWith(TSQLBuilder *Preset) const;
};

// A qualified name that may be bound to the FROM source declaring it. While bound, it is written
// through the source (its alias, or the source's object name).
class TSQLDatabaseObject : public TSQLQualifiedName
{
    AST_CLASS(TSQLDatabaseObject, TSQLQualifiedName)
public:
    using TSQLQualifiedName::TSQLQualifiedName;

    // The FROM source this name refers to; not owned (the binding is shared by copies), null once
    // that source has been freed.
    TSQLFromSource *Source() const { return FSource.get(); }
    void SetSource(TSQLFromSource *Source) { FSource = Source; }

    void Assign(const TPersistent *Source) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // The object name with the default database and schema left out as ObjectPrefixSkipping allows.
    void BuildObjectNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);

    void GetParts(TastTokenPtrList &List) const override;
    void GetSourceReferences(TastSourceList &List) override;
    bool ReplaceSourceReference(TSQLFromSource *OldSource, TSQLFromSource *NewSource) override;
    void Unbind() override;
    int CollectStats() override;

protected:
    // True when this name is the bound source's own object or function name.
    bool IsSourcesOwnName() const;

private:
    TSQLSourceRef FSource;
};

// A list of qualified names tied to a context (for comparisons); owning or not.
class TSQLQualifiedNamesList
{
public:
    TSQLQualifiedNamesList(TastContextBase *Context, bool OwnsObjects);
    TSQLQualifiedNamesList(const TSQLQualifiedNamesList &) = delete;
    TSQLQualifiedNamesList &operator=(const TSQLQualifiedNamesList &) = delete;
    ~TSQLQualifiedNamesList();

    TastContextBase *Context() const { return FContext; }
    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TSQLQualifiedName *GetItem(int Index) const;

    // Takes ownership when the list owns its names.
    int Add(TSQLQualifiedName *Name);
    int Add(std::unique_ptr<TSQLQualifiedName> Name);
    // A new name with one raw identifier part.
    int AddName(const QString &Name, bool CaseSensitive);
    // A new name holding one built-in name token.
    int AddBuiltin(const QString &Text);
    void Clear();
    // Clear, then a clone of each of Other's names (the list then owns them).
    void Assign(const TSQLQualifiedNamesList &Other);
    // The first name equal by CompareObjectNames; -1 when none.
    int IndexOfName(const TSQLQualifiedName *Name) const;
    void Sort();

    pugi::xml_node SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                             const QString &ItemName) const;
    void LoadFromXML(pugi::xml_node Element, const QString &ItemName);

private:
    TastContextBase *FContext;
    bool FOwnsObjects;
    std::vector<TSQLQualifiedName *> FItems;
};

// True for null, or for a name without parts whose DB link is empty by the same test.
bool IsEmptyQualifiedName(const TSQLQualifiedName *Name);
// DB links first (without one sorts first), then fewer parts first, then the parts from the leftmost
// by case-insensitive text.
int CompareQualifiedNames(const TSQLQualifiedName *A, const TSQLQualifiedName *B);

// The fully qualified forms under which a function name may be known: the name itself; then, with Obj
// its rightmost part, Schema the next one (dialects with schemas) and Database the remaining qualifier
// (else the container's default database): Database + Obj without schema support; Database + Schema +
// Obj when the name has a schema; otherwise Database + S + Obj for each default schema S. Raises
// "Syntax provider is not specified" when the name's context has no syntax provider.
std::unique_ptr<TSQLQualifiedNamesList> GetQualifiedNameVariants(const TSQLQualifiedName &Name);
