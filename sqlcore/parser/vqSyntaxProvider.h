// TvqBaseSyntaxProvider: the dialect interface. Every SQL dialect subclasses it; the base answers each
// question the way a plain SQL dialect would.
#pragma once

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/common/vqObject.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TastClass;
class TvqBaseParser;
class TvqBaseScanner;
class TvqBaseSQLContext;
class TvqIdleParsePairs;
class TvqBaseMetadataProvider;
class TvqNotificationEvent;
class TSQLBuilder;
class TSQLExpressionItem;
class TSQLGroupByList;
class TSQLSubQuerySelectExpression;
class TSQLSubSelectStatement;
class TSQLQualifiedName;
class TvqMetadataContainer;
class TvqMetadataFilter;
class TvqMetadataObject;
class TvqMetadataTable;
class TvqMetadataView;
class TvqMetadataProcedure;
class TvqMetadataSynonym;
class TvqMetadataFieldsList;
namespace dac {
class Connection;
}

// A dialect's built-in function names by their case-folded text, each with the first spelling listed of
// it; never changed once made.
struct TvqBuiltinSpellings
{
    QHash<QString, QString> Table;
    // Tells this table from every other one made in the process (never 0), for indexes made from it.
    uint64_t Epoch = 0;
};

// The images the builder shows for a set operator; the widget layer maps them to bitmaps.
enum class TvqUnionOperatorImage { None, Union, UnionAll, Except, ExceptAll, Intersect, IntersectAll };

class TvqBaseSyntaxProvider : public TPersistent
{
public:
    // Owner is not used by the core; dialect objects made for a form keep it for the form's sake.
    explicit TvqBaseSyntaxProvider(TObject *Owner = nullptr);
    ~TvqBaseSyntaxProvider() override;
    // Fires the free event while the provider is whole, so that contexts detach.
    void BeforeDestruction() override;

    // For another provider: identifier case, DenyIntoClause, DetectServerVersion, AppendLimitsForFieldsQuery.
    void Assign(const TPersistent *Source) override;

    // A new scanner / parser of the dialect, after InitScanner / InitParser; the caller owns it.
    std::unique_ptr<TvqBaseScanner> CreateScanner();
    std::unique_ptr<TvqBaseParser> CreateParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

    // Raises Exception "Extender for "TSomeClass" already registered!" for a node class that has one.
    void RegisterExtender(const TastClass &NodeClass, const TastClass &ExtenderClass);
    // The extender of exactly NodeClass; with Inherited, else that of the nearest ancestor (the earlier
    // entry on equal distance); null when none.
    virtual const TastClass *FindExtenderClass(const TastClass &NodeClass, bool Inherited) const;

    // Fires the change event; setters of dialect properties that change behaviour call it.
    void Changed();
    // The scanner and parser pairs that contexts of the dialect no longer need (see vqParsePairs.h);
    // emptied by Changed, before the event fires.
    TvqIdleParsePairs &IdleParsePairs() const { return *FIdleParsePairs; }
    TvqNotificationEvent *ChangeEvent() const { return FChangeEvent.get(); }
    TvqNotificationEvent *FreeEvent() const { return FFreeEvent.get(); }

    bool IsIdentCaseSensitive() const;
    bool IsIdentUpperCase() const;
    virtual TvqIdentCaseSensitivity GetIdentCaseSens() const { return FIdentCaseSens; }
    virtual void SetIdentCaseSens(TvqIdentCaseSensitivity Value);
    virtual QString GetQuoteBegin() const { return QStringLiteral("\""); }
    virtual QString GetQuoteEnd() const { return QStringLiteral("\""); }

    // By the upper-cased operator text; MINUS shows the EXCEPT image.
    static TvqUnionOperatorImage GetUnionOperatorBitmap(const QString &Text);

    // Name lists.
    virtual void GetAsteriskAggregateFunctions(QStringList &Names) const;
    virtual void GetExtraAggregateFunctions(QStringList &Names) const;
    virtual void GetAggregateFunctions(QStringList &Names) const;
    virtual void GetOtherAggregateFunctions(QStringList &Names) const;
    virtual void GetBuiltinFunctionNames(QStringList &Names) const;
    // GetBuiltinFunctionNames by case-folded text, made once for the dialect's settings and shared by all
    // its contexts (a context made for each statement made it again each time); any thread. The dialect
    // is asked outside the lock: it may choose itself as it answers and report the change.
    std::shared_ptr<const TvqBuiltinSpellings> BuiltinSpellings() const;
    virtual void GetComparisonOperators(QStringList &Strings) const;
    virtual void GetUnionOperators(QStringList &Strings) const;

