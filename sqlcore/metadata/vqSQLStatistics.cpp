/*
 * Collects the database objects and columns a query uses, as lists of owned entries without
 * duplicates as long as entries come in through FindOrAdd or Merge. An entry points to a metadata
 * object or field it does not own and holds its own copies of the names. Find decides identity:
 * metadata pointers are compared when given, and names stand in where a pointer is null. Plain Add
 * does no such check, so it suits only callers that have already searched or that copy a whole
 * list.
 */
#include "sqlcore/metadata/vqSQLStatistics.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"

using namespace vqnames;

namespace {

// The context decides whether two names are equal, so its comparison is preferred to the plain
// one.
bool SameNames(TastContextBase *Context, const TSQLQualifiedName *A, const TSQLQualifiedName *B)
{
    if (Context)
        return Context->SameNames(A, B);
    // A context that went away leaves only the plain comparison of texts.
    return CompareQualifiedNames(A, B) == 0;
}

} // namespace

// Name is copied into this entry's context, so the entry does not depend on the caller's name
// object. The metadata object is only pointed to.
TvqStatsObject::TvqStatsObject(TastContextBase *Context, TvqMetadataObject *MetadataObject,
                               const TSQLQualifiedName *Name)
    : FContext(Context), FMetadataObject(MetadataObject), FName(CopyName(Name, Context)),
      FAliases(std::make_unique<TastIdentifiersList>(Context))
{
}

TvqStatsObject::~TvqStatsObject() = default;

void TvqStatsObject::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqStatsObject *>(Source);
    // A source of another type is handed to the base class, which decides what to do with it.
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // FContext is left alone: the entry takes over the source's contents but stays in its own
    // context.
    FMetadataObject = source->FMetadataObject;
    AssignName(FName.get(), source->FName.get());
    FAliases->Assign(source->FAliases.get());
}

bool TvqStatsObject::AddAlias(const TastTokenIdentifier *Alias)
{
    // The null test must come first, since the later tests dereference Alias. An alias already
    // listed is refused, which keeps repeated merges from growing the list.
    if (!Alias || Alias->IsEmpty() || FAliases->IndexOf(Alias) >= 0)
        return false;
    // The list receives a clone made for this context, so the caller keeps its own token.
    FAliases->Add(astClone(*Alias, FContext));
    return true;
}

TvqStatsColumn::TvqStatsColumn(TastContextBase *Context, TvqMetadataObject *MetadataObject,
                               const TSQLQualifiedName *ObjectName, TvqMetadataField *MetadataField,
                               const TSQLQualifiedName *ColumnName)
    : FContext(Context), FMetadataField(MetadataField), FMetadataObject(MetadataObject),
      FObjectName(CopyName(ObjectName, Context)), FColumnName(CopyName(ColumnName, Context))
{
}

TvqStatsColumn::~TvqStatsColumn() = default;

void TvqStatsColumn::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqStatsColumn *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // Both metadata pointers are shared with the source, while the two names are copied into the
    // name objects this column already owns.
    FMetadataField = source->FMetadataField;
    FMetadataObject = source->FMetadataObject;
    AssignName(FObjectName.get(), source->FObjectName.get());
    AssignName(FColumnName.get(), source->FColumnName.get());
}

TvqStatsObjects::TvqStatsObjects(TastContextBase *Context) : FContext(Context) {}

TvqStatsObjects::~TvqStatsObjects() = default;

TvqStatsObject *TvqStatsObjects::Add(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *Name)
{
    FItems.push_back(std::make_unique<TvqStatsObject>(FContext, MetadataObject, Name));
    return FItems.back().get();
}

// With a metadata object the name is ignored, so one table written as "T" and "dbo.T" gives one
// entry if both resolve to the same object. Without one, entries that do have an object are
// skipped even when their names match, so a resolved and an unresolved "T" stay separate entries.
TvqStatsObject *TvqStatsObjects::Find(const TvqMetadataObject *MetadataObject,
                                      const TSQLQualifiedName *Name) const
{
    for (const auto &item : FItems) {
        if (MetadataObject) {
            if (item->MetadataObject() == MetadataObject)
                return item.get();
        } else if (!item->MetadataObject() && SameNames(FContext, item->Name(), Name))
            return item.get();
    }
    return nullptr;
}

