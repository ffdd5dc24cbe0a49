// FBTreeBuilder: the tree-building half of FBParser. One operation per production of FBGrammar reads the
// replayed decisions and tokens in the order the recogniser recorded them and builds the syntax tree in
// the parser's context.
//
// Constructs the shared tree has no place for yet (RDB$DB_KEY, hexadecimal numbers, = TRUE in a criterion
// ...) are refused with an EvqSQLError at their first token that names the construct, never read and dropped.
#pragma once

#include <memory>

class TvqReplay;
class TvqToken;
class TvqBaseSQLContext;
class TastContextBase;
class TastNode;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasObjectAlias;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQueryExpressions;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TSQLWithClause;
class TSQLWithClauseItem;
class TSQLSubQueryRowsClause;
class TFirebirdSQLForUpdateClause;
class TastNodeWithList;
class TSQLType;
struct FBGrammar;
struct TvqRule;

class FBTreeBuilder
{
public:
    explicit FBTreeBuilder(TvqReplay &Replay);

    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement();
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TSQLFromSource> FromSource();
    std::unique_ptr<TastTokenIdentifier> Identifier();
    std::unique_ptr<TSQLDatabaseObject> DatabaseObject();
    std::unique_ptr<TSQLExpressionItem> ExpressionOr();
    std::unique_ptr<TSQLExpressionItem> Expression();

private:
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithClauseItem();
    // The name of a select-item or CTE-column alias; a string alias is refused at its token.
    std::unique_ptr<TastTokenIdentifier> ExpressionAliasName();
    void UnionChain(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSubQuerySelectExpression> SubQuerySelectExpression();
    std::unique_ptr<TSQLSelectItems> SelectItems();
    std::unique_ptr<TSQLGroupByList> GroupByList();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLSubQueryRowsClause> RowsClause();
    std::unique_ptr<TFirebirdSQLForUpdateClause> ForUpdateClause();
    std::unique_ptr<TastNodeWithList> PlanClause();
    std::unique_ptr<TastNode> PlanExpression();
    std::unique_ptr<TastNode> PlanItemList();
    std::unique_ptr<TastNode> PlanSort();
    std::unique_ptr<TastNode> PlanSortBody();
    std::unique_ptr<TastNode> PlanJoinBody();
    std::unique_ptr<TastNode> PlanMergeBody();
    std::unique_ptr<TastNode> PlanItem();
    std::unique_ptr<TastNode> PlanIndexList();
    // Target, or the construct Name refused at the current token when the node has no Firebird extender.
    template <class Extender> Extender *StatementPart(Extender *Target, const char *Name);
    std::unique_ptr<TSQLFromClause> FromClause();
    void FromList(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinPart();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLObjectColumn> ObjectColumn();
    std::unique_ptr<TSQLExpressionsList> ExpressionsList();
    std::unique_ptr<TSQLExpressionsList> ExpressionsListOpt();

    std::unique_ptr<TSQLExpressionItem> ExpressionAnd();
    std::unique_ptr<TSQLExpressionItem> ExpressionNot();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLExpressionItem> ExpressionAdditive();
    std::unique_ptr<TSQLExpressionItem> ExpressionMultiplicative();
    std::unique_ptr<TSQLExpressionItem> ExpressionUnary();
    std::unique_ptr<TSQLExpressionItem> Primary();
    std::unique_ptr<TSQLExpressionItem> Constant();
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    std::unique_ptr<TSQLExpressionItem> CaseFunction();
    std::unique_ptr<TSQLExpressionItem> Cast();
    std::unique_ptr<TSQLExpressionItem> Iif();
    std::unique_ptr<TSQLExpressionItem> Extract();
    std::unique_ptr<TSQLExpressionItem> Substring();
    std::unique_ptr<TSQLExpressionItem> DateAdd();
    std::unique_ptr<TSQLExpressionItem> DateDiff();
    std::unique_ptr<TSQLExpressionItem> Overlay();
    std::unique_ptr<TSQLExpressionItem> Position();
    std::unique_ptr<TSQLExpressionItem> Trim();
    // YEAR ... MINUTE, SECOND or MILLISECOND in their fixed spelling, the token read.
    const char *DatePartWord();
    std::unique_ptr<TSQLType> DataType();
    std::unique_ptr<TSQLType> StandardType();
    void CharacterType(TastNodeWithList &Tokens);

    // Refuses the construct Name at the first token of Rule (which opens with a token), entered now.
    [[noreturn]] void Unsupported(const TvqRule &Rule, const char *Name);
    [[noreturn]] static void UnsupportedAt(const TvqToken *Token, const char *Name);
    [[noreturn]] static void RaiseEmptySide(const TvqToken *Connective);

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const FBGrammar &G;
};
