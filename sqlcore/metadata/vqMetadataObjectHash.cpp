/*
 * Lists metadata objects under the text of their name and of their alternate name, in a table
 * whose buckets are made on demand. Adding grows the table when it is crowded, puts an entry into
 * the bucket of its key's hash and leaves that bucket's pointer in the object; removal goes by
 * this pointer and not by the key. Lookups hash the wanted key, read the one bucket it belongs to
 * and test entries in listing order. A resize destroys the buckets, so it must give every listed
 * object a new pointer.
 */
#include "sqlcore/metadata/vqMetadataObjectHash.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QHash>
#include <algorithm>

// Both the object and the flag must match, because one object can be in the same bucket twice:
// with name ORDERS and alternate name Orders, both keys hash alike. Erasing shifts later entries
// down and so keeps the listing order that decides the first match.
void TvqMetadataObjectHashBucket::Remove(TvqMetadataObject *Object, bool AltName)
{
    auto it = std::find_if(FEntries.begin(), FEntries.end(),
                           [&](const TEntry &E) { return E.Object == Object && E.AltName == AltName; });
    if (it != FEntries.end())
        FEntries.erase(it);
}

// A count of zero or less becomes 1, since places are computed modulo the count and the last
// bucket is count - 1.
TvqMetadataObjectHash::TvqMetadataObjectHash(int BucketCount)
    : FBucketCount(size_t(BucketCount > 0 ? BucketCount : 1))
{
}

