/*
 * Two node classes that own lists of child nodes, written out, copied, searched and rewritten as
 * part of a syntax tree. The first takes any mix of nodes and tokens, and its adding and inserting
 * helpers come down to Add and Insert, with a wanted space stored as an item of its own. The
 * second makes its items itself from one item class and converts them when that class changes.
 * Both keep the items in a TastOwnedNodes, so a node belongs to its list until it is extracted,
 * and both build full copies before dropping their old items in Assign.
 */
#include "sqlcore/ast/astNodeWithList.h"

#include "sqlcore/ast/astAssignSource.h"
#include "sqlcore/ast/astChildrenWithItems.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astTokens.h"

#include <typeinfo>

AST_DEFINE_CLASS(TastNodeWithList)

void TastNodeWithList::RaiseIndexError(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// The list holds its first item in place and moves to a block of two on the second (TastOwnedNodes).
int TastNodeWithList::Add(std::unique_ptr<TastNode> Node)
{
    // Read before the append, when the count is still the place the new item will take.
    const int Index = GetCount();
    FItems.Append(std::move(Node));
    return Index;
}

namespace {

// Appended, then passed down to its place: names are read last part first, so most inserts put a part
// before the one or two a list holds, where a general rotation costs more than the steps. Out of line, so
// that an insert into an empty list saves no registers for the growing and the steps.
[[gnu::noinline]] void AppendAndPassDown(TastOwnedNodes<TastNode> &Items, std::size_t Index,
                                         std::unique_ptr<TastNode> &&Node)
{
    // For a list A B and Index 0, X is appended as A B X, then swapped down to A X B and X A B.
    // With Index equal to the old size the loop makes no step and X stays last.
    Items.Append(std::move(Node));
    for (std::size_t I = Items.size() - 1; I > Index; --I)
        Items[I].swap(Items[I - 1]);
}

} // namespace

void TastNodeWithList::Insert(int Index, std::unique_ptr<TastNode> Node)
{
    // The upper bound is the count itself, not the last index, so an insert right after the last
    // item is accepted. An emptied list that still holds a block has a capacity over 1 and takes
    // the general path below.
    CheckIndex(Index, GetCount());
    // The first part of a name, the usual insert: the list's own place takes it.
    if (FItems.empty() && FItems.capacity() == 1) {
        FItems.push_back(std::move(Node));
        return;
    }
    AppendAndPassDown(FItems, static_cast<std::size_t>(Index), std::move(Node));
}

void TastNodeWithList::Delete(int Index)
{
    // The node leaves the list before it is freed, so its destructor runs when the gap is already
    // closed.
    ExtractAt(Index).reset();
}

// Frees the first place that holds Node and returns the index it had, or -1 with nothing changed.
// A null Node matches the first null place, if SetCount or an added null left one.
int TastNodeWithList::Remove(TastNode *Node)
{
    const int Index = IndexOf(Node);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

std::unique_ptr<TastNode> TastNodeWithList::ExtractAt(int Index)
{
    CheckIndex(Index, GetCount() - 1);
    // The move leaves null in the place, so the erase drops an empty pointer and not the node
    // handed to the caller. Later items move down by one index.
    std::unique_ptr<TastNode> Node = std::move(FItems[static_cast<std::size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return Node;
}

// Assigning an empty list also gives back the block, where clear() of the list would keep it, so
// the next item is held in place again.
void TastNodeWithList::Clear()
{
    // The list drops each item from its count before freeing it, so it is never seen holding a freed one.
    FItems = TastOwnedNodes<TastNode>();
}

void TastNodeWithList::SetCount(int Count)
{
    // Tested before the cast, which would turn -1 into a huge unsigned size.
    if (Count < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(Count));
    // A smaller count frees the items at the end, last first. A larger one adds null places, which
    // is why the loops of this class test an item before using it.
    FItems.resize(static_cast<std::size_t>(Count));
}

int TastNodeWithList::IndexOf(const TastNode *Node) const
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Node)
            return static_cast<int>(I);
    return -1;
}

// Separator may be null and stays the caller's; the same node is written at each gap. Gaps go by
// position, so a null item writes nothing itself but keeps the separators around it: A, null, B
// gives A, separator, separator, B.
void TastNodeWithList::BuildSQLWithSeparator(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                             TastNode *Separator)
{
    for (std::size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I])
            FItems[I]->BuildSQL(Builder, Format);
        if (Separator && I + 1 < FItems.size())
            Separator->BuildSQL(Builder, Format);
    }
}

