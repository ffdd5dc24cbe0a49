/*
 * Stores loaded objects and relations in a metadata container, turning plain strings into names
 * and identifiers under one case rule fixed at construction. An object is filtered, built in full
 * and only then handed to the container. Relations take two steps: FindObject returns a handle for
 * an object already stored, and AddRelation uses that handle to reach its relation list. Handles
 * are positions in a list of plain pointers, so the objects have to stay in the container while
 * handles are in use.
 */
#include "sqlcore/metadata/vqContainerLoadTarget.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"
#include "sqlcore/metadata/vqMetadataLoadFilter.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"

namespace {

// An empty list gives a name with no parts, not a null pointer, so callers can pass the result on
// without a check.
std::unique_ptr<TSQLQualifiedName> MakeName(TastContextBase *context, const QStringList &parts, bool cs)
{
    auto name = std::make_unique<TSQLQualifiedName>(context);
    for (const QString &part : parts)
        name->AppendName(part, cs);
    return name;
}

QStringList PartsOf(const TSQLQualifiedName *name)
{
    QStringList parts;
    if (name == nullptr)
        return parts;
    // Parts are stored rightmost first.
    for (int i = name->GetCount() - 1; i >= 0; --i)
        parts.append(name->GetItem(i)->Text());
    return parts;
}

std::unique_ptr<TastTokenIdentifier> MakeIdentifier(TastContextBase *context, const QString &text, bool cs)
{
    return TastTokenIdentifier::CreateWithName(context, text, cs);
}

} // namespace

TvqContainerLoadTarget::TvqContainerLoadTarget(TvqMetadataContainer *Container, TastContextBase *Context,
                                               bool CaseSensitive, dac::Connection *Connection)
    : FContainer(Container), FContext(Context), FCaseSensitive(CaseSensitive), FConnection(Connection)
{
}

// Offline work cannot ask the server for fields later, so they are fetched now, while the
// connection is at hand. A failure is logged and not raised, which keeps the objects already
// loaded.
void TvqContainerLoadTarget::ObjectsFetched()
{
    if (!FContainer->WorkOffline())
        return;
    try {
        FContainer->LoadAllFields(FConnection);
    } catch (const std::exception &e) {
        qCInfo(lcMetadataLoad) << "fields for offline work not loaded:" << LoggableFailure(e);
    }
}

QStringList TvqContainerLoadTarget::DefaultDatabaseName() const
{
    return PartsOf(FContainer->DefaultDatabaseName());
}

void TvqContainerLoadTarget::SetDefaultDatabaseName(const QStringList &name)
{
    auto made = MakeName(FContext, name, FCaseSensitive);
    // The name belongs to this method and is freed on return, so the pointer passed here is good
    // only for the duration of the call.
    FContainer->SetDefaultDatabaseName(made.get());
}

QStringList TvqContainerLoadTarget::DefaultSchemas() const
{
    QStringList schemas;
    TSQLIdentifiersCollection *collection = FContainer->DefaultSchemas();
    for (int i = 0; collection != nullptr && i < collection->GetCount(); ++i)
        schemas.append(collection->GetItem(i)->Text());
    return schemas;
}

// Adds to the container's collection without clearing it first, and does nothing if there is no
// collection.
void TvqContainerLoadTarget::SetDefaultSchemas(const QStringList &schemas)
{
    TSQLIdentifiersCollection *collection = FContainer->DefaultSchemas();
    if (collection == nullptr)
        return;
    for (const QString &schema : schemas) {
        // The cast relies on this collection creating its items as TastTokenIdentifier.
        auto *item = static_cast<TastTokenIdentifier *>(collection->AddItem());
        item->SetText(schema);
        item->SetCaseSensitive(FCaseSensitive);
    }
}

void TvqContainerLoadTarget::BeginUpdate()
{
    FContainer->BeginUpdate();
}

void TvqContainerLoadTarget::EndUpdate()
{
    FContainer->EndUpdate();
}

// Only reports the container's state; the loading code has to ask and stop by itself.
bool TvqContainerLoadTarget::AbortRequested() const
{
    return FContainer->Aborted();
}

