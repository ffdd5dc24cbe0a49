// SQLiteTreeBuilder: the tree-building half of the SQLite parser. One operation per production of
// SQLiteGrammar reads the replayed decisions and tokens in the order the recogniser recorded them and
// builds the syntax tree in the parser's context. Inline productions (NonReservedKeyword, the operator
// sets, the type words) are read inside the production that uses them.
#pragma once

#include <cstdint>
#include <memory>

class TvqReplay;
class TvqBaseSQLContext;
class TastContextBase;
class TastNode;
class TastNodeWithList;
class TastTokenIdentifier;
class TastTokenString;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLType;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasObjectAlias;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLSelectItemExpression;
class TSQLAliasExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TSQLWithClause;
class TSQLWithClauseItem;
class TastAliasExpressionsList;
class TSQLLimit;
struct SQLiteGrammar;

class SQLiteTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit SQLiteTreeBuilder(TvqReplay &Replay);

    // Query structure.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement();
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TSQLFromSource> FromSource();
    std::unique_ptr<TSQLDatabaseObject> DatabaseObject();
    std::unique_ptr<TSQLExpressionItem> SearchCondition();
    std::unique_ptr<TastTokenIdentifier> Identifier();

    // Expressions.
    std::unique_ptr<TSQLExpressionItem> ExpressionOr();

private:
    // Fills the statement of SelectStatement or SubSelectStatement from its WITH clause to its LIMIT.
    void StatementBody(TSQLSubSelectStatement &Statement);
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithClauseItem();
    std::unique_ptr<TastAliasExpressionsList> AliasExpressionsList();
    void AliasExpression(TSQLAliasExpression &Alias);
    void UnionChain(TSQLSubSelectStatement &Statement);
    std::unique_ptr<TSQLSubQuerySelectExpression> SubQuerySelectExpression();
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLSelectItems> SelectItems();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);
    // SearchCondition, read inline by the clauses that hold one.
    std::unique_ptr<TSQLExpressionItem> ConditionLevel();
    std::unique_ptr<TSQLFromClause> FromClause();
    void FromGroup(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinedSource();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<TSQLGroupByList> GroupByList();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLLimit> Limit();
    // Null when the list is empty.
    std::unique_ptr<TSQLExpressionsList> ExpressionsList();
    std::unique_ptr<TastTokenString> TokenString();
    // A LIMIT or OFFSET number of the current token; EvqSQLError at the token when it does not fit.
    int LimitNumber();

    std::unique_ptr<TSQLExpressionItem> ExpressionNot();
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject);
    std::unique_ptr<TSQLExpressionsList> InList();
    std::unique_ptr<TSQLExpressionItem> RelationalComparison();
    std::unique_ptr<TSQLExpressionItem> BitExpression();
    std::unique_ptr<TSQLExpressionItem> UnaryExpression();
    // The common case of these levels (one operand, nothing around it) is read apart from the rest, so a
    // plain operand passes the levels in one frame: the bodies of the NOT, comparison and unary levels,
    // which the level above each reads inline.
    std::unique_ptr<TSQLExpressionItem> NotLevel();
    std::unique_ptr<TSQLExpressionItem> RelationalLevel();
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    // ExpressionNot after the decision that NOT comes first.
    std::unique_ptr<TSQLExpressionItem> NegatedFrom();
    // The predicate tails after the subject Subject and the decision that one follows.
    std::unique_ptr<TSQLExpressionItem> PredicateTailsFrom(std::unique_ptr<TSQLExpressionItem> Subject);
    // ExpressionOr after its first term and a first connective.
    std::unique_ptr<TSQLExpressionItem> OrChainFrom(std::unique_ptr<TSQLExpressionItem> First);
    // The levels read one event at a time where an operand's events are not the common run (see
    // ExpressionOr): from the top, and back up from a primary Operand read inside the unary level.
    std::unique_ptr<TSQLExpressionItem> ExpressionOrLevels();
    std::unique_ptr<TSQLExpressionItem> ExpressionOrUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // ExpressionOr after its way down and its primary Operand (TOperandRuns::ExpressionDown): the way up.
    std::unique_ptr<TSQLExpressionItem> ExpressionOrUp(std::unique_ptr<TSQLExpressionItem> Operand);
    // From the unary level's end after a primary Operand up to ExpressionNot's end: most are a predicate's
    // subject, whose way up to the tails is a run (TOperandRuns::UpToTail).
    std::unique_ptr<TSQLExpressionItem> NotUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // An equality comparison after its subject Left and the run up to its form
    // (TOperandRuns::UpToComparison), with the tails after it: a right operand that is a primary with nothing
    // around it and no tail after it read as runs (RelationalDown, ComparedUp).
    std::unique_ptr<TSQLExpressionItem> ComparisonFrom(std::unique_ptr<TSQLExpressionItem> Left);
    // A term of an AND or OR chain after the first: an operand read with the runs (TOperandRuns::TermDown,
    // TermUp), else the NOT level one event at a time.
    std::unique_ptr<TSQLExpressionItem> ChainTerm();
    // The primary after an operand's way down: a column of one plain name after its run, else Primary.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    // RelationalComparison after the decision that its first comparison has no left operand.
    std::unique_ptr<TSQLExpressionItem> SubjectlessComparison();
    // The operators after the operand First and the decision that one follows, each of the level Levels gives
    // its alternative.
    std::unique_ptr<TSQLExpressionItem> OperatorChainFrom(std::unique_ptr<TSQLExpressionItem> First,
                                                          const int *Levels);
    // UnaryExpression after the decision that a prefix operator comes first.
    std::unique_ptr<TSQLExpressionItem> PrefixedFrom();
    std::unique_ptr<TSQLExpressionItem> Primary();
    // The form of Primary's alternative Decision from the sub-select (4) on, read after the decision.
    std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision);
    // A column of one plain name, the commonest primary, after its run (TOperandRuns::PlainColumn): its
    // token and the ends of the name, the column and the primary.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    std::unique_ptr<TSQLExpressionItem> ExpressionConstant();
    std::unique_ptr<TSQLObjectColumn> ObjectColumn();
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLExpressionItem> ExpressionCaseFunction();
    std::unique_ptr<TSQLExpressionItem> ExpressionCast();
    std::unique_ptr<TSQLType> DataType();
    std::unique_ptr<TSQLType> StandardType();

