/*
 * Turns a parsed SELECT statement into three lists: the database objects it uses, the columns it
 * uses, and the columns it returns. TvqQueryStatistics::LoadFromStatement passes the statement's
 * collected object and column statistics to the first two lists and the statement itself to the
 * third. For the first two, names come from the metadata object where there is one; otherwise the
 * name written in the query is split by SplitName. Loading a list clears it, fills it and marks it
 * valid, while Invalidate drops the flag and frees the entries, so a new load is needed
 * afterwards.
 */
#include "builder/model/vqQueryStatistics.h"

#include "builder/model/vqDatasource.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqSQLStatistics.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QSet>

namespace {

// A null node yields an empty node made in the same context, so the fields built from the result
// can be dereferenced without a null check.
template <class T> std::unique_ptr<T> CopyOf(const T *Node, TastContextBase *Context)
{
    return Node ? astClone(*Node, Context) : std::make_unique<T>(Context);
}

// A copy of a database-object name loses its binding, so it refers to no FROM source.
std::unique_ptr<TSQLQualifiedName> UnboundCopy(const TSQLQualifiedName *Name, TastContextBase *Context)
{
    std::unique_ptr<TSQLQualifiedName> Copy = CopyOf(Name, Context);
    // The binding is cleared on the copy, so the name inside the parsed statement keeps its
    // source.
    if (auto *Object = dynamic_cast<TSQLDatabaseObject *>(Copy.get()))
        Object->SetSource(nullptr);
    return Copy;
}

// An object name as written, split into its own name, the schema (dialects with schemas) and the rest.
struct TSplitName
{
    std::unique_ptr<TastTokenIdentifier> Name;
    std::unique_ptr<TastTokenIdentifier> Schema;
    std::unique_ptr<TSQLQualifiedName> Database;
};

// Takes parts off the right end of an unbound copy. With schemas supported, db.dbo.Orders gives
// Name Orders, Schema dbo and Database db; without them, db.Orders gives Name Orders, an empty
// Schema and Database db. Returns false, leaving Split untouched, when the name is null, has no
// parts, or its rightmost part is not an identifier token.
bool SplitName(const TSQLQualifiedName *Written, TvqBaseSQLContext *Context, TSplitName &Split)
{
    if (!Written)
        return false;
    std::unique_ptr<TSQLQualifiedName> Copy = UnboundCopy(Written, Context);
    if (Copy->GetCount() == 0 || !dynamic_cast<TastTokenIdentifier *>(Copy->GetItem(0)))
        return false;
    // The type check above makes this static_cast valid. Extraction also shortens Copy, so
    // GetItem(0) then refers to the next part to the left.
    Split.Name.reset(static_cast<TastTokenIdentifier *>(Copy->ExtractLastPart().release()));
    if (Copy->GetCount() > 0 && Context->SupportsSchemas() &&
        dynamic_cast<TastTokenIdentifier *>(Copy->GetItem(0)))
        Split.Schema.reset(static_cast<TastTokenIdentifier *>(Copy->ExtractLastPart().release()));
    else
        Split.Schema = std::make_unique<TastTokenIdentifier>(Context);
    Split.Database = std::move(Copy);
    return true;
}

// Follows operands inwards, so ((o.Id)) yields the node for o.Id. A null expression, or brackets
// with no operand, yields null because the cast ends the loop.
TSQLExpressionItem *UnwrapBrackets(TSQLExpressionItem *Expression)
{
    while (auto *Brackets = dynamic_cast<TSQLExpressionBrackets *>(Expression))
        Expression = Brackets->Operand.get();
    return Expression;
}

QString AliasText(TSQLFromSource *Source)
{
    TastTokenIdentifier *Alias = Source ? Source->AliasName() : nullptr;
    return Alias ? Alias->Text() : QString();
}

// The select blocks of a union tree, in member order.
void CollectBlocks(const TSQLSubQueryExpressions *Union, QList<TSQLSubQuerySelectExpression *> &Blocks)
{
    // Nested groups are expanded in place, so A union (B union C) gives A, B, C. Members of other
    // kinds are passed over.
    for (int I = 0; I < Union->GetCount(); ++I) {
        TSQLSubQueryExpression *Member = Union->GetItem(I);
        if (auto *Block = dynamic_cast<TSQLSubQuerySelectExpression *>(Member))
            Blocks.append(Block);
        else if (auto *Group = dynamic_cast<TSQLSubQueryExpressions *>(Member))
            CollectBlocks(Group, Blocks);
    }
}

} // namespace

