// The SQL-92 dialect without a server: scanner tokens, accept/reject with the error token, tree dumps,
// regenerated text and the provider's answers.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/SQL92Grammar.h"
#include "dialects/generic/SQL92Parser.h"
#include "dialects/generic/SQL92Scanner.h"
#include "dialects/generic/SQL92Tokens.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/generic/vqSQL92SyntaxProvider.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "fixtures/tree_dump.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Joins a context to the SQL-92 provider for the tests that parse whole statements. Provider is
// declared before Context, so it is built first and destroyed last; swapping the two would leave
// the context holding a pointer to a dead provider during its destruction.
struct Fixture
{
    TvqSQL92SyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// Runs the bare grammar over the text, with no context or provider involved. Each call scans with
// a new scanner, so no token state passes from one text to the next.
RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    SQL92Scanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(Sql92Grammar().G, scanner, Start, Strict, Filters);
}

} // namespace

TEST(Sql92Scanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("sql92_scanner.txt"), [] { return std::make_unique<SQL92Scanner>(); });
}

TEST(Sql92Scanner, KeywordTableKinds)
{
    using namespace sql92;
    // Some rows pin kinds as plain numbers, so renumbering the tokens fails here even if the
    // constants move along. The others cover mixed case, a symbol, words that are not reserved in
    // this dialect and the empty word, which is looked up with length 0 and must come back as an
    // identifier.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 10},          {"count", 14},
                 {"end", 86},          {"escape", 88},
                 {"zone", 236},        {"SELECT", kwSELECT},
                 {"~", kTilde},        {"Current_TimeStamp", kwCURRENT_TIMESTAMP},
                 {"top", kIdentifier}, {"limit", kIdentifier},
                 {"", kIdentifier}};
    for (const Case &c : cases) {
        const QString w = QString::fromUtf8(c.Word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), c.Kind) << c.Word;
    }
    ASSERT_EQ(KeywordCount(), 226);
    // Round trip over the whole table: looking up an entry's text must give that entry's own kind.
    // An entry the lookup cannot reach fails, and so do two entries with the same text but
    // different kinds.
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        EXPECT_NE(KeywordKind(i), kEndExec);
    }
    // The Unicode lower case of the whole word is compared: a dotted capital I is no "i".
    const QString dotted = QStringLiteral("\u0130N");
    EXPECT_EQ(LookupKeyword(dotted.constData(), static_cast<int>(dotted.size())), kIdentifier);
}

