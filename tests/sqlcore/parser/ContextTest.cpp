/*
 * Checks how a SQL parse context reads texts into trees, reports errors and answers questions
 * about names, and how those answers follow the syntax provider attached to it. The tests give a
 * context a provider, ask through the context, and then often change the provider, its settings or
 * its lists and ask again; the second answer must not come from what was remembered before. Helper
 * providers override one hook to count the parsers made or to serve lists that a test can replace.
 * Most tests declare the provider before the context, so that the context is freed first. The last
 * tests build select trees by hand and check how they are rewritten.
 */
#include "TestDialect.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>

using namespace testlang;

namespace {

// Counts how often the context reports a change of its syntax provider. The sender is ignored, so
// a counter tells how many notifications came, not from whom.
struct ChangeCounter
{
    int Count = 0;
    void OnChange(TObject *) { ++Count; }
};

} // namespace

// The place named in the message is that of the token at which reading stopped, not the start of
// the statement. An incomplete text is refused at a token named "EOF", whose place is the end of
// the text.
TEST(ParseContext, SelectErrorsNameTheTokenAndItsPlace)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    struct Case
    {
        const char *Text;
        const char *Token;
        int Line, Column;
    } cases[] = {
        {"", "EOF", 1, 1},
        {"from t", "from", 1, 1},
        {"select a,\n  , b", ",", 2, 3},
        {"select a from t where\n", "EOF", 2, 1},
        {"select a /* not closed", "/*", 1, 10},
    };
    for (const Case &c : cases) {
        try {
            // Has to throw: reaching the next line is recorded as a failure, and the loop goes on
            // with the remaining cases.
            context.ParseSelectStatement(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText(), c.Token) << c.Text;
            EXPECT_EQ(e.TokenLine(), c.Line) << c.Text;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Text;
            EXPECT_TRUE(e.Message().startsWith("Invalid SELECT statement.\r\n Unexpected token")) << c.Text;
        }
    }
    EXPECT_THROW(context.ParseFromObject("1"), EvqSQLError);
    try {
        context.ParseFromObject("\n  1");
        ADD_FAILURE() << "a FROM object of a number";
    } catch (const EvqSQLError &e) {
        EXPECT_EQ(e.TokenText(), "1");
        EXPECT_EQ(e.TokenLine(), 2);
        EXPECT_EQ(e.TokenColumn(), 3);
        EXPECT_EQ(e.TokenPosition(), 3);
        EXPECT_TRUE(
            e.Message().startsWith("Invalid FROM object expression\r\n Unexpected token \"1\" at line 2"))
            << e.Message().toStdString();
    }
    // Expressions and search conditions report a text they can't read by a null result, where
    // statements and FROM objects throw. A caller has to check the pointer here instead of
    // catching EvqSQLError.
    EXPECT_EQ(context.ParseExpression("1 +"), nullptr);
    EXPECT_EQ(context.ParseSearchCondition("= 1"), nullptr);
}

TEST(ParseContext, SelectErrorsFollowTheSelectedLanguage)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    // Gives the message of the refusal as a plain string. A text that is read without an error
    // gives "(read)", which matches none of the expected messages, so an unexpected success shows
    // up as a failed comparison.
    auto refusal = [&](const char *Text) {
        try {
            context.ParseSelectStatement(Text);
        } catch (const EvqSQLError &e) {
            return e.Message().toStdString();
        }
        return std::string("(read)");
    };
    // The language manager is reached through a free function and not through the context, so a
    // selection made here also holds for code outside this test. That is why the test selects -1
    // before its first check and again at its end.
    TvqQBLanguageManager *languages = GetQBLanguageManager();
    languages->Select(-1);
    EXPECT_EQ(refusal("select a,\n   , b"),
              "Invalid SELECT statement.\r\n Unexpected token \",\" at line 2, pos 4");
    // AddFromString returns the number that Select takes. The placeholders carry argument numbers,
    // 0 for the token, 1 for the line and 2 for the column, so a translation may put them in
    // another order: this one writes the column first and the token last.
    const int reordered = languages->AddFromString(
        "Reordered",
        "[Lumora]\nvqQBUnexpectedTokenAt=pos %2:d, line %1:d: %0:s\nvqQBBadSelectStatement=Bad.\n");
    languages->Select(reordered);
    // The space that starts the second line of the English message belongs to the English token
    // text and not to the joining of the two texts. With a token text that starts without a space,
    // the line starts with "pos".
    EXPECT_EQ(refusal("select a,\n   , b"), "Bad.\r\npos 4, line 2: ,");
    // The same context gives English messages again at once, so the texts are looked up when the
    // error is made and not when the context is set up.
    languages->Select(-1);
    EXPECT_EQ(refusal("from t"), "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 1");
    // A language that lacks one of the two texts has the English one in its place.
    struct Partial
    {
        const char *Name, *Texts, *Message;
    } partials[] = {
        {"Message only", "[Lumora]\nvqQBBadSelectStatement=Bad.\n",
         "Bad.\r\n Unexpected token \",\" at line 2, pos 4"},
        {"Token only", "[Lumora]\nvqQBUnexpectedTokenAt=pos %2:d, line %1:d: %0:s\n",
         "Invalid SELECT statement.\r\npos 4, line 2: ,"},
        {"Neither", "[Lumora]\nvqQBNoSyntaxProvider=None.\n",
         "Invalid SELECT statement.\r\n Unexpected token \",\" at line 2, pos 4"},
    };
    for (const Partial &p : partials) {
        languages->Select(languages->AddFromString(p.Name, p.Texts));
        EXPECT_EQ(refusal("select a,\n   , b"), p.Message) << p.Name;
    }
    // Puts the built-in texts back, since other tests compare whole English messages and would
    // fail under the last partial language.
    languages->Select(-1);
}

TEST(ParseContext, WithoutAProvider)
{
    TvqBaseSQLContext context;
    try {
        // The text itself is well formed, so the exception can come only from the lack of a
        // provider. It must not be an EvqSQLError: the first handler turns that type into a
        // failure, and the second checks the message.
        context.ParseSelectStatement("select a");
        FAIL();
    } catch (const EvqSQLError &) {
        FAIL() << "not a parse error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Syntax provider is not specified");
    }
    EXPECT_THROW(context.ParseExpression("a"), Exception);
    // With no dialect to read it by, the whole text becomes the identifier, including the space.
    // The validity check takes the opposite side: without a provider even a plain word such as
    // "abc" is not valid.
    std::unique_ptr<TastTokenIdentifier> id = context.ParseIdentifier("any text");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->Text(), "any text");
    EXPECT_FALSE(context.IsValidIdentifier("abc"));
}

