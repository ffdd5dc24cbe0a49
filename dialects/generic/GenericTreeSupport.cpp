/*
 * Builds syntax tree nodes for SQL constructs that several dialects share, by replaying a parse
 * already made. Grammar choices come from Decision, words with no content are passed by Skip, and
 * sub-expressions come from reader callbacks that move the same replay on. Decisions and tokens
 * must therefore be taken in exactly the order the grammar recorded them, since one extra or
 * omitted read puts the rest out of step. Nodes are handed over by unique_ptr, from operand to
 * parent to caller. Quoted and keyword names also pass through small per-thread tables that keep
 * earlier identifier checks.
 */
#include "dialects/generic/GenericTreeSupport.h"

#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqInternedText.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

// A context without a metadata container, or a container without a list of custom aggregates,
// answers false just as a null context does.
bool IsCustomAggregateName(TvqBaseSQLContext *Context, const TSQLQualifiedName &Name)
{
    const TvqMetadataContainer *container = Context ? Context->MetadataContainer() : nullptr;
    return container && container->CustomAggregateFunctions() &&
           container->CustomAggregateFunctions()->IndexOf(&Name) >= 0;
}

// The provider's listed aggregates are asked first, and the metadata container is searched only
// when they hold no match.
bool IsAggregateName(TvqBaseSQLContext *Context, const TSQLQualifiedName &Name)
{
    if (!Context)
        return false;
    return Context->ListedAggregateEntry(Name) || IsCustomAggregateName(Context, Name);
}

// A null Quantifier passes whatever the arguments are, so callers can call this without testing
// for one first.
void RefuseQuantifierWithoutArgument(const TvqToken *Quantifier, const TSQLExpressionsList *Arguments)
{
    if (Quantifier && (!Arguments || Arguments->GetCount() == 0))
        throw EvqSQLError::CreateFromToken(
            QStringLiteral("%1 needs an argument").arg(Quantifier->Text.toUpper()), Quantifier);
}

// Chooses between an aggregate and a plain function node and moves Name and Arguments into it.
// Name must not be null when there are arguments, since it is then dereferenced for the lookup.
std::unique_ptr<TSQLExpressionItem>
MakeCallNode(TvqBaseSQLContext *Context, TastContextBase *C, std::unique_ptr<TSQLQualifiedName> Name,
             const TvqToken *Quantifier, bool Distinct, std::unique_ptr<TSQLExpressionsList> Arguments,
             const std::function<void(TSQLQualifiedName &, const TSQLQualifiedName *)> &NameRead)
{
    // Done before any node is built, so a refused call throws with nothing half made; the
    // unique_ptr parameters free what was passed in.
    RefuseQuantifierWithoutArgument(Quantifier, Arguments.get());
    const bool hasArguments = Arguments && Arguments->GetCount() > 0;
    // The listed entry answers whether the call is an aggregate and gives its spelling: one lookup.
    const TSQLQualifiedName *listed =
        hasArguments && Context ? Context->ListedAggregateEntry(*Name) : nullptr;
    // The tests run from cheapest to dearest: Distinct decides alone, then the entry already
    // found, and the metadata container is asked last. With no arguments all three are passed
    // over, and the call becomes a plain function below.
    if (hasArguments && (Distinct || listed || IsCustomAggregateName(Context, *Name))) {
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        // The name has to be settled here, while Name still owns it, because the reset below moves
        // it away. NameRead takes the place of the normalisation; with neither a reader nor a
        // context the name stays as written.
        if (NameRead)
            NameRead(*Name, listed);
        else if (Context)
            Context->NormalizeAggregateName(*Name, listed);
        aggregate->Name.reset(std::move(Name));
        // Only Distinct is recorded: an ALL token passed as Quantifier with Distinct false gives
        // 0, the same as no quantifier at all.
        aggregate->Quantifier = Distinct ? 1 : 0;
        if (Arguments->GetCount() == 1) {
            // ExtractAt passes ownership out of the list as a more general node type. The cast
            // back is unchecked and relies on the list holding expression items.
            aggregate->Argument.reset(std::unique_ptr<TSQLExpressionItem>(
                static_cast<TSQLExpressionItem *>(Arguments->ExtractAt(0).release())));
        } else {
            auto list = std::make_unique<TSQLExpressionItemWithExpressionList>(C);
            // Taking item 0 until the list is empty keeps the written order: (a, b, c) gives a,
            // then b, then c.
            while (Arguments->GetCount() > 0)
                list->Add(Arguments->ExtractAt(0));
            aggregate->Argument.reset(std::move(list));
        }
        return aggregate;
    }
    // Arguments goes in as it came, so a null list stays null and an empty one stays empty.
    auto function = std::make_unique<TSQLExpressionFunction>(C);
    function->Name.reset(std::move(Name));
    function->Arguments.reset(std::move(Arguments));
    return function;
}

