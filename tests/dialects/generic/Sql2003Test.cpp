// The SQL:2003 dialect without a server: scanner tokens, the keyword table, accept/reject with the
// error token.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/SQL2003Grammar.h"
#include "dialects/generic/SQL2003Parser.h"
#include "dialects/generic/SQL2003Scanner.h"
#include "dialects/generic/SQL2003Tokens.h"
#include "dialects/generic/vqSQL2003SyntaxProvider.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict)
{
    SQL2003Scanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(Sql2003Grammar().G, scanner, Start, Strict, true);
}

} // namespace

TEST(Sql2003Scanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("sql2003_scanner.txt"),
                        [] { return std::make_unique<SQL2003Scanner>(); });
}

TEST(Sql2003Scanner, KeywordTableKinds)
{
    using namespace sql2003;
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"abs", 11},          {"end", 98},
                 {"escape", 100},      {"year", 298},
                 {"asc", 304},         {"zone", 326},
                 {"SELECT", kwSELECT}, {"~", kTilde},
                 {"top", kIdentifier}, {"end-exec", kIdentifier},
                 {"", kIdentifier}};
    for (const Case &c : cases) {
        const QString w = QString::fromUtf8(c.Word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), c.Kind) << c.Word;
    }
    ASSERT_EQ(KeywordCount(), 299);
    QSet<int32_t> kinds;
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        EXPECT_NE(KeywordKind(i), kEndExec);
        kinds.insert(KeywordKind(i));
    }
    EXPECT_EQ(kinds.size(), KeywordCount());
    // The Unicode lower case of the whole word is compared: a dotted capital I is no "i".
    const QString dotted = QStringLiteral("\u0130N");
    EXPECT_EQ(LookupKeyword(dotted.constData(), static_cast<int>(dotted.size())), kIdentifier);
}

TEST(Sql2003Grammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("sql2003_grammar.txt"), Sql2003Grammar(),
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(Sql2003Grammar, RandomTextsEndCleanly)
{
    // Texts stitched from keywords, names, literals, broken tokens and symbols at random (a fixed seed):
    // each is recognised from every entry, strict and in criterion mode, without an exception, and a
    // rejected one names the token where it fails.
    const QStringList pieces = {
        "SELECT", "FROM", "WHERE", "(",    ")",   ",",        "a",   "b.c",      "1",       "'s'",  "=",
        "<>",     "AND",  "OR",    "NOT",  "IN",  "JOIN",     "ON",  "WITH",     "AS",      "CASE", "WHEN",
        "THEN",   "END",  "CAST",  "ROW",  "REF", "INTERVAL", "DAY", "TO",       "SECOND",  "BY",   "ORDER",
        "NULLS",  "LAST", "UNION", "ALL",  "*",   ".*",       "-",   "||",       ":p",      "?",    "n'x'",
        "u&'y'",  "u&",   "x'1F'", "/* c", "!",   "|",        ";",   "OVERLAPS", "EXTRACT", "K",    "CLOB"};
    quint32 seed = 2003;
    const auto next = [&seed](int Bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(Bound));
    };
    const SQL2003Grammar &g = Sql2003Grammar();
    for (int n = 0; n < 300; ++n) {
        QStringList words;
        const int length = 1 + next(24);
        for (int i = 0; i < length; ++i)
            words << pieces[next(static_cast<int>(pieces.size()))];
        const QString text = words.join(u' ');
        for (bool strict : {true, false})
            for (TvqRule start : {g.SelectStatement, g.Subquery, g.ObjectName, g.Expression, g.SelectItem,
                                  g.SearchCondition, g.TableReference, g.Name}) {
                const RecognizeResult r = Recognize(text, start, strict);
                EXPECT_TRUE(r.Accepted || !r.ErrorAt.isNull()) << text.toStdString();
            }
    }
}

TEST(Sql2003Grammar, NoPredicateTailFollowsABooleanPrimary)
{
    // A boolean-primary reads its operand once and then takes a predicate's tail where one follows. That
    // picks the same reading as trying the operand alone first only while no token that opens a tail
    // may come after a whole boolean-primary.
    const SQL2003Grammar &g = Sql2003Grammar();
    const TvqTokenKindSet follow = g.G.FollowOf(g.BooleanPrimary);
    const std::vector<int32_t> tail = g.G.FirstOf(g.PredicateTail).Kinds();
    ASSERT_FALSE(tail.empty());
    for (int32_t kind : tail)
        EXPECT_FALSE(follow.Contains(kind)) << kind;
}