TEST(ParseContext, IdentifiersAndNames)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    struct Case
    {
        const char *Text;
        // Valid means that the whole text is one identifier that can stand without quotes. A
        // reserved word, a space before the name, quotes around it or a comment after it make the
        // answer false, even though a parser might find a name in some of these texts.
        bool Valid;
    } cases[] = {{"abc", true}, {"select", false}, {" abc", false}, {"\"abc\"", false},
                 {"", false},   {"a b", false},    {"abc--", false}};
    for (const Case &c : cases)
        EXPECT_EQ(context.IsValidIdentifier(c.Text), c.Valid) << c.Text;

    // MakeIdentifier takes a bare name and not SQL text: the space and the double quote are part
    // of the name and come back unchanged in Text(). A name that can't stand unquoted becomes case
    // sensitive, while "Abc" does not.
    std::unique_ptr<TastTokenIdentifier> quoted = context.MakeIdentifier("a b\"c");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->Text(), "a b\"c");
    EXPECT_TRUE(quoted->CaseSensitive());
    std::unique_ptr<TastTokenIdentifier> plain = context.MakeIdentifier("Abc");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->CaseSensitive());
    // ParseIdentifier reads SQL text instead, and does not skip the space before the name: the
    // result is null.
    EXPECT_EQ(context.ParseIdentifier(" abc"), nullptr);

    std::unique_ptr<TSQLQualifiedName> name = context.ParseQualifiedName("s.t");
    ASSERT_TRUE(name);
    ASSERT_EQ(name->GetCount(), 2);
    // Parts are numbered from the right: item 0 of "s.t" is the object name "t", and the schema
    // part follows it. Code that wants the last written part can therefore take item 0 whatever
    // the length of the name.
    EXPECT_EQ(name->GetItem(0)->Text(), "t");
    EXPECT_EQ(context.ParseQualifiedName(""), nullptr);
    // This dialect has no names of three parts, and the answer is null rather than a name cut to
    // two parts.
    EXPECT_EQ(context.ParseQualifiedName("a.b.c"), nullptr);
}

TEST(ParseContext, ObjectProbeIsBuiltFromQuotedNameParts)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    // Unquoted names of an upper-case dialect mean their upper-case form; quoting keeps that meaning.
    EXPECT_EQ(context.ObjectExistsQuery("s.t").toStdString(),
              "select 1 as dummy_value from \"S\".\"T\" where 0<>0");
    // The text has to be a name as a whole. When something follows the name, the query is empty,
    // and nothing of the text is carried into it.
    EXPECT_EQ(context.ObjectExistsQuery("t where 1=1; delete from t"), "");
    EXPECT_EQ(context.ObjectExistsQuery(""), "");
}

// A change of dialect must reach three places: the identifiers already made for the context, the
// remembered answers about names, and the listeners of the change event.
TEST(ParseContext, AChangeOfDialectRechecksIdentifiersWithTheNewDialect)
{
    TestProvider plain;
    TestProvider reserving("order");
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&plain);
    ChangeCounter changes;
    // Added after the first provider is set, so that setting is not counted and the checks below
    // start from zero.
    context.SyntaxProviderChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&changes);

    // Made while "order" is an ordinary word. The identifier stays alive across the change of
    // provider, so its flag has to be worked out again by the context and not just at creation.
    std::unique_ptr<TastTokenIdentifier> id = TastTokenIdentifier::CreateWithName(&context, "order", false);
    EXPECT_TRUE(id->ValidUnquoted());
    // Warm the identifier cache of the old dialect.
    EXPECT_TRUE(context.IsValidIdentifier("order"));

    // Inside the update the new provider is set but the event is held back, so the count stays 0.
    // EndUpdate then reports the change once.
    context.BeginUpdate();
    context.SetSyntaxProvider(&reserving);
    EXPECT_EQ(changes.Count, 0);
    context.EndUpdate();
    EXPECT_EQ(changes.Count, 1);
    // Re-checked with the new dialect, where the word is reserved: it now needs quotes.
    EXPECT_FALSE(id->ValidUnquoted());
    EXPECT_FALSE(context.IsValidIdentifier("order"));

    // A setting of the provider that changes the dialect counts as a change too.
    reserving.SetIdentCaseSens(icsNonSensitive);
    EXPECT_EQ(changes.Count, 2);
}

// The answers are remembered, but only for the context and dialect that gave them: contexts of two
// dialects asked in turn, and contexts made where freed ones were, answer for their own dialect.
TEST(ParseContext, IdentifierAnswersBelongToTheirContextAndDialect)
{
    TestProvider plain;
    TestProvider reserving("order");
    TvqBaseSQLContext first;
    TvqBaseSQLContext second;
    first.SetSyntaxProvider(&plain);
    second.SetSyntaxProvider(&reserving);
    // The two contexts are asked the same word in turn. If the remembered answers were found by
    // the text alone, the second context would repeat the "valid" just given to the first.
    // "orders" checks that a reserved word matches as a whole and not as the start of a longer
    // name.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(first.IsValidIdentifier("order"));
        EXPECT_FALSE(second.IsValidIdentifier("order"));
        EXPECT_TRUE(second.IsValidIdentifier("orders"));
    }
    // Each round frees its context before the next one is made, so a new context may well get the
    // address of the old one. Providers alternate, so an answer kept under the address alone would
    // be wrong: "order" is valid in rounds 0 and 2 and not in rounds 1 and 3.
    for (int round = 0; round < 4; ++round) {
        auto context = std::make_unique<TvqBaseSQLContext>();
        context->SetSyntaxProvider(round % 2 ? &reserving : &plain);
        EXPECT_EQ(context->IsValidIdentifier("order"), round % 2 == 0) << round;
    }
    // Goes to the other dialect and back on one context. The answers of the first dialect must
    // neither last through the change nor be lost for good by it.
    first.SetSyntaxProvider(&reserving);
    EXPECT_FALSE(first.IsValidIdentifier("order"));
    first.SetSyntaxProvider(&plain);
    EXPECT_TRUE(first.IsValidIdentifier("order"));
}

// The test dialect, counting the parsers it makes.
class CountingProvider : public TestProvider
{
public:
    // Mutable because the hook that makes parsers is const.
    mutable int Parsers = 0;

protected:
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override
    {
        // Counts the request and leaves the making to the test dialect, so parsing behaves as it
        // does without the counter. A parser that is used again does not come through here and is
        // not counted.
        ++Parsers;
        return TestProvider::NewParser(Scanner, Context);
    }
};

