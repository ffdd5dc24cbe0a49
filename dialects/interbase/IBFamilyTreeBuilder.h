// IBFamilyTreeBuilder: the tree building the InterBase and Firebird parsers share. One operation per
// production of IBFamilyGrammar reads the replayed decisions and tokens in the order the recogniser
// recorded them; where the two grammars number their alternatives differently, the dialect maps its
// decision to the form it stands for, and the productions each dialect writes its own way are virtual.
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
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLObjectColumn;
class TSQLExpressionItem;
class TSQLExpressionsList;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasExpression;
class TSQLAliasObjectAlias;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQueryExpressions;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLSelectItemExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TSQLSubQueryRowsClause;
class TSQLType;

class IBFamilyTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    // The events of an operand that passes the levels from Expression to a primary with no sign or
    // operator: the way down to the primary (the sign level's decision alone) and the way back up
    // (ExpressionUp), each read as one run (TvqReplay::TakeWords) or within the longer runs below.
    // PlainColumn, after the way down: a primary that is a column of one plain name, up to its token;
    // QualifiedColumn, one of two parts, up to the qualifier's token, the qualifier a plain name. ItemDown: a
    // select item's start and expression form, then the way down; ItemUp: the way up, no alias and the item's
    // end; ItemUpAs: the way up to AS before an alias. A predicate on such an operand: MemberDown, from its
    // NOT level (no NOT, the predicate's expression form) to the primary, also a condition's way down where
    // the predicate is its first member; UpToComparison, the operand's way up to the tail's decision that a
    // comparison follows, else UpToTail, to the tail's decision; after the tail, ConditionUp, the way up to
    // the condition's end with no AND or OR.
    struct TOperandRuns
    {
        uint32_t ExpressionUp[2], PlainColumn[3], QualifiedColumn[3], ItemDown[2], ItemUp[3], ItemUpAs[4],
            MemberDown[3], UpToComparison[3], UpToTail[2], ConditionUp[2];
    };
    // The runs both grammars share (they hold decisions alone), made on first use.
    static const TOperandRuns &OperandRuns();

    explicit IBFamilyTreeBuilder(TvqReplay &Replay);
    virtual ~IBFamilyTreeBuilder() = default;

    virtual std::unique_ptr<TSQLSelectStatement> SelectStatement() = 0;
    virtual std::unique_ptr<TSQLSubSelectStatement> SubSelectStatement() = 0;
    virtual std::unique_ptr<TSQLFromSource> FromSource() = 0;
    std::unique_ptr<TastNode> SelectItem();
    std::unique_ptr<TastTokenIdentifier> Identifier();
    std::unique_ptr<TSQLDatabaseObject> DatabaseObject();
    std::unique_ptr<TSQLExpressionItem> ExpressionOr();
    std::unique_ptr<TSQLExpressionItem> Expression();

