/*
 * Gives the query builder its MS SQL Server rules: which scanner and parser to create, the
 * function and operator lists, metadata loading, date literals and row limits. The shared state is
 * FServerVersion, which sets the parser's version code, the union operators and the form of the
 * fields query. Most metadata calls first run DetectVersion, then try a SQL Server loader over a
 * TvqProviderLoadEnvironment, and fall back to the base class when that loader reports it gave no
 * answer. Date, time and date-time literals are written as CONVERT calls, and the Parse methods
 * read the same form back.
 */
#include "dialects/mssql/vqMSSQLSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/mssql/MSSQLNodes.h"
#include "dialects/mssql/MSSQLParser.h"
#include "dialects/mssql/MSSQLRowLimits.h"
#include "dialects/mssql/MSSQLScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>

namespace {

// The server descriptor handed to each load environment built below, so that they all work under
// the same SQL Server description.
const TvqServerDescriptor &MSSQLServer()
{
    return ServerDescriptorFor(ustMSSQL);
}

// Replaces the list's content and does not add to it, so a caller that wants more names must
// append them afterwards, as GetUnionOperators does. The words are read as Latin-1.
void AddNames(QStringList &Names, std::initializer_list<const char *> Words)
{
    Names.clear();
    for (const char *w : Words)
        Names.append(QLatin1String(w));
}

} // namespace

// Each extender registered here gives one node class room for its Transact-SQL clauses. Without
// its registration, a clause would be read from the query but missing when the tree is written
// back.
TvqMSSQLSyntaxProvider::TvqMSSQLSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // Registered on the common expression class, so descendants can find it through an inherited
    // lookup; FindExtenderClass takes it away again from binary operators and method calls.
    RegisterExtender(TSQLExpressionItem::StaticClass(), TMSSQLExpressionItemExtender::StaticClass());
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TMSSQLSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TMSSQLSubQuerySelectExpressionExtender::StaticClass(),
                       &TMSSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLGroupByList::StaticClass(), TMSSQLGroupByListExtender::StaticClass());
    RegisterExtender(TSQLSubSelectStatement::StaticClass(), TMSSQLSubSelectStatementExtender::StaticClass());
    RegisterExtender(TSQLFromSource::StaticClass(), TMSSQLFromSourceExtender::StaticClass());
    SetIdentCaseSens(icsNonSensitive);
    // TOP 0 makes the server return the columns of the result without any row, which is all that
    // is needed to learn the fields.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select top 0 {0} from {1} a"));
    // The base version is called by name because this class's override would also go through
    // SetServerVersion and could raise Changed during construction.
    TvqBaseSyntaxProvider::SetDetectServerVersion(true);
}

// The version is copied only from another MS SQL provider; any other source leaves FServerVersion
// as it was. SetServerVersion is used rather than a plain assignment so that the detection flag
// follows the copied version and Changed is raised when it differs.
void TvqMSSQLSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *src = dynamic_cast<const TvqMSSQLSyntaxProvider *>(Source))
        SetServerVersion(src->FServerVersion);
}

std::unique_ptr<TvqBaseScanner> TvqMSSQLSyntaxProvider::NewScanner() const
{
    return std::make_unique<MSSQLScanner>();
}

std::unique_ptr<TvqBaseParser> TvqMSSQLSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                 TvqBaseSQLContext *Context) const
{
    return std::make_unique<MSSQLParser>(Scanner, Context);
}

// The version must reach the parser before it parses, since the parser itself does not know the
// provider's enum. A parser that does not carry MSSQLParserSettings gets the base setup alone.
void TvqMSSQLSyntaxProvider::InitParser(TvqBaseParser &Parser)
{
    TvqBaseSyntaxProvider::InitParser(Parser);
    if (auto *settings = dynamic_cast<MSSQLParserSettings *>(&Parser))
        settings->ServerVersionCode = VersionCode();
}

// Turns the enum into the server's major version number, the inverse of VersionOfMajor for the
// fixed versions: svMSSQL2005 gives 9, and 9 gives svMSSQL2005 again. The default branch takes
// svMSSQL2014 and also svMSSQLAuto, so while the version is undetected the parser works with 12,
// the highest code.
int TvqMSSQLSyntaxProvider::VersionCode() const
{
    switch (FServerVersion) {
    case svMSSQL7:
        return 7;
    case svMSSQL2000:
        return 8;
    case svMSSQL2005:
        return 9;
    case svMSSQL2008:
        return 10;
    case svMSSQL2012:
        return 11;
    default:
        return 12;
    }
}

