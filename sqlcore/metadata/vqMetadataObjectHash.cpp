#include "sqlcore/metadata/vqMetadataObjectHash.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <algorithm>

void TvqMetadataObjectHashBucket::Remove(TvqMetadataObject *Object)
{
    auto it = std::find(FObjects.begin(), FObjects.end(), Object);
    if (it != FObjects.end())
        FObjects.erase(it);
}

TvqMetadataObjectHash::TvqMetadataObjectHash(int BucketCount)
    : FBuckets(size_t(BucketCount > 0 ? BucketCount : 1))
{
}

uint32_t TvqMetadataObjectHash::HashText(const QString &Text)
{
    uint32_t h = 0;
    for (QChar c : Text.toUpper())
        h = ((h << 2) | (h >> 30)) ^ uint32_t(c.unicode());
    return h;
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::GetBucket(uint32_t H)
{
    const size_t index = H % uint32_t(FBuckets.size());
    if (!FBuckets[index])
        FBuckets[index] = std::make_unique<TvqMetadataObjectHashBucket>(int(index));
    return FBuckets[index].get();
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::BucketOfText(const QString &Key)
{
    if (Key.isEmpty())
        return GetBucket(uint32_t(FBuckets.size() - 1));
    return GetBucket(HashText(Key));
}

TvqMetadataObjectHashBucket *TvqMetadataObjectHash::BucketOfName(const TSQLQualifiedName *Name)
{
    if (!Name || vqnames::PartCount(Name) == 0)
        return BucketOfText(QString());
    return BucketOfText(vqnames::Part(Name, 0)->Text());
}

void TvqMetadataObjectHash::AddName(TvqMetadataObject *Object)
{
    TvqMetadataObjectHashBucket *bucket = BucketOfText(vqnames::Text(Object->Name()));
    bucket->Append(Object);
    Object->SetNameBucket(bucket);
}

void TvqMetadataObjectHash::AddAltName(TvqMetadataObject *Object)
{
    if (Object->GetAltName().isEmpty())
        return;
    TvqMetadataObjectHashBucket *bucket = BucketOfText(Object->GetAltName());
    bucket->Append(Object);
    Object->SetAltNameBucket(bucket);
}

void TvqMetadataObjectHash::RemoveName(TvqMetadataObject *Object)
{
    if (TvqMetadataObjectHashBucket *bucket = Object->NameBucket()) {
        bucket->Remove(Object);
        Object->SetNameBucket(nullptr);
    }
}

void TvqMetadataObjectHash::RemoveAltName(TvqMetadataObject *Object)
{
    if (TvqMetadataObjectHashBucket *bucket = Object->AltNameBucket()) {
        bucket->Remove(Object);
        Object->SetAltNameBucket(nullptr);
    }
}

void TvqMetadataObjectHash::Clear()
{
    for (auto &bucket : FBuckets) {
        if (!bucket)
            continue;
        for (TvqMetadataObject *object : bucket->Objects()) {
            if (object->NameBucket() == bucket.get())
                object->SetNameBucket(nullptr);
            if (object->AltNameBucket() == bucket.get())
                object->SetAltNameBucket(nullptr);
        }
        bucket->Clear();
    }
}

TvqMetadataObject *TvqMetadataObjectHash::FindByFullName(const TSQLQualifiedName *Name,
                                                         bool (*IsOfClass)(const TvqMetadataObject *))
{
    TvqMetadataObjectHashBucket *bucket = BucketOfName(Name);
    for (TvqMetadataObject *object : bucket->Objects())
        if (object->NameBucket() == bucket && IsOfClass(object) && object->MatchesFullName(Name))
            return object;
    return nullptr;
}

TvqMetadataObject *TvqMetadataObjectHash::FindByNameParts(const TastTokenIdentifier *Name,
                                                          const TastTokenIdentifier *Schema,
                                                          const TSQLQualifiedName *Database,
                                                          bool (*IsOfClass)(const TvqMetadataObject *))
{
    TvqMetadataObjectHashBucket *bucket = BucketOfText(vqnames::Text(Name));
    for (TvqMetadataObject *object : bucket->Objects())
        if (object->NameBucket() == bucket && IsOfClass(object) &&
            object->MatchesNameParts(Name, Schema, Database))
            return object;
    return nullptr;
}

TvqMetadataObject *TvqMetadataObjectHash::FindByAltName(TastContextBase *Context,
                                                        const TastTokenIdentifier *AltName,
                                                        bool (*IsOfClass)(const TvqMetadataObject *))
{
    if (!Context || !AltName)
        return nullptr;
    TvqMetadataObjectHashBucket *bucket = BucketOfText(vqnames::Text(AltName));
    for (TvqMetadataObject *object : bucket->Objects())
        if (object->AltNameBucket() == bucket && IsOfClass(object) && !object->GetAltName().isEmpty() &&
            Context->CompareIdentifiers(*object->AltNameId(), *AltName) == 0)
            return object;
    return nullptr;
}

int TvqMetadataObjectHash::CalcUsedBuckets() const
{
    return int(std::count_if(FBuckets.begin(), FBuckets.end(), [](const auto &b) { return b != nullptr; }));
}
