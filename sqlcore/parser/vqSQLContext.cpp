#include "sqlcore/parser/vqSQLContext.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqParsePairs.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QHash>

namespace {

// A scanner that read more tokens than this gives them back as its parse ends, and its parser the decisions
// read; the pair is kept.
constexpr int kMaxKeptTokens = 8192;

// Places for remembered identifier answers (a power of two), in pairs.
constexpr std::size_t kIdentifierAnswerSlots = 512;
// A context's own table starts with this many places and doubles, up to kIdentifierAnswerSlots, rather than
// lose an answer: a builder made for each statement asks about a few names, and the full table cost more
// to make and free than the answers it kept.
constexpr std::size_t kFirstIdentifierAnswerSlots = 32;

// FNV-1a over the UTF-16 units: short names hash in a few cycles.
std::size_t IdentifierSlot(const QString &Text)
{
    uint32_t h = 2166136261u;
    const QChar *d = Text.constData();
    for (qsizetype i = 0, n = Text.size(); i < n; ++i) {
        h ^= d[i].unicode();
        h *= 16777619u;
    }
    return ((h ^ (h >> 15)) & (kIdentifierAnswerSlots / 2 - 1)) * 2;
}

// Doubles a context's identifier answer places (in pairs, by IdentifierSlot), each answer going to the pair
// of its text in the larger table, the newer of a pair still first. A pair splits in two, so none overflows.
template <class TAnswers> void GrowIdentifierAnswers(TAnswers &Answers)
{
    TAnswers grown(Answers.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (auto &answer : Answers) {
        if (answer.Text.isNull())
            continue;
        const std::size_t place = IdentifierSlot(answer.Text) & mask;
        grown[grown[place].Text.isNull() ? place : place + 1] = std::move(answer);
    }
    Answers.swap(grown);
}

// The identifier answers one thread found last, in one place per hash, filed under the extender epoch of
// the context that gave them: that number is new with every context and with every change of its
// dialect, so answers of another context or of an earlier dialect never match. Most questions are
// answered here, without the lock of the context's shared table.
struct TThreadIdentifierAnswer
{
    uint64_t Epoch = 0;
    QString Text;
    bool Readable = false;
};
thread_local TThreadIdentifierAnswer GThreadIdentifierAnswers[kIdentifierAnswerSlots / 2];

// Text folded to lower case into Buffer (Size units) when it is ASCII, as a view of Buffer; a null view
// when it holds a unit beyond ASCII or is longer than Size. Names of ASCII letters are looked up this way
// without a case-folding call and the string it makes.
constexpr qsizetype kFoldedName = 64;
QStringView FoldAscii(const QString &Text, char16_t *Buffer)
{
    const qsizetype Length = Text.size();
    if (Length > kFoldedName)
        return QStringView();
    const QChar *In = Text.constData();
    for (qsizetype I = 0; I < Length; ++I) {
        const char16_t C = In[I].unicode();
        if (C >= 0x80)
            return QStringView();
        Buffer[I] = C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
    }
    return QStringView(Buffer, Length);
}

// A unit of ASCII in lower case.
char16_t FoldedUnit(char16_t C)
{
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// FNV-1a over the units of a name folded to lower case, taken one by one as they are folded.
constexpr uint32_t kFoldedHashBasis = 2166136261u;
uint32_t AddFoldedUnit(uint32_t Hash, char16_t Unit)
{
    return (Hash ^ Unit) * 16777619u;
}
uint32_t FinishFoldedHash(uint32_t Hash)
{
    return Hash ^ (Hash >> 15);
}

// The places of a function-name list's entries by their text in lower case, made by one thread for one
// context and dialect (its extender epoch). Complete when every entry is ASCII: a text beyond
// ASCII can match an ASCII one in another case (the Kelvin sign a k), so other lists are searched entry by
// entry. Two per list kind, the one used last first, for a thread that works with two contexts in turn.
// The builders ask for every function call they read, two to four times: an open table of its own answers
// from the folded units in place, without making a string of them or a general hash.
struct TNameListIndex
{
    struct TSlot
    {
        uint32_t Hash = 0;
        // -1: a free slot.
        int Place = -1;
        QString Key;
    };
    uint64_t Epoch = 0;
    bool Complete = false;
    // A power of two, at least twice the entries, so that a probe meets a free slot soon.
    std::vector<TSlot> Slots;

    // Made anew for ForEpoch from Count texts, TextOf (I) the I-th; complete unless one is beyond ASCII
    // (or too long to fold), where the making stops.
    template <class TTextOf> void Make(uint64_t ForEpoch, int Count, const TTextOf &TextOf)
    {
        Epoch = ForEpoch;
        std::size_t Size = 8;
        while (Size < 2 * static_cast<std::size_t>(Count))
            Size *= 2;
        Slots.assign(Size, TSlot());
        Complete = true;
        char16_t Folded[kFoldedName];
        for (int I = 0; I < Count && Complete; ++I) {
            const QStringView Key = FoldAscii(TextOf(I), Folded);
            if (Key.isNull())
                Complete = false;
            else
                Add(Key, I);
        }
    }
    // The first entry of a text keeps its place. Key is folded already.
    void Add(QStringView Key, int Place)
    {
        uint32_t Hash = kFoldedHashBasis;
        for (const QChar C : Key)
            Hash = AddFoldedUnit(Hash, C.unicode());
        Hash = FinishFoldedHash(Hash);
        const std::size_t Mask = Slots.size() - 1;
        std::size_t I = Hash & Mask;
        while (Slots[I].Place >= 0) {
            if (Slots[I].Hash == Hash && QStringView(Slots[I].Key) == Key)
                return;
            I = (I + 1) & Mask;
        }
        Slots[I] = {Hash, Place, Key.toString()};
    }
    // The place of Text's entry, -1 for none, or kNotIndexed for a text beyond ASCII or longer than any
    // entry indexed. Text is folded, hashed and compared unit by unit, without a folded copy.
    static constexpr int kNotIndexed = -2;
    int Find(const QString &Text) const
    {
        const qsizetype Length = Text.size();
        if (Length > kFoldedName)
            return kNotIndexed;
        const QChar *In = Text.constData();
        uint32_t Hash = kFoldedHashBasis;
        for (qsizetype I = 0; I < Length; ++I) {
            const char16_t C = In[I].unicode();
            if (C >= 0x80)
                return kNotIndexed;
            Hash = AddFoldedUnit(Hash, FoldedUnit(C));
        }
        Hash = FinishFoldedHash(Hash);
        const std::size_t Mask = Slots.size() - 1;
        for (std::size_t I = Hash & Mask;; I = (I + 1) & Mask) {
            const TSlot &Slot = Slots[I];
            if (Slot.Place < 0)
                return -1;
            if (Slot.Hash == Hash && Slot.Key.size() == Length) {
                const QChar *Key = Slot.Key.constData();
                qsizetype J = 0;
                while (J < Length && Key[J].unicode() == FoldedUnit(In[J].unicode()))
                    ++J;
                if (J == Length)
                    return Slot.Place;
            }
        }
    }
};
constexpr int kNameListKinds = 5;
thread_local TNameListIndex GNameListIndexes[kNameListKinds][2];
// The aggregate list's entries, then the extra aggregate list's, in one index (an extra entry's place is
// past the aggregate entries): a call's name is looked up once for both lists. The same two per thread.
struct TAggregatesIndex : TNameListIndex
{
    int AggregateCount = 0;
};
thread_local TAggregatesIndex GAggregatesIndexes[2];
// The built-in function names by their ASCII lower case, with the spelling of each (as FBuiltinSpellings
// holds them): the writer asks for every function it writes, and the index answers without the lock that
// the table is kept under, nor a copy of the text to fold. The same two per thread.
struct TSpellingsIndex : TNameListIndex
{
    std::vector<QString> Spellings;
};
thread_local TSpellingsIndex GBuiltinSpellingsIndexes[2];

// The one of a thread's two indexes that answers for Epoch, the one used last first; when neither does,
// the older is made again by Make (Index), which fills it through TNameListIndex::Make.
template <class TIndex, class TMake>
const TIndex &IndexFor(TIndex (&Pair)[2], uint64_t Epoch, const TMake &Make)
{
    if (Pair[0].Epoch != Epoch) {
        std::swap(Pair[0], Pair[1]);
        if (Pair[0].Epoch != Epoch)
            Make(Pair[0]);
    }
    return Pair[0];
}

// Name takes the spelling of Entry, an entry of a function-name list (one built-in token, nothing else), as
// Name.Assign (Entry) leaves it: no database link, no tag, one built-in token of the entry's text. Builders
// normalize every aggregate call's name, and the generic copy walks both classes' fields, searches Name's
// subtree for its source and copies the token through another such walk. Other classes of name, and
// entries or names that carry more, still take the generic copy.
void AssignListEntry(TSQLQualifiedName &Name, const TSQLQualifiedName &Entry)
{
    const TastClass &NameClass = TSQLQualifiedName::StaticClass();
    const TastToken *Part = Entry.GetCount() == 1 ? Entry.GetItem(0) : nullptr;
    if (&Name.ClassType() != &NameClass || &Entry.ClassType() != &NameClass || Entry.DBLink || Entry.Tag() ||
        Entry.StatsObjects() || Entry.StatsColumns() || Name.Tag() || Entry.Context() != Name.Context() ||
        !Part || &Part->ClassType() != &TastTokenBuiltin::StaticClass() || Part->Tag() ||
        Part->StatsObjects() || Part->StatsColumns()) {
        Name.Assign(&Entry);
        return;
    }
    // In the generic copy's order: the link goes first, the new part is made, then the old parts go.
    Name.DBLink.reset();
    std::unique_ptr<TastTokenBuiltin> Copy =
        TastToken::CreateWithText<TastTokenBuiltin>(Name.Context(), Part->Text());
    if (Name.GetCount() == 1) {
        // The list keeps its storage for the new part.
        std::unique_ptr<TastNode> Old = Name.ExtractAt(0);
        Name.Add(std::move(Copy));
    } else {
        Name.TastTokenList::Clear();
        Name.Add(std::move(Copy));
    }
}

QString Text(const char *Key, const char *Default)
{
    return GetQBLocalizer()->Translate(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

// The parse pair's list, holding one root path, emptied on every way out. A huge parse's way points are all
// free then, so their memory goes back before its tree is built.
class TRootPaths
{
public:
    explicit TRootPaths(TvqWayPointsList &List) : FList(List) { FList.Add(NewWayPoint(nullptr, 0)); }
    ~TRootPaths()
    {
        FList.Clear();
        TvqQBWayPointsCache::Trim();
    }
    TRootPaths(const TRootPaths &) = delete;
    TRootPaths &operator=(const TRootPaths &) = delete;
    TvqWayPointsList &operator*() const { return FList; }

private:
    TvqWayPointsList &FList;
};

} // namespace

struct TvqBaseSQLContext::TParseSetup
{
    // Message key and English text of the EvqSQLError raised when the text does not parse (translated
    // only then); no key: answer null instead.
    const char *FailureKey = nullptr;
    const char *FailureDefault = nullptr;
    // The refusal made under FailureKey (RunParse then answers null), owned by the entry that throws it.
    mutable EvqSQLError *Refusal = nullptr;
    bool KeepBlanks = false;
    bool StrictConditions = true;
    bool ConditionOperand = false;
};

TvqBaseSQLContext::TvqBaseSQLContext(TvqUpdatablePersistent *Parent)
    : TvqUpdatablePersistent(Parent), FSyntaxProviderChangeEvent(std::make_unique<TvqNotificationEvent>())
{
    // Parses make nodes by the million: they go without registry slots.
    SetNodesRegister(false);
}

TvqBaseSQLContext::~TvqBaseSQLContext()
{
    // Detach quietly: the nodes still alive are told nothing while the context goes.
    DetachSyntaxProvider();
    if (FMetadataProvider)
        FMetadataProvider->FreeNotification()->RemoveMethod<&TvqBaseSQLContext::OnMetadataProviderFreed>(
            this);
    FMetadataProvider = nullptr;
    FMetadataContainer = nullptr;
    for (std::atomic<TParsePair *> &slot : FParseSlots)
        delete slot.exchange(nullptr, std::memory_order_acquire);
}

void TvqBaseSQLContext::DetachSyntaxProvider()
{
    if (!FSyntaxProvider)
        return;
    // The pairs of the current dialect serve the provider's next context (a builder made for each
    // statement, a window opened after another closed).
    static_assert(pskCount == TvqIdleParsePairs::kKinds);
    const uint32_t generation = FDialectGeneration.load(std::memory_order_relaxed);
    for (int i = 0; i < pskCount; ++i) {
        std::unique_ptr<TParsePair> pair(FParseSlots[i].exchange(nullptr, std::memory_order_acquire));
        if (pair && pair->Generation == generation) {
            pair->Parser->SetContext(nullptr);
            FSyntaxProvider->IdleParsePairs().Keep(i, std::move(pair));
        }
    }
    FSyntaxProvider->FreeEvent()->RemoveMethod<&TvqBaseSQLContext::OnSyntaxProviderFreed>(this);
    FSyntaxProvider->ChangeEvent()->RemoveMethod<&TvqBaseSQLContext::OnProviderChanged>(this);
    FSyntaxProvider = nullptr;
}

void TvqBaseSQLContext::SetSyntaxProvider(TvqBaseSyntaxProvider *Provider)
{
    if (Provider == FSyntaxProvider)
        return;
    BeginUpdate();
    try {
        DetachSyntaxProvider();
        FSyntaxProvider = Provider;
        if (Provider) {
            Provider->FreeEvent()->AddMethod<&TvqBaseSQLContext::OnSyntaxProviderFreed>(this);
            Provider->ChangeEvent()->AddMethod<&TvqBaseSQLContext::OnProviderChanged>(this);
        }
        ProviderChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvqBaseSQLContext::SetMetadataProvider(TvqBaseMetadataProvider *Provider)
{
    if (Provider == FMetadataProvider)
        return;
    if (FMetadataProvider)
        FMetadataProvider->FreeNotification()->RemoveMethod<&TvqBaseSQLContext::OnMetadataProviderFreed>(
            this);
    FMetadataProvider = Provider;
    if (Provider)
        Provider->FreeNotification()->AddMethod<&TvqBaseSQLContext::OnMetadataProviderFreed>(this);
    Changed();
}

void TvqBaseSQLContext::OnMetadataProviderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    SetMetadataProvider(nullptr);
}

void TvqBaseSQLContext::SetMetadataContainer(TvqMetadataContainer *Container)
{
    if (Container == FMetadataContainer)
        return;
    FMetadataContainer = Container;
    Changed();
}

void TvqBaseSQLContext::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TvqBaseSQLContext *>(Source);
    if (!src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        SetSyntaxProvider(src->FSyntaxProvider);
        SetMetadataProvider(src->FMetadataProvider);
        DefaultSQLBuilder()->Assign(src->DefaultSQLBuilder());
        QuotedSQLBuilder()->Assign(src->QuotedSQLBuilder());
        UnquotedSQLBuilder()->Assign(src->UnquotedSQLBuilder());
        ExpandedSQLBuilder()->Assign(src->ExpandedSQLBuilder());
        ExpandedUnquotedSQLBuilder()->Assign(src->ExpandedUnquotedSQLBuilder());
        PlainSQLBuilder()->Assign(src->PlainSQLBuilder());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvqBaseSQLContext::FreeDialectCaches()
{
    // Taken out under the lock, freed after it: freeing a name list frees nodes.
    std::unique_ptr<TParsePair> pairs[pskCount];
    std::unique_ptr<QStringList> operators;
    std::unique_ptr<std::shared_ptr<const TvqBuiltinSpellings>> builtins;
    std::unique_ptr<QStringList> aggregates;
    std::unique_ptr<TSQLQualifiedNamesList> lists[nlCount];
    {
        std::lock_guard<std::mutex> guard(FLock);
        FIdentifierAnswers.clear();
        FDialectGeneration.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < pskCount; ++i)
            pairs[i].reset(FParseSlots[i].exchange(nullptr, std::memory_order_acquire));
        operators = std::move(FComparisonOperators);
        builtins = std::move(FBuiltinSpellings);
        FBuiltinSpellingsEpoch.store(0, std::memory_order_relaxed);
        aggregates = std::move(FAggregateNames);
        for (int i = 0; i < nlCount; ++i)
            lists[i] = std::move(FNameLists[i]);
    }
}

void TvqBaseSQLContext::ProviderChanged()
{
    FProviderChanged = true;
    // The caches belong to the old dialect: free them before the nodes re-check their identifiers, so
    // that the check runs with the new dialect's scanner and parser.
    FreeDialectCaches();
    NotifyNodesSyntaxProviderChanged();
    Changed();
}

void TvqBaseSQLContext::DoChanged()
{
    if (FProviderChanged) {
        FProviderChanged = false;
        FreeDialectCaches();
        FSyntaxProviderChangeEvent->Notify(this);
    }
    TvqUpdatablePersistent::DoChanged();
}

void TvqBaseSQLContext::OnSyntaxProviderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    SetSyntaxProvider(nullptr);
}

void TvqBaseSQLContext::OnProviderChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    BeginUpdate();
    try {
        ProviderChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TvqBaseSyntaxProvider &TvqBaseSQLContext::RequireProvider() const
{
    if (!FSyntaxProvider)
        throw Exception(Text("vqQBNoSyntaxProvider", "Syntax provider is not specified"));
    return *FSyntaxProvider;
}

template <class T, class F> T &TvqBaseSQLContext::CachedList(std::unique_ptr<T> &Slot, F Make)
{
    for (;;) {
        uint32_t generation = 0;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (Slot)
                return *Slot;
            generation = FDialectGeneration.load(std::memory_order_relaxed);
        }
        // Made outside the lock (the provider is asked); a list of a dialect that changed meanwhile is
        // made again.
        std::unique_ptr<T> made = Make();
        std::lock_guard<std::mutex> guard(FLock);
        if (!Slot && generation == FDialectGeneration.load(std::memory_order_relaxed))
            Slot = std::move(made);
        if (Slot)
            return *Slot;
    }
}

// Takes the context's kept scanner and parser for one parse (or makes a new pair when they are taken).
// Every way out that ends the parse cleanly puts them back by GiveBack, unless the dialect changed
// meanwhile; a parse left by an exception it did not expect drops them with the lease. Asked once a
// statement: the lease keeps no count of exceptions in flight, which costs a library call each way.
class TvqBaseSQLContext::TParseLease
{
public:
    TParseLease(TvqBaseSQLContext &Context, TvqBaseSyntaxProvider &Provider, TParseSlotKind Kind)
        : FContext(Context), FIndex(Kind),
          FPair(Context.FParseSlots[Kind].exchange(nullptr, std::memory_order_acquire))
    {
        const uint32_t generation = Context.FDialectGeneration.load(std::memory_order_relaxed);
        if (FPair && FPair->Generation == generation) [[likely]]
            return;
        // Another parse has the pair, or it is of an older dialect, which a parse that put it back as the
        // dialect changed may have left, or the context has parsed nothing yet.
        TvqIdleParsePairs &idle = Provider.IdleParsePairs();
        if (std::unique_ptr<TParsePair> kept = idle.Take(Kind)) {
            kept->Generation = generation;
            kept->Parser->SetContext(&Context);
            FPair = std::move(kept);
            return;
        }
        auto pair = std::make_unique<TParsePair>();
        pair->Generation = generation;
        pair->ProviderGeneration = idle.Generation();
        pair->Scanner = Provider.CreateScanner();
        if (Kind != pskStatements) {
            pair->Scanner->SetSkipComments(false);
            pair->Scanner->SetSkipIgnoreChars(false);
        }
        pair->Parser = Provider.CreateParser(pair->Scanner.get(), &Context);
        FPair = std::move(pair);
    }
    ~TParseLease() = default;
    TParseLease(const TParseLease &) = delete;
    TParseLease &operator=(const TParseLease &) = delete;

    TvqBaseScanner *Scanner() const { return FPair->Scanner.get(); }
    TvqBaseParser *Parser() const { return FPair->Parser.get(); }
    TvqWayPointsList &Roots() const { return FPair->Roots; }

    // Puts the pair back now (also before a failure is raised: the recognition itself finished cleanly).
    void GiveBack()
    {
        if (!FPair)
            return;
        // A long text's decisions and tokens go now rather than with the next text (a shorter one's are
        // few, and the next parse starts afresh over them). The pair stays, as what its parser made for
        // the grammar (the replay program above all) costs a long text's parse a fifth more.
        if (FPair->Scanner->TokenCount() > kMaxKeptTokens) [[unlikely]] {
            FPair->Parser->BeginReplay(nullptr);
            FPair->Scanner->ScanText(QString());
        }
        std::unique_ptr<TParsePair> pair = std::move(FPair);
        if (pair->Generation != FContext.FDialectGeneration.load(std::memory_order_relaxed))
            return;
        TParsePair *empty = nullptr;
        if (FContext.FParseSlots[FIndex].compare_exchange_strong(empty, pair.get(), std::memory_order_release,
                                                                 std::memory_order_relaxed))
            pair.release();
    }

private:
    TvqBaseSQLContext &FContext;
    int FIndex;
    std::unique_ptr<TParsePair> FPair;
};

EvqSQLError TvqBaseSQLContext::TakeRefusal(EvqSQLError *Refusal)
{
    std::unique_ptr<EvqSQLError> owned(Refusal);
    return std::move(*owned);
}

template <class R>
R TvqBaseSQLContext::RunParse(const QString &Source, const TParseSetup &Setup,
                              void (TvqBaseParser::*Recognize)(TvqWayPointsList &),
                              R (TvqBaseParser::*Build)())
{
    TvqBaseSyntaxProvider &provider = RequireProvider();
    TParseLease lease(*this, provider, Setup.KeepBlanks ? pskIdentifiers : pskStatements);
    TvqBaseScanner *scanner = lease.Scanner();
    TvqBaseParser *parser = lease.Parser();
    scanner->ScanText(Source);
    parser->ResetFurthest();
    parser->StrictConditions = Setup.StrictConditions;
    parser->ConditionOperand = Setup.ConditionOperand;
    bool read = false;
    // The root paths' list is the pair's: it is emptied before the pair goes back.
    {
        TRootPaths paths(lease.Roots());
        ((*parser).*Recognize)(*paths);
        parser->Expect(*paths, 0);
        read = !(*paths).IsEmpty();
        if (read) {
            // The path read goes to the replay, which gives its way points back as it reads them.
            TvqWayPoint *const first = (*paths).GetItem(0);
            (*paths).PutItem(0, nullptr);
            parser->BeginReplay(first, true);
        }
    }
    if (!read) {
        if (!Setup.FailureKey) {
            lease.GiveBack();
            return nullptr;
        }
        // Made while the lease holds the scanner (the refused token is its), thrown by the entry.
        Setup.Refusal = new EvqSQLError(EvqSQLError::CreateFromToken(
            Setup.FailureKey, Setup.FailureDefault, scanner->GetToken(parser->ErrorTokenIndex())));
        lease.GiveBack();
        return nullptr;
    }
    // The root's own decision.
    parser->NextDecision();
    R built = ((*parser).*Build)();
    lease.GiveBack();
    return built;
}

std::unique_ptr<TSQLSelectStatement> TvqBaseSQLContext::ReadSelectStatement(const QString &Source,
                                                                            EvqSQLError *&Refusal)
{
    TParseSetup setup;
    setup.FailureKey = "vqQBBadSelectStatement";
    setup.FailureDefault = "Invalid SELECT statement.";
    auto built = RunParse(Source, setup, &TvqBaseParser::RecognizeSelectStatement,
                          &TvqBaseParser::BuildSelectStatement);
    Refusal = setup.Refusal;
    return built;
}

std::unique_ptr<TSQLFromSource> TvqBaseSQLContext::ReadFromObject(const QString &Source,
                                                                  EvqSQLError *&Refusal)
{
    TParseSetup setup;
    setup.FailureKey = "vqQBBadFromObjectExpression";
    setup.FailureDefault = "Invalid FROM object expression";
    auto built =
        RunParse(Source, setup, &TvqBaseParser::RecognizeFromObject, &TvqBaseParser::BuildFromObject);
    Refusal = setup.Refusal;
    return built;
}

std::unique_ptr<TSQLExpressionItem> TvqBaseSQLContext::ParseExpression(const QString &Source)
{
    return RunParse(Source, TParseSetup(), &TvqBaseParser::RecognizeExpression,
                    &TvqBaseParser::BuildExpression);
}

std::unique_ptr<TSQLExpressionItem>
TvqBaseSQLContext::ParseSearchCondition(const QString &Source, bool StrictConditions, bool ConditionOperand)
{
    TParseSetup setup;
    setup.StrictConditions = StrictConditions;
    setup.ConditionOperand = ConditionOperand;
    return RunParse(Source, setup, &TvqBaseParser::RecognizeSearchCondition,
                    &TvqBaseParser::BuildSearchCondition);
}

std::unique_ptr<TastNode> TvqBaseSQLContext::ParseSelectItem(const QString &Source)
{
    return RunParse(Source, TParseSetup(), &TvqBaseParser::RecognizeSelectItem,
                    &TvqBaseParser::BuildSelectItem);
}

std::unique_ptr<TSQLQualifiedName> TvqBaseSQLContext::ParseQualifiedName(const QString &Source)
{
    if (!FSyntaxProvider) {
        auto name = std::make_unique<TSQLQualifiedName>(this);
        name->AppendName(Source, false);
        return name;
    }
    if (Source.isEmpty())
        return nullptr;
    return RunParse(Source, TParseSetup(), &TvqBaseParser::RecognizeObjectName,
                    &TvqBaseParser::BuildObjectName);
}

std::unique_ptr<TastTokenIdentifier> TvqBaseSQLContext::ParseIdentifier(const QString &Source)
{
    if (!FSyntaxProvider)
        return TastTokenIdentifier::CreateWithName(this, Source, false);
    if (Source.isEmpty())
        return nullptr;
    TParseSetup setup;
    setup.KeepBlanks = true;
    return RunParse(Source, setup, &TvqBaseParser::RecognizeIdentifier, &TvqBaseParser::BuildIdentifier);
}

std::unique_ptr<TastTokenIdentifier> TvqBaseSQLContext::MakeIdentifier(const QString &Source)
{
    if (!FSyntaxProvider)
        return TastContextBase::MakeIdentifier(Source);
    const QString open = FSyntaxProvider->GetQuoteBegin();
    const QString close = FSyntaxProvider->GetQuoteEnd();
    if (auto id = ParseIdentifier(Source))
        return id;
    if (auto id = ParseIdentifier(open + Source + close))
        return id;
    return ParseIdentifier(QuoteIdentifier(Source, open, close));
}

std::unique_ptr<TSQLQualifiedName> TvqBaseSQLContext::MakeQualifiedName(const QString &Source)
{
    if (Source.isEmpty())
        return nullptr;
    if (auto name = ParseQualifiedName(Source))
        return name;
    const TvqBaseSyntaxProvider &provider = RequireProvider();
    return ParseQualifiedName(provider.GetQuoteBegin() + Source + provider.GetQuoteEnd());
}

bool TvqBaseSQLContext::IsValidIdentifier(const QString &Source)
{
    TvqBaseSyntaxProvider *provider = FSyntaxProvider;
    if (!provider || Source.isEmpty())
        return false;
    // Two places per hash: the newer answer in the first, the one it displaced in the second.
    const std::size_t at = IdentifierSlot(Source);
    const uint64_t epoch = ExtenderEpoch();
    TThreadIdentifierAnswer &mine = GThreadIdentifierAnswers[at / 2];
    if (mine.Epoch == epoch && mine.Text == Source)
        return mine.Readable && provider->IsIdentifierAcceptable(Source);
    bool known = false;
    bool readable = false;
    uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(FLock);
        generation = FDialectGeneration.load(std::memory_order_relaxed);
        if (FIdentifierAnswers.empty())
            FIdentifierAnswers.resize(kFirstIdentifierAnswerSlots);
        const std::size_t place = at & (FIdentifierAnswers.size() - 1);
        const TIdentifierAnswer &first = FIdentifierAnswers[place];
        const TIdentifierAnswer &second = FIdentifierAnswers[place + 1];
        if (!first.Text.isNull() && first.Text == Source) {
            known = true;
            readable = first.Readable;
        } else if (!second.Text.isNull() && second.Text == Source) {
            known = true;
            readable = second.Readable;
        }
    }
    if (!known) {
        // A text that opens with the quote is not a plain identifier, whatever it reads as.
        if (!Source.startsWith(provider->GetQuoteBegin())) {
            TParseLease lease(*this, *provider, pskIdentifierCheck);
            lease.Scanner()->ScanText(Source);
            lease.Parser()->ResetFurthest();
            {
                TRootPaths paths(lease.Roots());
                lease.Parser()->RecognizeIdentifier(*paths);
                lease.Parser()->Expect(*paths, 0);
                readable = !(*paths).IsEmpty();
            }
            lease.GiveBack();
        }
        std::lock_guard<std::mutex> guard(FLock);
        // An answer of a dialect that changed meanwhile is not kept.
        if (generation == FDialectGeneration.load(std::memory_order_relaxed) && !FIdentifierAnswers.empty()) {
            if (!FIdentifierAnswers[(at & (FIdentifierAnswers.size() - 1)) + 1].Text.isNull() &&
                FIdentifierAnswers.size() < kIdentifierAnswerSlots)
                GrowIdentifierAnswers(FIdentifierAnswers);
            const std::size_t place = at & (FIdentifierAnswers.size() - 1);
            TIdentifierAnswer &first = FIdentifierAnswers[place];
            FIdentifierAnswers[place + 1] = std::move(first);
            first.Text = Source;
            first.Readable = readable;
        }
    }
    mine.Epoch = epoch;
    mine.Text = Source;
    mine.Readable = readable;
    return readable && provider->IsIdentifierAcceptable(Source);
}

std::unique_ptr<TSQLFromSource> TvqBaseSQLContext::NewFromObject(const TSQLQualifiedName *Name,
                                                                 const TastTokenIdentifier *Alias)
{
    auto source = std::make_unique<TSQLFromObject>(this);
    if (Name) {
        auto object = std::make_unique<TSQLDatabaseObject>(this);
        object->Assign(Name);
        object->SetSource(source.get());
        source->ObjectName.reset(std::move(object));
    }
    if (Alias) {
        auto alias = std::make_unique<TSQLAliasObjectAlias>(this);
        alias->Name.reset(std::unique_ptr<TastTokenIdentifier>(
            static_cast<TastTokenIdentifier *>(Alias->Clone(this).release())));
        source->Alias.reset(std::move(alias));
    }
    return source;
}

std::unique_ptr<TSQLQualifiedName> TvqBaseSQLContext::GetNameQualifier(const TSQLQualifiedName *Name)
{
    if (!Name || Name->GetCount() == 0)
        return nullptr;
    std::unique_ptr<TSQLQualifiedName> copy(static_cast<TSQLQualifiedName *>(Name->Clone(this).release()));
    copy->DeleteLastPart();
    if (copy->GetCount() > 0 && SupportsSchemas())
        copy->DeleteLastPart();
    if (copy->GetCount() == 0)
        return nullptr;
    return copy;
}

std::unique_ptr<TastToken> TvqBaseSQLContext::GetFirstNamePart(const TSQLQualifiedName *Name)
{
    if (!Name || Name->GetCount() == 0)
        return nullptr;
    const TastToken *first = Name->GetItem(0);
    if (!first || first->Text().isEmpty())
        return nullptr;
    return std::unique_ptr<TastToken>(static_cast<TastToken *>(first->Clone(this).release()));
}

std::unique_ptr<TastToken> TvqBaseSQLContext::GetSecondNamePart(const TSQLQualifiedName *Name)
{
    RequireProvider();
    if (!Name || !SupportsSchemas() || Name->GetCount() < 2)
        return nullptr;
    return std::unique_ptr<TastToken>(static_cast<TastToken *>(Name->GetItem(1)->Clone(this).release()));
}

TSQLQualifiedNamesList &TvqBaseSQLContext::NameList(TNameList Which)
{
    return CachedList(FNameLists[Which], [this, Which] {
        auto list = std::make_unique<TSQLQualifiedNamesList>(this, true);
        QStringList names;
        const TvqBaseSyntaxProvider &provider = RequireProvider();
        switch (Which) {
        case nlAggregates:
            provider.GetAggregateFunctions(names);
            break;
        case nlExtraAggregates:
            provider.GetExtraAggregateFunctions(names);
            break;
        case nlAsteriskAggregates:
            provider.GetAsteriskAggregateFunctions(names);
            break;
        case nlOtherAggregates:
            provider.GetOtherAggregateFunctions(names);
            break;
        case nlBuiltins:
            provider.GetBuiltinFunctionNames(names);
            break;
        case nlCount:
            break;
        }
        for (const QString &n : names)
            list->AddBuiltin(n);
        return list;
    });
}

int TvqBaseSQLContext::IndexInList(TNameList Which, const TSQLQualifiedName &Name)
{
    static_assert(nlCount == kNameListKinds);
    // A list is the provider's answer, which changes only with the epoch: an index made in this epoch
    // answers for the list kept now, without asking for it (and its lock).
    const uint64_t epoch = ExtenderEpoch();
    const TNameListIndex &index = IndexFor(GNameListIndexes[Which], epoch, [&](TNameListIndex &Made) {
        // Every entry is one built-in token (NameList), which a one-part name matches by its text in any
        // letter case (CompareNameParts); the first entry of a text is the one found.
        const TSQLQualifiedNamesList &list = NameList(Which);
        Made.Make(epoch, list.Count(),
                  [&list](int I) -> const QString & { return list.GetItem(I)->GetItem(0)->Text(); });
    });
    if (index.Complete) {
        const TastToken *part = Name.GetCount() == 1 ? Name.GetItem(0) : nullptr;
        // Only a one-part name can match an entry.
        if (!part)
            return -1;
        if (const int place = index.Find(part->Text()); place != TNameListIndex::kNotIndexed)
            return place;
    }
    return NameList(Which).IndexOfName(&Name);
}

void TvqBaseSQLContext::NormalizeAggregateName(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    if (Listed) {
        AssignListEntry(Name, *Listed);
        return;
    }
    for (TNameList which : {nlAggregates, nlExtraAggregates, nlAsteriskAggregates, nlOtherAggregates}) {
        const int i = IndexInList(which, Name);
        if (i >= 0) {
            AssignListEntry(Name, *NameList(which).GetItem(i));
            return;
        }
    }
    if (const TSQLQualifiedName *custom = FindCustomAggregate(Name))
        Name.Assign(custom);
}

const TSQLQualifiedName *TvqBaseSQLContext::ListedAggregateEntry(const TSQLQualifiedName &Name)
{
    const uint64_t epoch = ExtenderEpoch();
    const TAggregatesIndex &index = IndexFor(GAggregatesIndexes, epoch, [&](TAggregatesIndex &Made) {
        // As IndexInList makes its indexes: the first entry of a text keeps its place, so an aggregate
        // entry wins over an extra one of the same text, as NormalizeAggregateName looks.
        const TSQLQualifiedNamesList &aggregates = NameList(nlAggregates);
        const TSQLQualifiedNamesList &extras = NameList(nlExtraAggregates);
        const int split = aggregates.Count();
        Made.AggregateCount = split;
        Made.Make(epoch, split + extras.Count(), [&](int I) -> const QString & {
            return (I < split ? aggregates.GetItem(I) : extras.GetItem(I - split))->GetItem(0)->Text();
        });
    });
    if (index.Complete) {
        const TastToken *part = Name.GetCount() == 1 ? Name.GetItem(0) : nullptr;
        if (!part)
            return nullptr;
        const int place = index.Find(part->Text());
        if (place >= 0)
            return place < index.AggregateCount
                       ? NameList(nlAggregates).GetItem(place)
                       : NameList(nlExtraAggregates).GetItem(place - index.AggregateCount);
        if (place == -1)
            return nullptr;
    }
    // A text the index cannot answer: each list on its own.
    for (TNameList which : {nlAggregates, nlExtraAggregates})
        if (const int i = IndexInList(which, Name); i >= 0)
            return NameList(which).GetItem(i);
    return nullptr;
}

const TSQLQualifiedName *TvqBaseSQLContext::FindCustomAggregate(const TSQLQualifiedName &Name)
{
    if (!FMetadataContainer || !FSyntaxProvider)
        return nullptr;
    const TvqMetadataQualifiedNamesList *custom = FMetadataContainer->CustomAggregateFunctions();
    if (!custom || custom->Count() == 0)
        return nullptr;
    std::unique_ptr<TSQLQualifiedNamesList> variants = GetQualifiedNameVariants(Name);
    for (int v = 0; variants && v < variants->Count(); ++v) {
        const int i = custom->IndexOf(variants->GetItem(v));
        if (i >= 0)
            return custom->GetItem(i);
    }
    return nullptr;
}

bool TvqBaseSQLContext::IsCustomAggregateFunction(const TSQLQualifiedName &Name)
{
    return FindCustomAggregate(Name) != nullptr;
}

const TSQLQualifiedName *TvqBaseSQLContext::DefaultDatabaseName() const
{
    return FMetadataContainer ? FMetadataContainer->DefaultDatabaseName() : nullptr;
}

const TSQLIdentifiersCollection *TvqBaseSQLContext::DefaultSchemas() const
{
    return FMetadataContainer ? FMetadataContainer->DefaultSchemas() : nullptr;
}

void TvqBaseSQLContext::NormalizeFunctionName(TSQLQualifiedName &Name)
{
    const int i = IndexInList(nlBuiltins, Name);
    if (i >= 0) {
        Name.Clear();
        AssignListEntry(Name, *NameList(nlBuiltins).GetItem(i));
    }
}

bool TvqBaseSQLContext::IsAggregateFunction(const TSQLQualifiedName &Name)
{
    return IndexInList(nlAggregates, Name) >= 0;
}

bool TvqBaseSQLContext::IsExtraAggregateFunction(const TSQLQualifiedName &Name)
{
    return IndexInList(nlExtraAggregates, Name) >= 0;
}

bool TvqBaseSQLContext::IsAsteriskAggregateFunction(const TSQLQualifiedName &Name)
{
    return IndexInList(nlAsteriskAggregates, Name) >= 0;
}

bool TvqBaseSQLContext::IsOtherAggregateFunction(const TSQLQualifiedName &Name)
{
    return IndexInList(nlOtherAggregates, Name) >= 0;
}

bool TvqBaseSQLContext::IsBuiltinFunction(const TSQLQualifiedName &Name)
{
    return IndexInList(nlBuiltins, Name) >= 0;
}

QString TvqBaseSQLContext::BuiltinFunctionSpelling(const QString &Text)
{
    auto BuiltinSpellings = [this]() -> const QHash<QString, QString> & {
        const TvqBuiltinSpellings &shared = *CachedList(FBuiltinSpellings, [this] {
            return std::make_unique<std::shared_ptr<const TvqBuiltinSpellings>>(
                RequireProvider().BuiltinSpellings());
        });
        FBuiltinSpellingsEpoch.store(shared.Epoch, std::memory_order_relaxed);
        return shared.Table;
    };
    // The indexes are of the provider's table, which every context of the dialect shares.
    uint64_t epoch = FBuiltinSpellingsEpoch.load(std::memory_order_relaxed);
    if (epoch == 0) {
        BuiltinSpellings();
        epoch = FBuiltinSpellingsEpoch.load(std::memory_order_relaxed);
    }
    const TSpellingsIndex &index = IndexFor(GBuiltinSpellingsIndexes, epoch, [&](TSpellingsIndex &Made) {
        const QHash<QString, QString> &spellings = BuiltinSpellings();
        Made.Spellings.assign(spellings.cbegin(), spellings.cend());
        std::vector<const QString *> keys;
        keys.reserve(static_cast<std::size_t>(spellings.size()));
        for (auto i = spellings.cbegin(); i != spellings.cend(); ++i)
            keys.push_back(&i.key());
        Made.Make(epoch, static_cast<int>(keys.size()),
                  [&keys](int I) -> const QString & { return *keys[I]; });
    });
    if (index.Complete)
        if (const int place = index.Find(Text); place != TNameListIndex::kNotIndexed)
            return place >= 0 ? index.Spellings[static_cast<std::size_t>(place)] : QString();
    const QHash<QString, QString> &spellings = BuiltinSpellings();
    // A name of ASCII letters is folded into a local buffer and looked up in place.
    char16_t folded[kFoldedName];
    if (const QStringView key = FoldAscii(Text, folded); !key.isNull())
        return spellings.value(QString::fromRawData(key.data(), key.size()));
    return spellings.value(Text.toCaseFolded());
}

namespace {
// Two texts of one length equal in any letter case: unit by unit while both are ASCII (where only the two
// cases of a letter differ), else by Qt's comparison of the whole texts.
bool SameLengthEqualIgnoringCase(const QString &A, const QString &B)
{
    const QChar *X = A.constData();
    const QChar *Y = B.constData();
    for (qsizetype I = 0, N = A.size(); I < N; ++I) {
        const char16_t C = X[I].unicode();
        const char16_t D = Y[I].unicode();
        if ((C | D) >= 0x80)
            return A.compare(B, Qt::CaseInsensitive) == 0;
        if (C == D)
            continue;
        const char16_t Lower = C | 0x20;
        if (Lower != (D | 0x20) || Lower < u'a' || Lower > u'z')
            return false;
    }
    return true;
}
} // namespace

// The texts of the three aggregate lists by their ASCII lower case, one thread's for one context and dialect
// (as GNameListIndexes): the writer asks for every aggregate it writes, and the index answers without the
// lock that the list is kept under.
thread_local TNameListIndex GListedAggregateTexts[2];

bool TvqBaseSQLContext::IsListedAggregateName(const QString &Text)
{
    auto ListedAggregateNames = [this]() -> const QStringList & {
        return CachedList(FAggregateNames, [this] {
            auto list = std::make_unique<QStringList>();
            const TvqBaseSyntaxProvider &provider = RequireProvider();
            for (auto get : {&TvqBaseSyntaxProvider::GetAggregateFunctions,
                             &TvqBaseSyntaxProvider::GetExtraAggregateFunctions,
                             &TvqBaseSyntaxProvider::GetAsteriskAggregateFunctions}) {
                QStringList part;
                (provider.*get)(part);
                list->append(part);
            }
            return list;
        });
    };
    const uint64_t epoch = ExtenderEpoch();
    const TNameListIndex &index = IndexFor(GListedAggregateTexts, epoch, [&](TNameListIndex &Made) {
        const QStringList &names = ListedAggregateNames();
        Made.Make(epoch, static_cast<int>(names.size()),
                  [&names](int I) -> const QString & { return names[I]; });
    });
    // ASCII texts compare equal in any letter case exactly when their lower cases do (see below).
    if (index.Complete)
        if (const int place = index.Find(Text); place != TNameListIndex::kNotIndexed)
            return place >= 0;
    // Texts of another length never compare equal in any letter case: most names are passed over on it.
    for (const QString &n : ListedAggregateNames())
        if (n.size() == Text.size() && SameLengthEqualIgnoringCase(n, Text))
            return true;
    return false;
}

const QStringList &TvqBaseSQLContext::GetComparisonOperators()
{
    return CachedList(FComparisonOperators, [this] {
        auto list = std::make_unique<QStringList>();
        RequireProvider().GetComparisonOperators(*list);
        return list;
    });
}

QString TvqBaseSQLContext::ObjectExistsQuery(const QString &ObjectText)
{
    std::unique_ptr<TSQLQualifiedName> name;
    try {
        name = ParseQualifiedName(ObjectText);
    } catch (const Exception &) {
        return QString();
    }
    if (!name || name->GetCount() == 0)
        return QString();
    return QStringLiteral("select 1 as dummy_value from ") + name->GetSQL(QuotedSQLBuilder()) +
           QStringLiteral(" where 0<>0");
}

const TastClass *TvqBaseSQLContext::FindExtenderClass(const TastClass &NodeClass) const
{
    return FSyntaxProvider ? FSyntaxProvider->FindExtenderClass(NodeClass, true) : nullptr;
}

TvqIdentCaseSensitivity TvqBaseSQLContext::GetIdentCaseSens() const
{
    return FSyntaxProvider ? FSyntaxProvider->GetIdentCaseSens() : TastContextBase::GetIdentCaseSens();
}

QString TvqBaseSQLContext::GetQuoteBegin() const
{
    return FSyntaxProvider ? FSyntaxProvider->GetQuoteBegin() : TastContextBase::GetQuoteBegin();
}

QString TvqBaseSQLContext::GetQuoteEnd() const
{
    return FSyntaxProvider ? FSyntaxProvider->GetQuoteEnd() : TastContextBase::GetQuoteEnd();
}

QString TvqBaseSQLContext::GetNameSeparator() const
{
    return FSyntaxProvider ? FSyntaxProvider->GetNameSeparator() : TastContextBase::GetNameSeparator();
}

bool TvqBaseSQLContext::SupportsSchemas() const
{
    return FSyntaxProvider ? FSyntaxProvider->SupportsSchemas() : TastContextBase::SupportsSchemas();
}

bool TvqBaseSQLContext::SupportsMultipleDatabases() const
{
    return FSyntaxProvider ? FSyntaxProvider->SupportsMultipleDatabases()
                           : TastContextBase::SupportsMultipleDatabases();
}

bool TvqBaseSQLContext::ObjectExists(dac::Connection *Connection, const QString &ObjectText)
{
    if (!FMetadataProvider || !FMetadataProvider->CanExecSQL())
        return false;
    try {
        const QString sql = ObjectExistsQuery(ObjectText);
        if (sql.isEmpty())
            return false;
        FMetadataProvider->ExecSQLDataset(Connection, sql, TvqParams());
        return true;
    } catch (...) {
        return false;
    }
}

void TvqBaseSQLContext::LoadObjectFields(dac::Connection *Connection, const QString &SQL,
                                         TvqMetadataFieldsList *Fields)
{
    RequireProvider().LoadObjectFields(this, Connection, SQL, Fields);
}

void TvqBaseSQLContext::LoadCustomAggregateFunctions(dac::Connection *Connection,
                                                     TvqMetadataContainer *Container,
                                                     const TSQLQualifiedName *Database)
{
    RequireProvider().LoadCustomAggregateFunctions(this, Connection, Container, Database);
}

void TvqBaseSQLContext::LoadTableFields(dac::Connection *Connection, TvqMetadataTable *Table)
{
    RequireProvider().LoadTableFields(this, Connection, Table);
}

void TvqBaseSQLContext::LoadViewFields(dac::Connection *Connection, TvqMetadataView *View)
{
    RequireProvider().LoadViewFields(this, Connection, View);
}

void TvqBaseSQLContext::LoadProcedureMetadata(dac::Connection *Connection, TvqMetadataProcedure *Procedure)
{
    RequireProvider().LoadProcedureMetadata(this, Connection, Procedure);
}

void TvqBaseSQLContext::LoadSynonymFields(dac::Connection *Connection, TvqMetadataSynonym *Synonym)
{
    RequireProvider().LoadSynonymFields(this, Connection, Synonym);
}

void TvqBaseSQLContext::LoadMetadataObjects(dac::Connection *Connection, TvqMetadataContainer *Container,
                                            TvqMetadataFilter *Filter, const TSQLQualifiedName *Database)
{
    RequireProvider().LoadMetadataObjects(this, Connection, Container, Filter, Database);
}

void TvqBaseSQLContext::LoadMetadataRelations(dac::Connection *Connection, TvqMetadataContainer *Container,
                                              TvqMetadataFilter *Filter, const TSQLQualifiedName *Database)
{
    RequireProvider().LoadMetadataRelations(this, Connection, Container, Filter, Database);
}
