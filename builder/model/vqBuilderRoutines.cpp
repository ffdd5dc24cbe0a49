/*
 * Holds read-only tests and a name listing over parsed statements and metadata field lists.
 * IdenticalFields compares two lists position by position and leaves the names to SameName, which
 * compares them token by token. Both answer false as soon as a difference is found.
 */
#include "builder/model/vqBuilderRoutines.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

#include <typeinfo>

bool IsEmptySelectStatement(const TSQLSelectStatement *Statement)
{
    if (!Statement)
        return true;
    // A union has more than one item, so it is not empty even if its SELECTs are.
    if (Statement->GetCount() != 1 || (Statement->With && Statement->With->GetCount() > 0))
        return false;
    auto *Block = NodeCast<TSQLSubQuerySelectExpression>(Statement->GetItem(0));
    if (!Block || (Block->From && Block->From->GetCount() > 0))
        return false;
    // Sorting can hang on the block or on the statement, so both are checked.
    if (Block->Where || Block->GroupBy || Block->Having || Block->OrderBy || Statement->OrderBy)
        return false;
    const TSQLSelectItems *Items = Block->SelectItems.get();
    // A missing item list does not count as empty, unlike a list with no items.
    if (!Items)
        return false;
    if (Items->GetCount() == 0)
        return true;
    return Items->GetCount() == 1 && NodeCast<TSQLSelectItemAllColumns>(Items->GetItem(0));
}

namespace {

bool SameName(const TSQLQualifiedName *A, const TSQLQualifiedName *B)
{
    // Two missing names are equal; a missing one never equals a present one.
    if (!A || !B)
        return A == B;
    if (A->GetCount() != B->GetCount())
        return false;
    for (int I = 0; I < A->GetCount(); ++I) {
        const TastToken *PA = A->GetItem(I);
        const TastToken *PB = B->GetItem(I);
        // Empty places in a name must stand at the same positions in both.
        if (!PA || !PB) {
            if (PA != PB)
                return false;
            continue;
        }
        // Equal text is not enough: the tokens must also be of the same class, and identifiers
        // must agree on case sensitivity.
        if (&PA->ClassType() != &PB->ClassType() || PA->Text() != PB->Text())
            return false;
        const auto *IA = NodeCast<TastTokenIdentifier>(PA);
        const auto *IB = NodeCast<TastTokenIdentifier>(PB);
        if (IA && IB && IA->CaseSensitive() != IB->CaseSensitive())
            return false;
    }
    return true;
}

} // namespace

bool IdenticalFields(const TvqMetadataFieldsList *A, const TvqMetadataFieldsList *B)
{
    if (!A || !B || A->GetCount() != B->GetCount())
        return false;
    // Order counts: the fields a, b and b, a are not identical.
    for (int I = 0; I < A->GetCount(); ++I) {
        const TvqMetadataField *FA = A->GetField(I);
        const TvqMetadataField *FB = B->GetField(I);
        // A derived field class may carry more than is compared here, so only plain fields can be
        // identical.
        if (typeid(*FA) != typeid(TvqMetadataField) || typeid(*FB) != typeid(TvqMetadataField))
            return false;
        // One such value on either side is enough for false, even if both sides hold equal ones.
        if (FA->ObjectStats() || FB->ObjectStats() || FA->ColumnStats() || FB->ColumnStats() ||
            FA->ExpressionAST() || FB->ExpressionAST())
            return false;
        if (FA->FieldType() != FB->FieldType() || FA->Size() != FB->Size() ||
            FA->Precision() != FB->Precision() || FA->Scale() != FB->Scale() ||
            FA->PrimaryKey() != FB->PrimaryKey() || FA->Nullable() != FB->Nullable() ||
            FA->ReadOnly() != FB->ReadOnly() || FA->FieldTypeName() != FB->FieldTypeName() ||
            FA->ShortDescription() != FB->ShortDescription() ||
            FA->LongDescription() != FB->LongDescription() || FA->Expression() != FB->Expression() ||
            FA->AltName() != FB->AltName() || FA->AltNameCaseSensitive() != FB->AltNameCaseSensitive() ||
            !SameName(FA->Name(), FB->Name()))
            return false;
    }
    return true;
}

QStringList FieldNames(const TvqMetadataFieldsList *Fields)
{
    QStringList Names;
    // Each box of a wide source lists its names: grown one by one, the list was copied at every doubling.
    Names.reserve(Fields ? Fields->GetCount() : 0);
    // The null test in the condition makes a missing list give an empty result.
    for (int I = 0; Fields && I < Fields->GetCount(); ++I)
        Names << Fields->GetField(I)->NameStr();
    return Names;
}
