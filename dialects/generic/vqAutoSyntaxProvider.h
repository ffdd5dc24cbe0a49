// TvqAutoSyntaxProvider: a syntax provider without a dialect of its own. It stands in for the provider
// of whatever server the builder is connected to: it asks every registered provider class whether it
// recognises the server, keeps an instance of the best match (its inner provider) and passes every
// dialect operation to it. Until then it passes them to a universal provider of its own.
//
// The choice is made as soon as the provider is given a metadata provider whose connection is open
// (SetMetadataProvider) or that connection opens, at the latest at the first catalog operation. It is
// made again when the connection reopens, and at the next catalog operation after the connection was
// closed or another connection object took its place. A fallback to the universal provider because
// no class recognised the server stays like any other choice; one because a probe failed (raised, or
// the connection was down) is tried again at the next catalog operation, so a connection error does
// not fix the dialect for good.
//
// Only those operations probe the server: the dialect questions (all const) answer with the current
// choice, so asking them under a lock (a parse context asks while it holds its own) never runs a probe,
// nor the change notification that follows a choice.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QString>
#include <memory>

class TvqUniversalSyntaxProvider;
class TvqSyntaxProvidersList;

class TvqAutoSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqAutoSyntaxProvider(TObject *Owner = nullptr);
    ~TvqAutoSyntaxProvider() override;

    // The base settings only (identifier case, DenyIntoClause, DetectServerVersion,
    // AppendLimitsForFieldsQuery).
    void Assign(const TPersistent *Source) override;

    // The provider every operation goes to: the chosen one, else this provider's own universal one.
    TvqBaseSyntaxProvider *GetInnerProvider() const;
    bool IsInnerProviderResolved() const { return FResolved; }
    // Whether the choice fell back to a universal provider for an unknown server.
    bool IsFallback() const { return FResolved && FFallback; }

    // The metadata provider whose connection decides the dialect (not owned; dropped when it is freed).
    void SetMetadataProvider(TvqBaseMetadataProvider *MetadataProvider);
    TvqBaseMetadataProvider *MetadataProvider() const { return FMetadataProvider; }
    // The provider classes asked (not owned); null: the global registry.
    void SetProvidersList(const TvqSyntaxProvidersList *List) { FProviders = List; }
    // Makes the choice stale; the next catalog operation chooses again (the application calls it after
    // it changed the connection in a way the provider cannot see).
    void Unresolve();

    // Dialect operations, all passed to GetInnerProvider.
    const TastClass *FindExtenderClass(const TastClass &NodeClass, bool Inherited) const override;
    TvqIdentCaseSensitivity GetIdentCaseSens() const override;
    void SetIdentCaseSens(TvqIdentCaseSensitivity Value) override;
    QString GetQuoteBegin() const override;
    QString GetQuoteEnd() const override;
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetOtherAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;
    void GetUnionOperators(QStringList &Strings) const override;
    int FindFieldIndex(TvqBaseSQLContext *Context, const TSQLQualifiedName *ColumnName,
                       const TvqMetadataFieldsList *Fields) const override;
    int MatchObjectName(TvqBaseSQLContext *Context, const TSQLQualifiedName *Reference,
                        const TSQLQualifiedName *ObjectName) const override;
    void ReservedHookA(void *Value) override;
    bool IsIdentifierAcceptable(const QString &Text) const override;
    bool SupportsJoinSyntax() const override;
    bool JoinsMustBeNested() const override;
    bool GetBracketsInComplexJoinMandatory() const override;
    bool SupportsPlusOuterJoin() const override;
    bool SupportsAsteriskOuterJoin() const override;
    bool SupportsCrossJoin() const override;
    bool ReservedFlagA() const override;
    bool SupportsRightOuterJoin() const override;
    bool SupportsFullOuterJoin() const override;
    bool AllowsConditionsAsValues() const override;
    bool SupportsObjectAsterisk() const override;
    bool AllowsOrderByAlias() const override;
    bool ReservedFlagB() const override;
    bool ReservedFlagC() const override;
    bool ReservedFlagD() const override;
    bool SupportsUnions() const override;
    bool SupportsUnionBrackets() const override;
    bool SupportsDerivedTables() const override;
    bool SupportsCTE() const override;
    bool CTEColumnListRequired() const override;
    bool SupportsRecursiveCTE() const override;
    bool SupportsNullsOrdering() const override;
    bool SupportsGroupByAsterisk() const override;
    bool GroupByOrderMatters(const TSQLGroupByList &List) const override;
    bool SupportsUnionsInSubQueries() const override;
    bool SupportsUnionBracketsInSubQueries() const override;
    bool SupportsDerivedTablesInSubQueries() const override;
    bool ReservedFlagE() const override;
    bool SupportsMultipleDatabases() const override;
    bool SupportsSchemas() const override;
    bool ProcedureNeedsParentheses() const override;
    bool OuterKeywordRequired() const override;
    bool InnerKeywordRequired() const override;
    bool AsKeywordRequiredInExpressionAlias() const override;
    bool AsKeywordRequiredInObjectAlias() const override;
    bool FromClauseRequired() const override;
    QString GetNameSeparator() const override;
    bool IsSystemNaming() const override;
    bool ColumnQualifierHoldsEmptyParts() const override;
    bool ColumnQualifierOpensWithEmptyPart() const override;
    QString GetDummySubQuery() const override;
    QString GetUpperFunctionName() const override;
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override;
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    // The fields queries carry this provider's AppendLimitsForFieldsQuery to the inner provider first.
    QString GetQueryToLoadFields(const QString &FieldList, const QString &ObjectName) const override;
    QString GetQueryToLoadTableFields(const QString &FieldList, const QString &ObjectName) const override;
    QString GetQueryToLoadViewFields(const QString &FieldList, const QString &ObjectName) const override;
    QString GetQueryToLoadProcedureFields(const QString &FieldList, const QString &ProcedureName,
                                          const QString &Arguments) const override;
    QString GetQueryToLoadSynonymFields(const QString &FieldList, const QString &ObjectName) const override;

    // Catalog operations: the choice is made (or retried after a fallback) first.
    void GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                          QStringList &Names) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    void LoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                         TvqMetadataTable *Table) override;
    void LoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                        TvqMetadataView *View) override;
    void LoadProcedureMetadata(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataProcedure *Procedure) override;
    void LoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataSynonym *Synonym) override;
    void LoadObjectFields(TvqBaseSQLContext *Context, dac::Connection *Connection, const QString &SQL,
                          TvqMetadataFieldsList *Fields) override;
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;
    void DoLoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataTable *Table) override;
    void DoLoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                          TvqMetadataView *View) override;
    void DoLoadProcedureParameters(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                   TvqMetadataProcedure *Procedure) override;
    void DoLoadProcedureFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataProcedure *Procedure) override;
    void DoLoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataSynonym *Synonym) override;
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                              dac::Connection *Connection) override;
    void GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               QStringList &Names) override;
    // Before the choice the base answers (the metadata provider lists the schemas; no user aggregates);
    // after it the inner provider's. Neither makes the choice.
    void GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection, QStringList &Names,
                        const QStringList &Database) override;
    void LoadCustomAggregateFunctions(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                      TvqMetadataContainer *Container,
                                      const TSQLQualifiedName *Database) override;

    QString GetPublicSynonymSchema() const override;
    bool GetQueryLimits(TastNode *Statement, TastNode *&Offset, TastNode *&Count) const override;
    void TransformQueryLimits(TastNode *Statement, TastNode *Offset, TastNode *Count) override;
    QString WrapTableFunctionCall(const QString &Text) const override;
    void WriteTableFunctionBegin(TSQLBuilder *Builder) const override;
    void WriteTableFunctionEnd(TSQLBuilder *Builder) const override;
    bool IsDecimalType(const QString &TypeName) const override;
    bool IsSizelessType(const QString &TypeName) const override;
    void SetDetectServerVersion(bool Value) override;
    bool CanDetectServerVersion() const override;
    void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection) override;
    bool SupportsResultOffset() const override;
    bool SupportsResultCount() const override;
    QString ParseDateLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseTimeLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const override;
    QString FormatDateLiteral(const QDate &Value) const override;
    QString FormatTimeLiteral(const QTime &Value) const override;
    QString FormatDateTimeLiteral(const QDateTime &Value) const override;