TEST(Sql2003Grammar, NestedBracketsStayOnePath)
{
    // Every bracket level could be read as a whole condition or as the operand of a predicate; only one
    // reading survives each closing bracket, so the work stays linear.
    const QString text = QString(50, QChar('(')) + QStringLiteral("- ~ a + 1") + QString(50, QChar(')'));
    const RecognizeResult r = Recognize(text, Sql2003Grammar().Expression, true);
    EXPECT_TRUE(r.Accepted);
    EXPECT_EQ(r.Paths, 1);
    // Deeper than the engine allows: a syntax error, not a crash.
    const QString deep = QString(1000, QChar('(')) + QStringLiteral("a") + QString(1000, QChar(')'));
    EXPECT_THROW(Recognize(deep, Sql2003Grammar().Expression, true), EvqSQLError);
}

TEST(Sql2003Grammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators, nested brackets and predicates: the live paths stay few.
    SQL2003Scanner scanner;
    scanner.ScanText(LongExpressionStatement());
    ASSERT_GT(scanner.TokenCount(), 4000);
    SQL2003Parser parser(&scanner, nullptr);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, Sql2003Grammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    EXPECT_LE(peak, 8);
    RecordProperty("PeakLivePaths", peak);
}

namespace {

struct TreeFixture
{
    TvqSQL2003SyntaxProvider Provider;
    TvqBaseSQLContext Context;
    TreeFixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(Sql2003Trees, TreesOfTheCorpus)
{
    TreeFixture f;
    ExpectTreeCorpus(QStringLiteral("sql2003_trees.txt"), f.Context);
}

TEST(Sql2003Trees, RegeneratedTextIsStable)
{
    TreeFixture f;
    ExpectRegeneratedCorpus(QStringLiteral("sql2003_regen.txt"), f.Context);
}

TEST(Sql2003Trees, AnUnclosedCommentIsRefusedAtItsToken)
{
    TreeFixture f;
    try {
        f.Context.ParseSelectStatement(QStringLiteral("SELECT a FROM t WHERE a = 1 /* open"));
        ADD_FAILURE() << "parsed";
    } catch (const EvqSQLError &e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).contains(QStringLiteral("Unexpected token \"/*\" at line 1, pos 29")))
            << e.what();
    }
}

// Truth-value words keep their quotes in any letter case; a word of their length but another text, or
// theirs with more, is a plain name like any other.
TEST(Sql2003Provider, PlainNamesAreNoTruthValues)
{
    TvqSQL2003SyntaxProvider p;
    const struct
    {
        QString Text;
        bool Acceptable;
    } cases[] = {
        {QStringLiteral("true"), false},   {QStringLiteral("TrUe"), false},
        {QStringLiteral("FALSE"), false},  {QStringLiteral("Unknown"), false},
        {QStringLiteral("tree"), true},    {QStringLiteral("truth"), true},
        {QStringLiteral("falsE_"), true},  {QStringLiteral("Unknowns"), true},
        {QStringLiteral("xalse"), true},   {QStringLiteral("unknowx"), true},
        {QStringLiteral("\"true"), false}, {QStringLiteral("[tru"), false},
        {QStringLiteral("`false"), false}, {QString(), true},
        {QStringLiteral("t"), true},       {QStringLiteral("\u00fcnknown"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.IsIdentifierAcceptable(c.Text), c.Acceptable) << c.Text.toStdString();
}

TEST(Sql2003Provider, Answers)
{
    TvqSQL2003SyntaxProvider p;
    EXPECT_EQ(p.GetDescription().toStdString(), "ANSI SQL2003");
    EXPECT_FALSE(p.UseInformationSchema());
    EXPECT_TRUE(p.AllowsConditionsAsValues());
    EXPECT_TRUE(p.SupportsNullsOrdering());
    QStringList names;
    p.GetBuiltinFunctionNames(names);
    ASSERT_EQ(names.size(), 31);
    EXPECT_EQ(names.first().toStdString(), "Position");
    EXPECT_EQ(names.last().toStdString(), "Set");
    QStringList unions;
    p.GetUnionOperators(unions);
    EXPECT_EQ(unions.join(QLatin1Char(',')).toStdString(), "Union,Union All,Except,Intersect");
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("National Character")));
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("varchar2")));

    TvqSQL2003SyntaxProvider source;
    source.SetUseInformationSchema(true);
    TvqSQL2003SyntaxProvider copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.UseInformationSchema());
    TvqSQL92SyntaxProvider other;
    other.SetUseInformationSchema(true);
    TvqSQL2003SyntaxProvider fromOther;
    fromOther.Assign(&other);
    EXPECT_FALSE(fromOther.UseInformationSchema());
}

