// Tree building for literals and data types: the special values, numbers with UNITS, DATETIME and
// INTERVAL literals with their qualifiers, sequence references, and the built-in and user types.
#include "dialects/informix/INFORMIXGrammar.h"
#include "dialects/informix/INFORMIXTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

// Ordinary separation between words; the space between the date and the time of a DATETIME value
// (and between the day and the hours of an INTERVAL) has kind 0.
constexpr int kWordSpace = 2;
constexpr int kTimeSpace = 0;

// literal (1) to (6).
const char *const kSpecialValues[] = {"Current_Role", "Default_Role", "DBServerName",
                                      "SiteName",     "Today",        "User"};
// datetime_field, in order.
const char *const kFields[] = {"Year", "Month", "Day", "Hour", "Minute", "Second", "Fraction"};
// builtin_type (0), in order.
const char *const kSimpleTypes[] = {"Int",  "Integer", "SmallInt", "Int8", "SmallFloat", "Real",      "Text",
                                    "Byte", "Date",    "Boolean",  "BLOb", "CLOb",       "Collection"};
// builtin_type (1) without DOUBLE PRECISION, in order.
const char *const kLengthTypes[] = {"Char", "Character", "NChar", "LVarChar", "Serial", "Serial8", "Float"};
// builtin_type (2) with CHARACTER VARYING left out (its place is 2), in order.
const char *const kScaledTypes[] = {"NVarChar", "VarChar", nullptr, "Decimal", "Dec", "Numeric", "Money"};
// Indexed directly by the decision in the last branch of BuiltinType, so the order must stay that
// of the grammar's alternatives.
const char *const kCollectionTypes[] = {"Set", "MultiSet", "List"};

// "(" n ")" read as optional part of a literal or type: its decision, then the three tokens.
template <class List> void OptionalPrecision(TvqReplay &R, List &Tokens, bool SpaceBeforeNumber = false)
{
    // The decision is in the replay even when the part is absent, so this must be called exactly
    // where the grammar has the optional part: one call too many or too few shifts every later
    // read.
    if (R.Decision() != 1)
        return;
    R.Skip();
    Tokens.AddSymbol(QStringLiteral("("));
    // TokenText both returns the number and moves past it, which is why only the brackets around
    // it need a Skip.
    Tokens.AddNumber(R.TokenText(), SpaceBeforeNumber, kWordSpace);
    R.Skip();
    Tokens.AddSymbol(QStringLiteral(")"));
}

} // namespace

