// The SQL-89 dialect without a server: scanner tokens, accept/reject with the error token, tree dumps,
// regenerated text and the provider's answers.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/SQL89Grammar.h"
#include "dialects/generic/SQL89Parser.h"
#include "dialects/generic/SQL89Scanner.h"
#include "dialects/generic/SQL89Tokens.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/generic/vqSQL89SyntaxProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order of declaration, so Context goes before the Provider whose
// address it was given. Keep Provider declared first.
struct Fixture
{
    TvqSQL89SyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// Runs the grammar alone over the scanned tokens, with no context and no tree. Filters defaults to
// true for the corpus and keyword checks; FiltersChangeNothing passes false to compare the two
// modes.
RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    SQL89Scanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(Sql89Grammar().G, scanner, Start, Strict, Filters);
}

} // namespace

TEST(Sql89Scanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("sql89_scanner.txt"), [] { return std::make_unique<SQL89Scanner>(); });
}

TEST(Sql89Scanner, KeywordTableKinds)
{
    using namespace sql89;
    ASSERT_EQ(KeywordCount(), 76);
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        // Looking up a row's own text must give that row's kind, so a word listed twice with
        // different kinds fails here. The length is passed explicitly and the text comes from a
        // QString, not from the table's own characters.
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        // Every plain descriptor word sits at its place in the alphabetical list of the 50.
        if (KeywordKind(i) >= kFirstDescriptor && KeywordKind(i) <= kLastDescriptor) {
            // The kind is turned into an index by subtracting kFirstDescriptor: kind
            // kFirstDescriptor + 3 is compared with entry 3. Reordering either the kinds or the
            // word list alone breaks this match.
            EXPECT_EQ(w.toUpper().toStdString(), kDescriptorWords[KeywordKind(i) - kFirstDescriptor]);
        }
    }
    // Words that other dialects may reserve are plain identifiers here, and so is the empty text,
    // looked up with length 0. "join" and "date" matter to the parse error and date literal tests
    // below.
    for (const char *word : {"top", "join", "date", "varchar", "substring", "table-name", ""}) {
        const QString w = QString::fromUtf8(word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), kIdentifier) << word;
    }
    EXPECT_EQ(LookupKeyword(QStringLiteral("~").constData(), 1), kTilde);
    // The Unicode lower case of the whole word is compared: a dotted capital I is no "i".
    const QString dotted = QStringLiteral("\u0130N");
    EXPECT_EQ(LookupKeyword(dotted.constData(), static_cast<int>(dotted.size())), kIdentifier);
}

TEST(Sql89Grammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("sql89_grammar.txt"), Sql89Grammar(),
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(Sql89Grammar, ReservedWordsNeedQuotesAndKeywordNamesDoNot)
{
    // Every keyword is used by some production; only the 57 keyword-names may stand as names.
    using namespace sql89;
    const TvqGrammar &g = Sql89Grammar().G;
    // Collects the value of every Token element in the grammar, so a token kind that no production
    // mentions shows up as a gap in the check that follows.
    QSet<int32_t> used;
    for (int i = 0; i < g.ElementCount(); ++i)
        if (g.Element(i).Kind == TvqGrammarExpr::Token)
            used.insert(g.Element(i).Value);
    // Kind 16 marks the shared productions SQL-89 does not have; no token has it.
    for (int32_t k = 1; k < kNoSym; ++k)
        if (k != kNoToken) {
            // The expected answer is false for 17 alone. Each other kind from 1 up to, but not
            // including, kNoSym must occur in the grammar, with kNoToken left out of the check.
            EXPECT_EQ(used.contains(k), k != 17) << k;
        }
    // Both sources are put in upper case and merged in a set, so a word found in the keyword table
    // and in the descriptor list is tried and counted once. The total of 57 depends on that.
    QSet<QString> words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i)).toUpper();
    for (const char *word : kDescriptorWords)
        words << QString::fromLatin1(word);
    int names = 0;
    for (const QString &word : words) {
        // Parsing the bare word as a Name decides what to expect: the same word after "t." in a
        // full statement must be accepted or rejected alike. In double quotes each word has to be
        // accepted, reserved or not.
        const bool name = Recognize(word, Sql89Grammar().Name, true).Accepted;
        names += name ? 1 : 0;
        EXPECT_EQ(
            Recognize(QStringLiteral("SELECT t.%1 FROM t").arg(word), Sql89Grammar().SelectStatement, true)
                .Accepted,
            name)
            << word.toStdString();
        EXPECT_TRUE(
            Recognize(QStringLiteral("SELECT \"%1\" FROM t").arg(word), Sql89Grammar().SelectStatement, true)
                .Accepted)
            << word.toStdString();
    }
    EXPECT_EQ(names, 57);
}

