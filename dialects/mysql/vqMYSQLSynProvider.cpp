/*
 * Adapts the generic SQL syntax provider to MySQL: it chooses the scanner and parser, supplies
 * function and operator names, loads metadata, and reads and writes row limits and date literals.
 * The metadata loaders that take a context share one path: refresh the server version if detection
 * is on, wrap the connection in a load environment, try the MySQL routine, then fall back to the
 * base class. FServerVersion is the state that joins these steps, since it decides which query
 * lists a table's columns. Row limits live in the extender the constructor registers for SELECT
 * blocks, so both limit methods reach them through that extender. RegisterMySQLSyntaxProvider
 * makes the class available by name through the global provider list.
 */
#include "dialects/mysql/vqMYSQLSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/mysql/MYSQLNodes.h"
#include "dialects/mysql/MYSQLParser.h"
#include "dialects/mysql/MYSQLScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>
#include <limits>

namespace {

// The one descriptor passed to every load environment built here, so all of them describe the same
// server type.
const TvqServerDescriptor &MySQLServer()
{
    return ServerDescriptorFor(ustMySQL);
}

// Replaces the list rather than adding to it: whatever the caller had in Names is gone afterwards.
// GetBuiltinFunctionNames must keep the base class's names and therefore appends directly instead
// of calling this.
void AddNames(QStringList &Names, std::initializer_list<const char *> Words)
{
    Names.clear();
    for (const char *w : Words)
        Names.append(QLatin1String(w));
}

// A query of exactly one SELECT block: that block; else null.
TSQLSubQuerySelectExpression *SingleBlock(const TSQLSubQueryExpressions *Query)
{
    // A union has more than one member and gives null, as does a null or empty query. The cast
    // below also gives null for a single member that is not a SELECT block.
    if (!Query || Query->GetCount() != 1)
        return nullptr;
    return dynamic_cast<TSQLSubQuerySelectExpression *>(Query->GetItem(0));
}

} // namespace

// The extender registrations tie MySQL's own clauses to generic node types. GetQueryLimits and
// TransformQueryLimits look for the first one on a SELECT block, and GroupByOrderMatters for the
// one on the GROUP BY list; without them those methods find no MySQL clause to work on.
TvqMYSQLSyntaxProvider::TvqMYSQLSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    SetIdentCaseSens(icsNonSensitive);
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TMYSQLSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TMYSQLSubQuerySelectExpressionExtender::StaticClass(),
                       &TMYSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLGroupByList::StaticClass(), TMYSQLGroupByListExtender::StaticClass());
    RegisterExtender(TastTokenString::StaticClass(), TMYSQLastTokenStringExtender::StaticClass());
    // With limit 0 the server returns no rows but still describes the result's columns, which is
    // all that loading fields needs.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select {0} from {1} a limit 0"));
    // Turns on the gate that DetectVersion tests, so by default the metadata loaders ask the
    // server for its version before they load.
    SetDetectServerVersion(true);
}

// The base part is copied from any source, the MySQL settings only when the source is a MySQL
// provider too. The version travels as text, written by FormatServerVersion and read back by
// MySQLVersionToInt, and ends in SetServerVersionNumber, which reports a change only if the number
// differs.
void TvqMYSQLSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *src = dynamic_cast<const TvqMYSQLSyntaxProvider *>(Source)) {
        SetServerVersion(src->ServerVersion());
        FAnsiQuotes = src->FAnsiQuotes;
    }
}

// The quoting mode is settled here by the scanner's class, so a scanner made before FAnsiQuotes
// changes keeps the old mode. The caller owns the result.
std::unique_ptr<TvqBaseScanner> TvqMYSQLSyntaxProvider::NewScanner() const
{
    if (FAnsiQuotes)
        return std::make_unique<MYSQLANSIScanner>();
    return std::make_unique<MYSQLScanner>();
}

// One parser class serves both quoting modes; the difference between them lies wholly in the
// scanner passed in.
std::unique_ptr<TvqBaseParser> TvqMYSQLSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                 TvqBaseSQLContext *Context) const
{
    return std::make_unique<MYSQLParser>(Scanner, Context);
}

