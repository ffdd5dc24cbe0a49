#include "dialects/sqlite/vqSQLiteSyntaxProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/sqlite/SQLiteNodes.h"
#include "dialects/sqlite/SQLiteParser.h"
#include "dialects/sqlite/SQLiteScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QHash>
#include <QMap>
#include <limits>

namespace {

const TvqServerDescriptor &SQLiteServer()
{
    return ServerDescriptorFor(ustSQLite);
}

// The parts of a qualified name, leftmost first (the name stores them rightmost first).
QStringList NameParts(const TSQLQualifiedName *Name)
{
    // A null name gives an empty list. For main.t the name holds t at 0 and main at 1, so counting
    // down yields "main", "t".
    QStringList parts;
    if (Name)
        for (int i = Name->GetCount() - 1; i >= 0; --i)
            parts.append(Name->GetItem(i)->Text());
    return parts;
}

// A name in double quotes, inner ones doubled, whatever its characters.
QString Quoted(const QString &Name)
{
    QString text = Name;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // as well: a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Every column of a composite key numbers its place in the key (1, 2, ...): any value but 0 marks it.
class TTableInfoFetcher : public TvqMetadataFieldsFetcherFromQuery
{
public:
    using TvqMetadataFieldsFetcherFromQuery::TvqMetadataFieldsFetcherFromQuery;
    bool GetPrimaryKey() override { return GetPrimaryKeyValue().toInt() != 0; }
    bool GetNullable() override { return GetNullableValue().toInt() != 1; }
};

// The columns of a table's primary key in key order, read from the table-info rows ("pk" numbers each
// key column's place in the key).
class TPrimaryKeyFetcher : public TvqMetadataFieldsFetcherFromQuery
{
public:
    using TvqMetadataFieldsFetcherFromQuery::TvqMetadataFieldsFetcherFromQuery;
    // Besides answering, this records the column under its place in the key, so Key() has
    // something to give only after the rows have been fetched. Rows a, b, c with "pk" 2, 0, 1
    // leave {1: c, 2: a}, and Key() returns c, a.
    bool GetPrimaryKey() override
    {
        const int place = GetPrimaryKeyValue().toInt();
        if (place > 0)
            FKey.insert(place, GetName());
        return place != 0;
    }
    QStringList Key() const { return FKey.values(); }

private:
    // Column names by place in the key, counted from 1. QMap sorts by place, so the order of the
    // rows does not matter.
    QMap<int, QString> FKey;
};

// A table's foreign keys: both ends lie in the table's own database, which the rows never name.
class TForeignKeyListFetcher : public TvqMetadataRelationsFetcherFromQuery
{
public:
    TForeignKeyListFetcher(TvqMetadataLoadEnvironment &Env, const QStringList &Database)
        : TvqMetadataRelationsFetcherFromQuery(Env), FDatabase(Database)
    {
    }
    // A key declared without the parent's columns ("REFERENCES parent") refers to the parent's primary
    // key: its rows leave "to" empty, and the column of the same place in that key stands for it.
    void GetFieldNames(TvqLoadedRelation *Relation, QString &PKField, QString &FKField) override
    {
        // "seq" counts a key's columns from 0, which matches the index into the list ParentKey
        // returns. For a key (x, y) that refers to a parent with primary key (a, b), x has place 0
        // and gets a, y has place 1 and gets b.
        const int place = m_ordinal >= 0 && Dataset ? Dataset->Integer(m_ordinal) : 0;
        TvqMetadataRelationsFetcherFromQuery::GetFieldNames(Relation, PKField, FKField);
        // value() returns an empty string for a place beyond the parent's key, so the field then
        // simply stays empty.
        if (PKField.isEmpty() && m_pkTable >= 0)
            PKField = ParentKey(Trimmed(Dataset->Text(m_pkTable))).value(place);
    }
    void GetPKObjectName(TvqRelationEnd &End) override
    {
        TvqMetadataRelationsFetcherFromQuery::GetPKObjectName(End);
        // Set after the base call, so that it replaces whatever database the base call left there.
        End.Database = FDatabase;
    }
    void GetFKObjectName(TvqRelationEnd &End) override
    {
        TvqMetadataRelationsFetcherFromQuery::GetFKObjectName(End);
        End.Database = FDatabase;
    }

private:
    QStringList ParentKey(const QString &Parent)
    {
        // Each parent is queried once per fetcher; a composite key, or several keys to the same
        // parent, reuse the answer.
        const auto known = FParentKeys.constFind(Parent);
        if (known != FParentKeys.cend())
            return *known;
        QStringList key;
        try {
            TPrimaryKeyFetcher fetcher(m_env);
            fetcher.SQL = TvqSQLiteSyntaxProvider::TableInfoQuery(FDatabase.join(QLatin1Char('.')), Parent);
            fetcher.NameColumn = QStringLiteral("name");
            fetcher.PrimaryKeyColumn = QStringLiteral("pk");
            std::vector<TvqLoadedField> loaded;
            // The loaded fields themselves are not used: the fetch is run for the key columns the
            // fetcher gathers on the way.
            fetcher.FetchFields(loaded);
            key = fetcher.Key();
        } catch (const std::exception &) {
        }
        // A failed query is remembered too, as an empty key, so it is not repeated for the
        // parent's other rows.
        FParentKeys.insert(Parent, key);
        return key;
    }

    QStringList FDatabase;
    QHash<QString, QStringList> FParentKeys;
};

TSQLtSubSelectStatementExtender *StatementExtender(TastNode *Statement)
{
    // Null for a null statement, for one without an extender and for one whose extender is of
    // another class.
    return Statement ? dynamic_cast<TSQLtSubSelectStatementExtender *>(Statement->Extender()) : nullptr;
}

// The integer of Text, at least Minimum; EConvertError otherwise.
int32_t LimitValue(const QString &Text, int32_t Minimum)
{
    bool ok = false;
    // Read as 64 bits so that a number too large for 32 is still seen as itself and refused:
    // 2147483648 throws instead of wrapping to a negative value. Text such as "12abc" fails the
    // conversion and throws as well.
    const qlonglong value = Text.trimmed().toLongLong(&ok);
    if (!ok || value < Minimum || value > std::numeric_limits<int32_t>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return static_cast<int32_t>(value);
}

} // namespace

TvqSQLiteSyntaxProvider::TvqSQLiteSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    SetIdentCaseSens(icsNonSensitive);
    // The LIMIT methods below look for this extender on the statement; without the registration
    // they would find no place that holds a limit.
    RegisterExtender(TSQLSubSelectStatement::StaticClass(), TSQLtSubSelectStatementExtender::StaticClass());
    RegisterExtender(TSQLOrderByItem::StaticClass(), TSQLOrderByItemExtender::StaticClass());
    astSetWritesAsNode(TSQLOrderByItemExtender::StaticClass(), &TSQLOrderByItemExtender::EmptyWritesAsNode);
}

std::unique_ptr<TvqBaseScanner> TvqSQLiteSyntaxProvider::NewScanner() const
{
    return std::make_unique<SQLiteScanner>();
}

std::unique_ptr<TvqBaseParser> TvqSQLiteSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                  TvqBaseSQLContext *Context) const
{
    return std::make_unique<SQLiteParser>(Scanner, Context);
}

void TvqSQLiteSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    Names = QStringList{QStringLiteral("Count")};
}

void TvqSQLiteSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    // A list that arrives with names in it comes back empty.
    Names.clear();
}

void TvqSQLiteSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    Names.clear();
    for (const char *name : {"Avg", "Count", "Group_Concat", "Max", "Min", "Sum", "Total"})
        Names.append(QLatin1String(name));
}

void TvqSQLiteSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    // Max and Min stand here as well as among the aggregates, because SQLite treats them as scalar
    // functions when they get two or more arguments.
    Names.clear();
    for (const char *name : {"Date",
                             "Time",
                             "DateTime",
                             "JulianDay",
                             "StrfTime",
                             "Abs",
                             "Changes",
                             "Coalesce",
                             "Glob",
                             "IfNull",
                             "Hex",
                             "Last_Insert_Rowid",
                             "Length",
                             "Like",
                             "Load_Extension",
                             "Lower",
                             "LTrim",
                             "Max",
                             "Min",
                             "NullIf",
                             "Quote",
                             "Random",
                             "RandomBlob",
                             "Replace",
                             "Round",
                             "RTrim",
                             "SoundEx",
                             "SQLite_CompileOption_Get",
                             "SQLite_CompileOption_Used",
                             "SQLite_Source_Id",
                             "SQLite_Version",
                             "SubStr",
                             "Total_Changes",
                             "Trim",
                             "TypeOf",
                             "Upper",
                             "ZeroBlob"})
        Names.append(QLatin1String(name));
}

void TvqSQLiteSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    Strings.clear();
    // SQLite accepts "==" as another spelling of "=", and "!=" as another of "<>".
    for (const char *op : {"=", "==", "<>", "!=", ">", ">=", "<", "<="})
        Strings.append(QLatin1String(op));
}

QString TvqSQLiteSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsSQLiteForm"));
    // An empty answer from the generic choice leaves the decision to the base class.
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

bool TvqSQLiteSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    Q_UNUSED(TypeName);
    // True whatever the name: SQLite accepts a length, as in VARCHAR(10), but does not enforce it.
    return true;
}

int TvqSQLiteSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                      dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, SQLiteServer());
        const int answer = SQLiteIsSupportConnectedServer(env);
        // The answer 3 is not passed on but sends the question to the base class, as does a null
        // provider; any other answer is final.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqSQLiteSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               QStringList &Names)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SQLiteServer());
    QStringList list;
    // The routine fills a local list, so Names is not touched by an attempt that fails and the
    // base class starts from what the caller passed.
    if (SQLiteGetDatabasesList(env, list)) {
        Names = list;
        return;
    }
    TvqBaseSyntaxProvider::GetDatabasesList(Context, Connection, Names);
}

namespace {

// Runs a catalog routine into Container for Database (null: the default one); false when the routine
// could not. Relations go to the side the container asks for, where a table's own field load puts
// them, so that its copies replace these.
bool LoadIntoContainer(bool (*Routine)(const TvqLoadMetadataArgs &), bool CaseSensitive,
                       TvqBaseSQLContext *Context, dac::Connection *Connection,
                       TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                       const TSQLQualifiedName *Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SQLiteServer());
    TvqContainerLoadTarget target(Container, Context, CaseSensitive);
    target.SetLoadInvertedRelations(Container->LoadInvertedRelations);
    TvqLoadMetadataArgs args;
    // The arguments point at the environment and target on this stack frame, so they are valid
    // only until the routine returns.
    args.Env = &env;
    args.Container = &target;
    args.Filter = Filter;
    args.DatabaseName = NameParts(Database);
    return Routine(args);
}

} // namespace

void TvqSQLiteSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                  const TSQLQualifiedName *Database)
{
    // Only a false result leads to the base load, which then works on the same container with the
    // same filter.
    if (!LoadIntoContainer(SQLiteLoadMetadataObjects, IsIdentCaseSensitive(), Context, Connection, Container,
                           Filter, Database))
        TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqSQLiteSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    TvqMetadataContainer *Container,
                                                    TvqMetadataFilter *Filter,
                                                    const TSQLQualifiedName *Database)
{
    if (!LoadIntoContainer(SQLiteLoadMetadataRelations, IsIdentCaseSensitive(), Context, Connection,
                           Container, Filter, Database))
        TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName>
TvqSQLiteSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    Q_UNUSED(Connection);
    auto name = std::make_unique<TSQLQualifiedName>(Context);
    // Inserting each part at 0 reverses the list into the name's own order: parts a, b end up as
    // b, a, which NameParts reads back as a, b.
    for (const QString &part : SQLiteGetDefaultDatabaseName())
        name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, false));
    return name;
}