TEST(Sql89Grammar, FiltersChangeNothing)
{
    const char *texts[] = {
        "SELECT a.b, COUNT(DISTINCT c) x FROM t, u, (SELECT 1) v WHERE t.k = u.k AND a IN "
        "(SELECT b FROM w) AND NOT c LIKE 'x%' GROUP BY a.b ORDER BY 1 DESC",
        "SELECT CAST(a AS DECIMAL(10, 2)), table-name FROM a, b WHERE a.x = (SELECT MAX(y) "
        "FROM c) UNION SELECT 1, {d '2001-01-01'} EXCEPT SELECT ?, :p"};
    for (const char *t : texts)
        for (bool filters : {true, false}) {
            const RecognizeResult r =
                Recognize(QString::fromUtf8(t), Sql89Grammar().SelectStatement, true, filters);
            EXPECT_TRUE(r.Accepted) << t;
            // Acceptance alone would not show an ambiguity. One remaining path means the text has
            // a single reading, and it must stay single when the filters no longer prune
            // alternatives.
            EXPECT_EQ(r.Paths, 1) << t << (filters ? " with filters" : " without filters");
        }
}

TEST(Sql89Grammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    SQL89Scanner scanner;
    scanner.ScanText(LongExpressionStatement());
    // A short text would keep few paths whatever the grammar does, so the test stops here unless
    // the input is long enough for the limit of 8 to mean something.
    ASSERT_GT(scanner.TokenCount(), 4000);
    SQL89Parser parser(&scanner, nullptr);
    bool onePath = false;
    // The call returns the highest number of paths alive at once and reports through onePath
    // whether one was left. Both are checked, since a low peak does not by itself prove a single
    // reading.
    const int peak = PeakLivePaths(parser, Sql89Grammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    EXPECT_LE(peak, 8);
    RecordProperty("PeakLivePaths", peak);
}

TEST(Sql89Trees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("sql89_trees.txt"), f.Context);
}

TEST(Sql89Trees, RegeneratedTextIsStable)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("sql89_regen.txt"), f.Context);
}

TEST(Sql89Trees, ParseErrorsNameTheToken)
{
    Fixture f;
    // Positions count from 1. In the first case JOIN is no keyword, so it reads as an alias of t
    // and the error falls on the next word: "u" at position 22, not JOIN at 17.
    struct Case
    {
        const char *Sql;
        const char *Message;
    } cases[] = {{"SELECT a FROM t JOIN u ON t.k = u.k", "Unexpected token \"u\" at line 1, pos 22"},
                 {"SELECT a FROM t WHERE a = 1 /* open", "Unexpected token \"/*\" at line 1, pos 29"},
                 {"SELECT row-1 FROM t", "Unexpected token \"row-\" at line 1, pos 8"},
                 {"SELECT @p FROM t", "Unexpected token \"@\" at line 1, pos 8"}};
    for (const Case &c : cases) {
        try {
            f.Context.ParseSelectStatement(QString::fromUtf8(c.Sql));
            // A text that parses is recorded as a failure without leaving the loop, so the
            // remaining cases still run.
            ADD_FAILURE() << c.Sql << " parsed";
        } catch (const EvqSQLError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.Message)))
                << c.Sql << ": " << e.what();
        }
    }
}

