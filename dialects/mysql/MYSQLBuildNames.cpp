// Tree building for names, string literals, constants, function calls and data types.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/mysql/MYSQLGrammar.h"
#include "dialects/mysql/MYSQLNodes.h"
#include "dialects/mysql/MYSQLTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// Space kind of the type words and constant tokens.
constexpr int kTypeSpace = 2;

} // namespace

// --- Names ---

std::unique_ptr<TastTokenIdentifier> MYSQLTreeBuilder::Identifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.Identifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    // The standard scanner gives the double-quoted kind to its stand-in word too, which unquoting leaves
    // as written.
    return QuotedOrKeywordIdentifier(R, G.Identifier, FSQLContext, C, "``\"\"", G.NonReservedKeyword);
}

// Reads an optional character set introducer, the literal and an optional collation, in that
// order. TokenText() both returns the literal and moves past it, so no Skip follows.
std::unique_ptr<TastTokenString> MYSQLTreeBuilder::StringToken()
{
    R.Enter(G.StringToken);
    std::unique_ptr<TastTokenIdentifier> introducer;
    if (R.Decision() == 1)
        introducer = Identifier();
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    std::unique_ptr<TastTokenIdentifier> collation;
    if (R.Decision() == 1) {
        R.Skip();
        collation = Identifier();
    }
    // The extender is looked at only if there is something to store, so a plain literal goes
    // without this step. One part may be present without the other, in which case the absent one
    // is stored as null.
    if (introducer || collation) {
        if (auto *extender = NodeCast<TMYSQLastTokenStringExtender>(s->Extender())) {
            extender->CharsetIntroducer.reset(std::move(introducer));
            extender->Collation.reset(std::move(collation));
        }
    }
    R.Leave(G.StringToken);
    return s;
}

// Reads the parts from left to right but inserts each at index 0, so the list runs from the last
// part to the first. For db.tab, db goes in first and tab then pushes it to index 1.
std::unique_ptr<TSQLDatabaseObject> MYSQLTreeBuilder::ObjectName()
{
    R.Enter(G.ObjectName);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    if (R.Decision() == 1) {
        // Choice 0 means a written qualifier. The other form starts with the dot, as in .tab, and
        // gets an identifier with an empty name, so the list still has two parts.
        if (R.Decision() == 0)
            name->Insert(0, Identifier());
        else
            name->Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.ObjectName);
    return name;
}

std::unique_ptr<TSQLObjectColumn> MYSQLTreeBuilder::ObjectColumn()
{
    R.Enter(G.ObjectColumn);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    if (R.Decision() == 1) {
        if (R.Decision() == 1) {
            // The meaning is the reverse of the matching test in ObjectName(): here 1 is the
            // written name and the other value is the leading dot, which gives an empty name.
            if (R.Decision() == 1)
                name->Insert(0, Identifier());
            else
                name->Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
            R.Skip();
        }
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.ObjectColumn);
    return name;
}