TEST(Sql2003Provider, FieldsQueryOverTheCurrentViewsKeepsTheCatalogCondition)
{
    const QString q = TvqSQL2003SyntaxProvider::FieldsQuery(QString(), true);
    EXPECT_TRUE(q.contains(QStringLiteral("from INFORMATION_SCHEMA.COLUMNS c left join (")));
    EXPECT_TRUE(q.contains(QStringLiteral("where c.TABLE_CATALOG=:CATALOG and c.TABLE_SCHEMA=:SCHEMA")));
    EXPECT_FALSE(q.contains(QStringLiteral("'")) && q.contains(QStringLiteral("TABLE_NAME='")));
}

namespace {

// The identifiers of the expression Text as the context reads it: "<name>|<case sensitive>|<valid
// unquoted>", comma separated.
std::string QuotedNamesOf(TvqBaseSQLContext &Context, const QString &Text)
{
    std::unique_ptr<TastNode> node = ParseFrom(Context, QStringLiteral("expression"), Text);
    if (!node)
        return "<null>";
    TastNodeList all{node.get()};
    node->GetAllChildren(all);
    QStringList names;
    for (TastNodeBase *n : all)
        if (auto *id = dynamic_cast<TastTokenIdentifier *>(n))
            names << QStringLiteral("%1|%2|%3")
                         .arg(id->Text())
                         .arg(id->CaseSensitive())
                         .arg(id->ValidUnquoted());
    return names.join(u',').toStdString();
}

} // namespace

// A quoted name read again answers for the dialect reading it now: SQL-92 reads "true" bare as a name,
// SQL:2003 as a truth value. The same texts in turn through one context whose dialect changes between
// reads, and through a second context of the other dialect in between.
TEST(Sql2003Trees, QuotedNamesAnswerForTheDialectReadingThem)
{
    TvqSQL92SyntaxProvider sql92;
    TvqSQL2003SyntaxProvider sql2003;
    TvqBaseSQLContext context;
    TvqBaseSQLContext other;
    const struct
    {
        TvqBaseSyntaxProvider *Provider;
        TvqBaseSyntaxProvider *Other;
        const char *Expected;
    } rounds[] = {
        {&sql92, &sql2003, "true|1|1,a\"b|1|0,t1|1|1"},
        {&sql2003, &sql92, "true|1|0,a\"b|1|0,t1|1|1"},
        {&sql2003, &sql2003, "true|1|0,a\"b|1|0,t1|1|1"},
        {&sql92, &sql2003, "true|1|1,a\"b|1|0,t1|1|1"},
    };
    const QString text = QStringLiteral("\"true\" || \"a\"\"b\" || \"t1\"");
    for (const auto &r : rounds) {
        context.SetSyntaxProvider(r.Provider);
        other.SetSyntaxProvider(r.Other);
        for (int read = 0; read < 2; ++read) {
            EXPECT_EQ(QuotedNamesOf(context, text), r.Expected) << r.Provider->GetDescription().toStdString();
            // The other dialect's answers for the same texts do not stand for this context's.
            EXPECT_EQ(QuotedNamesOf(other, text),
                      r.Other == &sql92 ? "true|1|1,a\"b|1|0,t1|1|1" : "true|1|0,a\"b|1|0,t1|1|1");
        }
    }
}
