/*
 * Reads a relation's columns by running one catalog query through the general fields fetcher.
 * PgSQLFetchFields binds the two names, tells the fetcher which result column holds each property
 * and has it fill the caller's vector. The result names in the query and the strings set on the
 * fetcher must agree, so a rename has to be made in both functions.
 */
#include "dialects/postgresql/PGSQLFieldsQuery.h"

#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

QString PgSQLFieldsQuery()
{
    // The outer joins keep a column that has no default, comment or information_schema row; those
    // values are then null. The test attnum > 0 drops system columns such as ctid, and
    // attisdropped those removed by ALTER TABLE. format_type with a NULL modifier gives the type
    // without its length, which arrives separately as size, precision and scale.
    return QStringLiteral(
        "SELECT cl.relname, na.nspname, att.attname, format_type(ty.oid,NULL) AS typname, "
        "isc.character_maximum_length as size, isc.numeric_precision as precision, isc.numeric_scale as "
        "scale, "
        "att.attnotnull, NOT att.attnotnull AS attnullable, "
        "pg_catalog.pg_get_expr(def.adbin, def.adrelid) AS defval, "
        "EXISTS(SELECT 1 FROM pg_constraint WHERE conrelid=att.attrelid AND contype='f' AND "
        "att.attnum=ANY(conkey)) As isfk, "
        "EXISTS(SELECT 1 FROM pg_constraint WHERE conrelid=att.attrelid AND contype='p' AND "
        "att.attnum=ANY(conkey)) As ispk, description "
        "FROM pg_attribute att JOIN pg_type ty ON ty.oid=atttypid "
        "JOIN pg_namespace tn ON tn.oid=ty.typnamespace JOIN pg_class cl ON cl.oid=attrelid "
        "JOIN pg_namespace na ON na.oid=cl.relnamespace "
        "LEFT OUTER JOIN information_schema.columns isc ON att.attname=isc.column_name AND "
        "cl.relname=isc.table_name AND na.nspname=isc.table_schema "
        "LEFT OUTER JOIN pg_type et ON et.oid=ty.typelem "
        "LEFT OUTER JOIN pg_attrdef def ON adrelid=attrelid AND adnum=attnum "
        "LEFT OUTER JOIN pg_description des ON des.objoid=attrelid AND des.objsubid=attnum "
        "WHERE cl.relname=:relname AND na.nspname=:nspname AND attnum > 0 AND attisdropped IS FALSE "
        "ORDER BY attnum");
}

void PgSQLFetchFields(TvqMetadataLoadEnvironment &Env, const QString &Schema, const QString &Name,
                      std::vector<TvqLoadedField> &Fields)
{
    TvqMetadataFieldsFetcherFromQuery fetcher(Env);
    fetcher.SQL = PgSQLFieldsQuery();
    // Parameter names are given without the colon that marks them in the SQL.
    fetcher.Params.emplace_back(QStringLiteral("relname"), Name);
    fetcher.Params.emplace_back(QStringLiteral("nspname"), Schema);
    fetcher.NameColumn = QStringLiteral("attname");
    fetcher.TypeNameColumn = QStringLiteral("typname");
    fetcher.SizeColumn = QStringLiteral("size");
    fetcher.PrecisionColumn = QStringLiteral("precision");
    fetcher.ScaleColumn = QStringLiteral("scale");
    fetcher.DefaultValueColumn = QStringLiteral("defval");
    // The catalog's flag is true for NOT NULL; its negation is the nullability the fetcher reads.
    fetcher.NullableColumn = QStringLiteral("attnullable");
    fetcher.PrimaryKeyColumn = QStringLiteral("ispk");
    fetcher.ShortDescriptionColumn = QStringLiteral("description");
    // Comes last, since the fetcher needs the query, parameters and column names set beforehand.
    fetcher.FetchFields(Fields);
}