// A statement's parse takes the context's kept scanner and parser: a long text's too, whose replay program
// would be made again by a new pair. A parse left by an exception drops its pair, and so does a change of
// dialect.
TEST(ParseContext, ParsesKeepTheirScannerAndParser)
{
    QString longText = "a = 1";
    // Each step adds ten characters to a start of five, so 6000 steps give 60005 characters and
    // 6001 comparisons.
    while (longText.size() < 60000)
        longText += " and a = 1";
    const QString shortText = "a = 1 and b = 2";
    enum Between { Nothing, AFailedBuild, ADialectChange };
    struct Case
    {
        const char *Name;
        // A reference, so the long text is not copied into the table. The two strings are declared
        // before the table and outlive it.
        const QString &Text;
        Between Step;
        // Parsers made by the whole case. With no step in between, the second parse takes the pair
        // of the first and the total is 1. With a failed parse in between, the kept pair is lost
        // and the last parse makes the second one.
        int Parsers;
    } cases[] = {
        {"a short text", shortText, Nothing, 1},
        {"a text of more tokens than a scanner keeps", longText, Nothing, 1},
        {"after a parse that left by an exception", shortText, AFailedBuild, 2},
        {"a long text after that", longText, AFailedBuild, 2},
        {"after a change of dialect", shortText, ADialectChange, 2},
        {"a long text after that", longText, ADialectChange, 2},
    };
    for (const Case &c : cases) {
        // A new provider for each case starts the count at zero and has no pair left over from the
        // case before, which would otherwise be handed to this context.
        CountingProvider provider;
        TvqBaseSQLContext context;
        context.SetSyntaxProvider(&provider);
        const std::unique_ptr<TSQLExpressionItem> first = context.ParseSearchCondition(c.Text);
        ASSERT_NE(first, nullptr) << c.Name;
        // The written SQL serves as the measure for the second parse. A scanner or parser that
        // kept something of its first text would show as a different tree, even where the count of
        // parsers is right.
        const QString written = first->GetSQL(context.PlainSQLBuilder());
        if (c.Step == AFailedBuild)
            EXPECT_THROW(context.ParseSelectStatement("select a"), EvqGrammarError) << c.Name;
        else if (c.Step == ADialectChange)
            provider.SetIdentCaseSens(icsNonSensitive);
        // The first tree is still alive here, so a parser can be used again before the trees it
        // built are freed.
        const std::unique_ptr<TSQLExpressionItem> second = context.ParseSearchCondition(c.Text);
        ASSERT_NE(second, nullptr) << c.Name;
        EXPECT_EQ(second->GetSQL(context.PlainSQLBuilder()), written) << c.Name;
        EXPECT_EQ(provider.Parsers, c.Parsers) << c.Name;
    }
}

// A context that goes leaves its pairs with the provider, and the next context of the provider takes them
// instead of making its own; its trees are its own. A change of the provider's settings, or a pair of
// another provider, makes a new one.
TEST(ParseContext, ContextsOfOneProviderPassTheirParsersOn)
{
    enum Between { Nothing, ASettingChanged, AnotherProvider };
    struct Case
    {
        const char *Name;
        Between Step;
        // The sum over both providers. Passing a pair on within one provider leaves it at 1; two
        // providers make one parser each, which gives 2.
        int Parsers;
    } cases[] = {
        {"the next context", Nothing, 1},
        {"after a change of the provider's settings", ASettingChanged, 2},
        {"a context of another provider", AnotherProvider, 2},
    };
    const QString text = "a = 1 and b = 2";
    for (const Case &c : cases) {
        CountingProvider provider;
        CountingProvider other;
        // Declared outside the block because the context that writes it is gone when the
        // comparison is made.
        QString written;
        {
            // The block ends the life of this context before the second one parses. That is when
            // its pair goes to the provider; while the first context lived, there would be nothing
            // to take over.
            TvqBaseSQLContext first;
            first.SetSyntaxProvider(&provider);
            // The tree is a temporary that is freed at the end of this statement, so no node of
            // the first context is left when the context itself goes.
            written = first.ParseSearchCondition(text)->GetSQL(first.PlainSQLBuilder());
        }
        if (c.Step == ASettingChanged)
            provider.SetIdentCaseSens(icsNonSensitive);
        CountingProvider &next = c.Step == AnotherProvider ? other : provider;
        TvqBaseSQLContext second;
        second.SetSyntaxProvider(&next);
        const std::unique_ptr<TSQLExpressionItem> tree = second.ParseSearchCondition(text);
        ASSERT_NE(tree, nullptr) << c.Name;
        // A parser taken over from another context must build for the context that uses it now.
        // Nodes that still pointed to the first context would refer to a freed object.
        EXPECT_EQ(tree->Context(), &second) << c.Name;
        EXPECT_EQ(tree->GetSQL(second.PlainSQLBuilder()), written) << c.Name;
        EXPECT_EQ(provider.Parsers + other.Parsers, c.Parsers) << c.Name;
    }
}

TEST(ParseContext, AFreedProviderDetachesItself)
{
    TvqBaseSQLContext context;
    {
        // Here the order of lifetimes is turned round: the provider is declared in an inner block
        // and is freed while the context still uses it. Afterwards the context must answer null
        // and not keep the old address.
        TestProvider provider;
        context.SetSyntaxProvider(&provider);
        EXPECT_TRUE(context.HasSyntaxProvider());
    }
    EXPECT_EQ(context.SyntaxProvider(), nullptr);
}

// An aggregate is found by its text in lower case, and its spelling then comes from the provider's
// list.
TEST(ParseContext, FunctionNameLists)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    TSQLQualifiedName count(&context);
    count.AppendName("count", false);
    EXPECT_TRUE(context.IsAggregateFunction(count));
    EXPECT_TRUE(context.IsAsteriskAggregateFunction(count));
    EXPECT_NE(context.ListedAggregateEntry(count), nullptr);
    // Takes the entry that the lookup found, and the name becomes "Count" as listed. The number of
    // parts stays 1: the entry's token replaces the written one and is not added to it.
    context.NormalizeAggregateName(count, context.ListedAggregateEntry(count));
    ASSERT_EQ(count.GetCount(), 1);
    EXPECT_EQ(count.GetItem(0)->Text(), "Count");
    TSQLQualifiedName other(&context);
    other.AppendName("median", false);
    EXPECT_FALSE(context.IsAggregateFunction(other));
    EXPECT_EQ(context.ListedAggregateEntry(other), nullptr);
    EXPECT_EQ(context.GetComparisonOperators().size(), 6);
}

namespace {
// Serves a list of built-in function names that a test can replace while contexts use the
// provider.
class BuiltinsProvider : public TestProvider
{
public:
    explicit BuiltinsProvider(QStringList Names) : FNames(std::move(Names)) {}
    void GetBuiltinFunctionNames(QStringList &Names) const override { Names = FNames; }
    void SetNames(QStringList Names)
    {
        FNames = std::move(Names);
        // Called after the new list is stored, so whoever asks for the names in answer to the
        // change gets the new ones. Without the call, a table made from the old list would have no
        // reason to be made again.
        Changed();
    }

private:
    QStringList FNames;
};
} // namespace