// Splits a number of the form major * 10000 + minor * 100 + release into dotted text. Each group
// after the major reads like a two-digit fraction: 1 to 9 get a leading zero and a trailing zero
// is dropped, so 1 and 10 stay distinct as 01 and 1. For example, 50123 gives 5.01.23, 50110 gives
// 5.01.1 and 50000 gives 5.0.
QString TvqMYSQLSyntaxProvider::FormatServerVersion(std::int32_t Number)
{
    // Pads 1 to 9 only. Zero stays a single 0, which is why a minor of 0 shows as 5.0 and not
    // 5.00.
    auto part = [](int Value) {
        return Value > 0 && Value < 10 ? QStringLiteral("0%1").arg(Value) : QString::number(Value);
    };
    QString text = QString::number(Number / 10000);
    const int rest = Number % 10000;
    const int minor = rest / 100;
    // A minor of 10, 20 and so on loses its zero: for 51000 the rest is 1000, and 1000 / 1000
    // gives 1. A minor below 10 must take the other branch, since 0 is also divisible by 10.
    text += QLatin1Char('.') + (minor < 10 || minor % 10 != 0 ? part(minor) : QString::number(rest / 1000));
    const int release = Number % 100;
    // A release of 0 is left out altogether, so 50100 becomes 5.01 with no third group.
    if (release != 0)
        text += QLatin1Char('.') +
                (release < 10 || release % 10 != 0 ? part(release) : QString::number(release / 10));
    return text;
}

QString TvqMYSQLSyntaxProvider::ServerVersion() const
{
    return FormatServerVersion(FServerVersion);
}

// Text and number setters meet in SetServerVersionNumber, so the test for a real change is made in
// one place.
void TvqMYSQLSyntaxProvider::SetServerVersion(const QString &Value)
{
    SetServerVersionNumber(MySQLVersionToInt(Value));
}

void TvqMYSQLSyntaxProvider::SetServerVersionNumber(std::int32_t Value)
{
    // The loaders may detect the version again on each call; returning here when the number is the
    // same keeps those repeats from reporting a change through Changed.
    if (Value == FServerVersion)
        return;
    FServerVersion = Value;
    Changed();
}

// The aggregates that accept an asterisk as their argument. Count appears in GetAggregateFunctions
// as well, because it also takes an ordinary expression.
void TvqMYSQLSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Count"});
}

// Kept apart from the names in GetAggregateFunctions, with no overlap between the two lists. A new
// aggregate belongs in one of them.
void TvqMYSQLSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Bit_And", "Bit_Or", "Bit_XOr", "Std", "StdDev", "StdDev_Pop", "StdDev_Samp", "Var_Pop",
                     "Var_Samp", "Variance"});
}

void TvqMYSQLSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Avg", "Count", "Max", "Min", "Sum", "Group_Concat"});
}

