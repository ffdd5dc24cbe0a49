// TvqMetadataContainer: all metadata objects of one SQL context, indexed by name and alternate name,
// with the connection's default database and schemas, custom aggregate names, XML load and save.
#pragma once

#include "sqlcore/common/vqEvents.h"
#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dac {
class Connection;
}
class TastTokenIdentifier;
class TSQLIdentifiersCollection;
class TSQLQualifiedName;
class TvqMetadataContainer;
class TvqMetadataFilter;
class TvqMetadataObjectHash;
class TvqMetadataRelation;

// Multicast event with (Container, MetadataObject) handlers.
class TvqMetadataObjectNotificationEvent : public TvqTypedEvent<TvqMetadataContainer *, TvqMetadataObject *>
{
public:
    // Calls every live handler in slot order; closes the dispatch also when a handler raises.
    void Dispatch(TvqMetadataContainer *Container, TvqMetadataObject *MetadataObject)
    {
        Fire(Container, MetadataObject);
    }
};

using TvqMetadataObjectNotification =
    std::function<void(TvqMetadataContainer *Sender, TvqMetadataObject *Object)>;
using TvqMetadataObjectVisibleEvent =
    std::function<void(TvqMetadataContainer *Sender, TvqMetadataObject *Object, bool &Visible)>;

class TvqMetadataContainer : public TvqMetadataBase
{
public:
    static constexpr int HashBucketCount = 1024;