TEST(Sql89Trees, BangComparisonsAreConditions)
{
    // "!=", "!<" and "!>" are comparisons for the builder as well as for the grammar.
    Fixture f;
    for (const char *text : {"a != b", "a !< b", "a !> b", "a <> b", "a >= b"}) {
        std::unique_ptr<TastNode> node =
            ParseFrom(f.Context, QStringLiteral("condition"), QString::fromUtf8(text));
        ASSERT_TRUE(node) << text;
        auto *item = dynamic_cast<TSQLExpressionItem *>(node.get());
        ASSERT_TRUE(item) << text;
        EXPECT_TRUE(item->IsCondition()) << text;
    }
    // The counterexample: an arithmetic operator must not count as a condition, otherwise an
    // IsCondition that answered true for everything would pass the loop above.
    std::unique_ptr<TastNode> sum =
        ParseFrom(f.Context, QStringLiteral("expression"), QStringLiteral("a + b"));
    ASSERT_TRUE(sum);
    EXPECT_FALSE(static_cast<TSQLExpressionItem *>(sum.get())->IsCondition());
}

TEST(Sql89Provider, AnswersOfANewProvider)
{
    TvqSQL89SyntaxProvider p;
    EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
    EXPECT_EQ(p.GetDescription().toStdString(), "ANSI SQL89");
    EXPECT_FALSE(p.SupportsJoinSyntax());
    EXPECT_FALSE(p.SupportsCrossJoin());
    EXPECT_TRUE(p.SupportsSchemas());
    EXPECT_TRUE(p.SupportsUnions());
    EXPECT_FALSE(p.CanDetectServerVersion());
    EXPECT_FALSE(p.GetDetectServerVersion());
    // Null arguments give the same 3 that the server test expects from this provider on a live
    // connection.
    EXPECT_EQ(p.IsSupportConnectedServer(nullptr, nullptr), 3);
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "\"");
    EXPECT_EQ(p.GetDummySubQuery().toStdString(), "(SELECT NULL)");
    // The condition 0<>0 is false for every row, so the query returns the columns of the source
    // without any data.
    EXPECT_EQ(p.QueryToLoadFieldsTemplate().toStdString(), "select %0:s from %1:s a where 0<>0");
    QStringList list;
    p.GetComparisonOperators(list);
    EXPECT_EQ(list.join(u',').toStdString(), "=,>,>=,<,<=,<>,!=,!<,!>");
    // The same list is passed to each getter in turn without being cleared here, so the exact
    // comparisons also check that a getter replaces the old contents. The last one must leave it
    // empty.
    p.GetUnionOperators(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Union,Union All,Except,Intersect");
    p.GetAggregateFunctions(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Avg,Count,Max,Min,Sum");
    p.GetBuiltinFunctionNames(list);
    EXPECT_TRUE(list.isEmpty());
    for (const char *t : {"VARCHAR", "National Character", "Binary", "char varying", "nvarchar"})
        EXPECT_FALSE(p.IsSizelessType(QString::fromUtf8(t))) << t;
    // Type names outside the sized character and binary ones need no size, and an empty name is
    // answered the same way.
    for (const char *t : {"integer", "decimal", "date", ""})
        EXPECT_TRUE(p.IsSizelessType(QString::fromUtf8(t))) << t;
    EXPECT_THROW(p.TransformQueryLimits(nullptr, nullptr, nullptr), Exception);
}

TEST(Sql89Provider, DateAndTimeLiteralsReadBack)
{
    // DATE, TIME and TIMESTAMP are type names here, not keywords: the literals the provider writes still
    // read back as values of those types.
    Fixture f;
    const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6));
    // Each row pairs a text with the parse method to call on it. The last two rows hold a
    // date-like string cast to a schema-qualified s.date and to CHAR; neither counts as a date
    // literal, so the result is empty.
    const struct
    {
        QString Text;
        QString (TvqBaseSyntaxProvider::*Parse)(const TSQLExpressionItem *) const;
        const char *Value;
    } cases[] = {
        {f.Provider.FormatDateLiteral(stamp.date()), &TvqBaseSyntaxProvider::ParseDateLiteral, "2001-02-03"},
        {f.Provider.FormatTimeLiteral(stamp.time()), &TvqBaseSyntaxProvider::ParseTimeLiteral, "04:05:06"},
        {f.Provider.FormatDateTimeLiteral(stamp), &TvqBaseSyntaxProvider::ParseDateTimeLiteral,
         "2001-02-03 04:05:06"},
        {QStringLiteral("CAST('2001-02-03' AS s.date)"), &TvqBaseSyntaxProvider::ParseDateLiteral, ""},
        {QStringLiteral("CAST('2001-02-03' AS CHAR)"), &TvqBaseSyntaxProvider::ParseDateLiteral, ""}};
    for (const auto &c : cases) {
        std::unique_ptr<TastNode> node = ParseFrom(f.Context, QStringLiteral("expression"), c.Text);
        ASSERT_TRUE(node) << c.Text.toStdString();
        EXPECT_EQ((f.Provider.*c.Parse)(static_cast<TSQLExpressionItem *>(node.get())).toStdString(), c.Value)
            << c.Text.toStdString();
    }
}

