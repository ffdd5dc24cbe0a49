// Tree building for names, literals and data types.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// Space kind of the type words and literal tokens.
constexpr int kTypeSpace = 2;

// The index is the decision of builtin-function-name, so the order must match
// kBuiltinFunctionNames in UNIVERSALGrammar.cpp entry for entry. Decision 5 is kwPOSITION there
// and "Position" here. An entry added or moved in one list alone gives later functions the wrong
// name without any error.
const char *const kBuiltinSpellings[] = {"Avg",          "Count",
                                         "Max",          "Min",
                                         "Sum",          "Position",
                                         "Char_Length",  "Character_Length",
                                         "Octet_Length", "Bit_Length",
                                         "Extract",      "SubString",
                                         "Upper",        "Lower",
                                         "Convert",      "Translate",
                                         "Trim",         "Left",
                                         "Right",        "Current_Date",
                                         "Current_Time", "Current_Timestamp",
                                         "Day",          "Hour",
                                         "Microsecond",  "Minute",
                                         "Month",        "Second",
                                         "Year",         "NullIf",
                                         "Coalesce"};

// Indexed by the literal decision minus 6, because decisions 0 to 5 are the literals with their
// own handling. The order follows decisions 6 to 11 of the literal rule.
const char *const kLiteralKeywords[] = {"Current_Date", "Current_Time", "Current_TimeStamp",
                                        "Current_User", "Session_User", "System_User"};

} // namespace

// Binds the builder to the shared grammar instance, the spelling table above and the matching
// operand runs. The table fits only a grammar that numbers its function names in the same order.
UNIVERSALTreeBuilder::UNIVERSALTreeBuilder(TvqReplay &Replay)
    : UNIVERSALTreeBuilder(Replay, UniversalGrammar(), kBuiltinSpellings, RunsOf<&UniversalGrammar>())
{
}

// Lets a caller supply another grammar with its own spellings. BuiltinSpellings comes as a bare
// pointer without a length, so the table must outlive the builder and have an entry for every
// decision the grammar's function name rule can give.
UNIVERSALTreeBuilder::UNIVERSALTreeBuilder(TvqReplay &Replay, const GenericGrammarRules &Grammar,
                                           const char *const *BuiltinSpellings, const TOperandRuns &Runs)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(Grammar), W(Runs),
      FBuiltinSpellings(BuiltinSpellings)
{
}

std::unique_ptr<TastTokenIdentifier> UNIVERSALTreeBuilder::AnsiName()
{
    // A plain name, the commonest, is read in one check of its two events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeDecisionToken(0))
        return PlainIdentifier(FSQLContext, token->Text);
    // Only the double quote pair is passed here, where Name() also passes square brackets and
    // backquotes.
    return QuotedOrKeywordIdentifier(R, TvqRule(), FSQLContext, C, "\"\"", G.KeywordName);
}

std::unique_ptr<TastTokenIdentifier> UNIVERSALTreeBuilder::Name()
{
    // A plain name, the commonest, is read in one check of its two events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeDecisionToken(0))
        return PlainIdentifier(FSQLContext, token->Text);
    return QuotedOrKeywordIdentifier(R, TvqRule(), FSQLContext, C, "[]\"\"``", G.KeywordName);
}

std::unique_ptr<TastTokenString> UNIVERSALTreeBuilder::StringLiteral()
{
    // TokenText() takes the token off the replay as well as returning its text, so no Skip()
    // follows it.
    return TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
}

// Reads the qualifiers of a dotted name. The decisions come first, one per level, and the names
// after them, so the recursion must run before Name(). For a.b.c with Options 3 the decisions are
// 1, 1, 0; the unwinding then inserts a, then b, each at the front, and the caller inserts c,
// leaving c, b, a.
void UNIVERSALTreeBuilder::NestedNameParts(TSQLQualifiedName &Target, int Options)
{
    // The order of the two tests matters: at Options 0 the grammar has no further choice, so no
    // decision may be taken. For a.b.c.d with Options 3 just three decisions are read.
    if (Options > 0 && R.Decision() == 1) {
        NestedNameParts(Target, Options - 1);
        Target.Insert(0, Name());
        // Passes the dot after the part just read.
        R.Skip();
    }
}

std::unique_ptr<TSQLDatabaseObject> UNIVERSALTreeBuilder::ObjectName()
{
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    // Up to three qualifiers, so an object name has at most four parts. The last part is inserted
    // after them and ends up at index 0.
    NestedNameParts(*name, 3);
    name->Insert(0, Name());
    return name;
}

