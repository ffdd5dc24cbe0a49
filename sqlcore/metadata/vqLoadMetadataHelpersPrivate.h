// Shared steps of the catalog routines (not part of their interface).
#pragma once

#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

#include <QVariant>
#include <memory>

class TvqMetadataRelationsFetcherFromQuery;

namespace vqLoadDetail {

// Runs a statement; a failure is logged and answers null.
std::unique_ptr<TvqMetadataDataset> TryRun(TvqMetadataLoadEnvironment &env, const QString &sql,
                                           const TvqParams &params = {});
// The first value of the first row; null when the statement fails or returns nothing.
QVariant FirstValue(TvqMetadataLoadEnvironment &env, const QString &sql, const TvqParams &params = {});
// The database name as the server stores it: the parts written unquoted folded to the server's case.
QStringList ServerDatabaseName(const TvqLoadMetadataArgs &args);
// The database name written as SQL: quoted parts quoted, unquoted ones as they were typed.
QString DatabaseNameSQL(const TvqLoadMetadataArgs &args);
// Empty when there is no database name or it names the default database; else the name as SQL + ".".
QString DatabasePrefix(const TvqLoadMetadataArgs &args, const QStringList &defaultName);
// Runs a fetcher's query; a failure is logged and answers false.
template <class Fetcher> bool TryExecute(Fetcher &fetcher, const char *what)
{
    try {
        fetcher.ExecuteQuery();
        return true;
    } catch (const std::exception &e) {
        qCInfo(lcMetadataLoad) << what << "query failed:" << LoggableFailure(e);
        return false;
    }
}
void LogFailure(const char *what, const std::exception &e);

// The schema, table and field columns as most relation statements name them (PK_SCHEMA_NAME,
// PK_TABLE_NAME, PK_FIELD_NAME and the FK_ ones), and the ordinal column (empty: none).
void RelationColumns(TvqMetadataRelationsFetcherFromQuery &fetcher, const QString &ordinal);
// Runs a fetcher's query and fetches its rows into the load's container; a failed query is logged and
// answers false.
template <class Fetcher> bool RunObjects(Fetcher &fetcher, const TvqLoadMetadataArgs &args, const char *what)
{
    if (!TryExecute(fetcher, what))
        return false;
    fetcher.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
    return true;
}
template <class Fetcher>
bool RunRelations(Fetcher &fetcher, const TvqLoadMetadataArgs &args, const char *what)
{
    if (!TryExecute(fetcher, what))
        return false;
    fetcher.FetchRelations(*args.Container, args.Filter, args.DatabaseName);
    return true;
}

} // namespace vqLoadDetail
