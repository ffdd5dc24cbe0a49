// TvqBaseSQLContext: binds a syntax provider, a metadata provider and a metadata container, and offers
// the parse entry points, identifier checks and cached name lists of the current dialect.
#pragma once

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/common/vqUpdatablePersistent.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class TvqBaseParser;
class TvqBaseScanner;
class TvqBaseSyntaxProvider;
class TvqBaseMetadataProvider;
class TvqMetadataContainer;
class TvqNotificationEvent;
class TvqWayPointsList;
struct TvqParsePair;
struct TvqBuiltinSpellings;
class TastNode;
class TSQLSelectStatement;
class TSQLFromSource;
class TSQLExpressionItem;
class TSQLQualifiedNamesList;
class TvqMetadataFilter;
class TvqMetadataTable;
class TvqMetadataView;
class TvqMetadataProcedure;
class TvqMetadataSynonym;
class TvqMetadataFieldsList;
namespace dac {
class Connection;
}

// Threads: the parse entry points, the identifier check and the name lists may be used by several
// threads at once, each keeping its own trees. Setting the providers or the container, a change of
// dialect, and the six builder presets (each holds the text being written) belong to one thread at a
// time, with no parse running elsewhere.
class TvqBaseSQLContext : public TvqUpdatablePersistent, public TastContextBase
{
public:
    explicit TvqBaseSQLContext(TvqUpdatablePersistent *Parent = nullptr);
    ~TvqBaseSQLContext() override;

    TvqBaseSyntaxProvider *SyntaxProvider() const { return FSyntaxProvider; }
    // Inside an update bracket: moves the free/change subscriptions to Provider, then ProviderChanged.
    void SetSyntaxProvider(TvqBaseSyntaxProvider *Provider);
    TvqBaseMetadataProvider *MetadataProvider() const { return FMetadataProvider; }
    void SetMetadataProvider(TvqBaseMetadataProvider *Provider);
    TvqMetadataContainer *MetadataContainer() const { return FMetadataContainer; }
    void SetMetadataContainer(TvqMetadataContainer *Container);

    // From another context, in one bracket: syntax provider, metadata provider, the six presets.
    void Assign(const TPersistent *Source) override;

    // Fired once per change of dialect, at the end of the outermost update bracket.
    TvqNotificationEvent *SyntaxProviderChangeEvent() const { return FSyntaxProviderChangeEvent.get(); }
    // The dialect changed (another provider, or the provider's own settings): frees every cache of the
    // old dialect first, then tells every live node, then reports the change.
    void ProviderChanged();

    // Parse entry points; each uses a fresh scanner and parser of the provider. Without a provider all
    // raise "Syntax provider is not specified", except ParseQualifiedName and ParseIdentifier, which then
    // keep the text as one raw name. A statement nested past the parser's limit raises EvqSQLError.
    // Raises EvqSQLError "Invalid SELECT statement." at the first token no reading could take.
    //
    // These two are inline, so that a refusal is thrown in the caller's own frame with nothing of the
    // entry's left to clean up: the unwinder reads each frame between the throw and the handler twice,
    // and one frame more costs a refused statement about a fifth of its parse. They are templates only so
    // that their bodies are compiled where the caller uses the result, whose class is complete there.
    template <class TStatement = TSQLSelectStatement>
    [[gnu::always_inline]] std::unique_ptr<TStatement> ParseSelectStatement(const QString &Text)
    {
        static_assert(std::is_same_v<TStatement, TSQLSelectStatement>, "the statement's own class");
        EvqSQLError *refusal = nullptr;
        if (auto built = ReadSelectStatement(Text, refusal))
            return built;
        RaiseRefusal(refusal);
        return nullptr;
    }
    // Raises EvqSQLError "Invalid FROM object expression" at the error token.
    template <class TSource = TSQLFromSource>
    [[gnu::always_inline]] std::unique_ptr<TSource> ParseFromObject(const QString &Text)
    {
        static_assert(std::is_same_v<TSource, TSQLFromSource>, "the FROM object's own class");
        EvqSQLError *refusal = nullptr;
        if (auto built = ReadFromObject(Text, refusal))
            return built;
        RaiseRefusal(refusal);
        return nullptr;
    }
    // Null when the text is not an expression.
    std::unique_ptr<TSQLExpressionItem> ParseExpression(const QString &Text);
    // StrictConditions False for a criterion cell: the condition may omit its left operand, and
    // ConditionOperand tells whether the row's own expression is a condition. Null on failure.
    std::unique_ptr<TSQLExpressionItem>
    ParseSearchCondition(const QString &Text, bool StrictConditions = true, bool ConditionOperand = false);
    std::unique_ptr<TastNode> ParseSelectItem(const QString &Text);
    // Null on failure and for an empty text.
    std::unique_ptr<TSQLQualifiedName> ParseQualifiedName(const QString &Text);
    // Exactly one identifier token, no blanks or comments around it; null otherwise.
    std::unique_ptr<TastTokenIdentifier> ParseIdentifier(const QString &Text);