namespace {

QString PragmaQuery(const QString &Pragma, const QString &Database, const QString &Name)
{
    const QString prefix = Database.isEmpty() ? QString() : Quoted(Database) + QLatin1Char('.');
    return QStringLiteral("pragma ") + prefix + Pragma + QLatin1Char('(') + Quoted(Name) +
           QStringLiteral(");");
}

} // namespace

QString TvqSQLiteSyntaxProvider::TableInfoQuery(const QString &Database, const QString &Name)
{
    return PragmaQuery(QStringLiteral("table_info"), Database, Name);
}

QString TvqSQLiteSyntaxProvider::ForeignKeyListQuery(const QString &Database, const QString &Name)
{
    return PragmaQuery(QStringLiteral("foreign_key_list"), Database, Name);
}

void TvqSQLiteSyntaxProvider::LoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataTable *Table)
{
    // The base load comes first and runs in any case; the early returns below skip just the
    // foreign keys.
    TvqBaseSyntaxProvider::LoadTableFields(Context, Connection, Table);
    if (!Table || !Table->Name() || !Table->Container())
        return;
    TvqBaseMetadataProvider &metadata = RequireContextMetadataProvider(Context);
    if (!metadata.CanExecSQL())
        return;
    const QStringList database = NameParts(Table->Database());
    TvqProviderLoadEnvironment env(metadata, Connection, SQLiteServer());
    TvqContainerLoadTarget target(Table->Container(), Context, IsIdentCaseSensitive());
    target.SetLoadInvertedRelations(Table->Container()->LoadInvertedRelations);
    TForeignKeyListFetcher fetcher(env, database);
    fetcher.SQL = ForeignKeyListQuery(database.join(QLatin1Char('.')), Table->Name()->Text());
    fetcher.PKTableColumn = QStringLiteral("table");
    fetcher.PKFieldColumn = QStringLiteral("to");
    fetcher.FKFieldColumn = QStringLiteral("from");
    fetcher.RelationIdColumn = QStringLiteral("id");
    fetcher.OrdinalColumn = QStringLiteral("seq");
    // The rows name the parent only, so the referring table has to be given here.
    fetcher.FKTableName = Table->Name()->Text();
    // A table whose foreign keys cannot be read keeps its fields and gets no relations.
    try {
        fetcher.FetchRelations(target, nullptr, database);
    } catch (const std::exception &) {
    }
}

void TvqSQLiteSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataObject *Object)
{
    if (!Object || !Object->Name())
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SQLiteServer());
    TTableInfoFetcher fetcher(env);
    fetcher.SQL =
        TableInfoQuery(NameParts(Object->Database()).join(QLatin1Char('.')), Object->Name()->Text());
    fetcher.NameColumn = QStringLiteral("name");
    fetcher.TypeNameColumn = QStringLiteral("type");
    // This column holds 1 for NOT NULL, the opposite of nullable; TTableInfoFetcher turns it
    // round.
    fetcher.NullableColumn = QStringLiteral("notnull");
    fetcher.PrimaryKeyColumn = QStringLiteral("pk");
    std::vector<TvqLoadedField> loaded;
    // All rows are fetched before the list is opened for update, so an exception here leaves the
    // object's fields as they were and not marked as loaded.
    fetcher.FetchFields(loaded);
    TvqMetadataFieldsList &fields = *Object->Fields();
    fields.BeginUpdate();
    for (const TvqLoadedField &f : loaded) {
        // A field already present under this name is updated in place, not added twice. Fields
        // that the rows do not mention stay in the list.
        const int index = fields.IndexOfNameStr(f.Name);
        TvqMetadataField *field = index >= 0 ? fields.GetField(index) : fields.AddFieldByNameStr(f.Name);
        field->SetFieldTypeName(f.TypeName);
        field->SetNullable(f.Nullable);
        field->SetPrimaryKey(f.PrimaryKey);
    }
    // Set even if there were no rows, which is what SQLite returns for a table it does not know.
    fields.SetLoaded(true);
    fields.EndUpdate();
}

