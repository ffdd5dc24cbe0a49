// What the dialects' tree builders share beyond one grammar: left-nesting operator chains and the test
// that a called name is an aggregate.
#pragma once

#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class TvqBaseSQLContext;
class TSQLQualifiedName;
class TSQLFromSource;
class TSQLJoinKind;
class TSQLAliasExpression;
class TSQLDatabaseObject;
class TSQLSelectItems;
class TSQLSubSelectStatement;
class TSQLExpressionsList;
class TSQLOperator;
class TastNode;
class TastAliasExpressionsList;
class TastNodeWithList;
class TastTokenIdentifier;

// The rest of a LeftChain after its first operand Left, from the first operator on (the loop's decision 1
// read). Out of line, so that a level with no operator after its operand costs its caller one decision.
template <class Operand>
[[gnu::noinline]] std::unique_ptr<TSQLExpressionItem>
LeftChainRest(TvqReplay &R, TastContextBase *C, std::unique_ptr<TSQLExpressionItem> Left, Operand Next)
{
    do {
        R.Decision();
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Left), TSQLOperator::CreateWithText(C, R.TokenText()));
        node->Right.reset(Next());
        Left = std::move(node);
    } while (R.Decision() == 1);
    return Left;
}

// A chain of one precedence level read from a loop of ( operator choice, operand ): it nests to the
// left, a - b - c being (a - b) - c, each operator keeping its text as written. Inline, and so is the
// first operand where Next's level is: most operands have no operator after them, and each level read
// in its own frame cost them a call, a frame and a result moved through memory.
template <class Operand>
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> LeftChain(TvqReplay &R, TastContextBase *C,
                                                                            Operand Next)
{
    std::unique_ptr<TSQLExpressionItem> left = Next();
    if (R.Decision() == 1) [[unlikely]]
        return LeftChainRest(R, C, std::move(left), Next);
    return left;
}

// A level met on the way back up from an operand read below it: the rest of its chain where it goes on
// (the loop's decision 1), then its end. Operand is updated in place, so that this costs what writing the
// two steps out does.
template <class Operand>
[[gnu::always_inline]] inline void LeftChainUp(TvqReplay &R, TastContextBase *C,
                                               std::unique_ptr<TSQLExpressionItem> &Left, Operand Next,
                                               TvqRule Rule)
{
    if (R.Decision() == 1)
        Left = LeftChainRest(R, C, std::move(Left), Next);
    R.Leave(Rule);
}

// The rest of a LogicalChain after its first term First, from the first keyword on (the loop's decision 1
// read); out of line as LeftChainRest is.
template <class Collection, class Member>
[[gnu::noinline]] std::unique_ptr<TSQLExpressionItem>
LogicalChainRest(TvqReplay &R, TastContextBase *C, std::unique_ptr<TSQLExpressionItem> First, Member Next)
{
    auto chain = std::make_unique<Collection>(C);
    chain->Add(std::move(First));
    do {
        R.Skip();
        chain->Add(Next());
    } while (R.Decision() == 1);
    return chain;
}

// A chain of terms joined by one logical operator (a loop of ( keyword, term )): one collection node
// only when there are at least two members, else the term itself. Inline as LeftChain is.
template <class Collection, class Member>
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
LogicalChain(TvqReplay &R, TastContextBase *C, Member Next)
{
    std::unique_ptr<TSQLExpressionItem> first = Next();
    if (R.Decision() == 1) [[unlikely]]
        return LogicalChainRest<Collection>(R, C, std::move(first), Next);
    return first;
}

// The items of a list read as item { "," item }: each is added to Into in order.
template <class List, class Item> void CommaList(TvqReplay &R, List &Into, Item Next)
{
    Into.Add(Next());
    while (R.Decision() == 1) {
        R.Skip();
        Into.Add(Next());
    }
}