    // Index of the field that ColumnName names: the first field whose name is the same name; else, for
    // a one-part column name, the first field whose alternate name matches; else -1.
    virtual int FindFieldIndex(TvqBaseSQLContext *Context, const TSQLQualifiedName *ColumnName,
                               const TvqMetadataFieldsList *Fields) const;
    // How many leading parts of a column reference name the object ObjectName, or -1. Tried as written,
    // then after the container's default database, then after it and each default schema.
    virtual int MatchObjectName(TvqBaseSQLContext *Context, const TSQLQualifiedName *Reference,
                                const TSQLQualifiedName *ObjectName) const;

    virtual void ReservedHookA(void *Value) { Q_UNUSED(Value); }
    virtual bool IsIdentifierAcceptable(const QString &Text) const;

    // Capabilities.
    virtual bool SupportsJoinSyntax() const { return true; }
    virtual bool JoinsMustBeNested() const { return false; }
    virtual bool GetBracketsInComplexJoinMandatory() const { return false; }
    virtual bool SupportsPlusOuterJoin() const { return false; }
    virtual bool SupportsAsteriskOuterJoin() const { return false; }
    virtual bool SupportsCrossJoin() const { return true; }
    virtual bool ReservedFlagA() const { return true; }
    virtual bool SupportsRightOuterJoin() const { return true; }
    virtual bool SupportsFullOuterJoin() const { return true; }
    virtual bool AllowsConditionsAsValues() const { return false; }
    virtual bool SupportsObjectAsterisk() const { return true; }
    virtual bool AllowsOrderByAlias() const { return true; }
    virtual bool ReservedFlagB() const { return true; }
    virtual bool ReservedFlagC() const { return false; }
    virtual bool ReservedFlagD() const { return false; }
    virtual bool SupportsUnions() const { return true; }
    virtual bool SupportsUnionBrackets() const { return true; }
    virtual bool SupportsDerivedTables() const { return true; }
    virtual bool SupportsCTE() const { return false; }
    virtual bool CTEColumnListRequired() const { return false; }
    virtual bool SupportsRecursiveCTE() const { return true; }
    virtual bool SupportsNullsOrdering() const { return false; }
    virtual bool SupportsGroupByAsterisk() const { return false; }
    // Whether the order of List's items is part of what it says (a ROLLUP list gives a subtotal for
    // each leading run of them), so that it is written back as read; the base answers for a list
    // written as Rollup(...).
    virtual bool GroupByOrderMatters(const TSQLGroupByList &List) const;
    virtual bool SupportsUnionsInSubQueries() const { return true; }
    virtual bool SupportsUnionBracketsInSubQueries() const { return true; }
    virtual bool SupportsDerivedTablesInSubQueries() const { return true; }
    virtual bool ReservedFlagE() const { return false; }
    virtual bool SupportsMultipleDatabases() const { return true; }
    virtual bool SupportsSchemas() const { return true; }
    virtual bool ProcedureNeedsParentheses() const { return true; }
    virtual bool OuterKeywordRequired() const { return false; }
    virtual bool InnerKeywordRequired() const { return true; }
    virtual bool AsKeywordRequiredInExpressionAlias() const { return false; }
    virtual bool AsKeywordRequiredInObjectAlias() const { return false; }
    virtual bool FromClauseRequired() const { return false; }
    virtual QString GetNameSeparator() const { return QStringLiteral("."); }
    virtual bool IsSystemNaming() const { return false; }
    // Whether a column can be qualified by a name with an empty part (db..t.c).
    virtual bool ColumnQualifierHoldsEmptyParts() const { return true; }
    // Whether it can also open with one (.s.t.c, ..t.c).
    virtual bool ColumnQualifierOpensWithEmptyPart() const { return true; }
    virtual QString GetDummySubQuery() const { return QStringLiteral("(SELECT NULL)"); }
    virtual QString GetUpperFunctionName() const { return QStringLiteral("upper"); }
    // The registry key of the dialect's query-properties dialog for a model object (the widget layer
    // holds the dialogs); empty: no dialog.
    virtual QString GetPropertiesFormClass(TObject *ModelObject) const
    {
        Q_UNUSED(ModelObject);
        return QString();
    }
    // The class name of the dialect.
    virtual QString GetDescription() const;

