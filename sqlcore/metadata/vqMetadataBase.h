// TvqMetadataBase and the collection bases of the metadata model: every item keeps its SQL context and
// reports changes to the owner it was created with; CloneFor copies an item keeping its kind.
#pragma once

#include "sqlcore/common/vqUpdatablePersistent.h"

#include <QString>
#include <exception>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

class TastContextBase;

// The setter convention of the model's plain properties: store a differing value and report the change;
// an equal value does nothing.
template <class T> void SetValue(TvqUpdatablePersistent *Self, T &Field, const T &Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Self->Changed();
}

// An update bracket for a scope: BeginUpdate now, EndUpdate when the scope ends. A change delivered by
// the closing EndUpdate may raise; it propagates unless another exception is already on its way.
class TvqUpdateBracket
{
public:
    explicit TvqUpdateBracket(TvqUpdatablePersistent *Object) : FObject(Object) { FObject->BeginUpdate(); }
    TvqUpdateBracket(const TvqUpdateBracket &) = delete;
    TvqUpdateBracket &operator=(const TvqUpdateBracket &) = delete;
    ~TvqUpdateBracket() noexcept(false)
    {
        // Whether another exception is on its way is asked only once the delivery raised: the count of
        // exceptions in flight is a thread-local lookup, and a binding brackets every field it copies.
        try {
            FObject->EndUpdate();
        } catch (...) {
            if (std::uncaught_exceptions() == 0)
                throw;
        }
    }

private:
    TvqUpdatablePersistent *FObject;
};

class TvqMetadataBase : public TvqUpdatablePersistent
{
public:
    // Owner becomes the change-notification parent; the context is not owned.
    TvqMetadataBase(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataBase() override;

    // The virtual constructor: a new, empty item of this object's own class.
    virtual std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                         TastContextBase *Context) const = 0;

    // Appends an element named TagName to Parent and writes this item into it; returns the element.
    virtual pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const;

    // A metadata source only brackets a Changed; other sources go to the inherited Assign.
    void Assign(const TPersistent *Source) override;

    TastContextBase *Context() const { return FContext; }
    TvqUpdatablePersistent *Owner() const { return FOwner; }

protected:
    TastContextBase *FContext;
    TvqUpdatablePersistent *FOwner;
};

// A new instance of Source's own class with the given owner and context, then Assign (Source).
template <class T>
std::unique_ptr<T> CloneFor(const T *Source, TvqUpdatablePersistent *Owner, TastContextBase *Context)
{
    std::unique_ptr<TvqMetadataBase> copy = Source->NewInstance(Owner, Context);
    copy->Assign(Source);
    return std::unique_ptr<T>(static_cast<T *>(copy.release()));
}

class TvqMetadataCollectionBase;

class TvqMetadataCollectionItemBase : public TvqMetadataBase
{
public:
    TvqMetadataCollectionItemBase(TvqUpdatablePersistent *Owner, TastContextBase *Context);

    // The list that holds the item (the owner it was created with), or nullptr.
    TvqMetadataCollectionBase *Collection() const;

    virtual void ReadXMLElement(const pugi::xml_node &Element);
};

class TvqMetadataCollectionBase : public TvqMetadataBase
{
public:
    TvqMetadataCollectionBase(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataCollectionBase() override;

    virtual QString GetItemTagName() const { return QStringLiteral("item"); }

    TvqMetadataCollectionItemBase *Add();
    void Clear();
    void Delete(int Index);
    void Move(int CurIndex, int NewIndex);
    // Compare answers whether A sorts before B (a strict weak order).
    void Sort(bool (*Less)(const TvqMetadataCollectionItemBase *A, const TvqMetadataCollectionItemBase *B));

    int GetCount() const { return int(FItems.size()); }
    int Count() const { return GetCount(); }
    TvqMetadataCollectionItemBase *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    int IndexOf(const TvqMetadataCollectionItemBase *Item) const;
    void SetCapacity(int N) { FItems.reserve(size_t(N > 0 ? N : 0)); }

    // Frees all items and appends a CloneFor copy of each item of a source collection.
    void Assign(const TPersistent *Source) override;

    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;
    void ReadXMLElement(const pugi::xml_node &Element);

protected:
    // A new, empty item of the list's item class.
    virtual std::unique_ptr<TvqMetadataCollectionItemBase> CreateItem() = 0;
    // Called after items were added, removed or reordered.
    virtual void ItemsChanged() {}

    std::vector<std::unique_ptr<TvqMetadataCollectionItemBase>> FItems;
};

// A list that remembers whether it has been loaded (from the server, a file or by adding to it); an
// Assign from a list of the same class copies that too.
template <class Derived> class TvqMetadataLoadableCollection : public TvqMetadataCollectionBase
{
public:
    using TvqMetadataCollectionBase::TvqMetadataCollectionBase;

    void Assign(const TPersistent *Source) override
    {
        TvqMetadataCollectionBase::Assign(Source);
        if (const auto *source = dynamic_cast<const Derived *>(Source))
            FLoaded = source->Loaded();
    }

    bool Loaded() const { return FLoaded; }
    void SetLoaded(bool Value) { FLoaded = Value; }

protected:
    bool FLoaded = false;
};