public:
    // The events of an operand that passes the levels from ExpressionOr to a primary with no NOT, sign,
    // operator, predicate or connective: the way down to the primary and the way back up, each read as
    // one run (TvqReplay::TakeWords). Made once for the grammar. PlainColumn, after the way down: a
    // primary that is a column of one plain name, up to its token. ItemDown: a select item's start and
    // expression form, then the way down; ItemUp: the way up, no alias and the item's end; ItemUpAs: the
    // way up to AS before an alias. UpToTail: from the primary's end to the decision that a predicate's
    // tail follows, no operator. RelationalDown, RelationalUp: RelationalComparison's way down to the
    // primary and back up. TermDown, TermUp: a term of an AND or OR chain, from ExpressionNot's start to
    // the primary and back up to its end. UpToComparison: UpToTail, then the tail's start and its equality
    // form; ComparedUp: from the right operand's primary up to the tail's end, no tail after it.
    // TableDown, TableUp: a FROM source that is a table of one plain name, from the source's start to the
    // name's token, and from there to the source's end with no alias. OrderItemDown, OrderItemUp: an ORDER
    // BY item's start and the way down to its primary, and the way up to the item's end with no COLLATE and
    // no direction. QualifierDown: a column's start to the token of a qualifier of one plain name.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[7], ExpressionUp[7], PlainColumn[7], ItemDown[9], ItemUp[9], ItemUpAs[9],
            UpToTail[4], RelationalDown[4], RelationalUp[3], TermDown[6], TermUp[5], UpToComparison[6],
            ComparedUp[5], TableDown[6], TableUp[4], OrderItemDown[8], OrderItemUp[10], QualifierDown[5];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const SQLiteGrammar &G;
    const TOperandRuns &W;
};