// Maps a major version reported by the server to the nearest version known here. Numbers of 7 or
// less, zero and negatives included, become svMSSQL7, and anything above 11 becomes svMSSQL2014: a
// server answering 15 is treated as 2014. The result is never svMSSQLAuto, which is what lets
// UpdateServerVersion end detection.
TvqQBServerVersionMSSQL TvqMSSQLSyntaxProvider::VersionOfMajor(int Major)
{
    if (Major <= 7)
        return svMSSQL7;
    switch (Major) {
    case 8:
        return svMSSQL2000;
    case 9:
        return svMSSQL2005;
    case 10:
        return svMSSQL2008;
    case 11:
        return svMSSQL2012;
    default:
        return svMSSQL2014;
    }
}

// The single place where FServerVersion changes. It keeps the version and the base class's
// detection flag in step: svMSSQLAuto switches detection on, any fixed version switches it off. An
// equal value returns early, so Changed is raised for real changes only.
void TvqMSSQLSyntaxProvider::SetServerVersion(TvqQBServerVersionMSSQL Value)
{
    if (Value == FServerVersion)
        return;
    FServerVersion = Value;
    // Called on the base class on purpose: the override in this class calls SetServerVersion, and
    // the two would call each other.
    TvqBaseSyntaxProvider::SetDetectServerVersion(Value == svMSSQLAuto);
    Changed();
}

// The flag seen from the other side. Switching detection on drops the fixed version back to
// svMSSQLAuto. Switching it off keeps a version already fixed, say svMSSQL2012, but replaces
// svMSSQLAuto with svMSSQL2008, because with detection off nothing would ever resolve it.
void TvqMSSQLSyntaxProvider::SetDetectServerVersion(bool Value)
{
    TvqBaseSyntaxProvider::SetDetectServerVersion(Value);
    if (Value)
        SetServerVersion(svMSSQLAuto);
    else if (FServerVersion == svMSSQLAuto)
        SetServerVersion(svMSSQL2008);
}

// A null result means the node gets no extender. Only the expression item extender is held back,
// and only for binary operators and method calls with their descendants; an extender of another
// class found for those nodes is still returned.
const TastClass *TvqMSSQLSyntaxProvider::FindExtenderClass(const TastClass &NodeClass, bool Inherited) const
{
    const TastClass *found = TvqBaseSyntaxProvider::FindExtenderClass(NodeClass, Inherited);
    // A collation binds to a primary; these nodes write their operand chains in a loop, which an
    // extender on them would turn back into nested calls.
    if (found == &TMSSQLExpressionItemExtender::StaticClass() &&
        (NodeClass.InheritsFrom(TSQLExpressionOperatorBinary::StaticClass()) ||
         NodeClass.InheritsFrom(TSQLExpressionMethodCall::StaticClass())))
        return nullptr;
    return found;
}

// The aggregates that can be called with an asterisk, as in Count(*). Both names also stand in
// GetAggregateFunctions, so a change to one list should be checked against the other.
void TvqMSSQLSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Count", "Count_Big"});
}

// Clears the list rather than leaving it alone, so names left in it by an earlier call do not pass
// for extra aggregates of this dialect.
void TvqMSSQLSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    Names.clear();
}

void TvqMSSQLSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Avg", "Count", "Count_Big", "Checksum_Agg", "Max", "Min", "Sum", "StDev", "StDevP",
                     "Var", "VarP"});
}

