// TastNodeWithList and TastNodeWithCollection: nodes owning an ordered list of child nodes.
#pragma once

#include "sqlcore/ast/astNode.h"

#include <utility>
#include <vector>

class TastTokenIdentifier;

// An ordered, owned list of nodes written one after the other, with the token-building helpers the
// parsers and the node classes use. Space kinds are the text builder's break levels.
class TastNodeWithList : public TastNode
{
    AST_CLASS(TastNodeWithList, TastNode)
public:
    // Inline, as every constructor of the node chain: most names and clauses are lists.
    explicit TastNodeWithList(TastContextBase *Context) : TastNode(Context) {}
    // The list member frees the items, last first, before the registered fields of the ancestors: a
    // Clear here would first move them to a list of its own. Inline, so that the destructor of a list
    // class folds it in instead of calling it.
    ~TastNodeWithList() override = default;

    int Add(std::unique_ptr<TastNode> Node);
    void Insert(int Index, std::unique_ptr<TastNode> Node);
    void Delete(int Index);
    // Frees Node; returns its former index, -1 (and nothing freed) when it is not an item.
    int Remove(TastNode *Node);
    std::unique_ptr<TastNode> ExtractAt(int Index);
    // Every item, first to last, taken out at once, leaving the list empty: taken one by one from the
    // front, each moved all the others.
    TastOwnedNodes<TastNode> ExtractAll() { return std::exchange(FItems, TastOwnedNodes<TastNode>()); }
    void Clear();
    int GetCount() const { return static_cast<int>(FItems.size()); }
    // Shrinks (freeing the items cut off) or grows with empty entries.
    void SetCount(int Count);
    // Inline, as its index check: writers and builders read lists item by item.
    TastNode *GetItem(int Index) const
    {
        CheckIndex(Index, GetCount() - 1);
        return FItems[static_cast<std::size_t>(Index)].get();
    }
    int IndexOf(const TastNode *Node) const;

    // Each item's BuildSQL; Separator's BuildSQL between two items when given.
    void BuildSQLWithSeparator(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format, TastNode *Separator);
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Inherited, then (for a list source) the items replaced by clones of the source's items.
    void Assign(const TPersistent *Source) override;
    void GetChildren(TastNodeList &List) const override;
    void ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass) override;

    // Token building. SpaceBefore puts a space node of Kind before the token.
    void AddSpace(int Kind);
    void AppendSpace(int Kind) { AddSpace(Kind); }
    void AddNewLine();
    void AddSymbol(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AppendSymbol(const QString &Text, bool SpaceBefore = false, int Kind = 3)
    {
        AddSymbol(Text, SpaceBefore, Kind);
    }
    void AddKeyword(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AppendKeyword(const QString &Text, bool SpaceBefore = false, int Kind = 3)
    {
        AddKeyword(Text, SpaceBefore, Kind);
    }
    void AddBuiltin(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddNumber(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AppendNumber(const QString &Text, bool SpaceBefore = false, int Kind = 3)
    {
        AddNumber(Text, SpaceBefore, Kind);
    }
    // An identifier made from SQL text (quoted or not).
    void AddIdentifier(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddNode(std::unique_ptr<TastNode> Node, bool SpaceBefore = false, int Kind = 3);
    void InsertSpace(int Index, int Kind);
    void InsertKeyword(int Index, const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void InsertIdentifier(int Index, const QString &Text, bool SpaceBefore = false, int Kind = 3);
    // Chainable forms without a space before.
    TastNodeWithList *WithSpace(int Kind);
    TastNodeWithList *WithSymbol(const QString &Text);
    TastNodeWithList *WithKeyword(const QString &Text);
    TastNodeWithList *WithBuiltin(const QString &Text);
    TastNodeWithList *WithNumber(const QString &Text);
    TastNodeWithList *WithNode(std::unique_ptr<TastNode> Node);
    TastNodeWithList *WithNewLine();

protected:
    TastNodeList ItemsAsNodes() const;
    std::unique_ptr<TastNodeBase> ExtractChild(TastNodeBase *Child) override;

private:
    void AddToken(std::unique_ptr<TastNode> Token, bool SpaceBefore, int Kind);
    // Raises EListError for an index outside 0..Limit (Limit may be -1: no index is inside).
    void CheckIndex(int Index, int Limit) const
    {
        if (Index < 0 || Index > Limit)
            RaiseIndexError(Index);
    }
    [[noreturn]] static void RaiseIndexError(int Index);
    TastOwnedNodes<TastNode> FItems;
};

// An owned, ordered list of items that are all instances of one class.
class TastNodeWithCollection : public TastNode
{
    AST_CLASS(TastNodeWithCollection, TastNode)
public:
    explicit TastNodeWithCollection(TastContextBase *Context);
    TastNodeWithCollection(TastContextBase *Context, const TastClass &ItemClass);
    static std::unique_ptr<TastNodeWithCollection> CreateWithItemClass(TastContextBase *Context,
                                                                       const TastClass &ItemClass)
    {
        return std::make_unique<TastNodeWithCollection>(Context, ItemClass);
    }
    ~TastNodeWithCollection() override;

    const TastClass &ItemClass() const { return *FItemClass; }
    // Replaces every item by a new instance of Class assigned from it, when Class is another class.
    void SetItemClass(const TastClass &Class);

    // A new item of ItemClass, appended and returned.
    TastNode *AddItem();
    TastNode *Add() { return AddItem(); }
    // Add, then the new item's SetFromText (identifier items).
    TastNode *AddText(const QString &Text);
    void Clear();
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TastNode *GetItem(int Index) const;
    // An item is the same identifier as Identifier for the context.
    bool Contains(const TastTokenIdentifier *Identifier) const;
    bool ContainsText(const QString &Text) const;

    void Assign(const TPersistent *Source) override;
    // A copy keeps the source's item class, which the class-level constructor cannot know.
    std::unique_ptr<TastNodeBase> Clone(TastContextBase *Context) const override;
    void GetChildren(TastNodeList &List) const override;
    void ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass) override;

protected:
    std::unique_ptr<TastNodeBase> ExtractChild(TastNodeBase *Child) override;

private:
    const TastClass *FItemClass;
    TastOwnedNodes<TastNode> FItems;
};
