/*
 * Builds Sybase syntax nodes by reading back, in grammar order, the decisions and tokens that the
 * replay R delivers. A builder takes a decision where the grammar branches, skips the tokens whose
 * text it does not need and calls other builders for the nested parts. They all advance the same
 * R, so a read left out or made twice shifts whatever is read after it. Finished nodes are handed
 * to their parent by unique_ptr.
 */
#include "dialects/sybase/SybaseTreeBuilder.h"

#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/sybase/SybaseGrammar.h"
#include "dialects/sybase/SybaseNodes.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// Space kind between the words of a type.
constexpr int kTypeSpace = 2;

// literal (7) to (10).
const char *const kNiladicSpellings[] = {"Current_TimeStamp", "Current_User", "Session_User", "System_User"};

// predefined-type (0), in order.
const char *const kSingleTypes[] = {"BigInt",
                                    "Int",
                                    "Integer",
                                    "SmallInt",
                                    "TinyInt",
                                    "Bit",
                                    "Real",
                                    "Money",
                                    "SmallMoney",
                                    "DateTime",
                                    "SmallDateTime",
                                    "Text",
                                    "NText",
                                    "National",
                                    "Image",
                                    "Cursor",
                                    "Double",
                                    "SQL_Variant",
                                    "Table",
                                    "TimeStamp",
                                    "RowVersion",
                                    "UniqueIdentifier",
                                    "XML"};

} // namespace

// The shared builders and GS both take their rules from SybaseSqlGrammar(), so the rules entered
// here belong to the grammar the base class works with.
SybaseTreeBuilder::SybaseTreeBuilder(TvqReplay &Replay)
    : UNIVERSALTreeBuilder(Replay, SybaseSqlGrammar(), nullptr, RunsOf<&SybaseSqlGrammar, 3, 3>()),
      GS(SybaseSqlGrammar())
{
    FTruthTests = true;
}

std::unique_ptr<TastTokenIdentifier> SybaseTreeBuilder::Name()
{
    // A plain name, the commonest, is read in one check of its two events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeDecisionToken(0))
        return PlainIdentifier(FSQLContext, token->Text);
    return QuotedOrKeywordIdentifier(R, TvqRule(), FSQLContext, C, "[]\"\"", G.KeywordName);
}

// The decision number selects the form of the constant. Forms 0, 1 and 4 keep the token's text as
// a number, while 7 to 10 index kNiladicSpellings from zero: 9 gives entry 2, Session_User,
// whatever case the query used.
std::unique_ptr<TSQLExpressionConstant> SybaseTreeBuilder::Literal()
{
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
    case 4:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->Add(StringLiteral());
        break;
    case 5:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    case 6:
        R.Enter(GS.GlobalVariable);
        // Which variable was chosen does not matter here, since the spelling comes from the token,
        // but the decision still has to be taken before that token can be read.
        R.Decision();
        constant->AddKeyword(R.TokenText());
        R.Leave(GS.GlobalVariable);
        break;
    default:
        R.Skip();
        constant->AddKeyword(StaticText(kNiladicSpellings[d - 7]));
        break;
    }
    return constant;
}

std::unique_ptr<TSQLExpressionItem> SybaseTreeBuilder::PrimaryForm(int Decision)
{
    switch (Decision) {
    case 0:
        return BracketedExpression();
    case 1:
        return Literal();
    case 2: {
        // Passes the "@" token, so the variable node holds the bare name.
        R.Skip();
        auto variable = std::make_unique<TSQLExpressionVariable>(C);
        variable->Name.reset(Name());
        return variable;
    }
    case 3:
        return ColumnExpression();
    case 4:
        return FunctionCall();
    case 5:
        return SubqueryExpression();
    case 6:
        return CaseExpression();
    case 7:
        return IfExpression();
    case 8:
        return CastExpression();
    case 9:
        return ConvertExpression();
    case 10:
        return NumberedParameter();
    default:
        return NamedParameter();
    }
}

// Reads IF condition THEN value, an optional ELSE value, and ENDIF. Each keyword is skipped just
// before the part it introduces; without an ELSE, ElseValue stays unset and the last skip still
// passes ENDIF.
std::unique_ptr<TSQLExpressionItem> SybaseTreeBuilder::IfExpression()
{
    R.Enter(GS.IfExpression);
    auto node = std::make_unique<TSQLExpressionIfExpression>(C);
    R.Skip();
    node->Condition.reset(SearchCondition());
    R.Skip();
    node->ThenValue.reset(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(Expression());
    }
    R.Skip();
    R.Leave(GS.IfExpression);
    return node;
}