namespace {
// A quote character as a text of static data, so that unquoting a name allocates nothing for it.
QString QuoteText(char Quote)
{
    switch (Quote) {
    case '[':
        return QStringLiteral("[");
    case ']':
        return QStringLiteral("]");
    case '`':
        return QStringLiteral("`");
    default:
        // The assertion is checked in debug builds; where it is compiled out, any other character
        // falls through to the double quote.
        Q_ASSERT(Quote == '"');
        return QStringLiteral("\"");
    }
}
} // namespace

namespace {
// The last answer of one thread to whether a keyword kind's text needs no quotes as a name, filed under
// the extender epoch of the context that gave it (new with every context and every change of its
// dialect). The answer depends on nothing else, and the same few keywords stand as names again and
// again: a kept answer spares the hash and the lookup of the context's own identifier answers.
struct TKeywordNameAnswer
{
    // Epoch, Kind and Text together are the key of the kept answer, and Valid is the answer
    // itself.
    uint64_t Epoch = 0;
    int32_t Kind = 0;
    QString Text;
    bool Valid = false;
};
// Must stay a power of two, since the slot is found by masking with this count minus one.
constexpr int32_t kKeywordNameSlots = 64;
// One table per thread, so entries are read and overwritten without a lock.
thread_local TKeywordNameAnswer GKeywordNameAnswers[kKeywordNameSlots];

// A keyword token standing as a name: not case sensitive, quoted when written only where the context
// cannot read its text as a plain identifier.
std::unique_ptr<TastTokenIdentifier> KeywordName(TastContextBase *C, const TvqToken &Token)
{
    // With no syntax provider to ask, nothing is looked up or kept, and the name is made directly.
    if (!C || !C->HasSyntaxProvider())
        return TastTokenIdentifier::CreateWithName(C, Token.Text, false);
    // Kinds that differ by a multiple of 64 share a slot: 6 and 70 both land in slot 6, and the
    // later one replaces the earlier. This is why the full Kind is compared below.
    TKeywordNameAnswer &kept = GKeywordNameAnswers[Token.Kind & (kKeywordNameSlots - 1)];
    const uint64_t epoch = C->ExtenderEpoch();
    // Numbers and sizes are compared first. Once the sizes match, equal data pointers prove equal
    // text, so the characters are compared only when the two strings have different buffers.
    if (kept.Epoch != epoch || kept.Kind != Token.Kind || kept.Text.size() != Token.Text.size() ||
        (kept.Text.constData() != Token.Text.constData() && kept.Text != Token.Text)) {
        // The check runs before any field of the slot changes, so if it throws, the earlier entry
        // is still whole and still matches its own key.
        kept.Valid = C->IsValidIdentifier(Token.Text);
        kept.Epoch = epoch;
        kept.Kind = Token.Kind;
        kept.Text = Token.Text;
    }
    return TastTokenIdentifier::CreateWithKnownQuoting(C, Token.Text, kept.Valid);
}

// The last answer of one thread for a quoted name's text as written: the name it stands for and
// whether that name needs no quotes, filed under the extender epoch of the context that gave it (new
// with every context and every change of its dialect or the dialect's settings) and the pair of quotes.
// The same quoted names come again and again: a kept answer spares the copy that unquotes the text and
// the context's identifier check.
struct TQuotedNameAnswer
{
    uint64_t Epoch = 0;
    // The pair is part of the key because the same written text unquotes differently under another
    // pair of quotes.
    char Open = 0;
    char Close = 0;
    bool Valid = false;
    QString Quoted;
    QString Name;
};
// A power of two, as the slot function masks with this count minus one; it must also stay above 2,
// the largest slot given to very short texts.
constexpr qsizetype kQuotedNameSlots = 128;
thread_local TQuotedNameAnswer GQuotedNameAnswers[kQuotedNameSlots];

// The place of a quoted text: its length and three units inside the quotes, which tell apart the
// names a text repeats (t1, t2; a_id, b_id) without hashing every unit.
qsizetype QuotedNameSlot(const QString &Text)
{
    // Texts under three units have too few units to sample, so their length, 0 to 2, serves as the
    // slot.
    const qsizetype size = Text.size();
    if (size < 3)
        return size;
    const QChar *units = Text.constData();
    // For "t1" in double quotes the size is 4 and the sampled units are t (116), 1 (49) and 1
    // again: 388 + 3596 + 343 + 49 = 4376. For "t2" the sum is 4384.
    const uint32_t mixed = uint32_t(size) * 97u + units[1].unicode() * 31u + units[size / 2].unicode() * 7u +
                           units[size - 2].unicode();
    // Folding in the higher bits before masking spreads close sums: 4376 gives slot 58 and 4384
    // gives slot 2. Different texts may still share a slot, so the caller compares the whole text.
    return (mixed ^ (mixed >> 7)) & (kQuotedNameSlots - 1);
}

// A name quoted by Pair (open, close) as written in Text: case sensitive, quoted when written only where
// the context cannot read it as a plain identifier.
std::unique_ptr<TastTokenIdentifier> QuotedName(TastContextBase *C, const QString &Text, const char *Pair)
{
    // Without a provider the text is unquoted afresh for each call and neither interned nor kept.
    if (!C || !C->HasSyntaxProvider())
        return TastTokenIdentifier::CreateWithName(
            C, UnquoteIdentifier(Text, QuoteText(Pair[0]), QuoteText(Pair[1])), true);
    TQuotedNameAnswer &kept = GQuotedNameAnswers[QuotedNameSlot(Text)];
    const uint64_t epoch = C->ExtenderEpoch();
    // The entry is reused only if epoch, both quotes and the full written text agree. The slot
    // alone proves nothing, as it comes from a length and three sampled units.
    if (kept.Epoch != epoch || kept.Open != Pair[0] || kept.Close != Pair[1] ||
        kept.Quoted.size() != Text.size() ||
        (kept.Quoted.constData() != Text.constData() && kept.Quoted != Text)) {
        QString name = UnquoteIdentifier(Text, QuoteText(Pair[0]), QuoteText(Pair[1]));
        // Kept once for the process where there is room: the nodes' copies then touch no count.
        QString interned = InternedText(name);
        if (!interned.isNull())
            name = std::move(interned);
        // Asked before the place is written: a check that throws leaves no answer under another's text.
        const bool valid = C->IsValidIdentifier(name);
        kept.Name = std::move(name);
        kept.Valid = valid;
        kept.Epoch = epoch;
        kept.Open = Pair[0];
        kept.Close = Pair[1];
        kept.Quoted = Text;
    }
    std::unique_ptr<TastTokenIdentifier> name =
        TastTokenIdentifier::CreateWithKnownQuoting(C, kept.Name, kept.Valid);
    // CreateWithKnownQuoting is given no case rule, so it is set on the new node here, whether the
    // answer was kept or fresh.
    name->SetCaseSensitive(true);
    return name;
}
} // namespace