    TvqMetadataContainer(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataContainer() override;

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;

    // Takes ownership of Object (created with this container as owner) and indexes it. An object
    // of the same kind group (procedures apart from the others) and the same full name is replaced in
    // place, so that a repeated load refreshes instead of duplicating. Returns the object's index.
    int AddObject(std::unique_ptr<TvqMetadataObject> Object);
    void Clear();

    int GetCount() const { return int(FObjects.size()); }
    int Count() const { return GetCount(); }
    TvqMetadataObject *GetItem(int Index) const { return FObjects.at(size_t(Index)).get(); }
    int IndexOf(const TvqMetadataObject *Object) const;
    // Whether Object is one of this container's objects (constant time).
    bool Holds(const TvqMetadataObject *Object) const;
    int GetCapacity() const { return int(FObjects.capacity()); }
    void SetCapacity(int N);

    TvqMetadataObject *FindObject(const TSQLQualifiedName *Name) const;
    TvqMetadataTable *FindTable(const TSQLQualifiedName *Name) const;
    TvqMetadataView *FindView(const TSQLQualifiedName *Name) const;
    TvqMetadataProcedure *FindProcedure(const TSQLQualifiedName *Name) const;
    TvqMetadataObject *FindObjectOfClass(const TSQLQualifiedName *Name, TvqMetadataObjectClass Class) const;
    // The names tried by FindObjectOfClass, in order (for diagnostics and tests).
    std::vector<std::unique_ptr<TSQLQualifiedName>> LookupCandidates(const TSQLQualifiedName *Name) const;
    TvqMetadataObject *FindObjectOfClassByAltName(const TastTokenIdentifier *AltName,
                                                  TvqMetadataObjectClass Class) const;
    TvqMetadataObject *FindObjectByAltName(const TastTokenIdentifier *AltName) const;
    TvqMetadataObject *FindObjectByAltNameStr(const QString &Text, bool CaseSensitive) const;
    TvqMetadataObject *FindObjectByNameParts(const TastTokenIdentifier *Name,
                                             const TastTokenIdentifier *Schema,
                                             const TSQLQualifiedName *Database,
                                             TvqMetadataObjectClass Class) const;
    TvqMetadataObject *FindAnyObjectByNameParts(const TastTokenIdentifier *Name,
                                                const TastTokenIdentifier *Schema,
                                                const TSQLQualifiedName *Database) const;

    // Relations of every object, objects in order; not owned by the result.
    std::vector<TvqMetadataRelation *> GetRelationsList() const;
    void RebuildIndex();
    int CalcUsedBuckets() const;

    // Called by objects when their keys change.
    void ReindexName(TvqMetadataObject *Object);
    void ReindexAltName(TvqMetadataObject *Object);
    void MarkStructureChanged()
    {
        FStructureChanged = true;
        ++FStructureVersion;
    }
    bool StructureChanged() const { return FStructureChanged; }
    // Counts every structure change; each object added or removed counts one, so a view that heard of
    // every addition and removal since it last looked can tell that nothing else changed.
    quint64 StructureVersion() const { return FStructureVersion; }

    TSQLQualifiedName *DefaultDatabaseName() const { return FDefaultDatabaseName.get(); }
    void SetDefaultDatabaseName(const TSQLQualifiedName *Name);
    TSQLIdentifiersCollection *DefaultSchemas() const { return FDefaultSchemas.get(); }
    TvqMetadataQualifiedNamesList *CustomAggregateFunctions() const
    {
        return FCustomAggregateFunctions.get();
    }

    bool WorkOffline() const { return FWorkOffline; }
    void SetWorkOffline(bool Flag) { FWorkOffline = Flag; }
    bool Loaded() const { return FLoaded; }
    void SetLoaded(bool Value) { FLoaded = Value; }
    bool Aborted() const { return FAborted.load(std::memory_order_relaxed); }
    // May be called from any thread while a load runs on another: the fetch loops poll the flag.
    void AbortLoading() { FAborted.store(true, std::memory_order_relaxed); }
    bool LoadInvertedRelations = false;

    bool IsMetadataObjectVisible(TvqMetadataObject *Object);
    TvqMetadataObjectVisibleEvent GetMetadataObjectVisible;
    TvqMetadataObjectNotification OnObjectAdded;
    TvqMetadataObjectNotification OnObjectRemoving;
    TvqMetadataObjectNotification OnObjectMetadataLoading;
    TvqMetadataObjectNotification OnObjectMetadataLoaded;
    TvqMetadataObjectNotificationEvent *ObjectAdded() const { return FObjectAdded.get(); }
    TvqMetadataObjectNotificationEvent *ObjectRemoving() const { return FObjectRemoving.get(); }

    void LoadMetadata(TvqMetadataFilter *Filter, const TSQLQualifiedName *DatabaseName);
    void LoadMetadataFromConnection(dac::Connection *Connection, TvqMetadataFilter *Filter,
                                    const TSQLQualifiedName *DatabaseName);
    void LoadAllFields(dac::Connection *Connection);
    void CheckSyntaxProvider() const;
    void CheckMetadataProvider() const;

    // The metadata XML. LoadFromXML reads into a new container first: on any error the current content
    // stays as it was and the error propagates.
    QString SaveToXML() const;
    void LoadFromXML(const QString &Text);
    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;
    void ReadXMLElement(const pugi::xml_node &Element);
    void ParseXML(const QString &Text);

protected:
    void DoChanged() override;

private:
    enum class NotifyKind { Added, Removing };
    void NotifyObject(TvqMetadataObject *Object, NotifyKind Kind);
    // Moves every object, the defaults and the aggregate names of Source into this container.
    void TakeContentFrom(TvqMetadataContainer &Source);
    int FindReplaceable(const TvqMetadataObject *Object) const;
    void RemoveSupersededObjects();
    // The index of the newest object after Index with the same full name and kind group; -1 when none.
    int FindNewerNamesake(int Index,
                          const std::unordered_map<const TvqMetadataObject *, int> &Position) const;

    mutable std::mutex FLock;
    std::vector<std::unique_ptr<TvqMetadataObject>> FObjects;
    std::unordered_set<const TvqMetadataObject *> FMembers;
    std::unique_ptr<TvqMetadataObjectHash> FHashIndex;
    bool FWorkOffline = false;
    bool FLoaded = false;
    bool FStructureChanged = false;
    quint64 FStructureVersion = 0;
    std::atomic<bool> FAborted{false};
    bool FCustomAggregatesRead = false;
    std::unique_ptr<TSQLQualifiedName> FDefaultDatabaseName;
    std::unique_ptr<TSQLIdentifiersCollection> FDefaultSchemas;
    std::unique_ptr<TvqMetadataQualifiedNamesList> FCustomAggregateFunctions;
    std::unique_ptr<TvqMetadataObjectNotificationEvent> FObjectAdded;
    std::unique_ptr<TvqMetadataObjectNotificationEvent> FObjectRemoving;
};
