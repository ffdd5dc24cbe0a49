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
    explicit TvqMetadataObjectHashBucket(int HashIndex) : FHashIndex(HashIndex) {}

    int HashIndex() const { return FHashIndex; }
    const std::vector<TvqMetadataObject *> &Objects() const { return FObjects; }
    void Append(TvqMetadataObject *Object) { FObjects.push_back(Object); }
    void Remove(TvqMetadataObject *Object);
    void Clear() { FObjects.clear(); }

private:
    int FHashIndex;
    std::vector<TvqMetadataObject *> FObjects;
};

class TvqMetadataObjectHash
{
public:
    explicit TvqMetadataObjectHash(int BucketCount);

    int BucketCount() const { return int(FBuckets.size()); }

    // Upper-cases Text, then h := rotl(h, 2) xor c over its UTF-16 code units.
    static uint32_t HashText(const QString &Text);
    // The bucket for hash value H, created when missing.
    TvqMetadataObjectHashBucket *GetBucket(uint32_t H);
    // The bucket of a key text; an empty key goes to the last bucket.
    TvqMetadataObjectHashBucket *BucketOfText(const QString &Key);
    TvqMetadataObjectHashBucket *BucketOfName(const TSQLQualifiedName *Name);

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

    // Lookups; Class is tested with IsOfClass (the object is of that class or derived from it).
    TvqMetadataObject *FindByFullName(const TSQLQualifiedName *Name,
                                      bool (*IsOfClass)(const TvqMetadataObject *));
    TvqMetadataObject *FindByNameParts(const TastTokenIdentifier *Name, const TastTokenIdentifier *Schema,
                                       const TSQLQualifiedName *Database,
                                       bool (*IsOfClass)(const TvqMetadataObject *));
    TvqMetadataObject *FindByAltName(TastContextBase *Context, const TastTokenIdentifier *AltName,
                                     bool (*IsOfClass)(const TvqMetadataObject *));

    // The number of buckets that exist.
    int CalcUsedBuckets() const;

private:
    std::vector<std::unique_ptr<TvqMetadataObjectHashBucket>> FBuckets;
};
