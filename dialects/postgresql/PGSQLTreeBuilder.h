// PGSQLTreeBuilder: the tree-building half of PGSQLParser. One operation per production of PGSQLGrammar
// reads the replayed decisions and tokens in the order the recogniser recorded them and builds the
// syntax tree in the parser's context; INTO, LIMIT and OFFSET go into the extenders the PostgreSQL
// provider attaches (PGSQLNodes.h).
//
// A construct with no tree is refused with an EvqSQLError at its first token that names it, never
// read and dropped.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class TvqReplay;
class TvqToken;
class TvqBaseSQLContext;
class TastContextBase;
class TastNode;
class TastTokenIdentifier;
class TastTokenString;
class TastNodeWithList;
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
class TastAliasExpressionsList;
class TSQLAliasObjectAlias;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLWithClause;
class TSQLWindowClause;
class TSQLWithClauseItem;
class TSQLSubQueryExpressions;
class TSQLSubQueryExpression;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLSelectItemExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
struct PGSQLGrammar;
struct TvqRule;

class PGSQLTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit PGSQLTreeBuilder(TvqReplay &Replay);

    // Statement structure.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement();
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TSQLFromSource> FromSource();
    // Names.
    std::unique_ptr<TastTokenIdentifier> Identifier();
    std::unique_ptr<TSQLDatabaseObject> DatabaseObject();
    // Conditions and expressions.
    std::unique_ptr<TSQLExpressionItem> ExpressionOr();

