/*
 * Base behaviour for metadata nodes and for collections that own their items, covering change
 * notification, copying and XML. A collection holds its items through owning pointers in FItems,
 * creates them with CreateItem and passes itself as owner when cloning, which is how an item finds
 * its way back through Collection. Edits to the list call ItemsChanged and then Changed, while
 * bulk operations also hold an update bracket. XML goes through one item tag name, used for both
 * writing and reading.
 */
#include "sqlcore/metadata/vqMetadataBase.h"

#include "sqlcore/ast/astAssignSource.h"
#include "sqlcore/metadata/vqMetadataXMLSupport.h"

#include <algorithm>

TvqMetadataBase::TvqMetadataBase(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqUpdatablePersistent(Owner), FContext(Context), FOwner(Owner)
{
}

TvqMetadataBase::~TvqMetadataBase()
{
    // Only the pointer is dropped; the context is not deleted here.
    FContext = nullptr;
}

pugi::xml_node TvqMetadataBase::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    return vqxml::AppendElement(Parent, TagName);
}

void TvqMetadataBase::Assign(const TPersistent *Source)
{
    // Read by type records first: every field a binding copies passes here.
    if (astAssignSource<TvqMetadataBase>(*this, Source)) {
        // A source the helper accepts ends here, so the inherited Assign sees only those it turned
        // down.
        BeginUpdate();
        Changed();
        EndUpdate();
        return;
    }
    TvqUpdatablePersistent::Assign(Source);
}

TvqMetadataCollectionItemBase::TvqMetadataCollectionItemBase(TvqUpdatablePersistent *Owner,
                                                             TastContextBase *Context)
    : TvqMetadataBase(Owner, Context)
{
}

TvqMetadataCollectionBase *TvqMetadataCollectionItemBase::Collection() const
{
    // Yields nullptr when the owner is not a collection.
    return dynamic_cast<TvqMetadataCollectionBase *>(FOwner);
}

void TvqMetadataCollectionItemBase::ReadXMLElement(const pugi::xml_node &Element)
{
    Q_UNUSED(Element);
}

TvqMetadataCollectionBase::TvqMetadataCollectionBase(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataBase(Owner, Context)
{
}

TvqMetadataCollectionBase::~TvqMetadataCollectionBase() = default;

TvqMetadataCollectionItemBase *TvqMetadataCollectionBase::Add()
{
    FItems.push_back(CreateItem());
    ItemsChanged();
    Changed();
    // The collection keeps ownership; the returned pointer dangles once the item is deleted or the
    // list is cleared.
    return FItems.back().get();
}

void TvqMetadataCollectionBase::Clear()
{
    FItems.clear();
    ItemsChanged();
    Changed();
}

void TvqMetadataCollectionBase::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FItems.erase(FItems.begin() + Index);
    ItemsChanged();
    Changed();
}

void TvqMetadataCollectionBase::Move(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= GetCount() || NewIndex < 0 || NewIndex >= GetCount())
        throw EListError(
            QStringLiteral("List index out of bounds (%1)").arg(CurIndex < 0 ? CurIndex : NewIndex));
    if (CurIndex != NewIndex) {
        auto item = std::move(FItems[size_t(CurIndex)]);
        FItems.erase(FItems.begin() + CurIndex);
        // NewIndex is the final position, counted after the removal: with A, B, C, D, moving 0 to
        // 2 leaves B, C, D and then B, C, A, D.
        FItems.insert(FItems.begin() + NewIndex, std::move(item));
        ItemsChanged();
    }
    Changed();
}

void TvqMetadataCollectionBase::Sort(bool (*Less)(const TvqMetadataCollectionItemBase *,
                                                  const TvqMetadataCollectionItemBase *))
{
    TvqUpdateBracket bracket(this);
    // Items that compare equal keep their relative order. Less must be a strict ordering,
    // returning false for equal items.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [Less](const auto &A, const auto &B) { return Less(A.get(), B.get()); });
    ItemsChanged();
    Changed();
}

int TvqMetadataCollectionBase::IndexOf(const TvqMetadataCollectionItemBase *Item) const
{
    // Compares addresses, not contents, so an equal copy gives -1.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item)
            return int(i);
    return -1;
}

void TvqMetadataCollectionBase::Assign(const TPersistent *Source)
{
    const auto *source = astAssignSource<TvqMetadataCollectionBase>(*this, Source);
    if (!source) {
        TvqMetadataBase::Assign(Source);
        return;
    }
    // Without this exit, self-assignment would destroy the items before they could be copied.
    if (source == this)
        return;
    TvqUpdateBracket bracket(this);
    FItems.clear();
    FItems.reserve(source->FItems.size());
    // Each clone gets this collection as owner and this context, not those of the source.
    for (const auto &item : source->FItems)
        FItems.push_back(CloneFor(item.get(), this, FContext));
    ItemsChanged();
    Changed();
}

pugi::xml_node TvqMetadataCollectionBase::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataBase::WriteXMLElement(Parent, TagName);
    const QString itemTag = GetItemTagName();
    // With no item tag the element is still written, but without its items.
    if (itemTag.isEmpty())
        return element;
    for (const auto &item : FItems)
        item->WriteXMLElement(element, itemTag);
    return element;
}

void TvqMetadataCollectionBase::ReadXMLElement(const pugi::xml_node &Element)
{
    TvqUpdateBracket bracket(this);
    // Reading replaces the old content, even if the item tag turns out empty.
    FItems.clear();
    ItemsChanged();
    Changed();
    const QByteArray itemTag = GetItemTagName().toUtf8();
    if (itemTag.isEmpty())
        return;
    // Counts all child nodes, so it is an upper bound when some have other tags.
    SetCapacity(int(std::distance(Element.begin(), Element.end())));
    for (pugi::xml_node child = Element.child(itemTag.constData()); child;
         child = child.next_sibling(itemTag.constData()))
        Add()->ReadXMLElement(child);
}