TEST(Sql92Grammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("sql92_grammar.txt"), Sql92Grammar(),
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(Sql92Grammar, ReservedWordsOfNoProductionNeedQuotes)
{
    // Collects the token kinds that the productions mention. A set is used because one token may
    // stand in many productions but must count once.
    const QSet<int32_t> used = [] {
        QSet<int32_t> s;
        const TvqGrammar &g = Sql92Grammar().G;
        for (int i = 0; i < g.ElementCount(); ++i)
            if (g.Element(i).Kind == TvqGrammarExpr::Token)
                s.insert(g.Element(i).Value);
        return s;
    }();
    // The sum is 132 distinct kinds. A grammar change that brings in a new token or drops the last
    // use of one has to adjust these figures.
    EXPECT_EQ(used.size(), 101 + 7 + 24) << "101 keywords, 7 token classes, 24 symbols";
    for (int i = 0; i < sql92::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(sql92::KeywordText(i));
        if (used.contains(sql92::KeywordKind(i)))
            continue;
        // The word is tried twice in the same place. The quoted form must pass, which shows that
        // the bare form fails because the word is reserved and not because of the statement around
        // it.
        EXPECT_FALSE(
            Recognize(QStringLiteral("SELECT %1 FROM t").arg(word), Sql92Grammar().SelectStatement, true)
                .Accepted)
            << word.toStdString();
        EXPECT_TRUE(
            Recognize(QStringLiteral("SELECT \"%1\" FROM t").arg(word), Sql92Grammar().SelectStatement, true)
                .Accepted)
            << word.toStdString();
    }
}

TEST(Sql92Grammar, FiltersChangeNothing)
{
    // The texts gather places where lookahead matters: two ON clauses closing nested joins, a
    // sub-select after IN and after a comparison, NOT before LIKE, and a UNION.
    const char *texts[] = {"SELECT a.b, COUNT(DISTINCT c) x FROM t JOIN u JOIN v ON u.k = v.k ON t.k = u.k "
                           "WHERE a IN (SELECT b FROM w) AND NOT c LIKE 'x%' GROUP BY a.b ORDER BY 1 DESC",
                           "SELECT EXTRACT(YEAR FROM d), CAST(a AS INTERVAL DAY TO SECOND(2)) FROM a, b "
                           "WHERE a.x = (SELECT MAX(y) FROM c) UNION SELECT 1, DATE '2001-01-01'"};
    for (const char *t : texts)
        for (bool filters : {true, false}) {
            const RecognizeResult r =
                Recognize(QString::fromUtf8(t), Sql92Grammar().SelectStatement, true, filters);
            // Exactly 1 is stricter than acceptance: a second reading of the same text would fail
            // too, with the filters on or off.
            EXPECT_EQ(r.Paths, 1) << t << (filters ? " with filters" : " without filters");
        }
}

TEST(Sql92Grammar, NoDotFollowsADottedName)
{
    const SQL92Grammar &g = Sql92Grammar();
    // If a dot could follow a complete name, then after "a.b" the next dot could either extend the
    // name or belong to what comes after it, and the end of the name would no longer be certain.
    for (TvqRule r : {g.ColumnReference, g.ObjectName})
        EXPECT_FALSE(g.G.FollowOf(r).Contains(sql92::kDot)) << g.G.GetRule(r).Name.toStdString();
}

TEST(Sql92Grammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    SQL92Scanner scanner;
    scanner.ScanText(LongExpressionStatement());
    // Guards the test itself: on a short text the bound of 8 paths would prove little.
    ASSERT_GT(scanner.TokenCount(), 4000);
    SQL92Parser parser(&scanner, nullptr);
    // Filled in by PeakLivePaths. It starts as false, so the check below cannot pass unless the
    // call sets it.
    bool onePath = false;
    const int peak = PeakLivePaths(parser, Sql92Grammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    EXPECT_LE(peak, 8);
    // Puts the measured peak in the test report, where growth shows even while it stays under the
    // bound.
    RecordProperty("PeakLivePaths", peak);
}

TEST(Sql92Trees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("sql92_trees.txt"), f.Context);
}

TEST(Sql92Trees, RegeneratedTextIsStable)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("sql92_regen.txt"), f.Context);
}

TEST(Sql92Trees, ParseErrorsNameTheToken)
{
    Fixture f;
    struct Case
    {
        const char *Sql;
        const char *Message;
    } cases[] = {{"SELECT a FROM [t]", "Unexpected token \"[\" at line 1, pos 15"},
                 {"SELECT a FROM t WHERE a = 1 /* open", "Unexpected token \"/*\" at line 1, pos 29"},
                 {"SELECT user FROM t", "Unexpected token \"user\" at line 1, pos 8"}};
    for (const Case &c : cases) {
        try {
            f.Context.ParseSelectStatement(QString::fromUtf8(c.Sql));
            // Reached only when no exception was thrown. It records a failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << c.Sql << " parsed";
        } catch (const EvqSQLError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.Message)))
                << c.Sql << ": " << e.what();
        }
    }
}