// Function names are written in the provider's spelling, the first listed one where a name is listed
// twice; the answers follow the provider when it or its list changes.
TEST(ParseContext, BuiltinSpellingsFollowTheProvider)
{
    BuiltinsProvider first({"Coalesce", "COALESCE", "Str_To_Date"});
    BuiltinsProvider second({"NVL"});
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&first);
    TSQLQualifiedName name(&context);
    name.AppendName("coalesce", false);
    // The question is asked once through NodeDialect with a name and once through the context with
    // a text. Both use the same list, so "coalesce" gives the first of its two spellings,
    // "Coalesce", and not "COALESCE".
    EXPECT_EQ(NodeDialect(&context).BuiltinFunctionSpelling(name), "Coalesce");
    EXPECT_EQ(context.BuiltinFunctionSpelling("STR_to_date"), "Str_To_Date");
    EXPECT_EQ(context.BuiltinFunctionSpelling("nvl"), "");
    TSQLQualifiedName qualified(&context);
    qualified.AppendName("s", false);
    qualified.AppendName("coalesce", false);
    // A name of two parts is not a built-in function even if its last part is listed: the answer
    // is empty, as it is for an unknown word.
    EXPECT_EQ(NodeDialect(&context).BuiltinFunctionSpelling(qualified), "");

    context.SetSyntaxProvider(&second);
    EXPECT_EQ(NodeDialect(&context).BuiltinFunctionSpelling(name), "");
    EXPECT_EQ(context.BuiltinFunctionSpelling("Nvl"), "NVL");
    // The provider stays the same and only its list changes, so it is not enough to renew the
    // spellings when another provider is set. The same question now gives "Nvl" instead of "NVL".
    second.SetNames({"Nvl"});
    EXPECT_EQ(context.BuiltinFunctionSpelling("NVL"), "Nvl");
}

// The provider makes the table once for all its contexts, and again after its list changes: a context
// made later, or one that read the old table, answers from the new one.
TEST(ParseContext, BuiltinSpellingsAreTheProvidersForAllItsContexts)
{
    BuiltinsProvider provider({"Coalesce"});
    TvqBaseSQLContext first;
    first.SetSyntaxProvider(&provider);
    EXPECT_EQ(first.BuiltinFunctionSpelling("COALESCE"), "Coalesce");
    EXPECT_EQ(provider.BuiltinSpellings(), provider.BuiltinSpellings());
    // Holding the table also keeps it alive after the provider drops it. A new table can't then be
    // placed at the same address, so the later comparison for inequality is reliable.
    const std::shared_ptr<const TvqBuiltinSpellings> before = provider.BuiltinSpellings();
    {
        TvqBaseSQLContext second;
        second.SetSyntaxProvider(&provider);
        EXPECT_EQ(second.BuiltinFunctionSpelling("coalesce"), "Coalesce");
        EXPECT_EQ(provider.BuiltinSpellings(), before);
    }
    provider.SetNames({"COALESCE", "Nvl"});
    EXPECT_NE(provider.BuiltinSpellings(), before);
    // This context already answered from the old table, so it must notice that the provider has a
    // new one. The spelling changes from "Coalesce" to "COALESCE".
    EXPECT_EQ(first.BuiltinFunctionSpelling("coalesce"), "COALESCE");
    TvqBaseSQLContext third;
    third.SetSyntaxProvider(&provider);
    EXPECT_EQ(third.BuiltinFunctionSpelling("NVL"), "Nvl");
    EXPECT_EQ(third.BuiltinFunctionSpelling("Coalesce"), "COALESCE");
}

