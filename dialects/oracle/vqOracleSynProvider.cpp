/*
 * Teaches the shared SQL engine the Oracle dialect: it supplies the scanner and parser, the
 * function and operator lists, date literals in both directions, and the catalog access that fills
 * metadata. The state that ties it together is the server version, which picks the parser's
 * version code and widens the aggregate lists. Metadata loaders first let DetectVersion settle
 * that version for the connection in hand, then try an Oracle helper, and turn to the base
 * provider when the helper reports false. Fields take another path, a fixed catalog query whose
 * rows a small fetcher turns into field records. Registration by class name makes the provider
 * available to the rest of the program.
 */
#include "dialects/oracle/vqOracleSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/oracle/ORACLENodes.h"
#include "dialects/oracle/ORACLEParser.h"
#include "dialects/oracle/ORACLEScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>

namespace {

// Each load environment below is built with this one descriptor, so the choice of server type is
// made in a single place.
const TvqServerDescriptor &OracleServer()
{
    return ServerDescriptorFor(ustOracle);
}

// Nullable where the catalog says 'Y'; a key column wherever the key position is not null.
class TOracleFieldsFetcher : public TvqMetadataFieldsFetcherFromQuery
{
public:
    using TvqMetadataFieldsFetcherFromQuery::TvqMetadataFieldsFetcherFromQuery;
    // The value is trimmed before the comparison, so "Y " still counts, but the comparison is
    // case-sensitive. A null value converts to an empty string and therefore reads as not
    // nullable.
    bool GetNullable() override { return GetNullableValue().toString().trimmed() == u"Y"; }
    bool GetPrimaryKey() override
    {
        // The position comes from the outer-joined PK column of FieldsQuery: 1 or 2 for the
        // columns of a two-column key, null for the others. The number itself is not used, only
        // whether there is one.
        const QVariant value = GetPrimaryKeyValue();
        return value.isValid() && !value.isNull();
    }
};

// The string of to_date('...'[, format]) with brackets looked through; empty for anything else.
QString ToDateString(const TSQLExpressionItem *Expression)
{
    // The const_cast is there only to call UnwrapBrackets; the result is held as pointer to const
    // from the next step on and nothing is modified. Thus (to_date('2024-01-31')) is recognised
    // just like the call without brackets.
    auto *e = UnwrapBrackets(const_cast<TSQLExpressionItem *>(Expression));
    const auto *call = dynamic_cast<const TSQLExpressionFunction *>(e);
    // Only a one-part name matches, in any letter case: TO_DATE(...) is accepted, while a
    // qualified name such as pkg.to_date(...) has two parts and is left to the base provider by
    // the callers.
    if (!call || !call->Name || call->Name->GetCount() != 1 ||
        call->Name->GetItem(0)->Text().compare(QLatin1String("to_date"), Qt::CaseInsensitive) != 0)
        return {};
    // One argument is enough, and a format after it is not examined. The string comes back as it
    // was written, so a caller gets the text and not a converted date.
    if (!call->Arguments || call->Arguments->GetCount() < 1)
        return {};
    const auto *constant =
        dynamic_cast<const TSQLExpressionConstant *>(UnwrapBrackets(call->Arguments->GetItem(0)));
    // A constant may hold several nodes, as an interval literal does with its fields. Exactly one
    // node is required here, and the cast below then requires that node to be a string token, so a
    // number gives the empty result.
    if (!constant || constant->GetCount() != 1)
        return {};
    const auto *string = dynamic_cast<const TastTokenString *>(constant->GetItem(0));
    // The quotes are taken off, so '2024-01-31' in the SQL comes back as 2024-01-31. The callers
    // read an empty result as "not a to_date literal" and go on to the base parsing.
    return string ? SQLUnquote(string->Text()) : QString();
}

} // namespace

