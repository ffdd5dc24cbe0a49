/*
 * Connects the Sybase dialect to the query builder: it creates the scanner and parser, supplies
 * the names of functions and operators, and loads metadata over a connection. The metadata methods
 * follow one path: detect the server version, wrap the provider and connection in a load
 * environment, try the Sybase helper, and fall back to the base class when that gives no answer.
 * FServerVersion is the state they share; it decides the parser's version number, the set
 * operators and the query that lists an object's fields.
 */
#include "dialects/sybase/vqSybaseSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/sybase/SybaseNodes.h"
#include "dialects/sybase/SybaseParser.h"
#include "dialects/sybase/SybaseScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

namespace {

// One descriptor serves each load environment created below, so they all work with the same
// description of the server.
const TvqServerDescriptor &SybaseServer()
{
    return ServerDescriptorFor(ustSybase);
}

// Replaces the contents of Names instead of adding to them, so a caller that wants to extend a
// list has to append by itself.
void AddNames(QStringList &Names, std::initializer_list<const char *> Words)
{
    Names.clear();
    for (const char *w : Words)
        Names.append(QLatin1String(w));
}

} // namespace

TvqSybaseSyntaxProvider::TvqSybaseSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    SetIdentCaseSens(icsNonSensitive);
    // SelectHead stores FIRST and TOP in this extender and drops them when a block has none, so
    // the registration is needed for row limits to reach the tree.
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TSybaseSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TSybaseSubQuerySelectExpressionExtender::StaticClass(),
                       &TSybaseSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLSelectStatement::StaticClass(), TSybaseSelectStatementExtender::StaticClass());
    RegisterExtender(TSQLFromObject::StaticClass(), TSybaseFromObjectExtender::StaticClass());
    // The placeholders stand for the field list, {0}, and the object, {1}, which gets the alias a.
    // "top 1" keeps the result to a single row, as the query serves to learn the fields.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select top 1 {0} from {1} a"));
    // While this is on, DetectVersion asks the server for its version ahead of a metadata request.
    TvqBaseSyntaxProvider::SetDetectServerVersion(true);
}

// The base settings are copied first. The version is taken over only from another Sybase provider;
// a source of a different class, or null, leaves it unchanged.
void TvqSybaseSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *src = dynamic_cast<const TvqSybaseSyntaxProvider *>(Source))
        SetServerVersion(src->FServerVersion);
}

void TvqSybaseSyntaxProvider::SetServerVersion(TvqQBServerVersionSybase Value)
{
    // Detection sets the version again on each metadata request, so without this test Changed
    // would be raised even when the server is the same as before.
    if (Value == FServerVersion)
        return;
    FServerVersion = Value;
    Changed();
}

std::unique_ptr<TvqBaseScanner> TvqSybaseSyntaxProvider::NewScanner() const
{
    return std::make_unique<SybaseScanner>();
}

// The parser receives a number, not the enum: 9 for ASA and 0 for ASE. A parser of another class
// gets the base setup only.
void TvqSybaseSyntaxProvider::InitParser(TvqBaseParser &Parser)
{
    TvqBaseSyntaxProvider::InitParser(Parser);
    if (auto *parser = dynamic_cast<SybaseParser *>(&Parser))
        parser->ServerVersion = FServerVersion == svSybaseASA ? 9 : 0;
}

// The server version is not passed here; InitParser hands it over.
std::unique_ptr<TvqBaseParser> TvqSybaseSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                  TvqBaseSQLContext *Context) const
{
    return std::make_unique<SybaseParser>(Scanner, Context);
}

// Count and Count_Big are the aggregates that take an asterisk, as in count(*).
void TvqSybaseSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Count", "Count_Big"});
}

void TvqSybaseSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"StdDev", "StdDev_Pop", "StdDev_Samp", "Var_Pop", "Var_Samp", "Variance"});
}

void TvqSybaseSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Avg", "Count", "List", "Max", "Min", "Sum"});
}

void TvqSybaseSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    // Grouped by subject, not sorted as a whole. Avg, Sum, StdDev and the other names of the two
    // aggregate lists above are not repeated here.
    AddNames(Names,
             {// Conversions.
              "Cast", "Convert", "HexToInt", "IntToHex", "IsDate", "IsNumeric",
              // Date and time.
              "Date", "DateAdd", "DateDiff", "DateFormat", "DateName", "DatePart", "DateTime", "Day",
              "DayName", "Days", "DoW", "GetDate", "Hour", "Hours", "Minute", "Minutes", "Month", "MonthName",
              "Months", "Now", "Quarter", "Second", "Seconds", "Today", "Weeks", "Year", "Years", "YMD",
              // Miscellaneous.
              "ArgN", "Coalesce", "Compress", "Conflict", "Decompress", "Decrypt", "Encrypt", "ErrorMsg",
              "Estimate", "Estimate_Source", "Experience_Estimate", "Explanation", "ExprType", "Get_Identity",
              "Graphical_Plan", "Graphical_ULPlan", "Greater", "Hash", "Identity", "IfNull", "Index_Estimate",
              "IsNull", "Lesser", "Long_ULPlan", "NewId", "NullIf", "Number", "Plan", "ReWrite",
              "Short_ULPlan", "SQLDialect", "TraceBack", "TransactSQL", "VarExists", "WatcomSQL",
              // Numbers.
              "Abs", "ACos", "ASin", "ATan", "ATn2", "Ceiling", "Cos", "Cot", "Degrees", "Exp", "Floor",
              "Log", "Log10", "Mod", "Pi", "Power", "Radians", "Rand", "Remainder", "Round", "Sign", "Sin",
              "SqRt", "Tan", "Truncate", "TruncNum",
              // HTTP.
              "HTML_Decode", "HTML_Encode", "HTTP_Decode", "HTTP_Encode", "HTTP_Variable", "Next_HTTP_Header",
              "Next_HTTP_Variable",
              // Strings.
              "ASCII", "Base64_Decode", "Base64_Encode", "Byte_Length", "Byte_Substr", "Char", "CharIndex",
              "Char_Length", "Compare", "CSConvert", "Difference", "InsertStr", "LCase", "Left", "Length",
              "Locate", "Lower", "LTrim", "OpenXML", "PatIndex", "Repeat", "Replace", "Replicate", "Right",
              "RTrim", "Similar", "SortKey", "SoundEx", "Space", "Str", "String", "StrToUUID", "Stuff",
              "SubString", "Trim", "UCase", "Upper", "UUIDToStr", "XMLAgg", "XMLConcat", "XMLElement",
              "XMLForest", "XMLGen",
              // Connections, databases and properties.
              "Connection_Property", "DataLength", "Db_Id", "Db_Name", "Db_Extended_Property", "Db_Property",
              "Event_Condition", "Event_Condition_Name", "Event_Parameter", "Next_Connection",
              "Next_Database", "Property", "Property_Description", "Property_Name", "Property_Number",
              // System.
              "Col_Length", "Col_Name", "CurUnreservedPgs", "Data_Pgs", "Host_Id", "Host_Name", "Index_Col",
              "Lct_Admin", "Object_Id", "Object_Name", "Proc_Role", "Reserved_Pgs", "RowCnt", "Show_Role",
              "SUser_Id", "SUser_Name", "TSEqual", "Used_Pgs", "User_Id", "User_Name", "Valid_Name",
              "Valid_User", "TextPtr"});
}

void TvqSybaseSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    // Each spelling has its own token kind in SybaseTokens.h, from kEq to kNotGreater. The
    // outer-join comparisons are not part of this list.
    AddNames(Strings, {"=", "<", "<=", ">", ">=", "<>", "!=", "!>", "!<"});
}

void TvqSybaseSyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    TvqBaseSyntaxProvider::GetUnionOperators(Strings);
    // Appended with the stream operator because AddNames would clear the operators the base class
    // has just supplied. Only ASA gets Except and Intersect; for ASE the base list stands alone.
    if (FServerVersion == svSybaseASA)
        Strings << QStringLiteral("Except") << QStringLiteral("Intersect");
}

// The shared helper is given the Sybase form for query properties. An empty result means it has no
// form for this object, and the base class is asked instead.
QString TvqSybaseSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsSbForm"));
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