uint32_t TvqMetadataObjectHash::HashText(const QString &Text)
{
    // For "ab" the loop sees A (65) and B (66): h becomes 65, then 260 xor 66 = 326. An empty text
    // gives 0.
    uint32_t h = 0;
    for (QChar c : Text.toUpper())
        h = ((h << 2) | (h >> 30)) ^ uint32_t(c.unicode());
    return h;
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::GetBucket(uint32_t H)
{
    if (FBuckets.empty())
        FBuckets.resize(FBucketCount);
    // H may be a full hash or a place already below the count; the modulo leaves a place
    // unchanged.
    const size_t index = H % uint32_t(FBucketCount);
    if (!FBuckets[index])
        FBuckets[index] = std::make_unique<TvqMetadataObjectHashBucket>(int(index));
    return FBuckets[index].get();
}

uint32_t TvqMetadataObjectHash::KeyHash(const QString &Key)
{
    // HashText shifts each character by only two bits, so names that differ in a few digits share a
    // handful of values (20,000 numbered names give about 1,600). Buckets are chosen by a hash that
    // spreads such names; names that compare equal still meet in one bucket, as both hash the
    // upper-cased text.
    return Key.isEmpty() ? 0u : uint32_t(qHash(Key.toUpper(), 0));
}

size_t TvqMetadataObjectHash::PlaceOf(const QString &Key, uint32_t Hash) const
{
    // An empty key hashes to 0 and goes to the last bucket.
    return Key.isEmpty() ? FBucketCount - 1 : Hash % uint32_t(FBucketCount);
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::BucketOfKeyHash(const QString &Key, uint32_t Hash)
{
    return GetBucket(uint32_t(PlaceOf(Key, Hash)));
}

const TvqMetadataObjectHashBucket *TvqMetadataObjectHash::ListedBucket(const QString &Key,
                                                                       uint32_t Hash) const
{
    // The table has no places until GetBucket first runs, so indexing it before then would be out
    // of range. Later a place can still hold null, which is returned as it is.
    if (FBuckets.empty())
        return nullptr;
    return FBuckets[PlaceOf(Key, Hash)].get();
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::BucketOfText(const QString &Key)
{
    return BucketOfKeyHash(Key, KeyHash(Key));
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::BucketOfName(const TSQLQualifiedName *Name)
{
    // A null name or one without parts shares the last bucket with the empty key.
    if (!Name || vqnames::PartCount(Name) == 0)
        return BucketOfText(QString());
    return BucketOfText(vqnames::Part(Name, 0)->Text());
}

// The object must not already be listed under the same kind of key: it remembers one bucket per
// kind, and a removal takes out one entry. The Reindex methods therefore remove first.
void TvqMetadataObjectHash::Append(const QString &Key, TvqMetadataObject *Object, bool AltName)
{
    const uint32_t hash = KeyHash(Key);
    TvqMetadataObjectHashBucket *Bucket = BucketOfKeyHash(Key, hash);
    // Stamps only go up, also across Clear and Resize, so sorting by them gives the order of
    // listing.
    Bucket->Append({Object, FNextStamp++, hash, AltName});
    if (AltName)
        Object->SetAltNameBucket(Bucket);
    else
        Object->SetNameBucket(Bucket);
    ++FListings;
}

void TvqMetadataObjectHash::AddName(TvqMetadataObject *Object)
{
    GrowIfCrowded();
    Append(vqnames::Text(Object->Name()), Object, false);
}

void TvqMetadataObjectHash::AddAltName(TvqMetadataObject *Object)
{
    // An object without an alternate name gets no listing here, whereas AddName lists an object
    // even under an empty name.
    if (Object->GetAltName().isEmpty())
        return;
    GrowIfCrowded();
    Append(Object->GetAltName(), Object, true);
}

void TvqMetadataObjectHash::RemoveName(TvqMetadataObject *Object)
{
    // The stored pointer finds the listing even after the object's name has changed, which
    // ReindexName relies on. With no pointer nothing happens, so a second removal does not lower
    // FListings again.
    if (TvqMetadataObjectHashBucket *bucket = Object->NameBucket()) {
        bucket->Remove(Object, false);
        Object->SetNameBucket(nullptr);
        --FListings;
    }
}

void TvqMetadataObjectHash::RemoveAltName(TvqMetadataObject *Object)
{
    if (TvqMetadataObjectHashBucket *bucket = Object->AltNameBucket()) {
        bucket->Remove(Object, true);
        Object->SetAltNameBucket(nullptr);
        --FListings;
    }
}

void TvqMetadataObjectHash::Clear()
{
    // Listed objects must still be alive here, because their bucket pointers are reset. The
    // buckets and the grown bucket count stay for reuse.
    for (auto &bucket : FBuckets) {
        if (!bucket)
            continue;
        for (const auto &entry : bucket->Entries()) {
            if (entry.AltName)
                entry.Object->SetAltNameBucket(nullptr);
            else
                entry.Object->SetNameBucket(nullptr);
        }
        bucket->Clear();
    }
    FListings = 0;
}

void TvqMetadataObjectHash::GrowIfCrowded()
{
    // With 4 buckets, the ninth listing finds 8 present and doubles the table to 8 before it is
    // added.
    if (FListings >= 2 * FBucketCount)
        Resize(FBucketCount * 2);
}

void TvqMetadataObjectHash::Reserve(size_t Listings)
{
    size_t size = FBucketCount;
    // Listings is the total, including those already present. From 4 buckets, 20 listings need 16:
    // 20 is above 8 and 16 but not above 32. The table never shrinks here.
    while (Listings > 2 * size)
        size *= 2;
    if (size != FBucketCount)
        Resize(size);
}

void TvqMetadataObjectHash::Resize(size_t Size)
{
    std::vector<TvqMetadataObjectHashBucket::TEntry> entries;
    entries.reserve(FListings);
    for (const auto &bucket : FBuckets)
        if (bucket)
            entries.insert(entries.end(), bucket->Entries().begin(), bucket->Entries().end());
    // Entries were gathered bucket by bucket. Sorting by stamp restores the listing order, and
    // appending in that order keeps it within each new bucket.
    std::sort(entries.begin(), entries.end(), [](const auto &A, const auto &B) { return A.Stamp < B.Stamp; });
    // The table must be emptied and the new count set before GetBucket is called, as it sizes the
    // table only when it is empty. From here until the loop ends, objects not yet reached hold
    // pointers to destroyed buckets.
    FBuckets.clear();
    FBucketCount = Size;
    // The stored hash spares rehashing the keys. Key text is read only for hash 0, because a
    // non-empty key may also hash to 0 and then belongs in place 0, not in the last one.
    for (const auto &entry : entries) {
        // An empty key hashes to 0 and goes to the last bucket, as BucketOfText would place it.
        TvqMetadataObjectHashBucket *bucket =
            entry.KeyHash == 0 && (entry.AltName ? entry.Object->GetAltName().isEmpty()
                                                 : vqnames::Text(entry.Object->Name()).isEmpty())
                ? GetBucket(uint32_t(FBucketCount - 1))
                : GetBucket(entry.KeyHash);
        bucket->Append(entry);
        if (entry.AltName)
            entry.Object->SetAltNameBucket(bucket);
        else
            entry.Object->SetNameBucket(bucket);
    }
}

TvqMetadataObject *TvqMetadataObjectHash::FindByFullName(const TSQLQualifiedName *Name,
                                                         bool (*IsOfClass)(const TvqMetadataObject *))
{
    bool LastPartListed = false;
    return FindByFullName(Name, IsOfClass, LastPartListed);
}

TvqMetadataObject *TvqMetadataObjectHash::FindByFullName(const TSQLQualifiedName *Name,
                                                         bool (*IsOfClass)(const TvqMetadataObject *),
                                                         bool &LastPartListed)
{
    // Reset first, so that the early return for a missing bucket also reports false.
    LastPartListed = false;
    const QString key = Name && vqnames::PartCount(Name) > 0 ? vqnames::Part(Name, 0)->Text() : QString();
    const uint32_t hash = KeyHash(key);
    const TvqMetadataObjectHashBucket *bucket = ListedBucket(key, hash);
    if (!bucket)
        return nullptr;
    for (const auto &entry : bucket->Entries())
        if (!entry.AltName && entry.KeyHash == hash && IsOfClass(entry.Object)) {
            // Set before the full comparison, so a null result with true means that the last part
            // was met but the whole name did not match. Another key with the same hash can set it
            // too; only false is conclusive.
            LastPartListed = true;
            if (entry.Object->MatchesFullName(Name))
                return entry.Object;
        }
    return nullptr;
}

TvqMetadataObject *TvqMetadataObjectHash::FindByNameParts(const TastTokenIdentifier *Name,
                                                          const TastTokenIdentifier *Schema,
                                                          const TSQLQualifiedName *Database,
                                                          bool (*IsOfClass)(const TvqMetadataObject *))
{
    // The object name alone selects the bucket; schema and database count only in
    // MatchesNameParts.
    const QString key = vqnames::Text(Name);
    const uint32_t hash = KeyHash(key);
    const TvqMetadataObjectHashBucket *bucket = ListedBucket(key, hash);
    if (!bucket)
        return nullptr;
    for (const auto &entry : bucket->Entries())
        if (!entry.AltName && entry.KeyHash == hash && IsOfClass(entry.Object) &&
            entry.Object->MatchesNameParts(Name, Schema, Database))
            return entry.Object;
    return nullptr;
}

TvqMetadataObject *TvqMetadataObjectHash::FindByAltName(TastContextBase *Context,
                                                        const TastTokenIdentifier *AltName,
                                                        bool (*IsOfClass)(const TvqMetadataObject *))
{
    if (!Context || !AltName)
        return nullptr;
    const QString key = vqnames::Text(AltName);
    const uint32_t hash = KeyHash(key);
    const TvqMetadataObjectHashBucket *bucket = ListedBucket(key, hash);
    if (!bucket)
        return nullptr;
    // Equal hashes do not prove equal names, and Abc and ABC share one because keys are
    // upper-cased. The context's comparison therefore decides, after the cheaper tests.
    for (const auto &entry : bucket->Entries())
        if (entry.AltName && entry.KeyHash == hash && IsOfClass(entry.Object) &&
            !entry.Object->GetAltName().isEmpty() &&
            Context->CompareIdentifiers(*entry.Object->AltNameId(), *AltName) == 0)
            return entry.Object;
    return nullptr;
}

int TvqMetadataObjectHash::CalcUsedBuckets() const
{
    // Buckets emptied by Remove or Clear still count, since they stay in their places.
    return int(std::count_if(FBuckets.begin(), FBuckets.end(), [](const auto &b) { return b != nullptr; }));
}
