/*
 * Builds the syntax tree of a SQL:2003 query from the decisions and tokens that recognition
 * recorded. The methods read the shared replay R in grammar order, pass over the tokens already
 * accounted for and return nodes that own their children. Decisions, Skip counts and Enter/Leave
 * pairs must match the grammar exactly, since one read too many or too few shifts everything after
 * it. Conditions descend from OR through AND, NOT and predicates to operands, with precomputed
 * runs of decisions as a shortcut for plain operands. Types and literals become token lists whose
 * words come from fixed tables.
 */
#include "dialects/generic/SQL2003TreeBuilder.h"

#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/SQL2003Grammar.h"
#include "dialects/generic/UNIVERSALTreeBuilderLevels.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <algorithm>
#include <span>

namespace {

// Space kind of literal, type and EXTRACT tokens.
constexpr int kSpace = 2;

// literal (11) to (13), written as built-in names.
const char *const kSessionBuiltins[] = {"Current_Default_Transform_Group", "Current_Path", "Current_Role"};
// literal (15) to (23).
const char *const kValueBuiltins[] = {"Current_User", "Session_User", "System_User",
                                      "User",         "Value",        "Current_Timestamp",
                                      "Current_Date", "Current_Time", "LocalTimestamp"};

} // namespace

// Spellings handed to the base builder in the constructor. The array size comes from a constant,
// so the two must change together: with too few names the last entries would be null pointers, and
// with too many the code would not compile.
const char *const kSQL2003BuiltinNames[kSQL2003BuiltinCount] = {"Position",
                                                                "Char_Length",
                                                                "Character_Length",
                                                                "Octet_Length",
                                                                "Extract",
                                                                "Cardinality",
                                                                "Abs",
                                                                "Mod",
                                                                "Ln",
                                                                "Exp",
                                                                "Power",
                                                                "SqRt",
                                                                "Floor",
                                                                "Ceil",
                                                                "Ceiling",
                                                                "Width_Bucket",
                                                                "SubString",
                                                                "Upper",
                                                                "Lower",
                                                                "Convert",
                                                                "Translate",
                                                                "Trim",
                                                                "Overlay",
                                                                "Normalize",
                                                                "Current_Time",
                                                                "LocalTime",
                                                                "Current_Timestamp",
                                                                "LocalTimestamp",
                                                                "NullIf",
                                                                "Coalesce",
                                                                "Set"};

// G03 gives the methods here the rules that only the SQL:2003 grammar has, while the base builder
// gets the same grammar object. L03 refers to runs computed when the first builder is made and
// shared by later ones, which works because they depend on no particular replay.
SQL2003TreeBuilder::SQL2003TreeBuilder(TvqReplay &Replay)
    : UNIVERSALTreeBuilder(Replay, Sql2003Grammar(), kSQL2003BuiltinNames,
                           RunsOf<&Sql2003Grammar, 2, 1, false>()),
      G03(Sql2003Grammar()), L03([]() -> const TLevelRuns & {
          static const TLevelRuns runs = MakeLevelRuns();
          return runs;
      }())
{
}

// Lists the decision words that a plain operand leaves on the way down to its primary and back up.
// A lone "a" as a condition has 1, 0, 1 before the primary and 0, 0, 0, 0, 0 after it: two
// operator loops, the tail, AND, OR. With "a = 1" the words after "a" are 0, 0, 1, then those of
// the tail, then 0, 0. Down and Up must be filled before the select item runs, which are put
// together from them.
SQL2003TreeBuilder::TLevelRuns SQL2003TreeBuilder::MakeLevelRuns()
{
    const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
    // The boolean factor's decision 1 is no NOT, the boolean primary's 0 a predicate operand, the unary
    // level's 1 no prefix; each loop's decision 0 is no further operator, AND or OR, and the predicate
    // tail's 0 or 1 whether one follows.
    const uint32_t factorDown[] = {d1, d0, d1};
    const uint32_t additiveUp[] = {d0, d0};
    const uint32_t termUp[] = {d0, d0};
    const uint32_t noTail[] = {d0}, tail[] = {d1};
    TLevelRuns runs{};
    PutRun(runs.Down, {factorDown});
    PutRun(runs.Up, {additiveUp, noTail, termUp});
    PutRun(runs.UpToTail, {additiveUp, tail});
    PutRun(runs.TailUp, {termUp});
    // A factor inside an AND chain starts like any operand, but its way up stops after the tail
    // decision: the AND and OR decisions that follow belong to the chain and must be left for it.
    PutRun(runs.FactorDown, {factorDown});
    PutRun(runs.FactorUp, {additiveUp, noTail});
    // A select item's expression form (3) around the operand's runs.
    PutInlineSelectItemRuns(runs, runs.Down, runs.Up, 3);
    return runs;
}

std::unique_ptr<TastTokenIdentifier> SQL2003TreeBuilder::Name()
{
    return AnsiName();
}