std::unique_ptr<TastTokenIdentifier> QuotedOrKeywordIdentifier(TvqReplay &R, TvqRule Rule,
                                                               TvqBaseSQLContext *Context, TastContextBase *C,
                                                               const char *Quotes, TvqRule KeywordRule)
{
    // An inline name rule (given as no rule) has no start or end to read.
    if (Rule.IsValid())
        R.Enter(Rule);
    // The decision is taken while the arguments are evaluated, so it is consumed before the called
    // function reads its token.
    std::unique_ptr<TastTokenIdentifier> name =
        IdentifierAfterDecision(R, R.Decision(), Context, C, Quotes, KeywordRule);
    if (Rule.IsValid())
        R.Leave(Rule);
    return name;
}

// Turns the decision into one of three forms: plain, quoted or keyword. Quotes must hold an even
// number of characters, because it is walked two at a time up to its terminator.
std::unique_ptr<TastTokenIdentifier> IdentifierAfterDecision(TvqReplay &R, int Decision,
                                                             TvqBaseSQLContext *Context, TastContextBase *C,
                                                             const char *Quotes, TvqRule KeywordRule)
{
    // The pair of quotes of a quoted alternative; past the last pair, the keyword.
    const char *pair = Quotes;
    // With Quotes holding a double-quote pair and then [], decision 1 stays on the first pair,
    // decision 2 moves to [] and decision 3 reaches the terminator, which means a keyword.
    // Decision 0 does not enter the loop.
    for (int alternative = 1; alternative < Decision && *pair != 0; ++alternative)
        pair += 2;
    if (Decision == 0)
        return PlainIdentifier(Context, R.Token()->Text);
    if (*pair != 0)
        return QuotedName(C, R.Token()->Text, pair);
    if (KeywordRule.IsValid())
        R.Enter(KeywordRule);
    // Which keyword was chosen is of no interest, as the token carries its kind and text, but the
    // decision must still be consumed to keep the replay in step.
    R.Decision();
    std::unique_ptr<TastTokenIdentifier> name = KeywordName(C, *R.Token());
    if (KeywordRule.IsValid())
        R.Leave(KeywordRule);
    return name;
}

