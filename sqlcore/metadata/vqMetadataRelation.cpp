/*
 * Describes a link from the key fields of one object to the fields of a child object, and the list
 * that holds such links. The child's database, schema and name are stored separately, and a
 * combined full name is rebuilt from them whenever a setter or Assign changes them. The key object
 * is not stored but reached through the list to the list's owner, whose container then looks up
 * the child by that full name.
 */
#include "sqlcore/metadata/vqMetadataRelation.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObject.h"

using namespace vqnames;

// Both field lists get this relation as their owner and exist from the start, so Assign can copy
// into them.
TvqMetadataRelation::TvqMetadataRelation(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataCollectionItemBase(Owner, Context),
      FKeyFields(std::make_unique<TvqMetadataQualifiedNamesList>(this, Context)),
      FChildDatabase(NewName(Context)), FChildSchema(NewIdentifier(Context)),
      FChildName(NewIdentifier(Context)), FChildFullName(NewName(Context)),
      FChildFields(std::make_unique<TvqMetadataQualifiedNamesList>(this, Context))
{
}

TvqMetadataRelation::~TvqMetadataRelation() = default;

std::unique_ptr<TvqMetadataBase> TvqMetadataRelation::NewInstance(TvqUpdatablePersistent *Owner,
                                                                  TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataRelation>(Owner, Context);
}

void TvqMetadataRelation::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqMetadataRelation *>(Source);
    if (!source) {
        TvqMetadataCollectionItemBase::Assign(Source);
        return;
    }
    if (source == this)
        return;
    TvqUpdateBracket bracket(this);
    TvqMetadataCollectionItemBase::Assign(Source);
    FIsForeignKey = source->FIsForeignKey;
    // The field lists copy name by name, so the two relations share no names afterwards.
    FKeyFields->Assign(source->FKeyFields.get());
    FKeyCardinality = source->FKeyCardinality;
    AssignName(FChildDatabase.get(), source->FChildDatabase.get());
    AssignIdentifier(FChildSchema.get(), source->FChildSchema.get());
    AssignIdentifier(FChildName.get(), source->FChildName.get());
    // The full name is derived, not copied, so this must follow the three assignments above.
    UpdateChildFullName();
    FChildFields->Assign(source->FChildFields.get());
    FChildCardinality = source->FChildCardinality;
    Changed();
}

void TvqMetadataRelation::SetIsForeignKey(bool Value)
{
    // Setting the same value again reports no change; the two cardinality setters work likewise.
    if (FIsForeignKey == Value)
        return;
    FIsForeignKey = Value;
    Changed();
}

void TvqMetadataRelation::SetKeyCardinality(int Value)
{
    if (FKeyCardinality == Value)
        return;
    FKeyCardinality = Value;
    Changed();
}

void TvqMetadataRelation::SetChildCardinality(int Value)
{
    if (FChildCardinality == Value)
        return;
    FChildCardinality = Value;
    Changed();
}

void TvqMetadataRelation::SetChildDatabase(const TSQLQualifiedName *Value)
{
    // When handed the relation's own ChildDatabase(), it skips the copy but still rebuilds the
    // full name and reports a change. A caller that edited that name in place can thus refresh the
    // relation; the schema and name setters behave the same way.
    if (Value != FChildDatabase.get())
        AssignName(FChildDatabase.get(), Value);
    UpdateChildFullName();
    Changed();
}

void TvqMetadataRelation::SetChildSchema(const TastTokenIdentifier *Value)
{
    if (Value != FChildSchema.get())
        AssignIdentifier(FChildSchema.get(), Value);
    UpdateChildFullName();
    Changed();
}

void TvqMetadataRelation::SetChildName(const TastTokenIdentifier *Value)
{
    if (Value != FChildName.get())
        AssignIdentifier(FChildName.get(), Value);
    UpdateChildFullName();
    Changed();
}

