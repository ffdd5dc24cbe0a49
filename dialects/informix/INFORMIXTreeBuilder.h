// INFORMIXTreeBuilder: the tree-building half of the Informix parser. One operation per production of
// INFORMIXGrammar reads the replayed decisions and tokens in the order the recogniser recorded them and
// builds the syntax tree in the parser's context. Inline productions (comparison operand, IN list, join
// type, the CASE forms, token choices) are read inside the production that uses them.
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
class TastTokenKeyword;
class TastTokenList;
class TastTokenString;
class TSQLQualifiedName;
class TSQLDatabaseObject;
class TSQLExpressionItem;
class TSQLExpressionConstant;
class TSQLExpressionsList;
class TSQLFromClause;
class TSQLFromGroup;
class TSQLFromSource;
class TSQLAliasObjectAlias;
class TSQLAliasExpression;
class TSQLOperator;
class TSQLSelectStatement;
class TSQLSubSelectStatement;
class TSQLSubQueryExpression;
class TSQLSubQueryExpressions;
class TSQLSubQuerySelectExpression;
class TSQLSelectItems;
class TSQLSelectItemExpression;
class TSQLGroupByList;
class TSQLOrderByClause;
class TSQLOrderByItem;
class TSQLType;
struct INFORMIXGrammar;

class INFORMIXTreeBuilder
{
    // The readers of runs several builders share (GenericRunReaders.h).
    friend struct TRunReaders;

public:
    explicit INFORMIXTreeBuilder(TvqReplay &Replay);

    // The parser's entries.
    std::unique_ptr<TSQLSelectStatement> SelectStatement();
    std::unique_ptr<TSQLSubSelectStatement> Subquery();
    std::unique_ptr<TSQLDatabaseObject> ObjectName();
    std::unique_ptr<TSQLExpressionItem> Expression();
    std::unique_ptr<TastNode> SelectItem();
    // A select item after its run down (TOperandRuns::ItemDown): its operand's primary, the way up and the
    // alias, if any.
    std::unique_ptr<TastNode> ItemOperand();
    // The alias after an item's expression, if any, and the item's end.
    void ItemAlias(TSQLSelectItemExpression &Item);
    std::unique_ptr<TSQLExpressionItem> SearchCondition();
    std::unique_ptr<TSQLFromSource> FromSource();
    std::unique_ptr<TastTokenIdentifier> Identifier();

private:
    // Queries.
    void QueryExpression(TSQLSubQueryExpressions &Group);
    std::unique_ptr<TSQLSubQueryExpression> QueryTerm();
    std::unique_ptr<TSQLSubQuerySelectExpression> QueryBlock();
    void SelectClause(TSQLSubQuerySelectExpression &Block);
    std::unique_ptr<TSQLSelectItems> SelectList();
    void Alias(TSQLAliasExpression &Alias);
    std::unique_ptr<TSQLGroupByList> GroupByClause();
    std::unique_ptr<TSQLOrderByClause> OrderByClause();
    std::unique_ptr<TSQLOrderByItem> OrderByItem();
    std::unique_ptr<TastTokenList> ForClause();

    // Names and FROM.
    std::unique_ptr<TSQLQualifiedName> DottedName();
    std::unique_ptr<TSQLFromClause> FromClause();
    void FromList(TSQLFromGroup &Group);
    // Its sources and joins, read in the FROM clause's level.
    void FromListBody(TSQLFromGroup &Group);
    // A source read one event at a time, where its events are not the common runs (see FromSource).
    std::unique_ptr<TSQLFromSource> FromSourceRead();
    std::unique_ptr<TSQLFromSource> JoinPart();
    std::unique_ptr<TSQLAliasObjectAlias> FromAlias();