void TastNodeWithList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSQLWithSeparator(Builder, Format, nullptr);
}

void TastNodeWithList::Assign(const TPersistent *Source)
{
    // The base part is taken over even when Source turns out below to be no list to copy items
    // from.
    TastNode::Assign(Source);
    const auto *Src = astAssignSource<TastNodeWithList>(*this, Source);
    if (!Src || Src == this)
        return;
    // The copies are complete before Clear, so a clone that raises leaves the old items in place,
    // and a source that lives somewhere below this node is read before it is freed. Null items are
    // copied as null to keep the positions.
    TastOwnedNodes<TastNode> Copies;
    Copies.reserve(Src->FItems.size());
    for (const auto &Item : Src->FItems)
        Copies.push_back(Item ? astClone(*Item, Context()) : nullptr);
    Clear();
    FItems = std::move(Copies);
}

// Returns pointers that the list still owns. Null places are skipped, so an index in the result
// can be lower than the item's index in the list.
TastNodeList TastNodeWithList::ItemsAsNodes() const
{
    TastNodeList Items;
    Items.reserve(static_cast<qsizetype>(FItems.size()));
    for (const auto &Item : FItems)
        if (Item)
            Items.append(Item.get());
    return Items;
}

// Looks among the items first, then leaves any other child to the base class. The caller becomes
// the owner, and an extracted item leaves no null place behind.
std::unique_ptr<TastNodeBase> TastNodeWithList::ExtractChild(TastNodeBase *Child)
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Child)
            return ExtractAt(static_cast<int>(I));
    return TastNode::ExtractChild(Child);
}

void TastNodeWithList::GetChildren(TastNodeList &List) const
{
    astAppendChildrenWithItems(*this, List, FItems, true);
}

void TastNodeWithList::ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    // The base class handles its own part first; the loop below then looks at the class of each
    // item, as a list may mix sub-selects with other nodes.
    TastNode::ReplaceSubSelects(Loader, ProxyClass);
    if (!ProxyClass.SubSelectClass)
        return;
    for (auto &Item : FItems) {
        if (!Item || !Item->ClassType().InheritsFrom(*ProxyClass.SubSelectClass))
            continue;
        // Ownership passes through Statement to CreateProxy, and the proxy it returns takes the
        // same place, so the order and count of the items stay as they were.
        std::unique_ptr<TastNodeBase> Statement(Item.release());
        Item = ProxyClass.CreateProxy(Context(), Loader, this, std::move(Statement));
    }
}

// With SpaceBefore the list grows by two items, the space and then the token. Kind describes only
// that space and has no effect without it.
void TastNodeWithList::AddToken(std::unique_ptr<TastNode> Token, bool SpaceBefore, int Kind)
{
    if (SpaceBefore)
        AddSpace(Kind);
    Add(std::move(Token));
}

void TastNodeWithList::AddSpace(int Kind)
{
    Add(TastNodeSpace::CreateWithKind(Context(), Kind));
}

void TastNodeWithList::AddNewLine()
{
    Add(std::make_unique<TastNodeNewLine>(Context()));
}

void TastNodeWithList::AddSymbol(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenSymbol>(Context(), Text), SpaceBefore, Kind);
}

void TastNodeWithList::AddKeyword(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenKeyword>(Context(), Text), SpaceBefore, Kind);
}

void TastNodeWithList::AddBuiltin(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenBuiltin>(Context(), Text), SpaceBefore, Kind);
}

void TastNodeWithList::AddNumber(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenNumber>(Context(), Text), SpaceBefore, Kind);
}

void TastNodeWithList::AddIdentifier(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastTokenIdentifier::CreateFromText(Context(), Text), SpaceBefore, Kind);
}

