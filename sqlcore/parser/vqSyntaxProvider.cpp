/*
 * Supplies the fallback behaviour of an SQL dialect: word lists, literal formats, field queries,
 * name matching and metadata loading, which a concrete syntax refines by replacing individual
 * steps. Catalog questions are passed to the metadata provider of the given context, and a context
 * without one raises an exception. Fields and parameters load through one shared scheme that fills
 * a list once, letting the dialect contribute first and the provider second. A change of settings
 * reported through Changed drops the cached parse pairs and builtin spellings before listeners
 * hear of it. The spellings table is shared between threads under a mutex, with a generation
 * counter that keeps an outdated table from being stored.
 */
#include "sqlcore/parser/vqSyntaxProvider.h"

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataParameter.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqParsePairs.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <atomic>

namespace {

// Fills {0}/%0:s and {1}/%1:s by substitution, one pass, so the values are never read as formats.
QString FillFieldsTemplate(const QString &Template, const QString &Fields, const QString &Object)
{
    // With the fields "*" and the object "t", "select %0:s from %1:s a" becomes "select * from t
    // a". Both marker styles may be mixed in one template, and a marker may occur more than once.
    QString out;
    out.reserve(Template.size() + Fields.size() + Object.size());
    for (qsizetype i = 0; i < Template.size();) {
        const QStringView rest = QStringView(Template).mid(i);
        if (rest.startsWith(u"{0}")) {
            out += Fields;
            i += 3;
        } else if (rest.startsWith(u"{1}")) {
            out += Object;
            i += 3;
        } else if (rest.startsWith(u"%0:s")) {
            out += Fields;
            i += 4;
        } else if (rest.startsWith(u"%1:s")) {
            out += Object;
            i += 4;
        } else {
            // Anything that is not one of the four markers is copied unit by unit, so a "{2}" or a
            // lone percent sign stays in the query as written.
            out += Template.at(i++);
        }
    }
    return out;
}

// Peels nested brackets of any depth, so ((x)) gives x. A null expression, or brackets without an
// operand, ends the loop and gives null, which the dynamic_cast of the callers turns into "no
// match".
const TSQLExpressionItem *StripBrackets(const TSQLExpressionItem *E)
{
    while (const auto *b = dynamic_cast<const TSQLExpressionBrackets *>(E))
        E = b->Operand.get();
    return E;
}

// A null context and a context without a provider end in the same exception, so callers can use
// the returned reference without a check.
TvqBaseMetadataProvider &RequireMetadataProvider(TvqBaseSQLContext *Context)
{
    TvqBaseMetadataProvider *provider = Context ? Context->MetadataProvider() : nullptr;
    if (!provider)
        throw Exception(GetQBLocalizer()->Translate(QStringLiteral("vqQBNoMetadataProvider"),
                                                    QStringLiteral("Metadata provider is not specified")));
    return *provider;
}

// The loading scheme shared by the four field loaders. List is the list to fill; Hooks run the
// dialect's and the metadata provider's loaders in that order; Offline is the provider's own loader.
template <class L, class H, class O>
void LoadObjectList(TvqBaseSQLContext *Context, TvqUpdatablePersistent *Object, L *List, H &&Hooks,
                    O &&Offline)
{
    // The provider is asked for before the list is looked at, so a missing provider raises even
    // when the list is already loaded.
    TvqBaseMetadataProvider &provider = RequireMetadataProvider(Context);
    // The loaded mark makes repeated calls cheap: a filled list is neither cleared nor queried
    // again.
    if (!List || List->Loaded())
        return;
    // A provider that cannot run SQL takes over completely. Clearing the list and marking it
    // loaded are then not done here, and an exception from its loader reaches the caller.
    if (!provider.CanExecSQL()) {
        Offline(provider);
        return;
    }
    // Both brackets stay open until the function returns, so clearing, loading and marking all
    // happen inside them. Being locals, they close in reverse order: the list first, then its
    // owner.
    TvqUpdateBracket objectBracket(Object);
    TvqUpdateBracket listBracket(List);
    // Cleared once, ahead of both loaders, so that the provider's loader starts from what the
    // dialect's loader has already added.
    List->Clear();
    Hooks(provider);
    // Reached also when a loader failed inside Tolerant, so a list left short counts as loaded and
    // the next call does not repeat the failing query. An exception that does escape the hooks
    // skips this mark.
    List->SetLoaded(true);
}

// Runs a loader and keeps going when it fails: each loader contributes what it can. The failure is
// logged (without the connection's password) so that a field list left short can be explained.
template <class F>
void Tolerant(const char *What, const TvqMetadataObject *Object, const dac::Connection *Connection,
              F &&Loader)
{
    // Only exceptions derived from std::exception are absorbed; any other type passes through to
    // the caller. The connection plays no part in the loading here, it only serves the log text.
    try {
        Loader();
    } catch (const std::exception &e) {
        qCInfo(lcMetadataLoad) << What << "of" << Object->GetNameStr()
                               << "failed:" << LoggableFailure(e, Connection);
    }
}

} // namespace