bool TvqSQLiteSyntaxProvider::GetQueryLimits(TastNode *Statement, QString &Offset, QString &Count) const
{
    // Cleared first, so the caller never sees old text, whichever way the method returns.
    Offset.clear();
    Count.clear();
    if (!Statement)
        return false;
    TSQLtSubSelectStatementExtender *extender = StatementExtender(Statement);
    if (auto *limit = extender ? dynamic_cast<TSQLLimit *>(extender->Limit.get()) : nullptr) {
        // The unlimited count is shown as -1, the form TransformQueryLimits reads back. LIMIT 10
        // gives Count "10" and leaves Offset empty.
        Count = limit->Count == kNoRowLimit ? QStringLiteral("-1") : QString::number(limit->Count);
        if (auto *withOffset = dynamic_cast<TSQLOffsetLimit *>(limit))
            Offset = QString::number(withOffset->Offset);
    }
    // Also true for a statement without a LIMIT, with both strings empty; only a null statement
    // gives false.
    return true;
}

std::unique_ptr<TastNode> TvqSQLiteSyntaxProvider::TransformQueryLimits(TastNode *Statement,
                                                                        const QString &Offset,
                                                                        const QString &Count) const
{
    if (!Statement)
        return nullptr;
    // Both numbers are read before anything is built, so a bad one changes nothing.
    const bool hasCount = !Count.trimmed().isEmpty();
    const bool hasOffset = !Offset.trimmed().isEmpty();
    // A missing count becomes -1, because SQLite has no OFFSET without a LIMIT: an empty Count
    // with Offset "5" means no row limit and offset 5. Count may go down to -1, Offset only to 0.
    const int32_t count = hasCount ? LimitValue(Count, -1) : -1;
    const int32_t offset = hasOffset ? LimitValue(Offset, 0) : 0;
    // -1 is SQLite's "no limit"; the node keeps it as the largest count, which its extender writes -1.
    const std::uint64_t rows = count < 0 ? kNoRowLimit : static_cast<std::uint64_t>(count);
    // The changes go into a clone, which the caller owns; Statement keeps its old limit.
    std::unique_ptr<TastNode> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TSQLtSubSelectStatementExtender *extender = StatementExtender(copy.get());
    if (!extender)
        throw Exception(QStringLiteral("The statement has no SQLite LIMIT part"));
    // The old limit goes in every case. If both texts are empty nothing takes its place, so such a
    // call removes the LIMIT.
    extender->Limit.reset();
    // Decided by the text, not the value: Offset "0" still builds the form with an offset, and
    // Count "0" still builds a limit of no rows.
    if (hasOffset) {
        auto limit = std::make_unique<TSQLLimitOffset>(copy->Context());
        limit->Count = rows;
        limit->Offset = offset;
        extender->Limit.reset(std::move(limit));
    } else if (hasCount) {
        auto limit = std::make_unique<TSQLLimit>(copy->Context());
        limit->Count = rows;
        extender->Limit.reset(std::move(limit));
    }
    RegisterNameBinding();
    // Both lists start empty, so the copy is prepared without any CTE or source from a surrounding
    // query.
    TastCTEList ctes;
    TastSourceList sources;
    copy->PrepareAndFixup(ctes, sources, nullptr);
    return copy;
}

void RegisterSQLiteSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // Makes repeated calls harmless: once the name is in the list, nothing more is registered.
    if (list.FindByName(QStringLiteral("TvqSQLiteSyntaxProvider")))
        return;
    // What is registered is a factory; every call to it makes a new provider, owned by whoever
    // receives the pointer.
    list.Register({QStringLiteral("TvqSQLiteSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqSQLiteSyntaxProvider()); }});
}