// The index is checked while still an int, so -1 raises the error instead of turning into a huge
// size_t.
template <class T> T *TvqStatisticsList<T>::GetItem(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<size_t>(Index)].get();
}

// GetItem is defined in this file and not in the header, so other units can link to it just for
// the entry types instantiated here; a new kind of list needs its own line.
template class TvqStatisticsList<TvqStatisticsDatabaseObject>;
template class TvqStatisticsList<TvqStatisticsColumn>;
template class TvqStatisticsList<TvqStatisticsOutputColumn>;

TvqStatisticsBase::TvqStatisticsBase(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context)
    : FContext(Context), FBuilder(Builder)
{
}

// Clear is virtual: a list frees its entries, TvqQueryStatistics passes the call on to its lists,
// and a single entry, which does not override Clear, just loses its flag.
void TvqStatisticsBase::Invalidate()
{
    FValid = false;
    Clear();
}

// ---------------------------------------------------------------------------------------------------

TvqStatisticsDatabaseObject::TvqStatisticsDatabaseObject(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context,
                                                         TvqMetadataObject *AMetadataObject,
                                                         const TastTokenIdentifier *ASchema,
                                                         const TastTokenIdentifier *AName,
                                                         const TSQLQualifiedName *ADatabase,
                                                         const TSQLQualifiedName *AObjectName)
    : TvqStatisticsBase(Builder, Context), Schema(CopyOf(ASchema, Context)), Name(CopyOf(AName, Context)),
      Database(CopyOf(ADatabase, Context)), ObjectName(UnboundCopy(AObjectName, Context)),
      MetadataObject(AMetadataObject), Aliases(std::make_unique<TastIdentifiersList>(Context))
{
}

// Defined here, where the node types are complete, because the unique_ptr fields cannot delete
// types that the header only forward-declares.
TvqStatisticsDatabaseObject::~TvqStatisticsDatabaseObject() = default;

TvqStatisticsColumn::TvqStatisticsColumn(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context,
                                         TvqMetadataField *AMetadataField,
                                         const TSQLQualifiedName &AColumnName,
                                         TvqMetadataObject *AMetadataObject,
                                         const TastTokenIdentifier &ASchema,
                                         const TastTokenIdentifier &AObjectName,
                                         const TSQLQualifiedName &ADatabase, bool ASelected)
    : TvqStatisticsBase(Builder, Context), ColumnName(astClone(AColumnName, Context)),
      Schema(astClone(ASchema, Context)), ObjectName(astClone(AObjectName, Context)),
      Database(UnboundCopy(&ADatabase, Context)), FullName(std::make_unique<TSQLQualifiedName>(Context)),
      Selected(ASelected), MetadataField(AMetadataField), MetadataObject(AMetadataObject)
{
    // Parts are held rightmost first, so the name is built from the right end.
    for (int I = 0; I < ColumnName->GetCount(); ++I)
        FullName->AddQualifier(astClone(*ColumnName->GetItem(I), Context));
    // For column Id of dbo.Orders in db, the parts go in as Id, Orders, dbo, db, which reads
    // db.dbo.Orders.Id.
    FullName->AddQualifier(astClone(*ObjectName, Context));
    // An empty schema token stands for no schema; adding it would put an empty part into the name.
    if (!Schema->Text().isEmpty())
        FullName->AddQualifier(astClone(*Schema, Context));
    for (int I = 0; I < Database->GetCount(); ++I)
        FullName->AddQualifier(astClone(*Database->GetItem(I), Context));
}

TvqStatisticsColumn::~TvqStatisticsColumn() = default;