// The two events and the idle parse pairs are created up front because later code uses them
// without a null check. The condition 0<>0 in the default template is false for every row, so the
// query describes its columns without returning data.
TvqBaseSyntaxProvider::TvqBaseSyntaxProvider(TObject *Owner)
    : FChangeEvent(std::make_unique<TvqNotificationEvent>()),
      FFreeEvent(std::make_unique<TvqNotificationEvent>()),
      FIdleParsePairs(std::make_unique<TvqIdleParsePairs>()),
      FDefaultFieldsTemplate(QStringLiteral("select %0:s from %1:s a where 0<>0"))
{
    Q_UNUSED(Owner);
    // "Detect when the dialect can": the getter ands the flag with CanDetectServerVersion, which a
    // constructor cannot ask the dialect yet.
    FDetectServerVersion = true;
}

TvqBaseSyntaxProvider::~TvqBaseSyntaxProvider()
{
    // Catches the case where BeforeDestruction was not called. By now the derived parts of the
    // object are gone, so a listener that calls a virtual method reaches the version of this
    // class, not the dialect's.
    if (!FFreeNotified) {
        FFreeNotified = true;
        // A destructor is noexcept by default, so an exception leaving a listener here would end
        // the program.
        try {
            FFreeEvent->Notify(this);
        } catch (...) {
        }
    }
}

// Announces the freeing ahead of the destructor and shares its flag, so listeners are told once
// whichever way the object goes.
void TvqBaseSyntaxProvider::BeforeDestruction()
{
    if (FFreeNotified)
        return;
    // Set before the notification: a listener that leads back here does not start a second round,
    // and after a listener throws the destructor does not notify again.
    FFreeNotified = true;
    FFreeEvent->Notify(this);
}

void TvqBaseSyntaxProvider::Assign(const TPersistent *Source)
{
    if (const auto *src = dynamic_cast<const TvqBaseSyntaxProvider *>(Source)) {
        // Goes through the setter rather than the field, so that a differing value also drops the
        // caches and notifies the listeners of this provider.
        SetIdentCaseSens(src->GetIdentCaseSens());
        FDenyIntoClause = src->FDenyIntoClause;
        SetDetectServerVersion(src->GetDetectServerVersion());
        FAppendLimitsForFieldsQuery = src->FAppendLimitsForFieldsQuery;
        return;
    }
    TPersistent::Assign(Source);
}

// Creation and set-up are separate steps, so a dialect can replace one and keep the other.
// NewScanner must not return null, as its result is dereferenced at once. The caller owns the
// scanner.
std::unique_ptr<TvqBaseScanner> TvqBaseSyntaxProvider::CreateScanner()
{
    std::unique_ptr<TvqBaseScanner> scanner = NewScanner();
    InitScanner(*scanner);
    return scanner;
}

// Same two steps as CreateScanner, with the same demand that NewParser returns an object. Scanner
// and Context are handed on as plain pointers; the caller receives ownership of the parser alone.
std::unique_ptr<TvqBaseParser> TvqBaseSyntaxProvider::CreateParser(TvqBaseScanner *Scanner,
                                                                   TvqBaseSQLContext *Context)
{
    std::unique_ptr<TvqBaseParser> parser = NewParser(Scanner, Context);
    InitParser(*parser);
    return parser;
}

// Only an exact registration counts as a duplicate, so a class may have its own extender although
// one of its ancestors has one too.
void TvqBaseSyntaxProvider::RegisterExtender(const TastClass &NodeClass, const TastClass &ExtenderClass)
{
    if (FindExtenderClass(NodeClass, false))
        throw Exception(QStringLiteral("Extender for \"%1\" already registered!")
                            .arg(QString::fromLatin1(NodeClass.ClassName())));
    // The addresses of the class descriptors are stored, not copies, so both must outlive this
    // provider.
    FExtenders.push_back({&NodeClass, &ExtenderClass});
}