// Builds a constant as a flat list of tokens. Keywords are added in a fixed spelling and their
// source tokens skipped, while numbers keep the text they were written with. The first decision
// picks the form, and the branches must then read decisions and tokens in exactly the order the
// parser recorded them.
std::unique_ptr<TSQLExpressionConstant> INFORMIXTreeBuilder::Literal()
{
    R.Enter(G.Literal);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    TSQLExpressionConstant &k = *constant;
    // FIELD TO FIELD, each word after a space.
    auto qualifier = [&] {
        // DatetimeField reads a decision and a token, so the first field, the skip of TO and the
        // second field cannot be reordered.
        k.AddToken(DatetimeField(), true, kWordSpace);
        R.Skip();
        k.AddKeyword(QStringLiteral("To"), true, kWordSpace);
        k.AddToken(DatetimeField(), true, kWordSpace);
    };
    // Forms 1 to 6 have no case of their own and fall to the default, which looks their word up in
    // kSpecialValues.
    switch (const int d = R.Decision()) {
    case 0:
        R.Skip();
        k.AddKeyword(QStringLiteral("Current"));
        // CURRENT may stand alone. With a qualifier, CURRENT YEAR TO FRACTION(3) goes on with the
        // fields and then the precision, whose own decision exists only in this branch.
        if (R.Decision() == 1) {
            qualifier();
            OptionalPrecision(R, k);
        }
        break;
    case 7:
        k.AddToken(StringLiteral());
        break;
    // Both forms are one number token with the same optional UNITS after it, so 3 UNITS DAY
    // becomes the number 3, Units and Day.
    case 8:
    case 9:
        k.AddNumber(R.TokenText());
        if (R.Decision() == 1) {
            R.Skip();
            k.AddKeyword(QStringLiteral("Units"), true, kWordSpace);
            k.AddToken(DatetimeField(), true, kWordSpace);
        }
        break;
    case 10:
        // Two tokens go at once, the keyword and its "("; both are added again by the two lines
        // below.
        R.Skip(2);
        k.AddKeyword(QStringLiteral("DateTime"));
        k.AddSymbol(QStringLiteral("("));
        DatetimeValue(k);
        R.Skip();
        k.AddSymbol(QStringLiteral(")"));
        qualifier();
        OptionalPrecision(R, k);
        break;
    case 11:
        R.Skip(2);
        k.AddKeyword(QStringLiteral("Interval"));
        k.AddSymbol(QStringLiteral("("));
        // Any decision but 0 means a symbol stands before the value. Its text is copied from the
        // token, so the forms need not be told apart here.
        if (R.Decision() != 0)
            k.AddSymbol(R.TokenText());
        IntervalValue(k);
        R.Skip();
        k.AddSymbol(QStringLiteral(")"));
        // The qualifier lambda does not fit here: in DAY(3) TO SECOND(2) the first field may have
        // a precision too, and its decision comes before TO.
        k.AddToken(DatetimeField(), true, kWordSpace);
        OptionalPrecision(R, k);
        R.Skip();
        k.AddKeyword(QStringLiteral("To"), true, kWordSpace);
        k.AddToken(DatetimeField(), true, kWordSpace);
        OptionalPrecision(R, k);
        break;
    case 12:
        SequenceReference(k);
        break;
    case 13:
        R.Skip();
        k.AddKeyword(QStringLiteral("Null"));
        break;
    default:
        R.Skip();
        // The table starts at form 1, hence the minus one: form 5 gives entry 4, Today. A new
        // grammar form needs its own case, or the index would run past the six entries.
        k.AddKeyword(StaticText(kSpecialValues[d - 1]));
        break;
    }
    // The cases end in break, not return, so that the end of the rule is read whichever form was
    // taken.
    R.Leave(G.Literal);
    return constant;
}

// Appends to the caller's constant instead of making a node. An optional first identifier with its
// dot comes before the sequence's own name, so a.s.NEXTVAL gives a, dot, s, dot, NextVal.
void INFORMIXTreeBuilder::SequenceReference(TSQLExpressionConstant &Constant)
{
    R.Enter(G.SequenceReference);
    if (R.Decision() == 1) {
        Constant.AddToken(Identifier());
        R.Skip();
        Constant.AddSymbol(QStringLiteral("."));
    }
    Constant.AddToken(Identifier());
    R.Skip();
    Constant.AddSymbol(QStringLiteral("."));
    // The choice is recorded ahead of the keyword's token, so it is read before the Skip.
    const int d = R.Decision();
    R.Skip();
    Constant.AddKeyword(d == 0 ? QStringLiteral("CurrVal") : QStringLiteral("NextVal"));
    R.Leave(G.SequenceReference);
}

void INFORMIXTreeBuilder::DatetimeValue(TSQLExpressionConstant &Constant)
{
    R.Enter(G.DatetimeValue);
    // The decision precedes the first number in the replay but only matters after it: 1 means more
    // parts follow, otherwise the value is that single number.
    const int d = R.Decision();
    Constant.AddNumber(R.TokenText());
    if (d == 1)
        DatetimeRest(Constant);
    R.Leave(G.DatetimeValue);
}

