/*
 * Lists the fuller names that a possibly short object name may stand for, filling a missing
 * database or schema from the context's defaults. The first entry is a copy of the name as given;
 * the completed ones, built by Combine, follow it and may repeat it.
 */
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMessageKeys.h"

namespace {
// Database (with its DB link) + Schema + Obj, all copies.
std::unique_ptr<TSQLQualifiedName> Combine(TastContextBase *Context, const TSQLQualifiedName *Database,
                                           const TastToken *Schema, const TastToken &Obj)
{
    auto Result = Database ? astClone(*Database, Context) : std::make_unique<TSQLQualifiedName>(Context);
    // Parts are appended from left to right, so the object, added last, ends up as item 0.
    if (Schema)
        Result->AppendPart(astClone(*Schema, Context));
    Result->AppendPart(astClone(Obj, Context));
    return Result;
}
} // namespace

std::unique_ptr<TSQLQualifiedNamesList> GetQualifiedNameVariants(const TSQLQualifiedName &Name)
{
    TastContextBase *Context = Name.Context();
    if (!Context || !Context->HasSyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));

    auto Variants = std::make_unique<TSQLQualifiedNamesList>(Context, true);
    Variants->Add(astClone(Name, Context));
    // A name without an object part has nothing to complete, so the copy is the whole answer.
    if (Name.GetCount() == 0 || !Name.GetItem(0))
        return Variants;

    const bool Schemas = Context->SupportsSchemas();
    const TastToken &Obj = *Name.GetItem(0);
    const TastToken *Schema = (Schemas && Name.GetCount() > 1) ? Name.GetItem(1) : nullptr;

    // The qualifier left of the object (and of the schema, with schema support); else the default.
    std::unique_ptr<TSQLQualifiedName> Database = astClone(Name, Context);
    // With schema support D.S.T leaves D; a bare T leaves nothing, and the default database is
    // taken instead.
    Database->DeleteLastPart();
    if (Schemas)
        Database->DeleteLastPart();
    if (Database->GetCount() == 0) {
        Database.reset();
        if (const TSQLQualifiedName *Default = Context->DefaultDatabaseName())
            Database = astClone(*Default, Context);
    }

    if (!Schemas) {
        Variants->Add(Combine(Context, Database.get(), nullptr, Obj));
    } else if (Schema) {
        Variants->Add(Combine(Context, Database.get(), Schema, Obj));
    } else if (const TSQLIdentifiersCollection *Defaults = Context->DefaultSchemas()) {
        // T with default schemas A and B and default database D gives T, D.A.T and D.B.T.
        for (int I = 0; I < Defaults->GetCount(); ++I)
            Variants->Add(Combine(Context, Database.get(), Defaults->GetItem(I), Obj));
    }
    return Variants;
}