bool TvqStatsObjects::FindOrAdd(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *Name,
                                const TastTokenIdentifier *Alias)
{
    TvqStatsObject *entry = Find(MetadataObject, Name);
    const bool added = entry == nullptr;
    if (added)
        entry = Add(MetadataObject, Name);
    // Runs for found entries too: a table used twice under aliases "a" and "b" keeps one entry
    // with both aliases. The result reports only a new entry, not a new alias.
    entry->AddAlias(Alias);
    return added;
}

int TvqStatsObjects::Merge(const TvqStatsObjects *Other)
{
    // Leaving early for the same list also avoids appending to FItems while iterating over it.
    if (!Other || Other == this)
        return 0;
    int added = 0;
    for (const auto &item : Other->FItems) {
        // Entries added earlier in this loop are searched as well, so duplicates inside Other
        // collapse into one.
        TvqStatsObject *entry = Find(item->MetadataObject(), item->Name());
        if (!entry) {
            entry = Add(item->MetadataObject(), item->Name());
            ++added;
        }
        // Aliases are merged for new and existing entries alike, but do not count towards the
        // result.
        for (int i = 0; i < item->Aliases()->GetCount(); ++i)
            entry->AddAlias(item->Aliases()->GetItem(i));
    }
    return added;
}

void TvqStatsObjects::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqStatsObjects *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Must precede Clear, which would otherwise empty the source itself.
    if (source == this)
        return;
    Clear();
    for (const auto &item : source->FItems)
        Add(item->MetadataObject(), item->Name());
}

TvqStatsColumns::TvqStatsColumns(TastContextBase *Context) : FContext(Context) {}

TvqStatsColumns::~TvqStatsColumns() = default;

TvqStatsColumn *TvqStatsColumns::Add(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *ObjectName,
                                     TvqMetadataField *MetadataField, const TSQLQualifiedName *ColumnName)
{
    FItems.push_back(
        std::make_unique<TvqStatsColumn>(FContext, MetadataObject, ObjectName, MetadataField, ColumnName));
    return FItems.back().get();
}

// Each half of the key, object and field, is matched by pointer when the caller has one and by
// name when not. With an object but no field, for example, the object pointer and the column name
// must both match. Unlike the object list's Find, the name branches do not ask whether the entry
// itself holds a pointer.
TvqStatsColumn *TvqStatsColumns::Find(const TvqMetadataObject *MetadataObject,
                                      const TSQLQualifiedName *ObjectName,
                                      const TvqMetadataField *MetadataField,
                                      const TSQLQualifiedName *ColumnName) const
{
    for (const auto &item : FItems) {
        bool found;
        if (MetadataObject && MetadataField)
            found = item->MetadataObject() == MetadataObject && item->MetadataField() == MetadataField;
        else if (MetadataObject)
            found = item->MetadataObject() == MetadataObject &&
                    SameNames(FContext, item->ColumnName(), ColumnName);
        else if (MetadataField)
            found =
                SameNames(FContext, item->ObjectName(), ObjectName) && item->MetadataField() == MetadataField;
        else
            found = SameNames(FContext, item->ObjectName(), ObjectName) &&
                    SameNames(FContext, item->ColumnName(), ColumnName);
        if (found)
            return item.get();
    }
    return nullptr;
}

int TvqStatsColumns::FindOrAdd(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *ObjectName,
                               TvqMetadataField *MetadataField, const TSQLQualifiedName *ColumnName)
{
    // The answer is a number instead of a flag so that Merge can sum it directly.
    if (Find(MetadataObject, ObjectName, MetadataField, ColumnName))
        return 0;
    Add(MetadataObject, ObjectName, MetadataField, ColumnName);
    return 1;
}

int TvqStatsColumns::Merge(const TvqStatsColumns *Other)
{
    if (!Other || Other == this)
        return 0;
    int added = 0;
    for (const auto &item : Other->FItems)
        added +=
            FindOrAdd(item->MetadataObject(), item->ObjectName(), item->MetadataField(), item->ColumnName());
    return added;
}

void TvqStatsColumns::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqStatsColumns *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    Clear();
    // Uses Add, not FindOrAdd, so the copy has the same entries in the same order as the source.
    for (const auto &item : source->FItems)
        Add(item->MetadataObject(), item->ObjectName(), item->MetadataField(), item->ColumnName());
}