// A name matches its listed spelling in any letter case, ASCII or not, short or long.
TEST(ParseContext, BuiltinSpellingsMatchInAnyLetterCase)
{
    // 75 characters long, to take names well beyond the usual length through the same matching.
    // The text without its last letter is among the cases too, and it must not match.
    const QString Long = QString(70, u'x') + QStringLiteral("_Tail");
    BuiltinsProvider provider({"Date_Add", QString::fromUtf8("Ärger"), "Key", Long, "A1_b2"});
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    const struct
    {
        // Written is the name asked for, and Expected is the listed spelling, or empty where the
        // name is not listed. Matching covers the whole text: "Date_Ad" is too short, and the
        // space after "Date_Add " is not trimmed. Letter case is the one difference allowed, so
        // "arger" without its dots does not match.
        QString Written;
        QString Expected;
    } Cases[] = {
        {"date_add", "Date_Add"},
        {"DATE_ADD", "Date_Add"},
        {"Date_Ad", ""},
        {"Date_Add ", ""},
        {"a1_B2", "A1_b2"},
        {QString::fromUtf8("äRGER"), QString::fromUtf8("Ärger")},
        {QString::fromUtf8("ÄRGER"), QString::fromUtf8("Ärger")},
        {"arger", ""},
        // The Kelvin sign folds to a plain k.
        {QString::fromUtf8("\u212Aey"), "Key"},
        {"KEY", "Key"},
        {Long.toUpper(), Long},
        {QString(70, u'X') + QStringLiteral("_tai"), ""},
        {"@", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(context.BuiltinFunctionSpelling(Case.Written), Case.Expected) << Case.Written.toStdString();
}

namespace {
// A provider whose three aggregate lists can be changed, as a change of server version changes them.
class AggregatesProvider : public TestProvider
{
public:
    void GetAggregateFunctions(QStringList &Names) const override { Names = FLists[0]; }
    void GetExtraAggregateFunctions(QStringList &Names) const override { Names = FLists[1]; }
    void GetAsteriskAggregateFunctions(QStringList &Names) const override { Names = FLists[2]; }
    void SetLists(QStringList Plain, QStringList Extra, QStringList Asterisk)
    {
        FLists[0] = std::move(Plain);
        FLists[1] = std::move(Extra);
        FLists[2] = std::move(Asterisk);
        // Reported once, after the three lists are stored, so nobody reads a mix of new and old
        // lists.
        Changed();
    }

private:
    // In the order of the SetLists parameters: 0 is the plain list, 1 the extra one and 2 the
    // asterisk one.
    QStringList FLists[3];
};
} // namespace

// A one-part name is an aggregate when any of the provider's three lists holds it in any letter case;
// the answers follow the provider when its lists change.
TEST(ParseContext, AggregatesFollowTheProvider)
{
    AggregatesProvider provider;
    provider.SetLists({"Avg", "Group_Concat"}, {"StdDev"}, {"Count_Big"});
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    struct Case
    {
        const char *Name;
        bool Before;
        bool After;
    };
    // Before and After are the answers for the first and the second set of lists. "count_BIG"
    // stays known because the asterisk list holds it both times, "Median" comes in through the
    // extra list, and "Avg2" and "Av" are one character away from a listed name.
    const Case cases[] = {
        {"avg", true, false},    {"GROUP_CONCAT", true, false},
        {"stddev", true, false}, {"count_BIG", true, true},
        {"Median", false, true}, {"Avg2", false, false},
        {"Av", false, false},    {"", false, false},
    };
    // Makes a new name for each question, so nothing that an earlier answer left in a name object
    // can influence the next one.
    const auto known = [&](const char *Text) {
        TSQLQualifiedName name(&context);
        name.AppendName(Text, false);
        return NodeDialect(&context).IsKnownAggregate(name);
    };
    for (const Case &c : cases)
        EXPECT_EQ(known(c.Name), c.Before) << c.Name;
    TSQLQualifiedName qualified(&context);
    qualified.AppendName("s", false);
    qualified.AppendName("avg", false);
    EXPECT_FALSE(NodeDialect(&context).IsKnownAggregate(qualified));

    // The plain list becomes empty and "MEDIAN" goes into another list than the one "Avg" left.
    // Old entries have to disappear as well as new ones appear.
    provider.SetLists({}, {"MEDIAN"}, {"Count_Big"});
    for (const Case &c : cases)
        EXPECT_EQ(known(c.Name), c.After) << c.Name;
}

// Only the two cases of one letter match: signs that differ in the same bit as a letter's cases do not,
// and letters beyond ASCII match in either case.
TEST(ParseContext, AggregateNamesMatchInLetterCaseOnly)
{
    AggregatesProvider provider;
    provider.SetLists({"Count@", "A[b", QString::fromUtf8("Ärger")}, {"Key"}, {"x_1"});
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    // The refused signs differ from the listed ones by 0x20, as the two cases of an ASCII letter
    // do: "@" is 0x40 and "`" 0x60, "[" is 0x5B and "{" 0x7B, "_" is 0x5F and the control
    // character 0x7F. Setting that bit without looking at the letter would match them. The literal
    // with 0x7F is split because the digit 1 would otherwise be read as part of the hex escape.
    const std::pair<QString, bool> Cases[] = {
        {"COUNT@", true},
        {"Count`", false},
        {"a[B", true},
        {"a{B", false},
        {QString::fromUtf8("äRGER"), true},
        {"arger", false},
        // The Kelvin sign is an upper case k.
        {QString::fromUtf8("\u212Aey"), true},
        {"X_1", true},
        {"X\x7f"
         "1",
         false},
    };
    for (const auto &[Text, Expected] : Cases)
        EXPECT_EQ(context.IsListedAggregateName(Text), Expected) << Text.toStdString();
}

// The same answers where every entry is ASCII (the writer then asks an index of the entries' lower case):
// texts beyond ASCII, longer than any entry or empty still compare in letter case only, and the answers
// follow the provider when its lists change.
TEST(ParseContext, AggregateNamesOfAsciiListsMatchInLetterCaseOnly)
{
    AggregatesProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    // As long as an indexed entry can be.
    const QString Long = QString(64, u'a');
    const std::pair<QString, bool> Cases[] = {
        {"COUNT@", true},
        {"Count`", false},
        {"a[B", true},
        {"a{B", false},
        {QString::fromUtf8("\u212Aey"), true},
        {"X_1", true},
        {"X\x7f"
         "1",
         false},
        {"", false},
        {Long, true},
        {Long + u'a', false},
        {"count@ ", false},
    };
    provider.SetLists({"Count@", "A[b", Long}, {"Key"}, {"x_1"});
    for (const auto &[Text, Expected] : Cases)
        EXPECT_EQ(context.IsListedAggregateName(Text), Expected) << Text.toStdString();
    // An empty entry is an entry like the others: the empty text was not listed before and is
    // listed now. "COUNT@" has to be gone, so the old lists leave nothing behind.
    provider.SetLists({"Avg"}, {}, {"x_2", ""});
    EXPECT_FALSE(context.IsListedAggregateName("COUNT@"));
    EXPECT_TRUE(context.IsListedAggregateName("AVG"));
    EXPECT_TRUE(context.IsListedAggregateName("X_2"));
    EXPECT_TRUE(context.IsListedAggregateName(""));
}

// A name is found in the aggregate lists as comparing it with each entry finds it: in any letter case,
// quoted or not, the first of two spellings, entries and names beyond ASCII included; a name of two parts
// is in none of them.
TEST(ParseContext, AggregateListsFindTheFirstEntryOfTheName)
{
    AggregatesProvider provider;
    provider.SetLists({"Avg", "AVG", "Sum", ""}, {QString::fromUtf8("\u212Aurtosis"), "Median"},
                      {QString::fromUtf8("Ärger"), "Key"});
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    const struct
    {
        // Plain and Extra tell which of the two lists holds the name. Normalized is the text after
        // normalizing, which equals the written text where no list holds it, as for "Sum " with
        // its space.
        QString Text;
        bool Quoted;
        bool Plain;
        bool Extra;
        QString Normalized;
    } Cases[] = {
        {"avg", false, true, false, "Avg"},
        {"AVG", true, true, false, "Avg"},
        {"sUM", false, true, false, "Sum"},
        {"Sum ", false, false, false, "Sum "},
        {"kurtosis", false, false, true, QString::fromUtf8("\u212Aurtosis")},
        {"MEDIAN", true, false, true, "Median"},
        {QString::fromUtf8("\u212Aey"), false, false, false, "Key"},
        {QString::fromUtf8("äRGER"), false, false, false, QString::fromUtf8("Ärger")},
        {"arger", false, false, false, "arger"},
    };
    for (const auto &Case : Cases) {
        TSQLQualifiedName name(&context);
        name.AppendName(Case.Text, Case.Quoted);
        EXPECT_EQ(context.IsAggregateFunction(name), Case.Plain) << Case.Text.toStdString();
        EXPECT_EQ(context.IsExtraAggregateFunction(name), Case.Extra) << Case.Text.toStdString();
        const TSQLQualifiedName *entry = context.ListedAggregateEntry(name);
        EXPECT_EQ(entry != nullptr, Case.Plain || Case.Extra) << Case.Text.toStdString();
        // Both ways to the spelling: from the entry the builders found, and by the search.
        TSQLQualifiedName searched(&context);
        searched.AppendName(Case.Text, Case.Quoted);
        context.NormalizeAggregateName(searched);
        // The entry is null for names that are in the asterisk list alone, such as the one spelled
        // with the Kelvin sign. Normalizing must still find "Key" for them, so a null entry must
        // not be taken to mean that the name is unlisted.
        context.NormalizeAggregateName(name, entry);
        for (const TSQLQualifiedName *Normalized : {&name, &searched}) {
            ASSERT_EQ(Normalized->GetCount(), 1);
            EXPECT_EQ(Normalized->GetItem(0)->Text(), Case.Normalized) << Case.Text.toStdString();
        }
    }
    TSQLQualifiedName qualified(&context);
    qualified.AppendName("s", false);
    qualified.AppendName("avg", false);
    EXPECT_FALSE(context.IsAggregateFunction(qualified));
    EXPECT_EQ(context.ListedAggregateEntry(qualified), nullptr);
    // A name without parts is not the same as a name of empty text. The aggregate list holds an
    // empty entry here, and this name still does not match it.
    TSQLQualifiedName empty(&context);
    EXPECT_FALSE(context.IsAggregateFunction(empty));
    EXPECT_EQ(context.ListedAggregateEntry(empty), nullptr);

    // Declared after the context and therefore freed before it, so this test also depends on a
    // provider detaching itself when it goes. Being a built-in function does not make a name an
    // aggregate: the two kinds of list are asked separately.
    BuiltinsProvider builtins({"Coalesce", "COALESCE", QString::fromUtf8("\u212Aey")});
    context.SetSyntaxProvider(&builtins);
    for (const char *Text : {"coalesce", "KEY"}) {
        TSQLQualifiedName name(&context);
        name.AppendName(Text, false);
        EXPECT_TRUE(context.IsBuiltinFunction(name)) << Text;
        EXPECT_FALSE(context.IsAggregateFunction(name)) << Text;
        EXPECT_EQ(context.ListedAggregateEntry(name), nullptr) << Text;
    }
}

// The one lookup for both aggregate lists answers as the two questions do: an entry exactly when the name is
// in the aggregate or the extra aggregate list, and the entry NormalizeAggregateName gives (the aggregate
// list's first where both hold the text). Lists of ASCII entries and lists beyond ASCII, names beyond
// ASCII, of two parts and empty ones, and the answers follow the provider when its lists change.
TEST(ParseContext, ListedAggregateEntryAnswersBothLists)
{
    const struct
    {
        // The rows overlap on purpose. In the first, "sUM" is in the aggregate list as "Sum" and
        // in the extra list as "SUM", and "Sum" has to win. In the last, "Avg" is in the asterisk
        // list alone, so the lookup gives no entry for it.
        QStringList Plain, Extra, Asterisk;
    } Lists[] = {
        {{"Avg", "AVG", "Sum", "Key"}, {"Median", "SUM", "Mode", "Avg"}, {"Count_Big"}},
        {{"Avg", "Sum", ""},
         {QString::fromUtf8("\u212Aurtosis"), "Median", "sum"},
         {QString::fromUtf8("Ärger")}},
        {{}, {"Mode", "MODE"}, {}},
        {{"Mode"}, {}, {"Avg"}},
    };
    const QString Names[] = {"avg",
                             "AVG",
                             "sUM",
                             "Sum ",
                             "median",
                             "mode",
                             "kurtosis",
                             "key",
                             "count_big",
                             QString::fromUtf8("\u212Aey"),
                             QString::fromUtf8("äRGER"),
                             "arger",
                             "",
                             "m\u00f6de"};
    AggregatesProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    for (const auto &L : Lists) {
        // The same context goes through the rows, so each row also checks that nothing of the row
        // before is still remembered.
        provider.SetLists(L.Plain, L.Extra, L.Asterisk);
        for (const QString &Text : Names) {
            for (const bool Quoted : {false, true}) {
                TSQLQualifiedName name(&context);
                name.AppendName(Text, Quoted);
                // The answer of the two separate questions is the reference for the single lookup.
                const bool Listed =
                    context.IsAggregateFunction(name) || context.IsExtraAggregateFunction(name);
                const TSQLQualifiedName *entry = context.ListedAggregateEntry(name);
                ASSERT_EQ(entry != nullptr, Listed) << Text.toStdString();
                if (!entry)
                    continue;
                TSQLQualifiedName expected(&context);
                expected.AppendName(Text, Quoted);
                // Normalized by search, without an entry, to give the spelling expected from the
                // entry. The two ways must agree on the text and on the class of the token.
                context.NormalizeAggregateName(expected);
                context.NormalizeAggregateName(name, entry);
                ASSERT_EQ(name.GetCount(), 1);
                EXPECT_EQ(name.GetItem(0)->Text(), expected.GetItem(0)->Text()) << Text.toStdString();
                EXPECT_EQ(&name.GetItem(0)->ClassType(), &expected.GetItem(0)->ClassType());
            }
        }
        TSQLQualifiedName qualified(&context);
        qualified.AppendName("s", false);
        qualified.AppendName("avg", false);
        EXPECT_EQ(context.ListedAggregateEntry(qualified), nullptr);
        TSQLQualifiedName empty(&context);
        EXPECT_EQ(context.ListedAggregateEntry(empty), nullptr);
    }
}

// Every entry of a long list is found by its text in any letter case, the first one of a text where it is
// listed twice; texts near the listed ones are not.
TEST(ParseContext, LongNameListsFindEveryEntry)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("Fn_%1").arg(i);
    // Adds 43 entries, for the numbers 0, 7 and so on up to 294, that differ from earlier ones in
    // letter case alone. They come later in the list, so "fN_14" has to give "Fn_14" and not
    // "FN_14".
    for (int i = 0; i < 300; i += 7)
        names << QStringLiteral("FN_%1").arg(i);
    BuiltinsProvider provider(names);
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    for (int i = 0; i < 300; ++i) {
        const QString text = QStringLiteral("fN_%1").arg(i);
        TSQLQualifiedName name(&context);
        name.AppendName(text, false);
        EXPECT_TRUE(context.IsBuiltinFunction(name)) << text.toStdString();
        context.NormalizeFunctionName(name);
        ASSERT_EQ(name.GetCount(), 1);
        EXPECT_EQ(name.GetItem(0)->Text(), QStringLiteral("Fn_%1").arg(i)) << text.toStdString();
    }
    // Near misses: one number past the end, no number, a leading zero, another first letter, an
    // empty text and a space at the end.
    for (const char *Text : {"fn_300", "fn_", "fn_01", "gn_1", "", "fn_1 "}) {
        TSQLQualifiedName name(&context);
        name.AppendName(Text, false);
        EXPECT_FALSE(context.IsBuiltinFunction(name)) << Text;
    }
}

// A listed name becomes a copy of the list's entry: one built-in token of the entry's spelling, without the
// database link and the tag it had, whatever its class; a name no list holds keeps what it had. Every node a
// name gave up is freed, and each name holds its own token.
TEST(ParseContext, NormalizedNamesTakeTheListEntryAlone)
{
    AggregatesProvider provider;
    provider.SetLists({"Avg", "Sum"}, {"StdDev"}, {"Count_Big"});
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    // The lists are made on first use: made before the nodes are counted.
    for (const char *Text : {"avg", "stddev", "count_big"}) {
        TSQLQualifiedName name(&context);
        name.AppendName(Text, false);
        context.NormalizeAggregateName(name);
    }
    // Its address serves as the tag; the value is not read.
    int tag = 0;
    struct Case
    {
        const char *Text;
        bool Quoted;
        bool Link;
        bool Tagged;
        bool DatabaseObject;
        // Null marks a name that no list holds. That case has both a link and a tag, because the
        // checks for it expect both to be kept.
        const char *Normalized;
    };
    const Case cases[] = {
        {"avg", false, false, false, false, "Avg"},
        {"SUM", true, false, false, false, "Sum"},
        {"stddev", false, true, false, false, "StdDev"},
        {"count_big", false, false, true, false, "Count_Big"},
        {"AVG", false, true, true, true, "Avg"},
        {"median", false, true, true, false, nullptr},
        {"sum", false, false, false, true, "Sum"},
    };
    for (const Case &c : cases) {
        // Taken before the name is made and compared after the inner block has freed it. A token,
        // link or other node that normalizing replaced without freeing would leave the count
        // higher.
        const int liveBefore = context.LiveNodeCount();
        {
            std::unique_ptr<TSQLQualifiedName> name;
            if (c.DatabaseObject)
                name = std::make_unique<TSQLDatabaseObject>(&context);
            else
                name = std::make_unique<TSQLQualifiedName>(&context);
            name->AppendName(c.Text, c.Quoted);
            if (c.Link)
                name->DBLink.reset(std::make_unique<TSQLQualifiedName>(&context))->AppendName("lnk", false);
            if (c.Tagged)
                name->SetTag(&tag);
            // The address of the token before normalizing. An unlisted name has to keep this very
            // token and not get an equal copy.
            const TastToken *part = name->GetItem(0);
            context.NormalizeAggregateName(*name);
            // Normalizing changes what the name holds and not the object itself, so a
            // TSQLDatabaseObject stays one although the list's entry is copied into it.
            EXPECT_EQ(&name->ClassType(), c.DatabaseObject ? &TSQLDatabaseObject::StaticClass()
                                                           : &TSQLQualifiedName::StaticClass())
                << c.Text;
            ASSERT_EQ(name->GetCount(), 1) << c.Text;
            if (c.Normalized) {
                EXPECT_EQ(&name->GetItem(0)->ClassType(), &TastTokenBuiltin::StaticClass()) << c.Text;
                EXPECT_EQ(name->GetItem(0)->Text(), c.Normalized) << c.Text;
                EXPECT_EQ(name->DBLink.get(), nullptr) << c.Text;
                EXPECT_EQ(name->Tag(), nullptr) << c.Text;
            } else {
                EXPECT_EQ(name->GetItem(0), part) << c.Text;
                EXPECT_NE(name->DBLink.get(), nullptr) << c.Text;
                EXPECT_EQ(name->Tag(), &tag) << c.Text;
            }
        }
        EXPECT_EQ(context.LiveNodeCount(), liveBefore) << c.Text;
    }

    TSQLQualifiedName first(&context);
    TSQLQualifiedName second(&context);
    first.AppendName("avg", false);
    second.AppendName("avg", false);
    context.NormalizeAggregateName(first);
    context.NormalizeAggregateName(second);
    EXPECT_NE(first.GetItem(0), second.GetItem(0));
    // Changes the token of one normalized name to show that neither the other name nor the list
    // shares it. The third name, normalized after the change, still gets "Avg" from the list.
    first.GetItem(0)->SetText("Changed");
    EXPECT_EQ(second.GetItem(0)->Text(), "Avg");
    TSQLQualifiedName third(&context);
    third.AppendName("AVG", true);
    context.NormalizeAggregateName(third);
    EXPECT_EQ(third.GetItem(0)->Text(), "Avg");

    // Function names go through NormalizeFunctionName and the built-in list, and the same rule
    // holds there: the database link is dropped and the token becomes a built-in one.
    BuiltinsProvider builtins({"Coalesce"});
    context.SetSyntaxProvider(&builtins);
    TSQLQualifiedName function(&context);
    function.AppendName("COALESCE", false);
    function.DBLink.reset(std::make_unique<TSQLQualifiedName>(&context))->AppendName("lnk", false);
    context.NormalizeFunctionName(function);
    ASSERT_EQ(function.GetCount(), 1);
    EXPECT_EQ(&function.GetItem(0)->ClassType(), &TastTokenBuiltin::StaticClass());
    EXPECT_EQ(function.GetItem(0)->Text(), "Coalesce");
    EXPECT_EQ(function.DBLink.get(), nullptr);
}

TEST(ParseContext, NewFromObjectCopiesNameAndAlias)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    std::unique_ptr<TSQLQualifiedName> name = context.ParseQualifiedName("s.t");
    std::unique_ptr<TastTokenIdentifier> alias = context.MakeIdentifier("x");
    // The name and the alias are passed as plain pointers and stay with the caller. The source
    // gets a copy of the name, whose Source() leads back to the new source.
    std::unique_ptr<TSQLFromSource> source = context.NewFromObject(name.get(), alias.get());
    auto *object = dynamic_cast<TSQLFromObject *>(source.get());
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->ObjectName);
    EXPECT_NE(object->ObjectName.get(), name.get());
    EXPECT_EQ(object->ObjectName->Source(), source.get());
    EXPECT_EQ(object->ObjectName->GetCount(), 2);
    ASSERT_TRUE(source->Alias);
    EXPECT_EQ(source->Alias->Name->Text(), "x");
    // Null is accepted for both arguments: a source is still made, and it has no alias.
    EXPECT_FALSE(context.NewFromObject(nullptr, nullptr)->Alias);
}