// Extends the base class's list, so the base call has to come first and nothing may clear Names
// after it. Names are appended without a check for duplicates: one that the base class already
// supplies would be listed twice.
void TvqMYSQLSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    TvqBaseSyntaxProvider::GetBuiltinFunctionNames(Names);
    for (const char *name : {"If",
                             "IfNull",
                             "NullIf",
                             "ASCII",
                             "Bin",
                             "Bit_Length",
                             "Char_Length",
                             "Char",
                             "Character_Length",
                             "Concat_Ws",
                             "Concat",
                             "Conv",
                             "ELT",
                             "Export_Set",
                             "Field",
                             "Find_In_Set",
                             "Format",
                             "Hex",
                             "Insert",
                             "Instr",
                             "LCase",
                             "Left",
                             "Length",
                             "Load_File",
                             "Locate",
                             "Lower",
                             "LPad",
                             "LTrim",
                             "Make_Set",
                             "Mid",
                             "Oct",
                             "Octet_Length",
                             "Ord",
                             "Position",
                             "Quote",
                             "Repeat",
                             "Replace",
                             "Reverse",
                             "Right",
                             "RPad",
                             "RTrim",
                             "SoundEx",
                             "Space",
                             "StrCmp",
                             "SubString_Index",
                             "SubString",
                             "SubStr",
                             "Trim",
                             "UCase",
                             "UnHex",
                             "Upper",
                             "AddDate",
                             "AddTime",
                             "Convert_TZ",
                             "CurDate",
                             "Current_Date",
                             "Current_Time",
                             "Current_TimeStamp",
                             "CurTime",
                             "Date_Add",
                             "Date_Format",
                             "Date_Sub",
                             "Date",
                             "DateDiff",
                             "Day",
                             "DayName",
                             "DayOfMonth",
                             "DayOfWeek",
                             "DayOfYear",
                             "Extract",
                             "From_Days",
                             "From_UnixTime",
                             "Get_Format",
                             "Hour",
                             "Last_Day",
                             "LocalTime",
                             "LocalTimestamp",
                             "MakeDate",
                             "MakeTime",
                             "Microsecond",
                             "Minute",
                             "Month",
                             "MonthName",
                             "Now",
                             "Period_Add",
                             "Period_Diff",
                             "Quarter",
                             "Sec_To_Time",
                             "Second",
                             "Str_To_Date",
                             "SubDate",
                             "SubTime",
                             "SysDate",
                             "Time_Format",
                             "Time_To_Sec",
                             "Time",
                             "TimeDiff",
                             "Timestamp",
                             "TimestampAdd",
                             "TimestampDiff",
                             "To_Days",
                             "Unix_Timestamp",
                             "UTC_Date",
                             "UTC_Time",
                             "UTC_Timestamp",
                             "Week",
                             "WeekDay",
                             "WeekOfYear",
                             "Year",
                             "YearWeek",
                             "Cast",
                             "ExtractValue",
                             "UpdateXML",
                             "AES_Decrypt",
                             "AES_Encrypt",
                             "Benchmark",
                             "Bit_Count",
                             "Charset",
                             "Coercibility",
                             "Collation",
                             "Compress",
                             "Connection_Id",
                             "Current_User",
                             "Database",
                             "Decode",
                             "Default",
                             "DES_Decrypt",
                             "DES_Encrypt",
                             "Encode",
                             "Encrypt",
                             "Found_Rows",
                             "Get_Lock",
                             "INet_AToN",
                             "INet_NToA",
                             "Is_Free_Lock",
                             "Is_Used_Lock",
                             "Last_Insert_Id",
                             "Master_Pos_Wait",
                             "MD5",
                             "Name_Const",
                             "Old_Password",
                             "Password",
                             "Release_Lock",
                             "Row_Count",
                             "Schema",
                             "Session_User",
                             "SHA1",
                             "SHA",
                             "Sleep",
                             "System_User",
                             "Uncompress",
                             "Uncompressed_Length",
                             "User",
                             "UUID",
                             "Values",
                             "Version",
                             "Coalesce",
                             "Greatest",
                             "Interval",
                             "Least"})
        Names.append(QLatin1String(name));
}

// Besides the usual operators this offers <=>, MySQL's null-safe equality: NULL <=> NULL is true,
// where NULL = NULL is null. Both spellings of inequality are listed.
void TvqMYSQLSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    AddNames(Strings, {"=", "<=>", "<", "<=", ">", ">=", "<>", "!="});
}

// WITH ROLLUP adds subtotals for leading parts of the list, so GROUP BY a, b gives a subtotal for
// each a while GROUP BY b, a gives one for each b. Reordering the items would then change the
// result. Without a rollup the base class decides.
bool TvqMYSQLSyntaxProvider::GroupByOrderMatters(const TSQLGroupByList &List) const
{
    const auto *extender = NodeCast<TMYSQLGroupByListExtender>(List.Extender());
    return (extender && extender->WithRollup) || TvqBaseSyntaxProvider::GroupByOrderMatters(List);
}

// The generic helper picks the form, given the MySQL query form's name. An empty answer means it
// has none for this object, and the base class is asked instead.
QString TvqMYSQLSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsMYForm"));
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

// Only the four character and binary types count as sized. The whole name is compared, ignoring
// case, so a name that carries its length, such as varchar(20), does not match and is reported as
// sizeless.
bool TvqMYSQLSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    for (const char *sized : {"char", "varchar", "binary", "varbinary"})
        if (TypeName.compare(QLatin1String(sized), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

int TvqMYSQLSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                     dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, MySQLServer());
        const int answer = MySQLIsSupportConnectedServer(env);
        // An answer of 3 is not passed on: it leaves the decision to the base class, as does a
        // null metadata provider. Every other answer is final.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

// The base class runs first, so the number read by the MySQL routine is the one that stands. With
// no metadata provider there is nothing to ask, and the base class's result is kept.
void TvqMYSQLSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                 dac::Connection *Connection)
{
    TvqBaseSyntaxProvider::UpdateServerVersion(MetadataProvider, Connection);
    if (!MetadataProvider)
        return;
    TvqProviderLoadEnvironment env(*MetadataProvider, Connection, MySQLServer());
    SetServerVersionNumber(MySQLGetServerVersion(env));
}

