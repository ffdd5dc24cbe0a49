/*
 * Keeps the data of one database object consistent. The link, database, schema and name parts are
 * changed through setters, which rebuild the derived full name and, once a container holds the
 * object, refresh that container's index. Fields are loaded by one shared routine that raises the
 * container's events and reads either the parsed expression or the metadata provider; the provider
 * step is left to the table, view, procedure and synonym kinds. A synonym passes fields and
 * relations on to the object it refers to, looked up through the container at each call.
 */
#include "sqlcore/metadata/vqMetadataObject.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataContextOps.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"

using namespace vqnames;

// Name parts and lists are created here, so their accessors have an object to return from the
// start; the expression tree stays null until an expression is set. The container is recorded but
// the object is not filed in it, which is why later changes ask Holds first.
TvqMetadataObject::TvqMetadataObject(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataBase(Owner, Context), FDBLink(NewName(Context)), FDatabase(NewName(Context)),
      FSchema(NewIdentifier(Context)), FName(NewIdentifier(Context)), FFullName(NewName(Context)),
      FAltNameId(NewIdentifier(Context)), FFields(std::make_unique<TvqMetadataFieldsList>(this, Context)),
      FRelations(std::make_unique<TvqMetadataRelationsList>(this, Context))
{
    // A null owner gives a free-standing object without a container. Any other owner must be a
    // container, or the constructor throws and no object comes into being.
    if (Owner) {
        FContainer = dynamic_cast<TvqMetadataContainer *>(Owner);
        if (!FContainer)
            throw EConvertError(
                QStringLiteral("Invalid class typecast: the owner of a metadata object must be "
                               "a metadata container"));
    }
}

void TvqMetadataObject::AttachTo(TvqMetadataContainer *Container)
{
    // The three back references have to name the same container: FContainer serves the typed
    // lookups of this class, the other two belong to the base. Index position and buckets are not
    // touched here.
    FContainer = Container;
    FOwner = Container;
    SetParent(Container);
}

TvqMetadataObject::~TvqMetadataObject()
{
    // Freed in the order the model frees them: alternate name, expression, relations, fields, names.
    FAltNameId.reset();
    // Left to the language, these members would go in reverse order of declaration: relations,
    // fields, alternate name, expression. The explicit resets impose the opposite order for them
    // as far as possible before the names follow implicitly after the body.
    FExpressionSource.reset();
    FRelations.reset();
    FFields.reset();
}

void TvqMetadataObject::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqMetadataObject *>(Source);
    // A null source, or one that is no metadata object, ends up here and is left to the base
    // class.
    if (!source) {
        TvqMetadataBase::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // The bracket lives until the method returns, so the base copy, names, fields and relations
    // all fall inside one update.
    TvqUpdateBracket bracket(this);
    TvqMetadataBase::Assign(Source);
    AssignName(FDBLink.get(), source->FDBLink.get());
    AssignName(FDatabase.get(), source->FDatabase.get());
    AssignIdentifier(FSchema.get(), source->FSchema.get());
    AssignIdentifier(FName.get(), source->FName.get());
    // The full name is derived, so it is rebuilt from the copied parts instead of being copied. If
    // a container holds this object, the same call refreshes its name index.
    UpdateFullName();
    FExpression = source->FExpression;
    // Text and tree are copied side by side without parsing again. The tree is cloned because each
    // object owns its own, and into FContext because the source may belong to another context.
    FExpressionSource =
        source->FExpressionSource ? CloneNode(source->FExpressionSource.get(), FContext) : nullptr;
    FSystem = source->FSystem;
    FVisible = source->FVisible;
    AssignIdentifier(FAltNameId.get(), source->FAltNameId.get());
    FShortDescription = source->FShortDescription;
    FLongDescription = source->FLongDescription;
    // These accessors are virtual: a synonym as source hands over the lists of the object it
    // refers to, if that is found.
    SetFields(source->GetFields());
    SetRelations(source->GetRelations());
    Changed();
}

void TvqMetadataObject::SetDBLink(const TSQLQualifiedName *Value)
{
    // The object's own link may be passed back after being edited in place through DBLink(). The
    // copy onto itself is then skipped, while the full name and the index still catch up. The
    // database, schema and name setters work the same way.
    if (Value != FDBLink.get())
        AssignName(FDBLink.get(), Value);
    UpdateFullName();
    Changed();
}

void TvqMetadataObject::SetDatabase(const TSQLQualifiedName *Value)
{
    if (Value != FDatabase.get())
        AssignName(FDatabase.get(), Value);
    UpdateFullName();
    Changed();
}

void TvqMetadataObject::SetSchema(const TastTokenIdentifier *Value)
{
    // A null Value clears the schema, and the rebuilt full name then has no schema part.
    if (Value != FSchema.get())
        AssignIdentifier(FSchema.get(), Value);
    UpdateFullName();
    Changed();
}

void TvqMetadataObject::SetName(const TastTokenIdentifier *Value)
{
    if (Value != FName.get())
        AssignIdentifier(FName.get(), Value);
    UpdateFullName();
    Changed();
}

// Rebuilds FFullName from left to right: database parts, schema, name, then the link. Database db,
// schema dbo and name Orders give the parts db, dbo, Orders; with an empty schema they are db,
// Orders. Changed is not called here; the setters and Assign do that afterwards.
void TvqMetadataObject::UpdateFullName()
{
    ClearName(FFullName.get());
    AssignName(FFullName.get(), FDatabase.get());
    // Drops a link that may have come along with the database name, so that FDBLink alone decides
    // the link of the full name. The qualifier is needed because the member SetDBLink hides the
    // free function.
    vqnames::SetDBLink(FFullName.get(), nullptr);
    if (!IsEmpty(FSchema.get()))
        AppendPartCopy(FFullName.get(), FSchema.get());
    AppendPartCopy(FFullName.get(), FName.get());
    if (PartCount(FDBLink.get()) > 0)
        vqnames::SetDBLink(FFullName.get(), FDBLink.get());
    // An object not yet filed changes no structure of its container (filing it marks the change).
    if (FContainer && FContainer->Holds(this)) {
        // Must follow the rebuild above, so that the container sees the new name when it files the
        // object again.
        FContainer->ReindexName(this);
        FContainer->MarkStructureChanged();
    }
}

void TvqMetadataObject::SetExpression(const QString &Text)
{
    if (Text == FExpression)
        return;
    if (Text.isEmpty()) {
        // Text and tree are cleared together. The object is then no longer virtual, and a later
        // load turns to the provider.
        FExpression.clear();
        FExpressionSource.reset();
        return;
    }
    // Parsed into a local first, because ParseFromObject raises on bad text and the old text and
    // tree must stay paired. Without a syntax provider the result is null: the text is kept, but
    // IsVirtualObject is false.
    auto parsed = ParseFromObject(FContext, Text);
    FExpression = Text;
    FExpressionSource = std::move(parsed);
}

void TvqMetadataObject::SetSystem(bool Value)
{
    SetValue(this, FSystem, Value);
}

void TvqMetadataObject::SetVisible(bool Value)
{
    SetValue(this, FVisible, Value);
}

QString TvqMetadataObject::GetAltName() const
{
    return Text(FAltNameId.get());
}

bool TvqMetadataObject::GetAltNameCaseSensitive() const
{
    return CaseSensitive(FAltNameId.get());
}

void TvqMetadataObject::SetAltName(const QString &Text)
{
    // The parameter Text hides the free function of that name, so the current value is read
    // through GetAltName.
    if (Text == GetAltName())
        return;
    // SetRaw writes text and case flag together, so the present flag is handed back to keep it.
    SetRaw(FAltNameId.get(), Text, GetAltNameCaseSensitive());
    if (FContainer && FContainer->Holds(this)) {
        FContainer->ReindexAltName(this);
        FContainer->MarkStructureChanged();
    }
    Changed();
}

void TvqMetadataObject::SetAltNameCaseSensitive(bool Flag)
{
    if (Flag == GetAltNameCaseSensitive())
        return;
    FAltNameId->SetCaseSensitive(Flag);
    // A change of the flag alone refiles the object just as a change of the text does.
    if (FContainer && FContainer->Holds(this)) {
        FContainer->ReindexAltName(this);
        FContainer->MarkStructureChanged();
    }
    Changed();
}

void TvqMetadataObject::SetShortDescription(const QString &Value)
{
    SetValue(this, FShortDescription, Value);
}

void TvqMetadataObject::SetLongDescription(const QString &Value)
{
    SetValue(this, FLongDescription, Value);
}

QString TvqMetadataObject::GetNameStr() const
{
    return NameStr(FFullName.get());
}

QString TvqMetadataObject::GetShortName() const
{
    return Text(FName.get());
}

bool TvqMetadataObject::MatchesFullName(const TSQLQualifiedName *Name) const
{
    // What counts as the same name is decided by the context; without a context nothing matches.
    return FContext && FContext->SameNames(Name, FFullName.get());
}

bool TvqMetadataObject::MatchesNameParts(const TastTokenIdentifier *Name, const TastTokenIdentifier *Schema,
                                         const TSQLQualifiedName *Database) const
{
    // All three parts must agree. The DB link is not among the things compared here.
    return FContext && FContext->SameIdentifiers(Name, FName.get()) &&
           FContext->SameIdentifiers(Schema, FSchema.get()) && FContext->SameNames(Database, FDatabase.get());
}

TvqMetadataFieldsList *TvqMetadataObject::GetFields() const
{
    return FFields.get();
}

void TvqMetadataObject::SetFields(const TvqMetadataFieldsList *List)
{
    if (List != FFields.get())
        FFields->Assign(List);
}

TvqMetadataRelationsList *TvqMetadataObject::GetRelations() const
{
    return FRelations.get();
}

void TvqMetadataObject::SetRelations(const TvqMetadataRelationsList *List)
{
    if (List != FRelations.get())
        FRelations->Assign(List);
}

void TvqMetadataObject::LoadFields(dac::Connection *Connection)
{
    InternalLoadFields(Connection, false);
}

void TvqMetadataObject::ForceLoadFields(dac::Connection *Connection)
{
    InternalLoadFields(Connection, true);
}

void TvqMetadataObject::InternalLoadFields(dac::Connection *Connection, bool Force)
{
    // Fields that are already loaded are not read again, even with Force. GetFields is virtual, so
    // a synonym tests the list of the object it refers to.
    if (GetFields()->Loaded())
        return;
    TvqUpdateBracket bracket(this);
    // Both events are raised for each load that gets past the check above, even if working offline
    // then keeps the provider from being asked.
    if (FContainer && FContainer->OnObjectMetadataLoading)
        FContainer->OnObjectMetadataLoading(FContainer, this);
    if (IsVirtualObject()) {
        // The fields of a virtual object come from its parsed expression, so neither WorkOffline
        // nor Force matters on this branch.
        vqctx::LoadVirtualObjectFields(FExpressionSource.get(), Connection, FFields.get());
        // Runs backwards so that a deletion does not shift fields still to be visited. With four
        // fields, deleting index 2 moves the last one from 3 to 2, and it has been checked
        // already.
        for (int i = FFields->GetCount() - 1; i >= 0; --i)
            if (FFields->GetField(i)->IsVirtualCalculatedField())
                FFields->Delete(i);
    } else if (vqctx::HasSyntaxProvider(FContext) && vqctx::HasMetadataProvider(FContext)) {
        // A caller may pass null, meaning the connection of the context's metadata provider.
        if (!Connection)
            Connection = vqctx::MetadataProviderConnection(FContext);
        // The provider is asked if the container is not offline, if there is no container at all,
        // or if the load is forced.
        if (!(FContainer && FContainer->WorkOffline()) || Force)
            LoadFieldsFromProvider(Connection);
    }
    // Reached only if nothing above threw; a failed load raises the first event without this one.
    if (FContainer && FContainer->OnObjectMetadataLoaded)
        FContainer->OnObjectMetadataLoaded(FContainer, this);
}

QString TvqMetadataObject::GetQueryToLoadFields(const QString &FieldName) const
{
    return vqctx::GetQueryToLoadFields(FContext, vqctx::FieldsQueryKind::Object, FieldName,
                                       NameStrNoAltNames(FFullName.get()));
}

std::unique_ptr<TSQLQualifiedName>
TvqMetadataObject::BuildQualifiedName(bool WithDatabase, bool WithSchema, bool WithName,
                                      TvqObjectPrefixSkipping PrefixSkipping) const
{
    auto result = NewName(FContext);
    // A linked object keeps its database and schema whatever skipping is asked for, since the
    // container's defaults are consulted only for names without a link.
    const bool noLink = PartCount(FDBLink.get()) == 0;
    // Starts as true so that an absent or unrequested database does not stand in the way of
    // skipping the schema below.
    bool databaseSkipped = true;
    if (WithDatabase && PartCount(FDatabase.get()) > 0) {
        databaseSkipped = false;
        // With defaults db and dbo, db.dbo.Orders becomes Orders under opsSkipAll and dbo.Orders
        // under opsSkipDatabase. Without a container or context there is no default to compare
        // with, and the database stays.
        if (noLink && (PrefixSkipping == opsSkipAll || PrefixSkipping == opsSkipDatabase))
            databaseSkipped = FContainer && FContext &&
                              FContext->SameNames(FDatabase.get(), FContainer->DefaultDatabaseName());
        if (!databaseSkipped)
            AssignName(result.get(), FDatabase.get());
        vqnames::SetDBLink(result.get(), nullptr);
    }
    if (WithSchema && !IsEmpty(FSchema.get())) {
        // The schema may go only if no database part was written before it. For db2.dbo.Orders
        // with default database db, dropping dbo would leave db2.Orders, where db2 would stand in
        // the schema's place.
        const bool skip = noLink && PrefixSkipping == opsSkipAll && databaseSkipped && FContainer &&
                          SchemasContain(FContainer->DefaultSchemas(), FSchema.get());
        if (!skip)
            AppendPartCopy(result.get(), FSchema.get());
    }
    if (WithName)
        AppendPartCopy(result.get(), FName.get());
    // The link is added last and only along with the database; asking for schema and name alone
    // leaves it out.
    if (WithDatabase && !noLink)
        vqnames::SetDBLink(result.get(), FDBLink.get());
    return result;
}

QString TvqMetadataObject::GetQualifiedNameSQL(bool WithDatabase, bool WithSchema, bool WithName,
                                               TSQLBuilder *Builder) const
{
    // Builder is dereferenced for its skipping mode, so it must not be null.
    auto name = BuildQualifiedName(WithDatabase, WithSchema, WithName, Builder->ObjectPrefixSkipping());
    return NameSQL(name.get(), Builder);
}

std::vector<TvqMetadataRelation *> TvqMetadataObject::GetForeignKeyRelations() const
{
    std::vector<TvqMetadataRelation *> result;
    if (!FContainer)
        return result;
    for (TvqMetadataRelation *r : FContainer->GetRelationsList()) {
        const TvqMetadataObject *key = r->GetKeyObject();
        const TvqMetadataObject *child = FContainer->FindObject(r->ChildFullName());
        // IsForeignKey tells which end refers to the other: if set, the key object is the
        // referencing side, otherwise the child is. Key object Orders with child Customers and the
        // flag set is thus a foreign key of Orders, as is key object Customers with child Orders
        // and the flag clear.
        if ((r->IsForeignKey() && key == this && child) || (!r->IsForeignKey() && child == this))
            result.push_back(r);
    }
    return result;
}

std::vector<TvqMetadataRelation *> TvqMetadataObject::GetReferencingRelations() const
{
    std::vector<TvqMetadataRelation *> result;
    if (!FContainer)
        return result;
    for (TvqMetadataRelation *r : FContainer->GetRelationsList()) {
        const TvqMetadataObject *key = r->GetKeyObject();
        const TvqMetadataObject *child = FContainer->FindObject(r->ChildFullName());
        // The mirror image of the test in GetForeignKeyRelations. A relation that joins an object
        // to itself satisfies both tests and appears in both results.
        if ((r->IsForeignKey() && child == this) || (!r->IsForeignKey() && key == this && child))
            result.push_back(r);
    }
    return result;
}

// Tables

std::unique_ptr<TvqMetadataBase> TvqMetadataTable::NewInstance(TvqUpdatablePersistent *Owner,
                                                               TastContextBase *Context) const
{
    // The inherited constructor applies, so a non-null Owner that is no container makes this
    // throw.
    return std::make_unique<TvqMetadataTable>(Owner, Context);
}

void TvqMetadataTable::LoadFieldsFromProvider(dac::Connection *Connection)
{
    vqctx::LoadTableFields(Context(), Connection, this);
}

QString TvqMetadataTable::GetQueryToLoadFields(const QString &FieldName) const
{
    return vqctx::GetQueryToLoadFields(Context(), vqctx::FieldsQueryKind::Table, FieldName,
                                       NameStrNoAltNames(FullName()));
}

// Views

std::unique_ptr<TvqMetadataBase> TvqMetadataView::NewInstance(TvqUpdatablePersistent *Owner,
                                                              TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataView>(Owner, Context);
}

void TvqMetadataView::LoadFieldsFromProvider(dac::Connection *Connection)
{
    vqctx::LoadViewFields(Context(), Connection, this);
}

QString TvqMetadataView::GetQueryToLoadFields(const QString &FieldName) const
{
    return vqctx::GetQueryToLoadFields(Context(), vqctx::FieldsQueryKind::View, FieldName,
                                       NameStrNoAltNames(FullName()));
}

// Procedures

TvqMetadataProcedure::TvqMetadataProcedure(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataObject(Owner, Context),
      FParameters(std::make_unique<TvqMetadataParametersList>(this, Context))
{
}

TvqMetadataProcedure::~TvqMetadataProcedure() = default;

std::unique_ptr<TvqMetadataBase> TvqMetadataProcedure::NewInstance(TvqUpdatablePersistent *Owner,
                                                                   TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataProcedure>(Owner, Context);
}

void TvqMetadataProcedure::Assign(const TPersistent *Source)
{
    TvqUpdateBracket bracket(this);
    TvqMetadataObject::Assign(Source);
    // A source of another kind has no parameters to give, and the present ones are then left
    // alone.
    if (const auto *source = dynamic_cast<const TvqMetadataProcedure *>(Source))
        SetParameters(source->Parameters());
}

void TvqMetadataProcedure::SetParameters(const TvqMetadataParametersList *List)
{
    if (List != FParameters.get())
        FParameters->Assign(List);
}

void TvqMetadataProcedure::LoadFieldsFromProvider(dac::Connection *Connection)
{
    vqctx::LoadProcedureMetadata(Context(), Connection, this);
}

QString TvqMetadataProcedure::ArgumentsText() const
{
    if (!FParameters->Loaded())
        return QString();
    // Three loaded parameters give "null,null,null". A loaded but empty list gives an empty text,
    // the same as a list not yet loaded.
    QStringList args;
    for (int i = 0; i < FParameters->GetCount(); ++i)
        args << QStringLiteral("null");
    return args.join(QLatin1Char(','));
}

QString TvqMetadataProcedure::GetQueryToLoadFields(const QString &FieldName) const
{
    return vqctx::GetQueryToLoadFields(Context(), vqctx::FieldsQueryKind::Procedure, FieldName,
                                       NameStrNoAltNames(FullName()), ArgumentsText());
}

// Synonyms

TvqMetadataSynonym::TvqMetadataSynonym(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataObject(Owner, Context), FRefDatabase(NewName(Context)), FRefSchema(NewIdentifier(Context)),
      FRefName(NewIdentifier(Context))
{
}

// Defined here because the header only declares the name and identifier types, while unique_ptr
// needs them complete to delete them.
TvqMetadataSynonym::~TvqMetadataSynonym() = default;

std::unique_ptr<TvqMetadataBase> TvqMetadataSynonym::NewInstance(TvqUpdatablePersistent *Owner,
                                                                 TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataSynonym>(Owner, Context);
}

void TvqMetadataSynonym::Assign(const TPersistent *Source)
{
    TvqUpdateBracket bracket(this);
    TvqMetadataObject::Assign(Source);
    if (const auto *source = dynamic_cast<const TvqMetadataSynonym *>(Source)) {
        AssignName(FRefDatabase.get(), source->FRefDatabase.get());
        AssignIdentifier(FRefSchema.get(), source->FRefSchema.get());
        AssignIdentifier(FRefName.get(), source->FRefName.get());
        Changed();
    }
}

void TvqMetadataSynonym::SetRefDatabase(const TSQLQualifiedName *Value)
{
    if (Value != FRefDatabase.get())
        AssignName(FRefDatabase.get(), Value);
    // The reference is no part of the synonym's own name, so neither the full name nor the index
    // is updated. The new target takes effect at the next lookup.
    Changed();
}

void TvqMetadataSynonym::SetRefSchema(const TastTokenIdentifier *Value)
{
    if (Value != FRefSchema.get())
        AssignIdentifier(FRefSchema.get(), Value);
    Changed();
}

void TvqMetadataSynonym::SetRefName(const TastTokenIdentifier *Value)
{
    if (Value != FRefName.get())
        AssignIdentifier(FRefName.get(), Value);
    Changed();
}

TvqMetadataObject *TvqMetadataSynonym::GetReferencedObject() const
{
    // Resolved anew at each call and never stored, so there is no pointer to keep up to date when
    // objects come and go. Without a name or a container there is nothing to look up.
    if (IsEmpty(FRefName.get()) || !Container())
        return nullptr;
    TvqMetadataObject *object =
        Container()->FindAnyObjectByNameParts(FRefName.get(), FRefSchema.get(), FRefDatabase.get());
    // A synonym that names itself would make every accessor recurse.
    return object == this ? nullptr : object;
}

TvqMetadataFieldsList *TvqMetadataSynonym::GetFields() const
{
    if (TvqMetadataObject *ref = GetReferencedObject())
        return ref->GetFields();
    // An unresolved reference falls back to the synonym's own list.
    return TvqMetadataObject::GetFields();
}

void TvqMetadataSynonym::SetFields(const TvqMetadataFieldsList *List)
{
    // Writing through a synonym changes the object it refers to; the synonym's own list is left as
    // it was.
    if (TvqMetadataObject *ref = GetReferencedObject())
        ref->SetFields(List);
    else
        TvqMetadataObject::SetFields(List);
}

TvqMetadataRelationsList *TvqMetadataSynonym::GetRelations() const
{
    if (TvqMetadataObject *ref = GetReferencedObject())
        return ref->GetRelations();
    return TvqMetadataObject::GetRelations();
}

void TvqMetadataSynonym::SetRelations(const TvqMetadataRelationsList *List)
{
    if (TvqMetadataObject *ref = GetReferencedObject())
        ref->SetRelations(List);
    else
        TvqMetadataObject::SetRelations(List);
}

void TvqMetadataSynonym::LoadFieldsFromProvider(dac::Connection *Connection)
{
    // InternalLoadFields has already settled the offline question, so the referenced object is
    // loaded by force. It gets null instead of Connection and so uses its own context's provider
    // connection if it needs one.
    if (TvqMetadataObject *ref = GetReferencedObject())
        ref->ForceLoadFields(nullptr);
    else
        vqctx::LoadSynonymFields(Context(), Connection, this);
}

QString TvqMetadataSynonym::GetQueryToLoadFields(const QString &FieldName) const
{
    // Asks with the synonym's own full name, not with the name it refers to.
    return vqctx::GetQueryToLoadFields(Context(), vqctx::FieldsQueryKind::Synonym, FieldName,
                                       NameStrNoAltNames(FullName()));
}