namespace {
// The prefix operator Text over Operand, written apart from it when Apart is set.
std::unique_ptr<TSQLExpressionItem> PrefixNode(TastContextBase *C, QString Text,
                                               std::unique_ptr<TSQLExpressionItem> Operand, bool Apart)
{
    std::unique_ptr<TSQLExpressionOperator> prefix;
    if (Apart)
        prefix =
            TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, std::move(Text));
    else
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, std::move(Text));
    prefix->Operand.reset(std::move(Operand));
    return prefix;
}
} // namespace

std::unique_ptr<TSQLExpressionItem>
MakePrefixOperator(TastContextBase *C, QString Text, std::unique_ptr<TSQLExpressionItem> Operand, bool Apart)
{
    // The operand is inspected before it is moved into the new node; inner only looks at it and
    // owns nothing.
    const auto *inner = NodeCast<TSQLExpressionOperatorPrefix>(Operand.get());
    // Both texts must begin with a minus: "-" over "-a" is set apart, while "+" over "-a" stays
    // joined unless the caller asked for Apart.
    Apart = Apart || (Text.startsWith(u'-') && inner && inner->OperatorText().startsWith(u'-'));
    return PrefixNode(C, std::move(Text), std::move(Operand), Apart);
}

std::unique_ptr<TSQLExpressionItem> MakeSignOperator(TastContextBase *C, QString Sign,
                                                     std::unique_ptr<TSQLExpressionItem> Operand,
                                                     bool ApartFromPrefix)
{
    // The operand's node type decides, and the text of Sign plays no part. This too must be
    // settled before Operand is moved.
    const bool apart = NodeCast<TSQLExpressionParameter>(Operand.get()) ||
                       (ApartFromPrefix && NodeCast<TSQLExpressionOperatorPrefix>(Operand.get())) ||
                       NodeCast<TSQLExpressionOperatorPrefixWithSpace>(Operand.get());
    return PrefixNode(C, std::move(Sign), std::move(Operand), apart);
}

void ReadJoinHint(TvqReplay &R, TvqRule Rule, TSQLJoinKind &Kind)
{
    // Indexed directly by the decision, so the order must follow the alternatives of the grammar
    // rule.
    static const char *const hints[] = {"Loop", "Hash", "Merge", "Remote"};
    R.Enter(Rule);
    // The text comes from the table and not from the token, so the hint takes this spelling
    // whatever case it was typed in. The token itself is passed by the Skip that follows.
    Kind.Hint.reset(
        TastToken::CreateWithText<TastTokenKeyword>(Kind.Context(), StaticText(hints[R.Decision()])));
    R.Skip();
    R.Leave(Rule);
}

