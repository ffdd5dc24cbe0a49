/*
 * Decides which objects a metadata filter lets through, in memory or as a SQL condition. Both
 * entry points first translate the object kind with KindOf, and a kind the filter does not know is
 * left unrestricted.
 */
#include "sqlcore/metadata/vqMetadataLoadFilter.h"

#include "sqlcore/metadata/vqMetadataFilter.h"

namespace {

// Writes out only when it returns true, so callers must not read it after false.
bool KindOf(TvqObjectKind kind, TvqMetadataFilterApplyFor &out)
{
    switch (kind) {
    case TvqObjectKind::Table:
        out = mfTables;
        return true;
    case TvqObjectKind::View:
        out = mfViews;
        return true;
    case TvqObjectKind::Procedure:
        out = mfProcedures;
        return true;
    case TvqObjectKind::Synonym:
        out = mfSynonyms;
        return true;
    case TvqObjectKind::None:
        break;
    }
    return false;
}

} // namespace

bool FilterAcceptsObject(const TvqMetadataFilter *filter, TvqObjectKind kind, const QString &schema,
                         const QString &name)
{
    TvqMetadataFilterApplyFor applyFor;
    if (filter == nullptr || filter->Count() == 0 || !KindOf(kind, applyFor))
        return true;
    // Tells "no include item for this kind" from "include items, but none matched". With a single
    // include for tables, views pass untouched while a table outside its masks is rejected.
    bool includeApplied = false;
    bool included = false;
    for (int i = 0; i < filter->Count() && !included; ++i) {
        const TvqMetadataFilterItem *item = filter->GetItem(i);
        if (item->Exclude || !item->AppliesTo(applyFor))
            continue;
        includeApplied = true;
        included = item->MatchesNames(schema, name);
    }
    if (includeApplied && !included)
        return false;
    // Excludes run last and overrule any include: a table accepted by schema mask "dbo" is still
    // dropped when an exclude item matches its name.
    for (int i = 0; i < filter->Count(); ++i) {
        const TvqMetadataFilterItem *item = filter->GetItem(i);
        if (item->Exclude && item->AppliesTo(applyFor) && item->MatchesNames(schema, name))
            return false;
    }
    return true;
}

QString FilterCondition(const TvqMetadataFilter *filter, const QString &upperFunction,
                        const QString &schemaColumn, const QString &nameColumn, TvqObjectKind kind)
{
    TvqMetadataFilterApplyFor applyFor;
    if (filter == nullptr || !KindOf(kind, applyFor))
        return {};
    return BuildCondition(filter, upperFunction, schemaColumn, nameColumn, applyFor);
}
