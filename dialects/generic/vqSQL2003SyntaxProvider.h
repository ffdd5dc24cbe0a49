// TvqSQL2003SyntaxProvider: the ANSI SQL:2003 dialect. It reads and writes standard SQL:2003
// (SQL2003Scanner, SQL2003Parser) and loads metadata like the SQL-92 provider, through the
// INFORMATION_SCHEMA views when UseInformationSchema is set. Like SQL-92 it cannot tell a server by
// probing, so the automatic choice never picks it.
#pragma once

#include "dialects/generic/vqSQL92SyntaxProvider.h"

class TvqSQL2003SyntaxProvider : public TvqSQL92SyntaxProvider
{
public:
    explicit TvqSQL2003SyntaxProvider(TObject *Owner = nullptr);

    // The base settings, and from another SQL:2003 provider UseInformationSchema.
    void Assign(const TPersistent *Source) override;

    // The 31 built-in names of SQL:2003, from Position to Set.
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    bool AllowsConditionsAsValues() const override { return true; }
    bool IsIdentifierAcceptable(const QString &Text) const override;
    bool SupportsCTE() const override { return true; }
    bool SupportsNullsOrdering() const override { return true; }
    QString GetDescription() const override { return QStringLiteral("ANSI SQL2003"); }

protected:
    // Only the current database's views exist: they are read, filtered by the object's catalog,
    // instead of a prefixed form that could only fail.
    bool ReadsFieldsThroughCurrentViews() const override { return true; }
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;
};

// Registers the SQL:2003 provider class in the syntax-provider registry (once).
void RegisterSQL2003SyntaxProvider();