TvqStatisticsOutputColumn::TvqStatisticsOutputColumn(
    TvqQueryBuilder *Builder, TvqBaseSQLContext *Context, void *ASelectItem, const QString &AExpression,
    const QString &AAlias, const QString &AFieldName, const QString &ASourceAlias, const QString &AObjectName,
    TvqMetadataField *AMetadataField, TvqMetadataObject *AMetadataObject, TvqDatasource *ADatasource)
    : TvqStatisticsBase(Builder, Context), SelectItem(ASelectItem), Expression(AExpression), Alias(AAlias),
      FieldName(AFieldName.isEmpty() ? AAlias : AFieldName), SourceAlias(ASourceAlias),
      ObjectName(AObjectName), MetadataField(AMetadataField), MetadataObject(AMetadataObject),
      Datasource(ADatasource)
{
}

// For o.Id as Total this is Total, for plain o.Id it is Id. With neither alias nor field name the
// result is empty.
QString TvqStatisticsOutputColumn::GetOutputName() const
{
    return !Alias.isEmpty() ? Alias : FieldName;
}

QString TvqStatisticsOutputColumn::GetSourceName() const
{
    if (Datasource)
        return Datasource->GetNameInQuery();
    return !SourceAlias.isEmpty() ? SourceAlias : ObjectName;
}

// ---------------------------------------------------------------------------------------------------

void TvqStatisticsDatabaseObjectsList::LoadFromStatement(TSQLSelectStatement *Statement,
                                                         const TvqStatsObjects *Objects)
{
    Q_UNUSED(Statement);
    Clear();
    for (int I = 0; Objects && I < Objects->GetCount(); ++I) {
        TvqStatsObject *Entry = Objects->GetItem(I);
        std::unique_ptr<TvqStatisticsDatabaseObject> Item;
        if (TvqMetadataObject *Object = Entry->MetadataObject()) {
            Item = std::make_unique<TvqStatisticsDatabaseObject>(Builder(), Context(), Object,
                                                                 Object->Schema(), Object->Name(),
                                                                 Object->Database(), Object->FullName());
        } else {
            // Without metadata the written name supplies the parts. Split owns them until the
            // constructor has made its own copies.
            TSplitName Split;
            // A name that cannot be split leaves no entry, so this list can be shorter than
            // Objects and their indexes need not match.
            if (!SplitName(Entry->Name(), Context(), Split))
                continue;
            Item = std::make_unique<TvqStatisticsDatabaseObject>(Builder(), Context(), nullptr,
                                                                 Split.Schema.get(), Split.Name.get(),
                                                                 Split.Database.get(), Entry->Name());
        }
        if (Entry->Aliases())
            Item->Aliases.reset(astClone(*Entry->Aliases(), Context()).release());
        FItems.push_back(std::move(Item));
    }
    MarkValid();
}

// Works in two passes: first it finds which collected columns occur in a select list, then it
// builds the entries with that answer in Selected. A collected column that no select item mentions
// gets an entry with Selected false.
void TvqStatisticsColumnsList::LoadFromStatement(TSQLSelectStatement *Statement,
                                                 const TvqStatsColumns *Columns)
{
    QSet<const TvqStatsColumn *> SelectedSet;
    if (Statement && Columns) {
        QList<TSQLSubQuerySelectExpression *> Blocks;
        CollectBlocks(Statement, Blocks);
        for (TSQLSubQuerySelectExpression *Block : Blocks) {
            if (!Block->SelectItems)
                continue;
            for (int I = 0; I < Block->SelectItems->GetCount(); ++I) {
                TvqStatsColumns *Own = Block->SelectItems->GetItem(I)->StatsColumns();
                for (int J = 0; Own && J < Own->GetCount(); ++J) {
                    TvqStatsColumn *C = Own->GetItem(J);
                    // A select item has its own statistics entries, which need not be the same
                    // pointers as those in Columns. Find maps each to its counterpart in Columns,
                    // and that pointer is what the second pass looks up.
                    if (TvqStatsColumn *Found = Columns->Find(C->MetadataObject(), C->ObjectName(),
                                                              C->MetadataField(), C->ColumnName()))
                        SelectedSet.insert(Found);
                }
            }
        }
    }
    Clear();
    for (int I = 0; Columns && I < Columns->GetCount(); ++I) {
        TvqStatsColumn *Entry = Columns->GetItem(I);
        const bool Selected = SelectedSet.contains(Entry);
        if (TvqMetadataObject *Object = Entry->MetadataObject()) {
            const TSQLQualifiedName *Column =
                Entry->MetadataField() ? Entry->MetadataField()->Name() : Entry->ColumnName();
            // The constructor takes references, so a missing schema, name or database is replaced
            // by an empty node that lives until the constructor has cloned it.
            auto EmptySchema = std::make_unique<TastTokenIdentifier>(Context());
            auto EmptyName = std::make_unique<TastTokenIdentifier>(Context());
            auto EmptyDatabase = std::make_unique<TSQLQualifiedName>(Context());
            FItems.push_back(std::make_unique<TvqStatisticsColumn>(
                Builder(), Context(), Entry->MetadataField(), *Column, Object,
                Object->Schema() ? *Object->Schema() : *EmptySchema,
                Object->Name() ? *Object->Name() : *EmptyName,
                Object->Database() ? *Object->Database() : *EmptyDatabase, Selected));
            continue;
        }
        TSplitName Split;
        if (!Entry->ColumnName() || !SplitName(Entry->ObjectName(), Context(), Split))
            continue;
        FItems.push_back(std::make_unique<TvqStatisticsColumn>(Builder(), Context(), nullptr,
                                                               *Entry->ColumnName(), nullptr, *Split.Schema,
                                                               *Split.Name, *Split.Database, Selected));
    }
    MarkValid();
}