// An exact entry wins at once; with Inherited, the entry of the nearest ancestor is taken
// otherwise. If C derives from B and B from A, and both A and B have extenders, a search for C
// finds distances 2 and 1 and returns the one of B. Null means that nothing fits.
const TastClass *TvqBaseSyntaxProvider::FindExtenderClass(const TastClass &NodeClass, bool Inherited) const
{
    const TastClass *best = nullptr;
    int bestDistance = 0;
    for (const TExtenderEntry &e : FExtenders) {
        if (e.NodeClass == &NodeClass)
            return e.ExtenderClass;
        if (!Inherited)
            continue;
        // Counts the parent steps from the wanted class up to the entry's class. For an unrelated
        // class the loop runs past the root and the count means nothing, which is why InheritsFrom
        // is tested before the count is used.
        int distance = 0;
        for (const TastClass *c = &NodeClass; c; c = c->ClassParent(), ++distance)
            if (c == e.NodeClass)
                break;
        if (NodeClass.InheritsFrom(*e.NodeClass) && (!best || distance < bestDistance)) {
            best = e.ExtenderClass;
            bestDistance = distance;
        }
    }
    return best;
}

// Returns the shared table, making it on first use. Callers hold it by shared pointer, so a table
// in use stays valid after Changed has dropped it here. The loop repeats only when the settings
// changed while a table was being made.
std::shared_ptr<const TvqBuiltinSpellings> TvqBaseSyntaxProvider::BuiltinSpellings() const
{
    // One counter for all providers, so tables of different providers never carry the same number.
    // It starts at 1, which leaves 0 free.
    static std::atomic<uint64_t> NextEpoch{1};
    for (;;) {
        uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> guard(FSharedListsLock);
            if (FBuiltinSpellings)
                return FBuiltinSpellings;
            // Read under the same lock as the test for a ready table, so it belongs to the state
            // from which the new table is made.
            generation = FSharedListsGeneration;
        }
        // The table is filled without holding the lock, so collecting the names blocks neither
        // Changed nor other readers. The price is that two threads may each make one, and only the
        // first to finish is kept.
        auto made = std::make_shared<TvqBuiltinSpellings>();
        QStringList names;
        GetBuiltinFunctionNames(names);
        for (const QString &n : names) {
            // Case folding makes the look-up independent of case while the value keeps the
            // spelling. When two names differ only in case, the first one listed stays.
            const QString key = n.toCaseFolded();
            if (!made->Table.contains(key))
                made->Table.insert(key, n);
        }
        // Relaxed order is enough: fetch_add gives unique numbers by itself, and the contents of
        // the table reach other threads through the mutex below.
        made->Epoch = NextEpoch.fetch_add(1, std::memory_order_relaxed);
        // Suppose generation 4 was read and Changed raised it to 5 meanwhile: the numbers differ,
        // the table is not stored, and another round starts from 5.
        std::lock_guard<std::mutex> guard(FSharedListsLock);
        // A table of settings that changed meanwhile is made again.
        if (!FBuiltinSpellings && generation == FSharedListsGeneration)
            FBuiltinSpellings = std::move(made);
        // May be the table of another thread that finished first; the one made here is then
        // discarded, so that everybody shares a single table.
        if (FBuiltinSpellings)
            return FBuiltinSpellings;
    }
}

void TvqBaseSyntaxProvider::Changed()
{
    // The caches are emptied before the listeners are told, so a listener that parses or asks for
    // spellings again does not get data of the old settings.
    FIdleParsePairs->Clear();
    // Takes over the old table so that, if this is its last owner, it is destroyed after the lock
    // is released and not while others wait for it.
    std::shared_ptr<const TvqBuiltinSpellings> freed;
    {
        std::lock_guard<std::mutex> guard(FSharedListsLock);
        // Raised even when no table exists: a thread may be making one right now, and the new
        // number keeps it from storing the result.
        ++FSharedListsGeneration;
        freed = std::move(FBuiltinSpellings);
    }
    // Called outside the lock, as a std::mutex must not be locked twice by one thread and a
    // listener may well ask for BuiltinSpellings.
    FChangeEvent->Notify(this);
}

bool TvqBaseSyntaxProvider::IsIdentCaseSensitive() const
{
    const TvqIdentCaseSensitivity v = GetIdentCaseSens();
    return v == icsSensitiveUpperCase || v == icsSensitiveLowerCase;
}

bool TvqBaseSyntaxProvider::IsIdentUpperCase() const
{
    return GetIdentCaseSens() == icsSensitiveUpperCase;
}

// Setting the present value again does nothing, which spares the caches and the listeners. The
// comparison uses the getter, hence the value in effect and not necessarily the stored field.
void TvqBaseSyntaxProvider::SetIdentCaseSens(TvqIdentCaseSensitivity Value)
{
    if (Value == GetIdentCaseSens())
        return;
    FIdentCaseSens = Value;
    Changed();
}