// A reader a shared routine below calls back: a reference to the caller's callable, called in place, with
// nothing copied, allocated or destroyed per call (these routines run for every select item, predicate and
// query term). It refers to the callable, so it must not outlive it: a lambda written among the call's
// arguments lives as long as the call, and readers kept in a struct refer to lambdas the caller names.
template <class Signature> class TReaderRef;

template <class Result, class... Args> class TReaderRef<Result(Args...)>
{
public:
    template <class Callable, class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TReaderRef>>>
    TReaderRef(Callable &&Target) noexcept
        : FTarget(const_cast<void *>(static_cast<const void *>(std::addressof(Target)))),
          FCall([](void *Object, Args... Arguments) -> Result {
              return (*static_cast<std::remove_reference_t<Callable> *>(Object))(
                  std::forward<Args>(Arguments)...);
          })
    {
    }
    Result operator()(Args... Arguments) const { return FCall(FTarget, std::forward<Args>(Arguments)...); }

private:
    void *FTarget;
    Result (*FCall)(void *, Args...);
};

class TSQLSubQueryExpression;
class TSQLSubQueryExpressions;
using TQueryTermReader = TReaderRef<std::unique_ptr<TSQLSubQueryExpression>()>;

// The members of term { UNION [ ALL ] term } added to Group in order; each later member keeps the
// operator as written and whether ALL followed it.
void UnionChainBody(TvqReplay &R, TSQLSubQueryExpressions &Group, const TQueryTermReader &Term);

using TQueryGroupReader = TReaderRef<void(TSQLSubQueryExpressions &)>;

// A term of a union chain: (0) a block; (1) "(" query expression ")", a nested group even with one member.
std::unique_ptr<TSQLSubQueryExpression> QueryTermBody(TvqReplay &R, TastContextBase *C,
                                                      const TQueryTermReader &Block,
                                                      const TQueryGroupReader &Expression);

// The name a plain identifier token stands for. Its text alone scans as that one token, so it needs no
// quotes wherever Context's provider accepts it, which is asked here once for the node. Inline: every
// builder's name reader makes its plain names here, the commonest node of all.
inline std::unique_ptr<TastTokenIdentifier> PlainIdentifier(TvqBaseSQLContext *Context, const QString &Text)
{
    TvqBaseSyntaxProvider *provider = Context ? Context->SyntaxProvider() : nullptr;
    const bool valid = provider && !Text.isEmpty() && provider->IsIdentifierAcceptable(Text);
    return TastTokenIdentifier::CreateWithKnownQuoting(Context, Text, valid);
}

// A name read by its rule's events, the rule Rule starting next: alternative 0 a plain identifier, each
// next one a name quoted by the next pair of Quotes' characters (open, close: "\"\"" for double quotes
// alone), and the last a keyword standing as a name, which keeps the case it was written in: a choice of
// keywords in Rule itself, or the rule KeywordRule where the grammar names one. An inline name rule is
// given as no rule (TvqRule()): its decision comes next. Out of line: builders take
// a plain name by TakeLoneToken (TakeDecisionToken) first and come here only for the other forms, so that
// reading a plain one saves and restores no more registers than it uses.
std::unique_ptr<TastTokenIdentifier> QuotedOrKeywordIdentifier(TvqReplay &R, TvqRule Rule,
                                                               TvqBaseSQLContext *Context, TastContextBase *C,
                                                               const char *Quotes, TvqRule KeywordRule = {});
// The same for an inline name rule (no start and end in the replay) whose decision Decision was read.
std::unique_ptr<TastTokenIdentifier> IdentifierAfterDecision(TvqReplay &R, int Decision,
                                                             TvqBaseSQLContext *Context, TastContextBase *C,
                                                             const char *Quotes, TvqRule KeywordRule = {});

// The prefix operator Text over Operand. A "-" straight before another "-" would open a comment, so that
// one is written apart from its operand, as is any operator when Apart is set.
std::unique_ptr<TSQLExpressionItem> MakePrefixOperator(TastContextBase *C, QString Text,
                                                       std::unique_ptr<TSQLExpressionItem> Operand,
                                                       bool Apart = false);

