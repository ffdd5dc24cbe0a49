// TvqDictionary: an ordered list of key/value object pairs, keys compared by identity, optionally owning
// both.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <QList>
#include <memory>
#include <vector>

// Keys are compared by address and never checked for duplicates: Add always appends.
// K and V are the pointed-to types; owned keys and values are deleted with the pair.
template <class K, class V> class TvqDictionary
{
public:
    TvqDictionary(bool OwnsKeys, bool OwnsValues) : FOwnsKeys(OwnsKeys), FOwnsValues(OwnsValues) {}
    TvqDictionary(const TvqDictionary &) = delete;
    TvqDictionary &operator=(const TvqDictionary &) = delete;
    ~TvqDictionary() { Clear(); }

    bool OwnsKeys() const { return FOwnsKeys; }
    bool OwnsValues() const { return FOwnsValues; }
    int Count() const { return static_cast<int>(FPairs.size()); }

    int Add(K *Key, V *Value)
    {
        FPairs.push_back(TPair{Key, Value});
        return Count() - 1;
    }

    int IndexOf(const K *Key) const
    {
        for (int i = 0; i < Count(); ++i)
            if (FPairs[static_cast<std::size_t>(i)].Key == Key)
                return i;
        return -1;
    }

    // The value of Key, or null when absent.
    V *Find(const K *Key) const
    {
        const int index = IndexOf(Key);
        return index < 0 ? nullptr : FPairs[static_cast<std::size_t>(index)].Value;
    }

    // The value of a key that must be present; an absent key raises EListError.
    V *GetValue(const K *Key) const
    {
        const int index = IndexOf(Key);
        if (index < 0)
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return FPairs[static_cast<std::size_t>(index)].Value;
    }

    K *KeyAt(int Index) const { return At(Index).Key; }
    V *ValueAt(int Index) const { return At(Index).Value; }

    // All keys, in order of addition.
    QList<K *> GetKeys() const
    {
        QList<K *> keys;
        keys.reserve(Count());
        for (const TPair &pair : FPairs)
            keys.append(pair.Key);
        return keys;
    }

    // Removes a pair, freeing what the dictionary owns.
    void Delete(int Index)
    {
        TPair pair = At(Index);
        FPairs.erase(FPairs.begin() + Index);
        if (FOwnsKeys)
            delete pair.Key;
        if (FOwnsValues)
            delete pair.Value;
    }

    void Clear()
    {
        for (int i = Count() - 1; i >= 0; --i)
            Delete(i);
    }

private:
    struct TPair
    {
        K *Key;
        V *Value;
    };

    const TPair &At(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
        return FPairs[static_cast<std::size_t>(Index)];
    }

    bool FOwnsKeys;
    bool FOwnsValues;
    std::vector<TPair> FPairs;
};
