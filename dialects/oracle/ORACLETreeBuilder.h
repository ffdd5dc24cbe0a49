// ORACLETreeBuilder: the tree-building half of ORACLEParser. One operation per production of ORACLEGrammar
// reads the replayed decisions and tokens in the order the recogniser recorded them and builds the syntax
// tree in the parser's context: the shared nodes, and the Oracle clauses held by the Oracle extenders.
// Without those extenders (a context of another dialect) an Oracle clause has nowhere to go: it is refused
// with an EvqSQLError at its first token rather than dropped.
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
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLExpressionConstant;
class TSQLOperator;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLFromObject;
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
class TSQLFromClause;
class TastAliasExpressionsList;
class ToraSQLForUpdateClause;
class ToraSQLSubQueryRestrictionClause;
class ToraSQLHierarchicalQueryClause;
class ToraSQLModelClause;
class ToraSQLModelCellReferenceOptions;
class ToraSQLModelReturnRowsClause;
class ToraSQLModelReference;
class ToraSQLModelMain;
class ToraSQLModelColumnClauses;
class ToraSQLModelColumnsList;
class ToraSQLModelRulesClause;
class ToraSQLPartitionClause;
class ToraSQLSampleClause;
struct ORACLEGrammar;
struct TvqRule;

class ORACLETreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit ORACLETreeBuilder(TvqReplay &Replay);

    // The eight entries.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> Subquery();
    std::unique_ptr<TSQLDatabaseObject> DatabaseObjectName();
    std::unique_ptr<TSQLExpressionItem> Expression();
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TSQLExpressionItem> Condition();
    std::unique_ptr<TSQLFromSource> FromPrimary();
    std::unique_ptr<TastTokenIdentifier> Identifier();