    // Conditions.
    // An AND chain, read in the OR chain's level.
    std::unique_ptr<TSQLExpressionItem> AndCondition();
    std::unique_ptr<TSQLExpressionItem> NotCondition();
    // NOT and the predicate read one event at a time, where a member's events are not the common runs
    // (see NotCondition).
    std::unique_ptr<TSQLExpressionItem> NotConditionLevels();
    // A predicate's form (1 to 3 of the negation's choice) after its decision.
    std::unique_ptr<TSQLExpressionItem> Predicate(int Form);
    // The predicate's subject and tail, read in its level after its decision.
    std::unique_ptr<TSQLExpressionItem> PredicateSubject();
    std::unique_ptr<TSQLExpressionItem> PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject);
    std::unique_ptr<TSQLOperator> ComparisonOperator();
    std::unique_ptr<TSQLExpressionItem> QuantifiedSubquery(std::unique_ptr<TSQLExpressionItem> Subject,
                                                           std::unique_ptr<TSQLOperator> Operator);
    std::unique_ptr<TSQLExpressionsList> InValueList();

    // Values.
    // The expression's binary operators, after its start.
    std::unique_ptr<TSQLExpressionItem> ArithmeticExpression();
    std::unique_ptr<TSQLExpressionItem> UnaryExpression();
    // The body of UnaryExpression, which the arithmetic level reads inline.
    std::unique_ptr<TSQLExpressionItem> UnaryLevel();
    // UnaryExpression after the decision that a sign comes first.
    std::unique_ptr<TSQLExpressionItem> SignedFrom();
    // The unary level's other form: a primary and the postfixes after it.
    std::unique_ptr<TSQLExpressionItem> PostfixExpression();
    std::unique_ptr<TSQLExpressionItem> Postfix(std::unique_ptr<TSQLExpressionItem> Operand);
    // The field selection of a postfix after its dot: a dotted column's next part, or the field of Operand.
    std::unique_ptr<TSQLExpressionItem> SelectedFieldFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    // A plain column's dotted parts after the first one's run (TOperandRuns::FieldDot).
    std::unique_ptr<TSQLExpressionItem> DottedColumnFrom(std::unique_ptr<TSQLExpressionItem> Column);
    // The levels read one event at a time where an operand's events are not the common run (see
    // Expression): back up from a primary Operand read inside the postfix level.
    std::unique_ptr<TSQLExpressionItem> ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand);
    std::unique_ptr<TSQLExpressionItem> Primary();
    // An operand's primary after the way down to it: a plain column after its run, else Primary.
    std::unique_ptr<TSQLExpressionItem> OperandPrimary();
    // A column of one plain name, the commonest primary, after its run (TOperandRuns::PlainColumn): its
    // token and the ends of the name and the primary.
    std::unique_ptr<TSQLExpressionItem> PlainColumn();
    // The primary's column form after its decision: a name or ROWID.
    std::unique_ptr<TSQLExpressionItem> ColumnReference();
    std::unique_ptr<TSQLExpressionItem> CastExpression();
    std::unique_ptr<TSQLExpressionItem> CaseExpression();
    std::unique_ptr<TSQLExpressionItem> CollectionConstructor();
    std::unique_ptr<TSQLExpressionItem> CollectionSubquery();
    std::unique_ptr<TSQLExpressionItem> TypedName();
    std::unique_ptr<TSQLExpressionItem> FunctionCall();
    // Null for an empty list.
    std::unique_ptr<TSQLExpressionsList> ExpressionList();
    // Its body, read in a call's level. Null for an empty list.
    std::unique_ptr<TSQLExpressionsList> ExpressionListBody();
    std::unique_ptr<TastTokenString> StringLiteral();

    // Literals and types.
    std::unique_ptr<TSQLExpressionConstant> Literal();
    void SequenceReference(TSQLExpressionConstant &Constant);
    void DatetimeValue(TSQLExpressionConstant &Constant);
    void DatetimeRest(TSQLExpressionConstant &Constant);
    void IntervalValue(TSQLExpressionConstant &Constant);
    // [ ":" integer [ ":" seconds ] ] after an hour.
    void MinuteSecond(TSQLExpressionConstant &Constant);
    void Seconds(TSQLExpressionConstant &Constant);
    std::unique_ptr<TSQLType> DataType();
    std::unique_ptr<TSQLType> UserTypeName();
    void BuiltinType(TastNodeWithList &Tokens);
    std::unique_ptr<TastTokenKeyword> DatetimeField();
    // FIELD [ "(" n ")" ] TO FIELD [ "(" n ")" ] of a DATETIME or INTERVAL type.
    void TypeQualifier(TastNodeWithList &Tokens);

public:
    // The events of an operand that passes the levels from Expression to a primary with no sign, operator
    // or postfix: the way down to the primary and the way back up, each read as one run
    // (TvqReplay::TakeWords). Made once for the grammar. PlainColumn, after the way down: a primary that
    // is a column of one plain name, up to its token. ItemDown: a select item's start and expression form,
    // then the way down; ItemUp: the way up, no alias and the item's end; ItemUpAs: the way up to AS before
    // an alias. FieldDot: after a plain column, the start of a postfix that is a dot and a field; FieldName,
    // after the dot, a field of a plain name up to its token; FieldEnd, after the token, the field's and
    // the postfix's ends. ConditionEnd: the AND and OR chains' ends after one
    // member. TableName: a source that is a table of one plain name, up to its token; TableEnd, from there
    // the source's end with no alias; TableAlias, from there up to a plain alias's token, no AS before it;
    // TableAliasEnd, the alias's and the source's ends. A member that compares two such operands: MemberDown,
    // its start and the way down to the left operand; SubjectUp, the way up to the comparison's operator;
    // OperandDown, the way down to the right operand; OperandUp, its way up and the member's end.
    // CallName: a call's start and its name's, the name of one part; CallArguments: after the bracket,
    // the start of arguments that are a list of values with no quantifier.
    struct TOperandRuns
    {
        uint32_t ExpressionDown[3], ExpressionUp[4], PlainColumn[3], ItemDown[5], ItemUp[6], ItemUpAs[6],
            FieldDot[3], FieldName[4], FieldEnd[3], ConditionEnd[3], MemberDown[6], SubjectUp[5],
            OperandDown[4], OperandUp[5], TableName[6], TableEnd[4], TableAlias[7], TableAliasEnd[3],
            CallName[3], CallArguments[3];
    };

private:
    static const TOperandRuns &OperandRuns();

    TvqReplay &R;
    TastContextBase *C;
    TvqBaseSQLContext *FSQLContext;
    const INFORMIXGrammar &G;
    const TOperandRuns &W;
};