TEST(Sql89Provider, PropertiesDialogsOfLinksAndDatasourcesOnly)
{
    TvqSQL89SyntaxProvider p;
    TObject plain;
    EXPECT_TRUE(p.GetPropertiesFormClass(&plain).isEmpty());
    EXPECT_TRUE(p.GetPropertiesFormClass(nullptr).isEmpty());
    // Static, so that the lambda below can read it without a capture while the loop changes its
    // contents between calls.
    static QStringList chain;
    SetGenericModelClassChain([](TObject *) { return chain; });
    const struct
    {
        QStringList Chain;
        // The first chain matches through its second entry, so a class derived from TvqLink gets
        // the link form. Classes with no form of their own give an empty name.
        const char *Form;
    } forms[] = {{{"TvqMyLink", "TvqLink"}, "TvqLinkPropsForm"},
                 {{"TvqDatasource"}, "TvqDatasourcePropsForm"},
                 {{"TvqUnionSubQuery"}, ""},
                 {{"TvqField"}, ""}};
    for (const auto &f : forms) {
        chain = f.Chain;
        EXPECT_EQ(p.GetPropertiesFormClass(&plain).toStdString(), f.Form) << f.Chain.join(u',').toStdString();
    }
    // The hook is set through a free function and outlasts this test's objects, so it is removed
    // before other tests run.
    SetGenericModelClassChain(nullptr);
}

TEST(Sql89Provider, RegisteredBetweenMsSqlAndSql2003)
{
    RegisterSyntaxProviders();
    const QStringList names = SyntaxProviderShortNames();
    const qsizetype at = names.indexOf(QStringLiteral("sql89"));
    // indexOf gives -1 for a missing name and 0 for the first one; either would make the at - 1
    // lookup below invalid, so the test stops here.
    ASSERT_GE(at, 1);
    EXPECT_EQ(names.at(at - 1).toStdString(), "mssql");
    ASSERT_LT(at + 1, names.size());
    EXPECT_EQ(names.at(at + 1).toStdString(), "sql2003");
    std::unique_ptr<TvqBaseSyntaxProvider> p = CreateSyntaxProviderByName(QStringLiteral("sql89"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetDescription().toStdString(), "ANSI SQL89");
    // Registering again must not add a second entry, as other tests in the same process may
    // already have registered the providers.
    RegisterSyntaxProviders();
    EXPECT_EQ(SyntaxProviderShortNames().count(QStringLiteral("sql89")), 1);
}