// The sign Sign over Operand. Written against a parameter or an operator written apart, it would read
// back as part of a longer token, so it is written apart from them, and from any prefix operator when
// ApartFromPrefix is set.
std::unique_ptr<TSQLExpressionItem> MakeSignOperator(TastContextBase *C, QString Sign,
                                                     std::unique_ptr<TSQLExpressionItem> Operand,
                                                     bool ApartFromPrefix);

using TSourceReader = TReaderRef<std::unique_ptr<TSQLFromSource>()>;
using TExpressionReader = TReaderRef<std::unique_ptr<TSQLExpressionItem>()>;

// A written join type: (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ], from its first
// decision on.
std::unique_ptr<TSQLJoinKind> WrittenJoinKind(TvqReplay &R, TastContextBase *C);
// The join hint of MS SQL and Sybase, Rule: (0) LOOP | (1) HASH | (2) MERGE | (3) REMOTE, as the kind's
// Hint.
void ReadJoinHint(TvqReplay &R, TvqRule Rule, TSQLJoinKind &Kind);

// Source, or with joins nested before its join's own ON ("[ part { part } ]", read from its first
// decision on) a group of Source and those joins.
std::unique_ptr<TSQLFromSource> WithNestedJoins(TvqReplay &R, TastContextBase *C,
                                                std::unique_ptr<TSQLFromSource> Source,
                                                const TSourceReader &Part);

// The source of a join part, read from its first decision on (the caller enters and leaves the rule):
//   (0) "," reference | (1) CROSS JOIN reference
//   | (2) ( (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ) | (1) nothing ) JOIN
//     reference [ part { part } ] ON condition
// Joins nested before a join's own ON make a group of the reference and them, which takes the join.
std::unique_ptr<TSQLFromSource> JoinPartSource(TvqReplay &R, TastContextBase *C,
                                               const TSourceReader &Reference, const TSourceReader &Part,
                                               const TExpressionReader &Condition);

// A CASE expression from its CASE keyword on (the caller enters and leaves the rule):
//   CASE ( (0) value WHEN value THEN value { WHEN value THEN value }
//        | (1) WHEN condition THEN value { WHEN condition THEN value } ) [ ELSE value ] END
std::unique_ptr<TSQLExpressionItem> CaseFunctionBody(TvqReplay &R, TastContextBase *C,
                                                     const TExpressionReader &Value,
                                                     const TExpressionReader &Condition);

using TAliasReader = TReaderRef<void(TSQLAliasExpression &)>;
using TObjectNameReader = TReaderRef<std::unique_ptr<TSQLDatabaseObject>()>;
using TSubSelectReader = TReaderRef<std::unique_ptr<TSQLSubSelectStatement>()>;
using TListReader = TReaderRef<std::unique_ptr<TSQLExpressionsList>()>;
using TOperatorReader = TReaderRef<std::unique_ptr<TSQLOperator>()>;
using TQuantifiedReader = TReaderRef<std::unique_ptr<TSQLExpressionItem>(std::unique_ptr<TSQLExpressionItem>,
                                                                         std::unique_ptr<TSQLOperator>)>;

// A select item from its first decision on (the caller enters and leaves the rule):
//   (0) "*" | (1) alias-name "=" value | (2) object-name ".*" | (3) value [ [ AS ] alias-name ]
std::unique_ptr<TastNode> SelectItemBody(TvqReplay &R, TastContextBase *C, const TAliasReader &AliasName,
                                         const TObjectNameReader &ObjectName, const TExpressionReader &Value);

// The readers a predicate's tail needs, each referring to a lambda the caller names.
struct TPredicateReaders
{
    TExpressionReader Value;
    TSubSelectReader SubSelect;
    TListReader ValueList;
    TOperatorReader ComparisonOperator;
    TQuantifiedReader Quantified;
    // IS [ NOT ] is followed by a choice of NULL, FALSE, TRUE and UNKNOWN, not by NULL alone.
    bool TruthTests = false;
};