protected:
    // What an alternative of PredicateTail, Primary or Constant builds.
    enum class TPredicateForm {
        TrueFalse,
        Comparison,
        IsNull,
        // IS [NOT] then NULL or DISTINCT FROM, one alternative with a choice of its own.
        IsNullOrDistinctFrom,
        Like,
        SimilarTo,
        Between,
        In,
        Containing,
        Starting
    };
    enum class TPrimaryForm { Brackets, Constant, Column, Call, SubQuery, Case, Cast, Extract, Other };
    enum class TConstantForm { Number, Keyword, String, TypedString, Builtin };
    struct TConstant
    {
        TConstantForm Form;
        // The fixed spelling of a keyword, typed literal or built-in name.
        const char *Word;
    };

    virtual TPredicateForm PredicateFormOf(int Decision) const = 0;
    virtual TPrimaryForm PrimaryFormOf(int Decision) const = 0;
    // The Constant alternatives in order.
    virtual const TConstant *ConstantForms() const = 0;
    // The Primary alternatives the family does not share (parameters, special functions).
    virtual std::unique_ptr<TSQLExpressionItem> OtherPrimary(int Decision) = 0;
    virtual std::unique_ptr<TSQLSubQuerySelectExpression> SubQuerySelectExpression() = 0;
    virtual std::unique_ptr<TSQLOrderByItem> OrderByItem() = 0;
    virtual std::unique_ptr<TSQLExpressionItem> FunctionCall() = 0;
    virtual std::unique_ptr<TSQLType> DataType() = 0;

    void UnionChain(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSelectItems> SelectItems();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);
    // Fills the name of Alias from ExpressionAlias: an identifier or a string.
    void ExpressionAlias(TSQLAliasExpression &Alias);
    QString StringLiteral();
    std::unique_ptr<TSQLGroupByList> GroupByList();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    // The columns after FOR UPDATE OF, added to Clause.
    void ForUpdateColumns(TastNodeWithList &Clause);
    std::unique_ptr<TSQLFromClause> FromClause();
    void FromList(TSQLFromGroup &Group);
    // The FromSource alternatives both dialects write alike, by Form: 0 '(' FromList ')' (no alias),
    // 1 a procedure with its arguments, 2 an object, each of the last two with its alias part. The caller
    // enters and leaves the rule.
    std::unique_ptr<TSQLFromSource> FromSourceForm(int Form);
    std::unique_ptr<TSQLFromSource> JoinPart();
    std::unique_ptr<TSQLAliasObjectAlias> ObjectAlias();
    std::unique_ptr<TSQLQualifiedName> QualifiedName();
    std::unique_ptr<TSQLObjectColumn> ObjectColumn();
    std::unique_ptr<TSQLExpressionsList> ExpressionsList();
    std::unique_ptr<TSQLExpressionsList> ExpressionsListOpt();

    std::unique_ptr<TSQLExpressionItem> ExpressionAnd();
    // A member of an AND chain: a predicate on a plain operand by its runs (MemberDown), else ExpressionNot.
    std::unique_ptr<TSQLExpressionItem> AndMember();
    std::unique_ptr<TSQLExpressionItem> ExpressionNot();
    std::unique_ptr<TSQLExpressionItem> Predicate();
    // A predicate's rest after its left operand's way down and primary Operand: the way up, the tail and
    // the tail's end.
    std::unique_ptr<TSQLExpressionItem> PredicateFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Left);
    // PredicateTail after its start.
    std::unique_ptr<TSQLExpressionItem> PredicateTailFrom(std::unique_ptr<TSQLExpressionItem> Left);
    // A comparison's operator and right side after the tail's decision for it; the caller leaves the tail.
    std::unique_ptr<TSQLExpressionItem> ComparisonFrom(std::unique_ptr<TSQLExpressionItem> Left);
    std::unique_ptr<TSQLExpressionItem> ExpressionMultiplicative();
    std::unique_ptr<TSQLExpressionItem> ExpressionUnary();
    // The body of ExpressionUnary, which the multiplicative level reads inline.
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    // ExpressionUnary after the decision that a sign comes first.
    std::unique_ptr<TSQLExpressionItem> SignedFrom();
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
    // The call after its name: '(' then '*' or [ALL | DISTINCT] arguments, then ')'.
    std::unique_ptr<TSQLExpressionItem> CallAfterName(std::unique_ptr<TSQLQualifiedName> Name);
    std::unique_ptr<TSQLExpressionItem> CaseFunction();
    std::unique_ptr<TSQLExpressionItem> Cast();
    std::unique_ptr<TSQLExpressionItem> Extract();
    // YEAR ... MINUTE, SECOND or MILLISECOND in their fixed spelling, the token read.
    const char *DatePartWord();
    std::unique_ptr<TSQLType> TypeUser();
    // A standard type by its alternative D among the dialect's: the first TypeWordCount are single words
    // (TypeWords; "Double" also reads PRECISION), the next the character types, the last DECIMAL or
    // NUMERIC.
    std::unique_ptr<TSQLType> StandardType(int D, const char *const *TypeWords, int TypeWordCount);
    void CharacterType(TastNodeWithList &Tokens);

    [[noreturn]] static void UnsupportedAt(const TvqToken *Token, const char *Name);
    [[noreturn]] static void RaiseEmptySide(const TvqToken *Connective);

protected:
    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const TOperandRuns &W;
    // The dialect's ExtractDatePart words in alternative order.
    const char *const *FDateWords = nullptr;
    // StringLiteral chooses between token kinds (a decision of its own) rather than taking one.
    bool FStringChoice = false;
};