std::unique_ptr<TSQLJoinKind> WrittenJoinKind(TvqReplay &R, TastContextBase *C)
{
    // This first decision separates INNER from the outer joins, and a second one picks the side.
    // LEFT OUTER is read as 1, 0, 1, and plain LEFT as 1, 0 and then a value other than 1.
    if (R.Decision() == 0) {
        R.Skip();
        return std::make_unique<TSQLJoinKindInner>(C);
    }
    std::unique_ptr<TSQLJoinKindOuter> outer;
    switch (R.Decision()) {
    case 0:
        outer = std::make_unique<TSQLJoinKindLeft>(C);
        break;
    case 1:
        outer = std::make_unique<TSQLJoinKindRight>(C);
        break;
    default:
        outer = std::make_unique<TSQLJoinKindFull>(C);
        break;
    }
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        // Keeps whether the optional word was there, since LEFT JOIN and LEFT OUTER JOIN otherwise
        // give the same node.
        outer->OuterWritten = true;
    }
    return outer;
}

std::unique_ptr<TSQLFromSource> WithNestedJoins(TvqReplay &R, TastContextBase *C,
                                                std::unique_ptr<TSQLFromSource> Source,
                                                const TSourceReader &Part)
{
    // With no nested join the source goes back unwrapped, so a group made here has at least two
    // members.
    if (R.Decision() != 1)
        return Source;
    auto group = std::make_unique<TSQLFromGroup>(C);
    group->Add(std::move(Source));
    group->Add(Part());
    while (R.Decision() == 1)
        group->Add(Part());
    return group;
}

void UnionChainBody(TvqReplay &R, TSQLSubQueryExpressions &Group, const TQueryTermReader &Term)
{
    Group.Add(Term());
    while (R.Decision() == 1) {
        // TokenText also moves past the operator, so it has to come before the decision on ALL and
        // before Term reads on. The text is held until the member it belongs to exists.
        QString text = R.TokenText();
        bool all = false;
        if (R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQueryExpression> member = Term();
        // The operator is stored on the member to its right: in A UNION ALL B UNION C, B carries
        // UNION with All set, C carries UNION without it, and A carries none.
        member->UnionOperator = std::move(text);
        member->All = all;
        Group.Add(std::move(member));
    }
}

std::unique_ptr<TSQLSubQueryExpression> QueryTermBody(TvqReplay &R, TastContextBase *C,
                                                      const TQueryTermReader &Block,
                                                      const TQueryGroupReader &Expression)
{
    if (R.Decision() == 0)
        return Block();
    R.Skip();
    auto group = std::make_unique<TSQLSubQueryExpressions>(C);
    // The reader fills the group in place between the two skips, which pass the opening and the
    // closing parenthesis.
    Expression(*group);
    R.Skip();
    return group;
}

std::unique_ptr<TSQLFromSource> JoinPartSource(TvqReplay &R, TastContextBase *C,
                                               const TSourceReader &Reference, const TSourceReader &Part,
                                               const TExpressionReader &Condition)
{
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        // After a comma neither JoinKind nor JoinCondition is set here, which tells this source
        // from a joined one.
        R.Skip();
        return Reference();
    case 1:
        // Passes CROSS and JOIN together. No condition is read for this form.
        R.Skip(2);
        source = Reference();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        return source;
    default:
        break;
    }
    std::unique_ptr<TSQLJoinKind> kind;
    // A bare JOIN gives the same node as a written INNER JOIN, so the tree does not keep which of
    // the two was typed.
    if (R.Decision() == 0)
        kind = WrittenJoinKind(R, C);
    else
        kind = std::make_unique<TSQLJoinKindInner>(C);
    R.Skip();
    // For a JOIN b JOIN c ON x ON y, the part starting at the first JOIN reads b, then the nested
    // part JOIN c ON x, and groups b with c. The kind and the condition y are then set on that
    // group, not on b.
    source = WithNestedJoins(R, C, Reference(), Part);
    source->JoinKind.reset(std::move(kind));
    R.Skip();
    source->JoinCondition.reset(Condition());
    return source;
}