// The list is the same for every server version: Try_Convert, for example, is offered under
// svMSSQL2000 too. The spelling given here is the one handed to callers.
void TvqMSSQLSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    AddNames(Names, {"Rank",
                     "Dense_Rank",
                     "NTile",
                     "Row_Number",
                     "DateAdd",
                     "DateDiff",
                     "DateName",
                     "DatePart",
                     "Day",
                     "GetDate",
                     "GetUTCDate",
                     "Month",
                     "Year",
                     "Abs",
                     "Degrees",
                     "Rand",
                     "ACos",
                     "Exp",
                     "Round",
                     "ASin",
                     "Floor",
                     "Sign",
                     "ATan",
                     "Log",
                     "Sin",
                     "ATn2",
                     "Log10",
                     "SqRt",
                     "Ceiling",
                     "Pi",
                     "Square",
                     "Cos",
                     "Power",
                     "Tan",
                     "Cot",
                     "Radians",
                     "Col_Length",
                     "FullTextCatalogProperty",
                     "Col_Name",
                     "FullTextServiceProperty",
                     "ColumnProperty",
                     "Index_Col",
                     "DatabaseProperty",
                     "IndexKey_Property",
                     "DatabasePropertyEx",
                     "IndexProperty",
                     "Db_Id",
                     "Object_Id",
                     "Db_Name",
                     "Object_Name",
                     "File_Id",
                     "ObjectProperty",
                     "File_IdEx",
                     "ObjectPropertyEx",
                     "File_Name",
                     "SQL_Variant_Property",
                     "FileGroup_Id",
                     "Type_Id",
                     "FileGroup_Name",
                     "Type_Name",
                     "FileGroupProperty",
                     "TypeProperty",
                     "FileProperty",
                     "Has_Perms_By_Name",
                     "Is_Member",
                     "Is_SrvRoleMember",
                     "Permissions",
                     "Schema_Id",
                     "Schema_Name",
                     "SUser_Id",
                     "SUser_SId",
                     "SUser_SName",
                     "SUser_Name",
                     "User_Id",
                     "User_Name",
                     "ASCII",
                     "NChar",
                     "SoundEx",
                     "Char",
                     "PatIndex",
                     "Space",
                     "CharIndex",
                     "QuoteName",
                     "Str",
                     "Difference",
                     "Replace",
                     "Stuff",
                     "Left",
                     "Replicate",
                     "SubString",
                     "Len",
                     "Reverse",
                     "Unicode",
                     "Lower",
                     "Right",
                     "Upper",
                     "LTrim",
                     "RTrim",
                     "App_Name",
                     "Cast",
                     "Convert",
                     "Coalesce",
                     "CollationProperty",
                     "Columns_Updated",
                     "DataLength",
                     "Error_Line",
                     "Error_Message",
                     "Error_Number",
                     "Error_Procedure",
                     "Error_Severity",
                     "Error_State",
                     "FormatMessage",
                     "GetANSINull",
                     "Host_Id",
                     "Host_Name",
                     "Ident_Current",
                     "Ident_Incr",
                     "Ident_Seed",
                     "Identity",
                     "IsDate",
                     "IsNull",
                     "IsNumeric",
                     "NewId",
                     "NullIf",
                     "ParseName",
                     "RowCount_Big",
                     "Scope_Identity",
                     "ServerProperty",
                     "sessionProperty",
                     "Stats_Date",
                     "Update",
                     "User_Name",
                     "XAct_State",
                     "Patindex",
                     "TextValid",
                     "TextPtr",
                     "Parse",
                     "Try_Convert",
                     "Try_Parse",
                     "DateFromParts",
                     "Datetime2FromParts",
                     "DatetimeFromParts",
                     "DatetimeOffsetFromParts",
                     "EOMonth",
                     "SmallDatetimeFromParts",
                     "TimeFromParts",
                     "Choose",
                     "IIF",
                     "Concat",
                     "Format",
                     "Cume_Dist",
                     "Lead",
                     "First_Value",
                     "Percentile_Cont",
                     "Lag",
                     "Percentile_Disc",
                     "Last_Value",
                     "Percent_Rank"});
}

// Besides the standard operators this has the Transact-SQL forms "!=", "!>" and "!<", which mean
// the same as "<>", "<=" and ">=".
void TvqMSSQLSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    AddNames(Strings, {"=", "<", "<=", ">", ">=", "<>", "!=", "!>", "!<"});
}

void TvqMSSQLSyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    AddNames(Strings, {"Union", "Union All"});
    // EXCEPT and INTERSECT came to Transact-SQL with SQL Server 2005. The test relies on the enum
    // listing the versions from old to new, so a new value must be placed in that order.
    if (FServerVersion >= svMSSQL2005)
        Strings << QStringLiteral("Except") << QStringLiteral("Intersect");
}

// WithOption value 2 alone makes the order of the grouping items significant here, so they must
// not be rearranged. For a list without an extender, or with another option, the base class
// decides.
bool TvqMSSQLSyntaxProvider::GroupByOrderMatters(const TSQLGroupByList &List) const
{
    const auto *extender = NodeCast<TMSSQLGroupByListExtender>(List.Extender());
    return (extender && extender->WithOption == 2) || TvqBaseSyntaxProvider::GroupByOrderMatters(List);
}

// An empty name from the generic lookup means it has no form for this object, and the base class
// is asked instead.
QString TvqMSSQLSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsMSForm"));
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