    // The text as an identifier; failing that quoted, failing that quoted with closing quotes doubled.
    std::unique_ptr<TastTokenIdentifier> MakeIdentifier(const QString &Text) override;
    // The text as a qualified name, else as one quoted part; null for an empty text.
    std::unique_ptr<TSQLQualifiedName> MakeQualifiedName(const QString &Text);
    // Whether Text is one valid unquoted identifier of the dialect (reserved words are not).
    bool IsValidIdentifier(const QString &Text) override;

    // A new FROM object: a copy of Name (when given) bound back to it, and an alias holding a copy of
    // Alias when given.
    std::unique_ptr<TSQLFromSource> NewFromObject(const TSQLQualifiedName *Name,
                                                  const TastTokenIdentifier *Alias);

    // Name without its rightmost part (and the schema too when the dialect has schemas); null when
    // nothing remains.
    std::unique_ptr<TSQLQualifiedName> GetNameQualifier(const TSQLQualifiedName *Name);
    std::unique_ptr<TastToken> GetFirstNamePart(const TSQLQualifiedName *Name);
    std::unique_ptr<TastToken> GetSecondNamePart(const TSQLQualifiedName *Name);

    // Function names of the dialect, cached until the dialect changes.
    // Name takes the spelling of Listed, the entry ListedAggregateEntry gave for it, when the caller has
    // one; else of the first entry it matches in the aggregate lists or the container's custom aggregates.
    void NormalizeAggregateName(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed = nullptr);
    void NormalizeFunctionName(TSQLQualifiedName &Name);
    bool IsAggregateFunction(const TSQLQualifiedName &Name);
    // The entry of the aggregate list, else of the extra aggregate list, that Name matches, or null: whether
    // IsAggregateFunction or IsExtraAggregateFunction holds, and the entry NormalizeAggregateName then gives
    // Name, in one lookup (the builders ask both of every call they read).
    const TSQLQualifiedName *ListedAggregateEntry(const TSQLQualifiedName &Name);
    bool IsExtraAggregateFunction(const TSQLQualifiedName &Name);
    bool IsAsteriskAggregateFunction(const TSQLQualifiedName &Name);
    bool IsOtherAggregateFunction(const TSQLQualifiedName &Name);
    bool IsBuiltinFunction(const TSQLQualifiedName &Name);
    // The first of the provider's built-in function names equal to Text in any case, or an empty text.
    QString BuiltinFunctionSpelling(const QString &Text);
    // Whether Text is among the provider's aggregate, extra aggregate or asterisk aggregate names,
    // compared without regard to letter case.
    bool IsListedAggregateName(const QString &Text);
    // Some qualified variant of Name (the name, then completed with the default database and schemas)
    // is among the container's custom aggregate functions.
    bool IsCustomAggregateFunction(const TSQLQualifiedName &Name);
    const QStringList &GetComparisonOperators();

    // The probe that tells whether an object can be read: the object name is parsed and written back
    // from quoted parts, so the text cannot carry anything but a name. Empty when it is not a name.
    QString ObjectExistsQuery(const QString &ObjectText);
    // Whether the probe opens; False without a metadata provider that runs SQL, for a text that is no
    // object name, and on any error.
    bool ObjectExists(dac::Connection *Connection, const QString &ObjectText);

    // Metadata loading through the syntax provider (which raises "Syntax provider is not specified"
    // when there is none, and the provider "Metadata provider is not specified").
    void LoadObjectFields(dac::Connection *Connection, const QString &SQL, TvqMetadataFieldsList *Fields);
    void LoadCustomAggregateFunctions(dac::Connection *Connection, TvqMetadataContainer *Container,
                                      const TSQLQualifiedName *Database);
    void LoadTableFields(dac::Connection *Connection, TvqMetadataTable *Table);
    void LoadViewFields(dac::Connection *Connection, TvqMetadataView *View);
    void LoadProcedureMetadata(dac::Connection *Connection, TvqMetadataProcedure *Procedure);
    void LoadSynonymFields(dac::Connection *Connection, TvqMetadataSynonym *Synonym);
    void LoadMetadataObjects(dac::Connection *Connection, TvqMetadataContainer *Container,
                             TvqMetadataFilter *Filter, const TSQLQualifiedName *Database);
    void LoadMetadataRelations(dac::Connection *Connection, TvqMetadataContainer *Container,
                               TvqMetadataFilter *Filter, const TSQLQualifiedName *Database);

    // Dialect questions of the tree.
    bool HasSyntaxProvider() const override { return FSyntaxProvider != nullptr; }
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override;
    TvqIdentCaseSensitivity GetIdentCaseSens() const override;
    QString GetQuoteBegin() const override;
    QString GetQuoteEnd() const override;
    QString GetNameSeparator() const override;
    bool SupportsSchemas() const override;
    bool SupportsMultipleDatabases() const override;
    bool HasMetadataContainer() const override { return FMetadataContainer != nullptr; }
    const TSQLQualifiedName *DefaultDatabaseName() const override;
    const TSQLIdentifiersCollection *DefaultSchemas() const override;

protected:
    void DoChanged() override;

private:
    enum TNameList {
        nlAggregates,
        nlExtraAggregates,
        nlAsteriskAggregates,
        nlOtherAggregates,
        nlBuiltins,
        nlCount
    };
    struct TParseSetup;

