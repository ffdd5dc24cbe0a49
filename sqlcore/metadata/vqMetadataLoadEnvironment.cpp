/*
 * Supplies what a metadata load needs around its queries: failure texts fit for the log, guarded
 * execution, existence probes, and conversion between SQL text and raw names. Questions about the
 * server go to the descriptor behind Server(), while statements go to ExecSQLDataset once
 * CanExecSQL has agreed. SplitQualifiedName and IdentifierFromSQL lead from SQL text to raw names,
 * QuoteIdentifier and QuoteName lead back, and the comparison methods expect names that are
 * already raw.
 */
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

#include "platform/dac/Connection.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMetadataLoad, "lumora.metadata.load")

QString LoggableFailure(const std::exception &failure, const dac::Connection *connection)
{
    QString text = QString::fromUtf8(failure.what());
    static const QRegularExpression written(QStringLiteral(R"(\b(pwd|password)\s*=\s*[^;\s]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The key is kept and only its value goes, so "PWD=abc;UID=x" becomes "PWD=***;UID=x".
    text.replace(written, QStringLiteral("\\1=***"));
    // An empty password must not reach replace(), which would put the mask around every character
    // of the text.
    if (connection != nullptr && !connection->settings().password.isEmpty())
        text.replace(connection->settings().password, QStringLiteral("***"));
    return text;
}

QString QueryErrorMessage(const QString &sql, const QString &serverMessage)
{
    // The localized text is the pattern; the SQL and the message are only inserted.
    return vqLocalizedFormat("vqQBErrorExecQuery", {sql, serverMessage});
}

void TvqMetadataLoadEnvironment::RunFetcherQuery(const QString &sql, const TvqParams &params,
                                                 std::unique_ptr<TvqMetadataDataset> &Owned,
                                                 TvqMetadataDataset *&Dataset)
{
    // Dataset only borrows the rows that Owned holds, so both are cleared before anything can
    // throw and no pointer to freed rows remains.
    Dataset = nullptr;
    Owned.reset();
    if (!CanExecSQL())
        throw EvqDatasetError(
            QStringLiteral("Executing SQL queries is not supported by this metadata provider."));
    Owned = ExecSQLDataset(sql, params);
    Dataset = Owned.get();
}

bool TvqMetadataLoadEnvironment::ObjectExists(const QString &name)
{
    if (!CanExecSQL())
        return false;
    try {
        // The name is inserted as given, so it must already be quoted where the server needs it.
        // The condition is false for every row, and the dataset is dropped at once because only
        // success or failure counts.
        ExecSQLDataset(QStringLiteral("select * from %1 where 0<>0").arg(name), {});
        return true;
    } catch (const std::exception &e) {
        // Any standard exception means "not readable" here, so the log is where the reason for a
        // false result can be found.
        qCDebug(lcMetadataLoad) << "object" << name << "not readable:" << LoggableFailure(e);
        return false;
    }
}

QStringList TvqMetadataLoadEnvironment::GetDefaultDatabaseName()
{
    return Server().GetDefaultDatabaseName(*this);
}

QStringList TvqMetadataLoadEnvironment::GetDefaultSchemaNames()
{
    QStringList schemas;
    Server().GetDefaultSchemaNames(*this, schemas);
    return schemas;
}

bool TvqMetadataLoadEnvironment::SupportsSchemas() const
{
    return Server().SupportsSchemas();
}

bool TvqMetadataLoadEnvironment::SupportsMultipleDatabases() const
{
    return Server().SupportsMultipleDatabases();
}

// Servers that fold unquoted names to upper or lower case count as case-sensitive too, because
// their stored names are compared exactly.
bool TvqMetadataLoadEnvironment::IsIdentCaseSensitive() const
{
    return Server().GetIdentCaseSens() != TvqServerIdentCase::NonSensitive;
}

// Nothing is folded here: on an upper-folding server "emp" and "EMP" differ until
// IdentifierFromSQL has turned the first into "EMP".
bool TvqMetadataLoadEnvironment::SameIdentifiers(const QString &a, const QString &b) const
{
    return a.compare(b, IsIdentCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Parts are compared by position, so lists of different length never match and two empty lists do.
bool TvqMetadataLoadEnvironment::SameNames(const QStringList &a, const QStringList &b) const
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!SameIdentifiers(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

QString TvqMetadataLoadEnvironment::IdentifierFromSQL(const QString &text) const
{
    const QString begin = Server().GetQuoteBegin();
    // Quoted text keeps its case. If it holds several parts, only the first is returned.
    if (text.startsWith(begin))
        return SplitQualifiedName(text, *this).value(0);
    switch (Server().GetIdentCaseSens()) {
    case TvqServerIdentCase::SensitiveUpperCase:
        return text.toUpper();
    case TvqServerIdentCase::SensitiveLowerCase:
        return text.toLower();
    case TvqServerIdentCase::NonSensitive:
        break;
    }
    return text;
}

QString TvqMetadataLoadEnvironment::QuoteIdentifier(const QString &name) const
{
    const QString begin = Server().GetQuoteBegin();
    const QString end = Server().GetQuoteEnd();
    QString inner = name;
    // With brackets as quotes, a]b becomes [a]]b], which SplitQualifiedName reads back as a]b.
    inner.replace(end, end + end);
    return begin + inner + end;
}

QString TvqMetadataLoadEnvironment::QuoteName(const QStringList &parts) const
{
    QStringList quoted;
    for (const QString &part : parts)
        quoted.append(QuoteIdentifier(part));
    return quoted.join(QLatin1Char('.'));
}

// Walks the text once, and dots separate parts only outside quotes: [a.b].[c]]d] gives "a.b" and
// "c]d". Empty parts are kept, so db..t gives three parts and an empty text gives one empty part.
QStringList SplitQualifiedName(const QString &text, const TvqMetadataLoadEnvironment &env)
{
    const QString begin = env.Server().GetQuoteBegin();
    const QString end = env.Server().GetQuoteEnd();
    QStringList parts;
    QString current;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (text.mid(i, begin.size()) == begin) {
            i += int(begin.size());
            while (i < n) {
                if (text.mid(i, end.size()) == end) {
                    // A doubled closing quote has to be tested before a single one ends the run,
                    // otherwise the name would be cut at its first inner quote.
                    if (text.mid(i + end.size(), end.size()) == end) {
                        current += end;
                        i += int(2 * end.size());
                        continue;
                    }
                    i += int(end.size());
                    break;
                }
                current += text.at(i++);
            }
        } else if (text.at(i) == QLatin1Char('.')) {
            parts.append(current);
            current.clear();
            ++i;
        } else {
            current += text.at(i++);
        }
    }
    parts.append(current);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}
