// TvqSQL89SyntaxProvider: the ANSI SQL-89 dialect. It reads and writes SQL-89 (SQL89Scanner,
// SQL89Parser), which has no JOIN syntax: the builder writes the links it draws as conditions of WHERE
// over a comma-separated FROM list. Metadata is loaded by the metadata provider. It cannot tell a server
// by probing, so the automatic choice of a provider never picks it.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TvqSQL89SyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    // Identifiers are case-sensitive and stored in upper case.
    explicit TvqSQL89SyntaxProvider(TObject *Owner = nullptr);

    // The usual six and "!=", "!<", "!>", which the dialect reads as comparisons too.
    void GetComparisonOperators(QStringList &Strings) const override;
    // Union and Union All, then Except and Intersect, which the dialect reads too.
    void GetUnionOperators(QStringList &Strings) const override;
    bool SupportsJoinSyntax() const override { return false; }
    bool SupportsCrossJoin() const override { return false; }
    bool SupportsSchemas() const override { return true; }
    // The dialogs of links and datasources; a union sub-query has none here.
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("ANSI SQL89"); }
    // DATE, TIME and TIMESTAMP are plain names here: the date literals written as casts read back.
    bool DateTypesAreNames() const override { return true; }
    // False for the character and binary types that take a length; True for every other name.
    bool IsSizelessType(const QString &TypeName) const override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;
};

// Registers the SQL-89 provider class in the syntax-provider registry (once).
void RegisterSQL89SyntaxProvider();
