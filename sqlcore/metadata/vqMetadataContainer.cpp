/*
 * Keeps the metadata objects of one SQL context in an ordered list, with a member set and a hash
 * index that must agree with it, and answers lookups by name from the index. Additions and
 * removals report through NotifyObject, which updates the index, calls the listeners and marks the
 * structure as changed. Loads and copies run inside an update bracket, so their many small changes
 * close as one. FLock is held while the list and the member set are rearranged, but not while
 * listeners run or removed objects are destroyed.
 */
#include "sqlcore/metadata/vqMetadataContainer.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContextOps.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObjectHash.h"
#include "sqlcore/metadata/vqNameBinding.h"

#include <unordered_map>

using namespace vqnames;

TvqMetadataContainer::TvqMetadataContainer(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataBase(Owner, Context), FHashIndex(std::make_unique<TvqMetadataObjectHash>(HashBucketCount)),
      FDefaultDatabaseName(NewName(Context)), FDefaultSchemas(NewIdentifiersCollection(Context)),
      FCustomAggregateFunctions(std::make_unique<TvqMetadataQualifiedNamesList>(this, Context)),
      FObjectAdded(std::make_unique<TvqMetadataObjectNotificationEvent>()),
      FObjectRemoving(std::make_unique<TvqMetadataObjectNotificationEvent>())
{
    // Trees bound against a container need the binding visitor.
    if (!astBindingRunner())
        RegisterNameBinding();
}

// Clear runs first so that listeners still hear of each removal while the container is whole. If
// one of them raises, Clear stops before it has emptied the list, and the lines after the catch
// finish the work without notifying anybody.
TvqMetadataContainer::~TvqMetadataContainer()
{
    try {
        TvqUpdateBracket bracket(this);
        Clear();
    } catch (...) {
        // A listener's error cannot leave a destructor.
    }
    // Objects report to the container while they go; let them go before the rest.
    FHashIndex->Clear();
    // The member set goes before the objects: an object that asks for reindexing while it is being
    // destroyed then fails the Holds test and is not put back into the index.
    FMembers.clear();
    FObjects.clear();
}

std::unique_ptr<TvqMetadataBase> TvqMetadataContainer::NewInstance(TvqUpdatablePersistent *Owner,
                                                                   TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataContainer>(Owner, Context);
}

// Finds the object that a new one should take the place of. Only the bucket of the object's own
// name text is scanned, and a bucket may also hold other names and alternate names, hence the
// filtering. Without a context or a name nothing can be compared and the answer is -1.
int TvqMetadataContainer::FindReplaceable(const TvqMetadataObject *Object) const
{
    if (!FContext || PartCount(Object->FullName()) == 0 || IsEmpty(Object->Name()))
        return -1;
    const bool isProcedure = dynamic_cast<const TvqMetadataProcedure *>(Object) != nullptr;
    for (const auto &entry : FHashIndex->BucketOfText(Text(Object->Name()))->Entries()) {
        TvqMetadataObject *other = entry.Object;
        if (entry.AltName || other == Object ||
            (dynamic_cast<const TvqMetadataProcedure *>(other) != nullptr) != isProcedure)
            continue;
        // The DB link is compared as well as the full name, so two objects with equal names behind
        // different links both stay.
        if (FContext->SameNames(other->FullName(), Object->FullName()) &&
            FContext->SameNames(DBLink(other->FullName()), DBLink(Object->FullName())))
            return IndexOf(other);
    }
    return -1;
}

// Attaches the object, then either puts it in the slot of its namesake or appends it. Replacing
// slot 2 of 5 leaves 5 objects and returns 2; a new name returns 5 and makes 6.
int TvqMetadataContainer::AddObject(std::unique_ptr<TvqMetadataObject> Object)
{
    TvqMetadataObject *object = Object.get();
    object->AttachTo(this);
    const int replaced = FindReplaceable(object);
    int index;
    if (replaced >= 0) {
        TvqMetadataObject *old = FObjects[size_t(replaced)].get();
        // Listeners hear of the removal while the old object is still alive and still in its slot.
        NotifyObject(old, NotifyKind::Removing);
        std::unique_ptr<TvqMetadataObject> oldOwner;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FMembers.erase(old);
            oldOwner = std::move(FObjects[size_t(replaced)]);
            FObjects[size_t(replaced)] = std::move(Object);
            FMembers.insert(object);
            // IndexOf answers from this stored position, so it has to be set wherever an object
            // enters or changes its slot.
            object->FContainerIndex = replaced;
        }
        // The old object is destroyed only after the lock is released. FLock is not recursive, so
        // a destructor that came back into a locking method would otherwise hang.
        oldOwner.reset();
        index = replaced;
    } else {
        std::lock_guard<std::mutex> lock(FLock);
        FObjects.push_back(std::move(Object));
        FMembers.insert(object);
        index = int(FObjects.size()) - 1;
        object->FContainerIndex = index;
    }
    // Membership must already be recorded here, because the reindexing inside NotifyObject skips
    // objects that Holds does not know.
    NotifyObject(object, NotifyKind::Added);
    Changed();
    return index;
}

