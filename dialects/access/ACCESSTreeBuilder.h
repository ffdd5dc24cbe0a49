// ACCESSTreeBuilder: the tree-building half of the MS Access parser. One operation per production of
// ACCESSGrammar reads the replayed decisions and tokens in the order the recogniser recorded them and
// builds the syntax tree in the parser's context. Inline productions (the join type, the comparison
// operators, the name separator, the aggregate words) are read inside the production that uses them.
#pragma once

#include <cstdint>
#include <memory>

class TvqReplay;
class TvqBaseSQLContext;
class TastContextBase;
class TastNode;
class TastToken;
class TastTokenIdentifier;
class TastTokenString;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasObjectAlias;
class TSQLAliasExpression;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQueryExpression;
class TSQLSubQueryExpressions;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
struct ACCESSGrammar;

class ACCESSTreeBuilder
{
public:
    explicit ACCESSTreeBuilder(TvqReplay &Replay);

    // The parser's entries.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> Subquery();
    std::unique_ptr<TSQLDatabaseObject> DatabaseObjectName();
    std::unique_ptr<TSQLExpressionItem> Expression();
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TSQLExpressionItem> Condition();
    std::unique_ptr<TSQLFromSource> FromSource();
    std::unique_ptr<TastTokenIdentifier> SimpleIdentifier();

private:
    void QueryExpression(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSubQueryExpression> QueryTerm();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLSubQuerySelectExpression> QueryBlock();
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLQualifiedName> ObjectName();
    std::unique_ptr<TSQLFromClause> FromClause();
    std::unique_ptr<TSQLGroupByList> GroupByClause();
    std::unique_ptr<TSQLSelectItems> SelectList();
    void DatabaseObjectLevel(TSQLDatabaseObject &Name, int Depth);
    void FromGroup(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinPart();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    // Always a list, empty for "()".
    std::unique_ptr<TSQLExpressionsList> ArgumentList();

    std::unique_ptr<TSQLExpressionItem> NotCondition();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    // The bodies of the AND, NOT, predicate and additive levels, which the level above each reads inline
    // (the OR level is read in Expression); NegatedFrom, NotCondition after the decision that NOT comes
    // first.
    std::unique_ptr<TSQLExpressionItem> AndLevel();
    std::unique_ptr<TSQLExpressionItem> NotLevel();
    std::unique_ptr<TSQLExpressionItem> NegatedFrom();
    std::unique_ptr<TSQLExpressionItem> PredicateLevel();
    std::unique_ptr<TSQLExpressionItem> AdditiveLevel();
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject);
    std::unique_ptr<TSQLExpressionsList> ExpressionList();
    std::unique_ptr<TSQLExpressionItem> AdditiveExpression();
    std::unique_ptr<TSQLExpressionItem> MultiplicativeExpression();
    std::unique_ptr<TSQLExpressionItem> UnaryExpression();
    // The body of UnaryExpression, which the multiplicative level reads inline.
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    // UnaryExpression after the decision that a sign comes first.
    std::unique_ptr<TSQLExpressionItem> SignedFrom();
    // The levels read one event at a time where an operand's events are not the common run (see
    // Expression): back up from a primary Operand to the level the run started at.
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> AdditiveUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> PrimaryExpression();
    // A column of one plain name, the commonest primary, after its run (TOperandRuns::PlainColumn): its
    // token and the ends of the name, the column and the primary.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    // The primary of an operand other than that: a column of a plain qualifier, a separator and a last
    // part after its run (TOperandRuns::QualifiedColumn), its plain last part one more run
    // (QualifiedColumnLast); else the general primary.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    std::unique_ptr<TSQLExpressionItem> Literal();
    std::unique_ptr<TastTokenString> StringLiteral();
    void AliasName(TSQLAliasExpression &Alias);
    std::unique_ptr<TSQLObjectColumn> ColumnReference();
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    std::unique_ptr<TSQLQualifiedName> BuiltinFunctionName();

public:
    // The events of an operand that passes the levels from Expression (or the additive level) to a primary
    // with no NOT, sign, operator, predicate tail or connective: the way down to the primary and the way
    // back up, each read as one run (TvqReplay::TakeWords). Made once for the grammar. PlainColumn, after
    // the way down: a primary that is a column of one plain name, up to its token.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[10], ExpressionUp[12], AdditiveDown[4], AdditiveUp[5], PlainColumn[8],
            QualifiedColumn[7], QualifiedColumnLast[4];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const ACCESSGrammar &G;
    const TOperandRuns &W;
};
