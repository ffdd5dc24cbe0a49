// Tree building for InterBase's own alternatives of the predicates, primaries and constants, its
// parameters, calls and data types.
#include "dialects/interbase/IBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

// Decision indexes the table directly, so the order must follow the grammar's predicate tails and
// the value must lie in 0 to 7. Comparison has to stay at 1, because the family's UpToComparison
// run takes that decision without asking this method.
IBFamilyTreeBuilder::TPredicateForm IBTreeBuilder::PredicateFormOf(int Decision) const
{
    static const TPredicateForm forms[] = {TPredicateForm::TrueFalse,  TPredicateForm::Comparison,
                                           TPredicateForm::IsNull,     TPredicateForm::Like,
                                           TPredicateForm::Between,    TPredicateForm::In,
                                           TPredicateForm::Containing, TPredicateForm::Starting};
    return forms[Decision];
}

// Decisions 0 to 7 are forms the family builds, and anything from 8 up becomes Other, left to
// OtherPrimary. Column must stay at 2, the value the family's ready-made operand runs match for a
// column.
IBFamilyTreeBuilder::TPrimaryForm IBTreeBuilder::PrimaryFormOf(int Decision) const
{
    static const TPrimaryForm forms[] = {TPrimaryForm::Brackets, TPrimaryForm::Constant, TPrimaryForm::Column,
                                         TPrimaryForm::Call,     TPrimaryForm::SubQuery, TPrimaryForm::Case,
                                         TPrimaryForm::Cast,     TPrimaryForm::Extract};
    return Decision < static_cast<int>(std::size(forms)) ? forms[Decision] : TPrimaryForm::Other;
}

// Indexed by the constant's decision and returned without a length, so the ten entries must keep
// the grammar's order. Keywords and builtins carry their spelling here, while numbers and strings
// have none.
const IBFamilyTreeBuilder::TConstant *IBTreeBuilder::ConstantForms() const
{
    using enum TConstantForm;
    static const TConstant forms[] = {{Number, nullptr},         {Number, nullptr},
                                      {Keyword, "Null"},         {String, nullptr},
                                      {Number, nullptr},         {Keyword, "User"},
                                      {Keyword, "RDB$DB_Key"},   {Builtin, "Current_Date"},
                                      {Builtin, "Current_Time"}, {Builtin, "Current_Timestamp"}};
    return forms;
}

std::unique_ptr<TSQLExpressionItem> IBTreeBuilder::OtherPrimary(int Decision)
{
    // '?' [ Integer ] or ':' ( Identifier | Integer ): the sign and what follows are separate tokens.
    auto parameter = std::make_unique<TSQLExpressionParameter>(C);
    parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
    // After '?' decision 1 takes the number; after ':' decision 0 takes a name and 1 a number.
    const int follows = R.Decision();
    // Only decision 9, the ':' form, reads 0 as a name. For '?' a 0 means that no number follows,
    // and Name stays null.
    if (Decision == 9 && follows == 0)
        parameter->Name.reset(Identifier());
    else if (follows == 1)
        parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
    return parameter;
}

std::unique_ptr<TSQLExpressionItem> IBTreeBuilder::FunctionCall()
{
    // The name is read first as the argument, then CallAfterName continues from the token behind
    // it.
    std::unique_ptr<TSQLExpressionItem> result = CallAfterName(QualifiedName());
    return result;
}

std::unique_ptr<TSQLType> IBTreeBuilder::DataType()
{
    static const char *const words[] = {"SmallInt", "Integer", "Float",     "Double",
                                        "Date",     "Time",    "TimeStamp", "BLOb"};
    // Decision 0 is a user type, so the standard types start at 1 and the index is shifted down by
    // one: decision 3 gives index 2, Float.
    const int d = R.Decision();
    std::unique_ptr<TSQLType> result =
        d == 0 ? TypeUser() : StandardType(d - 1, words, static_cast<int>(std::size(words)));
    return result;
}
