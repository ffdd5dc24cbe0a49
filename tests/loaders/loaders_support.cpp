#include "loaders_support.h"

#include "sqlcore/parser/vqSQLError.h"

std::unique_ptr<TvqMetadataDataset> ReplayEnvironment::ExecSQLDataset(const QString &sql,
                                                                      const TvqParams &params)
{
    sent.append(sql);
    sentParams.push_back(params);
    for (const CannedAnswer &answer : m_answers) {
        if (!sql.contains(answer.match))
            continue;
        if (answer.fails)
            throw EvqQueryBuilderError(
                QueryErrorMessage(sql, QStringLiteral("rejected by the canned server")));
        return std::make_unique<TvqMemoryDataset>(answer.columns, answer.rows);
    }
    throw EvqQueryBuilderError(QueryErrorMessage(sql, QStringLiteral("no canned answer")));
}