// Adds what follows the first number, which DatetimeValue has already added. For 2024-01-02
// 10:30:15 the form is 0: three decisions of 1 add -01, -02 and the hour 10 after a space, then
// MinuteSecond adds :30 and :15.
void INFORMIXTreeBuilder::DatetimeRest(TSQLExpressionConstant &Constant)
{
    R.Enter(G.DatetimeRest);
    // Two statements, not one expression, because each TokenText advances the replay and the
    // separator has to be read before its number.
    auto symbolNumber = [&] {
        Constant.AddSymbol(R.TokenText());
        Constant.AddNumber(R.TokenText());
    };
    // The hours after a date or a day stand after a space.
    auto hour = [&] { Constant.AddNumber(R.TokenText(), true, kTimeSpace); };
    switch (R.Decision()) {
    case 0:
        // year [ -month [ -day [ hour [ :minute [ :second ] ] ] ] ]
        if (R.Decision() == 1) {
            symbolNumber();
            // Each nested decision is recorded only if the part before it was present, so these
            // tests cannot be flattened.
            if (R.Decision() == 1) {
                symbolNumber();
                if (R.Decision() == 1) {
                    hour();
                    MinuteSecond(Constant);
                }
            }
        }
        break;
    case 1:
        symbolNumber();
        // In this form and the next the hour is mandatory and has no decision; only the minutes
        // and seconds after it are optional.
        hour();
        MinuteSecond(Constant);
        break;
    case 2:
        hour();
        MinuteSecond(Constant);
        break;
    case 3:
        // MinuteSecond cannot stand in here: it starts by reading a decision, and in this form the
        // first symbol and number are always present.
        symbolNumber();
        if (R.Decision() == 1) {
            Constant.AddSymbol(R.TokenText());
            Seconds(Constant);
        }
        break;
    default:
        symbolNumber();
        break;
    }
    R.Leave(G.DatetimeRest);
}

// Shared by date-time and interval values after their hours. Seconds can follow only when minutes
// do, and when the first decision is not 1 nothing more is read.
void INFORMIXTreeBuilder::MinuteSecond(TSQLExpressionConstant &Constant)
{
    if (R.Decision() != 1)
        return;
    Constant.AddSymbol(R.TokenText());
    Constant.AddNumber(R.TokenText());
    if (R.Decision() == 1) {
        Constant.AddSymbol(R.TokenText());
        Seconds(Constant);
    }
}

// Both choices are one number token, so the decision's result is not needed, but it must still be
// read to keep the replay in step.
void INFORMIXTreeBuilder::Seconds(TSQLExpressionConstant &Constant)
{
    // An inline choice of integer or real.
    R.Decision();
    Constant.AddNumber(R.TokenText());
}

// The leading number is common to all forms and is added before the switch, though the form is
// decided ahead of it. In INTERVAL(5 12:30) the form is 1: 5 is added, then 12 after a space, then
// MinuteSecond adds :30 and stops at its second decision.
void INFORMIXTreeBuilder::IntervalValue(TSQLExpressionConstant &Constant)
{
    R.Enter(G.IntervalValue);
    const int d = R.Decision();
    Constant.AddNumber(R.TokenText());
    switch (d) {
    case 0:
        if (R.Decision() == 1) {
            Constant.AddSymbol(R.TokenText());
            Constant.AddNumber(R.TokenText());
        }
        break;
    case 1:
        Constant.AddNumber(R.TokenText(), true, kTimeSpace);
        MinuteSecond(Constant);
        break;
    case 2:
        Constant.AddSymbol(R.TokenText());
        Constant.AddNumber(R.TokenText());
        if (R.Decision() == 1) {
            Constant.AddSymbol(R.TokenText());
            Seconds(Constant);
        }
        break;
    case 3:
        Constant.AddSymbol(R.TokenText());
        Constant.AddNumber(R.TokenText());
        break;
    default:
        break;
    }
    R.Leave(G.IntervalValue);
}

// An inline rule, with no Enter or Leave of its own. The decision, 0 to 6, is the index in
// kFields, so 2 gives Day whatever case the source used.
std::unique_ptr<TastTokenKeyword> INFORMIXTreeBuilder::DatetimeField()
{
    const int d = R.Decision();
    R.Skip();
    return TastToken::CreateWithText<TastTokenKeyword>(C, StaticText(kFields[d]));
}

// Also called from BuiltinType for row fields and collection elements, so types nest to whatever
// depth the source has.
std::unique_ptr<TSQLType> INFORMIXTreeBuilder::DataType()
{
    R.Enter(G.DataType);
    std::unique_ptr<TSQLType> type;
    if (R.Decision() == 0) {
        type = UserTypeName();
    } else {
        auto standard = std::make_unique<TSQLTypeStandard>(C);
        // The list is stored in the type node first and then filled in place through what reset
        // returns.
        BuiltinType(*standard->Tokens.reset(std::make_unique<TastNodeWithList>(C)));
        type = std::move(standard);
    }
    R.Leave(G.DataType);
    return type;
}