// The decision only tells which kind of string token was matched. Its value makes no difference to
// the node, but it has to be read to keep the replay in step.
std::unique_ptr<TastTokenString> SQL2003TreeBuilder::StringLiteral()
{
    R.Decision();
    return TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
}

// The decision is the number of the literal's alternative, and the tables are indexed by its
// distance from the first one of their group. For example, 5 gives typed[1], "Time", followed by a
// string, and 17 gives kValueBuiltins[2], "System_User". A new alternative in the middle of the
// grammar rule would therefore shift every later bound and offset here.
std::unique_ptr<TSQLExpressionConstant> SQL2003TreeBuilder::Literal()
{
    static const char *const typed[] = {"Date", "Time", "Timestamp"};
    static const char *const truth[] = {"True", "False", "Unknown"};
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    if (d == 0 || d == 1) {
        constant->AddNumber(R.TokenText());
    } else if (d == 2) {
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
    } else if (d == 3) {
        constant->Add(StringLiteral());
    } else if (d <= 6) {
        R.Skip();
        constant->AddKeyword(StaticText(typed[d - 4]));
        constant->AddSpace(kSpace);
        constant->Add(StringLiteral());
    } else if (d == 7) {
        R.Enter(G03.IntervalLiteral);
        R.Skip();
        constant->AddKeyword(QStringLiteral("Interval"));
        constant->AddSpace(kSpace);
        // The first decision says whether a sign is there at all, the second which one; only a
        // sign that is there has a token to skip.
        if (R.Decision() == 1) {
            constant->AddSymbol(StaticText(R.Decision() == 0 ? "+" : "-"));
            R.Skip();
        }
        constant->Add(StringLiteral());
        constant->AddSpace(kSpace);
        // IntervalQualifier writes into a token list, so the qualifier gets a list of its own,
        // which then becomes one child of the constant. IntervalType passes its type's list
        // instead.
        auto qualifier = std::make_unique<TastNodeWithList>(C);
        IntervalQualifier(*qualifier);
        constant->Add(std::move(qualifier));
        R.Leave(G03.IntervalLiteral);
    } else if (d <= 10) {
        R.Skip();
        constant->AddKeyword(StaticText(truth[d - 8]));
    } else if (d <= 13) {
        R.Skip();
        constant->AddBuiltin(StaticText(kSessionBuiltins[d - 11]));
    } else if (d == 14) {
        R.Skip();
        constant->AddBuiltin(QStringLiteral("Current_Transform_Group_For_Type"));
        // Run together, the two would read back as one name.
        constant->AddSpace(kSpace);
        constant->Add(QualifiedName());
    } else {
        R.Skip();
        constant->AddBuiltin(StaticText(kValueBuiltins[d - 15]));
    }
    return constant;
}

// Two decisions pick the form: the first separates a domain name (0) from the standard types, the
// second a predefined type (0), ROW (1) and REF (2). The standard forms all write into one token
// list owned by the type node, so the reference stays valid while the helpers fill it.
std::unique_ptr<TSQLType> SQL2003TreeBuilder::DataType()
{
    if (R.Decision() == 0)
        return DomainName();
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &tokens = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    switch (R.Decision()) {
    case 1:
        RowType(tokens);
        break;
    case 2:
        ReferenceType(tokens);
        break;
    default:
        PredefinedType(tokens);
        break;
    }
    return type;
}

// Character and national strings may be followed by COLLATE, and only the former by CHARACTER SET
// before it. These decisions are read even when the clause is missing, so the calls must stay in
// this order. The other types have no such decisions to read.
void SQL2003TreeBuilder::PredefinedType(TastNodeWithList &Tokens)
{
    switch (R.Decision()) {
    case 0:
        CharacterStringType(Tokens);
        if (R.Decision() == 1) {
            // Both keyword tokens, CHARACTER and SET, are passed at once, and the words are then
            // written from constants.
            R.Skip(2);
            Tokens.AddSpace(kSpace);
            Keywords(Tokens, {"Character", "Set"});
            Tokens.AddSpace(kSpace);
            R.Enter(G03.CharacterSetName);
            Tokens.AddNode(QualifiedName(), false, kSpace);
            R.Leave(G03.CharacterSetName);
        }
        OptionalCollateClause(Tokens);
        break;
    case 1:
        NationalCharacterStringType(Tokens);
        OptionalCollateClause(Tokens);
        break;
    case 2: {
        static const std::initializer_list<const char *> words[] = {{"Binary", "Large", "Object"}, {"Blob"}};
        R.Enter(G03.BinaryLargeObjectStringType);
        const auto &w = words[R.Decision()];
        // The number of words is also the number of tokens to pass: BINARY LARGE OBJECT skips
        // three, BLOB one. A word list must therefore hold exactly one entry for each token of its
        // alternative.
        R.Skip(int(w.size()));
        Keywords(Tokens, w);
        OptionalLargeObjectLength(Tokens);
        R.Leave(G03.BinaryLargeObjectStringType);
        break;
    }
    case 3:
        NumericType(Tokens);
        break;
    case 4:
        R.Enter(G03.BooleanType);
        R.Skip();
        Tokens.AddKeyword(QStringLiteral("Boolean"), false, kSpace);
        R.Leave(G03.BooleanType);
        break;
    case 5:
        DatetimeType(Tokens);
        break;
    default:
        R.Enter(G03.IntervalType);
        R.Skip();
        Tokens.AddKeyword(QStringLiteral("Interval"), false, kSpace);
        Tokens.AddSpace(kSpace);
        IntervalQualifier(Tokens);
        R.Leave(G03.IntervalType);
    }
}