TvqOracleSyntaxProvider::TvqOracleSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // ORACLETreeBuilder stores Oracle-only clauses in these extenders and raises an EvqSQLError
    // for a clause whose node has none. Removing a registration therefore makes the clauses held
    // by that extender unparseable rather than silently lost.
    RegisterExtender(TSQLFromQuery::StaticClass(), ToraSQLFromQueryExtender::StaticClass());
    RegisterExtender(TSQLFromSource::StaticClass(), ToraSQLFromSourceExtender::StaticClass());
    astSetWritesAsNode(ToraSQLFromSourceExtender::StaticClass(),
                       &ToraSQLFromSourceExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(), ToraSQLSubQueryExtender::StaticClass());
    astSetWritesAsNode(ToraSQLSubQueryExtender::StaticClass(), &ToraSQLSubQueryExtender::EmptyWritesAsNode);
    // After the two above: the tests are looked up in the order they are set, and derived tables are fewer.
    astSetWritesAsNode(ToraSQLFromQueryExtender::StaticClass(), &ToraSQLFromQueryExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLSelectStatement::StaticClass(), ToraSQLSelectStatementExtender::StaticClass());
    RegisterExtender(TSQLWithClauseItem::StaticClass(), ToraWithClauseItemExtender::StaticClass());
    // The field list goes in at {0} and the source at {1}. ROWNUM starts at 1, so rownum<0 is
    // never true: the server describes the columns of the result without returning a row.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select {0} from {1} a where rownum<0"));
}

void TvqOracleSyntaxProvider::Assign(const TPersistent *Source)
{
    // The base part is copied first. The version then goes through SetServerVersion, so Changed is
    // called for it only when it really differs. FDetected and FDetectedConnection are not copied
    // here, which leaves this object to do its own detection. A source of another provider class
    // contributes no version.
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *other = dynamic_cast<const TvqOracleSyntaxProvider *>(Source))
        SetServerVersion(other->FServerVersion);
}

void TvqOracleSyntaxProvider::SetServerVersion(TvqQBServerVersionOracle Value)
{
    // Without this test each repeated detection of the same version would announce a change, and
    // contexts would ask for new parsers for nothing.
    if (Value == FServerVersion)
        return;
    // The field is set before Changed, so whoever reacts to the change and calls NewParser or
    // ServerVersionCode already sees the new version.
    FServerVersion = Value;
    Changed();
}

int TvqOracleSyntaxProvider::ServerVersionCode() const
{
    // svOracle10 and svOracle11 both end in the default branch and give 10, so the parser gets the
    // same code for both. The difference between these two shows only in the aggregate function
    // lists.
    switch (FServerVersion) {
    case svOracle7:
        return 7;
    case svOracle8:
        return 8;
    case svOracle9:
        return 9;
    default:
        return 10;
    }
}

std::unique_ptr<TvqBaseScanner> TvqOracleSyntaxProvider::NewScanner() const
{
    return std::make_unique<ORACLEScanner>();
}

std::unique_ptr<TvqBaseParser> TvqOracleSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                  TvqBaseSQLContext *Context) const
{
    // A parser keeps the version it was made with; a change of version makes contexts ask again.
    return std::make_unique<ORACLEParser>(Scanner, Context, ServerVersionCode());
}

void TvqOracleSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    // The assignment replaces whatever the caller's list held, as the other list getters here do
    // by assigning or clearing first.
    Names = {QStringLiteral("Count")};
}

void TvqOracleSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    // The names are appended in alphabetical order, which is why the version tests sit between the
    // appends instead of at the end. svOracle8 gives five names, svOracle9 six with Grouping_Id,
    // svOracle10 eight, and svOracle11 ten.
    Names.clear();
    Names.append(QStringLiteral("Grouping"));
    // The tests with >= rely on the enum values rising with the version. Keep that order when
    // adding a value.
    if (FServerVersion >= svOracle9)
        Names.append(QStringLiteral("Grouping_Id"));
    if (FServerVersion >= svOracle10)
        Names << QStringLiteral("Median") << QStringLiteral("Stats_Mode");
    Names << QStringLiteral("StdDev_Pop") << QStringLiteral("StdDev_Samp");
    // Unlike the tests above, this one and the one for XmlAgg match svOracle11 alone, so an enum
    // value added after it would not get these names unless the tests are changed too.
    if (FServerVersion == svOracle11)
        Names.append(QStringLiteral("Sys_XmlAgg"));
    Names << QStringLiteral("Var_Pop") << QStringLiteral("Var_Samp");
    if (FServerVersion == svOracle11)
        Names.append(QStringLiteral("XmlAgg"));
}

void TvqOracleSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    Names.clear();
    Names.append(QStringLiteral("Avg"));
    // Collect is placed between Avg and Count to keep the order alphabetical: eight names from
    // svOracle10 on, seven before.
    if (FServerVersion >= svOracle10)
        Names.append(QStringLiteral("Collect"));
    for (const char *name : {"Count", "Max", "Min", "StdDev", "Sum", "Variance"})
        Names.append(QLatin1String(name));
}

void TvqOracleSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    // The table does not depend on the server version: GetBuiltinFunctionNames returns the same
    // names for svOracle7 as for svOracle11, unlike the aggregate getters.
    static const char *const names[] = {"Abs",
                                        "ACos",
                                        "ASin",
                                        "ATan",
                                        "ATan2",
                                        "BitAnd",
                                        "Ceil",
                                        "Cos",
                                        "CosH",
                                        "Exp",
                                        "Floor",
                                        "Ln",
                                        "Log",
                                        "Mod",
                                        "NanVl",
                                        "Power",
                                        "Remainder",
                                        "Round",
                                        "Sign",
                                        "Sin",
                                        "SinH",
                                        "SqRt",
                                        "Tan",
                                        "TanH",
                                        "Trunc",
                                        "Width_Bucket",
                                        "Chr",
                                        "Concat",
                                        "InitCap",
                                        "Lower",
                                        "LPad",
                                        "LTrim",
                                        "NLS_InitCap",
                                        "NLS_Lower",
                                        "NLSSort",
                                        "NLS_Upper",
                                        "RegExp_Replace",
                                        "RegExp_SubStr",
                                        "Replace",
                                        "RPad",
                                        "RTrim",
                                        "SoundEx",
                                        "SubStr",
                                        "Translate",
                                        "Treat",
                                        "Trim",
                                        "Upper",
                                        "RegExp_Like",
                                        "NLS_Charset_Decl_Len",
                                        "NLS_Charset_Id",
                                        "NLS_Charset_Name",
                                        "ASCII",
                                        "Instr",
                                        "Length",
                                        "RegExp_Instr",
                                        "Add_Months",
                                        "Current_Timestamp",
                                        "DbTimeZone",
                                        "Extract",
                                        "From_TZ",
                                        "Last_Day",
                                        "LocalTimestamp",
                                        "Months_Between",
                                        "New_Time",
                                        "Next_Day",
                                        "NumToDSInterval",
                                        "NumToYMInterval",
                                        "SessionTimeZone",
                                        "Sys_Extract_UTC",
                                        "SysDate",
                                        "SysTimestamp",
                                        "To_Char",
                                        "To_Timestamp",
                                        "To_Timestamp_TZ",
                                        "To_DSInterval",
                                        "To_YMInterval",
                                        "TZ_Offset",
                                        "Greatest",
                                        "Least",
                                        "ASCIIStr",
                                        "Bin_To_Num",
                                        "Cast",
                                        "CharToRowId",
                                        "Compose",
                                        "Convert",
                                        "Decompose",
                                        "HexToRaw",
                                        "RawToHex",
                                        "RawToNHex",
                                        "RowIdToChar",
                                        "RowIdToNChar",
                                        "SCN_To_Timestamp",
                                        "Timestamp_To_SCN",
                                        "To_Binary_Double",
                                        "To_Binary_Float",
                                        "To_CLOB",
                                        "To_Date",
                                        "To_LOB",
                                        "To_Multi_Byte",
                                        "To_NChar",
                                        "To_NCLOB",
                                        "To_Number",
                                        "To_Single_Byte",
                                        "UniStr",
                                        "BFileName",
                                        "Empty_BLOB",
                                        "Empty_CLOB",
                                        "Cardinality",
                                        "Collect",
                                        "PowerMultiSet",
                                        "PowerMultiSet_By_Cardinality",
                                        "SET",
                                        "Sys_Connect_By_Path",
                                        "Cluster_Id",
                                        "Cluster_Probability",
                                        "Cluster_Set",
                                        "Feature_Id",
                                        "Feature_Set",
                                        "Feature_Value",
                                        "Prediction",
                                        "Prediction_Bounds",
                                        "Prediction_Cost",
                                        "Prediction_Details",
                                        "Prediction_Probability",
                                        "Prediction_Set",
                                        "AppendChildXML",
                                        "DeleteXML",
                                        "Depth",
                                        "ExistsNode",
                                        "ExtractValue",
                                        "InsertChildXML",
                                        "InsertXMLBefore",
                                        "Path",
                                        "Sys_DbURIGen",
                                        "Sys_XMLAgg",
                                        "Sys_XMLGen",
                                        "UpdateXML",
                                        "XMLAgg",
                                        "XMLCast",
                                        "XMLCData",
                                        "XMLColAttVal",
                                        "XMLComment",
                                        "XMLConcat",
                                        "XMLDiff",
                                        "XMLElement",
                                        "XMLExists",
                                        "XMLForest",
                                        "XMLParse",
                                        "XMLPatch",
                                        "XMLPi",
                                        "XMLQuery",
                                        "XMLRoot",
                                        "XMLSequence",
                                        "XMLSerialize",
                                        "XMLTable",
                                        "XMLTransform",
                                        "Decode",
                                        "Dump",
                                        "Ora_Hash",
                                        "VSize",
                                        "Coalesce",
                                        "LnNVL",
                                        "NullIf",
                                        "NVL",
                                        "NVL2",
                                        "Sys_Context",
                                        "Sys_GUID",
                                        "Sys_TypeId",
                                        "UId",
                                        "User",
                                        "UserEnv",
                                        "Value"};
    // Adding or removing a name means changing this number as well. It also catches a forgotten
    // comma: the compiler joins adjacent string literals, so "Abs" "ACos" would become the one
    // entry "AbsACos" and the count would drop to 171.
    static_assert(sizeof(names) / sizeof(names[0]) == 172, "172 built-in names");
    // Asked for every function name the builder writes: the list is made once and shared.
    static const QStringList list = [] {
        QStringList all;
        for (const char *name : names)
            all.append(QLatin1String(name));
        return all;
    }();
    // QStringList is implicitly shared, so this copies a reference and not 172 strings. A caller
    // that edits its list detaches its own copy and leaves the static one as it was.
    Names = list;
}

void TvqOracleSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    // "<>" and "!=" are both offered although they mean the same, so a condition written either
    // way finds its operator in the list.
    Strings = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
               QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>"),
               QStringLiteral("!="), QStringLiteral("!>"), QStringLiteral("!<")};
}

void TvqOracleSyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    // Oracle's set difference is Minus, where standard SQL has Except.
    Strings = {QStringLiteral("Union"), QStringLiteral("Union All"), QStringLiteral("Intersect"),
               QStringLiteral("Minus")};
}

QString TvqOracleSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    // The generic choice is made first and only the query form is exchanged for its Oracle
    // counterpart. Any other answer is passed on unchanged, so forms for other model objects need
    // no entry here.
    const QString form = GenericPropertiesFormClass(ModelObject);
    if (form == u"TvqQueryPropsForm")
        return QStringLiteral("TvqQueryPropsOracleForm");
    return form;
}

bool TvqOracleSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    // The whole name is compared, ignoring case, so the bare type name must be passed: "VARCHAR2"
    // gives false, but "varchar2(10)" matches no entry and gives true. A name that is not listed,
    // such as "CLOB", counts as sizeless.
    for (const char *name : {"char", "nchar", "varchar", "nvarchar", "varchar2", "nvarchar2", "raw"})
        if (TypeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

std::unique_ptr<TastTokenIdentifier>
TvqOracleSyntaxProvider::GetPublicSynonymSchemaNode(TastContextBase *Context) const
{
    // PUBLIC is the owner under which Oracle lists public synonyms. The caller owns the new node,
    // which is made in the given context.
    return TastTokenIdentifier::CreateWithName(Context, QStringLiteral("PUBLIC"), false);
}

QString TvqOracleSyntaxProvider::WrapTableFunctionCall(const QString &Text) const
{
    // This is the plain text form of what WriteTableFunctionBegin and WriteTableFunctionEnd send
    // to a builder; a change to the wrapping belongs in all three.
    return QStringLiteral("TABLE(") + Text + QStringLiteral(")");
}

void TvqOracleSyntaxProvider::WriteTableFunctionBegin(TSQLBuilder *Builder) const
{
    // The bracket opened here is closed only by WriteTableFunctionEnd, so the two calls must
    // enclose the function call as a pair.
    Builder->WriteKeyword(QStringLiteral("Table"));
    Builder->WriteSymbol(QStringLiteral("("));
}

void TvqOracleSyntaxProvider::WriteTableFunctionEnd(TSQLBuilder *Builder) const
{
    Builder->WriteSymbol(QStringLiteral(")"));
}

int TvqOracleSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                      dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, OracleServer());
        const int answer = OracleIsSupportConnectedServer(env);
        // 3 is the one answer that does not settle the question here: it leads on to the base
        // provider's own check, as a missing metadata provider does. Any other answer is returned
        // as it is.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqOracleSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                  dac::Connection *Connection)
{
    // Detection stays on: the next connection (another server, perhaps) is read again.
    FDetectedConnection = Connection;
    // Connection and flag are recorded before the server is asked. If OracleGetServerVersion
    // throws, the version stays as it was and DetectVersion does not ask again for the same
    // connection.
    FDetected = true;
    // Without a metadata provider there is nobody to ask, and 11 leads to svOracle11 through the
    // default branch below.
    int major = 11;
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, OracleServer());
        major = OracleGetServerVersion(env);
    }
    switch (major) {
    case 7:
        SetServerVersion(svOracle7);
        break;
    case 8:
        SetServerVersion(svOracle8);
        break;
    case 9:
        SetServerVersion(svOracle9);
        break;
    case 10:
        SetServerVersion(svOracle10);
        break;
    // Any number outside 7 to 10 is treated as svOracle11. A server reporting 19, for instance,
    // gets the svOracle11 aggregate lists, and ServerVersionCode then gives the parser 10.
    default:
        SetServerVersion(svOracle11);
        break;
    }
}