// Reads CONVERT(type, operand [, style]). For convert(varchar(10), d, 112) the first skip passes
// the word and the opening bracket, the later ones the commas and the closing bracket, and Style
// becomes the number constant 112. With two arguments Style stays unset.
std::unique_ptr<TSQLExpressionItem> SybaseTreeBuilder::ConvertExpression()
{
    R.Enter(GS.ConvertExpression);
    auto convert = std::make_unique<TSQLExpressionConvert>(C);
    R.Skip(2);
    convert->Type.reset(DataType());
    R.Skip();
    convert->Operand.reset(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        auto style = std::make_unique<TSQLExpressionConstant>(C);
        style->AddNumber(R.TokenText());
        convert->Style.reset(std::move(style));
    }
    R.Skip();
    R.Leave(GS.ConvertExpression);
    return convert;
}

// The first decision separates a named domain from a built-in type. For a built-in type the next
// one picks the group: 0 for the types of kSingleTypes, 1 for character, binary and float types
// with an optional length, anything else for the exact numerics. The words go into one token list
// in their fixed spelling, not in the case of the query.
std::unique_ptr<TSQLType> SybaseTreeBuilder::DataType()
{
    if (R.Decision() == 0)
        return DomainName();
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        t.AddKeyword(StaticText(Text), SpaceBefore, kTypeSpace);
    };
    // Takes the decision even when VARYING is absent, so it may be called only where the grammar
    // has that optional word.
    auto varying = [&]() {
        if (R.Decision() == 1) {
            R.Skip();
            keyword("Varying", true);
        }
    };
    switch (R.Decision()) {
    case 0: {
        const int k = R.Decision();
        R.Skip();
        keyword(kSingleTypes[k]);
        // Entries 13 (National) and 16 (Double) are the first halves of two-word types, so a
        // second token is passed and National Text or Double Precision is written.
        if (k == 13 || k == 16) {
            R.Skip();
            keyword(k == 13 ? "Text" : "Precision", true);
        }
        break;
    }
    case 1: {
        static const char *const words[] = {"Float", "NChar", "NVarChar", "VarChar"};
        const int k = R.Decision();
        switch (k) {
        case 4:
            if (R.Decision() == 1) {
                R.Skip();
                keyword("National");
            }
            // The space is asked for only when National is already in the list, so a lone Char
            // starts the type without one. "national character varying" comes out as National
            // Character Varying.
            keyword(R.Decision() == 0 ? "Char" : "Character", t.GetCount() > 0);
            R.Skip();
            varying();
            break;
        case 5:
            R.Skip();
            keyword("Binary");
            varying();
            break;
        case 6:
            R.Skip();
            keyword("VarBinary");
            break;
        default:
            R.Skip();
            keyword(words[k]);
            break;
        }
        // Read once for the whole group and after the last word, because the length follows
        // VARYING when that is present, as in char varying(20).
        OptionalLength(t);
        break;
    }
    default:
        ExactNumericType(t);
        break;
    }
    return type;
}

// Passes SELECT, then reads three parts in the order they are written. When neither ALL nor
// DISTINCT was given, SelectMode is left as it was.
void SybaseTreeBuilder::SelectHead(TSQLSubQuerySelectExpression &Block)
{
    R.Skip();
    switch (R.Decision()) {
    case 1:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        break;
    case 2:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        break;
    default:
        break;
    }
    // The row limit is read completely before the extender is looked up, so the replay stays in
    // step even if the block has no Sybase extender; the limit is then dropped.
    if (R.Decision() == 1) {
        R.Enter(GS.RowLimit);
        std::unique_ptr<TSQLSubQueryTopPart> limit;
        if (R.Decision() == 0) {
            R.Skip();
            limit = std::make_unique<TSQLSubQueryFirstSkipClause>(C);
        } else {
            R.Skip();
            auto top = std::make_unique<TSQLSubQueryTopRows>(C);
            top->Count.reset(RowLimitValue());
            if (R.Decision() == 1) {
                // Passes the two words START AT. "top 10 start at 5" gives Count 10 and Start 5.
                R.Skip(2);
                top->Start.reset(RowLimitValue());
            }
            limit = std::move(top);
        }
        R.Leave(GS.RowLimit);
        // The Sybase provider registers the extender for every block its contexts make.
        if (auto *extender = NodeCast<TSybaseSubQuerySelectExpressionExtender>(Block.Extender()))
            extender->TopPart.reset(std::move(limit));
    }
    Block.SelectItems.reset(SelectList());
}

// The grammar wraps the value in a rule of its own, which has to be entered and left around the
// shared primary builder.
std::unique_ptr<TSQLExpressionItem> SybaseTreeBuilder::RowLimitValue()
{
    R.Enter(GS.RowLimitValue);
    std::unique_ptr<TSQLExpressionItem> value = PrimaryExpression();
    R.Leave(GS.RowLimitValue);
    return value;
}

std::unique_ptr<TSQLExpressionItem> SybaseTreeBuilder::FirstArgument()
{
    return Expression();
}

// Hands the name just read and its listed counterpart to the shared normalization.
void SybaseTreeBuilder::AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    NormalizeAggregateName(Name, Listed);
}