// Expects the bare type name and compares it whole, ignoring case: "VarChar" gives false, while
// "varchar(10)" gives true because the brackets are not stripped. Types outside the six listed
// count as sizeless, decimal among them, even though it takes a precision.
bool TvqMSSQLSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    for (const char *sized : {"char", "varchar", "nchar", "nvarchar", "binary", "varbinary"})
        if (TypeName.compare(QLatin1String(sized), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

int TvqMSSQLSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                     dac::Connection *Connection)
{
    // An answer of 3 is treated as undecided and passed on to the base class; any other answer is
    // final. Without a metadata provider there is nothing to ask the server through, so the base
    // class decides at once.
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, MSSQLServer());
        const int answer = MSSQLIsSupportConnectedServer(env);
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

// Asks the server for its major version and stores the matching enum value. Afterwards the version
// is fixed, whatever it was before the call.
void TvqMSSQLSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                 dac::Connection *Connection)
{
    TvqBaseSyntaxProvider::UpdateServerVersion(MetadataProvider, Connection);
    // A provisional version is set before the server is asked. Leaving svMSSQLAuto turns the
    // detection flag off, so a metadata call made during the query does not start detection again,
    // and if the query throws, the provider is left at svMSSQL2008 and not undecided.
    if (FServerVersion == svMSSQLAuto)
        SetServerVersion(svMSSQL2008);
    // Stays 12 when there is no provider to ask, which VersionOfMajor turns into svMSSQL2014.
    int major = 12;
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, MSSQLServer());
        major = MSSQLGetServerVersion(env);
    }
    // If the server answers 10 after the provisional step, the value is already svMSSQL2008, so
    // SetServerVersion returns early and Changed is not raised a second time.
    SetServerVersion(VersionOfMajor(major));
}

// Cheap to call before each load: a detection that starts from svMSSQLAuto ends with the flag off,
// so later calls skip the server. Setting the version back to svMSSQLAuto makes the next call
// detect again.
void TvqMSSQLSyntaxProvider::DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    if (GetDetectServerVersion())
        UpdateServerVersion(&RequireContextMetadataProvider(Context), Connection);
}

void TvqMSSQLSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              QStringList &Names)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    // True means the SQL Server query has dealt with the request; only on false does the base
    // class try its own way. The same contract holds for the schema, object and relation loaders
    // below.
    if (MSSQLGetDatabasesList(env, Names))
        return;
    TvqBaseSyntaxProvider::GetDatabasesList(Context, Connection, Names);
}

void TvqMSSQLSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                            QStringList &Names, const QStringList &Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    if (MSSQLGetSchemasList(env, Names, Database))
        return;
    TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

// The environment and the target are locals that the arguments only point to, so they must outlive
// the load call and are built in this order before it. The target is told whether names differ by
// case, which follows from the setting made in the constructor.
void TvqMSSQLSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                 TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                 const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    // The database goes into the arguments before the loader runs, since the loader receives
    // nothing else that names it. The base class fallback gets Database directly.
    SetDatabaseName(args, Database);
    if (MSSQLLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqMSSQLSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                   TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                   const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (MSSQLLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

// Builds the name from the parts the server query returns, or leaves it to the base class when
// there are none. The caller owns the result.
std::unique_ptr<TSQLQualifiedName> TvqMSSQLSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                  dac::Connection *Connection)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    const QStringList parts = MSSQLGetDefaultDatabaseName(env);
    if (!parts.isEmpty()) {
        auto name = std::make_unique<TSQLQualifiedName>(Context);
        // Inserting at 0 reverses the parts, as a qualified name keeps its innermost part at index
        // 0: parts A, B end up with B at index 0 and A at index 1. Code that reads GetItem(0)
        // depends on this order. Each part is made as a quoted identifier, so it holds whatever
        // characters the server reported.
        for (const QString &part : parts)
            name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, true));
        return name;
    }
    return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
}

void TvqMSSQLSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                   QStringList &Names)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    if (!MSSQLGetDefaultSchemaNames(env, Names))
        TvqBaseSyntaxProvider::GetDefaultSchemaNames(Context, Connection, Names);
    // Unqualified names can resolve to dbo on SQL Server whatever the user's own schema is, so it
    // is added after either source. The test ignores case: a list with "Sales" becomes "Sales",
    // "dbo", and one that already holds "DBO" is left unchanged.
    if (!Names.contains(QStringLiteral("dbo"), Qt::CaseInsensitive))
        Names.append(QStringLiteral("dbo"));
}

// Prefix is either empty or a quoted database name ending in a dot, such as "[Sales].", giving
// "[Sales].sys.objects". It goes before every catalog view because object, schema and type ids
// have meaning only within one database. Type 'AF' selects CLR aggregates, and is_output = 1 keeps
// only the row of the return value, so the input parameters do not multiply the rows.
// LoadCustomAggregateFunctions finds its columns by the aliases SCHEMA_NAME and OBJECT_NAME, which
// must therefore stay as they are.
QString TvqMSSQLSyntaxProvider::CustomAggregatesQuery(const QString &Prefix)
{
    const QString &p = Prefix;
    return QStringLiteral(
               "SELECT u.name AS SCHEMA_NAME, o.name AS OBJECT_NAME, rs.name AS RETURN_TYPE_SCHEMA, "
               "rt.name AS RETURN_TYPE, r.max_length AS RETURN_TYPE_LENGTH, r.precision AS "
               "RETURN_TYPE_PRECISION, r.scale AS RETURN_TYPE_SCALE FROM ") +
           p + QStringLiteral("sys.objects o INNER JOIN ") + p +
           QStringLiteral("sys.schemas u ON u.schema_id = o.schema_id INNER JOIN ") + p +
           QStringLiteral(
               "sys.parameters r ON (r.object_id = o.object_id) AND (r.is_output = 1) INNER JOIN ") +
           p + QStringLiteral("sys.types rt ON r.user_type_id = rt.user_type_id INNER JOIN ") + p +
           QStringLiteral("sys.schemas rs ON rs.schema_id = rt.schema_id WHERE o.type = 'AF' ");
}