void TvqOracleSyntaxProvider::DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    // Only the last connection is remembered: loads over connections A, A, B, A ask the server
    // three times. FDetected is needed beside the pointer because a first call with a null
    // connection could otherwise look like one already detected. The context's metadata provider
    // is required only when the server is to be asked.
    if (GetDetectServerVersion() && (!FDetected || FDetectedConnection != Connection))
        UpdateServerVersion(&RequireContextMetadataProvider(Context), Connection);
}

void TvqOracleSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             QStringList &Names, const QStringList &Database)
{
    // Detection comes before the loading, so a change of version is announced before names are
    // read and not halfway through.
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, OracleServer());
    // True means that the Oracle helper has supplied the names. On false the base provider gets
    // the same arguments, including the same Names list.
    if (OracleGetSchemasList(env, Names, Database))
        return;
    TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

void TvqOracleSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                  const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, OracleServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    // args holds pointers to env and target, so both are declared before it and must live until
    // the helper has returned.
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (OracleLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqOracleSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    TvqMetadataContainer *Container,
                                                    TvqMetadataFilter *Filter,
                                                    const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, OracleServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    // Relations follow the same steps as LoadMetadataObjects, with a container target of their
    // own. The base provider runs only when the helper reports false, so relations are not loaded
    // twice.
    if (OracleLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

void TvqOracleSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    QStringList &Names)
{
    // The default schemas are read from the server as well, so this may be the first call on a
    // connection and has to detect the version itself.
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, OracleServer());
    if (OracleGetDefaultSchemaNames(env, Names))
        return;
    TvqBaseSyntaxProvider::GetDefaultSchemaNames(Context, Connection, Names);
}