// Updates the index before calling the listeners: on Added they can already find the object by
// name, on Removing they no longer can, although the object itself is still alive. The single
// callback runs before the multicast event.
void TvqMetadataContainer::NotifyObject(TvqMetadataObject *Object, NotifyKind Kind)
{
    if (Kind == NotifyKind::Added) {
        // Any added object marks the container as loaded. Callers that need another value, such as
        // Assign and a failed load, set it again afterwards.
        FLoaded = true;
        ReindexName(Object);
        ReindexAltName(Object);
        if (OnObjectAdded)
            OnObjectAdded(this, Object);
        FObjectAdded->Dispatch(this, Object);
    } else {
        FHashIndex->RemoveName(Object);
        FHashIndex->RemoveAltName(Object);
        if (OnObjectRemoving)
            OnObjectRemoving(this, Object);
        FObjectRemoving->Dispatch(this, Object);
    }
    MarkStructureChanged();
}

// Removes all objects and also empties the default database name and default schemas, so a caller
// that wants to keep those must set them again. The custom aggregate names are left as they are.
void TvqMetadataContainer::Clear()
{
    FLoaded = false;
    // Goes from last to first, and every object is still in the list while its removal is
    // announced.
    for (int i = GetCount() - 1; i >= 0; --i)
        NotifyObject(FObjects[size_t(i)].get(), NotifyKind::Removing);
    std::vector<std::unique_ptr<TvqMetadataObject>> doomed;
    {
        std::lock_guard<std::mutex> lock(FLock);
        ClearName(FDefaultDatabaseName.get());
        ClearIdentifiers(FDefaultSchemas.get());
        FMembers.clear();
        // The objects are moved to a local list so that they are destroyed after the lock is
        // released, when the container is already empty.
        doomed.swap(FObjects);
    }
    doomed.clear();
    Changed();
}

// Constant time: the position is stored in the object. It means something only for a member of
// this container, so the Holds test must come first.
int TvqMetadataContainer::IndexOf(const TvqMetadataObject *Object) const
{
    return Holds(Object) ? Object->FContainerIndex : -1;
}

// Looks the pointer up by address without dereferencing it; null is answered with false.
bool TvqMetadataContainer::Holds(const TvqMetadataObject *Object) const
{
    return Object && FMembers.count(Object) != 0;
}

void TvqMetadataContainer::SetCapacity(int N)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (N <= 0)
        return;
    FObjects.reserve(size_t(N));
    FHashIndex->Reserve(size_t(N));
}

// Removes the old entry first, so calling it twice leaves one entry. An object that is not a
// member yet, for example a clone still being filled, is not indexed; AddObject does that later.
void TvqMetadataContainer::ReindexName(TvqMetadataObject *Object)
{
    FHashIndex->RemoveName(Object);
    if (Holds(Object))
        FHashIndex->AddName(Object);
}

void TvqMetadataContainer::ReindexAltName(TvqMetadataObject *Object)
{
    FHashIndex->RemoveAltName(Object);
    if (Holds(Object))
        FHashIndex->AddAltName(Object);
}