// Adds the aggregates defined in one database to the container's list. It returns silently when
// there is no list to fill or no provider able to run SQL, and a failed query is logged instead of
// thrown, so the remaining metadata can still load. Names added before a failure stay in the list.
void TvqMSSQLSyntaxProvider::LoadCustomAggregateFunctions(TvqBaseSQLContext *Context,
                                                          dac::Connection *Connection,
                                                          TvqMetadataContainer *Container,
                                                          const TSQLQualifiedName *Database)
{
    if (!Context || !Container || !Container->CustomAggregateFunctions() || !Context->MetadataProvider() ||
        !Context->MetadataProvider()->CanExecSQL())
        return;
    TvqMetadataQualifiedNamesList &aggregates = *Container->CustomAggregateFunctions();
    // A name part is written quoted only where it could not be read bare, as the parser would keep it.
    auto part = [Context](const QString &Text) {
        return TastTokenIdentifier::CreateWithName(Context, Text, !Context->IsValidIdentifier(Text));
    };
    try {
        TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
        QString database;
        // Only the innermost part of the name counts. With no database given, the connection's
        // default one is used; if that is unknown too, the prefix stays empty, the query reads the
        // current database and the names get no database part.
        if (Database && Database->GetCount() > 0)
            database = Database->GetItem(0)->Text();
        else if (auto fallback = GetDefaultDatabaseName(Context, Connection);
                 fallback && fallback->GetCount() > 0)
            database = fallback->GetItem(0)->Text();
        // The database is bracket-quoted in the statement; the schema and object names come back as values
        // and become name parts, never statement text.
        const QString prefix =
            database.isEmpty() ? QString() : env.QuoteIdentifier(database) + QLatin1Char('.');
        std::unique_ptr<TvqMetadataDataset> rows = env.ExecSQLDataset(CustomAggregatesQuery(prefix), {});
        if (!rows)
            return;
        const int schemaColumn = rows->FindField(QStringLiteral("SCHEMA_NAME"));
        const int objectColumn = rows->FindField(QStringLiteral("OBJECT_NAME"));
        // A negative index means the column is missing, and without both columns no name can be
        // formed.
        if (schemaColumn < 0 || objectColumn < 0)
            return;
        for (; !rows->Eof(); rows->Next()) {
            const QString object = rows->Text(objectColumn);
            // An aggregate with an empty name could not be called, so the row is passed over.
            if (object.isEmpty())
                continue;
            auto name = std::make_unique<TSQLQualifiedName>(Context);
            // The parts go in from the outermost inwards, each at index 0, so Sales, dbo and MyAgg
            // end with MyAgg at 0, dbo at 1 and Sales at 2. Changing the order of these three
            // inserts would turn the name around. An empty database or schema is simply left out.
            if (!database.isEmpty())
                name->Insert(0, part(database));
            const QString schema = rows->Text(schemaColumn);
            if (!schema.isEmpty())
                name->Insert(0, part(schema));
            name->Insert(0, part(object));
            // The list may already hold names from an earlier load, so a name found in it is not
            // added twice.
            if (aggregates.IndexOf(name.get()) < 0)
                aggregates.Add(name.get());
        }
    } catch (const std::exception &failure) {
        qCDebug(lcMetadataLoad) << "user aggregates not loaded:" << LoggableFailure(failure, Connection);
    }
}