// Puts spaces between the words but none before the first or after the last, so callers add their
// own where something precedes or follows. It leaves the replay alone: the caller has to skip the
// tokens.
void SQL2003TreeBuilder::Keywords(TastNodeWithList &Tokens, std::initializer_list<const char *> Words)
{
    bool first = true;
    for (const char *word : Words) {
        if (!first)
            Tokens.AddSpace(kSpace);
        Tokens.AddKeyword(StaticText(word), false, kSpace);
        first = false;
    }
}

// Does nothing beyond reading the decision when no clause follows. Otherwise it adds its own
// leading space, so callers must not end their text with one.
void SQL2003TreeBuilder::OptionalCollateClause(TastNodeWithList &Tokens)
{
    if (R.Decision() != 1)
        return;
    R.Enter(G03.CollateClause);
    R.Skip();
    Tokens.AddSpace(kSpace);
    Tokens.AddKeyword(QStringLiteral("Collate"), false, kSpace);
    Tokens.AddSpace(kSpace);
    Tokens.AddNode(QualifiedName(), false, kSpace);
    R.Leave(G03.CollateClause);
}

void SQL2003TreeBuilder::NationalCharacterStringType(TastNodeWithList &Tokens)
{
    static const std::initializer_list<const char *> words[] = {{"National", "Character"},
                                                                {"National", "Char"},
                                                                {"NChar"},
                                                                {"National", "Character", "Varying"},
                                                                {"National", "Char", "Varying"},
                                                                {"NChar", "Varying"}};
    static const std::initializer_list<const char *> lobWords[] = {
        {"National", "Character", "Large", "Object"}, {"NChar", "Large", "Object"}, {"NClob"}};
    R.Enter(G03.NationalCharacterStringType);
    const int d = R.Decision();
    if (d == 6) {
        R.Enter(G03.NationalCharacterLargeObjectType);
        const auto &w = lobWords[R.Decision()];
        R.Skip(int(w.size()));
        Keywords(Tokens, w);
        OptionalLargeObjectLength(Tokens);
        R.Leave(G03.NationalCharacterLargeObjectType);
    } else {
        // Decisions 0 to 2 are the fixed forms and 3 to 5 the varying ones. For the varying forms
        // the test below must stop at its first half: no decision about a length is recorded
        // there, and reading one would take a word that belongs to what follows.
        R.Skip(int(words[d].size()));
        Keywords(Tokens, words[d]);
        // The varying forms always have a length, the others only when one follows.
        if (d >= 3 || R.Decision() == 1) {
            R.Skip();
            Tokens.AppendSymbol(QStringLiteral("("), false, kSpace);
            CharacterLength(Tokens);
            R.Skip();
            Tokens.AppendSymbol(QStringLiteral(")"), false, kSpace);
        }
    }
    R.Leave(G03.NationalCharacterStringType);
}

// Reads an optional length such as the one in CLOB(10 K OCTETS). The decisions there are 1 for the
// parenthesis, 1 and 0 for the multiplier K, then 1 and 1 for the unit. No space is added between
// the number and its multiplier, while the unit brings its own.
void SQL2003TreeBuilder::OptionalLargeObjectLength(TastNodeWithList &Tokens)
{
    static const char *const multipliers[] = {"K", "M", "G"};
    if (R.Decision() != 1)
        return;
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral("("), false, kSpace);
    R.Enter(G03.LargeObjectLength);
    // Reading the token's text also moves past it, so no Skip follows a number.
    Tokens.AddNumber(R.TokenText(), false, kSpace);
    if (R.Decision() == 1) {
        R.Enter(G03.Multiplier);
        Tokens.AddKeyword(StaticText(multipliers[R.Decision()]), false, kSpace);
        R.Skip();
        R.Leave(G03.Multiplier);
    }
    OptionalCharLengthUnits(Tokens);
    R.Leave(G03.LargeObjectLength);
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral(")"), false, kSpace);
}