std::unique_ptr<TSQLExpressionItem> CaseFunctionBody(TvqReplay &R, TastContextBase *C,
                                                     const TExpressionReader &Value,
                                                     const TExpressionReader &Condition)
{
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // Decides for the whole expression: in the searched form there is no operand and WHEN takes a
    // condition, otherwise WHEN takes a value to compare with the operand.
    const bool searched = R.Decision() == 1;
    if (!searched)
        node->Operand.reset(Value());
    // The body runs before its test because the grammar demands at least one WHEN. The skips
    // inside pass WHEN and THEN.
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(searched ? Condition() : Value());
        R.Skip();
        item->ThenValue.reset(Value());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    // A new decision, not the one that ended the loop: it tells whether ELSE follows. Without
    // ELSE, ElseValue is left unset.
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(Value());
    }
    R.Skip();
    return node;
}

std::unique_ptr<TastNode> SelectItemBody(TvqReplay &R, TastContextBase *C, const TAliasReader &AliasName,
                                         const TObjectNameReader &ObjectName, const TExpressionReader &Value)
{
    switch (R.Decision()) {
    case 0:
        R.Skip();
        return std::make_unique<TSQLSelectItemAllColumns>(C);
    case 1: {
        auto alias = std::make_unique<TSQLAliasEqualsExpression>(C);
        // The alias is written before the value here, so it must be read first and held until the
        // item can take it.
        AliasName(*alias);
        R.Skip();
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Value());
        item->Alias.reset(std::move(alias));
        return item;
    }
    case 2: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(ObjectName());
        // The dot and the star are passed by this single skip.
        R.Skip();
        return item;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Value());
        // Two decisions in a row: whether there is an alias, then whether AS precedes it. "x AS y"
        // reads 1, 1 and "x y" reads 1, 0, and AsWritten keeps the difference.
        if (R.Decision() == 1) {
            auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
            if (R.Decision() == 1) {
                R.Skip();
                alias->AsWritten = true;
            }
            AliasName(*alias);
            item->Alias.reset(std::move(alias));
        }
        return item;
    }
    }
}

// Any Which other than 1, 2 or 3 gives the NULL test. Negation is left for the caller to set on
// the returned node.
std::unique_ptr<TSQLExpressionIs> MakeIsPredicate(TastContextBase *C, int Which,
                                                  std::unique_ptr<TSQLExpressionItem> Left)
{
    switch (Which) {
    case 1:
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsFalse>(C, std::move(Left));
    case 2:
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsTrue>(C, std::move(Left));
    case 3:
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsUnknown>(C, std::move(Left));
    default:
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Left));
    }
}

std::unique_ptr<TSQLExpressionItem> PredicateTailBody(TvqReplay &R, TastContextBase *C,
                                                      std::unique_ptr<TSQLExpressionItem> Left,
                                                      const TPredicateReaders &Read)
{
    // Reads a [ NOT ]: true when written.
    auto negation = [&R]() {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    switch (R.Decision()) {
    case 0: {
        R.Skip();
        auto truth = std::make_unique<TSQLExpressionConstant>(C);
        // The decision is taken before the skip that passes the word. The constant gets this fixed
        // spelling, not the typed one.
        truth->AddKeyword(R.Decision() == 0 ? QStringLiteral("True") : QStringLiteral("False"));
        R.Skip();
        return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Left), QStringLiteral("="),
                                                                std::move(truth));
    }
    case 1: {
        // The operator comes before the decision on what follows it, so it is held here and then
        // moved into the comparison or into the quantified reader.
        std::unique_ptr<TSQLOperator> op = Read.ComparisonOperator();
        if (R.Decision() == 0) {
            auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                C, std::move(Left), std::move(op));
            comparison->Right.reset(Read.Value());
            return comparison;
        }
        return Read.Quantified(std::move(Left), std::move(op));
    }
    case 2: {
        R.Skip();
        const bool negated = negation();
        // Where the grammar allows NULL alone, the replay holds no decision at this point, and
        // reading one would take a later construct's. TruthTests guards against that, and 0 stands
        // for NULL.
        std::unique_ptr<TSQLExpressionIs> is =
            MakeIsPredicate(C, Read.TruthTests ? R.Decision() : 0, std::move(Left));
        is->Negated = negated;
        R.Skip();
        return is;
    }
    case 3: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(Left));
        like->Negated = negation();
        R.Skip();
        like->Keyword = QStringLiteral("Like");
        like->Pattern.reset(Read.Value());
        if (R.Decision() == 1) {
            R.Skip();
            like->Escape.reset(Read.Value());
        }
        return like;
    }
    case 4: {
        // The tail is read as an optional NOT, BETWEEN, the low bound, AND, the high bound; the
        // two skips pass the keywords.
        auto between =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Left));
        between->Negated = negation();
        R.Skip();
        between->Low.reset(Read.Value());
        R.Skip();
        between->High.reset(Read.Value());
        return between;
    }
    default: {
        // Held in a variable because the node's class is not known until the decision after the
        // opening parenthesis.
        const bool negated = negation();
        R.Skip(2);
        std::unique_ptr<TSQLExpressionItem> e;
        if (R.Decision() == 0) {
            auto in =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(C, std::move(Left));
            in->Statement.reset(Read.SubSelect());
            in->Negated = negated;
            e = std::move(in);
        } else {
            auto in =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(Left));
            in->Values.reset(Read.ValueList());
            in->Negated = negated;
            e = std::move(in);
        }
        // Passes the closing parenthesis for both forms of IN.
        R.Skip();
        return e;
    }
    }
}