private:
    // Queries (ORACLEBuildQueries.cpp).
    void QueryExpression(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSubQueryExpression> QueryTerm();
    std::unique_ptr<TSQLSubQuerySelectExpression> QueryBlock();
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLSelectItems> SelectList();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);
    std::unique_ptr<TSQLFromClause> FromClause();
    std::unique_ptr<TSQLGroupByList> GroupByClause();
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithClauseItem();
    std::unique_ptr<TastAliasExpressionsList> ColumnAliasList();
    std::unique_ptr<TastNodeWithList> SearchClause();
    void SearchItem(TastNodeWithList &List);
    std::unique_ptr<TastNodeWithList> CycleClause();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<ToraSQLForUpdateClause> ForUpdateClause();
    std::unique_ptr<ToraSQLSubQueryRestrictionClause> SubqueryRestriction();
    std::unique_ptr<TSQLObjectColumn> ColumnReference();
    // A column reference's last part, inserted at the front of Column's parts.
    void ColumnLastPart(TSQLObjectColumn &Column);
    // A column reference's database link and outer join mark, after its name.
    void ColumnReferenceTail(TSQLObjectColumn &Column);
    std::unique_ptr<ToraSQLHierarchicalQueryClause> HierarchicalQueryClause();
    void FromJoinList(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinContinuation();
    // A FROM primary read one event at a time, where its events are not the common runs (see FromPrimary).
    std::unique_ptr<TSQLFromSource> FromPrimaryRead();
    // A FROM primary's outer join partition, if any.
    void FromPrimaryEnd(TSQLFromSource &Source);
    // A table's partition extension and sample clause, if any.
    void FromObjectExtensions(TSQLFromObject &Object);
    std::unique_ptr<TSQLFromSource> FromSource();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<ToraSQLPartitionClause> PartitionExtension();
    std::unique_ptr<ToraSQLSampleClause> SampleClause();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    // The parts and DB link of a dotted name into Name.
    void DottedName(TSQLQualifiedName &Name);

    // MODEL (ORACLEBuildModel.cpp).
    std::unique_ptr<ToraSQLModelClause> ModelClause();
    std::unique_ptr<ToraSQLModelCellReferenceOptions> CellReferenceOptions();
    std::unique_ptr<ToraSQLModelReturnRowsClause> ReturnRowsClause();
    std::unique_ptr<ToraSQLModelReference> ReferenceModel();
    std::unique_ptr<ToraSQLModelMain> MainModel();
    std::unique_ptr<ToraSQLModelColumnClauses> ModelColumnClauses();
    void PartitionByClause(TastNodeWithList &List);
    std::unique_ptr<ToraSQLModelColumnsList> ModelColumnList();
    std::unique_ptr<TastNode> ModelColumn();
    std::unique_ptr<ToraSQLModelRulesClause> ModelRulesClause();
    // The rule mode of a rules clause or rule: 0 none, 1 UPDATE, 2 UPSERT, 3 UPSERT ALL.
    int RuleMode();
    std::unique_ptr<TastNode> ModelRule();
    std::unique_ptr<TastNode> CellAssignment();

    // Conditions and operator levels (ORACLEBuildExpressions.cpp).
    std::unique_ptr<TSQLExpressionItem> ConditionTerm();
    // The AND chain after its first factor First, and its end.
    std::unique_ptr<TSQLExpressionItem> ConditionTermFrom(std::unique_ptr<TSQLExpressionItem> First);
    std::unique_ptr<TSQLExpressionItem> ConditionFactor();
    // NOT and the predicate read one event at a time, where a factor's events are not the common runs
    // (see ConditionFactor).
    std::unique_ptr<TSQLExpressionItem> ConditionFactorLevels();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject);
    std::unique_ptr<TSQLOperator> ComparisonOperator();
    std::unique_ptr<TSQLExpressionItem> QuantifiedComparison(std::unique_ptr<TSQLExpressionItem> Subject,
                                                             std::unique_ptr<TSQLOperator> Operator);
    std::unique_ptr<TSQLExpressionsList> ExpressionList();
    std::unique_ptr<TastNode> TypeListItem();
    // Null for an empty list.
    std::unique_ptr<TSQLExpressionsList> ArgumentList();
    // A list's arguments after its decision that it is not empty, up to the list's end.
    void ArgumentsInto(TSQLExpressionsList &List);
    std::unique_ptr<TSQLExpressionItem> AdditiveExpression();
    std::unique_ptr<TSQLExpressionItem> MultiplicativeExpression();
    std::unique_ptr<TSQLExpressionItem> UnaryExpression();
    // The bodies of the three levels above and of the member level, which the level above each reads
    // inline.
    std::unique_ptr<TSQLExpressionItem> AdditiveLevel();
    std::unique_ptr<TSQLExpressionItem> MultiplicativeLevel();
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    std::unique_ptr<TSQLExpressionItem> MemberLevel();
    // UnaryExpression after the decision that a sign comes first.
    std::unique_ptr<TSQLExpressionItem> PrefixedFrom();
    // The levels read one event at a time back up from a primary Operand read inside the member level,
    // where an operand's events are not the common run.
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);

    // Primaries, literals, types and special forms (ORACLEBuildPrimaries.cpp).
    // The method calls after a member expression's first part Target, from the loop's decision 1 on.
    std::unique_ptr<TSQLExpressionItem> MemberCallsFrom(std::unique_ptr<TSQLExpressionItem> Target);
    std::unique_ptr<TSQLExpressionItem> Primary();
    // An operand's primary after the way down to it: a column after its run (PlainColumn,
    // QualifiedColumn), else Primary.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    // A column of one plain name, the commonest primary, after its run (TOperandRuns::PlainColumn): its
    // token and the rest of the column and the primary.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    // The same for a column whose first part is a plain name followed by a dot, after its run
    // (QualifiedColumn): a plain last part read as one more run (QualifiedColumnLast), else as the column.
    std::unique_ptr<TSQLExpressionItem> QualifiedColumn();
    std::unique_ptr<TSQLExpressionItem> ExpressionRow();
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    std::unique_ptr<TSQLExpressionItem> Literal();
    // The OVER part after Call.
    std::unique_ptr<TSQLExpressionItem> AnalyticFunction(std::unique_ptr<TSQLExpressionItem> Call);
    void WindowingClause(TastNodeWithList &List);
    std::unique_ptr<TastNodeWithList> WindowFrameBound();
    std::unique_ptr<TSQLType> DataType();
    std::unique_ptr<TSQLType> BuiltinDataType();
    std::unique_ptr<TastTokenString> StringLiteral();
    void IntervalLiteral(TSQLExpressionConstant &Constant);
    void IntervalQualifier(TastNodeWithList &List);
    void IntervalLeadingField(TastNodeWithList &List);
    void IntervalTrailingField(TastNodeWithList &List);
    void SingleIntervalField(TastNodeWithList &List);
    void DatetimeField(TastNodeWithList &List);
    // The KEEP part after Call.
    std::unique_ptr<TSQLExpressionItem> KeepAggregate(std::unique_ptr<TSQLExpressionItem> Call);
    std::unique_ptr<TSQLExpressionItem> CaseExpression();
    std::unique_ptr<TSQLExpressionItem> CastExpression();
    std::unique_ptr<TSQLExpressionItem> SubstringFunction();
    std::unique_ptr<TSQLExpressionItem> TranslateFunction();
    std::unique_ptr<TSQLExpressionItem> ExtractFunction();
    std::unique_ptr<TSQLExpressionItem> CursorExpression();
    std::unique_ptr<TSQLExpressionItem> XmlaggFunction();
    std::unique_ptr<TSQLExpressionItem> ListaggFunction();
    // The qualifier after a bracketed difference, the bracket's content given.
    std::unique_ptr<TSQLExpressionItem>
    DatetimeDifferenceInterval(std::unique_ptr<TSQLExpressionItem> Difference);
    // Appends "Order [Siblings] By" and the clause to List.
    void AddOrderBy(TastNodeWithList &List, std::unique_ptr<TSQLOrderByClause> Clause);
    bool IsAggregate(const TSQLQualifiedName &Name) const;

    // The extender of Node of class Extender; when Node has none (the context's provider is not Oracle's),
    // an EvqSQLError at the clause's first word, since the clause could not be written back.
    template <class Extender> Extender &ExtenderOf(TastNode &Node, const char *Clause);