    TvqBaseSyntaxProvider &RequireProvider() const;
    // The parses of the two entries that refuse with an error: null and the error made, which the caller
    // owns, where the text does not parse.
    std::unique_ptr<TSQLSelectStatement> ReadSelectStatement(const QString &Text, EvqSQLError *&Refusal);
    std::unique_ptr<TSQLFromSource> ReadFromObject(const QString &Text, EvqSQLError *&Refusal);
    // The refusal taken over as the exception object itself.
    static EvqSQLError TakeRefusal(EvqSQLError *Refusal);
    [[gnu::always_inline]] static void RaiseRefusal(EvqSQLError *Refusal)
    {
        if (Refusal) [[unlikely]]
            throw TakeRefusal(Refusal);
    }
    // Runs one parse: recognise, require the end token, replay the first path with Build.
    template <class R>
    R RunParse(const QString &Text, const TParseSetup &Setup,
               void (TvqBaseParser::*Recognize)(TvqWayPointsList &), R (TvqBaseParser::*Build)());
    void FreeDialectCaches();
    // The list kept in Slot, made by Make when there is none.
    template <class T, class F> T &CachedList(std::unique_ptr<T> &Slot, F Make);
    TSQLQualifiedNamesList &NameList(TNameList Which);
    int IndexInList(TNameList Which, const TSQLQualifiedName &Name);
    // The container's spelling of a custom aggregate that some variant of Name matches, or null.
    const TSQLQualifiedName *FindCustomAggregate(const TSQLQualifiedName &Name);
    void DetachSyntaxProvider();
    void OnSyntaxProviderFreed(TObject *Sender);
    void OnMetadataProviderFreed(TObject *Sender);
    void OnProviderChanged(TObject *Sender);

    // A scanner and parser pair kept for the next parse: making and freeing them cost as much as
    // parsing a short statement. One pair per use (statements with blanks skipped, identifiers with
    // blanks kept, and the identifier check, which runs inside the other two as their identifier nodes
    // are made); a parse that finds its pair taken (a parse inside a parse, another thread) makes its
    // own. A slot is taken and filled by one atomic exchange, without FLock: a statement's parse takes
    // no lock. A pair notes the dialect generation it was made in; one of an older dialect is dropped
    // where it is met. FDialectGeneration only changes under FLock. A new pair is taken from those the
    // provider keeps before one is made, and the context's pairs go there when it goes.
    //
    // FLock is held only to put back answers and lists, never while the syntax provider is asked
    // anything: a provider may answer by choosing its dialect first and report the change, whose handler
    // frees these caches under the same lock.
    enum TParseSlotKind { pskStatements, pskIdentifiers, pskIdentifierCheck, pskCount };
    using TParsePair = TvqParsePair;
    class TParseLease;
    std::atomic<TParsePair *> FParseSlots[pskCount] = {};
    std::atomic<uint32_t> FDialectGeneration{0};
    // Whether a text reads as one plain identifier of the current dialect, as the check's parser answered:
    // every identifier node asks this, mostly for the same few names. A small table indexed by a cheap
    // hash of the text, a newer answer taking the place of an older one; guarded by FLock and emptied
    // with the other dialect caches.
    struct TIdentifierAnswer
    {
        QString Text;
        bool Readable = false;
    };
    std::vector<TIdentifierAnswer> FIdentifierAnswers;
    std::mutex FLock;
    // The provider's lists, made on first use (outside FLock, see above) and kept under it until the
    // dialect changes; parses on several threads read them.
    std::unique_ptr<QStringList> FComparisonOperators;
    // Built-in function names by their case-folded text, the provider's table: the writer asks for every
    // function it writes. Its epoch keys the threads' indexes of it (0 until it is taken), read without
    // the lock.
    std::unique_ptr<std::shared_ptr<const TvqBuiltinSpellings>> FBuiltinSpellings;
    std::atomic<uint64_t> FBuiltinSpellingsEpoch{0};
    // The three aggregate lists in one: the writer asks for every aggregate it writes.
    std::unique_ptr<QStringList> FAggregateNames;
    TvqBaseSyntaxProvider *FSyntaxProvider = nullptr;
    TvqBaseMetadataProvider *FMetadataProvider = nullptr;
    TvqMetadataContainer *FMetadataContainer = nullptr;
    std::unique_ptr<TSQLQualifiedNamesList> FNameLists[nlCount];
    bool FProviderChanged = false;
    std::unique_ptr<TvqNotificationEvent> FSyntaxProviderChangeEvent;
};