// The first decision tells a range from a single field. DAY(3) TO SECOND(2) takes the first
// branch: a field with an optional length, TO, then either another plain field, which has no
// length, or SECOND with one number at most. A single field takes the second branch, where SECOND
// may have two numbers, as in SECOND(5, 2).
void SQL2003TreeBuilder::IntervalQualifier(TastNodeWithList &Tokens)
{
    // The qualifier is no rule of its own in the replay: its alternatives are decided in place.
    if (R.Decision() == 0) {
        NonSecondIntervalField(Tokens);
        OptionalLength(Tokens);
        R.Skip();
        Tokens.AddSpace(kSpace);
        Tokens.AddKeyword(QStringLiteral("To"), false, kSpace);
        Tokens.AddSpace(kSpace);
        if (R.Decision() == 0) {
            NonSecondIntervalField(Tokens);
        } else {
            R.Skip();
            Tokens.AddKeyword(QStringLiteral("Second"), false, kSpace);
            OptionalLength(Tokens);
        }
    } else {
        if (R.Decision() == 0) {
            NonSecondIntervalField(Tokens);
            OptionalLength(Tokens);
        } else {
            R.Skip();
            Tokens.AddKeyword(QStringLiteral("Second"), false, kSpace);
            OptionalPrecisionAndScale(Tokens);
        }
    }
}

void SQL2003TreeBuilder::NonSecondIntervalField(TastNodeWithList &Tokens)
{
    static const char *const words[] = {"Year", "Month", "Day", "Hour", "Minute"};
    R.Enter(G03.NonSecondIntervalField);
    Tokens.AddKeyword(StaticText(words[R.Decision()]), false, kSpace);
    R.Skip();
    R.Leave(G03.NonSecondIntervalField);
}

// Field types are read with DataType, so a row may contain further rows. After each field a
// decision of 1 means that a comma and another field follow; any other value ends the list and
// leaves the closing parenthesis to the Skip after the loop. At least one field is read.
void SQL2003TreeBuilder::RowType(TastNodeWithList &Tokens)
{
    R.Enter(G03.RowType);
    R.Skip();
    Tokens.AddKeyword(QStringLiteral("Row"), false, kSpace);
    R.Enter(G03.RowTypeBody);
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral("("), false, kSpace);
    do {
        R.Enter(G03.FieldDefinition);
        Tokens.AddNode(Name(), false, kSpace);
        Tokens.AddSpace(kSpace);
        Tokens.AddNode(DataType(), false, kSpace);
        R.Leave(G03.FieldDefinition);
        if (R.Decision() != 1)
            break;
        R.Skip();
        Tokens.AppendSymbol(QStringLiteral(","), false, kSpace);
        Tokens.AddSpace(kSpace);
    } while (true);
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral(")"), false, kSpace);
    R.Leave(G03.RowTypeBody);
    R.Leave(G03.RowType);
}

// The first Skip covers REF and the opening parenthesis together, which is why none stands between
// writing the two. The optional scope names either a table, as a qualified name, or MODULE
// followed by nothing more.
void SQL2003TreeBuilder::ReferenceType(TastNodeWithList &Tokens)
{
    R.Enter(G03.ReferenceType);
    R.Skip(2);
    Tokens.AddKeyword(QStringLiteral("Ref"), false, kSpace);
    Tokens.AppendSymbol(QStringLiteral("("), false, kSpace);
    R.Enter(G03.ReferencedType);
    Tokens.AddNode(QualifiedName(), false, kSpace);
    R.Leave(G03.ReferencedType);
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral(")"), false, kSpace);
    if (R.Decision() == 1) {
        R.Enter(G03.ScopeClause);
        R.Skip();
        Tokens.AddSpace(kSpace);
        Tokens.AddKeyword(QStringLiteral("Scope"), false, kSpace);
        Tokens.AddSpace(kSpace);
        R.Enter(G03.TableName);
        if (R.Decision() == 0) {
            Tokens.AddNode(QualifiedName(), false, kSpace);
        } else {
            R.Skip();
            Tokens.AddKeyword(QStringLiteral("Module"), false, kSpace);
        }
        R.Leave(G03.TableName);
        R.Leave(G03.ScopeClause);
    }
    R.Leave(G03.ReferenceType);
}

