/*
 * Writes a database object's name, lists its parts and keeps its tie to the FROM source it refers
 * to. A bound name asks its source through a table of functions, which must be installed before
 * the first such name is written; an unbound name works from its own parts. Most methods therefore
 * turn on whether a source is set, while BuildObjectNameSQL decides which default database and
 * schema parts may be left out.
 */
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astNameSource.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"

namespace {
TastNameSourceOps GNameSourceOps;

[[noreturn]] void NoSourceSupport()
{
    throw Exception(QStringLiteral("A bound name needs the FROM clause classes, which are not linked in"));
}

const TastNameSourceOps &Ops()
{
    // OwnsName stands for the whole table: the other members are called without a test, so whoever
    // installs the table must fill them all.
    if (!GNameSourceOps.OwnsName)
        NoSourceSupport();
    return GNameSourceOps;
}
} // namespace

void astSetNameSourceOps(const TastNameSourceOps &Ops)
{
    GNameSourceOps = Ops;
}

const TastNameSourceOps &astNameSourceOps()
{
    return GNameSourceOps;
}

void TSQLDatabaseObject::Assign(const TPersistent *Source)
{
    TSQLQualifiedName::Assign(Source);
    // The copy refers to the same source as the original; a Source of another class leaves the
    // present binding alone.
    if (const auto *Src = dynamic_cast<const TSQLDatabaseObject *>(Source))
        FSource = Src->FSource;
}

bool TSQLDatabaseObject::IsSourcesOwnName() const
{
    TSQLFromSource *Src = Source();
    return Src && Ops().OwnsName(Src, this);
}

void TSQLDatabaseObject::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (TSQLFromSource *Src = Source()) {
        // The result is ignored here, unlike in BuildNameSQL: the suffix follows whatever the
        // source wrote.
        Ops().BuildReference(Src, Builder, Format);
        Ops().BuildReferenceSuffix(Src, Builder, Format);
        return;
    }
    BuildFullSQL(Builder, Format);
}

void TSQLDatabaseObject::BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (TSQLFromSource *Src = Source(); Src && Ops().BuildReference(Src, Builder, Format))
        return;
    BuildObjectNameSQL(Builder, Format);
}

namespace {
// Writes parts [From, To] of Name (item indexes, leftmost = highest) joined by plain dots.
void WriteParts(TSQLQualifiedName &Name, int From, int To, TSQLBuilder *Builder,
                TSQLBuilderSelectFormat *Format)
{
    // Item 0 is the object, so the index runs down. For D.S.T, From 2 and To 1 give D.S with no
    // dot at the end.
    for (int I = From; I >= To; --I) {
        TastNode::BuildChildSQL(Name.GetItem(I), Builder, Format, false);
        if (I > To)
            Builder->WriteSymbol(QStringLiteral("."));
    }
}
} // namespace