// Returns the query for the fields of one object, from the sys catalog views or from the older dbo
// system tables. Both forms use the same column aliases and the same parameters, :ObjectName and
// :ObjectSchema, so LoadFieldsByQuery can describe the result once; an alias changed in one must
// be changed in the other and there. Prefix is empty or ends with a dot. Rows come in column
// order.
QString TvqMSSQLSyntaxProvider::FieldsQuery(bool CatalogViews, const QString &Prefix)
{
    const QString &p = Prefix;
    // The key, type and description joins are outer joins with their conditions in ON, so a table
    // without a primary key or descriptions still returns all its columns. The server stores
    // max_length in bytes, hence the halving for nchar and nvarchar: nvarchar(50) is stored as 100
    // and reported as 50, while -1, which marks a max type, is kept. The base type decides this,
    // so a sysname column of 256 bytes is reported as 128.
    if (CatalogViews)
        return QStringLiteral("SELECT cast(clmns.name as varchar(255)) AS [Name], "
                              "CAST(ISNULL(cik.index_column_id, 0) AS bit) "
                              "AS [InPrimaryKey], CAST(ISNULL((select TOP 1 1 from ") +
               p +
               QStringLiteral(
                   "sys.foreign_key_columns AS colfk where colfk.parent_column_id = clmns.column_id and "
                   "colfk.parent_object_id = clmns.object_id), 0) AS bit) AS [IsForeignKey], "
                   "cast(usrt.name as varchar(255)) AS [DataType], ISNULL(baset.name, N'') AS [SystemType], "
                   "CAST(CASE WHEN baset.name IN (N'nchar', N'nvarchar') AND clmns.max_length <> -1 THEN "
                   "clmns.max_length/2 ELSE clmns.max_length END AS int) AS [Length], "
                   "CAST(clmns.precision AS int) AS [NumericPrecision], CAST(clmns.scale AS int) AS "
                   "[NumericScale], clmns.is_nullable AS [Nullable], clmns.is_computed AS [Computed], "
                   "CAST(xp.[value] as nvarchar(4000)) as [Description] FROM ") +
               p + QStringLiteral("sys.objects AS tbl INNER JOIN ") + p +
               QStringLiteral("sys.all_columns AS clmns ON clmns.object_id=tbl.object_id LEFT OUTER JOIN ") +
               p +
               QStringLiteral("sys.indexes AS ik ON ik.object_id = clmns.object_id and 1=ik.is_primary_key "
                              "LEFT OUTER JOIN ") +
               p +
               QStringLiteral(
                   "sys.index_columns AS cik ON cik.index_id = ik.index_id and cik.column_id = "
                   "clmns.column_id and cik.object_id = clmns.object_id and 0 = cik.is_included_column "
                   "LEFT OUTER JOIN ") +
               p +
               QStringLiteral(
                   "sys.types AS usrt ON usrt.user_type_id = clmns.user_type_id LEFT OUTER JOIN ") +
               p +
               QStringLiteral("sys.types AS baset ON baset.user_type_id = clmns.system_type_id and "
                              "baset.user_type_id = baset.system_type_id LEFT OUTER JOIN ") +
               p +
               QStringLiteral("sys.extended_properties AS xp ON tbl.object_id=xp.major_id and "
                              "clmns.column_id=xp.minor_id and xp.name='MS_Description' WHERE "
                              "(tbl.name=:ObjectName and SCHEMA_NAME(tbl.schema_id)=:ObjectSchema) "
                              "ORDER BY clmns.column_id ASC");
    // The older tables keep the character count in prec, so the length is taken from there for
    // character and binary types without halving. They give no description here, but the column is
    // still selected as Null to keep the result's shape. Only rows of type 'U' and 'S', user and
    // system tables, are matched.
    return QStringLiteral(
               "SELECT cast(clmns.name as varchar(255)) AS [Name], CAST(ISNULL(cik.colid, 0) AS bit) AS "
               "[InPrimaryKey], CAST(ISNULL((select top 1 1 from dbo.sysforeignkeys AS colfk where "
               "colfk.fkey = "
               "clmns.colid and colfk.fkeyid = clmns.id), 0) AS bit) AS [IsForeignKey], cast(usrt.name as "
               "varchar(255)) AS [DataType], ISNULL(baset.name, N'') AS [SystemType], CAST(CASE WHEN "
               "baset.name "
               "IN (N'char', N'varchar', N'binary', N'varbinary', N'nchar', N'nvarchar') THEN clmns.prec "
               "ELSE "
               "clmns.length END AS int) AS [Length], CAST(clmns.xprec AS int) AS [NumericPrecision], "
               "CAST(clmns.xscale AS int) AS [NumericScale], CAST(clmns.isnullable AS bit) AS [Nullable], "
               "CAST(clmns.iscomputed AS bit) AS [Computed], Null as [Description] FROM ") +
           p + QStringLiteral("dbo.sysobjects AS tbl INNER JOIN ") + p +
           QStringLiteral("dbo.sysusers AS stbl ON stbl.uid = tbl.uid INNER JOIN ") + p +
           QStringLiteral("dbo.syscolumns AS clmns ON clmns.id=tbl.id LEFT OUTER JOIN ") + p +
           QStringLiteral(
               "dbo.sysindexes AS ik ON ik.id = clmns.id and 0 != ik.status & 0x0800 LEFT OUTER JOIN ") +
           p +
           QStringLiteral("dbo.sysindexkeys AS cik ON cik.indid = ik.indid and cik.colid = clmns.colid and "
                          "cik.id = clmns.id LEFT OUTER JOIN ") +
           p + QStringLiteral("dbo.systypes AS usrt ON usrt.xusertype = clmns.xusertype LEFT OUTER JOIN ") +
           p +
           QStringLiteral("dbo.systypes AS baset ON baset.xusertype = clmns.xtype and baset.xusertype = "
                          "baset.xtype WHERE ((tbl.type='U' or tbl.type='S'))and(tbl.name=:ObjectName and "
                          "stbl.name=:ObjectSchema) ORDER BY CAST(clmns.colid AS int) ASC");
}