// Case does not matter but spacing does: "union all" is recognized, while the same words with two
// spaces between them give None. MINUS shares the image of EXCEPT.
TvqUnionOperatorImage TvqBaseSyntaxProvider::GetUnionOperatorBitmap(const QString &Text)
{
    const QString t = Text.toUpper();
    if (t == u"UNION")
        return TvqUnionOperatorImage::Union;
    if (t == u"UNION ALL")
        return TvqUnionOperatorImage::UnionAll;
    if (t == u"EXCEPT" || t == u"MINUS")
        return TvqUnionOperatorImage::Except;
    if (t == u"EXCEPT ALL")
        return TvqUnionOperatorImage::ExceptAll;
    if (t == u"INTERSECT")
        return TvqUnionOperatorImage::Intersect;
    if (t == u"INTERSECT ALL")
        return TvqUnionOperatorImage::IntersectAll;
    return TvqUnionOperatorImage::None;
}

void TvqBaseSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    Names = {QStringLiteral("Count")};
}

void TvqBaseSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    Names.clear();
}

void TvqBaseSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    Names = {QStringLiteral("Avg"), QStringLiteral("Count"), QStringLiteral("Max"), QStringLiteral("Min"),
             QStringLiteral("Sum")};
}

void TvqBaseSyntaxProvider::GetOtherAggregateFunctions(QStringList &Names) const
{
    // Leaves the list as the caller passed it, unlike GetExtraAggregateFunctions, which empties
    // it.
    Q_UNUSED(Names);
}

void TvqBaseSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    // With this default BuiltinSpellings produces an empty table; a dialect that wants its
    // functions recognized has to supply the names.
    Names.clear();
}

void TvqBaseSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    Strings = {QStringLiteral("="), QStringLiteral(">"),  QStringLiteral(">="),
               QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("<>")};
}

// Offers fewer operators than GetUnionOperatorBitmap knows images for; a dialect with EXCEPT or
// INTERSECT has to extend the list itself.
void TvqBaseSyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    Strings = {QStringLiteral("Union"), QStringLiteral("Union All")};
}

bool TvqBaseSyntaxProvider::IsIdentifierAcceptable(const QString &Text) const
{
    // No dialect starts a plain name with a quote of any kind its scanner may read (brackets, double or
    // back quotes): a name with such a first character would be written bare and read back as another.
    // Asked for every plain name a tree builder makes: the first unit is read once.
    if (Text.isEmpty())
        return true;
    const char16_t First = Text.front().unicode();
    // Only the first unit counts: a name with a bracket further on is accepted.
    return First != u'[' && First != u'"' && First != u'`';
}

QString TvqBaseSyntaxProvider::GetDescription() const
{
    return ClassName();
}

int TvqBaseSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                    dac::Connection *Connection)
{
    Q_UNUSED(MetadataProvider);
    Q_UNUSED(Connection);
    return 3;
}

QString TvqBaseSyntaxProvider::QueryToLoadFieldsTemplate() const
{
    return FUserFieldsTemplate.isEmpty() ? FDefaultFieldsTemplate : FUserFieldsTemplate;
}

void TvqBaseSyntaxProvider::SetQueryToLoadFieldsTemplate(const QString &Value)
{
    if (Value == FUserFieldsTemplate)
        return;
    // A value equal to the default is stored as empty, which QueryToLoadFieldsTemplate reads as
    // "not set". Passing an empty string therefore also returns to the default.
    FUserFieldsTemplate = Value == FDefaultFieldsTemplate ? QString() : Value;
}

// For the object t and no field list the result is "select * from t a", or, with limits switched
// on and the default template, "select * from t a where 0<>0". ObjectName goes in unchanged, so it
// must already be written and quoted as the dialect expects.
QString TvqBaseSyntaxProvider::GetQueryToLoadFields(const QString &FieldList, const QString &ObjectName) const
{
    const QString fields = FieldList.isEmpty() ? QStringLiteral("*") : FieldList;
    if (!FAppendLimitsForFieldsQuery)
        return QStringLiteral("select ") + fields + QStringLiteral(" from ") + ObjectName +
               QStringLiteral(" a");
    return FillFieldsTemplate(QueryToLoadFieldsTemplate(), fields, ObjectName);
}

QString TvqBaseSyntaxProvider::GetQueryToLoadTableFields(const QString &FieldList,
                                                         const QString &ObjectName) const
{
    return GetQueryToLoadFields(FieldList, ObjectName);
}

QString TvqBaseSyntaxProvider::GetQueryToLoadViewFields(const QString &FieldList,
                                                        const QString &ObjectName) const
{
    return GetQueryToLoadFields(FieldList, ObjectName);
}