// Takes any number of parts, with 1 before each part that a dot follows. For a.b.c the choices are
// 1, 1, 0 and the list ends up as c, b, a.
std::unique_ptr<TSQLQualifiedName> MYSQLTreeBuilder::QualifiedName()
{
    R.Enter(G.QualifiedName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    while (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.QualifiedName);
    return name;
}

// Covers function names that are keywords and so do not come through Identifier(). The name is
// added as a builtin in the table's spelling, whatever the case in the source.
std::unique_ptr<TSQLQualifiedName> MYSQLTreeBuilder::KeywordFunctionName()
{
    static const char *const names[] = {"Left", "Right", "Trim"};
    R.Enter(G.KeywordFunctionName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    name->AddBuiltin(StaticText(names[R.Decision()]));
    R.Skip();
    R.Leave(G.KeywordFunctionName);
    return name;
}

// --- Constants ---

std::unique_ptr<TSQLExpressionConstant> MYSQLTreeBuilder::Constant()
{
    // The first table serves choices 6 to 8, the second those from 10 up. Both must keep the order
    // of the grammar's alternatives.
    static const char *const typed[] = {"Date", "Time", "Timestamp"};
    static const char *const current[] = {"Current_Date", "Current_Time", "Current_TimeStamp",
                                          "Current_User", "LocalTime",    "LocalTimeStamp"};
    R.Enter(G.Constant);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    // The choice is kept in a variable because it selects the case and later gives the table index
    // too.
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
    case 4:
        // TokenText() moves past the token as well, which is why the cases using it have no Skip,
        // while the cases writing fixed text do.
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->Add(StringToken());
        break;
    case 5:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    case 6:
    case 7:
    case 8:
        R.Skip();
        // Subtracting 6 turns the choice into an index: 6 gives Date and 8 gives Timestamp. The
        // word is followed by its string, as in Date '2020-01-01'.
        constant->AddKeyword(StaticText(typed[d - 6]));
        constant->AddSpace(kTypeSpace);
        constant->Add(StringToken());
        break;
    case 9:
        R.Enter(G.SystemVariableKeyword);
        // The value is not needed, since the word is written back as read, but the choice must
        // still be taken to reach the token.
        R.Decision();
        constant->AddKeyword(R.TokenText());
        R.Leave(G.SystemVariableKeyword);
        break;
    default:
        R.Skip();
        // Choices from 10 up land here: 10 gives Current_Date and 15, the last entry, gives
        // LocalTimeStamp. Another alternative in the grammar would need its own entry or case.
        constant->AddKeyword(StaticText(current[d - 10]));
        // The empty brackets are optional and are kept if written, so Current_Date and
        // Current_Date() stay distinct.
        if (R.Decision() == 1) {
            R.Skip(2);
            constant->AddSymbol(QStringLiteral("("));
            constant->AddSymbol(QStringLiteral(")"));
        }
        break;
    }
    R.Leave(G.Constant);
    return constant;
}

// --- Function calls ---

std::unique_ptr<TSQLExpressionItem> MYSQLTreeBuilder::FunctionOrAggregateCall()
{
    // Reads the name, the opening bracket, then either a star or an optional quantifier with
    // arguments. Both branches stop in front of the closing bracket, which is passed once at the
    // end.
    R.Enter(G.FunctionOrAggregateCall);
    std::unique_ptr<TSQLQualifiedName> name = R.Decision() == 0 ? KeywordFunctionName() : QualifiedName();
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        bool distinct = false;
        const TvqToken *quantifier = nullptr;
        // The outer choice tells whether a quantifier is written, the inner one whether it is
        // DISTINCT. Token() returns the word and passes it. With none written, the pointer stays
        // null and distinct stays false.
        if (R.Decision() == 1) {
            distinct = R.Decision() == 1;
            quantifier = R.Token();
        }
        // ArgumentList() is the only argument here that reads from R, so the order in which the
        // compiler evaluates the arguments does not matter.
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, ArgumentList());
    }
    R.Skip();
    R.Leave(G.FunctionOrAggregateCall);
    return result;
}

