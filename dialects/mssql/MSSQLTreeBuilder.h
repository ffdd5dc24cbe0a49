// MSSQLTreeBuilder: the tree-building half of MSSQLParser. One operation per production of MSSQLGrammar
// reads the replayed decisions and tokens in the order the recogniser recorded them and builds the
// syntax tree in the parser's context; the Transact-SQL clauses go into the extenders the MS SQL provider
// attaches (MSSQLNodes.h), and are read and dropped under a provider without them.
//
// Texts kept from the query: identifiers, numbers, strings, parameter names and operator symbols.
// Keywords, built-in names, hints and type words the tree writes itself get fixed spellings.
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
class TastAliasExpressionsList;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLType;
class TSQLAliasExpression;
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
class TSQLSelectItemExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TSQLWithClause;
class TSQLWithClauseItem;
class TMSSQLCollate;
class TSQLComputeClause;
struct MSSQLGrammar;

class MSSQLTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit MSSQLTreeBuilder(TvqReplay &Replay);

    // The eight start symbols.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement();
    std::unique_ptr<TSQLDatabaseObject> ObjectName();
    std::unique_ptr<TSQLExpressionItem> Expression();
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TSQLExpressionItem> SearchCondition();
    std::unique_ptr<TSQLFromSource> FromSource();
    std::unique_ptr<TastTokenIdentifier> Identifier();

private:
    // Statement structure and the query specification.
    void StatementTail(TSQLSubSelectStatement &Statement, bool WithCompute);
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithClauseItem();
    void QueryExpression(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLComputeClause> ComputeClause();
    std::unique_ptr<TastNodeWithList> ForClause();
    std::unique_ptr<TastNodeWithList> OptionClause();
    std::unique_ptr<TSQLSubQueryExpression> QueryTerm();
    std::unique_ptr<TSQLSubQuerySelectExpression> QuerySpecification();
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLSelectItems> SelectItems();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);
    std::unique_ptr<TSQLFromClause> FromClause();
    std::unique_ptr<TSQLGroupByList> GroupByList();

    // Hints.
    void QueryHint(TastNodeWithList &List);
    void OptimizeForItem(TastNodeWithList &List);
    std::unique_ptr<TastNode> TableHint();
    std::unique_ptr<TastNodeWithList> TableHintList();

    // Names, literals and lists.
    std::unique_ptr<TastTokenString> StringToken();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    void AliasName(TSQLAliasExpression &Alias);
    std::unique_ptr<TastAliasExpressionsList> ColumnAliasList();
    std::unique_ptr<TSQLExpressionConstant> Constant();
    std::unique_ptr<TSQLQualifiedName> ComputeFunctionName();
    std::unique_ptr<TSQLExpressionsList> ExpressionList();
    std::unique_ptr<TSQLObjectColumn> ObjectColumn();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<TMSSQLCollate> CollateClause();

    // FROM sources.
    void FromGroup(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinedSource();
    // "(" ColumnAliasList ")" as the FROM source's column aliases.
    void ColumnAliases(TSQLFromSource &Source);

    // Conditions and expression levels.
    std::unique_ptr<TSQLExpressionItem> AndCondition();
    std::unique_ptr<TSQLExpressionItem> NotCondition();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLOperator> ComparisonOperator();
    std::unique_ptr<TSQLExpressionItem> SubQueryComparison(std::unique_ptr<TSQLExpressionItem> Left,
                                                           std::unique_ptr<TSQLOperator> Operator);
    std::unique_ptr<TSQLExpressionItem> MultiplicativeExpression();
    std::unique_ptr<TSQLExpressionItem> PrefixExpression();
    // The bodies of the additive, multiplicative, prefix and method-call levels, which the level above
    // each reads inline (the bitwise level is read in Expression).
    std::unique_ptr<TSQLExpressionItem> AdditiveLevel();
    std::unique_ptr<TSQLExpressionItem> MultiplicativeLevel();
    std::unique_ptr<TSQLExpressionItem> PrefixLevel();
    std::unique_ptr<TSQLExpressionItem> MethodCallLevel();
    // PrefixExpression after the decision that a prefix operator comes first.
    std::unique_ptr<TSQLExpressionItem> PrefixedFrom();
    // The method calls after the operand Target, from the loop's decision 1 on.
    std::unique_ptr<TSQLExpressionItem> MethodCallsFrom(std::unique_ptr<TSQLExpressionItem> Target);
    // The levels read one event at a time where an operand's events are not the common run (see
    // Expression): back up from a primary Operand to the level the run started at.
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> PrimaryExpression();
    // The primary after an operand's way down: a plain or qualified column by its run, else
    // PrimaryExpression.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    // A column of one plain name, the commonest primary, after its run (TOperandRuns::PlainColumn): its
    // token, the ends of the name and the column, and the primary's rest.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    // The same for a column of a plain qualifier and a name, after its run (QualifiedColumn).
    std::unique_ptr<TSQLExpressionItem> QualifiedColumn();
    // A primary's optional COLLATE clause, after its form.
    void CollationOf(TSQLExpressionItem &Primary);
    // An object column's last part (a name, IDENTITYCOL or ROWGUIDCOL), from its decision on.
    void ColumnLastPart(TSQLObjectColumn &Name);
    std::unique_ptr<TSQLExpressionItem> Parameter(const char *Prefix);

    // Calls, special forms and types.
    std::unique_ptr<TSQLExpressionItem> MemberFunctionCall();
    std::unique_ptr<TSQLQualifiedName> KeywordFunctionName();
    std::unique_ptr<TSQLExpressionsList> FunctionArguments();
    std::unique_ptr<TSQLExpressionItem> FunctionOrAggregateCall();
    void OverClause(TastNodeWithList &List);
    std::unique_ptr<TSQLExpressionItem> CaseExpression();
    std::unique_ptr<TSQLExpressionItem> CastExpression();
    std::unique_ptr<TSQLExpressionItem> ConvertExpression();
    std::unique_ptr<TSQLExpressionItem> DateFunction();
    std::unique_ptr<TSQLExpressionItem> ParseExpression();
    std::unique_ptr<TSQLType> DataType();
    void WindowFrame(TastNodeWithList &List);
    void WindowFrameBound(TastNodeWithList &List);
    // An AND or OR chain keeps no missing member: a criterion side left empty is refused at its
    // connective.
    [[noreturn]] static void RaiseEmptySide(const TvqToken *Connective);

public:
    // The events of an operand that passes the levels from Expression to a primary with no prefix, method
    // call or operator: the way down to the primary and the way back up, each read as one run
    // (TvqReplay::TakeWords). Made once for the grammar. PlainColumn, after the way down: a primary that
    // is a column of one plain name, up to its token; QualifiedColumn, one of two parts, up to the
    // qualifier's token, the qualifier a plain name. ItemDown: a select item's start and expression form,
    // then the way down; ItemUp: the way up, no alias and the item's end; ItemUpAs: the way up to AS before
    // an alias.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[7], ExpressionUp[10], PlainColumn[7], QualifiedColumn[7], ItemDown[9],
            ItemUp[12], ItemUpAs[12];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const MSSQLGrammar &G;
    const TOperandRuns &W;
};
