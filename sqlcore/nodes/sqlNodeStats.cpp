/*
 * Records which metadata objects and columns stand behind the parts of a query and carries these
 * entries up to the result fields of a SELECT block. AddSourceObjectStats and AddFieldsStats make
 * entries for nodes and field lists, while CollectSelectBlockStats only merges existing ones. That
 * merge goes by position, so its walk over the select items must count places exactly as the
 * result field list was built. The int results add up what FindOrAdd and Merge report.
 */
#include "sqlcore/nodes/sqlNodeStats.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqSQLStatistics.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

const TSQLQualifiedName *SourceObjectName(TSQLFromSource *Source)
{
    if (auto *Object = dynamic_cast<TSQLFromObject *>(Source))
        return Object->ObjectName.get();
    if (auto *Function = dynamic_cast<TSQLFromFunction *>(Source))
        return Function->Name.get();
    return nullptr;
}

int AddSourceObjectStats(TSQLFromSource *Source, TastNodeBase *Node)
{
    TvqStatsObjects *Objects = Node->StatsObjects();
    if (!Source || !Objects)
        return 0;
    auto *Object = dynamic_cast<TSQLFromObject *>(Source);
    // A reference to a CTE passes on the objects the CTE reads and returns at once, so the CTE's
    // own name and the alias add no entry.
    if (Object && Object->CTE)
        return Objects->Merge(Object->CTE->StatsObjects());
    if (TvqMetadataObject *Meta = Source->GetMetadataObject())
        return Objects->FindOrAdd(Meta, Meta->FullName(), Source->AliasName()) ? 1 : 0;
    // Without metadata the entry rests on the written name alone.
    if (const TSQLQualifiedName *Name = SourceObjectName(Source))
        return Objects->FindOrAdd(nullptr, Name, Source->AliasName()) ? 1 : 0;
    return 0;
}

void AddFieldsStats(TvqMetadataFieldsList *Fields, TvqMetadataObject *MetadataObject,
                    const TSQLQualifiedName *ObjectName)
{
    TvqMetadataFieldsList *ObjectFields = MetadataObject ? MetadataObject->GetFields() : nullptr;
    const TSQLQualifiedName *Name = MetadataObject ? MetadataObject->FullName() : ObjectName;
    for (int I = 0; I < Fields->GetCount(); ++I) {
        TvqMetadataField *Field = Fields->GetField(I);
        // Fields are paired by position. If Fields has 3 entries and the metadata object 2, the
        // third gets a null Original and is recorded by its name only.
        TvqMetadataField *Original =
            ObjectFields && I < ObjectFields->GetCount() ? ObjectFields->GetField(I) : nullptr;
        Field->EnsureStats();
        Field->ObjectStats()->FindOrAdd(MetadataObject, Name, nullptr);
        Field->ColumnStats()->FindOrAdd(MetadataObject, Name, Original, Field->Name());
    }
}

namespace {
// Copies the statistics of a source field into a result field and into the item that selected it.
int MergeField(TvqMetadataField *From, TvqMetadataField *Into, TastNodeBase *Item)
{
    // The statistics lists of Into are used unchecked below, so they have to exist first.
    Into->EnsureStats();
    int Added =
        Into->ObjectStats()->Merge(From->ObjectStats()) + Into->ColumnStats()->Merge(From->ColumnStats());
    // One check covers both lists: an item with object statistics must have column statistics too.
    if (Item->StatsObjects())
        Added += Item->StatsObjects()->Merge(From->ObjectStats()) +
                 Item->StatsColumns()->Merge(From->ColumnStats());
    return Added;
}

// One result field per field of Source that is not a virtual calculated field.
int MapSourceFields(TSQLFromSource *Source, TvqMetadataFieldsList *Result, int &Next, TastNodeBase *Item)
{
    int Added = 0;
    // A group is flattened in item order. Next is shared by reference, so the second member goes
    // on where the first one stopped.
    if (auto *Group = dynamic_cast<TSQLFromGroup *>(Source)) {
        for (int I = 0; I < Group->GetCount(); ++I)
            Added += MapSourceFields(Group->GetItem(I), Result, Next, Item);
        return Added;
    }
    TvqMetadataFieldsList *Fields = Source->Fields();
    for (int I = 0; I < Fields->GetCount(); ++I) {
        TvqMetadataField *Field = Fields->GetField(I);
        // Such a field has no place in the result, so Next must not move for it.
        if (Field->IsVirtualCalculatedField())
            continue;
        if (Next < Result->GetCount())
            Added += MergeField(Field, Result->GetField(Next), Item);
        // Next moves even when Result is too short; the surplus fields are counted but not merged.
        ++Next;
    }
    return Added;
}
} // namespace

int CollectSelectBlockStats(TSQLSubQuerySelectExpression *Block)
{
    TvqMetadataFieldsList *Result = Block->ResultFields();
    int Added = 0;
    int Next = 0;
    for (int I = 0; Block->SelectItems && I < Block->SelectItems->GetCount(); ++I) {
        TSQLSelectItem *Item = Block->SelectItems->GetItem(I);
        if (auto *Expr = dynamic_cast<TSQLSelectItemExpression *>(Item)) {
            // An expression takes a result field only with an alias or when it is a plain column,
            // in brackets or not. In "a, b + 1, c" the middle item takes none, so c belongs to
            // result field 1.
            const bool TakesField =
                Expr->Alias || dynamic_cast<TSQLExpressionColumn *>(UnwrapBrackets(Expr->Expression.get()));
            if (!TakesField)
                continue;
            if (Next < Result->GetCount()) {
                TvqMetadataField *Field = Result->GetField(Next);
                Field->EnsureStats();
                Added += Field->ObjectStats()->Merge(Expr->StatsObjects());
                Added += Field->ColumnStats()->Merge(Expr->StatsColumns());
            }
            ++Next;
        } else if (auto *Table = dynamic_cast<TSQLSelectItemAllTableColumns *>(Item)) {
            // For "t.*" a name that is not bound to a source adds nothing and leaves Next where it
            // is.
            TSQLFromSource *Source = Table->ObjectName ? Table->ObjectName->Source() : nullptr;
            if (Source && Block->From)
                Added += MapSourceFields(Source, Result, Next, Item);
        } else if (dynamic_cast<TSQLSelectItemAllColumns *>(Item) && Block->From) {
            // A bare "*" maps the fields of the whole FROM tree, nested groups included.
            Added += MapSourceFields(Block->From, Result, Next, Item);
        }
    }
    return Added;
}