// Parts are appended from the outermost inwards: database db, schema dbo and name orders give
// db.dbo.orders. Call this after any change to the three, or GetChildObject searches for the old
// name.
void TvqMetadataRelation::UpdateChildFullName()
{
    ClearName(FChildFullName.get());
    AssignName(FChildFullName.get(), FChildDatabase.get());
    // Only the parts are wanted from the database name, so the full name carries no link.
    SetDBLink(FChildFullName.get(), nullptr);
    // An empty schema is left out and adds no blank part, giving db.orders. The name below is
    // appended even when it is empty.
    if (!IsEmpty(FChildSchema.get()))
        AppendPartCopy(FChildFullName.get(), FChildSchema.get());
    AppendPartCopy(FChildFullName.get(), FChildName.get());
}

TvqMetadataRelationsList *TvqMetadataRelation::GetCollection() const
{
    // Gives null when the relation has no owner or is owned by something other than a relations
    // list.
    return dynamic_cast<TvqMetadataRelationsList *>(FOwner);
}

TvqMetadataObject *TvqMetadataRelation::GetKeyObject() const
{
    TvqMetadataRelationsList *list = GetCollection();
    return list ? dynamic_cast<TvqMetadataObject *>(list->Owner()) : nullptr;
}

TvqMetadataObject *TvqMetadataRelation::GetChildObject() const
{
    // The child is searched for on each call and not cached, so the result follows the container's
    // current contents. A relation outside an object, or an object without a container, gives
    // null.
    TvqMetadataObject *key = GetKeyObject();
    if (!key || !key->Container())
        return nullptr;
    return key->Container()->FindObject(FChildFullName.get());
}

TvqMetadataRelationsList::TvqMetadataRelationsList(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataCollectionBase(Owner, Context)
{
}

std::unique_ptr<TvqMetadataBase> TvqMetadataRelationsList::NewInstance(TvqUpdatablePersistent *Owner,
                                                                       TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataRelationsList>(Owner, Context);
}

std::unique_ptr<TvqMetadataCollectionItemBase> TvqMetadataRelationsList::CreateItem()
{
    return std::make_unique<TvqMetadataRelation>(this, FContext);
}

// Returns the first relation with the same child and the same field pairs, or -1. The foreign key
// flag and the cardinalities are not compared, so relations that differ only in those count as
// equal. Both field lists must be non-null, as they are dereferenced for each relation examined.
int TvqMetadataRelationsList::IndexOfRelation(const TvqMetadataQualifiedNamesList *KeyFields,
                                              const TastTokenIdentifier *ChildSchema,
                                              const TastTokenIdentifier *ChildName,
                                              const TvqMetadataQualifiedNamesList *ChildFields,
                                              const TSQLQualifiedName *ChildDatabase) const
{
    if (!FContext)
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        const TvqMetadataRelation *r = GetRelation(i);
        // Besides being a quick test, equal counts keep index k valid in both lists in the loops
        // below.
        if (r->KeyFields()->Count() != KeyFields->Count() ||
            r->ChildFields()->Count() != ChildFields->Count())
            continue;
        if (!FContext->SameIdentifiers(r->ChildName(), ChildName) ||
            !FContext->SameIdentifiers(r->ChildSchema(), ChildSchema) ||
            !FContext->SameNames(r->ChildDatabase(), ChildDatabase))
            continue;
        // Fields are compared by position, so keys (a, b) and (b, a) differ. The flag in each loop
        // condition stops at the first mismatch, and if the key fields differ the child fields are
        // not compared at all.
        bool same = true;
        for (int k = 0; same && k < KeyFields->Count(); ++k)
            same = FContext->SameNames(r->KeyFields()->GetItem(k), KeyFields->GetItem(k));
        for (int k = 0; same && k < ChildFields->Count(); ++k)
            same = FContext->SameNames(r->ChildFields()->GetItem(k), ChildFields->GetItem(k));
        if (same)
            return i;
    }
    return -1;
}