// Decisions 0 and 1 are CHARACTER and CHAR, with a length only if a further decision says so. 2
// and 3 are the same words with VARYING, hence the index d - 2, and 4 is VARCHAR; these have a
// required length and no decision for it. With CHAR VARYING(20), d is 3, two tokens are skipped
// and words[1] is written. The remaining alternative covers the large object forms.
void SQL2003TreeBuilder::CharacterStringType(TastNodeWithList &Tokens)
{
    static const char *const words[] = {"Character", "Char"};
    auto keyword = [&](const char *Text) { Tokens.AddKeyword(StaticText(Text), false, kSpace); };
    auto length = [&]() {
        R.Skip();
        Tokens.AppendSymbol(QStringLiteral("("), false, kSpace);
        CharacterLength(Tokens);
        R.Skip();
        Tokens.AppendSymbol(QStringLiteral(")"), false, kSpace);
    };
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
        R.Skip();
        keyword(words[d]);
        if (R.Decision() == 1)
            length();
        break;
    case 2:
    case 3:
        R.Skip(2);
        keyword(words[d - 2]);
        Tokens.AddSpace(kSpace);
        keyword("Varying");
        length();
        break;
    case 4:
        R.Skip();
        keyword("VarChar");
        length();
        break;
    default: {
        static const std::initializer_list<const char *> lob[] = {
            {"Character", "Large", "Object"}, {"Char", "Large", "Object"}, {"Clob"}};
        R.Enter(G03.CharacterLargeObjectType);
        const auto &w = lob[R.Decision()];
        R.Skip(int(w.size()));
        Keywords(Tokens, w);
        OptionalLargeObjectLength(Tokens);
        R.Leave(G03.CharacterLargeObjectType);
    }
    }
}

void SQL2003TreeBuilder::CharacterLength(TastNodeWithList &Tokens)
{
    R.Enter(G03.CharacterLength);
    Tokens.AddNumber(R.TokenText(), false, kSpace);
    OptionalCharLengthUnits(Tokens);
    R.Leave(G03.CharacterLength);
}

// The keyword is chosen by the decision and its token is skipped afterwards. Nothing is written
// when no unit is given, not even the leading space.
void SQL2003TreeBuilder::OptionalCharLengthUnits(TastNodeWithList &Tokens)
{
    if (R.Decision() == 1) {
        R.Enter(G03.CharLengthUnits);
        Tokens.AddSpace(kSpace);
        Tokens.AddKeyword(StaticText(R.Decision() == 0 ? "Characters" : "Octets"), false, kSpace);
        R.Skip();
        R.Leave(G03.CharLengthUnits);
    }
}

// The scale can only appear inside the parentheses, so its decision is read only after a
// precision. For NUMERIC(10, 2) the decisions are 1 and 1; for NUMERIC(10) they are 1 and 0; for
// plain NUMERIC there is a single 0.
void SQL2003TreeBuilder::OptionalPrecisionAndScale(TastNodeWithList &Tokens)
{
    if (R.Decision() != 1)
        return;
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral("("), false, kSpace);
    Tokens.AddNumber(R.TokenText(), false, kSpace);
    if (R.Decision() == 1) {
        R.Skip();
        Tokens.AppendSymbol(QStringLiteral(","), false, kSpace);
        Tokens.AddSpace(kSpace);
        Tokens.AddNumber(R.TokenText(), false, kSpace);
    }
    R.Skip();
    Tokens.AppendSymbol(QStringLiteral(")"), false, kSpace);
}

void SQL2003TreeBuilder::NumericType(TastNodeWithList &Tokens)
{
    static const char *const exact[] = {"Numeric", "Decimal", "Dec", "SmallInt", "Integer", "Int", "BigInt"};
    R.Enter(G03.NumericType);
    if (R.Decision() == 0) {
        R.Enter(G03.ExactNumericType);
        const int d = R.Decision();
        R.Skip();
        Tokens.AddKeyword(StaticText(exact[d]), false, kSpace);
        // Only the first three names, Numeric, Decimal and Dec, have the decision about precision.
        // Reading it for the integer types would take a word of whatever comes after the type, so
        // the order of the table matters.
        if (d <= 2)
            OptionalPrecisionAndScale(Tokens);
        R.Leave(G03.ExactNumericType);
    } else {
        R.Enter(G03.ApproximateNumericType);
        switch (R.Decision()) {
        case 0:
            R.Skip();
            Tokens.AddKeyword(QStringLiteral("Float"), false, kSpace);
            OptionalLength(Tokens);
            break;
        case 1:
            R.Skip();
            Tokens.AddKeyword(QStringLiteral("Real"), false, kSpace);
            break;
        default:
            R.Skip(2);
            Tokens.AddKeyword(QStringLiteral("Double"), false, kSpace);
            Tokens.AddSpace(kSpace);
            Tokens.AddKeyword(QStringLiteral("Precision"), false, kSpace);
            break;
        }
        R.Leave(G03.ApproximateNumericType);
    }
    R.Leave(G03.NumericType);
}

