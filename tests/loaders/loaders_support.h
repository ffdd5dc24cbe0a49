// Test support for the metadata loaders: an environment that answers catalog statements from canned
// result sets (servers that do not run here) and records what was sent.
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

#include <QStringList>
#include <QVariant>
#include <ostream>
#include <vector>

struct CannedAnswer
{
    QString match; // a statement containing this text gets the answer
    bool fails = false;
    QStringList columns;
    std::vector<QVariantList> rows;
};

class ReplayEnvironment : public TvqMetadataLoadEnvironment
{
public:
    explicit ReplayEnvironment(TvqUniversalSyntaxServerType server, std::vector<CannedAnswer> answers = {})
        : m_server(ServerDescriptorFor(server)), m_answers(std::move(answers))
    {
    }

    const TvqServerDescriptor &Server() const override { return m_server; }
    bool CanExecSQL() const override { return canExec; }
    // The first answer whose match text occurs in the statement; none: the server rejects it.
    std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(const QString &sql, const TvqParams &params) override;

    void Add(CannedAnswer answer) { m_answers.push_back(std::move(answer)); }

    bool canExec = true;
    QStringList sent;
    std::vector<TvqParams> sentParams;

private:
    const TvqServerDescriptor &m_server;
    std::vector<CannedAnswer> m_answers;
};

class TvqMetadataRecords;
// One line per loaded relation, in load order: "Key(k1,k2)->ChildSchema.Child(c1,c2)".
QStringList RelationLines(const TvqMetadataRecords &records);

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QLatin1String(" | ")).toStdString() << ']';
}