QString TvqBaseSyntaxProvider::GetQueryToLoadProcedureFields(const QString &FieldList,
                                                             const QString &ProcedureName,
                                                             const QString &Arguments) const
{
    QString call = ProcedureName;
    // Procedure p with the arguments "1, 2" becomes p(1, 2). Without arguments it becomes p() or
    // plain p, depending on whether the dialect insists on parentheses. The finished call is then
    // wrapped as a table source before it takes the place of the object name.
    if (!Arguments.isEmpty() || ProcedureNeedsParentheses())
        call += QStringLiteral("(") + Arguments + QStringLiteral(")");
    return GetQueryToLoadFields(FieldList, WrapTableFunctionCall(call));
}

QString TvqBaseSyntaxProvider::GetQueryToLoadSynonymFields(const QString &FieldList,
                                                           const QString &ObjectName) const
{
    return GetQueryToLoadFields(FieldList, ObjectName);
}

// The whole text is compared, so a type name that carries its size, such as decimal(10,2), is not
// recognized; pass the bare name.
bool TvqBaseSyntaxProvider::IsDecimalType(const QString &TypeName) const
{
    return TypeName.compare(QStringLiteral("decimal"), Qt::CaseInsensitive) == 0 ||
           TypeName.compare(QStringLiteral("numeric"), Qt::CaseInsensitive) == 0;
}

bool TvqBaseSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    Q_UNUSED(TypeName);
    return true;
}

void TvqBaseSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                dac::Connection *Connection)
{
    Q_UNUSED(MetadataProvider);
    Q_UNUSED(Connection);
    // The default has no way to ask the server for its version, so it switches detection off.
    SetDetectServerVersion(false);
}

// The three format methods write the cast form that ReadCastLiteral takes apart, so a changed type
// word here needs the matching change in the parse methods. The two-argument arg() fills both
// markers in one pass.
QString TvqBaseSyntaxProvider::FormatDateLiteral(const QDate &Value) const
{
    return QStringLiteral("cast('%1' as %2)")
        .arg(Value.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("date"));
}

QString TvqBaseSyntaxProvider::FormatTimeLiteral(const QTime &Value) const
{
    // Written in 24-hour form with whole seconds; milliseconds do not appear in the literal.
    return QStringLiteral("cast('%1' as %2)")
        .arg(Value.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("time"));
}

QString TvqBaseSyntaxProvider::FormatDateTimeLiteral(const QDateTime &Value) const
{
    // A value at exactly midnight is written as a plain date, which is why ParseDateTimeLiteral
    // also accepts a date cast.
    if (Value.time() == QTime(0, 0))
        return FormatDateLiteral(Value.date());
    return QStringLiteral("cast('%1' as %2)")
        .arg(Value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("timestamp"));
}

// Takes apart cast('text' as TypeName) and returns the unquoted text. Brackets around the cast or
// around its operand are ignored, and the type is compared without regard to case. Any other shape
// gives an empty string, never an exception. The text itself is not checked to be a valid date or
// time.
QString TvqBaseSyntaxProvider::ReadCastLiteral(const TSQLExpressionItem *Expression, const QString &TypeName,
                                               bool TypeMayBeName)
{
    const auto *cast = dynamic_cast<const TSQLExpressionCast *>(StripBrackets(Expression));
    if (!cast)
        return QString();
    const TastToken *typeWord = nullptr;
    if (const auto *type = dynamic_cast<const TSQLTypeStandard *>(cast->Type.get())) {
        // Exactly one token is required, so a type written with anything beyond its bare word is
        // not taken.
        if (type->Tokens && type->Tokens->GetCount() == 1)
            typeWord = dynamic_cast<const TastToken *>(type->Tokens->GetItem(0));
    } else if (const auto *named = dynamic_cast<const TSQLTypeUser *>(cast->Type.get())) {
        // Some grammars read the type word as an ordinary name. It counts only when the dialect
        // says so and when it has a single part, since a qualified name refers to something else.
        if (TypeMayBeName && named->TypeName && named->TypeName->GetCount() == 1) {
            const auto *name = dynamic_cast<const TastTokenIdentifier *>(named->TypeName->GetItem(0));
            // The comparison below ignores case, which would be wrong for an identifier whose case
            // matters, so such a name is left out.
            if (name && !name->CaseSensitive())
                typeWord = name;
        }
    }
    if (!typeWord || typeWord->Text().compare(TypeName, Qt::CaseInsensitive) != 0)
        return QString();
    const auto *constant = dynamic_cast<const TSQLExpressionConstant *>(StripBrackets(cast->Operand.get()));
    // One token means a plain literal; a constant made of several tokens is not put together here.
    if (!constant || constant->GetCount() != 1)
        return QString();
    const auto *text = dynamic_cast<const TastTokenString *>(constant->GetItem(0));
    return text ? SQLUnquote(text->Text()) : QString();
}