void TvqMetadataContainer::RebuildIndex()
{
    FHashIndex->Clear();
    for (const auto &object : FObjects) {
        FHashIndex->AddName(object.get());
        FHashIndex->AddAltName(object.get());
    }
}

int TvqMetadataContainer::CalcUsedBuckets() const
{
    return FHashIndex->CalcUsedBuckets();
}

void TvqMetadataContainer::DoChanged()
{
    TvqMetadataBase::DoChanged();
    // The flag is dropped only after the inherited call, so code run by that call can still read
    // StructureChanged() as true. The structure version is not reset and keeps counting.
    FStructureChanged = false;
}

void TvqMetadataContainer::SetDefaultDatabaseName(const TSQLQualifiedName *Name)
{
    // Passing the container's own DefaultDatabaseName() back in does nothing.
    if (Name == FDefaultDatabaseName.get())
        return;
    AssignName(FDefaultDatabaseName.get(), Name);
}

bool TvqMetadataContainer::IsMetadataObjectVisible(TvqMetadataObject *Object)
{
    // Objects are visible unless a handler is set and clears the flag.
    bool visible = true;
    if (GetMetadataObjectVisible)
        GetMetadataObjectVisible(this, Object, visible);
    return visible;
}

TvqMetadataObject *TvqMetadataContainer::FindObject(const TSQLQualifiedName *Name) const
{
    return FindObjectOfClass(Name, &vqIsMetadataClass<TvqMetadataObject>);
}

TvqMetadataTable *TvqMetadataContainer::FindTable(const TSQLQualifiedName *Name) const
{
    // The cast relies on the class test passed to the lookup; the two types must be changed
    // together.
    return static_cast<TvqMetadataTable *>(FindObjectOfClass(Name, &vqIsMetadataClass<TvqMetadataTable>));
}

TvqMetadataView *TvqMetadataContainer::FindView(const TSQLQualifiedName *Name) const
{
    return static_cast<TvqMetadataView *>(FindObjectOfClass(Name, &vqIsMetadataClass<TvqMetadataView>));
}

TvqMetadataProcedure *TvqMetadataContainer::FindProcedure(const TSQLQualifiedName *Name) const
{
    return static_cast<TvqMetadataProcedure *>(
        FindObjectOfClass(Name, &vqIsMetadataClass<TvqMetadataProcedure>));
}

// Builds the names to try, starting with the name as written. With default database db and default
// schemas a and b, the name t gives t, db.a.t, db.b.t, and s.t gives s.t, db.s.t. If schemas are
// supported but neither the name nor the defaults supply one, only the written name is returned.
std::vector<std::unique_ptr<TSQLQualifiedName>>
TvqMetadataContainer::LookupCandidates(const TSQLQualifiedName *Name) const
{
    std::vector<std::unique_ptr<TSQLQualifiedName>> candidates;
    if (!Name || PartCount(Name) == 0 || !IdentifierPart(Name, 0) || !FContext)
        return candidates;
    auto qualifier = CopyName(Name, FContext);
    std::unique_ptr<TastToken> object = ExtractLastPart(qualifier.get());
    std::unique_ptr<TastToken> schema;
    if (FContext->SupportsSchemas() && PartCount(qualifier.get()) > 0 && IdentifierPart(qualifier.get(), 0))
        schema = ExtractLastPart(qualifier.get());
    // A single empty part left in front counts as no database at all; it is removed so that the
    // default database can step in below.
    if (PartCount(qualifier.get()) == 1 && IdentifierPart(qualifier.get(), 0) &&
        IsEmpty(IdentifierPart(qualifier.get(), 0)))
        ExtractLastPart(qualifier.get());
    if (IsEmptyName(qualifier.get()) && FContext->SupportsMultipleDatabases() &&
        PartCount(FDefaultDatabaseName.get()) > 0)
        qualifier = CopyName(FDefaultDatabaseName.get(), FContext);

    auto make = [&](const TastToken *SchemaPart) {
        auto candidate = CopyName(qualifier.get(), FContext);
        if (SchemaPart)
            AppendPartCopy(candidate.get(), SchemaPart);
        AppendPartCopy(candidate.get(), object.get());
        candidates.push_back(std::move(candidate));
    };
    candidates.push_back(CopyName(Name, FContext));
    // Without schema support one candidate is made from qualifier and object name. An empty schema
    // part is treated like a missing one, so the default schemas are tried in their order.
    if (!FContext->SupportsSchemas())
        make(nullptr);
    else if (!schema || schema->Text().isEmpty()) {
        for (int i = 0; i < IdentifiersCount(FDefaultSchemas.get()); ++i)
            make(IdentifierAt(FDefaultSchemas.get(), i));
    } else
        make(schema.get());
    return candidates;
}