namespace {

// Makes a column expression from a written name such as "t.a". The parsed name is a temporary that
// is freed after the Assign. Name has to be readable as a qualified name, since ParseQualifiedName
// gives null otherwise.
std::unique_ptr<TSQLExpressionColumn> ColumnValue(TvqBaseSQLContext &Context, const QString &Name)
{
    auto value = std::make_unique<TSQLExpressionColumn>(&Context);
    value->Column.reset(std::make_unique<TSQLObjectColumn>(&Context));
    value->Column->Assign(Context.ParseQualifiedName(Name).get());
    return value;
}

std::unique_ptr<TSQLSelectItemExpression> ExpressionItem(std::unique_ptr<TSQLExpressionItem> Expression)
{
    // The context is taken from the expression before the next line moves the expression away. In
    // the other order the pointer would already be empty.
    auto item = std::make_unique<TSQLSelectItemExpression>(Expression->Context());
    item->Expression.reset(std::move(Expression));
    return item;
}

QStringList AliasNames(const TSQLSelectItems &Items)
{
    QStringList names;
    for (int i = 0; i < Items.GetCount(); ++i) {
        auto *item = dynamic_cast<TSQLSelectItemExpression *>(Items.GetItem(i));
        // An item without an alias, or one of another class, gives "?". The result thus has one
        // entry for each item, and an asterisk item left unexpanded shows up in its place.
        names << (item && item->Alias && item->Alias->Name ? item->Alias->Name->Text() : QStringLiteral("?"));
    }
    return names;
}

} // namespace