protected:
    // The inner dialect's scanner and parser, prepared by the inner provider.
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    // Whether the choice is to be made (again) for MetadataProvider's connection.
    bool NeedsChoice(TvqBaseMetadataProvider *MetadataProvider) const;
    // Chooses when the metadata provider's connection is open, on its thread, and a choice is needed.
    void ChooseOnOpenConnection();
    // A catalog operation: adopts the context's metadata provider when none is set, and chooses when
    // a choice is needed.
    TvqBaseSyntaxProvider *ResolveForCatalog(TvqBaseSQLContext *Context, dac::Connection *Connection);
    void ResolveInnerProvider(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection);
    void SetInner(std::unique_ptr<TvqBaseSyntaxProvider> Inner, bool Fallback);
    void OnInnerChanged(TObject *Sender);
    void OnMetadataProviderFreed(TObject *Sender);

    std::unique_ptr<TvqUniversalSyntaxProvider> FOwnUniversal;
    // One provider chooses on one thread at a time.
    std::unique_ptr<TvqBaseSyntaxProvider> FInner;
    bool FResolved = false;
    bool FFallback = false;
    bool FResolving = false;
    // The fallback came from a probe that failed: the next catalog operation tries again.
    bool FRetryFallback = false;
    const TvqSyntaxProvidersList *FProviders = nullptr;
    // The connection the choice was made on.
    dac::Connection *FResolvedConnection = nullptr;
    // Set by the connection events and Unresolve: the connection went down or came up since the choice.
    bool FStale = false;
    TvqBaseMetadataProvider *FMetadataProvider = nullptr;
    std::shared_ptr<TvqAutoSyntaxProvider *> FAlive;
};
