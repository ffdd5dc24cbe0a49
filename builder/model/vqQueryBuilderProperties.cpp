// The builder's metadata pass-throughs and SQL formatting properties.
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// Preset masks: default, quoted, unquoted, expanded, expanded unquoted, plain.
constexpr unsigned AllPresets = 0x3F;
// Bits 0, 1, 2 and 5: default, quoted, unquoted and plain. The two expanded presets keep their own
// setting.
constexpr unsigned NamedPresets = 0x01 | 0x02 | 0x04 | 0x20;
// Bits 0 and 3, the default and expanded presets; the other four keep their own quoting mode.
constexpr unsigned QuotingPresets = 0x01 | 0x08;

} // namespace

// Runs Set on each preset whose bit is on in Which, then marks the query model changed. With 0x09
// the setter runs on Presets[0] and Presets[3].
template <class F> void TvqQueryBuilder::SetPresets(unsigned Which, F &&Set)
{
    // The order here is the bit order of the masks above. Moving an entry without changing the
    // masks would send an option to the wrong preset.
    TSQLBuilder *Presets[] = {FContext->DefaultSQLBuilder(),          FContext->QuotedSQLBuilder(),
                              FContext->UnquotedSQLBuilder(),         FContext->ExpandedSQLBuilder(),
                              FContext->ExpandedUnquotedSQLBuilder(), FContext->PlainSQLBuilder()};
    // The builder's bracket around the context's makes one report of the change.
    vqInUpdate(this, [&] {
        vqInUpdate(FContext.get(), [&] {
            for (unsigned I = 0; I < 6; ++I)
                if (Which & (1u << I))
                    Set(Presets[I]);
        });
        // Still inside the builder's bracket, so this change and the context's go out together.
        // Dependants are marked too because a formatting option can alter the SQL of nodes
        // throughout the model.
        FRootQuery->ChangedWithDependants();
    });
}

TvqBaseMetadataProvider *TvqQueryBuilder::MetadataProvider() const
{
    return FContext->MetadataProvider();
}

void TvqQueryBuilder::SetMetadataProvider(TvqBaseMetadataProvider *Provider)
{
    // Setting the provider already in use never reaches the context.
    if (Provider != FContext->MetadataProvider())
        FContext->SetMetadataProvider(Provider);
}

bool TvqQueryBuilder::IsKnownTable(const TSQLQualifiedName *Name) const
{
    return FMetadataContainer->FindTable(Name) != nullptr;
}

bool TvqQueryBuilder::IsKnownView(const TSQLQualifiedName *Name) const
{
    return FMetadataContainer->FindView(Name) != nullptr;
}

bool TvqQueryBuilder::IsKnownProcedure(const TSQLQualifiedName *Name) const
{
    return FMetadataContainer->FindProcedure(Name) != nullptr;
}

TvqObjectPrefixSkipping TvqQueryBuilder::ObjectPrefixSkipping() const
{
    // The default preset answers for the rest, since the setter below writes one value to all six.
    return FContext->DefaultSQLBuilder()->ObjectPrefixSkipping();
}

void TvqQueryBuilder::SetObjectPrefixSkipping(TvqObjectPrefixSkipping Value)
{
    // An equal value returns before a bracket is opened, so nothing is marked changed.
    if (Value == ObjectPrefixSkipping())
        return;
    SetPresets(AllPresets, [&](TSQLBuilder *B) { B->SetObjectPrefixSkipping(Value); });
}

TvqSkipKeywordMode TvqQueryBuilder::OuterKeywordInLinks() const
{
    return FContext->DefaultSQLBuilder()->OuterKeywordInLinks();
}

void TvqQueryBuilder::SetOuterKeywordInLinks(TvqSkipKeywordMode Value)
{
    // There is no comparison first: repeating the current value still marks the model changed.
    SetPresets(AllPresets, [&](TSQLBuilder *B) { B->SetOuterKeywordInLinks(Value); });
}

TvqSkipKeywordMode TvqQueryBuilder::InnerKeywordInLinks() const
{
    return FContext->DefaultSQLBuilder()->InnerKeywordInLinks();
}

void TvqQueryBuilder::SetInnerKeywordInLinks(TvqSkipKeywordMode Value)
{
    SetPresets(AllPresets, [&](TSQLBuilder *B) { B->SetInnerKeywordInLinks(Value); });
}

TvqSkipKeywordMode TvqQueryBuilder::AsKeywordInExpressionAlias() const
{
    return FContext->DefaultSQLBuilder()->AsKeywordInExpressionAlias();
}

void TvqQueryBuilder::SetAsKeywordInExpressionAlias(TvqSkipKeywordMode Value)
{
    SetPresets(AllPresets, [&](TSQLBuilder *B) { B->SetAsKeywordInExpressionAlias(Value); });
}

TvqSkipKeywordMode TvqQueryBuilder::AsKeywordInObjectAlias() const
{
    return FContext->DefaultSQLBuilder()->AsKeywordInObjectAlias();
}

void TvqQueryBuilder::SetAsKeywordInObjectAlias(TvqSkipKeywordMode Value)
{
    SetPresets(AllPresets, [&](TSQLBuilder *B) { B->SetAsKeywordInObjectAlias(Value); });
}

bool TvqQueryBuilder::UseAltNames() const
{
    return FContext->DefaultSQLBuilder()->UseAltNames();
}

void TvqQueryBuilder::SetUseAltNames(bool Value)
{
    SetPresets(NamedPresets, [&](TSQLBuilder *B) { B->SetUseAltNames(Value); });
    // Runs once SetPresets has closed its bracket, so the presets already hold the new value.
    AppearanceChanged(nullptr);
}

bool TvqQueryBuilder::QuoteAllIdentifiers() const
{
    // A mode other than icAll reads as false.
    return FContext->DefaultSQLBuilder()->QuoteIdentifiers() == icAll;
}

void TvqQueryBuilder::SetQuoteAllIdentifiers(bool Value)
{
    // False therefore replaces icAll only; another mode in the default preset stays as it is.
    if (Value == QuoteAllIdentifiers())
        return;
    SetPresets(QuotingPresets, [&](TSQLBuilder *B) { B->SetQuoteIdentifiers(Value ? icAll : icIfNeed); });
}