private:
    // Statement parts.
    std::unique_ptr<TSQLWithClause> WithClause();
    std::unique_ptr<TSQLWithClauseItem> WithClauseItem();
    // The names of a column list, read from after its "(" up to its ")".
    std::unique_ptr<TastAliasExpressionsList> AliasExpressionsList();
    void UnionChain(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSubQueryExpression> UnionOperand();
    void LimitAndOffset(TSQLSubSelectStatement &Statement);
    std::unique_ptr<TSQLSubQuerySelectExpression> SubQuerySelectExpression();
    std::unique_ptr<TSQLSelectItems> SelectItems();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);
    std::unique_ptr<TastNode> SelectIntoClause();
    std::unique_ptr<TSQLGroupByList> GroupByList();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TSQLFromClause> FromClause();
    void FromGroup(TSQLFromGroup &Group);
    std::unique_ptr<TSQLFromSource> JoinedSource();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLObjectColumn> ObjectColumn();
    // A column whose first part is a plain name, after its run (TOperandRuns::Column): that name's token
    // and end, then the parts after it, if any.
    std::unique_ptr<TSQLExpressionItem> ColumnFromPlainName();
    // The parts of Name after its first one and the decision that a dot follows it.
    void ColumnPartsAfterFirst(TSQLObjectColumn &Name);
    // Always a list, empty when nothing was written.
    std::unique_ptr<TSQLExpressionsList> ExpressionsList();

    // Condition and expression levels.
    // { NOT } EqualityComparison, a member of ExpressionOr's chain, read inline by the chain (a member most
    // often has no NOT).
    [[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> NotOperand();
    // The operand after a prefix operator: (0) AdditiveExpression or (1) NotOperand.
    std::unique_ptr<TSQLExpressionItem> PrefixOperand();
    // The levels below keep their common case (one operand, nothing around it) apart from the rest, so that a
    // plain operand passes each level with a decision or two and no more.
    // ExpressionOr after its first member and a first connective.
    std::unique_ptr<TSQLExpressionItem> OrChainFrom(std::unique_ptr<TSQLExpressionItem> First);
    // ExpressionOr read one event at a time, where its first member's events are not the common run.
    std::unique_ptr<TSQLExpressionItem> ExpressionOrLevels();
    // ExpressionOr after its first member's primary Operand and its way down (TOperandRuns::OrDown),
    // where the way back up is not the common run.
    std::unique_ptr<TSQLExpressionItem> OrUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // A member after its primary Operand, read down as EqualityLevel, OperatorLevel and SignedExpression
    // read a tested operand: its postfix forms, arithmetic, tests, operators and comparison.
    std::unique_ptr<TSQLExpressionItem> MemberUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // The primary of an operand after its way down: a column whose first part is a plain name read as
    // above, else its form.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    // NotOperand after its first NOT, the keyword First.
    std::unique_ptr<TSQLExpressionItem> NegatedFrom(const TvqToken *First);
    std::unique_ptr<TSQLExpressionItem> EqualityComparison();
    // The bodies of EqualityComparison and OperatorExpression, which NotOperand and the comparison read
    // inline.
    std::unique_ptr<TSQLExpressionItem> EqualityLevel();
    std::unique_ptr<TSQLExpressionItem> OperatorLevel();
    // EqualityComparison after its first decision Form; for Form 3, after its operand Operand and the
    // decision Tail that follows it.
    std::unique_ptr<TSQLExpressionItem> ComparisonFrom(int Form, std::unique_ptr<TSQLExpressionItem> Operand,
                                                       int Tail);
    std::unique_ptr<TSQLExpressionItem> CompWithSet(std::unique_ptr<TSQLExpressionItem> Left,
                                                    std::unique_ptr<TSQLOperator> Operator);
    std::unique_ptr<TSQLExpressionItem> Predicate();
    // A predicate after its first decision: with its left operand, or subject-less.
    std::unique_ptr<TSQLExpressionItem> PredicateOf(bool WithOperand);
    // Tail Tail of PredicateTail after the left operand E: (0) LIKE, (1) OVERLAPS, (2) none, (3) IN
    // first, (4) BETWEEN first.
    std::unique_ptr<TSQLExpressionItem> PredicateTailOf(std::unique_ptr<TSQLExpressionItem> E, int Tail);
    std::unique_ptr<TSQLExpressionItem> Overlaps(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLExpressionItem> OperatorExpression();
    // OperatorExpression after its first decision First; from 4 on, after the tested operand E and the
    // decision After that follows it.
    std::unique_ptr<TSQLExpressionItem> OperatorTail(int First, std::unique_ptr<TSQLExpressionItem> E,
                                                     int After);
    std::unique_ptr<TSQLOperator> OperatorSymbol();
    // An operand of a binary operator: the next level, or ALL/SOME/ANY (...) against Left.
    template <class Next>
    std::unique_ptr<TSQLExpressionItem> OperandOrSet(std::unique_ptr<TSQLExpressionItem> Left,
                                                     std::unique_ptr<TSQLOperator> Operator, Next ReadNext);
    std::unique_ptr<TSQLExpressionItem> ExpressionNotNull();
    // ExpressionNotNull after its decision: a subject-less test (0 to 2) or the tested operand (3).
    std::unique_ptr<TSQLExpressionItem> NotNullFrom(int Alternative);
    // The postfix tests after E: none, or from the first one Test on (IS, ISNULL, NOTNULL).
    std::unique_ptr<TSQLExpressionItem> TestsAfter(std::unique_ptr<TSQLExpressionItem> E);
    std::unique_ptr<TSQLExpressionItem> TestsFrom(std::unique_ptr<TSQLExpressionItem> E, int Test);
    std::unique_ptr<TSQLExpressionItem> AdditiveExpression();
    // The arithmetic chain after its first operand.
    std::unique_ptr<TSQLExpressionItem> AdditiveFrom(std::unique_ptr<TSQLExpressionItem> First);
    // The arithmetic chain after its first operand and the decision that it goes on.
    std::unique_ptr<TSQLExpressionItem> AdditiveChain(std::unique_ptr<TSQLExpressionItem> First);
    std::unique_ptr<TSQLExpressionItem> SignedExpression();
    // A signed operand after the decision that a sign comes first.
    std::unique_ptr<TSQLExpressionItem> SignedFrom();
    // A primary's postfix forms, if any.
    std::unique_ptr<TSQLExpressionItem> PostfixAfter(std::unique_ptr<TSQLExpressionItem> E);
    // The postfix forms after a primary, from First (AT TIME ZONE, '::' or a subscript) on.
    std::unique_ptr<TSQLExpressionItem> PostfixForms(std::unique_ptr<TSQLExpressionItem> E, int First);
    // One AT TIME ZONE 'zone' after E, the keywords next.
    std::unique_ptr<TSQLExpressionItem> AtTimeZoneRound(std::unique_ptr<TSQLExpressionItem> E);

    // Primaries, special forms, literals and types.
    std::unique_ptr<TSQLExpressionItem> Primary();
    // A primary after its decision.
    std::unique_ptr<TSQLExpressionItem> PrimaryFrom(int Alternative);
    std::unique_ptr<TSQLExpressionItem> BracketTail();
    std::unique_ptr<TSQLExpressionItem> FieldSelections(std::unique_ptr<TSQLExpressionItem> E);
    std::unique_ptr<TSQLExpressionItem> ArrayConstructor();
    void ArrayElements(TastNodeWithList &List);
    std::unique_ptr<TSQLExpressionItem> RowConstructor();
    std::unique_ptr<TSQLExpressionItem> WindowFunctionCall();
    std::unique_ptr<TSQLWindowClause> WindowClause();
    std::unique_ptr<TastNodeWithList> WindowSpecification();
    void FrameBound(TastNodeWithList &List);
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    std::unique_ptr<TSQLExpressionItem> CaseFunction();
    std::unique_ptr<TSQLExpressionItem> CastFunction();
    std::unique_ptr<TSQLExpressionItem> SubStringFunction();
    std::unique_ptr<TSQLExpressionItem> ExtractOrLengthFunction();
    std::unique_ptr<TSQLExpressionConstant> ExpressionConstant();
    std::unique_ptr<TastTokenString> TokenString();
    std::unique_ptr<TSQLType> DataType();
    // A data type after its decision.
    std::unique_ptr<TSQLType> DataTypeFrom(int Alternative);

    // Refuses the construct Name at Token.
    [[noreturn]] void UnsupportedAt(const TvqToken *Token, const char *Name);
    // An AND or OR member left empty by a criterion cell is refused at its connective.
    [[noreturn]] static void RaiseEmptySide(const TvqToken *Connective);

public:
    // The events of an operand that passes the levels to a primary with no NOT, sign, postfix form,
    // arithmetic, test, operator, comparison or connective: the way down to the primary's decision and the
    // way back up, each read as one run (TvqReplay::TakeWords), from ExpressionOr (OrDown, OrUp) or from a
    // member of its chain (MemberDown, MemberUp). Column, after the way down: the primary's decision for a
    // column and a first part that is a plain name, up to its token. ComparisonDown: the way down from
    // EqualityComparison, the way up as a member's. ItemDown, ItemUp: a select item's start and expression
    // form with ExpressionOr's way down, and the way up with no alias and the item's end; ItemUpAs, the way
    // up to an alias written after AS. Made once for the grammar.
    struct TOperandRuns
    {
        uint32_t OrDown[5], OrUp[6], MemberDown[4], MemberUp[4], Column[4], ComparisonDown[3], ItemDown[7],
            ItemUp[8], ItemUpAs[8];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const PGSQLGrammar &G;
    const TOperandRuns &W;
};