std::unique_ptr<TSQLType> INFORMIXTreeBuilder::UserTypeName()
{
    R.Enter(G.UserTypeName);
    auto type = std::make_unique<TSQLTypeUser>(C);
    type->TypeName.reset(DottedName());
    // Whether a "." follows the name.
    R.Decision();
    R.Leave(G.UserTypeName);
    return type;
}

// The first decision picks a family of types and, in all but the row form, a second one picks the
// type within it. Tokens are appended to the caller's list.
void INFORMIXTreeBuilder::BuiltinType(TastNodeWithList &Tokens)
{
    R.Enter(G.BuiltinType);
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        Tokens.AddKeyword(StaticText(Text), SpaceBefore, kWordSpace);
    };
    switch (R.Decision()) {
    case 0:
        keyword(kSimpleTypes[R.Decision()]);
        R.Skip();
        break;
    case 1: {
        const int k = R.Decision();
        // Values 0 to 6 index kLengthTypes; the one beyond is DOUBLE PRECISION, two source tokens
        // and so a Skip of two. Both paths go on to the optional length.
        if (k < 7) {
            R.Skip();
            keyword(kLengthTypes[k]);
        } else {
            R.Skip(2);
            keyword("Double");
            keyword("Precision", true);
        }
        OptionalPrecision(R, Tokens);
        break;
    }
    case 2: {
        const int k = R.Decision();
        // Entry 2 of kScaledTypes is null and only keeps the later places right, so this test must
        // come before the lookup; 3 then gives Decimal.
        if (k == 2) {
            R.Skip(2);
            keyword("Character");
            keyword("Varying", true);
        } else {
            R.Skip();
            keyword(kScaledTypes[k]);
        }
        // OptionalPrecision reads a single number, but here a second may follow: DECIMAL(10,2)
        // takes a decision of 1 for the bracket and another 1 for the comma.
        if (R.Decision() == 1) {
            R.Skip();
            Tokens.AddSymbol(QStringLiteral("("));
            Tokens.AddNumber(R.TokenText());
            if (R.Decision() == 1) {
                R.Skip();
                Tokens.AddSymbol(QStringLiteral(","));
                Tokens.AddNumber(R.TokenText());
            }
            R.Skip();
            Tokens.AddSymbol(QStringLiteral(")"));
        }
        break;
    }
    case 3:
        keyword(R.Decision() == 0 ? "Interval" : "DateTime");
        R.Skip();
        TypeQualifier(Tokens);
        break;
    case 4:
        // A row has at least one field, read before the loop; each decision of 1 then brings a
        // comma and another name with its type.
        R.Skip(2);
        keyword("Row");
        Tokens.AddSymbol(QStringLiteral("("));
        Tokens.AddNode(Identifier());
        Tokens.AddNode(DataType(), true, kWordSpace);
        while (R.Decision() == 1) {
            R.Skip();
            Tokens.AddSymbol(QStringLiteral(","));
            Tokens.AddNode(Identifier(), true, kWordSpace);
            Tokens.AddNode(DataType(), true, kWordSpace);
        }
        R.Skip();
        Tokens.AddSymbol(QStringLiteral(")"));
        break;
    default:
        keyword(kCollectionTypes[R.Decision()]);
        // Skips the keyword and the "(" together; a collection has exactly one element type.
        R.Skip(2);
        Tokens.AddSymbol(QStringLiteral("("));
        Tokens.AddNode(DataType());
        R.Skip();
        Tokens.AddSymbol(QStringLiteral(")"));
        break;
    }
    R.Leave(G.BuiltinType);
}

// Serves both INTERVAL and DATETIME types. Each field has its own precision decision, read right
// after the field, and unlike in literals the number is added with a space before it.
void INFORMIXTreeBuilder::TypeQualifier(TastNodeWithList &Tokens)
{
    Tokens.AddNode(DatetimeField(), true, kWordSpace);
    OptionalPrecision(R, Tokens, true);
    R.Skip();
    Tokens.AddKeyword(QStringLiteral("To"), true, kWordSpace);
    Tokens.AddNode(DatetimeField(), true, kWordSpace);
    OptionalPrecision(R, Tokens, true);
}