QString TvqBaseSyntaxProvider::ParseDateLiteral(const TSQLExpressionItem *Expression) const
{
    return ReadCastLiteral(Expression, QStringLiteral("Date"), DateTypesAreNames());
}

QString TvqBaseSyntaxProvider::ParseTimeLiteral(const TSQLExpressionItem *Expression) const
{
    return ReadCastLiteral(Expression, QStringLiteral("Time"), DateTypesAreNames());
}

QString TvqBaseSyntaxProvider::ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const
{
    // The date form is tried first because FormatDateTimeLiteral writes midnight values that way;
    // only without a match is a timestamp cast looked for.
    const QString date = ReadCastLiteral(Expression, QStringLiteral("Date"), DateTypesAreNames());
    return date.isEmpty() ? ReadCastLiteral(Expression, QStringLiteral("TimeStamp"), DateTypesAreNames())
                          : date;
}

// The catalog methods from here to LoadMetadataRelations leave the work to the provider. No
// failure is absorbed on the way, so a missing provider or a failing query reaches the caller.
void TvqBaseSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             QStringList &Names)
{
    RequireMetadataProvider(Context).GetDatabasesList(Context, Connection, Names);
}

void TvqBaseSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                           QStringList &Names, const QStringList &Database)
{
    RequireMetadataProvider(Context).GetSchemasList(Context, Connection, Names, Database);
}

void TvqBaseSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                const TSQLQualifiedName *Database)
{
    RequireMetadataProvider(Context).LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqBaseSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                  const TSQLQualifiedName *Database)
{
    RequireMetadataProvider(Context).LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

// Does nothing by default and, unlike the methods above, does not need a provider.
void TvqBaseSyntaxProvider::LoadCustomAggregateFunctions(TvqBaseSQLContext *Context,
                                                         dac::Connection *Connection,
                                                         TvqMetadataContainer *Container,
                                                         const TSQLQualifiedName *Database)
{
    Q_UNUSED(Context);
    Q_UNUSED(Connection);
    Q_UNUSED(Container);
    Q_UNUSED(Database);
}

void TvqBaseSyntaxProvider::LoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                            TvqMetadataTable *Table)
{
    // The lambdas capture by reference, which holds because LoadObjectList runs them before it
    // returns and does not keep them.
    LoadObjectList(
        Context, Table, Table->Fields(),
        [&](TvqBaseMetadataProvider &P) {
            Tolerant("the dialect's loading of fields", Table, Connection,
                     [&] { DoLoadTableFields(Context, Connection, Table); });
            // Runs whether or not the dialect's loader failed. The fallback to the provider's own
            // connection is only for the log entry; the loader still receives Connection as
            // passed, null included.
            Tolerant("the metadata provider's loading of fields", Table,
                     Connection != nullptr ? Connection : P.GetConnection(),
                     [&] { P.DoLoadTableFields(Context, Connection, Table); });
        },
        [&](TvqBaseMetadataProvider &P) { P.LoadTableFields(Context, Connection, Table); });
}

void TvqBaseSyntaxProvider::LoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                           TvqMetadataView *View)
{
    LoadObjectList(
        Context, View, View->Fields(),
        [&](TvqBaseMetadataProvider &P) {
            Tolerant("the dialect's loading of fields", View, Connection,
                     [&] { DoLoadViewFields(Context, Connection, View); });
            Tolerant("the metadata provider's loading of fields", View,
                     Connection != nullptr ? Connection : P.GetConnection(),
                     [&] { P.DoLoadViewFields(Context, Connection, View); });
        },
        [&](TvqBaseMetadataProvider &P) { P.LoadViewFields(Context, Connection, View); });
}

// Fills two lists, parameters first and then fields. Each has its own loaded mark, so a call may
// find one ready and load just the other.
void TvqBaseSyntaxProvider::LoadProcedureMetadata(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataProcedure *Procedure)
{
    // Records that the provider's own loader ran. That loader receives the whole procedure rather
    // than one list, so a single run has to serve both.
    bool offline = false;
    auto loadOffline = [&](TvqBaseMetadataProvider &P) {
        offline = true;
        P.LoadProcedureMetadata(Context, Connection, Procedure);
    };
    LoadObjectList(
        Context, Procedure, Procedure->Parameters(),
        [&](TvqBaseMetadataProvider &P) {
            Tolerant("the dialect's loading of parameters", Procedure, Connection,
                     [&] { DoLoadProcedureParameters(Context, Connection, Procedure); });
            Tolerant("the metadata provider's loading of parameters", Procedure,
                     Connection != nullptr ? Connection : P.GetConnection(),
                     [&] { P.DoLoadProcedureParameters(Context, Connection, Procedure); });
        },
        loadOffline);
    // Prevents a second run of the same loader for the fields. If the parameters were loaded
    // earlier, the flag is still false here, and the fields pass can go to that loader itself.
    if (offline)
        return;
    LoadObjectList(
        Context, Procedure, Procedure->Fields(),
        [&](TvqBaseMetadataProvider &P) {
            Tolerant("the dialect's loading of fields", Procedure, Connection,
                     [&] { DoLoadProcedureFields(Context, Connection, Procedure); });
            Tolerant("the metadata provider's loading of fields", Procedure,
                     Connection != nullptr ? Connection : P.GetConnection(),
                     [&] { P.DoLoadProcedureFields(Context, Connection, Procedure); });
        },
        loadOffline);
}