void TSQLDatabaseObject::BuildObjectNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TastContextBase *Ctx = Context();
    const TvqObjectPrefixSkipping Skip = Builder->ObjectPrefixSkipping();
    // Asked only where a separator is written: most names are of one part.
    const auto Sep = [Ctx] {
        return Ctx && Ctx->HasSyntaxProvider() ? Ctx->GetNameSeparator() : QStringLiteral(".");
    };

    // 1. A bound source with a metadata object: the metadata object names itself.
    if (TSQLFromSource *Src = Source(); Ctx && Ctx->HasMetadataContainer() && Src) {
        std::unique_ptr<TSQLQualifiedName> MetaName = Ops().MetadataName(Src, Skip);
        if (MetaName) {
            std::unique_ptr<TastToken> ObjectPart = MetaName->ExtractLastPart();
            // A separator only after written parts: a name whose remainder is just a DB link must
            // not start with one.
            if (MetaName->GetCount() > 0) {
                MetaName->BuildNameSQL(Builder, Format);
                Builder->WriteSymbol(Sep());
            }
            BuildChildSQL(ObjectPart.get(), Builder, Format, false);
            if (!IsEmptyQualifiedName(MetaName.get()) && MetaName->DBLink)
                MetaName->BuildDBLinkSQL(Builder, Format);
            return;
        }
    }

    // 2. A name with a prefix the dialect can have: database and schema parts may be skipped.
    const int Count = GetCount();
    if (Ctx && Ctx->HasMetadataContainer() && Ctx->HasSyntaxProvider() && Count > 0) {
        const bool Schemas = Ctx->SupportsSchemas();
        const bool Databases = Ctx->SupportsMultipleDatabases();
        const int PrefixLimit = (Schemas && Databases) ? 2 : ((Schemas || Databases) ? 1 : -1);
        // The name must have more parts than there are prefix levels. With schemas and databases
        // the limit is 2, so D.S.T (3 parts) is handled here, while S.T (2 parts) goes to step 3
        // and is written in full.
        if (PrefixLimit > 0 && Count > PrefixLimit) {
            const int SchemaIndex = Schemas ? 1 : -1;   // item index of the schema part
            const int DatabaseTop = Count - 1;          // leftmost item
            const int DatabaseBottom = Schemas ? 2 : 1; // rightmost database item
            const bool HasDatabaseParts = DatabaseTop >= DatabaseBottom;

            bool DatabaseSkipped;
            if (!HasDatabaseParts) {
                // Reached with schema support alone and a name of two parts, such as S.T: there is
                // no database to write, so it counts as skipped and the schema test below can
                // still apply.
                DatabaseSkipped = !Databases;
            } else if (Skip == opsSkipNone) {
                DatabaseSkipped = false;
            } else {
                // The database stays unless it equals the default one; without a default there is
                // nothing to compare, and it is written.
                DatabaseSkipped = false;
                if (const TSQLQualifiedName *Default = Ctx->DefaultDatabaseName();
                    !IsEmptyQualifiedName(Default)) {
                    TSQLQualifiedName Database(Ctx);
                    for (int I = DatabaseTop; I >= DatabaseBottom; --I)
                        Database.AddQualifier(astClone(*GetItem(I), Ctx));
                    DatabaseSkipped = Ctx->SameNames(&Database, Default);
                }
            }
            if (HasDatabaseParts && !DatabaseSkipped) {
                WriteParts(*this, DatabaseTop, DatabaseBottom, Builder, Format);
                Builder->WriteSymbol(QStringLiteral("."));
            }
            if (SchemaIndex >= 0) {
                bool WriteSchema = true;
                // A default schema may go only when the database is left out too. For D.S.T with D
                // not the default, dropping S would leave D.T, where D reads as the schema.
                if (Skip == opsSkipAll && DatabaseSkipped) {
                    const TSQLIdentifiersCollection *Defaults = Ctx->DefaultSchemas();
                    auto *Schema = dynamic_cast<TastTokenIdentifier *>(GetItem(SchemaIndex));
                    if (Defaults && Defaults->GetCount() > 0 && Schema && Defaults->Contains(Schema))
                        WriteSchema = false;
                }
                if (WriteSchema) {
                    BuildChildSQL(GetItem(SchemaIndex), Builder, Format, false);
                    Builder->WriteSymbol(Sep());
                }
            }
            BuildChildSQL(GetItem(0), Builder, Format, false);
            return;
        }
    }

    // 3. Every part; the object part is preceded by the dialect's separator.
    for (int I = Count - 1; I >= 0; --I) {
        BuildChildSQL(GetItem(I), Builder, Format, false);
        if (I > 1)
            Builder->WriteSymbol(QStringLiteral("."));
        else if (I == 1)
            Builder->WriteSymbol(Sep());
    }
}

void TSQLDatabaseObject::GetParts(TastTokenPtrList &List) const
{
    // The source's own name must give its own parts: through the source, an aliased FROM object
    // would answer with its alias instead.
    if (TSQLFromSource *Src = Source(); Src && !IsSourcesOwnName()) {
        Ops().GetReferenceParts(Src, List);
        return;
    }
    GetOwnParts(List);
}

void TSQLDatabaseObject::GetSourceReferences(TastSourceList &List)
{
    // A walk of the tree passes one list to every node, so a source that several names use is
    // added once.
    if (TSQLFromSource *Src = Source(); Src && !List.contains(Src))
        List.append(Src);
}

bool TSQLDatabaseObject::ReplaceSourceReference(TSQLFromSource *OldSource, TSQLFromSource *NewSource)
{
    if (!Source() || Source() != OldSource)
        return false;
    FSource = NewSource;
    return true;
}

void TSQLDatabaseObject::Unbind()
{
    // The qualifier is put in while the name is still bound, as the source supplies it. The
    // source's own name gets none, since its alias would then become a part of the object name.
    if (TSQLFromSource *Src = Source(); Src && !IsSourcesOwnName())
        Ops().UnbindName(Src, this);
    FSource = nullptr;
}

int TSQLDatabaseObject::CollectStats()
{
    int Added = TSQLQualifiedName::CollectStats();
    if (TSQLFromSource *Src = Source())
        Added += Ops().CollectStats(Src, this);
    return Added;
}