// Appends one output column per field of a source, which is how * and Table.* are expanded. The
// new entries share the tag of the asterisk's select item, so several entries can point to one
// item.
void TvqStatisticsOutputColumnsList::AddSourceColumns(TSQLFromSource *Source, void *SelectItem)
{
    TvqBaseSQLContext *Ctx = Context();
    auto *Datasource = static_cast<TvqDatasource *>(Source->Tag());
    const QString SourceAlias = AliasText(Source);
    // For a source that is not a database object, Object stays null and the source's own field
    // list is used.
    TvqMetadataObject *Object =
        dynamic_cast<TSQLFromObject *>(Source) ? Source->GetMetadataObject() : nullptr;
    TvqMetadataFieldsList *Fields = Object ? Object->GetFields() : Source->Fields();
    const QString ObjectName = Object ? Object->GetNameStr() : QString();
    // Alias o of Orders gives o.Id, no alias gives Orders.Id, and a source with neither gives
    // plain Id. The alias comes first because in SQL it replaces the table name.
    QString Prefix;
    if (!SourceAlias.isEmpty())
        Prefix = SourceAlias + QLatin1Char('.');
    else if (!ObjectName.isEmpty())
        Prefix = ObjectName + QLatin1Char('.');
    for (int I = 0; Fields && I < Fields->GetCount(); ++I) {
        TvqMetadataField *Field = Fields->GetField(I);
        const QString FieldName = vqnames::NameSQL(Field->Name(), Ctx->ExpandedUnquotedSQLBuilder());
        FItems.push_back(std::make_unique<TvqStatisticsOutputColumn>(
            Builder(), Ctx, SelectItem, Prefix + Field->NameStr(), QString(), FieldName, SourceAlias,
            ObjectName, Field, Object, Datasource));
    }
}