    // 0 not this server, 1 compatible, 2 exact, 3 cannot tell.
    virtual int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                         dac::Connection *Connection);

    // Fields queries. The object name must already be SQL text built from quoted name parts; the
    // template is filled by substitution of {0}/%0:s (field list, "*" when empty) and {1}/%1:s, so
    // nothing in the values is read as a format.
    virtual QString GetQueryToLoadFields(const QString &FieldList, const QString &ObjectName) const;
    virtual QString GetQueryToLoadTableFields(const QString &FieldList, const QString &ObjectName) const;
    virtual QString GetQueryToLoadViewFields(const QString &FieldList, const QString &ObjectName) const;
    virtual QString GetQueryToLoadProcedureFields(const QString &FieldList, const QString &ProcedureName,
                                                  const QString &Arguments) const;
    virtual QString GetQueryToLoadSynonymFields(const QString &FieldList, const QString &ObjectName) const;
    void SetDefaultQueryToLoadFieldsTemplate(const QString &Text) { FDefaultFieldsTemplate = Text; }
    QString QueryToLoadFieldsTemplate() const;
    void SetQueryToLoadFieldsTemplate(const QString &Value);
    // Stored only when a user template is set.
    bool IsQueryToLoadFieldsTemplateStored() const { return !FUserFieldsTemplate.isEmpty(); }

    // Metadata loading. Each takes the context whose metadata provider does the work and raises
    // "Metadata provider is not specified" when it has none.
    virtual void GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                  QStringList &Names);
    virtual void GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection, QStringList &Names,
                                const QStringList &Database);
    virtual void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                     TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                     const TSQLQualifiedName *Database);
    virtual void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                       TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                       const TSQLQualifiedName *Database);
    virtual void LoadCustomAggregateFunctions(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataContainer *Container,
                                              const TSQLQualifiedName *Database);
    // Fields of an object not loaded yet: with a provider that runs SQL the list is cleared, then the
    // dialect's hook and the provider's loader each add what they can (their errors are swallowed);
    // otherwise the provider's own loader does all.
    virtual void LoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                 TvqMetadataTable *Table);
    virtual void LoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                TvqMetadataView *View);
    virtual void LoadProcedureMetadata(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                       TvqMetadataProcedure *Procedure);
    virtual void LoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                   TvqMetadataSynonym *Synonym);
    virtual void LoadObjectFields(TvqBaseSQLContext *Context, dac::Connection *Connection, const QString &SQL,
                                  TvqMetadataFieldsList *Fields);
    virtual void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                   TvqMetadataObject *Object);
    virtual void DoLoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                   TvqMetadataTable *Table);
    virtual void DoLoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                  TvqMetadataView *View);
    virtual void DoLoadProcedureParameters(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                           TvqMetadataProcedure *Procedure);
    virtual void DoLoadProcedureFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                       TvqMetadataProcedure *Procedure);
    virtual void DoLoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                     TvqMetadataSynonym *Synonym);
    // Raises "The server doesn't support queries with objects from different databases." unless
    // SupportsMultipleDatabases; else the metadata provider's answer (null for none).
    virtual std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                      dac::Connection *Connection);
    // Raises "The server doesn't support schemas." unless SupportsSchemas.
    virtual void GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                       QStringList &Names);
    virtual QString GetPublicSynonymSchema() const { return QString(); }
    // Tree rewrites for dialects that page a query (their TransformQueryLimits).
    // Every expression item gets a unique alias (its own, a one-part column's name, else "Column", with
    // 1, 2, ... appended while the upper-cased name is taken); t.* and * items become one aliased column
    // item per field of their bound sources (* takes every source, nested join groups flattened).
    static void ExpandSelectList(TSQLSubQuerySelectExpression *SelectExpression);
    // A new statement selecting * from Statement as the derived table "q". The ORDER BY moves out (the
    // statement's own, or that of its one SELECT block) and its columns are re-bound to the derived
    // table.
    static std::unique_ptr<TSQLSubSelectStatement>
    WrapInSubQuery(std::unique_ptr<TSQLSubSelectStatement> Statement);

    // Whether the statement carries an offset/count the dialect can read; the base reads none.
    virtual bool GetQueryLimits(TastNode *Statement, TastNode *&Offset, TastNode *&Count) const;
    // Raises "This syntax does not support TransformQueryLimits" in the base.
    virtual void TransformQueryLimits(TastNode *Statement, TastNode *Offset, TastNode *Count);

    virtual QString WrapTableFunctionCall(const QString &Text) const { return Text; }
    virtual void WriteTableFunctionBegin(TSQLBuilder *Builder) const { Q_UNUSED(Builder); }
    virtual void WriteTableFunctionEnd(TSQLBuilder *Builder) const { Q_UNUSED(Builder); }
    virtual bool IsDecimalType(const QString &TypeName) const;
    virtual bool IsSizelessType(const QString &TypeName) const;

    // Server version detection.
    bool GetDetectServerVersion() const { return FDetectServerVersion && CanDetectServerVersion(); }
    virtual void SetDetectServerVersion(bool Value)
    {
        FDetectServerVersion = Value && CanDetectServerVersion();
    }
    virtual bool CanDetectServerVersion() const { return false; }
    virtual void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection);
    bool IsDetectServerVersionStored() const { return !CanDetectServerVersion(); }
    bool IsServerVersionStored() const { return !(CanDetectServerVersion() && GetDetectServerVersion()); }

    bool DenyIntoClause() const { return FDenyIntoClause; }
    void SetDenyIntoClause(bool Value) { FDenyIntoClause = Value; }
    bool AppendLimitsForFieldsQuery() const { return FAppendLimitsForFieldsQuery; }
    void SetAppendLimitsForFieldsQuery(bool Value) { FAppendLimitsForFieldsQuery = Value; }

    virtual bool SupportsResultOffset() const { return false; }
    virtual bool SupportsResultCount() const { return false; }

    // The text of a constant written as a cast: brackets around the expression and around the operand
    // are stripped; the expression must be a CAST to a standard type of the one-part name TypeName
    // (ignoring case) of exactly one string token; the result is that string unquoted, else "". With
    // TypeMayBeName a type written as an unquoted one-part name counts too.
    static QString ReadCastLiteral(const TSQLExpressionItem *Expression, const QString &TypeName,
                                   bool TypeMayBeName = false);
    // Whether the dialect reads DATE, TIME and TIMESTAMP as type names rather than keywords, so that the
    // literals written as casts to them read back as names.
    virtual bool DateTypesAreNames() const { return false; }

    // Literals written as casts.
    virtual QString ParseDateLiteral(const TSQLExpressionItem *Expression) const;
    virtual QString ParseTimeLiteral(const TSQLExpressionItem *Expression) const;
    virtual QString ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const;
    virtual QString FormatDateLiteral(const QDate &Value) const;
    virtual QString FormatTimeLiteral(const QTime &Value) const;
    virtual QString FormatDateTimeLiteral(const QDateTime &Value) const;