public:
    // The events of an operand that passes the levels from Expression to a primary with no sign, operator
    // or method call: the way down to the primary and the way back up, read as parts of runs
    // (TvqReplay::TakeWords). Every rule of the grammar is inline, so the runs hold decisions alone. Made
    // once for the grammar. PlainColumn, after the way down: a primary that is a column of one plain name, up
    // to its token; PlainColumnEnd, what follows the token there where the column has no database link or
    // outer join mark. QualifiedColumn, the same for a column of more parts up to the first one's token, the
    // first a plain name; QualifiedColumnLast, after its dot, a plain last part up to its token. ItemDown: a
    // select item's expression form, then the way down; ItemUp: the way up and no alias; ItemUpAs: the way up
    // to AS before an alias. ConditionEnd: the OR and AND chains' ends after one factor. A factor that
    // compares two such operands: MemberDown, the way down to the left operand; SubjectUp, the way up into
    // the comparison's operator; OperandDown, from the operator's token the way down to the right operand,
    // whose way up to the factor's end is ExpressionUp. TableName: a FROM primary that is a table of one
    // plain name, up to its token; TableEnd, from there the primary's end with no alias or clause after the
    // name; TableAlias, from there up to a plain alias's token, no AS before it. ArgumentDown: an argument
    // with no name and the way down. CallArguments: after a call's bracket, arguments that are a list, no
    // quantifier, not empty.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[1], ExpressionUp[3], PlainColumn[3], PlainColumnEnd[2], QualifiedColumn[3],
            QualifiedColumnLast[2], ItemDown[2], ItemUp[4], ItemUpAs[5], ConditionEnd[2], MemberDown[4],
            SubjectUp[4], OperandDown[2], TableName[4], TableEnd[5], TableAlias[6], ArgumentDown[2],
            CallArguments[3];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const ORACLEGrammar &G;
    const TOperandRuns &W;
};
