// TvqFirebirdSyntaxProvider: the Firebird dialect. It reads and writes Firebird SQL (FBScanner and
// FBParser), passes the chosen server version to every parser it makes, and answers the dialect's name
// lists and capabilities.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

enum TvqFirebirdVersion : std::uint8_t { svFirebird1, svFirebird1_5, svFirebird2, svFirebird2_5 };

class TvqFirebirdSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqFirebirdSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another Firebird provider also its server version.
    void Assign(const TPersistent *Source) override;

    TvqFirebirdVersion ServerVersion() const { return FServerVersion; }
    // A different value fires the change event, so contexts make new parsers with the new version.
    void SetServerVersion(TvqFirebirdVersion Value);
    // The version code the grammar compares: 10, 15, 20 or 25.
    int ServerVersionCode() const;

    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;

    bool SupportsCrossJoin() const override { return false; }
    bool SupportsUnionBrackets() const override { return false; }
    bool SupportsDerivedTables() const override { return FServerVersion >= svFirebird2; }
    bool SupportsCTE() const override { return true; }
    bool SupportsNullsOrdering() const override { return FServerVersion != svFirebird1; }
    bool SupportsUnionBracketsInSubQueries() const override { return false; }
    bool SupportsDerivedTablesInSubQueries() const override { return FServerVersion >= svFirebird2; }
    bool SupportsMultipleDatabases() const override { return false; }
    bool SupportsSchemas() const override { return false; }
    bool ProcedureNeedsParentheses() const override { return false; }
    bool InnerKeywordRequired() const override { return false; }
    QString GetDescription() const override { return QStringLiteral("Firebird"); }
    bool IsSizelessType(const QString &TypeName) const override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    TvqFirebirdVersion FServerVersion = svFirebird2;
};

// Registers the Firebird provider class in the syntax-provider registry (once).
void RegisterFirebirdSyntaxProvider();