// Returns the first match in candidate order, so with several default schemas an earlier one wins
// over a later one holding the same object name.
TvqMetadataObject *TvqMetadataContainer::FindObjectOfClass(const TSQLQualifiedName *Name,
                                                           TvqMetadataObjectClass Class) const
{
    if (!Name || PartCount(Name) == 0 || !IdentifierPart(Name, 0))
        return nullptr;
    // The name as written is the first candidate; try it before building the others. They all end in
    // its last part: when no object of the class is listed under that part, none of them is there.
    bool LastPartListed = false;
    if (TvqMetadataObject *found = FHashIndex->FindByFullName(Name, Class, LastPartListed))
        return found;
    if (!LastPartListed)
        return nullptr;
    const auto candidates = LookupCandidates(Name);
    // Starts at 1 because candidate 0 is the name as written, which was tried above. Without a
    // context the candidate list is empty and the loop does not run.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (TvqMetadataObject *found = FHashIndex->FindByFullName(candidates[i].get(), Class))
            return found;
    return nullptr;
}

TvqMetadataObject *TvqMetadataContainer::FindObjectOfClassByAltName(const TastTokenIdentifier *AltName,
                                                                    TvqMetadataObjectClass Class) const
{
    return FHashIndex->FindByAltName(FContext, AltName, Class);
}

TvqMetadataObject *TvqMetadataContainer::FindObjectByAltName(const TastTokenIdentifier *AltName) const
{
    return FindObjectOfClassByAltName(AltName, &vqIsMetadataClass<TvqMetadataObject>);
}

TvqMetadataObject *TvqMetadataContainer::FindObjectByAltNameStr(const QString &Text, bool CaseSensitive) const
{
    auto identifier = NewIdentifier(FContext, Text, CaseSensitive);
    return FindObjectByAltName(identifier.get());
}

TvqMetadataObject *TvqMetadataContainer::FindObjectByNameParts(const TastTokenIdentifier *Name,
                                                               const TastTokenIdentifier *Schema,
                                                               const TSQLQualifiedName *Database,
                                                               TvqMetadataObjectClass Class) const
{
    return FHashIndex->FindByNameParts(Name, Schema, Database, Class);
}

TvqMetadataObject *TvqMetadataContainer::FindAnyObjectByNameParts(const TastTokenIdentifier *Name,
                                                                  const TastTokenIdentifier *Schema,
                                                                  const TSQLQualifiedName *Database) const
{
    return FindObjectByNameParts(Name, Schema, Database, &vqIsMetadataClass<TvqMetadataObject>);
}

// The pointers stay usable only as long as the objects that own the relations; do not keep the
// list across a Clear or a reload.
std::vector<TvqMetadataRelation *> TvqMetadataContainer::GetRelationsList() const
{
    std::vector<TvqMetadataRelation *> result;
    for (const auto &object : FObjects) {
        const TvqMetadataRelationsList *relations = object->GetRelations();
        for (int i = 0; i < relations->GetCount(); ++i)
            result.push_back(relations->GetRelation(i));
    }
    return result;
}