// Lists the result columns in select-list order. Just the first select block is read, since in SQL
// that block gives a union its column names. A null statement gives an empty list that is still
// valid.
void TvqStatisticsOutputColumnsList::LoadFromStatement(TSQLSelectStatement *Statement)
{
    Clear();
    TSQLSubQuerySelectExpression *Block = Statement ? Statement->GetFirstSelectExpression() : nullptr;
    TvqBaseSQLContext *Ctx = Context();
    for (int I = 0; Block && Block->SelectItems && I < Block->SelectItems->GetCount(); ++I) {
        TSQLSelectItem *Item = Block->SelectItems->GetItem(I);
        if (auto *Expr = dynamic_cast<TSQLSelectItemExpression *>(Item)) {
            const QString Expression =
                Expr->Expression ? Expr->Expression->GetSQL(Ctx->ExpandedSQLBuilder()) : QString();
            const QString Alias = Expr->Alias && Expr->Alias->Name
                                      ? Expr->Alias->Name->GetSQL(Ctx->ExpandedUnquotedSQLBuilder())
                                      : QString();
            QString FieldName, SourceAlias, ObjectName;
            TvqMetadataField *Field = nullptr;
            TvqMetadataObject *Object = nullptr;
            TvqDatasource *Datasource = nullptr;
            // Looking through brackets lets (o.Id) be linked to its field just like o.Id. For a
            // computed expression the field, object and datasource stay null.
            auto *Column = dynamic_cast<TSQLExpressionColumn *>(UnwrapBrackets(Expr->Expression.get()));
            if (Column && Column->Column && Column->Column->GetCount() > 0) {
                FieldName = Column->Column->GetItem(0)->GetSQL(Ctx->ExpandedUnquotedSQLBuilder());
                if (TSQLFromSource *Source = Column->Column->Source()) {
                    Datasource = static_cast<TvqDatasource *>(Source->Tag());
                    SourceAlias = AliasText(Source);
                    Object = Source->GetMetadataObject();
                    if (Object)
                        ObjectName = Object->GetNameStr();
                    if (TvqMetadataFieldsList *Fields = Source->Fields()) {
                        const int Index = Fields->IndexOfNameStr(FieldName);
                        Field = Index >= 0 ? Fields->GetField(Index) : nullptr;
                    }
                }
            }
            // A computed expression passes an empty FieldName and the constructor then takes the
            // alias, so a + b as Total has FieldName Total.
            FItems.push_back(std::make_unique<TvqStatisticsOutputColumn>(
                Builder(), Ctx, Item->Tag(), Expression, Alias, FieldName, SourceAlias, ObjectName, Field,
                Object, Datasource));
        } else if (auto *Table = dynamic_cast<TSQLSelectItemAllTableColumns *>(Item)) {
            if (Table->ObjectName && Table->ObjectName->Source())
                AddSourceColumns(Table->ObjectName->Source(), Item->Tag());
        } else if (dynamic_cast<TSQLSelectItemAllColumns *>(Item) && Block->From) {
            // A std::function is needed because the lambda calls itself for nested groups. Sources
            // are visited depth first in FROM order, which sets the order of the expanded columns.
            std::function<void(TSQLFromGroup *)> Walk = [&](TSQLFromGroup *Group) {
                for (int J = 0; J < Group->GetCount(); ++J) {
                    TSQLFromSource *Source = Group->GetItem(J);
                    if (auto *Nested = dynamic_cast<TSQLFromGroup *>(Source))
                        Walk(Nested);
                    else
                        AddSourceColumns(Source, Item->Tag());
                }
            };
            Walk(Block->From.get());
        }
    }
    MarkValid();
}

// ---------------------------------------------------------------------------------------------------

TvqQueryStatistics::TvqQueryStatistics(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context)
    : TvqStatisticsBase(Builder, Context),
      FUsedObjects(std::make_unique<TvqStatisticsDatabaseObjectsList>(Builder, Context)),
      FUsedColumns(std::make_unique<TvqStatisticsColumnsList>(Builder, Context)),
      FOutputColumns(std::make_unique<TvqStatisticsOutputColumnsList>(Builder, Context))
{
}

TvqQueryStatistics::~TvqQueryStatistics()
{
    FOutputColumns.reset();
    FUsedColumns.reset();
    FUsedObjects.reset();
}

// Fills the three lists from the same statement, so they describe one state of the query. A null
// statement empties them and still counts as valid. The statement is borrowed, so invalidate or
// reload before it is freed.
void TvqQueryStatistics::LoadFromStatement(TSQLSelectStatement *Statement)
{
    FUsedObjects->LoadFromStatement(Statement, Statement ? Statement->StatsObjects() : nullptr);
    FUsedColumns->LoadFromStatement(Statement, Statement ? Statement->StatsColumns() : nullptr);
    FOutputColumns->LoadFromStatement(Statement);
    FStatement = Statement;
    MarkValid();
}

// Invalidates the lists instead of just clearing them, so that their own flags drop as well. This
// object's flag is dropped by Invalidate; a direct call to Clear leaves it alone.
void TvqQueryStatistics::Clear()
{
    FStatement = nullptr;
    FUsedObjects->Invalidate();
    FUsedColumns->Invalidate();
    FOutputColumns->Invalidate();
}
