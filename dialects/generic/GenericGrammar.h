// What the grammars of the generic dialects share: the productions they have in common, declared once
// under the same names (so the shared tree builders find them in either grammar), and the grammar
// pieces they are written with.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

#include <cstddef>
#include <initializer_list>
#include <typeinfo>

// The keywords and symbols the shared productions are written with; each dialect numbers them its own way.
// clang-format off
#define GENERIC_GRAMMAR_KEYWORDS(X) \
    X(ALL) X(AND) X(ANY) X(AS) X(ASC) X(BETWEEN) X(BIT) X(BY) X(CASE) X(CAST) X(CHAR) X(CHARACTER) \
    X(CROSS) X(DATE) X(DAY) X(DEC) X(DECIMAL) X(DESC) X(DISTINCT) X(DOUBLE) X(ELSE) X(END) X(ESCAPE) \
    X(EXCEPT) X(EXISTS) X(FALSE) X(FLOAT) X(FOR) X(FROM) X(FULL) X(GROUP) X(HAVING) X(HOUR) X(IN) \
    X(INNER) X(INT) X(INTEGER) X(INTERSECT) X(INTERVAL) X(IS) X(JOIN) X(LEFT) X(LIKE) X(MINUTE) \
    X(MONTH) X(NATIONAL) X(NCHAR) X(NOT) X(NULL) X(NUMERIC) X(ON) X(OR) X(ORDER) X(OUTER) X(PRECISION) \
    X(REAL) X(RIGHT) X(SECOND) X(SELECT) X(SMALLINT) X(SOME) X(SUBSTRING) X(THEN) X(TIME) X(TIMESTAMP) \
    X(TO) X(TRUE) X(UNION) X(VARCHAR) X(VARYING) X(WHEN) X(WHERE) X(WITH) X(YEAR) X(ZONE)
#define GENERIC_GRAMMAR_SYMBOLS(X) \
    X(Integer) X(String) X(Dot) X(Comma) X(LParen) X(RParen) X(Star) X(Eq) X(DotStar) X(Semicolon) \
    X(Plus) X(Minus) X(Concat) X(Slash) X(Percent) X(Tilde) X(NotEqual) X(BangEqual) X(LessEqual) \
    X(NotGreater) X(Less) X(GreaterEqual) X(NotLess) X(Greater)
// clang-format on

// A dialect's kinds of those tokens: kwSELECT ..., Integer ..., and MaxKind, its largest kind.
struct GenericTokenKinds
{
#define GENERIC_KEYWORD_FIELD(Word) int32_t kw##Word = -1;
#define GENERIC_SYMBOL_FIELD(Name) int32_t Name = -1;
    GENERIC_GRAMMAR_KEYWORDS(GENERIC_KEYWORD_FIELD)
    GENERIC_GRAMMAR_SYMBOLS(GENERIC_SYMBOL_FIELD)
#undef GENERIC_KEYWORD_FIELD
#undef GENERIC_SYMBOL_FIELD
    int32_t MaxKind = -1;
    // A dialect with IS [ NOT ] TRUE / FALSE / UNKNOWN sets the kind of UNKNOWN.
    int32_t kwUNKNOWN = -1;
    // Where only some servers of the dialect read them: the parser test that offers the three words.
    std::function<bool(const TvqBaseParser &)> TruthTestsWhen;
};

// Fills Kinds from the dialect's token constants in scope (kwSELECT, kInteger ..., kMaxKind).
#define GENERIC_TOKEN_KINDS_FROM_SCOPE(Kinds)                                                                \
    do {                                                                                                     \
        GenericTokenKinds &kinds_ = (Kinds);                                                                 \
        GENERIC_GRAMMAR_KEYWORDS(GENERIC_TOKEN_KINDS_KEYWORD_)                                               \
        GENERIC_GRAMMAR_SYMBOLS(GENERIC_TOKEN_KINDS_SYMBOL_)                                                 \
        kinds_.MaxKind = kMaxKind;                                                                           \
    } while (0)
#define GENERIC_TOKEN_KINDS_KEYWORD_(Word) kinds_.kw##Word = kw##Word;
#define GENERIC_TOKEN_KINDS_SYMBOL_(Name) kinds_.Name = k##Name;

struct GenericGrammarRules
{
    TvqGrammar G;

    // Names, literals and data types.
    TvqRule Name, KeywordName, StringLiteral, ObjectName, ColumnReference, QualifiedName, DomainName, Literal,
        DataType, PredefinedType, CharacterType, IntervalQualifier, NonSecondField, IntervalStartField,
        IntervalEndField, IntervalSingleField;
    // Value expressions and function calls.
    TvqRule Expression, AdditiveExpression, MultiplicativeExpression, UnaryExpression, PrimaryExpression,
        FunctionCall, BuiltinFunctionName, ArgumentList, ExpressionList, SubstringExpression, CaseExpression,
        CastExpression;
    // Search conditions and predicates.
    TvqRule SearchCondition, BooleanTerm, BooleanFactor, BooleanPrimary, PredicateOperand, PredicateTail,
        ComparisonOperator, QuantifiedSubquery;
    // FROM clause and joins.
    TvqRule FromClause, TableReferenceList, TableReference, JoinPart, JoinType, Correlation;
    // Query expressions and the select list.
    TvqRule SelectStatement, Subquery, QueryExpression, QueryPrimary, QuerySpecification, SelectHead,
        SelectList, SelectItem, AliasName, GroupByClause, OrderByClause, SortSpecification;

