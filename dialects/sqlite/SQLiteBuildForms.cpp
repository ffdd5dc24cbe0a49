// Tree building for the rarer primaries: sub-selects, EXISTS, parameters, CASE, CAST and data types. Apart
// from the expression levels, so that the common operands there keep their node constructors inline.
#include "dialects/sqlite/SQLiteGrammar.h"
#include "dialects/sqlite/SQLiteNodes.h"
#include "dialects/sqlite/SQLiteTokens.h"
#include "dialects/sqlite/SQLiteTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// Space kind of the type words.
constexpr int kTypeSpace = 2;

} // namespace

// Builds the primary whose alternative number the caller has already read from the replay, so the
// number comes in as an argument and must not be read again. No rule is entered or left here.
// Numbers outside 4 to 9 all build a dollar parameter, so the caller has to handle the lower
// alternatives itself.
std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::PrimaryForm(int Decision)
{
    switch (Decision) {
    case 4: {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        // The parentheses lie outside the sub-select's own rule, so one token is skipped on each
        // side of it.
        R.Skip();
        select->Statement.reset(SubSelectStatement());
        R.Skip();
        return select;
    }
    case 5:
        return ExpressionCaseFunction();
    case 6:
        return ExpressionCast();
    case 7: {
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        // Two tokens go here, EXISTS and the opening parenthesis.
        R.Skip(2);
        exists->Statement.reset(SubSelectStatement());
        R.Skip();
        return exists;
    }
    case 8: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        // The number after the prefix is optional; without it Name stays unset.
        if (R.Decision() == 1)
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        return parameter;
    }
    case 9: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        // Unlike the form above, something must follow this prefix, so the decision only tells a
        // name from a number.
        if (R.Decision() == 0)
            parameter->Name.reset(Identifier());
        else
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        return parameter;
    }
    default: {
        auto parameter = std::make_unique<TSQLiteDollarParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        parameter->Name.reset(Identifier());
        return parameter;
    }
    }
}

// Handles both shapes of CASE. For CASE a WHEN 1 THEN 2 END the operand is a and each WHEN is a
// plain expression; for CASE WHEN a > 1 THEN 2 END the operand stays unset and each WHEN is a
// search condition.
std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ExpressionCaseFunction()
{
    R.Enter(G.ExpressionCaseFunction);
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // The choice is recorded once but governs every WHEN, so it is kept in a variable.
    const bool searched = R.Decision() == 1;
    if (!searched)
        node->Operand.reset(ExpressionOr());
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(searched ? SearchCondition() : ExpressionOr());
        R.Skip();
        item->ThenValue.reset(ExpressionOr());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    // This is a new decision, about ELSE; the one that ended the loop is already used up.
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(ExpressionOr());
    }
    R.Skip();
    R.Leave(G.ExpressionCaseFunction);
    return node;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ExpressionCast()
{
    R.Enter(G.ExpressionCast);
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    // Skips CAST and its opening parenthesis; the single skips further down take AS and the
    // closing one.
    R.Skip(2);
    cast->Operand.reset(ExpressionOr());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    R.Leave(G.ExpressionCast);
    return cast;
}

std::unique_ptr<TSQLType> SQLiteTreeBuilder::DataType()
{
    R.Enter(G.DataType);
    std::unique_ptr<TSQLType> type;
    // A user type has a rule of its own inside DataType, entered and left here, while StandardType
    // does that for itself.
    if (R.Decision() == 0) {
        R.Enter(G.TypeUser);
        auto user = std::make_unique<TSQLTypeUser>(C);
        user->TypeName.reset(QualifiedName());
        R.Leave(G.TypeUser);
        type = std::move(user);
    } else {
        type = StandardType();
    }
    R.Leave(G.DataType);
    return type;
}

// Turns a built-in type into a flat token list. Keywords get a fixed spelling whatever the case in
// the source, and only the numbers are copied: varchar(20) becomes VarChar, (, 20, ).
std::unique_ptr<TSQLType> SQLiteTreeBuilder::StandardType()
{
    R.Enter(G.StandardType);
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    // The type's first keyword has no space before it, every further one has one.
    auto keyword = [&](const char *Text) { t.AddKeyword(StaticText(Text), t.GetCount() > 0, kTypeSpace); };
    auto symbol = [&](const char *Text) { t.AppendSymbol(StaticText(Text), false, kTypeSpace); };
    auto number = [&]() { t.AddNumber(R.TokenText(), false, kTypeSpace); };
    // symbol() only adds to the tree and reads nothing, hence the separate skips for the
    // parentheses; number() does consume its token.
    auto optionalLength = [&]() {
        if (R.Decision() != 1)
            return;
        R.Skip();
        symbol("(");
        number();
        symbol(")");
        R.Skip();
    };
    auto varying = [&]() {
        if (R.Decision() == 1) {
            R.Skip();
            keyword("Varying");
        }
    };
    switch (R.Decision()) {
    case 0: {
        const int d = R.Decision();
        R.Skip();
        const SQLiteTypeWord &word = SQLiteSimpleTypeWords()[d];
        keyword(word.Spelling);
        // PRECISION has no decision of its own, as it must follow DOUBLE.
        if (word.Kind == sqlite::kwDOUBLE) {
            R.Skip();
            keyword("Precision");
        }
        break;
    }
    case 1:
        if (R.Decision() == 1) {
            static const char *const words[] = {"Bit",      "VarBit",    "Char",  "VarChar",
                                                "Interval", "Float",     "NChar", "NVarChar",
                                                "Binary",   "VarBinary", "Binary"};
            // The alternative indexes the table directly, so the two must keep the same order.
            // Entry 2 is never read, because Char or Character needs one more decision.
            const int d = R.Decision();
            if (d == 2) {
                keyword(R.Decision() == 0 ? "Char" : "Character");
                R.Skip();
            } else {
                keyword(words[d]);
                R.Skip();
            }
            // VARYING is optional after Bit and Char and so has a decision; alternative 10 is
            // Binary with VARYING required, so it is skipped unasked.
            if (d == 0 || d == 2) {
                varying();
            } else if (d == 10) {
                R.Skip();
                keyword("Varying");
            }
        }
        optionalLength();
        break;
    case 2:
        keyword(R.Decision() == 0 ? "Decimal" : "Numeric");
        R.Skip();
        // Decimal(10, 2) takes both inner branches and yields Decimal, (, 10, ,, 2, ); Decimal(10)
        // leaves out the comma and the scale.
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            if (R.Decision() == 1) {
                R.Skip();
                symbol(",");
                number();
            }
            symbol(")");
            R.Skip();
        }
        break;
    default:
        keyword(R.Decision() == 0 ? "Time" : "TimeStamp");
        R.Skip();
        optionalLength();
        if (R.Decision() == 1) {
            keyword(R.Decision() == 0 ? "With" : "Without");
            // WITH or WITHOUT, TIME and ZONE are skipped together, since their keywords are added
            // from constants.
            R.Skip(3);
            keyword("Time");
            keyword("Zone");
        }
        break;
    }
    R.Leave(G.StandardType);
    return type;
}
