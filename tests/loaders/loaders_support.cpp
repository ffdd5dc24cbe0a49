/*
 * Replays catalog queries from prepared answers: each statement is logged with its parameters,
 * then matched by substring against the answers in list order, and the first hit yields rows or an
 * error. RelationLines flattens the relations a loader stored into text that tests can compare.
 */
#include "loaders_support.h"

#include "sqlcore/metadata/vqMetadataLoadTarget.h"
#include "sqlcore/parser/vqSQLError.h"

std::unique_ptr<TvqMetadataDataset> ReplayEnvironment::ExecSQLDataset(const QString &sql,
                                                                      const TvqParams &params)
{
    // Logged before matching, so a statement that ends in an exception is in sent too.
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

QStringList RelationLines(const TvqMetadataRecords &records)
{
    QStringList lines;
    for (int i = 0; i < records.Count(); ++i)
        for (const TvqLoadedRelation &r : records.At(i).Relations)
            lines.append(QStringLiteral("%1(%2)->%3.%4(%5)")
                             .arg(records.At(i).Object.Name, r.KeyFields.join(QLatin1Char(',')),
                                  r.ChildSchema, r.ChildName, r.ChildFields.join(QLatin1Char(','))));
    return lines;
}
