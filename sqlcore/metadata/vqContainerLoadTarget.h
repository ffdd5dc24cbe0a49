// TvqContainerLoadTarget: the loaders' records written into a metadata container — objects become
// TvqMetadataTable/View/Procedure/Synonym with identifiers of the context, relations go to the
// objects' relation lists.
#pragma once

#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <vector>

namespace dac {
class Connection;
}
class TastContextBase;
class TvqMetadataContainer;
class TvqMetadataObject;

class TvqContainerLoadTarget : public TvqMetadataLoadTarget
{
public:
    // CaseSensitive: the identifiers' case flag (the server's identifier rule).
    // Connection: the connection the load runs on, for a container that loads all fields offline.
    TvqContainerLoadTarget(TvqMetadataContainer *Container, TastContextBase *Context, bool CaseSensitive,
                           dac::Connection *Connection = nullptr);

    QStringList DefaultDatabaseName() const override;
    void SetDefaultDatabaseName(const QStringList &name) override;
    QStringList DefaultSchemas() const override;
    void SetDefaultSchemas(const QStringList &schemas) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    bool AbortRequested() const override;
    void ObjectsFetched() override;
    bool AddObject(TvqLoadedObject object, const TvqMetadataFilter *filter) override;
    int FindObject(const QStringList &database, const QString &schema, const QString &name) const override;
    void AddRelation(int object, TvqLoadedRelation relation) override;
    // Inverted relations are a setting of the loading code, not of the container.
    bool LoadInvertedRelations() const override { return FInverted; }
    void SetLoadInvertedRelations(bool Value) { FInverted = Value; }

private:
    TvqMetadataContainer *FContainer;
    TastContextBase *FContext;
    bool FCaseSensitive;
    dac::Connection *FConnection;
    bool FInverted = false;
    mutable std::vector<TvqMetadataObject *> FHandles;
};