protected:
    // The dialect's scanner and parser classes.
    virtual std::unique_ptr<TvqBaseScanner> NewScanner() const = 0;
    virtual std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                                     TvqBaseSQLContext *Context) const = 0;
    virtual void InitScanner(TvqBaseScanner &Scanner) { Q_UNUSED(Scanner); }
    // Dialects store their server version or operator list in the parser here.
    virtual void InitParser(TvqBaseParser &Parser) { Q_UNUSED(Parser); }

private:
    struct TExtenderEntry
    {
        const TastClass *NodeClass;
        const TastClass *ExtenderClass;
    };
    std::vector<TExtenderEntry> FExtenders;
    TvqIdentCaseSensitivity FIdentCaseSens = icsSensitiveUpperCase;
    std::unique_ptr<TvqNotificationEvent> FChangeEvent;
    std::unique_ptr<TvqNotificationEvent> FFreeEvent;
    std::unique_ptr<TvqIdleParsePairs> FIdleParsePairs;
    // BuiltinSpellings' table, and the count of changes that a table made meanwhile must not miss.
    mutable std::mutex FSharedListsLock;
    mutable std::shared_ptr<const TvqBuiltinSpellings> FBuiltinSpellings;
    mutable uint64_t FSharedListsGeneration = 0;
    QString FDefaultFieldsTemplate;
    QString FUserFieldsTemplate;
    bool FDetectServerVersion = false;
    bool FDenyIntoClause = false;
    bool FAppendLimitsForFieldsQuery = true;
    bool FFreeNotified = false;
};