// Only the six character and binary types listed take a size. The whole name is compared without
// regard to case, so "VarChar" gives false and "int" gives true; a name that already carries its
// length, such as "varchar(20)", matches none of them, so callers pass the bare type name.
bool TvqSybaseSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    for (const char *sized : {"char", "nchar", "varchar", "nvarchar", "binary", "varbinary"})
        if (TypeName.compare(QLatin1String(sized), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

int TvqSybaseSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                      dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, SybaseServer());
        const int answer = SybaseIsSupportConnectedServer(env);
        // An answer other than 3 is final. With 3, or without a metadata provider, the base class
        // decides.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

// The base update runs first, then the Sybase check settles the variant. The outcome is one of two
// values: ASA when the helper recognizes it, and ASE in the remaining cases, including a missing
// metadata provider.
void TvqSybaseSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                  dac::Connection *Connection)
{
    TvqBaseSyntaxProvider::UpdateServerVersion(MetadataProvider, Connection);
    bool asa = false;
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, SybaseServer());
        asa = SybaseIsASA(env);
    }
    SetServerVersion(asa ? svSybaseASA : svSybaseASE);
}

// With detection turned off, the version set by SetServerVersion or Assign stays in force and the
// server is not asked. Callers run this before they read FServerVersion, since the call may change
// it.
void TvqSybaseSyntaxProvider::DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    if (GetDetectServerVersion())
        UpdateServerVersion(&RequireContextMetadataProvider(Context), Connection);
}

// The Sybase helper returns true when it has dealt with the request, which ends the call; on false
// the base class fills Names in its own way.
void TvqSybaseSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               QStringList &Names)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    if (SybaseGetDatabasesList(env, Names))
        return;
    TvqBaseSyntaxProvider::GetDatabasesList(Context, Connection, Names);
}

// Database goes unchanged to the helper and to the fallback, so both list the schemas of the same
// database.
void TvqSybaseSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             QStringList &Names, const QStringList &Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    if (SybaseGetSchemasList(env, Names, Database))
        return;
    TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

void TvqSybaseSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                  const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    // The arguments hold pointers to env and target, so those two locals are declared first and
    // have to live until the load is over.
    TvqLoadMetadataArgs args(&env, &target, Filter);
    // The database has to be set before the helper runs, since the helper receives nothing but
    // args. The fallback gets Database directly.
    SetDatabaseName(args, Database);
    if (SybaseLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

// Takes the same steps as LoadMetadataObjects, with the helper that reads relations between
// objects. The container and the name comparison rule are the same, so relations are matched with
// objects under the same case setting.
void TvqSybaseSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    TvqMetadataContainer *Container,
                                                    TvqMetadataFilter *Filter,
                                                    const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (SybaseLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName>
TvqSybaseSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    // An empty list means the helper found no default database, and the base class is asked.
    const QStringList parts = SybaseGetDefaultDatabaseName(env);
    if (!parts.isEmpty()) {
        auto name = std::make_unique<TSQLQualifiedName>(Context);
        // Each part goes in at the front, so the name holds the parts in reverse: a list of a, b
        // ends with b as item 0 and a as item 1. LoadFieldsByQuery takes item 0 of a database name
        // as the database.
        for (const QString &part : parts)
            name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, true));
        return name;
    }
    return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
}

void TvqSybaseSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    QStringList &Names)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    // The helper fills Names itself when it succeeds; the base class is called only on failure.
    if (!SybaseGetDefaultSchemaNames(env, Names))
        TvqBaseSyntaxProvider::GetDefaultSchemaNames(Context, Connection, Names);
}

// Returns the query for the columns of one object. The ASA form binds schema and name separately
// and ignores Prefix. The ASE form puts Prefix in front of three system tables as SQL text, so it
// has to be empty or an identifier already quoted and ending in a dot.
QString TvqSybaseSyntaxProvider::FieldsQuery(TvqQBServerVersionSybase Version, const QString &Prefix)
{
    if (Version == svSybaseASA)
        return QStringLiteral(
            "select * from sys.syscolumns where creator=:ObjectSchema and tname=:ObjectName");
    const QString &p = Prefix;
    // The *= operator is the Transact-SQL left outer join: a column is kept even if no type row
    // matches it. Its type name is then the first non-null of X.xtname, get_xtypename and T.name.
    // Bit 8 of status marks a nullable column: status 9 gives 9&8=8 and so 'Y', status 1 gives 0
    // and so 'N'.
    return QStringLiteral("select *, column_type=isnull(X.xtname, isnull(get_xtypename(C.xtype,C.xdbid), "
                          "T.name)), nulls=case when status&8=8 then 'Y' else 'N' end from ") +
           p + QStringLiteral("dbo.syscolumns C, ") + p + QStringLiteral("dbo.systypes T, ") + p +
           QStringLiteral("dbo.sysxtypes X where C.usertype *= T.usertype and C.xtype *= X.xtid and C.id = "
                          "object_id(:ObjectName)");
}

void TvqSybaseSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataObject *Object)
{
    // Without an object or its name there is nothing to look up, so the server is not contacted.
    if (!Object || !Object->Name())
        return;
    // The version has to be settled first, because it selects both the query text and the result
    // columns read from it, and the two have to agree.
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, SybaseServer());
    const TSQLQualifiedName *database = Object->Database();
    // Only item 0 of the database name is used, quoted and followed by a dot. A missing or empty
    // database gives an empty prefix, which leaves the system tables to be found in the current
    // database.
    const QString prefix = database && database->GetCount() > 0 && !database->GetItem(0)->Text().isEmpty()
                               ? env.QuoteIdentifier(database->GetItem(0)->Text()) + QLatin1Char('.')
                               : QString();
    // For ASE the schema becomes the middle part of the dotted name. With a database given and no
    // schema the name has two dots in a row, which Transact-SQL reads as the default owner.
    const QString schema = Object->Schema() ? Object->Schema()->Text() : QString();
    const QString name = Object->Name()->Text();
    TvqMetadataFieldsFetcherFromQuery fetcher(env);
    fetcher.SQL = FieldsQuery(FServerVersion, prefix);
    // One value serves both variants: the ASE query produces 'Y' itself, and the nulls column of
    // ASA is compared with the same letter.
    fetcher.NullableTrueValue = QStringLiteral("Y");
    if (FServerVersion == svSybaseASA) {
        // If the system table is not found, the method ends before the fetch and the object's
        // fields stay as they were.
        if (!env.ObjectExists(QStringLiteral("sys.syscolumns")))
            return;
        // The parameter names have to match :ObjectSchema and :ObjectName in the text from
        // FieldsQuery.
        fetcher.Params.emplace_back(QStringLiteral("ObjectSchema"), schema);
        fetcher.Params.emplace_back(QStringLiteral("ObjectName"), name);
        fetcher.NameColumn = QStringLiteral("cname");
        fetcher.TypeNameColumn = QStringLiteral("coltype");
        fetcher.SizeColumn = QStringLiteral("length");
        fetcher.DefaultValueColumn = QStringLiteral("default_value");
        fetcher.NullableColumn = QStringLiteral("nulls");
        fetcher.PrimaryKeyColumn = QStringLiteral("in_primary_key");
        fetcher.PrimaryKeyTrueValue = QStringLiteral("Y");
    } else {
        if (!env.ObjectExists(QStringLiteral("dbo.syscolumns")))
            return;
        // object_id reads the whole dotted name; it goes to the server as one bound value.
        fetcher.Params.emplace_back(QStringLiteral("ObjectName"), prefix + schema + QLatin1Char('.') + name);
        // column_type and nulls are the aliases computed in the ASE query; the other names are
        // read from its "select *". Unlike the ASA branch, this one sets columns for precision and
        // scale and none for the default value or primary key.
        fetcher.NameColumn = QStringLiteral("name");
        fetcher.TypeNameColumn = QStringLiteral("column_type");
        fetcher.SizeColumn = QStringLiteral("length");
        fetcher.PrecisionColumn = QStringLiteral("prec");
        fetcher.ScaleColumn = QStringLiteral("scale");
        fetcher.NullableColumn = QStringLiteral("nulls");
    }
    // Rows are gathered in a local list first, and the object's field collection is touched only
    // after the fetch has returned.
    std::vector<TvqLoadedField> loaded;
    fetcher.FetchFields(loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

// Registration is looked up by name first, so a repeated call adds no second entry. The list
// receives a factory, not an instance: each call of it makes a new provider that belongs to the
// caller through the unique_ptr.
void RegisterSybaseSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    if (list.FindByName(QStringLiteral("TvqSybaseSyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqSybaseSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqSybaseSyntaxProvider()); }});
}