// Returns null, not an empty list, when nothing stands between the brackets, so callers must allow
// for null.
std::unique_ptr<TSQLExpressionsList> MYSQLTreeBuilder::ArgumentList()
{
    R.Enter(G.ArgumentList);
    std::unique_ptr<TSQLExpressionsList> list;
    if (R.Decision() == 1) {
        list = std::make_unique<TSQLExpressionsList>(C);
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    R.Leave(G.ArgumentList);
    return list;
}

// Has no test for an empty list, unlike ArgumentList(): the first value is read at once, and the
// result is never null.
std::unique_ptr<TSQLExpressionsList> MYSQLTreeBuilder::InValueList()
{
    R.Enter(G.InValueList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.InValueList);
    return list;
}

// --- Data types ---

std::unique_ptr<TSQLType> MYSQLTreeBuilder::DataType()
{
    static const char *const tableA[] = {"Bool",          "Boolean",    "TinyBLOb",        "TinyText",
                                         "MediumBLOb",    "MediumText", "LongBLOb",        "LongText",
                                         "Geometry",      "Point",      "LineString",      "Polygon",
                                         "MultiGeometry", "MultiPoint", "MultiLineString", "MultiPolygon"};
    // Slot 13 is null because that alternative, the Char family, consists of several words and is
    // built by hand below. The slot must stay so that Binary keeps index 14 and the entries after
    // it still match their choices.
    static const char *const tableB[] = {"Bit",     "TinyInt", "SmallInt",  "MediumInt", "Int",   "Unsigned",
                                         "Integer", "BigInt",  "TimeStamp", "Year",      "NChar", "NVarChar",
                                         "VarChar", nullptr,   "Binary",    "VarBinary", "BLOb",  "Text"};
    static const char *const tableC[] = {"Float", "Double", "Decimal", "Dec", "Numeric", "Fixed"};
    R.Enter(G.DataType);
    // A named type takes this early exit, so both rules have to be left here, the inner one first.
    if (R.Decision() == 0) {
        R.Enter(G.UserType);
        auto type = std::make_unique<TSQLTypeUser>(C);
        type->TypeName.reset(QualifiedName());
        R.Leave(G.UserType);
        R.Leave(G.DataType);
        return type;
    }
    auto type = std::make_unique<TSQLTypeStandard>(C);
    // The list belongs to type, and t and the helpers below refer to it. number() also moves past
    // its token, whereas keyword() and symbol() only write and need a Skip beside them.
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text) { t.AddKeyword(StaticText(Text), false, kTypeSpace); };
    auto symbol = [&](const char *Text) { t.AppendSymbol(StaticText(Text), false, kTypeSpace); };
    auto number = [&]() { t.AddNumber(R.TokenText(), false, kTypeSpace); };
    switch (R.Decision()) {
    case 0:
        keyword(tableA[R.Decision()]);
        R.Skip();
        break;
    case 1: {
        const int d = R.Decision();
        if (d == 13) {
            // Choices follow the order of the words: an optional National, then Char or Character,
            // then an optional Varying. National Character Varying(20) reads 1, a value other than
            // 0, 1, and then 1 for the length.
            if (R.Decision() == 1) {
                R.Skip();
                keyword("National");
                t.AddSpace(kTypeSpace);
            }
            keyword(R.Decision() == 0 ? "Char" : "Character");
            R.Skip();
            if (R.Decision() == 1) {
                R.Skip();
                t.AddSpace(kTypeSpace);
                keyword("Varying");
            }
        } else {
            keyword(tableB[d]);
            R.Skip();
        }
        // Shared by all the words of this group, the Char family included. The length is optional
        // and takes a single number, as in VarChar(20).
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            symbol(")");
            R.Skip();
        }
        break;
    }
    case 2: {
        const int d = R.Decision();
        keyword(tableC[d]);
        R.Skip();
        // Only Double, index 1, has a choice for Precision. The index must be tested first,
        // because calling Decision() for another word would use up the choice that tells whether a
        // length follows.
        if (d == 1 && R.Decision() == 1) {
            R.Skip();
            t.AddSpace(kTypeSpace);
            keyword("Precision");
        }
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            // The second number is optional: Decimal(10,2) reads 1 for the bracket and 1 for the
            // comma, while Decimal(10) reads 1 and then another value.
            if (R.Decision() == 1) {
                R.Skip();
                symbol(",");
                number();
            }
            symbol(")");
            R.Skip();
        }
        break;
    }
    default:
        keyword(R.Decision() == 0 ? "Enum" : "Set");
        // Passes the type word and the opening bracket, which is not optional here. At least one
        // string follows, and each further 1 stands for a comma and another string, as in
        // Set('a','b').
        R.Skip(2);
        symbol("(");
        t.AddNode(StringToken(), false, kTypeSpace);
        while (R.Decision() == 1) {
            R.Skip();
            symbol(",");
            t.AddNode(StringToken(), false, kTypeSpace);
        }
        symbol(")");
        R.Skip();
        break;
    }
    R.Leave(G.DataType);
    return type;
}
