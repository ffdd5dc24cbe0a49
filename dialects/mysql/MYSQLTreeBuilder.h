// MYSQLTreeBuilder: the tree-building half of MYSQLParser. One operation per production of
// MYSQLGrammar reads the replayed decisions and tokens in the order the recogniser recorded them and
// builds the syntax tree in the parser's context; the MySQL clauses go into the extenders the MySQL
// provider attaches (MYSQLNodes.h).
//
// Texts kept from the query: identifiers, numbers, strings, parameter names, operator symbols and the
// UNION keyword. Keywords, built-in names and type words the tree writes itself get fixed spellings.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class TvqReplay;
class TvqToken;
class TvqBaseSQLContext;
class TastContextBase;
class TastNode;
class TastNodeWithList;
class TastTokenIdentifier;
class TastTokenString;
class TastTokenKeyword;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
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
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TMYSQLSubQuerySelectExpressionExtender;
struct MYSQLGrammar;

class MYSQLTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit MYSQLTreeBuilder(TvqReplay &Replay);

    // Statement structure and the query specification.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement();
    // The ORDER BY and LIMIT read after a bracketed term (see QueryTerm), which are the statement's.
    struct TTermRows;
    // Statement, given for the statement's own union, receives the ORDER BY and LIMIT after its bracketed
    // last term; anywhere else they are refused.
    void QueryExpression(TSQLSubQueryExpressions &Group, TTermRows *Statement = nullptr);
    // Order, when given, receives the clause's ORDER keyword.
    std::unique_ptr<TSQLOrderByClause> OrderByClause(TvqToken **Order = nullptr);
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLSubQueryExpression> QueryTerm(TTermRows *Statement);
    // After a bracketed term, the statement's ORDER BY and LIMIT, if any, into Statement.
    [[gnu::noinline]] void TermOrderByAndLimit(TTermRows *Statement);
    std::unique_ptr<TSQLSubQuerySelectExpression> QuerySpecification();
    // Whether Statement's last member is a block that ends in its own ORDER BY, LIMIT, PROCEDURE or locking
    // clause.
    static bool EndsWithRowClauses(const TSQLSubQueryExpressions &Statement);
    std::unique_ptr<TastNode> SelectItem();

    // Names and FROM sources.
    std::unique_ptr<TastTokenIdentifier> Identifier();
    std::unique_ptr<TastTokenString> StringToken();
    std::unique_ptr<TSQLDatabaseObject> ObjectName();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLFromSource> FromSource();

    // Conditions and expressions.
    std::unique_ptr<TSQLExpressionItem> SearchCondition();
    std::unique_ptr<TSQLExpressionItem> Expression();