std::unique_ptr<TSQLObjectColumn> UNIVERSALTreeBuilder::ColumnReference()
{
    auto name = std::make_unique<TSQLObjectColumn>(C);
    // One qualifier more than an object name, which leaves room for the column after a four-part
    // table name.
    NestedNameParts(*name, 4);
    name->Insert(0, Name());
    return name;
}

// Builds the same last-part-first order as NestedNameParts, but for a name of unlimited length
// whose decisions alternate with its parts: 1, a, dot, 1, b, dot, 0, c. The two event orders
// differ, so neither reader can stand in for the other.
std::unique_ptr<TSQLQualifiedName> UNIVERSALTreeBuilder::QualifiedName()
{
    auto name = std::make_unique<TSQLQualifiedName>(C);
    while (R.Decision() == 1) {
        name->Insert(0, Name());
        R.Skip();
    }
    name->Insert(0, Name());
    return name;
}

std::unique_ptr<TSQLTypeUser> UNIVERSALTreeBuilder::DomainName()
{
    auto type = std::make_unique<TSQLTypeUser>(C);
    // A domain name is an ordinary dotted name wrapped in a type node; the node takes ownership of
    // it.
    type->TypeName.reset(QualifiedName());
    return type;
}

std::unique_ptr<TSQLQualifiedName> UNIVERSALTreeBuilder::BuiltinFunctionName()
{
    // The decision precedes the keyword's token in the replay. The token is passed unread because
    // the text comes from the table: COUNT and count both become "Count".
    const int d = R.Decision();
    R.Skip();
    auto name = std::make_unique<TSQLQualifiedName>(C);
    name->AddBuiltin(StaticText(FBuiltinSpellings[d]));
    return name;
}

// The case numbers are the alternatives of the literal rule in UNIVERSALGrammar.cpp; reordering
// them there means changing this switch and the offset in its default branch.
std::unique_ptr<TSQLExpressionConstant> UNIVERSALTreeBuilder::Literal()
{
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    switch (d) {
    // Integer, real and hexadecimal literals share one path, and their text is kept as written.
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
        // StringLiteral() takes the token itself, so this case has no Skip().
        constant->Add(StringLiteral());
        break;
    case 5:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    default:
        R.Skip();
        // Decision 8, for example, gives index 2, "Current_TimeStamp". The subtraction holds only
        // while the keyword literals stay last in the rule.
        constant->AddKeyword(StaticText(kLiteralKeywords[d - 6]));
        break;
    }
    return constant;
}

// Takes one decision; unless it is 1 nothing is added. Otherwise it reads an opening bracket, one
// number and a closing bracket, writing the brackets as fixed symbols and the number from its
// token.
void UNIVERSALTreeBuilder::OptionalLength(TastNodeWithList &Tokens)
{
    if (R.Decision() != 1)
        return;
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral("("), false, kTypeSpace);
    Tokens.AddNumber(R.TokenText(), false, kTypeSpace);
    Tokens.AppendSymbol(QStringLiteral(")"), false, kTypeSpace);
    R.Skip();
}

void UNIVERSALTreeBuilder::ExactNumericType(TastNodeWithList &Tokens)
{
    static const char *const words[] = {"Decimal", "Dec", "Numeric"};
    // The decision must be taken before Skip() passes the type word, since that is their order in
    // the replay.
    Tokens.AddKeyword(StaticText(words[R.Decision()]), false, kTypeSpace);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        Tokens.AppendSymbol(QStringLiteral("("), false, kTypeSpace);
        Tokens.AddNumber(R.TokenText(), false, kTypeSpace);
        // The choice of a second number exists only inside the brackets. Numeric(10, 2) takes
        // decisions 2, 1, 1; plain Numeric takes 2, 0.
        if (R.Decision() == 1) {
            R.Skip();
            Tokens.AppendSymbol(QStringLiteral(","), false, kTypeSpace);
            Tokens.AddNumber(R.TokenText(), false, kTypeSpace);
        }
        Tokens.AppendSymbol(QStringLiteral(")"), false, kTypeSpace);
        R.Skip();
    }
}