// Makes new identifier tokens, so Aliases keeps its own, and replaces whatever column names Source
// had. An empty Aliases sets an empty list, not a null one.
void SetSourceColumnAliases(TastContextBase *C, TSQLFromSource &Source,
                            const TastAliasExpressionsList &Aliases)
{
    auto names = std::make_unique<TastIdentifiersList>(C);
    for (int i = 0; i < Aliases.GetCount(); ++i) {
        TastToken *name = Aliases.GetItem(i)->Name;
        // An identifier keeps its own case rule, while any other token is unquoted as a string and
        // made case sensitive. An alias with no name token adds nothing, so the result can be
        // shorter than Aliases.
        if (auto *identifier = NodeCast<TastTokenIdentifier>(name))
            names->Add(
                TastTokenIdentifier::CreateWithName(C, identifier->Text(), identifier->CaseSensitive()));
        else if (name)
            names->Add(TastTokenIdentifier::CreateWithName(C, SQLUnquote(name->Text()), true));
    }
    Source.ColumnAliases.reset(std::move(names));
}

std::unique_ptr<TSQLExpressionItem> BracketedBeforeDot(TastContextBase *C,
                                                       std::unique_ptr<TSQLExpressionItem> Value)
{
    bool integer = false;
    if (const auto *parameter = NodeCast<TSQLExpressionParameter>(Value.get())) {
        integer = NodeCast<TastTokenNumber>(parameter->Name.get()) != nullptr;
    } else if (const auto *constant = NodeCast<TSQLExpressionConstant>(Value.get())) {
        const int count = constant->GetCount();
        // The last token of the constant is the one that would touch the dot, so it alone is
        // tested; an empty constant has none.
        const auto *number = count > 0 ? NodeCast<TastTokenNumber>(constant->GetItem(count - 1)) : nullptr;
        // 12 counts as an integer and gets brackets, while 1.5 and 1E5 do not, as they already
        // hold a point or an exponent.
        integer = number && !number->Text().isEmpty() && number->Text().back().isDigit() &&
                  !number->Text().contains(u'.') && !number->Text().contains(u'e', Qt::CaseInsensitive);
    }
    if (!integer)
        return Value;
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, std::move(Value));
}

// Supplies the space kind shared by these token lists, so that callers building a clause word by
// word cannot mix kinds; the two helpers below do the same for symbols and bare spaces.
void ListKeyword(TastNodeWithList &List, const char *Text)
{
    List.AddKeyword(StaticText(Text), false, kTokenListSpace);
}

void ListSymbol(TastNodeWithList &List, const char *Text)
{
    List.AddSymbol(StaticText(Text), false, kTokenListSpace);
}

void ListSpace(TastNodeWithList &List)
{
    List.AddSpace(kTokenListSpace);
}