void SQL2003TreeBuilder::DatetimeType(TastNodeWithList &Tokens)
{
    static const char *const words[] = {"Date", "Time", "Timestamp"};
    R.Enter(G03.DatetimeType);
    const int d = R.Decision();
    R.Skip();
    Tokens.AddKeyword(StaticText(words[d]), false, kSpace);
    // DATE ends here, as it has neither a precision nor a time zone and leaves no decisions for
    // them. TIME and TIMESTAMP have both decisions, the precision first.
    if (d > 0) {
        OptionalLength(Tokens);
        if (R.Decision() == 1) {
            R.Enter(G03.WithOrWithoutTimeZone);
            Tokens.AddSpace(kSpace);
            Tokens.AddKeyword(StaticText(R.Decision() == 0 ? "With" : "Without"), false, kSpace);
            // Passes WITH or WITHOUT, TIME and ZONE in one step, once the decision has picked the
            // first word.
            R.Skip(3);
            Tokens.AddSpace(kSpace);
            Tokens.AddKeyword(QStringLiteral("Time"), false, kSpace);
            Tokens.AddSpace(kSpace);
            Tokens.AddKeyword(QStringLiteral("Zone"), false, kSpace);
            R.Leave(G03.WithOrWithoutTimeZone);
        }
    }
    R.Leave(G03.DatetimeType);
}

// The levels from the boolean term down to the unary level are read inline by the level above them, so
// that an operand with no operator after it passes them all in the frame of Expression (each level still
// reads its own rule and decisions); what an operator, NOT or a predicate tail starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::BooleanPrimaryLevel()
{
    // Form 0 has one more decision after its operand, whether a predicate tail follows; without
    // one the operand itself is the result. The other forms record no such decision, so they must
    // return before it would be read.
    const int form = R.Decision();
    if (form == 0) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = AdditiveLevel();
        if (R.Decision() == 1)
            e = PredicateTail(std::move(e));
        return e;
    }
    return BooleanPrimaryFrom(form);
}

std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::BooleanPrimary()
{
    return BooleanPrimaryLevel();
}

// Takes the form already read by BooleanPrimaryLevel and must not read it again. Form 1 is a
// predicate that starts without a left operand, so PredicateTail has to cope with a null pointer
// there.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::BooleanPrimaryFrom(int Form)
{
    switch (Form) {
    case 1:
        return PredicateTail(nullptr);
    case 2:
        return ExistsPredicate();
    default: {
        R.Enter(G03.OverlapsPredicate);
        auto overlaps = std::make_unique<TSQLExpressionOverlaps>(C);
        R.Skip();
        overlaps->A.reset(Expression());
        R.Skip();
        overlaps->B.reset(Expression());
        // Between the second and third expression lie three tokens: the closing parenthesis,
        // OVERLAPS and the next opening parenthesis. The other skips pass one token each, a
        // parenthesis or a comma.
        R.Skip(3);
        overlaps->C.reset(Expression());
        R.Skip();
        overlaps->D.reset(Expression());
        R.Skip();
        R.Leave(G03.OverlapsPredicate);
        return overlaps;
    }
    }
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::BooleanFactorLevel()
{
    return R.Decision() == 0 ? NegatedFactorFrom() : BooleanPrimaryLevel();
}

// The caller has already read the decision for NOT, so only its token remains to be passed. The
// operand is one boolean factor, which makes NOT bind more tightly than AND and OR.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::NegatedFactorFrom()
{
    R.Skip();
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, BooleanFactor());
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::BooleanTermLevel()
{
    return LogicalChain<TSQLExpressionAnd>(
        R, C, [this]() __attribute__((always_inline)) { return BooleanFactorLevel(); });
}

// Most operands are a primary with nothing around it, or a predicate's left operand: their way down to the
// primary's decision and back up are each one run or two.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::Expression()
{
    // The fallbacks rely on TakeWords being all or nothing: when a run does not match, no word may
    // have been used up, because the slower path reads the same words again one by one. If Down
    // fails, nothing has been built yet and the full descent starts at the OR level; once the
    // primary is built, only the way up remains.
    if (R.TakeWords(L03.Down)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(L03.Up)) [[likely]]
            return e;
        return ExpressionUpFrom(std::move(e));
    }
    return LogicalChain<TSQLExpressionOr>(
        R, C, [this]() __attribute__((always_inline)) { return BooleanTermLevel(); });
}

// Finishes an expression whose primary is built but whose way up is not the plain one. For "a = 1"
// the run UpToTail matches, the tail is read and TailUp closes the AND and OR loops. For "a + 1 =
// 2" that run fails at the first operator, so AdditiveUpFrom reads the arithmetic and the next
// decision asks for the tail. For "a AND b" AdditiveUpFrom finds no operator, no tail follows, and
// the AND decision below starts a chain.
std::unique_ptr<TSQLExpressionItem>
SQL2003TreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.TakeWords(L03.UpToTail)) {
        e = PredicateTail(std::move(Operand));
        if (R.TakeWords(L03.TailUp)) [[likely]]
            return e;
    } else {
        e = AdditiveUpFrom(std::move(Operand));
        if (R.Decision() == 1)
            e = PredicateTail(std::move(e));
    }
    // AND must be asked before OR, the order in which the loops close, and this is what makes AND
    // bind more tightly. LogicalChainRest also reads the decision that ends its loop, so the next
    // word belongs to the level above.
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionAnd>(R, C, std::move(e), [this] { return ChainFactor(); });
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionOr>(R, C, std::move(e), [this] { return BooleanTermLevel(); });
    return e;
}