    // Declares the rules above in G. Inline (no start and end in the replay) are the constructs of a
    // production (predefined-type, character-type, interval-qualifier, predicate-operand, predicate-tail,
    // join-type) and every rule the builders read in place that no run of events holds: only
    // keyword-name keeps its own.
    GenericGrammarRules();
    // Defines the productions every generic dialect writes alike: dotted names, data types, the operator
    // levels, function calls, CASE, CAST, SUBSTRING, conditions, the FROM clause and the queries. The
    // dialect defines name, keyword-name, literal, primary-expression, builtin-function-name and
    // argument-list itself.
    void DefineSharedProductions(const GenericTokenKinds &K);
    // The parts of DefineSharedProductions, for a dialect that writes some productions its own way:
    // string-literal and the dotted names (object, column, qualified, domain); data-type with its
    // constructs and the interval fields; the operator levels (expression to unary-expression);
    // function-call; expression-list, CASE and CAST; SUBSTRING; the search conditions and predicates;
    // from-clause, table-reference and correlation; table-reference-list with its join parts; the
    // queries and the select list.
    void DefineDottedNames(const GenericTokenKinds &K);
    void DefineDataTypes(const GenericTokenKinds &K);
    void DefineOperatorLevels(const GenericTokenKinds &K);
    // The operator levels with the given operators on the additive level (in decision order).
    void DefineOperatorLevels(const GenericTokenKinds &K, std::initializer_list<int32_t> AdditiveOperators);
    void DefineFunctionCall(const GenericTokenKinds &K);
    void DefineValueForms(const GenericTokenKinds &K);
    void DefineSubstring(const GenericTokenKinds &K);
    void DefineConditions(const GenericTokenKinds &K);
    void DefineTableReference(const GenericTokenKinds &K);
    void DefineJoins(const GenericTokenKinds &K);
    void DefineQueries(const GenericTokenKinds &K);
    // DefineQueries but for select-head, which a dialect with a row limit there defines itself.
    void DefineQueriesBesideSelectHead(const GenericTokenKinds &K);
    // Defines Rule by the shared production unless the dialect defined its own before calling the
    // Define functions: object-name, column-reference, comparison-operator, table-reference, join-part,
    // join-type, select-statement and query-expression.
    void DefineUnlessOwn(TvqRule Rule, const TvqGrammarExpr &Body);
    // Marks the start symbols of the eight parser entries and finishes G.
    void FinishStarts();
};

// The settings of type TSettings a parser carries, or null. Where a class holds them depends on the class
// alone, so the cast across (hundreds of instructions, and grammar guards ask at every statement) is made
// once per parser class and thread.
template <class TSettings> const TSettings *SettingsOf(const TvqBaseParser &Parser)
{
    struct TPlace
    {
        const std::type_info *Class = nullptr;
        bool Holds = false;
        std::ptrdiff_t Offset = 0;
    };
    thread_local TPlace place;
    const char *parser = reinterpret_cast<const char *>(&Parser);
    if (const std::type_info &type = typeid(Parser); place.Class != &type) [[unlikely]] {
        const auto *settings = dynamic_cast<const TSettings *>(&Parser);
        place = {&type, settings != nullptr,
                 settings ? reinterpret_cast<const char *>(settings) - parser : 0};
    }
    return place.Holds ? reinterpret_cast<const TSettings *>(parser + place.Offset) : nullptr;
}

// ( (0) k0 | (1) k1 | ... ) over single tokens.
TvqGrammarExpr AnyOf(std::initializer_list<int32_t> Kinds);

// Only paths whose token Ahead places after the last one consumed is one of Kinds (of the kinds 0 to
// MaxKind). It prunes a branch that cannot go on without one of Kinds there, after consuming only
// tokens that another branch consumes as well, so neither the language nor the error position changes.
TvqGuard AheadIs(int Ahead, std::initializer_list<int32_t> Kinds, int32_t MaxKind);

// A guard of the first recognition (see TvqGuard::TokenTable) for a reading that reads a dotted name,
// some of whose parts may be empty, and then Open: it passes where the next token begins no run of parts
// (Parts) and dots (Dot), or one that Open follows. Elsewhere the reading dies at the latest at the run's
// end, and the plain-name guards cannot tell that where a part is empty (db..t).
TvqGuard NameRunBefore(const TvqTokenKindSet &Parts, int32_t Dot, int32_t Open);

// One optional level of a dotted name whose parts end with a dot (of kind Dot) Ahead tokens on: taken
// when that dot is there, skipped when it is not. Exact only where no dot can follow the whole name.
TvqGrammarExpr DottedLevel(const TvqGrammarExpr &Body, int Ahead, int32_t Dot, int32_t MaxKind);
