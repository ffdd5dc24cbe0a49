// TvqMetadataObjectHash: the container's fixed-size hash index of metadata objects by name and by
// alternate name; buckets keep objects in the order they were added, so lookups find the first match.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TastTokenIdentifier;
class TSQLQualifiedName;
class TastContextBase;
class TvqMetadataObject;

class TvqMetadataObjectHashBucket
{
public:
    // One listing of an object: under its name or under its alternate name, stamped with the order
    // in which listings were made so that the order survives a resize of the index. KeyHash is the
    // full hash of the upper-cased key: a lookup skips listings of other keys without reading their
    // objects, which in a large container are rarely in the processor's cache.
    struct TEntry
    {
        TvqMetadataObject *Object;
        uint64_t Stamp;
        uint32_t KeyHash;
        bool AltName;
    };

    explicit TvqMetadataObjectHashBucket(int HashIndex) : FHashIndex(HashIndex) {}

    int HashIndex() const { return FHashIndex; }
    const std::vector<TEntry> &Entries() const { return FEntries; }
    void Append(const TEntry &Entry) { FEntries.push_back(Entry); }
    void Remove(TvqMetadataObject *Object, bool AltName);
    void Clear() { FEntries.clear(); }

private:
    int FHashIndex;
    std::vector<TEntry> FEntries;
};

// The bucket count starts at the given size and doubles whenever more than two listings per bucket
// would accumulate, so that a lookup compares only a few objects however large the container grows.
// Listings keep their order across a resize, so lookups find the same first match.
class TvqMetadataObjectHash
{
public:
    explicit TvqMetadataObjectHash(int BucketCount);

    int BucketCount() const { return int(FBucketCount); }

    // Upper-cases Text, then h := rotl(h, 2) xor c over its UTF-16 code units. Kept for callers that
    // want this value; buckets are chosen with a stronger hash of the same upper-cased text.
    static uint32_t HashText(const QString &Text);
    // The bucket for hash value H, created when missing.
    TvqMetadataObjectHashBucket *GetBucket(uint32_t H);
    // The full hash of a key text (names that compare equal under any case rule share it).
    static uint32_t KeyHash(const QString &Key);
    // The bucket of a key text or of its KeyHash; an empty key goes to the last bucket.
    TvqMetadataObjectHashBucket *BucketOfText(const QString &Key);
    TvqMetadataObjectHashBucket *BucketOfKeyHash(const QString &Key, uint32_t Hash);
    TvqMetadataObjectHashBucket *BucketOfName(const TSQLQualifiedName *Name);
    // The bucket of a key text and its KeyHash if it exists, else null: lookups make no bucket.
    const TvqMetadataObjectHashBucket *ListedBucket(const QString &Key, uint32_t Hash) const;

    // These expect the caller (the container) to have checked that the object is one of its own.
    void AddName(TvqMetadataObject *Object);
    void AddAltName(TvqMetadataObject *Object);
    void RemoveName(TvqMetadataObject *Object);
    void RemoveAltName(TvqMetadataObject *Object);
    void ReindexName(TvqMetadataObject *Object)
    {
        RemoveName(Object);
        AddName(Object);
    }
    void ReindexAltName(TvqMetadataObject *Object)
    {
        RemoveAltName(Object);
        AddAltName(Object);
    }
    // Empties every existing bucket; the objects forget their buckets.
    void Clear();
    // Grows the index now for that many listings, so that adding them later never re-sorts it (a
    // re-sort of a large index in one go would stall the thread that adds the last one).
    void Reserve(size_t Listings);

    // Lookups; Class is tested with IsOfClass (the object is of that class or derived from it).
    TvqMetadataObject *FindByFullName(const TSQLQualifiedName *Name,
                                      bool (*IsOfClass)(const TvqMetadataObject *));
    // The same, telling too whether any object of the class is listed under the name's last part (its
    // object name, part 0): when none is, no name ending in that part can be found either.
    TvqMetadataObject *FindByFullName(const TSQLQualifiedName *Name,
                                      bool (*IsOfClass)(const TvqMetadataObject *), bool &LastPartListed);
    TvqMetadataObject *FindByNameParts(const TastTokenIdentifier *Name, const TastTokenIdentifier *Schema,
                                       const TSQLQualifiedName *Database,
                                       bool (*IsOfClass)(const TvqMetadataObject *));
    TvqMetadataObject *FindByAltName(TastContextBase *Context, const TastTokenIdentifier *AltName,
                                     bool (*IsOfClass)(const TvqMetadataObject *));

    // The number of buckets that exist.
    int CalcUsedBuckets() const;

private:
    void Append(const QString &Key, TvqMetadataObject *Object, bool AltName);
    // The place of a key text's bucket, by its KeyHash.
    size_t PlaceOf(const QString &Key, uint32_t Hash) const;
    void GrowIfCrowded();
    void Resize(size_t Size);

    // FBucketCount places, made with the first bucket: most builders' containers never list an object,
    // and a table of empty places costs as much to make and to free as the rest of the container.
    size_t FBucketCount;
    std::vector<std::unique_ptr<TvqMetadataObjectHashBucket>> FBuckets;
    uint64_t FNextStamp = 0;
    size_t FListings = 0;
};