// Returns true only if the object was stored. A rejection by the filter and the kind None both
// give false and leave the container unchanged.
bool TvqContainerLoadTarget::AddObject(TvqLoadedObject object, const TvqMetadataFilter *filter)
{
    if (!FilterAcceptsObject(filter, object.Kind, object.Schema, object.Name))
        return false;
    std::unique_ptr<TvqMetadataObject> made;
    switch (object.Kind) {
    case TvqObjectKind::Table:
        made = std::make_unique<TvqMetadataTable>(FContainer, FContext);
        break;
    case TvqObjectKind::View:
        made = std::make_unique<TvqMetadataView>(FContainer, FContext);
        break;
    case TvqObjectKind::Procedure:
        made = std::make_unique<TvqMetadataProcedure>(FContainer, FContext);
        break;
    case TvqObjectKind::Synonym:
        made = std::make_unique<TvqMetadataSynonym>(FContainer, FContext);
        break;
    case TvqObjectKind::None:
        return false;
    }
    // The object is completed before the container sees it, so it is never stored there half
    // named.
    made->BeginUpdate();
    made->SetDatabase(MakeName(FContext, object.Database, FCaseSensitive).get());
    // An empty schema is left unset instead of becoming an identifier with no text; the synonym's
    // target schema below is treated alike.
    if (!object.Schema.isEmpty())
        made->SetSchema(MakeIdentifier(FContext, object.Schema, FCaseSensitive).get());
    made->SetName(MakeIdentifier(FContext, object.Name, FCaseSensitive).get());
    made->SetSystem(object.System);
    made->SetShortDescription(object.ShortDescription);
    made->SetLongDescription(object.LongDescription);
    if (object.Kind == TvqObjectKind::Synonym) {
        auto *synonym = static_cast<TvqMetadataSynonym *>(made.get());
        synonym->SetRefDatabase(MakeName(FContext, object.RefDatabase, FCaseSensitive).get());
        if (!object.RefSchema.isEmpty())
            synonym->SetRefSchema(MakeIdentifier(FContext, object.RefSchema, FCaseSensitive).get());
        synonym->SetRefName(MakeIdentifier(FContext, object.RefName, FCaseSensitive).get());
    }
    // Has to follow the database, schema and name setters, since the full name is put together
    // from them.
    made->UpdateFullName();
    made->EndUpdate();
    // Kept because made is empty after the move, while the object is still needed to set its
    // visibility.
    TvqMetadataObject *raw = made.get();
    FContainer->AddObject(std::move(made));
    // Visibility is decided once the object is stored. If that raises, the object stays with the
    // visibility it had and still counts as added.
    try {
        raw->SetVisible(FContainer->IsMetadataObjectVisible(raw));
    } catch (const std::exception &e) {
        qCInfo(lcMetadataLoad) << "visibility of" << object.Name << "not decided:" << LoggableFailure(e);
    }
    return true;
}

// Returns a handle for AddRelation, or -1 if nothing matches. Each successful call appends an
// entry, so finding the same object twice gives two different handles that both work.
int TvqContainerLoadTarget::FindObject(const QStringList &database, const QString &schema,
                                       const QString &name) const
{
    auto n = MakeIdentifier(FContext, name, FCaseSensitive);
    auto s = MakeIdentifier(FContext, schema, FCaseSensitive);
    auto d = MakeName(FContext, database, FCaseSensitive);
    TvqMetadataObject *found = FContainer->FindAnyObjectByNameParts(n.get(), s.get(), d.get());
    if (found == nullptr)
        return -1;
    FHandles.push_back(found);
    return int(FHandles.size()) - 1;
}

void TvqContainerLoadTarget::AddRelation(int object, TvqLoadedRelation relation)
{
    // Converted to size_t, a handle of -1 becomes a huge index and at() raises std::out_of_range,
    // so callers have to check the result of FindObject first.
    TvqMetadataObject *owner = FHandles.at(size_t(object));
    TvqMetadataRelationsList *relations = owner->Relations();
    if (relations == nullptr)
        return;
    TvqMetadataRelation *made = relations->AddRelation();
    made->BeginUpdate();
    made->SetIsForeignKey(relation.IsForeignKey);
    made->SetChildDatabase(MakeName(FContext, relation.ChildDatabase, FCaseSensitive).get());
    if (!relation.ChildSchema.isEmpty())
        made->SetChildSchema(MakeIdentifier(FContext, relation.ChildSchema, FCaseSensitive).get());
    made->SetChildName(MakeIdentifier(FContext, relation.ChildName, FCaseSensitive).get());
    // An empty field name still adds an entry, as a name with no parts. Key and child fields
    // correspond by position, so skipping one would shift the pairs after it.
    for (const QString &field : relation.KeyFields)
        made->KeyFields()->Add(
            MakeName(FContext, field.isEmpty() ? QStringList() : QStringList{field}, FCaseSensitive).get());
    for (const QString &field : relation.ChildFields)
        made->ChildFields()->Add(
            MakeName(FContext, field.isEmpty() ? QStringList() : QStringList{field}, FCaseSensitive).get());
    made->EndUpdate();
    // A relation met again replaces the earlier copy.
    const int last = relations->Count() - 1;
    // The new relation is last and has to be complete, as the lookup compares its fields. With the
    // new one at position 2 and an equal one at 0, the lookup gives 0, which matches i, and the
    // older one goes.
    for (int i = 0; i < last; ++i) {
        TvqMetadataRelation *earlier = relations->GetRelation(i);
        if (relations->IndexOfRelation(made->KeyFields(), made->ChildSchema(), made->ChildName(),
                                       made->ChildFields(), made->ChildDatabase()) == i &&
            earlier != made) {
            relations->Delete(i);
            // Deleting shifts the later positions down, so neither i nor last can be used any
            // further.
            break;
        }
    }
}