// The loaders call this first, so that FServerVersion is up to date before anything depends on it.
// When detection is off, a version set by hand is left alone and the server is not asked.
void TvqMYSQLSyntaxProvider::DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    if (GetDetectServerVersion())
        UpdateServerVersion(&RequireContextMetadataProvider(Context), Connection);
}

void TvqMYSQLSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              QStringList &Names)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MySQLServer());
    // A true result means Names has been handled by the MySQL routine; only a false one leads to
    // the base class's way of listing databases.
    if (MySQLGetDatabasesList(env, Names))
        return;
    TvqBaseSyntaxProvider::GetDatabasesList(Context, Connection, Names);
}

// Loads objects into Container through a target that carries the provider's case sensitivity for
// identifiers. The arguments hold the addresses of env and target, so both must stay alive until
// the MySQL routine returns. The base class gets the original parameters if that routine reports
// false.
void TvqMYSQLSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                 TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                 const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MySQLServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (MySQLLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

// Runs like LoadMetadataObjects, except that the fallback is optional: after a false result the
// base class is tried only when FTryToSelectLinksViaDriver is set. Otherwise the method ends
// without relations and without an error.
void TvqMYSQLSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                   TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                   const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MySQLServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (MySQLLoadMetadataRelations(args) || !FTryToSelectLinksViaDriver)
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName> TvqMYSQLSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                  dac::Connection *Connection)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MySQLServer());
    const QStringList parts = MySQLGetDefaultDatabaseName(env);
    if (!parts.isEmpty()) {
        auto name = std::make_unique<TSQLQualifiedName>(Context);
        // Inserting at the front reverses the parts: for parts x, y the name holds y at index 0
        // and x at index 1. LoadFieldsByQuery likewise takes the database's own name from index 0.
        for (const QString &part : parts)
            name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, true));
        return name;
    }
    return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
}

// Chooses the column listing by version. INFORMATION_SCHEMA exists from MySQL 5.0, number 50000,
// so older servers get SHOW COLUMNS with the names put into the text, and those names must arrive
// already quoted. From 50000 on the names are bound as parameters: QuotedName is not used and
// QuotedDatabase only tells whether a schema was given.
QString TvqMYSQLSyntaxProvider::FieldsQuery(std::int32_t Version, const QString &QuotedDatabase,
                                            const QString &QuotedName)
{
    if (Version < 50000)
        return QStringLiteral("show columns from ") +
               (QuotedDatabase.isEmpty() ? QString() : QuotedDatabase + QLatin1Char('.')) + QuotedName;
    // With no schema given, DATABASE() limits the search to the connection's current one;
    // otherwise tables of the same name in other schemas would add their columns.
    return QStringLiteral("select * from INFORMATION_SCHEMA.COLUMNS isc where isc.TABLE_NAME=:TABLE_NAME") +
           (QuotedDatabase.isEmpty() ? QStringLiteral(" and isc.TABLE_SCHEMA=DATABASE()")
                                     : QStringLiteral(" and isc.TABLE_SCHEMA=:TABLE_SCHEMA"));
}