void TvqBaseSyntaxProvider::LoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataSynonym *Synonym)
{
    LoadObjectList(
        Context, Synonym, Synonym->GetFields(),
        [&](TvqBaseMetadataProvider &P) {
            Tolerant("the dialect's loading of fields", Synonym, Connection,
                     [&] { DoLoadSynonymFields(Context, Connection, Synonym); });
            Tolerant("the metadata provider's loading of fields", Synonym,
                     Connection != nullptr ? Connection : P.GetConnection(),
                     [&] { P.DoLoadSynonymFields(Context, Connection, Synonym); });
        },
        [&](TvqBaseMetadataProvider &P) { P.LoadSynonymFields(Context, Connection, Synonym); });
}

// Runs the given statement directly: there is no loaded check and no clearing here, and errors are
// absorbed only when the caller itself runs under Tolerant.
void TvqBaseSyntaxProvider::LoadObjectFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             const QString &SQL, TvqMetadataFieldsList *Fields)
{
    RequireMetadataProvider(Context).LoadFieldsFromSQL(Context, Connection, SQL, Fields);
}

// Common hook of the default field loaders for tables, views, procedures and synonyms; replacing
// it changes all four. As it stands it adds nothing, and the fields come from the provider's
// loader alone.
void TvqBaseSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataObject *Object)
{
    Q_UNUSED(Context);
    Q_UNUSED(Connection);
    Q_UNUSED(Object);
}

void TvqBaseSyntaxProvider::DoLoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataTable *Table)
{
    LoadFieldsByQuery(Context, Connection, Table);
}

void TvqBaseSyntaxProvider::DoLoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             TvqMetadataView *View)
{
    LoadFieldsByQuery(Context, Connection, View);
}

// Parameters do not go through LoadFieldsByQuery, since a query describes result columns and not
// arguments. By default only the provider's loader contributes.
void TvqBaseSyntaxProvider::DoLoadProcedureParameters(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                      TvqMetadataProcedure *Procedure)
{
    Q_UNUSED(Context);
    Q_UNUSED(Connection);
    Q_UNUSED(Procedure);
}

void TvqBaseSyntaxProvider::DoLoadProcedureFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataProcedure *Procedure)
{
    LoadFieldsByQuery(Context, Connection, Procedure);
}

void TvqBaseSyntaxProvider::DoLoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataSynonym *Synonym)
{
    LoadFieldsByQuery(Context, Connection, Synonym);
}

std::unique_ptr<TSQLQualifiedName> TvqBaseSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                 dac::Connection *Connection)
{
    // Tested before the provider is looked up, so an unsupported request gets this message even
    // when no provider is set. GetDefaultSchemaNames keeps the same order.
    if (!SupportsMultipleDatabases())
        throw Exception(
            QStringLiteral("The server doesn't support queries with objects from different databases."));
    return RequireMetadataProvider(Context).GetDefaultDatabaseName(Context, Connection);
}

void TvqBaseSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  QStringList &Names)
{
    if (!SupportsSchemas())
        throw Exception(QStringLiteral("The server doesn't support schemas."));
    RequireMetadataProvider(Context).GetDefaultSchemaNames(Context, Connection, Names);
}

void TvqBaseSyntaxProvider::TransformQueryLimits(TastNode *Statement, TastNode *Offset, TastNode *Count)
{
    Q_UNUSED(Statement);
    Q_UNUSED(Offset);
    Q_UNUSED(Count);
    // Raises rather than returning quietly, so that a caller cannot mistake an unchanged statement
    // for a limited one.
    throw Exception(QStringLiteral("This syntax does not support TransformQueryLimits"));
}