void TvqMetadataContainer::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqMetadataContainer *>(Source);
    // Copying from itself has to stop here, since Clear would destroy the objects about to be
    // copied.
    if (source == this)
        return;
    TvqUpdateBracket bracket(this);
    TvqMetadataBase::Assign(Source);
    if (source) {
        Clear();
        SetCapacity(source->GetCapacity());
        // Each clone is created with this container as owner but becomes a member only in
        // AddObject, which indexes and announces it.
        for (const auto &object : source->FObjects)
            AddObject(CloneFor(object.get(), this, FContext));
        Changed();
    }
    RebuildIndex();
    if (source) {
        // These values are copied last because Clear emptied the defaults and reset the flag, and
        // AddObject then switched it on. A source that holds objects but is not marked as loaded
        // would otherwise yield a loaded copy.
        FLoaded = source->FLoaded;
        AssignName(FDefaultDatabaseName.get(), source->FDefaultDatabaseName.get());
        AssignIdentifiers(FDefaultSchemas.get(), source->FDefaultSchemas.get());
        MarkStructureChanged();
        Changed();
    }
}

void TvqMetadataContainer::CheckSyntaxProvider() const
{
    if (!vqctx::HasSyntaxProvider(FContext))
        throw Exception(
            LocalizedText("vqQBNoSyntaxProvider", QStringLiteral("Syntax provider is not specified")));
}

void TvqMetadataContainer::CheckMetadataProvider() const
{
    if (!vqctx::HasMetadataProvider(FContext))
        throw Exception(
            LocalizedText("vqQBNoMetadataProvider", QStringLiteral("Metadata provider is not specified")));
}

void TvqMetadataContainer::LoadMetadata(TvqMetadataFilter *Filter, const TSQLQualifiedName *DatabaseName)
{
    // Checked before the call because the connection is taken from the provider. The load repeats
    // the check for callers that bring their own connection.
    CheckMetadataProvider();
    LoadMetadataFromConnection(vqctx::MetadataProviderConnection(FContext), Filter, DatabaseName);
}

void TvqMetadataContainer::LoadMetadataFromConnection(dac::Connection *Connection, TvqMetadataFilter *Filter,
                                                      const TSQLQualifiedName *DatabaseName)
{
    // An abort requested before this point is forgotten; only one that arrives during the load can
    // stop it.
    FAborted = false;
    // Loaded is set only by a load that succeeds: a failed one must not make partial metadata look
    // complete (the builder stores the metadata only while it is loaded).
    const bool wasLoaded = FLoaded;
    // Restores the flags on every way out, exceptions included. If a first load fails after adding
    // 10 objects, NotifyObject has already set FLoaded, and it goes back to false here; a failed
    // refresh of a loaded container leaves it true.
    struct Finally
    {
        TvqMetadataContainer *Self;
        bool WasLoaded;
        bool Succeeded = false;
        ~Finally()
        {
            Self->FAborted = false;
            Self->FLoaded = Succeeded || WasLoaded;
        }
    } finally{this, wasLoaded};
    CheckSyntaxProvider();
    CheckMetadataProvider();
    {
        // The bracket closes before Succeeded is set, so a listener that raises during the closing
        // delivery also makes the load count as failed.
        TvqUpdateBracket bracket(this);
        vqctx::LoadMetadataObjects(FContext, Connection, this, Filter, DatabaseName);
        vqctx::LoadMetadataRelations(FContext, Connection, this, Filter, DatabaseName);
        vqctx::LoadCustomAggregateFunctions(FContext, Connection, this, DatabaseName);
        RemoveSupersededObjects();
    }
    finally.Succeeded = true;
}