// The list is "a, a, t.*, 1, *" over one source with the fields x and a. Each asterisk item
// becomes two columns, so five items become seven. A repeated name gets a number that counts on
// over the whole list: a, a1, then x and a2 from "t.*", "Column" for the constant, and x1 and a3
// from "*".
TEST(ProviderRewrites, ExpandSelectListGivesEveryColumnAUniqueAlias)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    TSQLSubQuerySelectExpression select(&context);
    select.From.reset(std::make_unique<TSQLFromClause>(&context));
    std::unique_ptr<TSQLFromSource> t = context.NewFromObject(context.ParseQualifiedName("t").get(), nullptr);
    TvqMetadataFieldsList fields(nullptr, &context);
    fields.AddFieldByNameStr("x");
    fields.AddFieldByNameStr("a");
    t->SetFields(&fields);
    // Kept because the next line moves the source into the FROM clause. The object itself does not
    // move, so the pointer stays good for linking and for the checks.
    TSQLFromSource *source = t.get();
    select.From->Add(std::move(t));

    select.SelectItems.reset(std::make_unique<TSQLSelectItems>(&context));
    select.SelectItems->Add(ExpressionItem(ColumnValue(context, "a")));
    select.SelectItems->Add(ExpressionItem(ColumnValue(context, "a")));
    auto tableColumns = std::make_unique<TSQLSelectItemAllTableColumns>(&context);
    tableColumns->ObjectName.reset(std::make_unique<TSQLDatabaseObject>(&context));
    tableColumns->ObjectName->Assign(context.ParseQualifiedName("t").get());
    // Links "t.*" to its source directly; the name alone is just text. The plain "*" added below
    // has no such link and covers the sources of the FROM clause.
    tableColumns->ObjectName->SetSource(source);
    select.SelectItems->Add(std::move(tableColumns));
    auto constant = std::make_unique<TSQLExpressionConstant>(&context);
    constant->AddNumber("1");
    select.SelectItems->Add(ExpressionItem(std::move(constant)));
    select.SelectItems->Add(std::make_unique<TSQLSelectItemAllColumns>(&context));

    TvqBaseSyntaxProvider::ExpandSelectList(&select);
    EXPECT_EQ(AliasNames(*select.SelectItems), (QStringList{"a", "a1", "x", "a2", "Column", "x1", "a3"}));
    auto *expanded = dynamic_cast<TSQLSelectItemExpression *>(select.SelectItems->GetItem(2));
    ASSERT_TRUE(expanded);
    auto *value = dynamic_cast<TSQLExpressionColumn *>(expanded->Expression.get());
    ASSERT_TRUE(value);
    // The expanded column must be linked to its source and not just carry the right name. Item 2
    // is the first column that came from "t.*".
    EXPECT_EQ(value->Column->Source(), source);
    EXPECT_EQ(value->Column->GetItem(0)->Text(), "x");
}