// Reads one factor after an AND. The run with a tail is tried first, then the bare operand, and
// last the step-by-step way for arithmetic. In "a = 1 AND b = 2" the second factor matches
// FactorDown and UpToTail, and PredicateTail completes it. On each path the decision whether
// another AND follows is left to the calling chain.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::ChainFactor()
{
    if (R.TakeWords(L03.FactorDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(L03.UpToTail)) [[likely]]
            return PredicateTail(std::move(e));
        if (R.TakeWords(L03.FactorUp))
            return e;
        return FactorUpFrom(AdditiveUpFrom(std::move(e)));
    }
    return BooleanFactorLevel();
}

// Reads only the tail decision, since AdditiveUpFrom has already closed the operator loops.
std::unique_ptr<TSQLExpressionItem>
SQL2003TreeBuilder::FactorUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    if (R.Decision() == 1)
        Operand = PredicateTail(std::move(Operand));
    return Operand;
}

// Tries the cheapest ending first: an item that ends after its primary, then one with AS and an
// alias. Anything else, such as "a + 1 AS x", finishes the expression first, through Up or
// ExpressionUpFrom, and lets ItemAlias read the alias decisions. If not even ItemDown matches, no
// word has been used and SelectItemRead handles the item from its beginning.
std::unique_ptr<TastNode> SQL2003TreeBuilder::LevelsSelectItem()
{
    if (!R.TakeWords(L03.ItemDown)) [[unlikely]]
        return SelectItemRead();
    auto item = std::make_unique<TSQLSelectItemExpression>(C);
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(L03.ItemUp)) [[likely]] {
        item->Expression.reset(std::move(e));
        return item;
    }
    if (R.TakeWords(L03.ItemUpAs)) {
        item->Expression.reset(std::move(e));
        // The matched run covers the decision for AS but not its token, which must be passed
        // before the alias name can be read.
        R.Skip();
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        alias->AsWritten = true;
        AliasName(*alias);
        item->Alias.reset(std::move(alias));
        return item;
    }
    if (!R.TakeWords(L03.Up))
        e = ExpressionUpFrom(std::move(e));
    item->Expression.reset(std::move(e));
    ItemAlias(*item);
    return item;
}

std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::SearchCondition()
{
    return Expression();
}

// Supplies this dialect's readers to the tail logic in PredicateTailBody. Operands are read at the
// additive level, below AND and OR, so a tail ends before the decision about a following AND or
// OR, which is left for the caller. Left may be null for predicates that have no left operand.
std::unique_ptr<TSQLExpressionItem>
SQL2003TreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    auto value = [this] { return AdditiveExpression(); };
    auto subSelect = [this] { return Subquery(); };
    auto valueList = [this] { return ExpressionList(); };
    auto comparisonOperator = [this] { return ComparisonOperator(); };
    auto quantified = [this](std::unique_ptr<TSQLExpressionItem> Operand,
                             std::unique_ptr<TSQLOperator> Operator) {
        return QuantifiedSubquery(std::move(Operand), std::move(Operator));
    };
    const TPredicateReaders read{value, subSelect, valueList, comparisonOperator, quantified};
    return PredicateTailBody(R, C, std::move(Left), read);
}

// The case numbers are those of the primary's alternatives in the grammar, so both must be
// reordered together. The decision has been read by the caller. EXTRACT is wrapped in its outer
// rule here because ExtractCall enters and leaves only the inner one.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::PrimaryForm(int Decision)
{
    switch (Decision) {
    case 0:
        return BracketedExpression();
    case 1:
        return Literal();
    case 2:
        return ColumnExpression();
    case 3:
        return FunctionCall();
    case 4:
        return SubqueryExpression();
    case 5:
        return CaseExpression();
    case 6:
        return CastExpression();
    case 7: {
        R.Enter(G03.ExtractExpression);
        std::unique_ptr<TSQLExpressionItem> e = ExtractCall();
        R.Leave(G03.ExtractExpression);
        return e;
    }
    case 8:
        return SubstringExpression();
    case 9:
        return NumberedParameter();
    default:
        return NamedParameter();
    }
}

