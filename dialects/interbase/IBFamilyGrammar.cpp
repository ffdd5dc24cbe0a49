/*
 * Creates the rules the family's grammars have in common and closes the grammar once they are
 * defined. The constructor only registers names with G and stores the handles, so the rules have
 * no productions yet. DefineShared and the dialect's own definitions fill them in through those
 * handles, and FinishStarts has to run last. The rule members and G are the state that all these
 * steps share.
 */
#include "dialects/interbase/IBFamilyGrammar.h"

#include <utility>

// The table holds addresses of the members, so the loop can store each handle in place. A rule
// added to the header needs a line here too, or its member is never given a handle from G. Because
// the rules are inline, builders must consume exactly the decisions and tokens of the production,
// with no marks to realign them.
IBFamilyGrammar::IBFamilyGrammar()
{
    // Every rule is read by one builder call where it stands, or within the runs of events the builders
    // read at once (MakeOperandRuns), and is inline: no start and end in the replay, so that a statement's
    // replay makes and reads two events fewer for each.
    for (auto [rule, name] : std::initializer_list<std::pair<TvqRule *, const char *>>{
             {&SelectStatement, "SelectStatement"},
             {&SubSelectStatement, "SubSelectStatement"},
             {&ExpressionAlias, "ExpressionAlias"},
             {&UnionChain, "UnionChain"},
             {&SubQuerySelectExpression, "SubQuerySelectExpression"},
             {&SelectClause, "SelectClause"},
             {&SelectItems, "SelectItems"},
             {&SelectItem, "SelectItem"},
             {&FromClause, "FromClause"},
             {&FromList, "FromList"},
             {&FromSource, "FromSource"},
             {&JoinPart, "JoinPart"},
             {&ObjectAlias, "ObjectAlias"},
             {&GroupByList, "GroupByList"},
             {&OrderByClause, "OrderByClause"},
             {&OrderByItem, "OrderByItem"},
             {&RowsClause, "RowsClause"},
             {&ForUpdateClause, "ForUpdateClause"},
             {&ObjectColumn, "ObjectColumn"},
             {&DatabaseObject, "DatabaseObject"},
             {&Identifier, "Identifier"},
             {&StringLiteral, "StringLiteral"},
             {&ExpressionOr, "ExpressionOr"},
             {&ExpressionAnd, "ExpressionAnd"},
             {&ExpressionNot, "ExpressionNot"},
             {&Predicate, "Predicate"},
             {&PredicateTail, "PredicateTail"},
             {&CompWithSubQuery, "CompWithSubQuery"},
             {&ExpressionsList, "ExpressionsList"},
             {&Expression, "Expression"},
             {&ExpressionAdditive, "ExpressionAdditive"},
             {&ExpressionMultiplicative, "ExpressionMultiplicative"},
             {&ExpressionUnary, "ExpressionUnary"},
             {&Primary, "Primary"},
             {&Constant, "Constant"},
             {&FunctionCall, "FunctionCall"},
             {&QualifiedName, "QualifiedName"},
             {&ExpressionsListOpt, "ExpressionsListOpt"},
             {&CaseFunction, "CaseFunction"},
             {&Cast, "Cast"},
             {&Extract, "Extract"},
             {&DataType, "DataType"},
             {&TypeUser, "TypeUser"},
             {&KeywordIdentifier, "KeywordIdentifier"},
             {&ComparisonOperator, "ComparisonOperator"},
             {&ExtractPart, "ExtractPart"},
             {&ExtractDateTimePart, "ExtractDateTimePart"},
             {&ExtractTimeZonePart, "ExtractTimeZonePart"},
             {&ExtractDatePart, "ExtractDatePart"},
             {&CharacterType, "CharacterType"}})
        *rule = G.Rule(name, true);
}

void IBFamilyGrammar::FinishStarts()
{
    // The rules from which a parse may begin, for a whole statement or for a fragment such as an
    // expression, a select item or a FROM source.
    for (TvqRule r : {SelectStatement, SubSelectStatement, DatabaseObject, Expression, SelectItem,
                      ExpressionOr, FromSource, Identifier})
        G.Start(r);
    // Comes after the starts are marked, and after every production has been defined.
    G.Finish();
}