void TastNodeWithList::AddNode(std::unique_ptr<TastNode> Node, bool SpaceBefore, int Kind)
{
    AddToken(std::move(Node), SpaceBefore, Kind);
}

void TastNodeWithList::InsertSpace(int Index, int Kind)
{
    Insert(Index, TastNodeSpace::CreateWithKind(Context(), Kind));
}

void TastNodeWithList::InsertKeyword(int Index, const QString &Text, bool SpaceBefore, int Kind)
{
    // The token goes in first and the space second at the same Index, which pushes the token up:
    // at Index 2 the keyword lands at 2, then the space takes 2 and the keyword moves to 3.
    Insert(Index, TastToken::CreateWithText<TastTokenKeyword>(Context(), Text));
    if (SpaceBefore)
        InsertSpace(Index, Kind);
}

void TastNodeWithList::InsertIdentifier(int Index, const QString &Text, bool SpaceBefore, int Kind)
{
    Insert(Index, TastTokenIdentifier::CreateFromText(Context(), Text));
    if (SpaceBefore)
        InsertSpace(Index, Kind);
}

// This and the With methods below return the node itself, so that calls can be chained; the
// pointer passes no ownership.
TastNodeWithList *TastNodeWithList::WithSpace(int Kind)
{
    AddSpace(Kind);
    return this;
}

TastNodeWithList *TastNodeWithList::WithSymbol(const QString &Text)
{
    AddSymbol(Text);
    return this;
}

TastNodeWithList *TastNodeWithList::WithKeyword(const QString &Text)
{
    AddKeyword(Text);
    return this;
}

TastNodeWithList *TastNodeWithList::WithBuiltin(const QString &Text)
{
    AddBuiltin(Text);
    return this;
}

TastNodeWithList *TastNodeWithList::WithNumber(const QString &Text)
{
    AddNumber(Text);
    return this;
}

TastNodeWithList *TastNodeWithList::WithNode(std::unique_ptr<TastNode> Node)
{
    AddNode(std::move(Node));
    return this;
}

TastNodeWithList *TastNodeWithList::WithNewLine()
{
    AddNewLine();
    return this;
}

// ---------------------------------------------------------------------------------------------------

AST_DEFINE_CLASS(TastNodeWithCollection)

TastNodeWithCollection::TastNodeWithCollection(TastContextBase *Context)
    : TastNode(Context), FItemClass(&TastNode::StaticClass())
{
}

// Keeps the address of ItemClass and not a copy, so the class record must outlive the node.
TastNodeWithCollection::TastNodeWithCollection(TastContextBase *Context, const TastClass &ItemClass)
    : TastNode(Context), FItemClass(&ItemClass)
{
}

TastNodeWithCollection::~TastNodeWithCollection() = default;

namespace {
// Makes an item from a class record known only at run time. The cast is checked while Created
// still owns the object, so one of a wrong class is freed when the exception leaves; only then is
// ownership moved to the narrower pointer.
std::unique_ptr<TastNode> CreateItem(const TastClass &Class, TastContextBase *Context)
{
    std::unique_ptr<TastNodeBase> Created = Class.Create(Context);
    if (!dynamic_cast<TastNode *>(Created.get()))
        throw EConvertError(QStringLiteral("%1 is not a node class").arg(QLatin1String(Class.ClassName())));
    return std::unique_ptr<TastNode>(static_cast<TastNode *>(Created.release()));
}
} // namespace

// Replaces every item by a new one of Class that takes over what Assign copies from the old. The
// old nodes are freed, so pointers got earlier from GetItem or AddItem no longer hold. A null
// place gets a fresh item.
void TastNodeWithCollection::SetItemClass(const TastClass &Class)
{
    if (&Class == FItemClass)
        return;
    FItemClass = &Class;
    for (auto &Item : FItems) {
        std::unique_ptr<TastNode> New = CreateItem(Class, Context());
        if (Item)
            New->Assign(Item.get());
        Item = std::move(New);
    }
}

TastNode *TastNodeWithCollection::AddItem()
{
    FItems.push_back(CreateItem(*FItemClass, Context()));
    return FItems.back().get();
}

