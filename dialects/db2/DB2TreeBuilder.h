// DB2TreeBuilder: the tree-building half of DB2Parser. One operation per production of DB2Grammar reads
// the replayed decisions and tokens in the order the recogniser recorded them and builds the syntax
// tree in the parser's context. The statement's and the FROM sources' DB2 clauses go into the
// extenders the DB2 provider attaches; under a context without them they are read and dropped.
//
// Texts kept from the query: identifiers, numbers, strings, date-time escapes, operator symbols and the
// UNION / EXCEPT / INTERSECT keywords. Keywords, built-in names and type words the builders add get
// fixed spellings ("Current", "TimeStamp", "varchar").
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
class TastTokenKeyword;
class TastAliasExpressionsList;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLType;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLOperator;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasObjectAlias;
class TSQLAliasExpression;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQueryExpressions;
class TSQLSubQueryExpression;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLSelectItemExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TSQLFetchFirstClause;
class TSQLWithClause;
struct DB2Grammar;

class DB2TreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit DB2TreeBuilder(TvqReplay &Replay);

    // Statements and query expressions.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> SubSelect();
    std::unique_ptr<TastNode> SelectItem();
    // FROM clause.
    std::unique_ptr<TSQLDatabaseObject> ObjectName();
    std::unique_ptr<TSQLFromSource> TableReference();
    // Conditions and expressions.
    std::unique_ptr<TSQLExpressionItem> SearchCondition();
    std::unique_ptr<TSQLExpressionItem> Expression();
    std::unique_ptr<TastTokenIdentifier> AnyIdentifier();