// The predicate Left (null where criterion mode left it out) and its tail, from the tail's decision on:
//   (0) "=" ( TRUE | FALSE ) | (1) comparison ( (0) value | (1) quantified ) | (2) IS [ NOT ] NULL
//   | (3) [ NOT ] LIKE value [ ESCAPE value ] | (4) [ NOT ] BETWEEN value AND value
//   | (5) [ NOT ] IN "(" ( (0) sub-select | (1) value list ) ")"
std::unique_ptr<TSQLExpressionItem> PredicateTailBody(TvqReplay &R, TastContextBase *C,
                                                      std::unique_ptr<TSQLExpressionItem> Left,
                                                      const TPredicateReaders &Read);

class TSQLExpressionIs;
// The IS test of Left: Which is 0 NULL, 1 FALSE, 2 TRUE, 3 UNKNOWN.
std::unique_ptr<TSQLExpressionIs> MakeIsPredicate(TastContextBase *C, int Which,
                                                  std::unique_ptr<TSQLExpressionItem> Left);

// Whether Name is one of the provider's aggregates (with or without DISTINCT) or a custom aggregate of
// the metadata container.
bool IsAggregateName(TvqBaseSQLContext *Context, const TSQLQualifiedName &Name);
// Whether Name, as written, is among the metadata container's custom aggregates: what is left to ask of
// a name ListedAggregateEntry did not find. False without a context.
bool IsCustomAggregateName(TvqBaseSQLContext *Context, const TSQLQualifiedName &Name);

class TSQLExpressionsList;

// The node of a call "name(args)" other than "name(*)": an aggregate for an aggregate name called with
// arguments (its name normalised, or passed to NameRead when that is given, with the provider's aggregate
// or extra aggregate entry it matches, null for none; a single argument as is,
// several in one list), and for any other name called with DISTINCT as well, since DISTINCT changes what
// the function computes; else a plain function, empty parentheses included (an aggregate node without
// an argument is written name(*), another query). Quantifier is the DISTINCT, ALL or UNIQUE token
// written, null when none: one without an argument is refused, for the same reason.
std::unique_ptr<TSQLExpressionItem>
MakeCallNode(TvqBaseSQLContext *Context, TastContextBase *C, std::unique_ptr<TSQLQualifiedName> Name,
             const TvqToken *Quantifier, bool Distinct, std::unique_ptr<TSQLExpressionsList> Arguments,
             const std::function<void(TSQLQualifiedName &, const TSQLQualifiedName *)> &NameRead = {});
// Raises EvqSQLError at Quantifier (when given) if Arguments is null or empty.
void RefuseQuantifierWithoutArgument(const TvqToken *Quantifier, const TSQLExpressionsList *Arguments);

// Column aliases read as alias names (names or strings) set as a FROM source's column names: a string
// alias becomes the name it quotes.
void SetSourceColumnAliases(TastContextBase *C, TSQLFromSource &Source,
                            const TastAliasExpressionsList &Aliases);

// Value, in brackets where its written text ends in the digits of an integer (a number, or a numbered
// parameter such as ?1 or :1): written against a "." that follows it, "1.a" would scan as the real
// number "1." and "a".
std::unique_ptr<TSQLExpressionItem> BracketedBeforeDot(TastContextBase *C,
                                                       std::unique_ptr<TSQLExpressionItem> Value);

// Keywords, symbols and spaces of a clause kept as a token list (hints, FOR and OPTION clauses), the
// spaces of the list's own kind. Text is a string literal: its string is made once (StaticText).
inline constexpr int kTokenListSpace = 2;
void ListKeyword(TastNodeWithList &List, const char *Text);
void ListSymbol(TastNodeWithList &List, const char *Text);
void ListSpace(TastNodeWithList &List);