TastNode *TastNodeWithCollection::AddText(const QString &Text)
{
    // Text is used only when the item class yields an identifier; an item of another class is
    // returned as it was created.
    TastNode *Item = AddItem();
    if (auto *Identifier = dynamic_cast<TastTokenIdentifier *>(Item))
        Identifier->SetFromText(Text);
    return Item;
}

void TastNodeWithCollection::Clear()
{
    FItems = TastOwnedNodes<TastNode>();
}

TastNode *TastNodeWithCollection::GetItem(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<std::size_t>(Index)].get();
}

bool TastNodeWithCollection::Contains(const TastTokenIdentifier *Identifier) const
{
    // Identifiers are compared by the context's rules, so without a context nothing can match.
    // Items that are not identifiers reach the comparison as null.
    if (!Context())
        return false;
    for (const auto &Item : FItems)
        if (Context()->SameIdentifiers(dynamic_cast<const TastTokenIdentifier *>(Item.get()), Identifier))
            return true;
    return false;
}

bool TastNodeWithCollection::ContainsText(const QString &Text) const
{
    if (!Context())
        return false;
    // A temporary identifier made by the context lets the text be compared by the same rules as an
    // item; it is freed on return.
    std::unique_ptr<TastTokenIdentifier> Identifier = Context()->MakeIdentifier(Text);
    return Identifier && Contains(Identifier.get());
}

void TastNodeWithCollection::Assign(const TPersistent *Source)
{
    TastNode::Assign(Source);
    const auto *Src = astAssignSource<TastNodeWithCollection>(*this, Source);
    if (!Src || Src == this)
        return;
    TastOwnedNodes<TastNode> Copies;
    Copies.reserve(Src->FItems.size());
    for (const auto &Item : Src->FItems) {
        // Copies are made in this collection's item class, whatever class the source uses, and a
        // null source item becomes a fresh item instead of staying null. The item class itself is
        // not taken over.
        std::unique_ptr<TastNode> Copy = CreateItem(*FItemClass, Context());
        if (Item)
            Copy->Assign(Item.get());
        Copies.push_back(std::move(Copy));
    }
    Clear();
    FItems = std::move(Copies);
}

std::unique_ptr<TastNodeBase> TastNodeWithCollection::Clone(TastContextBase *Context) const
{
    std::unique_ptr<TastNodeBase> Copy = ClassType().Create(Context);
    // A derived class without its own record would be created here as its ancestor and lose its
    // own part. Comparing the dynamic types catches that, and the cast below relies on it.
    const TastNodeBase &Made = *Copy;
    if (typeid(Made) != typeid(*this))
        throw EConvertError(QStringLiteral("%1 has no class record of its own").arg(ClassName()));
    // Set before Assign, which creates the copied items from this class; the other order would
    // make them in the class the new node started with.
    static_cast<TastNodeWithCollection *>(Copy.get())->FItemClass = FItemClass;
    Copy->Assign(this);
    return Copy;
}

std::unique_ptr<TastNodeBase> TastNodeWithCollection::ExtractChild(TastNodeBase *Child)
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Child) {
            // Release leaves null in the place, so the erase closes the gap without freeing the
            // node.
            std::unique_ptr<TastNodeBase> Taken(FItems[I].release());
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(I));
            return Taken;
        }
    return TastNode::ExtractChild(Child);
}

void TastNodeWithCollection::GetChildren(TastNodeList &List) const
{
    astAppendChildrenWithItems(*this, List, FItems, true);
}

void TastNodeWithCollection::ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    TastNode::ReplaceSubSelects(Loader, ProxyClass);
    // One test of the item class decides for the whole collection, where the other list class
    // tests item by item.
    if (!ProxyClass.SubSelectClass || !FItemClass->InheritsFrom(*ProxyClass.SubSelectClass))
        return;
    for (auto &Item : FItems) {
        if (!Item)
            continue;
        std::unique_ptr<TastNodeBase> Statement(Item.release());
        Item = ProxyClass.CreateProxy(Context(), Loader, this, std::move(Statement));
    }
}