// Returns the index of the field, or -1 when an argument is null or nothing matches. The real
// names of all fields are tried before any alternative name, so a real name at index 5 wins over
// an equal alternative name at index 0.
int TvqBaseSyntaxProvider::FindFieldIndex(TvqBaseSQLContext *Context, const TSQLQualifiedName *ColumnName,
                                          const TvqMetadataFieldsList *Fields) const
{
    if (!Context || !ColumnName || !Fields)
        return -1;
    for (int i = 0; i < Fields->GetCount(); ++i)
        if (Context->SameNames(Fields->GetField(i)->Name(), ColumnName))
            return i;
    // An alternative name is a single identifier, so a qualified column name cannot equal one.
    if (ColumnName->GetCount() != 1)
        return -1;
    const TastToken *part = ColumnName->GetItem(0);
    for (int i = 0; i < Fields->GetCount(); ++i) {
        const TastTokenIdentifier *alt = Fields->GetField(i)->AltNameId();
        if (alt && !alt->Text().isEmpty() && Context->CompareNameParts(*alt, *part) == 0)
            return i;
    }
    return -1;
}

namespace {

// Whether Prefix followed by the reference's leading parts matches ObjectName part by part (from the
// left), with the object name shorter than the candidate reference. Parts are given leftmost first.
bool MatchesLeading(TvqBaseSQLContext *Context, const std::vector<const TastToken *> &Candidate,
                    const std::vector<const TastToken *> &Object)
{
    // At least one part must be left over after the object name, as that remainder names the
    // field.
    if (Object.size() >= Candidate.size())
        return false;
    for (std::size_t i = 0; i < Object.size(); ++i)
        if (Context->CompareNameParts(*Candidate[i], *Object[i]) != 0)
            return false;
    return true;
}

// A qualified name keeps its last part at index 0, so d.s.t is stored as t, s, d and is turned
// round here. A null name gives an empty list, which lets a missing default database simply add
// nothing.
std::vector<const TastToken *> LeftmostFirst(const TSQLQualifiedName *Name)
{
    std::vector<const TastToken *> parts;
    if (!Name)
        return parts;
    for (int i = Name->GetCount() - 1; i >= 0; --i)
        parts.push_back(Name->GetItem(i));
    return parts;
}

} // namespace

// Tells how many leading parts of Reference name the object, the rest being the field, or -1
// without a match. For s.t.f and the object s.t the result is 2. The reference is tried as
// written, then behind the default database, then behind that database and each default schema, so
// explicit qualifiers come before defaults.
int TvqBaseSyntaxProvider::MatchObjectName(TvqBaseSQLContext *Context, const TSQLQualifiedName *Reference,
                                           const TSQLQualifiedName *ObjectName) const
{
    // A reference of one part has no room for both an object and a field.
    if (!Context || !Reference || !ObjectName || Reference->GetCount() < 2)
        return -1;
    const std::vector<const TastToken *> reference = LeftmostFirst(Reference);
    const std::vector<const TastToken *> object = LeftmostFirst(ObjectName);
    const int objectParts = static_cast<int>(object.size());
    if (MatchesLeading(Context, reference, object))
        return objectParts;
    const std::vector<const TastToken *> database = LeftmostFirst(Context->DefaultDatabaseName());
    const int databaseParts = static_cast<int>(database.size());
    std::vector<const TastToken *> candidate = database;
    candidate.insert(candidate.end(), reference.begin(), reference.end());
    // Parts added from the default database are not in the reference and are taken off again: with
    // the default database d, s.t.f matches the object d.s.t with 3 - 1 = 2 parts. Without a
    // default database this repeats the first test and fails as it did.
    if (MatchesLeading(Context, candidate, object))
        return objectParts - databaseParts;
    if (const TSQLIdentifiersCollection *schemas = Context->DefaultSchemas()) {
        for (int s = 0; s < schemas->GetCount(); ++s) {
            // Rebuilt for each schema, since the previous round left its own schema and the
            // reference in the vector.
            candidate = database;
            candidate.push_back(schemas->GetItem(s));
            candidate.insert(candidate.end(), reference.begin(), reference.end());
            // One more part is taken off for the schema: with the defaults d and s, t.f matches
            // the object d.s.t with 3 - 1 - 1 = 1 part. The first schema that fits decides, so
            // their order matters.
            if (MatchesLeading(Context, candidate, object))
                return objectParts - databaseParts - 1;
        }
    }
    return -1;
}

bool TvqBaseSyntaxProvider::GroupByOrderMatters(const TSQLGroupByList &List) const
{
    return List.Grouping == 2;
}

bool TvqBaseSyntaxProvider::GetQueryLimits(TastNode *Statement, TastNode *&Offset, TastNode *&Count) const
{
    Q_UNUSED(Statement);
    Q_UNUSED(Offset);
    Count = nullptr;
    return false;
}