private:
    // Statement parts.
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLSelectItems> SelectItems();
    std::unique_ptr<TSQLFromClause> FromClause();
    std::unique_ptr<TSQLGroupByList> GroupByList();
    // Limit, when given, receives the clause's LIMIT keyword.
    std::unique_ptr<TastNode> LimitClause(TvqToken **Limit = nullptr);
    std::unique_ptr<TSQLExpressionItem> FunctionOrAggregateCall();
    void FromGroup(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinedSource();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<TSQLExpressionsList> ArgumentList();
    std::unique_ptr<TSQLExpressionsList> InValueList();
    // A string literal of the INTO clause, read from after its decision.
    std::unique_ptr<TastTokenString> ByString();

    // Conditions and expression levels.
    std::unique_ptr<TSQLExpressionItem> AndCondition();
    std::unique_ptr<TSQLExpressionItem> NotCondition();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    // The tail of a predicate with its left operand (null when left out); PredicateTailFrom, a tail
    // other than none after its decision Tail, with the tails chained after it.
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLExpressionItem> PredicateTailFrom(int Tail, std::unique_ptr<TSQLExpressionItem> Left);
    // One tail other than none after its decision Tail; the tails chained after a tail, each taking the
    // result so far as its left operand (ChainedTailsFrom: after the loop's first decision 1).
    std::unique_ptr<TSQLExpressionItem> TailNode(int Tail, std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLExpressionItem> ChainedTails(std::unique_ptr<TSQLExpressionItem> Left);
    [[gnu::noinline]] std::unique_ptr<TSQLExpressionItem>
    ChainedTailsFrom(std::unique_ptr<TSQLExpressionItem> Left);
    // The additive level, as a call and read inline by the levels above it.
    std::unique_ptr<TSQLExpressionItem> AdditiveExpression();
    std::unique_ptr<TSQLExpressionItem> AdditiveLevel();
    std::unique_ptr<TSQLOperator> ComparisonOperator();
    std::unique_ptr<TSQLExpressionItem> SubQueryComparison(std::unique_ptr<TSQLExpressionItem> Left,
                                                           std::unique_ptr<TSQLOperator> Operator);
    // The AND, NOT and predicate levels, read inline by the level above them; NotExpression is the NOT
    // level as a call, for the operand of NOT (NegatedExpression, read after its decision), and
    // ExistsFrom an EXISTS predicate after its decision.
    std::unique_ptr<TSQLExpressionItem> AndLevel();
    std::unique_ptr<TSQLExpressionItem> NotLevel();
    std::unique_ptr<TSQLExpressionItem> NotExpression();
    std::unique_ptr<TSQLExpressionItem> NegatedExpression();
    std::unique_ptr<TSQLExpressionItem> ExpressionPredicate();
    std::unique_ptr<TSQLExpressionItem> ExistsFrom();
    // The multiplicative and prefix levels, which the level above each reads inline; PrefixExpression is
    // the prefix level as a call, for an operand after a prefix.
    std::unique_ptr<TSQLExpressionItem> MultiplicativeLevel();
    std::unique_ptr<TSQLExpressionItem> PrefixLevel();
    std::unique_ptr<TSQLExpressionItem> PrefixExpression();
    // The prefix level after its decision Decision, a prefix (0, an operator; 1, BINARY).
    std::unique_ptr<TSQLExpressionItem> PrefixedFrom(int Decision);
    // The levels read one event at a time, where an operand's events are not the common run (see
    // Expression): from the top, and back up from a primary's form Operand.
    std::unique_ptr<TSQLExpressionItem> ExpressionLevels();
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> AdditiveUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // A member of an AND chain after the first: an operand and its predicate's tail read with the runs
    // (TOperandRuns::MemberDown), else the NOT level one event at a time.
    std::unique_ptr<TSQLExpressionItem> AndMember();
    // A predicate's left operand from its primary's end: the way up the additive levels and the tail. A
    // comparison whose right operand is a primary with nothing around it reads as runs
    // (TOperandRuns::UpToComparison, ComparedDown).
    std::unique_ptr<TSQLExpressionItem> OperandTail(std::unique_ptr<TSQLExpressionItem> Left);

    // Primaries, special forms and types.
    std::unique_ptr<TSQLExpressionItem> PrimaryExpression();
    // The form of PrimaryExpression's alternative Decision, read after the decision.
    std::unique_ptr<TSQLExpressionItem> PrimaryForm(int Decision);
    // A column of one plain name, the commonest form, after its run (TOperandRuns::PlainColumn): its token
    // and the ends of the name and the column.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    // A column of a plain qualifier and a name, after its run (TOperandRuns::QualifiedColumn).
    std::unique_ptr<TSQLExpressionItem> QualifiedColumn();
    // The primary of an operand after its way down: a column of one or two parts read as above, else
    // its form.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    std::unique_ptr<TSQLExpressionConstant> Constant();
    std::unique_ptr<TSQLObjectColumn> ObjectColumn();
    std::unique_ptr<TSQLExpressionItem> ExtractExpression();
    std::unique_ptr<TSQLExpressionItem> CaseExpression();
    std::unique_ptr<TSQLExpressionItem> CastExpression();
    std::unique_ptr<TSQLExpressionItem> GroupConcatCall();
    std::unique_ptr<TSQLExpressionItem> ConvertExpression();
    std::unique_ptr<TSQLExpressionItem> TrimExpression();
    std::unique_ptr<TSQLExpressionItem> IntervalExpression();
    std::unique_ptr<TSQLType> DataType();
    std::unique_ptr<TastNode> ExtractField();
    std::unique_ptr<TSQLQualifiedName> KeywordFunctionName();
    std::unique_ptr<TSQLExpressionItem> Parameter(const char *Prefix);
    // An AND or OR chain keeps no missing member: a criterion side left empty is refused at its
    // connective.
    [[noreturn]] static void RaiseEmptySide(const TvqToken *Connective);

public:
    // The events of an operand that passes the levels from Expression (or the additive level) to a
    // primary with no prefix, operator, tail or connective: the way down to the primary's decision and
    // the way back up, each read as one run (TvqReplay::TakeWords). Made once for the grammar.
    // PlainColumn, after the way down: the primary's decision for a column, and a column of one plain
    // name up to its token; QualifiedColumn, the same for a column of two parts, up to the qualifier's
    // token, the qualifier a plain name. A predicate's left operand: after its way up the additive levels
    // (AdditiveUp) and its tail, TailUp from the predicate's end to Expression's, no AND or OR. A member
    // of an AND chain after the first: MemberDown, from the NOT level's start to the primary's. A
    // comparison: UpToComparison, AdditiveUp and the tail's decision up to the operator's choice;
    // ComparedDown, from the operator's end to the right operand's primary; ComparedUp, AdditiveUp from
    // there and no tail chained after the comparison. TableDown, TableUp: a FROM
    // source that is a table of one plain name, from the source's start to the name's token, and from there
    // to the source's end with no alias.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[11], ExpressionUp[13], AdditiveDown[5], AdditiveUp[6], PlainColumn[5],
            QualifiedColumn[6], TailUp[6], MemberDown[9], UpToComparison[8], ComparedDown[7], ComparedUp[7],
            TableDown[6], TableUp[4];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const MYSQLGrammar &G;
    const TOperandRuns &W;
};