// Fills the object's fields from the system catalog. An object without a name is skipped, as the
// query could not find it. The version must be detected before the query form is chosen, because
// that choice rests on FServerVersion.
void TvqMSSQLSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               TvqMetadataObject *Object)
{
    if (!Object || !Object->Name())
        return;
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, MSSQLServer());
    const TSQLQualifiedName *database = Object->Database();
    // A missing database or an empty name gives no prefix, and the query then reads the
    // connection's current database. The name is quoted because it becomes statement text, unlike
    // the schema and object names, which are passed as parameters.
    const QString prefix = database && database->GetCount() > 0 && !database->GetItem(0)->Text().isEmpty()
                               ? env.QuoteIdentifier(database->GetItem(0)->Text()) + QLatin1Char('.')
                               : QString();
    // The sys catalog views exist from SQL Server 2005 on; older servers have only the dbo system
    // tables.
    const bool catalogViews = FServerVersion >= svMSSQL2005;
    // Stops at the first name not found. Each name is looked up with the database prefix, so the
    // check concerns the database that is going to be read.
    auto allExist = [&](std::initializer_list<const char *> Names) {
        for (const char *name : Names)
            if (!env.ObjectExists(prefix + QLatin1String(name)))
                return false;
        return true;
    };
    if (!(catalogViews && allExist({"sys.tables", "sys.indexes", "sys.index_columns", "sys.types"})) &&
        !allExist({"dbo.sysobjects", "dbo.syscolumns", "dbo.sysindexes", "dbo.sysindexkeys", "dbo.systypes"}))
        return;
    TvqMetadataFieldsFetcherFromQuery fetcher(env);
    fetcher.SQL = FieldsQuery(catalogViews, prefix);
    // An object without a schema is looked up in the provider's default schema. The parameter
    // names must match the ones written in FieldsQuery.
    fetcher.Params.emplace_back(QStringLiteral("ObjectSchema"),
                                Object->Schema() ? Object->Schema()->Text() : FDefaultSchema);
    fetcher.Params.emplace_back(QStringLiteral("ObjectName"), Object->Name()->Text());
    // These names tie the fetcher to the aliases in FieldsQuery. A computed column is reported as
    // read-only, since the server does not accept values for it.
    fetcher.NameColumn = QStringLiteral("Name");
    fetcher.TypeNameColumn = QStringLiteral("DataType");
    fetcher.SizeColumn = QStringLiteral("Length");
    fetcher.PrecisionColumn = QStringLiteral("NumericPrecision");
    fetcher.ScaleColumn = QStringLiteral("NumericScale");
    fetcher.NullableColumn = QStringLiteral("Nullable");
    fetcher.PrimaryKeyColumn = QStringLiteral("InPrimaryKey");
    fetcher.ReadOnlyColumn = QStringLiteral("Computed");
    fetcher.LongDescriptionColumn = QStringLiteral("Description");
    // The three flags come back as bit columns, where 1 stands for true.
    fetcher.NullableTrueValue = 1;
    fetcher.PrimaryKeyTrueValue = 1;
    fetcher.ReadOnlyTrueValue = 1;
    // The fields are collected first and stored afterwards, so if the fetch throws, the object's
    // own field list has not been touched yet.
    std::vector<TvqLoadedField> loaded;
    fetcher.FetchFields(loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

// Style 120 fixes the year-month-day order, so the literal does not depend on the session's date
// format: 5 March 2024 becomes convert(datetime, '2024-03-05', 120). The type is datetime and not
// date, and ParseDateLiteral looks for just that. Value must be valid, as Qt turns an invalid date
// into empty text.
QString TvqMSSQLSyntaxProvider::FormatDateLiteral(const QDate &Value) const
{
    return QStringLiteral("convert(datetime, '%1', 120)").arg(Value.toString(QStringLiteral("yyyy-MM-dd")));
}

// Style 108 is the hours, minutes and seconds form, so 14:05:09.250 is written as '14:05:09' and
// the milliseconds are dropped.
QString TvqMSSQLSyntaxProvider::FormatTimeLiteral(const QTime &Value) const
{
    return QStringLiteral("convert(time, '%1', 108)").arg(Value.toString(QStringLiteral("HH:mm:ss")));
}

QString TvqMSSQLSyntaxProvider::FormatDateTimeLiteral(const QDateTime &Value) const
{
    // Midnight is written as a date alone, which datetime reads as the same moment: 2024-03-05
    // 00:00:00 gives '2024-03-05'. The comparison is exact, so a time of half a second past
    // midnight takes the long form below and is written with 00:00:00.
    if (Value.time() == QTime(0, 0))
        return FormatDateLiteral(Value.date());
    return QStringLiteral("convert(datetime, '%1', 120)")
        .arg(Value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Reads the text out of convert(TypeName, 'text', ...), the form written by the Format methods,
// allowing brackets around the call and around its operand. Each mismatch returns an empty string,
// and so does an empty literal, so callers take empty as "not recognised". The style argument is
// not looked at, and the text is returned without checking that it is a date or time.
QString TvqMSSQLSyntaxProvider::ReadConvertLiteral(const TSQLExpressionItem *Expression,
                                                   const QString &TypeName)
{
    // The cast removes const only to fit the parameter of UnwrapBrackets; the tree is just read
    // here.
    const auto *convert = dynamic_cast<const TSQLExpressionConvert *>(
        UnwrapBrackets(const_cast<TSQLExpressionItem *>(Expression)));
    if (!convert || !convert->Operand || !convert->Type)
        return QString();
    const auto *type = dynamic_cast<const TSQLTypeStandard *>(convert->Type.get());
    // A type written with more than one token cannot be the plain name looked for, so it is
    // refused before the text is compared.
    if (!type || !type->Tokens || type->Tokens->GetCount() != 1)
        return QString();
    QString typeText;
    TastNode *item = type->Tokens->GetItem(0);
    // The single item can be a qualified name or a plain token. A name with several parts, such as
    // a type with its schema, is refused; any other kind of item leaves typeText empty and fails
    // the comparison below.
    if (auto *name = dynamic_cast<TSQLQualifiedName *>(item)) {
        if (name->GetCount() != 1)
            return QString();
        typeText = name->GetItem(0)->Text();
    } else if (auto *token = dynamic_cast<TastToken *>(item)) {
        typeText = token->Text();
    }
    if (typeText.compare(TypeName, Qt::CaseInsensitive) != 0)
        return QString();
    const auto *constant =
        dynamic_cast<const TSQLExpressionConstant *>(UnwrapBrackets(convert->Operand.get()));
    // The operand must be exactly one string token. A number, a column or a constant of several
    // tokens is not a literal that the Format methods could have written.
    if (!constant || constant->GetCount() != 1)
        return QString();
    const auto *text = dynamic_cast<const TastTokenString *>(constant->GetItem(0));
    return text ? SQLUnquote(text->Text()) : QString();
}

// Looks for DateTime because FormatDateLiteral writes that type: convert(datetime, '2024-03-05',
// 120) gives 2024-03-05. Other forms, convert(date, ...) among them, go to the base class.
QString TvqMSSQLSyntaxProvider::ParseDateLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadConvertLiteral(Expression, QStringLiteral("DateTime"));
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateLiteral(Expression) : text;
}

QString TvqMSSQLSyntaxProvider::ParseTimeLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadConvertLiteral(Expression, QStringLiteral("Time"));
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseTimeLiteral(Expression) : text;
}

// Shares its pattern with ParseDateLiteral, so the text can be a date alone, as
// FormatDateTimeLiteral writes it for midnight; a caller must accept both lengths.
QString TvqMSSQLSyntaxProvider::ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const
{
    const QString text = ReadConvertLiteral(Expression, QStringLiteral("DateTime"));
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateTimeLiteral(Expression) : text;
}

// Can be called repeatedly: the provider is registered under its class name, and a second call
// finds that name and leaves the list unchanged. The list receives a function that creates a new
// provider on each request, not a shared instance.
void RegisterMSSQLSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    if (list.FindByName(QStringLiteral("TvqMSSQLSyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqMSSQLSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqMSSQLSyntaxProvider()); }});
}

bool TvqMSSQLSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                            QString &Count) const
{
    return MSSQLGetQueryLimits(Statement, Offset, Count);
}

// Offset and Count are passed on as SQL text, not as numbers. The source statement is const, and
// the caller owns the statement returned. The provider passes itself along, so the rewrite can
// work under its settings.
std::unique_ptr<TSQLSubSelectStatement>
TvqMSSQLSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement, const QString &Offset,
                                             const QString &Count)
{
    return MSSQLTransformQueryLimits(*this, Statement, Offset, Count);
}