// Keeps the call as a flat token list instead of a function node, because its argument is a field
// name, FROM and an expression. EXTRACT(YEAR FROM d) becomes the name, the parenthesis, Year,
// From, the expression node for d and the closing parenthesis, with spaces around From.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::ExtractCall()
{
    R.Enter(G03.ExtractCall);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto list = std::make_unique<TastNodeWithList>(C);
    TastNodeWithList &t = *list;
    // Ownership of the list moves to the node here, but the list object itself stays where it is,
    // so the reference t can go on filling it.
    node->Node.reset(std::move(list));
    // Covers EXTRACT and its opening parenthesis.
    R.Skip(2);
    t.AddBuiltin(QStringLiteral("Extract"), false, kSpace);
    t.AppendSymbol(QStringLiteral("("), false, kSpace);
    R.Enter(G03.ExtractField);
    if (R.Decision() == 0) {
        R.Enter(G03.DatetimeField);
        if (R.Decision() == 0) {
            NonSecondField(t);
        } else {
            R.Skip();
            t.AddKeyword(QStringLiteral("Second"), false, kSpace);
        }
        R.Leave(G03.DatetimeField);
    } else {
        R.Enter(G03.TimeZoneField);
        t.AddKeyword(StaticText(R.Decision() == 0 ? "TimeZone_Hour" : "TimeZone_Minute"), false, kSpace);
        R.Skip();
        R.Leave(G03.TimeZoneField);
    }
    R.Leave(G03.ExtractField);
    t.AddSpace(kSpace);
    R.Skip();
    t.AddKeyword(QStringLiteral("From"), false, kSpace);
    t.AddSpace(kSpace);
    t.AddNode(Expression(), false, kSpace);
    R.Skip();
    t.AppendSymbol(QStringLiteral(")"), false, kSpace);
    R.Leave(G03.ExtractCall);
    return node;
}

// An argument may be a whole condition, not just a value, so it is read from the OR level down.
std::unique_ptr<TSQLExpressionItem> SQL2003TreeBuilder::FirstArgument()
{
    return Expression();
}

void SQL2003TreeBuilder::AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    NormalizeAggregateName(Name, Listed);
}

// A decision other than 1 means that the source has no column list, and it is left as it is. The
// parentheses are skipped here, since AliasNameList reads only the names and the commas between
// them.
void SQL2003TreeBuilder::DerivedColumnAliases(TSQLFromSource &Source)
{
    if (R.Decision() != 1)
        return;
    R.Skip();
    std::unique_ptr<TastAliasExpressionsList> aliases = AliasNameList();
    R.Skip();
    SetSourceColumnAliases(C, Source, *aliases);
}

std::unique_ptr<TastAliasExpressionsList> SQL2003TreeBuilder::AliasNameList()
{
    R.Enter(G03.AliasNameList);
    auto list = std::make_unique<TastAliasExpressionsList>(C);
    // Reads at least one name. The comma is skipped inside the loop condition, and only when the
    // decision announces another name; otherwise the next token is the closing parenthesis, which
    // the caller skips.
    do {
        auto alias = std::make_unique<TSQLAliasExpression>(C);
        AliasName(*alias);
        list->Add(std::move(alias));
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G03.AliasNameList);
    return list;
}

// The optional parts are decided in the order in which they are written: WITH before the query,
// ORDER BY after it, and the closing semicolon last. QueryExpression fills the statement made here
// instead of returning one. The semicolon leaves nothing in the tree, but its decision and token
// still have to be consumed.
std::unique_ptr<TSQLSelectStatement> SQL2003TreeBuilder::SelectStatement()
{
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1)
        R.Skip();
    return statement;
}

std::unique_ptr<TSQLWithClause> SQL2003TreeBuilder::WithClause()
{
    R.Enter(G03.WithClause);
    auto with = std::make_unique<TSQLWithClause>(C);
    do {
        // Passes WITH on the first round and the comma on later ones, so one Skip at the top of
        // the loop serves both.
        R.Skip();
        with->Add(WithListElement());
    } while (R.Decision() == 1);
    R.Leave(G03.WithClause);
    return with;
}

std::unique_ptr<TSQLWithClauseItem> SQL2003TreeBuilder::WithListElement()
{
    R.Enter(G03.WithListElement);
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    item->Name.reset(Name());
    if (R.Decision() == 1) {
        R.Skip();
        item->ColumnList.reset(AliasNameList());
        R.Skip();
    }
    // AS and the opening parenthesis are passed together here, and the closing one after the
    // subquery. The parentheses around the optional column list are handled separately above.
    R.Skip(2);
    item->Statement.reset(Subquery());
    R.Skip();
    R.Leave(G03.WithListElement);
    return item;
}

std::unique_ptr<TSQLOrderByItem> SQL2003TreeBuilder::SortSpecification()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    if (R.Decision() == 1) {
        // The outer decision says whether a direction is written, the inner one which; without a
        // direction the field keeps the value it got when the item was made.
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The stored value is the decision plus one: the first alternative gives 1 and the second
        // 2. Without a NULLS clause the field is not touched, so the item's initial value stands
        // for an order that was not given.
        item->NullsOrder = static_cast<std::uint8_t>(R.Decision() == 0 ? 1 : 2);
        R.Skip();
    }
    return item;
}
