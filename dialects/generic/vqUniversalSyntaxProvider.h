// TvqUniversalSyntaxProvider: the universal dialect (one broad SQL syntax) combined with a per-server
// strategy, the server descriptor, for what servers disagree on: identifier quotes and case rule,
// join nesting, CROSS JOIN, conditions as values, databases, schemas and catalog loading. The current
// descriptor is chosen by probing the connected server (AutoDetectServer) or is the preferred one.
#pragma once

#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

class TvqMetadataContainer;
class TvqMetadataFilter;
class TSQLQualifiedName;

class TvqUniversalSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqUniversalSyntaxProvider(TObject *Owner = nullptr);
    ~TvqUniversalSyntaxProvider() override;

    // The base settings (identifier case, DenyIntoClause, DetectServerVersion, AppendLimitsForFieldsQuery)
    // and, from another universal provider, BuiltinFunctionNames, AutoDetectServer and PreferredServer.
    // The current server is not copied: a copy chooses its own.
    void Assign(const TPersistent *Source) override;

    // Always the current descriptor's rule; assigning a different value only fires the change event.
    TvqIdentCaseSensitivity GetIdentCaseSens() const override;
    QString GetQuoteBegin() const override;
    QString GetQuoteEnd() const override;
    bool JoinsMustBeNested() const override;
    bool SupportsCrossJoin() const override;
    bool AllowsConditionsAsValues() const override;
    bool SupportsMultipleDatabases() const override;
    bool SupportsSchemas() const override;

    bool SupportsJoinSyntax() const override { return true; }
    bool SupportsObjectAsterisk() const override { return true; }
    bool SupportsUnions() const override { return true; }
    bool SupportsUnionBrackets() const override { return true; }
    bool SupportsDerivedTables() const override { return true; }
    bool SupportsUnionsInSubQueries() const override { return true; }
    bool SupportsUnionBracketsInSubQueries() const override { return true; }
    bool SupportsDerivedTablesInSubQueries() const override { return true; }
    bool OuterKeywordRequired() const override { return true; }
    bool InnerKeywordRequired() const override { return true; }
    bool AsKeywordRequiredInExpressionAlias() const override { return true; }
    bool ReservedFlagB() const override { return true; }
    bool ReservedFlagC() const override { return true; }
    bool ReservedFlagD() const override { return true; }
    bool SupportsPlusOuterJoin() const override { return false; }
    bool SupportsAsteriskOuterJoin() const override { return false; }
    bool SupportsCTE() const override { return false; }
    bool AsKeywordRequiredInObjectAlias() const override { return false; }

    // The names of BuiltinFunctionNames, in order.
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    // Union and Union All, then Except and Intersect.
    void GetUnionOperators(QStringList &Strings) const override;
    QString GetUpperFunctionName() const override { return QStringLiteral("upper"); }
    QString GetDescription() const override { return QStringLiteral("Universal Syntax"); }
    // The properties dialogs of a link, a datasource and a union sub-query (descendants included, as far
    // as the installed class-chain hook tells them); none for anything else.
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    // The model layer's answer to "which classes is this object", most derived first; without one only
    // the object's own class name is known.
    using TModelClassChain = QStringList (*)(TObject *Object);
    // Shared by the generic dialects' providers.
    static void SetModelClassChain(TModelClassChain Chain);
    // False for the character and binary types that take a length; True for every other name.
    bool IsSizelessType(const QString &TypeName) const override;

    const QStringList &BuiltinFunctionNames() const { return FBuiltinFunctionNames; }
    void SetBuiltinFunctionNames(const QStringList &Names);
    TvqUniversalSyntaxServerType PreferredServer() const { return FPreferred->ServerType(); }
    // The preferred descriptor becomes the one of Value; with AutoDetectServer off the current one
    // follows it at once. A value outside the known kinds raises and changes nothing.
    void SetPreferredServer(TvqUniversalSyntaxServerType Value);
    bool AutoDetectServer() const { return FAutoDetectServer; }
    void SetAutoDetectServer(bool Value);
    TvqUniversalSyntaxServerType CurrentServer() const { return FCurrent->ServerType(); }

    // The descriptor of the connected server: without a metadata provider that can run SQL the
    // preferred one; else the first exact answer asking the preferred, the current, then every known
    // descriptor once; else the unknown-server descriptor.
    const TvqServerDescriptor &DetectServer(TvqBaseMetadataProvider *MetadataProvider,
                                            dac::Connection *Connection);
    // Raises "TvqUniversalSyntaxProvider.FindServerDescriptorByServerType: unknown server type".
    const TvqServerDescriptor &FindServerDescriptorByServerType(int ServerType) const;

    // Catalog operations: the current descriptor (chosen anew for the databases list and the objects),
    // then the metadata provider when the descriptor does not handle the request. Raises "Metadata
    // provider is not specified" when the context has none.
    void GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                          QStringList &List) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    // The descriptor's current database; else the base answer (which raises when the server has no
    // databases).
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                              dac::Connection *Connection) override;
    void GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               QStringList &Names) override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    void ChooseCurrent(TvqBaseSQLContext *Context, dac::Connection *Connection);

    QStringList FBuiltinFunctionNames;
    bool FAutoDetectServer = true;
    // Descriptors are stateless and shared; these point at the ones of the chosen kinds.
    const TvqServerDescriptor *FCurrent;
    const TvqServerDescriptor *FPreferred;
};

// Registers the universal provider class first in the syntax-provider registry (once).
void RegisterUniversalSyntaxProvider();
