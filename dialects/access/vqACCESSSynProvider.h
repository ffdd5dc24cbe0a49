// TvqMSAccessSyntaxProvider: the MS Access (Jet) dialect. It reads and writes Jet SQL (ACCESSScanner,
// ACCESSParser at the version code of its ServerVersion), quotes names in square brackets, writes dates
// between "#", recognises an Access database with a date-literal probe and keeps TOP and INTO in the
// extender of each SELECT block.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TSQLSubSelectStatement;

enum TvqQBServerVersionMSAccess {
    svMSJET3,
    svMSJET4,
};

class TvqMSAccessSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqMSAccessSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another Access provider also ServerVersion (through its setter),
    // LoadQueriesWithParameters and LoadLinkedTables.
    void Assign(const TPersistent *Source) override;

    TvqQBServerVersionMSAccess ServerVersion() const { return FServerVersion; }
    // Fires the change event every time, so attached contexts make new parsers.
    void SetServerVersion(TvqQBServerVersionMSAccess Value);
    // 3 for Jet 3, 4 for Jet 4: what the grammar's version gate reads.
    int VersionCode() const { return FServerVersion == svMSJET3 ? 3 : 4; }
    // Stored settings only.
    bool LoadQueriesWithParameters() const { return FLoadQueriesWithParameters; }
    void SetLoadQueriesWithParameters(bool Value) { FLoadQueriesWithParameters = Value; }
    bool LoadLinkedTables() const { return FLoadLinkedTables; }
    void SetLoadLinkedTables(bool Value) { FLoadLinkedTables = Value; }
    // Fires the change event when the value changes.
    void SetBracketsInComplexJoinMandatory(bool Value);

    void InitParser(TvqBaseParser &Parser) override;
    TvqIdentCaseSensitivity GetIdentCaseSens() const override { return icsNonSensitive; }
    QString GetQuoteBegin() const override { return QStringLiteral("["); }
    QString GetQuoteEnd() const override { return QStringLiteral("]"); }
    // Count.
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    // Count, Avg, Max, Min, Sum.
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    // None: the aggregates are the extra ones.
    void GetAggregateFunctions(QStringList &Names) const override;
    // Rank, then the built-in function names from All to Year.
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    // =, <>, >, >=, <, <=.
    void GetComparisonOperators(QStringList &Strings) const override;
    // A bracketed name, or one without "_"; never one opening with a back quote or a double quote.
    bool IsIdentifierAcceptable(const QString &Text) const override;
    bool JoinsMustBeNested() const override { return true; }
    bool GetBracketsInComplexJoinMandatory() const override { return FBracketsInComplexJoinMandatory; }
    bool SupportsCrossJoin() const override { return false; }
    bool SupportsFullOuterJoin() const override { return false; }
    bool AllowsConditionsAsValues() const override { return true; }
    bool AllowsOrderByAlias() const override { return false; }
    bool SupportsDerivedTables() const override { return FServerVersion == svMSJET4; }
    bool SupportsMultipleDatabases() const override { return false; }
    bool SupportsSchemas() const override { return false; }
    bool AsKeywordRequiredInExpressionAlias() const override { return true; }
    QString GetUpperFunctionName() const override { return QStringLiteral("UCase"); }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("MS Access"); }
    bool SupportsResultCount() const override { return true; }

    // The date-literal probe: 2 for an Access database, 1 for a compatible one, 0 for none; the base
    // answer when the metadata provider cannot run SQL.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;

    // The TOP count of the statement's one block as SQL text; a TOP n PERCENT reads "n Percent", never a
    // row count. False without one block or without TOP.
    using TvqBaseSyntaxProvider::GetQueryLimits;
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy whose one block has TOP Count (no TOP for an empty Count); a union is first wrapped as the
    // derived table q. Count must be a decimal integer; an Offset cannot be expressed and is refused.
    // Nothing is changed when either is refused. Null for no statement; the caller owns the copy.
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);

    // #yyyy-mm-dd#, #hh:nn:ss#, #yyyy-mm-dd hh:nn:ss# (the time left out at midnight).
    QString FormatDateLiteral(const QDate &Value) const override;
    QString FormatTimeLiteral(const QTime &Value) const override;
    QString FormatDateTimeLiteral(const QDateTime &Value) const override;
    // The text of a #date# or string constant (brackets skipped), else the base's reading.
    QString ParseDateLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseTimeLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    TvqQBServerVersionMSAccess FServerVersion = svMSJET4;
    bool FLoadQueriesWithParameters = false;
    bool FLoadLinkedTables = true;
    bool FBracketsInComplexJoinMandatory = false;
};

// Registers the MS Access provider class in the syntax-provider registry (once).
void RegisterMSAccessSyntaxProvider();
