// TvqMetadataLoadEnvironment: what a catalog routine or fetcher needs of the parse context, the syntax
// provider and the metadata provider, bound to the one connection the load runs on. A loading thread
// makes its own environment over its own connection copy.
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <memory>

class TvqServerDescriptor;
class TvqMetadataFilter;
class TvqMetadataLoadTarget;
namespace dac {
class Connection;
}

// Failures of the metadata loaders that the control flow swallows land here (never with a password).
Q_DECLARE_LOGGING_CATEGORY(lcMetadataLoad)

// A swallowed failure's text, fit for the log: the connection's password (when a connection is given)
// and any password written in a connection string ("PWD=...", "password=...") are masked.
QString LoggableFailure(const std::exception &failure, const dac::Connection *connection = nullptr);

// The text of a statement the server rejected, as EvqQueryBuilderError carries it:
// "Error executing query:\r<SQL>\rMessage:\r<server message>".
QString QueryErrorMessage(const QString &sql, const QString &serverMessage);

class TvqMetadataLoadEnvironment
{
public:
    virtual ~TvqMetadataLoadEnvironment() = default;

    // The server kind's answers: identifier case, quotes, databases, schemas.
    virtual const TvqServerDescriptor &Server() const = 0;

    virtual bool CanExecSQL() const = 0;
    // Runs a statement that returns rows; raises EvqQueryBuilderError when the server rejects it.
    virtual std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(const QString &sql,
                                                               const TvqParams &params) = 0;
    // Runs a fetcher's statement into Owned and points Dataset at its rows. Both are cleared first, so a
    // failure leaves no rows of an earlier run behind. Raises EvqDatasetError when this environment
    // cannot run SQL, EvqQueryBuilderError when the server rejects the statement.
    void RunFetcherQuery(const QString &sql, const TvqParams &params,
                         std::unique_ptr<TvqMetadataDataset> &Owned, TvqMetadataDataset *&Dataset);
    // Whether a table or view of this (SQL-written) name can be read: probes it with a query that
    // returns no rows.
    virtual bool ObjectExists(const QString &name);

    virtual QStringList GetDefaultDatabaseName();
    virtual QStringList GetDefaultSchemaNames();
    // The schema that public synonyms are listed under (Oracle: PUBLIC); empty when there is none.
    virtual QString GetPublicSynonymSchema() const { return {}; }
    virtual QString UpperFunctionName() const { return QStringLiteral("upper"); }

    bool SupportsSchemas() const;
    bool SupportsMultipleDatabases() const;
    bool IsIdentCaseSensitive() const;
    // Identifier comparison of the server: exact for case-sensitive servers, else ignoring case.
    bool SameIdentifiers(const QString &a, const QString &b) const;
    bool SameNames(const QStringList &a, const QStringList &b) const;
    // The raw name of an identifier written as SQL: a quoted one unquoted, an unquoted one folded to
    // the server's case (upper or lower case where the server folds, as written elsewhere).
    QString IdentifierFromSQL(const QString &text) const;
    // A quoted identifier: the server's quotes, closing quotes inside doubled.
    QString QuoteIdentifier(const QString &name) const;
    // The parts of a name, each quoted, joined by ".".
    QString QuoteName(const QStringList &parts) const;
};

// Splits a name written as SQL ("db"."dbo".t, [a].[b]) into its unquoted parts.
QStringList SplitQualifiedName(const QString &text, const TvqMetadataLoadEnvironment &env);