TEST(Sql92Provider, AnswersOfANewProvider)
{
    TvqSQL92SyntaxProvider p;
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_FALSE(p.UseInformationSchema());
    EXPECT_EQ(p.GetDescription().toStdString(), "ANSI SQL92");
    QStringList list;
    p.GetUnionOperators(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Union,Union All,Except,Intersect");
    // The list still holds the four union operators here. The exact match below passes only if the
    // call replaces the content instead of appending to it.
    p.GetBuiltinFunctionNames(list);
    EXPECT_EQ(list.join(u',').toStdString(),
              "Position,Char_Length,Character_Length,Octet_Length,Bit_Length,Extract,SubString,Upper,Lower,"
              "Convert,Translate,Trim,Current_Time,Current_Timestamp,NullIf,Coalesce");
    EXPECT_TRUE(p.SupportsMultipleDatabases());
    EXPECT_TRUE(p.SupportsSchemas());
    EXPECT_EQ(p.IsSupportConnectedServer(nullptr, nullptr), 3);
    for (const char *t : {"VARCHAR", "Character Varying", "national character", "nvarchar", "varbinary"})
        EXPECT_FALSE(p.IsSizelessType(QString::fromUtf8(t))) << t;
    // "varchar2" counts as sizeless although "varchar" does not, so matching type names by prefix
    // would fail here.
    for (const char *t : {"int", "date", "numeric", "varchar2"})
        EXPECT_TRUE(p.IsSizelessType(QString::fromUtf8(t))) << t;
    TObject plain;
    EXPECT_TRUE(p.GetPropertiesFormClass(&plain).isEmpty());
    EXPECT_TRUE(p.GetPropertiesFormClass(nullptr).isEmpty());
    // Descendants of a link, a datasource or a union sub-query take its dialog, as the model tells.
    static QStringList chain;
    // The chain is static, so the lambda reads it without a capture and later changes to it take
    // effect without installing the hook again.
    SetGenericModelClassChain([](TObject *) { return chain; });
    const struct
    {
        // In the first row the leading name has no form of its own and the answer comes from the
        // second, so the search has to go on along the chain. A chain with no known name gives an
        // empty form name.
        QStringList Chain;
        const char *Form;
    } forms[] = {{{"TvqMyLink", "TvqLink"}, "TvqLinkPropsForm"},
                 {{"TvqDatasource"}, "TvqDatasourcePropsForm"},
                 {{"TvqUnionSubQuery", "TvqUnionSubQueryBase"}, "TvqQueryPropsForm"},
                 {{"TvqField"}, ""}};
    for (const auto &f : forms) {
        // The object stays the same in each round; only the chain changes, so the answer can come
        // from nothing but the reported names.
        chain = f.Chain;
        EXPECT_EQ(p.GetPropertiesFormClass(&plain).toStdString(), f.Form) << f.Chain.join(u',').toStdString();
    }
    // The hook outlives this test, so it is removed to keep other tests from getting the last
    // chain.
    SetGenericModelClassChain(nullptr);
}

TEST(Sql92Provider, AssignCopiesTheSettingsOfItsKind)
{
    TvqSQL92SyntaxProvider source;
    // Both values differ from those of a new provider, so an Assign that copied nothing would be
    // noticed.
    source.SetIdentCaseSens(icsSensitiveUpperCase);
    source.SetUseInformationSchema(true);
    TvqSQL92SyntaxProvider copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.GetIdentCaseSens(), icsSensitiveUpperCase);
    EXPECT_TRUE(copy.UseInformationSchema());

    TvqUniversalSyntaxProvider other;
    TvqSQL92SyntaxProvider fromOther;
    // Set to true, unlike a new provider, so that a reset during Assign from another kind would
    // show.
    fromOther.SetUseInformationSchema(true);
    fromOther.Assign(&other);
    EXPECT_TRUE(fromOther.UseInformationSchema());
}

TEST(Sql92Provider, RegisteredLastUnderItsShortName)
{
    RegisterSyntaxProviders();
    const QStringList names = SyntaxProviderShortNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last().toStdString(), "sql92");
    std::unique_ptr<TvqBaseSyntaxProvider> p = CreateSyntaxProviderByName(QStringLiteral("sql92"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetDescription().toStdString(), "ANSI SQL92");
    // Registering again must not add a second entry, since each test that needs the providers
    // makes this call itself.
    RegisterSyntaxProviders();
    EXPECT_EQ(SyntaxProviderShortNames().count(QStringLiteral("sql92")), 1);
}

TEST(Sql92Provider, FieldsQueryBindsTheNames)
{
    // Names never stand in the text: schema, table and catalog are bound values.
    const QString plain = TvqSQL92SyntaxProvider::FieldsQuery(QString());
    EXPECT_TRUE(plain.contains(QStringLiteral("from INFORMATION_SCHEMA.COLUMNS c left join (")));
    EXPECT_TRUE(plain.contains(QStringLiteral("where c.TABLE_SCHEMA=:SCHEMA and c.TABLE_NAME=:TABLE order by "
                                              "c.ORDINAL_POSITION")));
    // Without a prefix the query has no :CATALOG parameter, so there are only the schema and the
    // table to bind.
    EXPECT_FALSE(plain.contains(QStringLiteral("TABLE_CATALOG=:CATALOG")));
    // The prefix is a catalog name already quoted, with its inner quote doubled and the dot at its
    // end. It goes into the text unchanged before INFORMATION_SCHEMA, and its presence also adds
    // the :CATALOG condition.
    const QString prefixed = TvqSQL92SyntaxProvider::FieldsQuery(QStringLiteral("\"d\"\"x\"."));
    EXPECT_TRUE(
        prefixed.contains(QStringLiteral("\"d\"\"x\".INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE ccu")));
    EXPECT_TRUE(
        prefixed.contains(QStringLiteral("where c.TABLE_CATALOG=:CATALOG and c.TABLE_SCHEMA=:SCHEMA")));
}