// Reads an object's columns with the query FieldsQuery picks, and tells the fetcher which result
// column holds which property, as the two queries name them differently. It does not detect the
// version itself: the branch follows FServerVersion as last set. An object without a name is
// skipped before a metadata provider is required.
void TvqMYSQLSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               TvqMetadataObject *Object)
{
    if (!Object || !Object->Name())
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MySQLServer());
    const TSQLQualifiedName *databaseName = Object->Database();
    const QString database =
        databaseName && databaseName->GetCount() > 0 ? databaseName->GetItem(0)->Text() : QString();
    const QString name = Object->Name()->Text();
    TvqMetadataFieldsFetcherFromQuery fetcher(env);
    if (FServerVersion < 50000) {
        // SHOW takes no parameters: the names go in back quotes, a back quote inside doubled.
        fetcher.SQL =
            FieldsQuery(FServerVersion, database.isEmpty() ? QString() : env.QuoteIdentifier(database),
                        env.QuoteIdentifier(name));
        // SHOW COLUMNS gives the length inside the type text, as in varchar(20), so this layout
        // has no separate size, precision or scale columns to name.
        fetcher.NameColumn = QStringLiteral("Field");
        fetcher.TypeNameColumn = QStringLiteral("Type");
        fetcher.DefaultValueColumn = QStringLiteral("Default");
        fetcher.NullableColumn = QStringLiteral("Null");
        fetcher.PrimaryKeyColumn = QStringLiteral("Key");
    } else {
        fetcher.SQL = FieldsQuery(FServerVersion, database, name);
        fetcher.Params.emplace_back(QStringLiteral("TABLE_NAME"), name);
        // This must use the same test as FieldsQuery: the :TABLE_SCHEMA placeholder is in the text
        // only when the database is not empty, and parameters and placeholders have to match.
        if (!database.isEmpty())
            fetcher.Params.emplace_back(QStringLiteral("TABLE_SCHEMA"), database);
        fetcher.NameColumn = QStringLiteral("COLUMN_NAME");
        fetcher.TypeNameColumn = QStringLiteral("DATA_TYPE");
        fetcher.SizeColumn = QStringLiteral("CHARACTER_MAXIMUM_LENGTH");
        fetcher.PrecisionColumn = QStringLiteral("NUMERIC_PRECISION");
        fetcher.ScaleColumn = QStringLiteral("NUMERIC_SCALE");
        fetcher.DefaultValueColumn = QStringLiteral("COLUMN_DEFAULT");
        fetcher.NullableColumn = QStringLiteral("IS_NULLABLE");
        fetcher.PrimaryKeyColumn = QStringLiteral("COLUMN_KEY");
        fetcher.ShortDescriptionColumn = QStringLiteral("COLUMN_COMMENT");
    }
    fetcher.NullableFalseValue = QStringLiteral("NO");
    fetcher.PrimaryKeyTrueValue = QStringLiteral("PRI");
    // Fields are collected here first and stored in the object only after the fetch ends, so a
    // fetch that throws leaves the object's fields as they were.
    std::vector<TvqLoadedField> loaded;
    fetcher.FetchFields(loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

// Reports the limit of a query made of one SELECT block. Both outputs are cleared first, so a
// false result leaves them empty. Each step down to the limit accepts null, so a missing block,
// extender or clause ends in false. LIMIT 10 gives Count 10 and an empty Offset, which tells it
// apart from an explicit offset of 0.
bool TvqMYSQLSyntaxProvider::GetQueryLimits(const TSQLSubQueryExpressions *Query, QString &Offset,
                                            QString &Count) const
{
    Offset.clear();
    Count.clear();
    const TSQLSubQuerySelectExpression *block = SingleBlock(Query);
    const auto *extender =
        block ? dynamic_cast<const TMYSQLSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
    const auto *limit = extender ? dynamic_cast<const TSQLLimit *>(extender->LimitClause.get()) : nullptr;
    if (!limit)
        return false;
    Count = QString::number(limit->Count);
    if (const auto *offset = dynamic_cast<const TSQLOffsetLimit *>(limit))
        Offset = QString::number(offset->Offset);
    return true;
}

// Returns a changed copy and leaves Query as it is; null means the query is not a single SELECT
// block. The new values replace an existing limit rather than combine with it, and two empty
// strings remove it.
std::unique_ptr<TSQLSubQueryExpressions>
TvqMYSQLSyntaxProvider::TransformQueryLimits(const TSQLSubQueryExpressions *Query, const QString &Offset,
                                             const QString &Count)
{
    if (!SingleBlock(Query))
        return nullptr;
    // Read both numbers before anything changes.
    const bool hasCount = !Count.isEmpty();
    const bool hasOffset = !Offset.isEmpty();
    // MySQL has no offset without a row count, so an offset alone is paired with the largest
    // 64-bit count, 18446744073709551615. Offset 20 with an empty Count therefore skips 20 rows
    // and returns all the rest.
    const std::uint64_t count = hasCount ? RowLimitNumber(Count) : std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t offset = hasOffset ? RowLimitNumber(Offset) : 0;
    std::unique_ptr<TastNodeBase> copy = Query->Clone(Query->Context());
    // The clone has the type of the node it was made from, which makes the downcast valid.
    // Ownership moves over in the same statement, so the copy is not leaked if a later step
    // throws.
    std::unique_ptr<TSQLSubQueryExpressions> clone(static_cast<TSQLSubQueryExpressions *>(copy.release()));
    clone->UnbindAll(true);
    // SingleBlock cannot give null here, because Query passed the same test above and the clone
    // has the same members.
    auto *extender =
        dynamic_cast<TMYSQLSubQuerySelectExpressionExtender *>(SingleBlock(clone.get())->Extender());
    if (extender) {
        extender->LimitClause.reset();
        // The offset is tested first because that form carries both numbers; the plain form is
        // used only for a count alone. Offset 20 and Count 10 take this branch with Count 10 and
        // Offset 20.
        if (hasOffset) {
            auto limit = std::make_unique<TSQLLimitOffset>(clone->Context());
            limit->Count = count;
            limit->Offset = offset;
            extender->LimitClause.reset(std::move(limit));
        } else if (hasCount) {
            auto limit = std::make_unique<TSQLLimit>(clone->Context());
            limit->Count = count;
            extender->LimitClause.reset(std::move(limit));
        }
    }
    RegisterNameBinding();
    clone->Fixup(nullptr);
    return clone;
}

// The value is written as a str_to_date call with an explicit format, the shape
// ReadStrToDateLiteral looks for. QString::arg replaces only markers with digits such as %1, so
// MySQL's %Y, %m and %d pass through untouched.
QString TvqMYSQLSyntaxProvider::FormatDateLiteral(const QDate &Value) const
{
    return QStringLiteral("str_to_date('%1', '%Y-%m-%d')").arg(Value.toString(QStringLiteral("yyyy-MM-dd")));
}

// In MySQL's format %i stands for minutes, as %m is the month. Five past nine becomes
// str_to_date('09:05:00', '%H:%i:%s'). Milliseconds are not written.
QString TvqMYSQLSyntaxProvider::FormatTimeLiteral(const QTime &Value) const
{
    return QStringLiteral("str_to_date('%1', '%H:%i:%s')").arg(Value.toString(QStringLiteral("HH:mm:ss")));
}

QString TvqMYSQLSyntaxProvider::FormatDateTimeLiteral(const QDateTime &Value) const
{
    // Exact midnight is written as a date alone. The comparison includes milliseconds, so half a
    // second past midnight takes the full form below, with its fraction dropped.
    if (Value.time() == QTime(0, 0))
        return FormatDateLiteral(Value.date());
    return QStringLiteral("str_to_date('%1', '%Y-%m-%d %H:%i:%s')")
        .arg(Value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Gets the text out of a str_to_date call, looking through brackets around the call and around its
// first argument. The name must be a single part, in any case, and the argument a constant of
// exactly one string token; otherwise the result is empty. The format argument is not examined, so
// the text comes back as written, only unquoted.
QString TvqMYSQLSyntaxProvider::ReadStrToDateLiteral(const TSQLExpressionItem *Expression)
{
    // UnwrapBrackets takes a non-const pointer, hence the cast; the result is const again and
    // nothing is changed through it.
    const auto *call = dynamic_cast<const TSQLExpressionFunction *>(
        UnwrapBrackets(const_cast<TSQLExpressionItem *>(Expression)));
    if (!call || !call->Name || call->Name->GetCount() != 1 ||
        call->Name->GetItem(0)->Text().compare(QLatin1String("str_to_date"), Qt::CaseInsensitive) != 0 ||
        !call->Arguments || call->Arguments->GetCount() < 1)
        return QString();
    const auto *constant = dynamic_cast<const TSQLExpressionConstant *>(
        UnwrapBrackets(static_cast<TSQLExpressionItem *>(call->Arguments->GetItem(0))));
    if (!constant || constant->GetCount() != 1)
        return QString();
    const auto *text = dynamic_cast<const TastTokenString *>(constant->GetItem(0));
    return text ? SQLUnquote(text->Text()) : QString();
}

// The three parse methods share one reader, and an empty text from it means no match, which leaves
// the expression to the base class. An empty string inside str_to_date counts as no match too.
QString TvqMYSQLSyntaxProvider::ParseDateLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadStrToDateLiteral(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateLiteral(Expression) : text;
}

QString TvqMYSQLSyntaxProvider::ParseTimeLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadStrToDateLiteral(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseTimeLiteral(Expression) : text;
}

QString TvqMYSQLSyntaxProvider::ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadStrToDateLiteral(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateTimeLiteral(Expression) : text;
}

// Can be called repeatedly: once the name is in the list, later calls do nothing. The list is
// given a factory rather than an instance, and each call of the factory makes a new provider owned
// by the caller.
void RegisterMySQLSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    if (list.FindByName(QStringLiteral("TvqMYSQLSyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqMYSQLSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqMYSQLSyntaxProvider()); }});
}
