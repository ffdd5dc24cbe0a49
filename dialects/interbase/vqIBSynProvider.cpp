/*
 * Implements the common syntax-provider interface for InterBase. Parsing and row limits go to the
 * InterBase scanner, parser and ROWS functions, the name lists to helpers shared with Firebird.
 * Objects and relations are loaded from the InterBase catalog first, and by the base class when
 * that loader returns false. Columns take another path: LoadFieldsByQuery checks that the system
 * tables exist, runs its own query and lets TIBFieldsFetcher turn two of the result columns into
 * flags before the fields are stored. The provider adds no fields of its own, so its parsers get
 * no version.
 */
#include "dialects/interbase/vqIBSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/interbase/IBFamilyProvider.h"
#include "dialects/interbase/IBNodes.h"
#include "dialects/interbase/IBParser.h"
#include "dialects/interbase/IBRowLimits.h"
#include "dialects/interbase/IBScanner.h"
#include "sqlcore/ast/astOptionalExtender.h"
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

const TvqServerDescriptor &InterBaseServer()
{
    return ServerDescriptorFor(ustInterbase);
}

// The system tables the field query reads; without one of them the server is no InterBase.
const char *const kFieldTables[] = {"RDB$RELATION_FIELDS", "RDB$RELATION_CONSTRAINTS", "RDB$FIELDS",
                                    "RDB$INDICES",         "RDB$INDEX_SEGMENTS",       "RDB$TYPES"};

// The NOT NULL flag and the primary-key segment position are Null when absent and set otherwise.
class TIBFieldsFetcher : public TvqMetadataFieldsFetcherFromQuery
{
public:
    using TvqMetadataFieldsFetcherFromQuery::TvqMetadataFieldsFetcherFromQuery;
    // The column holds a NOT NULL flag, so the sense is turned round: Null gives true, a flag of 1
    // gives false.
    bool GetNullable() override { return IsAbsent(GetNullableValue()); }
    // Presence decides, not the value: segment positions count from 0, so a test for non-zero
    // would miss the first column of the key.
    bool GetPrimaryKey() override { return !IsAbsent(GetPrimaryKeyValue()); }

private:
    // Covers both an invalid QVariant and one that has a type but holds null.
    static bool IsAbsent(const QVariant &Value) { return !Value.isValid() || Value.isNull(); }
};

} // namespace

TvqIBSyntaxProvider::TvqIBSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // Only the top-level statement carries ROWS and FOR UPDATE; every SELECT block carries TRANSACTION
    // and PLAN.
    RegisterExtender(TSQLSelectStatement::StaticClass(), TIBSQLSelectStatementExtender::StaticClass());
    astSetWritesAsNode(TIBSQLSelectStatementExtender::StaticClass(),
                       &TIBSQLSelectStatementExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TIBSQLSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TIBSQLSubQuerySelectExpressionExtender::StaticClass(),
                       &TIBSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode);
}

QString TvqIBSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsIbForm"));
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

void TvqIBSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    Names = {QStringLiteral("Count")};
}

void TvqIBSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    // Clearing keeps names from an earlier call out of the answer.
    Names.clear();
}

void TvqIBSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    // The family list is used unchanged; the Firebird provider adds List to it for its later
    // versions.
    Names = IBFamilyAggregateFunctions();
}

void TvqIBSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    Strings = IBFamilyComparisonOperators();
}

bool TvqIBSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return IBFamilyIsSizelessType(TypeName);
}

bool TvqIBSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                         QString &Count) const
{
    // Both bounds of ROWS are included: ROWS 11 TO 20 gives Offset 10 (11 - 1) and Count 10 (20 -
    // 11 + 1).
    return InterBaseGetQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TSQLSubSelectStatement>
TvqIBSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement, const QString &Offset,
                                          const QString &Count)
{
    // The inverse of GetQueryLimits: Offset 10 with Count 10 is written as ROWS 11 TO 20.
    return InterBaseTransformQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TvqBaseScanner> TvqIBSyntaxProvider::NewScanner() const
{
    return std::make_unique<IBScanner>();
}

std::unique_ptr<TvqBaseParser> TvqIBSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                              TvqBaseSQLContext *Context) const
{
    return std::make_unique<IBParser>(Scanner, Context);
}

int TvqIBSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                  dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, InterBaseServer());
        const int answer = InterbaseIsSupportConnectedServer(env);
        // 3 stands for no verdict and is the one answer not returned from here; the base class
        // then decides, as it does when there is no metadata provider.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqIBSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                              const TSQLQualifiedName *Database)
{
    // env and target must outlive args, which holds only their addresses.
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, InterBaseServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    // False means the catalog loader did not do the work, and the base class is asked with the
    // same arguments.
    if (InterbaseLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqIBSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                const TSQLQualifiedName *Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, InterBaseServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    // Same contract as in LoadMetadataObjects: true ends the call, false hands it to the base
    // class.
    if (InterbaseLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

void TvqIBSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                            TvqMetadataObject *Object)
{
    if (!Object || !Object->Name())
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, InterBaseServer());
    // The first missing table ends the call silently, with the object's fields untouched; without
    // this check the query itself would fail. A table added to the joins below belongs in
    // kFieldTables too.
    for (const char *table : kFieldTables)
        if (!env.ObjectExists(QString::fromLatin1(table)))
            return;
    // The query starts from the relation's columns and joins each to its RDB$FIELDS row for type
    // and size. Constraint, index and segment are left joins, so columns outside the primary key
    // stay in the result: with key ID, the row for ID gets position 0 and the row for NAME gets
    // Null. The segment must match on index and field name, or each column would pair with each
    // key segment. RDB$TYPES also names codes of other fields, hence the filter on
    // 'RDB$FIELD_TYPE'.
    TIBFieldsFetcher fetcher(env);
    // The object's name is bound, never pasted into the text.
    fetcher.SQL = QStringLiteral(
        "Select r.RDB$FIELD_NAME As field_name, tn.RDB$TYPE_NAME As field_type, f.RDB$FIELD_LENGTH As "
        "field_length, f.RDB$FIELD_PRECISION As field_precision, f.RDB$FIELD_SCALE As field_scale, "
        "r.RDB$NULL_FLAG As field_not_null_constraint, r.RDB$DEFAULT_VALUE As field_default_value, "
        "iseg.RDB$FIELD_POSITION As field_pk, r.RDB$DESCRIPTION As field_description From "
        "RDB$RELATION_FIELDS r Left Join RDB$FIELDS f On r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME Left Join "
        "RDB$RELATION_CONSTRAINTS c On r.RDB$RELATION_NAME = c.RDB$RELATION_NAME And c.RDB$CONSTRAINT_TYPE = "
        "'PRIMARY KEY' Left Join RDB$INDICES i On i.RDB$INDEX_NAME = c.RDB$INDEX_NAME Left Join "
        "RDB$INDEX_SEGMENTS iseg On iseg.RDB$INDEX_NAME = i.RDB$INDEX_NAME And r.RDB$FIELD_NAME = "
        "iseg.RDB$FIELD_NAME Inner Join RDB$TYPES tn On tn.RDB$TYPE = f.RDB$FIELD_TYPE And tn.RDB$FIELD_NAME "
        "= "
        "'RDB$FIELD_TYPE' Where r.RDB$RELATION_NAME = :TABLE_NAME Order By r.RDB$FIELD_POSITION");
    // The key has to match :TABLE_NAME in the query. The name is compared as given, so it must
    // have the case stored in the catalog.
    fetcher.Params = {{QStringLiteral("TABLE_NAME"), Object->Name()->Text()}};
    // System tables keep names in fixed-length CHAR columns, padded with blanks that must not end
    // up in field names.
    fetcher.TrimValues = true;
    // These settings refer to result columns by the aliases in the query above; renaming an alias
    // means changing it here as well.
    fetcher.NameColumn = QStringLiteral("field_name");
    fetcher.TypeNameColumn = QStringLiteral("field_type");
    fetcher.SizeColumn = QStringLiteral("field_length");
    fetcher.PrecisionColumn = QStringLiteral("field_precision");
    fetcher.DefaultValueColumn = QStringLiteral("field_default_value");
    // Despite the setting's name, this column carries the NOT NULL flag; GetNullable() in
    // TIBFieldsFetcher inverts it.
    fetcher.NullableColumn = QStringLiteral("field_not_null_constraint");
    fetcher.PrimaryKeyColumn = QStringLiteral("field_pk");
    fetcher.LongDescriptionColumn = QStringLiteral("field_description");
    // An error of the query itself reaches the caller.
    fetcher.ExecuteQuery();
    // Rows go into a local list first, so an error while fetching leaves the object's own fields
    // as they were.
    std::vector<TvqLoadedField> loaded;
    fetcher.FetchFields(loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

void RegisterInterBaseSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // A repeated call ends here, as long as this name and the registered one stay the same.
    if (list.FindByName(QStringLiteral("TvqIBSyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqIBSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqIBSyntaxProvider()); }});
}