// Works in two passes: the first decides by index only, the second moves the objects. For A, B,
// A2, A3, where the As share a name, slot 0 gets replacement 3 and slot 2 is dropped because 3 is
// already taken. The result is A3, B.
void TvqMetadataContainer::RemoveSupersededObjects()
{
    // Loaders may add an object before naming it; an object named like an earlier one of the same kind
    // group replaces it in place, so a refresh does not duplicate what was loaded before. Namesakes are
    // found through the index, so this stays linear in the number of objects.
    const int count = GetCount();
    std::unordered_map<const TvqMetadataObject *, int> position;
    position.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        position.emplace(FObjects[size_t(i)].get(), i);
    // replacement[i]: the newest namesake that takes object i's place; dropped: superseded objects whose
    // newest namesake already took an earlier place.
    std::vector<int> replacement(size_t(count), -1);
    std::vector<bool> moved(size_t(count), false);
    std::vector<bool> dropped(size_t(count), false);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        // An object already chosen as a replacement is the newest of its name, so there is nothing
        // to search for.
        if (moved[size_t(i)])
            continue;
        const int newer = FindNewerNamesake(i, position);
        if (newer < 0)
            continue;
        if (moved[size_t(newer)])
            dropped[size_t(i)] = true;
        else {
            replacement[size_t(i)] = newer;
            moved[size_t(newer)] = true;
        }
        any = true;
    }
    if (!any)
        return;
    std::vector<std::unique_ptr<TvqMetadataObject>> kept;
    std::vector<std::unique_ptr<TvqMetadataObject>> doomed;
    // Removals are announced before the lock is taken and before anything moves, so listeners see
    // complete objects and may call methods that lock.
    for (int i = 0; i < count; ++i)
        if (replacement[size_t(i)] >= 0 || dropped[size_t(i)])
            NotifyObject(FObjects[size_t(i)].get(), NotifyKind::Removing);
    {
        std::lock_guard<std::mutex> lock(FLock);
        kept.reserve(FObjects.size());
        for (int i = 0; i < count; ++i) {
            // This object was already moved to an earlier place, and its slot now holds a null
            // pointer. A replacement always has a higher index than the slot it fills, so the move
            // has happened by the time the loop gets here.
            if (moved[size_t(i)])
                continue;
            if (dropped[size_t(i)]) {
                FMembers.erase(FObjects[size_t(i)].get());
                doomed.push_back(std::move(FObjects[size_t(i)]));
                continue;
            }
            const int newer = replacement[size_t(i)];
            if (newer < 0) {
                kept.push_back(std::move(FObjects[size_t(i)]));
                continue;
            }
            FMembers.erase(FObjects[size_t(i)].get());
            doomed.push_back(std::move(FObjects[size_t(i)]));
            kept.push_back(std::move(FObjects[size_t(newer)]));
        }
        FObjects.swap(kept);
        // Dropped and moved slots have closed up, so later objects shift down. In the example
        // above, an object C at index 4 ends up at 2.
        for (size_t i = 0; i < FObjects.size(); ++i)
            FObjects[i]->FContainerIndex = int(i);
    }
    doomed.clear();
    RebuildIndex();
    Changed();
}

// Returns the highest index after Index that carries the same name, whatever the order of the
// bucket: if it lists 3 before 2, then 2 is skipped as not newer. Position covers only the objects
// counted when the pass began; others are ignored.
int TvqMetadataContainer::FindNewerNamesake(
    int Index, const std::unordered_map<const TvqMetadataObject *, int> &Position) const
{
    const TvqMetadataObject *object = FObjects[size_t(Index)].get();
    if (!FContext || IsEmpty(object->Name()))
        return -1;
    const bool isProcedure = dynamic_cast<const TvqMetadataProcedure *>(object) != nullptr;
    int newest = -1;
    for (const auto &entry : FHashIndex->BucketOfText(Text(object->Name()))->Entries()) {
        const TvqMetadataObject *other = entry.Object;
        if (entry.AltName || other == object)
            continue;
        const auto found = Position.find(other);
        if (found == Position.end() || found->second <= Index || found->second <= newest)
            continue;
        if ((dynamic_cast<const TvqMetadataProcedure *>(other) != nullptr) != isProcedure)
            continue;
        if (FContext->SameNames(other->FullName(), object->FullName()) &&
            FContext->SameNames(DBLink(other->FullName()), DBLink(object->FullName())))
            newest = found->second;
    }
    return newest;
}

// Loads the fields of those objects whose field list is not marked as loaded yet; the rest are not
// read again.
void TvqMetadataContainer::LoadAllFields(dac::Connection *Connection)
{
    TvqUpdateBracket bracket(this);
    // Goes by index and reads the size on each pass, so the loop holds no iterator that would
    // break if the list grew during a load.
    for (size_t i = 0; i < FObjects.size(); ++i)
        if (!FObjects[i]->GetFields()->Loaded())
            FObjects[i]->ForceLoadFields(Connection);
}