// SUB yields the primary key's index columns with their positions and COM the column comments.
// Both are outer-joined with (+), so a column outside the key or without a comment still gives a
// row. A table without a primary key makes the inner SELECT return nothing, SUB stays empty and PK
// is null throughout.
QString TvqOracleSyntaxProvider::FieldsQuery()
{
    // Oracle sorts nulls last in ascending order, so key columns come first in key order and the
    // rest follow by COLUMN_ID. For columns A, B, C with the key (C, A) the positions are 2, null,
    // 1 and the rows arrive as C, A, B.
    return QStringLiteral(
        "SELECT C.COLUMN_NAME, C.DATA_TYPE, C.CHAR_COL_DECL_LENGTH AS CHAR_LENGTH, C.DATA_PRECISION, "
        "C.DATA_SCALE, C.NULLABLE, C.DATA_DEFAULT, SUB.COLUMN_POSITION PK, COM.COMMENTS COMMENTS FROM "
        "ALL_TAB_COLUMNS C, ( SELECT COLUMN_NAME,COLUMN_POSITION FROM ALL_IND_COLUMNS WHERE "
        "(INDEX_OWNER,INDEX_NAME) = (SELECT OWNER,INDEX_NAME FROM ALL_CONSTRAINTS WHERE TABLE_NAME = "
        "TO_CHAR(:ObjectName) AND  OWNER = TO_CHAR(:ObjectSchema) AND  CONSTRAINT_TYPE = 'P')) SUB, ( SELECT "
        "COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE TABLE_NAME=TO_CHAR(:ObjectName) AND "
        "OWNER=TO_CHAR(:ObjectSchema)) COM WHERE C.COLUMN_NAME = SUB.COLUMN_NAME(+) AND C.COLUMN_NAME = "
        "COM.COLUMN_NAME(+) AND C.TABLE_NAME = TO_CHAR(:ObjectName) AND C.OWNER = TO_CHAR(:ObjectSchema) "
        "ORDER BY SUB.COLUMN_POSITION,COLUMN_ID");
}

void TvqOracleSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataObject *Object)
{
    DetectVersion(Context, Connection);
    // An object without a name cannot be looked up, and its field list is left as it is.
    if (!Object || !Object->Name())
        return;
    // The catalog holds the names themselves: they are bound as written, never in SQL quotes.
    const QString name = Object->Name()->Text();
    // FieldsQuery compares the owner in three places and Oracle treats an empty string as null,
    // which equals nothing. An object without a schema is therefore looked up under the public
    // synonym schema instead of an empty owner.
    QString schema = Object->Schema() ? Object->Schema()->Text() : QString();
    if (schema.isEmpty())
        schema = GetPublicSynonymSchema();
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, OracleServer());
    TOracleFieldsFetcher fetcher(env);
    fetcher.SQL = FieldsQuery();
    // Parameter names are given without the colon. Each occurs three times in the query but is
    // supplied once, by name.
    fetcher.Params.emplace_back(QStringLiteral("ObjectName"), name);
    fetcher.Params.emplace_back(QStringLiteral("ObjectSchema"), schema);
    // These are the names of the query's result columns. CHAR_LENGTH and PK exist only as aliases
    // in FieldsQuery, so renaming one there means renaming it here too.
    fetcher.NameColumn = QStringLiteral("COLUMN_NAME");
    fetcher.TypeNameColumn = QStringLiteral("DATA_TYPE");
    fetcher.SizeColumn = QStringLiteral("CHAR_LENGTH");
    fetcher.PrecisionColumn = QStringLiteral("DATA_PRECISION");
    fetcher.ScaleColumn = QStringLiteral("DATA_SCALE");
    fetcher.DefaultValueColumn = QStringLiteral("DATA_DEFAULT");
    fetcher.NullableColumn = QStringLiteral("NULLABLE");
    fetcher.PrimaryKeyColumn = QStringLiteral("PK");
    fetcher.ShortDescriptionColumn = QStringLiteral("COMMENTS");
    // The rows are collected in a local vector and stored in one step afterwards, so an exception
    // while fetching leaves the object's fields untouched.
    std::vector<TvqLoadedField> loaded;
    fetcher.FetchFields(loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

bool TvqOracleSyntaxProvider::GetQueryLimits(TastNode *Statement, QString &Offset, QString &Count) const
{
    Q_UNUSED(Statement);
    // Both strings are emptied although the answer is false, so a caller that reuses its variables
    // does not keep the limits of an earlier statement.
    Offset.clear();
    Count.clear();
    return false;
}

QString TvqOracleSyntaxProvider::FormatDateLiteral(const QDate &Value) const
{
    // The Qt pattern and the Oracle mask describe the same layout in two notations and must change
    // together. 31 January 2024 becomes to_date('2024-01-31', 'YYYY-MM-DD'). The explicit mask
    // makes the literal independent of the session's NLS_DATE_FORMAT.
    return QStringLiteral("to_date('%1', 'YYYY-MM-DD')").arg(Value.toString(QStringLiteral("yyyy-MM-dd")));
}

QString TvqOracleSyntaxProvider::FormatTimeLiteral(const QTime &Value) const
{
    // Capital HH in Qt and HH24 in Oracle both mean the 24-hour clock. Fractions of a second are
    // dropped, as an Oracle DATE has none: 14:05:09.250 is written as '14:05:09'.
    return QStringLiteral("to_date('%1', 'HH24:MI:SS')").arg(Value.toString(QStringLiteral("HH:mm:ss")));
}

QString TvqOracleSyntaxProvider::FormatDateTimeLiteral(const QDateTime &Value) const
{
    // At exactly midnight the shorter date form is enough, because to_date sets a time missing
    // from the mask to 00:00:00. So 2024-01-31 00:00 is written without a time, and 2024-01-31
    // 08:30 as '2024-01-31 08:30:00' with the longer mask.
    if (Value.time() != QTime(0, 0))
        return QStringLiteral("to_date('%1', 'YYYY-MM-DD HH24:MI:SS')")
            .arg(Value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return QStringLiteral("to_date('%1', 'YYYY-MM-DD')").arg(Value.toString(QStringLiteral("yyyy-MM-dd")));
}

QString TvqOracleSyntaxProvider::ParseDateLiteral(const TSQLExpressionItem *Expression) const
{
    // The Oracle form is tried first; other notations, among them the ODBC escapes that the
    // scanner accepts, are left to the base provider.
    const QString text = ToDateString(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateLiteral(Expression) : text;
}

QString TvqOracleSyntaxProvider::ParseTimeLiteral(const TSQLExpressionItem *Expression) const
{
    // The helper does not tell dates from times: to_date('14:05:09', 'HH24:MI:SS') gives 14:05:09,
    // but a to_date call holding a date would give its date text here too.
    const QString text = ToDateString(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseTimeLiteral(Expression) : text;
}

QString TvqOracleSyntaxProvider::ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const
{
    // The text may lack a time part: FormatDateTimeLiteral writes midnight as a date alone, which
    // comes back here as 2024-01-31. Code that reads the result has to accept both lengths.
    const QString text = ToDateString(Expression);
    return text.isEmpty() ? TvqBaseSyntaxProvider::ParseDateTimeLiteral(Expression) : text;
}

void RegisterOracleSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // A second call finds the entry and returns, so registering repeatedly does not create a
    // duplicate. The name tested must stay the same as the one registered below.
    if (list.FindByName(QStringLiteral("TvqOracleSyntaxProvider")))
        return;
    // The list receives a factory and not an instance. Each call of it makes a new provider with
    // its own version and detection state, owned by whoever receives the pointer.
    list.Register({QStringLiteral("TvqOracleSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqOracleSyntaxProvider()); }});
}