// The order has to move because it belongs to the outermost query. The inner column "t.a" can't be
// used there as written, since the outer query sees the derived table and not t.
TEST(ProviderRewrites, WrapInSubQueryMovesTheOrderByOut)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    auto statement = std::make_unique<TSQLSubSelectStatement>(&context);
    auto inner = std::make_unique<TSQLSubQuerySelectExpression>(&context);
    inner->OrderBy.reset(std::make_unique<TSQLOrderByClause>(&context));
    auto orderItem = std::make_unique<TSQLOrderByItem>(&context);
    orderItem->Expression.reset(ColumnValue(context, "t.a"));
    inner->OrderBy->Add(std::move(orderItem));
    // Plain pointers are kept for the checks, because the next lines and the call to
    // WrapInSubQuery take over ownership of both objects.
    TSQLSubQuerySelectExpression *innerRaw = inner.get();
    statement->Add(std::move(inner));
    TSQLSubSelectStatement *statementRaw = statement.get();

    std::unique_ptr<TSQLSubSelectStatement> outer =
        TvqBaseSyntaxProvider::WrapInSubQuery(std::move(statement));
    ASSERT_EQ(outer->GetCount(), 1);
    auto *select = dynamic_cast<TSQLSubQuerySelectExpression *>(outer->GetItem(0));
    ASSERT_TRUE(select && select->From && select->From->GetCount() == 1);
    auto *derived = dynamic_cast<TSQLFromQuery *>(select->From->GetItem(0));
    ASSERT_TRUE(derived);
    // The statement is moved into the derived table and not copied, so pointers into it that were
    // taken before stay good.
    EXPECT_EQ(derived->Statement.get(), statementRaw);
    EXPECT_EQ(derived->AliasName()->Text(), "q");
    EXPECT_FALSE(innerRaw->OrderBy);
    ASSERT_TRUE(select->OrderBy);
    auto *column = dynamic_cast<TSQLExpressionColumn *>(select->OrderBy->GetItem(0)->Expression.get());
    ASSERT_TRUE(column);
    // "t.a" had two parts and now has one. Its qualifier is gone, and the link to the derived
    // table tells where the column comes from.
    EXPECT_EQ(column->Column->GetCount(), 1);
    EXPECT_EQ(column->Column->Source(), derived);
    EXPECT_TRUE(dynamic_cast<TSQLSelectItemAllColumns *>(select->SelectItems->GetItem(0)));
}

TEST(ParseContext, SearchConditionsInCriterionMode)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    EXPECT_EQ(context.ParseSearchCondition("= 1"), nullptr);
    // With both flags off, a condition without a left side is accepted. It is kept as the list of
    // its pieces in a constant and not as a comparison. The default call two lines above refuses
    // the same text with null.
    std::unique_ptr<TSQLExpressionItem> criterion = context.ParseSearchCondition("= 1", false, false);
    ASSERT_TRUE(criterion);
    EXPECT_EQ(dynamic_cast<TSQLExpressionConstant *>(criterion.get())->GetCount(), 3); // "=", space, "1"
    EXPECT_TRUE(context.ParseSearchCondition("a = 1"));
}

TEST(ParseContext, AssignCopiesProvidersAndPresetsButNotTheContainer)
{
    TestProvider provider;
    TvqBaseSQLContext source;
    source.SetSyntaxProvider(&provider);
    // Set away from the preset before the copy is made, so the check below shows that Assign
    // carried the setting over.
    source.QuotedSQLBuilder()->SetQuoteIdentifiers(icNone);
    TvqBaseSQLContext copy;
    ChangeCounter changes;
    copy.SyntaxProviderChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&changes);
    copy.Assign(&source);
    EXPECT_EQ(copy.SyntaxProvider(), &provider);
    EXPECT_EQ(copy.QuotedSQLBuilder()->QuoteIdentifiers(), icNone);
    // Assign reports the new provider to the copy's listeners, and does so once, although it takes
    // over several settings.
    EXPECT_EQ(changes.Count, 1);
}