// The first decision separates a user-named type from a standard one, the second picks the family,
// and further ones pick the word. Words are written in the fixed spellings below, not as typed.
std::unique_ptr<TSQLType> UNIVERSALTreeBuilder::DataType()
{
    if (R.Decision() == 0)
        return DomainName();
    auto type = std::make_unique<TSQLTypeStandard>(C);
    // t refers to the list now owned by type, so the helpers below fill the node that is returned.
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        t.AddKeyword(StaticText(Text), SpaceBefore, kTypeSpace);
    };
    // An optional VARYING after a character type word.
    auto varying = [&]() {
        if (R.Decision() == 1) {
            R.Skip();
            keyword("Varying", true);
        }
    };
    switch (R.Decision()) {
    case 0: {
        static const char *const words[] = {"Int", "Integer", "SmallInt", "Real", "Double", "Date"};
        const int k = R.Decision();
        R.Skip();
        keyword(words[k]);
        // Index 4 is "Double", whose second word has a token of its own that must be passed too.
        if (k == 4) {
            R.Skip();
            keyword("Precision", true);
        }
        break;
    }
    // These types share the optional length after the switch. VARYING comes before the length, so
    // varying() has to run inside the case: National Character Varying(30) gets its three words
    // first and "(30)" last.
    case 1:
        switch (R.Decision()) {
        case 0:
            if (R.Decision() == 1) {
                R.Skip();
                keyword("National");
                t.AddSpace(kTypeSpace);
            }
            keyword(R.Decision() == 0 ? "Char" : "Character");
            R.Skip();
            varying();
            break;
        case 1:
            R.Skip();
            keyword("VarChar");
            break;
        case 2:
            R.Skip();
            keyword("NChar");
            varying();
            break;
        case 3:
            R.Skip();
            keyword("Bit");
            varying();
            break;
        default:
            R.Skip();
            keyword("Float");
            break;
        }
        OptionalLength(t);
        break;
    case 2:
        ExactNumericType(t);
        break;
    case 3:
        keyword(R.Decision() == 0 ? "Time" : "TimeStamp");
        R.Skip();
        OptionalLength(t);
        if (R.Decision() == 1) {
            // One decision covers the three words WITH TIME ZONE, so their three tokens are passed
            // together.
            R.Skip(3);
            keyword("With", true);
            keyword("Time", true);
            keyword("Zone", true);
        }
        break;
    default:
        R.Skip();
        keyword("Interval");
        t.AddSpace(kTypeSpace);
        // Decision 0 is a range such as YEAR TO MONTH, with the TO token passed between its two
        // fields; otherwise a single field follows.
        if (R.Decision() == 0) {
            IntervalStartField(t);
            R.Skip();
            t.AddSpace(kTypeSpace);
            keyword("To", true);
            t.AddSpace(kTypeSpace);
            IntervalEndField(t);
        } else {
            IntervalSingleField(t);
        }
        break;
    }
    return type;
}

// SECOND is kept out of this table because its callers treat the brackets after it differently.
void UNIVERSALTreeBuilder::NonSecondField(TastNodeWithList &Tokens)
{
    static const char *const words[] = {"Year", "Month", "Day", "Hour", "Minute"};
    Tokens.AddKeyword(StaticText(words[R.Decision()]), false, kTypeSpace);
    R.Skip();
}

void UNIVERSALTreeBuilder::IntervalStartField(TastNodeWithList &Tokens)
{
    NonSecondField(Tokens);
    OptionalLength(Tokens);
}

// Only SECOND may carry a length at the end of a range; the other fields take no decision for one,
// so OptionalLength must not be called for them.
void UNIVERSALTreeBuilder::IntervalEndField(TastNodeWithList &Tokens)
{
    if (R.Decision() == 0) {
        NonSecondField(Tokens);
    } else {
        R.Skip();
        Tokens.AddKeyword(QStringLiteral("Second"), false, kTypeSpace);
        OptionalLength(Tokens);
    }
}

void UNIVERSALTreeBuilder::IntervalSingleField(TastNodeWithList &Tokens)
{
    if (R.Decision() == 0) {
        NonSecondField(Tokens);
        OptionalLength(Tokens);
    } else {
        R.Skip();
        Tokens.AddKeyword(QStringLiteral("Second"), false, kTypeSpace);
        // A lone SECOND may have two numbers, as in Second(2, 6), which OptionalLength cannot
        // read, so the brackets are handled here.
        if (R.Decision() == 1) {
            R.Skip();
            Tokens.AppendSymbol(QStringLiteral("("), false, kTypeSpace);
            Tokens.AddNumber(R.TokenText(), false, kTypeSpace);
            if (R.Decision() == 1) {
                R.Skip();
                Tokens.AppendSymbol(QStringLiteral(","), false, kTypeSpace);
                Tokens.AddNumber(R.TokenText(), false, kTypeSpace);
            }
            Tokens.AppendSymbol(QStringLiteral(")"), false, kTypeSpace);
            R.Skip();
        }
    }
}
