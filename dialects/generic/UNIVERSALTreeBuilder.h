// UNIVERSALTreeBuilder: the tree-building half of the universal parser. One operation per production
// of UNIVERSALGrammar reads the replayed decisions and tokens in the order the recogniser recorded
// them and builds the syntax tree in the parser's context. Constructs of a production (predefined-type,
// predicate-tail, join-type ...) are read inside their production's operation.
//
// The other generic dialects share these builders: their grammars declare the same productions
// (GenericGrammarRules), and a dialect whose production numbers its alternatives differently overrides
// that production's builder (names, literals, primaries, built-in names, the first argument).
//
// Texts kept from the query: identifiers, numbers, strings, ODBC literals, operator symbols and the
// set-operator keywords. Keywords, built-in names and type words the tree writes itself get fixed
// spellings ("Null", "Current_TimeStamp", "VarChar", "SubString").
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class TvqReplay;
class TvqBaseSQLContext;
class TastContextBase;
class TastNode;
class TastNodeWithList;
class TastTokenIdentifier;
class TastTokenString;
class TSQLSelectItemExpression;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLTypeUser;
class TSQLType;
class TSQLExpressionConstant;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLOperator;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasObjectAlias;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQueryExpressions;
class TSQLSubQueryExpression;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLAliasExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
struct GenericGrammarRules;

class UNIVERSALTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit UNIVERSALTreeBuilder(TvqReplay &Replay);
    virtual ~UNIVERSALTreeBuilder() = default;

    // Names, literals and data types.
    virtual std::unique_ptr<TastTokenIdentifier> Name();
    virtual std::unique_ptr<TastTokenString> StringLiteral();
    virtual std::unique_ptr<TSQLDatabaseObject> ObjectName();
    virtual std::unique_ptr<TSQLObjectColumn> ColumnReference();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLTypeUser> DomainName();
    virtual std::unique_ptr<TSQLQualifiedName> BuiltinFunctionName();
    virtual std::unique_ptr<TSQLExpressionConstant> Literal();
    virtual std::unique_ptr<TSQLType> DataType();

    // Value expressions and function calls.
    virtual std::unique_ptr<TSQLExpressionItem> Expression();
    std::unique_ptr<TSQLExpressionItem> AdditiveExpression();
    std::unique_ptr<TSQLExpressionItem> MultiplicativeExpression();
    std::unique_ptr<TSQLExpressionItem> UnaryExpression();
    // The bodies of the three levels above, which the level above each reads inline.
    std::unique_ptr<TSQLExpressionItem> AdditiveLevel();
    std::unique_ptr<TSQLExpressionItem> MultiplicativeLevel();
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    // UnaryExpression after the decision that a prefix operator comes first.
    std::unique_ptr<TSQLExpressionItem> PrefixedFrom();
    // The levels read one event at a time where an operand's events are not the common run (see
    // AdditiveExpression): back up from a primary's form Operand through the multiplicative and additive
    // loops.
    std::unique_ptr<TSQLExpressionItem> AdditiveUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> PrimaryExpression();
    // The form of primary-expression alternative Decision.
    virtual std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision);
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    // The name of function-call: ( (0) builtin-function-name | (1) qualified-name ).
    virtual std::unique_ptr<TSQLQualifiedName> FunctionName();
    // Always a list, empty when nothing was written.
    std::unique_ptr<TSQLExpressionsList> ArgumentList();
    std::unique_ptr<TSQLExpressionsList> ExpressionList();
    std::unique_ptr<TSQLExpressionItem> SubstringExpression();
    std::unique_ptr<TSQLExpressionItem> CaseExpression();
    std::unique_ptr<TSQLExpressionItem> CastExpression();

    // Search conditions and predicates.
    // The runs above where they match (the comparisons and AND chains of most conditions), else the
    // levels read one event at a time; a builder whose Expression or PredicateValue reads other events
    // overrides this too.
    virtual std::unique_ptr<TSQLExpressionItem> SearchCondition();
    std::unique_ptr<TSQLExpressionItem> BooleanTerm();
    std::unique_ptr<TSQLExpressionItem> BooleanFactor();
    virtual std::unique_ptr<TSQLExpressionItem> BooleanPrimary();
    virtual std::unique_ptr<TSQLOperator> ComparisonOperator();
    std::unique_ptr<TSQLExpressionItem> QuantifiedSubquery(std::unique_ptr<TSQLExpressionItem> Left,
                                                           std::unique_ptr<TSQLOperator> Operator);

    // FROM clause and joins.
    std::unique_ptr<TSQLFromClause> FromClause();
    virtual void TableReferenceList(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> TableReference();
    // The source of table-reference alternative Decision, its correlation included.
    virtual std::unique_ptr<TSQLFromSource> TableReferenceForm(int Decision);
    virtual std::unique_ptr<TSQLFromSource> JoinPart();
    std::unique_ptr<TSQLAliasObjectAlias> Correlation();

    // Query expressions and the select list.
    virtual std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> Subquery();
    virtual void QueryExpression(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSubQueryExpression> QueryPrimary();
    std::unique_ptr<TSQLSubQuerySelectExpression> QuerySpecification();
    virtual void SelectHead(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLSelectItems> SelectList();
    std::unique_ptr<TastNode> SelectItem();
    // A select item read one event at a time from its start.
    std::unique_ptr<TastNode> SelectItemRead();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any (the item is inline: it has no end to read).
    void ItemAlias(TSQLSelectItemExpression &Item);
    void AliasName(TSQLAliasExpression &Alias);
    std::unique_ptr<TSQLGroupByList> GroupByClause();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    virtual std::unique_ptr<TSQLOrderByItem> SortSpecification();

    // The events of an operand that passes the levels from expression to a primary with no prefix or
    // operator (all inline): the way down, the unary level's decision 1, and ExpressionUp, the way back up
    // (no operator after it on either level), read as one run (TvqReplay::TakeWords). PlainColumn,
    // after the way down: the primary's decision for a column and the column's decisions before a name of one
    // part, then, where PlainColumnNamed, the name's decision for a plain name (the name rule is inline),
    // else up to the name (PlainColumnOfThree). QualifiedColumn, where PlainColumnNamed, the same for a
    // column of two parts up to the qualifier's token, the qualifier a plain name. Where a column takes three
    // decisions before a name of one part (not PlainColumnNamed): NamedColumnOfThree, PlainColumnOfThree and
    // the name's decision for a plain name; QualifiedColumnOfThree, the primary's decision for a column, the
    // column's first form, its table level taken and no deeper one, then the qualifier's decision for a plain
    // name, up to its token; after the dot, LastColumnPart: the column's part a name and its decision for a
    // plain one. Where ItemRuns (Expression not overridden; else the items are LevelsSelectItem's), ItemDown:
    // a select item's expression form (the item is inline), then the way down from Expression; ItemUp: the
    // way up and no alias; ItemUpAs: the way up to AS before an alias. ValueDown: after a comparison's
    // operator, the decision for a value and Expression's way down. A condition whose first member is a
    // predicate with such a left operand (see SearchCondition), and a member of an AND chain after the
    // first: FactorDown, from the boolean factor's decision (no NOT, a predicate with its operand) to the
    // operand's primary (the condition levels are inline: they have no start or end to read);
    // UpToComparison, the operand's way up and the decision for a comparison's tail; ConditionUp, after the
    // tail, no AND or OR.
    struct TOperandRuns
    {
        uint32_t ExpressionUp[2], PlainColumn[3], PlainColumnOfThree[4], QualifiedColumn[4];
        bool PlainColumnNamed;
        bool ItemRuns;
        uint32_t ItemDown[2], ItemUp[3], ItemUpAs[4];
        uint32_t UpToComparison[3], ConditionUp[2], FactorDown[4];
        uint32_t ValueDown[2], NamedColumnOfThree[5], QualifiedColumnOfThree[5], LastColumnPart[2];
    };
    // ColumnForm is the primary's alternative for a column; ColumnDecisions, the decisions a column of
    // one part takes before its name: one, or three (a column reading then no table), where the run
    // ends before the name.
    // ItemRuns: whether a select item's expression is read as Expression's runs (see above).
    // The runs hold decisions alone (every rule they pass is inline), alike for the generic grammars.
    static TOperandRuns MakeOperandRuns(int ColumnForm, int ColumnDecisions, bool ItemRuns);
    // The runs of the grammar Grammar() returns (the same every call), made on first use.
    template <auto Grammar, int ColumnForm = 2, int ColumnDecisions = 1, bool ItemRuns = true>
    static const TOperandRuns &RunsOf()
    {
        static const TOperandRuns runs = MakeOperandRuns(ColumnForm, ColumnDecisions, ItemRuns);
        return runs;
    }

protected:
    // Builders over grammar G, which declares the shared productions; BuiltinSpellings are the names
    // of builtin-function-name's alternatives, in order; Runs are G's (RunsOf).
    UNIVERSALTreeBuilder(TvqReplay &Replay, const GenericGrammarRules &Grammar,
                         const char *const *BuiltinSpellings, const TOperandRuns &Runs);

    // Called with the name of an aggregate call that has arguments; the universal names need nothing.
    // Listed is the provider's aggregate or extra aggregate entry the name matches, null when none.
    virtual void AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed);
    // A select item where the runs have no ItemRuns: a builder whose Expression reads its own levels
    // reads its items here; read one event at a time by default.
    virtual std::unique_ptr<TastNode> LevelsSelectItem();
    // The first argument of a non-empty argument-list.
    virtual std::unique_ptr<TSQLExpressionItem> FirstArgument();
    // The alternatives of boolean-primary the dialects share, each read from after its decision:
    // EXISTS "(" subquery ")", and predicate-operand predicate-tail.
    std::unique_ptr<TSQLExpressionItem> ExistsPredicate();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    // A predicate after its left operand's primary, read after a run down to it (FactorDown): the operand's
    // way up, then its tail.
    std::unique_ptr<TSQLExpressionItem> PredicateFrom(std::unique_ptr<TSQLExpressionItem> Left);
    // The tail of predicate Left, from the tail's decision on.
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    // A member of an AND chain after the first: FactorDown's predicate, else the factor read in full.
    std::unique_ptr<TSQLExpressionItem> ChainFactor();
    // An operand of a predicate (comparison, LIKE, BETWEEN): an expression, or a narrower production
    // where expression takes in conditions.
    virtual std::unique_ptr<TSQLExpressionItem> PredicateValue();
    // What follows a derived table's correlation in dialects that have more there; nothing by default.
    virtual void DerivedColumnAliases(TSQLFromSource &Source);
    // Primary forms the dialects share, each read from after its decision.
    std::unique_ptr<TSQLExpressionItem> BracketedExpression();
    std::unique_ptr<TSQLExpressionItem> ColumnExpression();
    // A column of one name, the commonest operand, after its run (TOperandRuns::PlainColumn), and one of
    // a plain qualifier and a name after its run (QualifiedColumn). NamedColumn: a column of one plain
    // name after a run to the name's decision (PlainColumn where PlainColumnNamed, NamedColumnOfThree).
    // QualifiedColumnOfThree: a column after its run of that name up to the qualifier's token.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    std::unique_ptr<TSQLExpressionItem> NamedColumn();
    std::unique_ptr<TSQLExpressionItem> QualifiedColumn();
    std::unique_ptr<TSQLExpressionItem> QualifiedColumnOfThree();
    // The column's own part after a qualifier's dot, where a column takes three decisions before its name,
    // from the part's decision on, inserted at the front of Column: (0) a name; a dialect whose columns
    // have other parts there overrides it.
    virtual void ColumnPart(TSQLObjectColumn &Column);
    // The primary of an operand after its way down: a column of one or two parts read as above, else
    // its form.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    std::unique_ptr<TSQLExpressionItem> SubqueryExpression();
    // "?" [ integer ]
    std::unique_ptr<TSQLExpressionItem> NumberedParameter();
    // A prefix symbol and ( (0) name | (1) integer ).
    std::unique_ptr<TSQLExpressionItem> NamedParameter();
    // name: (0) identifier; (1) double-quoted identifier; (2) keyword-name - the ANSI dialects' names.
    std::unique_ptr<TastTokenIdentifier> AnsiName();
    // Gives an aggregate's name the spelling of the provider's lists (count(x) is written Count(x)); Listed,
    // when given, is the entry it matches, which spares the search.
    void NormalizeAggregateName(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed = nullptr);
    // ( (0) DECIMAL | (1) DEC | (2) NUMERIC ) [ "(" integer [ "," integer ] ")" ], added to Tokens.
    void ExactNumericType(TastNodeWithList &Tokens);

    // IS [ NOT ] takes TRUE, FALSE and UNKNOWN besides NULL (the grammar's kwUNKNOWN is set).
    bool FTruthTests = false;

    void NonSecondField(TastNodeWithList &Tokens);
    // An optional "(" integer ")" added to Tokens.
    void OptionalLength(TastNodeWithList &Tokens);

private:
    // The name parts of the nested options of object-name and column-reference, leftmost first, each
    // inserted at the front of Target.
    void NestedNameParts(TSQLQualifiedName &Target, int Options);
    void IntervalStartField(TastNodeWithList &Tokens);
    void IntervalEndField(TastNodeWithList &Tokens);
    void IntervalSingleField(TastNodeWithList &Tokens);

protected:
    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const GenericGrammarRules &G;
    const TOperandRuns &W;

private:
    const char *const *FBuiltinSpellings;
};