private:
    std::unique_ptr<TSQLWithClause> WithClause();
    void QueryExpression(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TastNode> ForUpdateClause();
    std::unique_ptr<TastNode> ForReadOnlyClause();
    std::unique_ptr<TastNode> OptimizeForClause();
    std::unique_ptr<TastNode> IsolationClause();
    std::unique_ptr<TastAliasExpressionsList> ColumnNameList();
    void AliasName(TSQLAliasExpression &Alias);
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLSubQueryExpression> QueryPrimary();
    std::unique_ptr<TSQLSubQuerySelectExpression> SelectExpression();
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLFetchFirstClause> FetchFirstClause();
    std::unique_ptr<TSQLSelectItems> SelectList();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);

    std::unique_ptr<TSQLFromClause> FromClause();
    std::unique_ptr<TSQLGroupByList> GroupByClause();
    void TableReferenceList(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinedTable();
    std::unique_ptr<TastNodeWithList> ReturnDataUntilClause();
    std::unique_ptr<TSQLAliasObjectAlias> CorrelationClause();
    // Null for empty parentheses.
    std::unique_ptr<TSQLExpressionsList> ArgumentList();
    std::unique_ptr<TastNodeWithList> TablesampleClause();
    std::unique_ptr<TastNodeWithList> SpecificConditionValue();
    std::unique_ptr<TSQLExpressionsList> ExpressionList();
    // The derived table's "(" names ")", when written.
    void ColumnAliases(TSQLFromSource &Source);

    std::unique_ptr<TSQLExpressionItem> AndCondition();
    // A member of an AND chain: a predicate on a plain operand by its runs (MemberDown), else NotCondition.
    std::unique_ptr<TSQLExpressionItem> AndMember();
    std::unique_ptr<TSQLExpressionItem> NotCondition();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    // A predicate's rest after its left operand's way down and primary Operand: the way up and the tail.
    std::unique_ptr<TSQLExpressionItem> PredicateFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLOperator> ComparisonOperator();
    std::unique_ptr<TSQLExpressionItem> QuantifiedComparison(std::unique_ptr<TSQLExpressionItem> Left,
                                                             std::unique_ptr<TSQLOperator> Operator);

    std::unique_ptr<TSQLObjectColumn> ColumnReference();
    std::unique_ptr<TastNodeWithList> ValuesClause();
    std::unique_ptr<TastNodeWithList> RowValue();
    // The additive level after its first operand Left and the decision that an operator follows (the
    // level itself is read in Expression).
    std::unique_ptr<TSQLExpressionItem> AdditiveFrom(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLExpressionItem> MultiplicativeExpression();
    std::unique_ptr<TSQLExpressionItem> UnaryExpression();
    // The bodies of the multiplicative, unary and duration levels, which the level above each reads
    // inline.
    std::unique_ptr<TSQLExpressionItem> MultiplicativeLevel();
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    std::unique_ptr<TSQLExpressionItem> DurationLevel();
    // UnaryExpression after the decision that a prefix operator comes first.
    std::unique_ptr<TSQLExpressionItem> PrefixedFrom();
    // A duration keyword after the operand Operand and the decision that one follows.
    std::unique_ptr<TSQLExpressionItem> DurationFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // The levels read one event at a time where an operand's events are not the common run (see
    // Expression): back up from a primary Operand to the level the run started at.
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> Primary();
    // The primary after an operand's way down: a plain or qualified column by its run, else Primary.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    // A column of one plain name, the commonest primary, after its run (TOperandRuns::PlainColumn): its
    // token and the ends of the name, the column and the primary.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    // The same for a column of a plain qualifier and a name, after its run (QualifiedColumn).
    std::unique_ptr<TSQLExpressionItem> QualifiedColumn();
    std::unique_ptr<TSQLExpressionItem> Constant();
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    // The OVER part after Call.
    std::unique_ptr<TSQLExpressionItem> WindowFunctionCall(std::unique_ptr<TSQLExpressionItem> Call);
    std::unique_ptr<TSQLExpressionItem> CaseExpression();
    std::unique_ptr<TSQLExpressionItem> CastExpression();
    std::unique_ptr<TSQLExpressionItem> ExtractExpression();
    std::unique_ptr<TSQLExpressionItem> SubstringExpression();
    std::unique_ptr<TSQLExpressionItem> PositionExpression();
    std::unique_ptr<TSQLExpressionItem> TrimExpression();

    std::unique_ptr<TastTokenString> StringToken();
    std::unique_ptr<TastTokenKeyword> StringUnit();
    std::unique_ptr<TastTokenKeyword> ExtractField();
    std::unique_ptr<TastTokenKeyword> NonSecondDateTimeField();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLType> DataType();
    void PredefinedType(TastNodeWithList &Tokens);
    void OptionalLength(TastNodeWithList &Tokens);
    std::unique_ptr<TSQLQualifiedName> FunctionNameKeyword();
    // The qualifier and the name of a qualifier/name token.
    void SystemNamePair(std::unique_ptr<TastTokenIdentifier> &Qualifier,
                        std::unique_ptr<TastTokenIdentifier> &Name);
    // The parts of a dotted name of up to MaxLevels nested levels (a column's or an object's), put before
    // those Name holds: the levels taken are all decided before the innermost one's first part is read,
    // so the parts come outermost first.
    void DottedNameLevels(TSQLQualifiedName &Name, int MaxLevels);

public:
    // The events of an operand that passes the levels from Expression to a primary with no sign, duration
    // or operator: the way down to the primary and the way back up, each read as one run
    // (TvqReplay::TakeWords). Made once for the grammar. PlainColumn, after the way down: a primary that
    // is a column of one plain name, up to its token; QualifiedColumn, one of two parts, up to the
    // qualifier's token, the qualifier a plain name. ItemDown: a select item's start and expression form,
    // then the way down; ItemUp: the way up, no alias and the item's end; ItemUpAs: the way up to AS before
    // an alias. A condition whose first member is a predicate on such an operand: ConditionDown, from the
    // condition's start (OR, AND, NOT levels, the predicate's operand form) to the primary; UpToComparison,
    // the operand's way up to the decision that a comparison follows; after the predicate, ConditionUp,
    // the way up to the condition's end with no AND or OR, else MemberUp, to the member's end. MemberDown:
    // an AND member's way down from its NOT level.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[5], ExpressionUp[7], PlainColumn[7], QualifiedColumn[8], ItemDown[7],
            ItemUp[9], ItemUpAs[9], ConditionDown[12], MemberDown[10], UpToComparison[8], ConditionUp[6],
            MemberUp[2];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const DB2Grammar &G;
    const TOperandRuns &W;
};
