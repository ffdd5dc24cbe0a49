/*
 * Parses SQL with the universal dialect and checks the trees, mostly by writing them back as text.
 * Where the writer may spell things differently from the input, the written text is parsed and
 * written again, and the two outputs must agree. Other tests look at node types, at the position
 * an error reports and at the hook called while a function call is built. The last ones load the
 * parser with long, deeply nested and concurrent input.
 */
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "fixtures/tree_dump.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Provider is declared before Context because the context is given its address: members are
// destroyed in reverse order, so the provider outlives the context that points to it.
struct Fixture
{
    TvqUniversalSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(UniversalTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("universal_trees.txt"), f.Context);
}

// The tree builder decides whether a plain name token needs quotes without asking the context; its
// answer must be the context's for every identifier of the corpora and a few unusual names.
TEST(UniversalTrees, IdentifiersKnowTheirQuotingAsTheContextDoes)
{
    Fixture f;
    // The extra names sit at the edges of the quoting rule: "ende" and "endx" merely begin with a
    // keyword, "tRUE" is a word in odd case, and three names arrive already quoted in different
    // styles.
    ExpectIdentifiersQuotedAsContext(
        f.Context, {QStringLiteral("universal_trees.txt"), QStringLiteral("universal_regen.txt")},
        {QStringLiteral("a#b"), QStringLiteral("c$d"), QStringLiteral("e@f"), QStringLiteral("ende"),
         QStringLiteral("endx"), QStringLiteral("_z"), QStringLiteral("\u00e9x"), QStringLiteral("x\u00a0y"),
         QStringLiteral("[select]"), QStringLiteral("\"a b\""), QStringLiteral("`d`"),
         QStringLiteral("tRUE")});
}

TEST(UniversalTrees, RegeneratedTextIsStable)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("universal_regen.txt"), f.Context);
}

TEST(UniversalTrees, ParseErrorsNameTheToken)
{
    struct Case
    {
        const char *Sql;
        const char *Token;
        int Line, Column;
    } cases[] = {
        {"SELECT TOP 1 a FROM t", "TOP", 1, 8},
        {"SELECT a\r\nFROM t\r\nGROUP BY a WHERE a > 1", "WHERE", 3, 12},
        {"SELECT a FROM t WHERE", "EOF", 1, 22},
        {"SELECT 'it''s\nlong' x, id FROM t", "id", 2, 10},
        // Empty quoted names would vanish from the written text.
        {"SELECT \"\" FROM t", "\"\"", 1, 8},
        {"SELECT a AS [] FROM t", "[]", 1, 13},
        {"SELECT a FROM ``", "``", 1, 15},
        {"Select [] - [x] From t", "[]", 1, 8},
    };
    Fixture f;
    for (const Case &c : cases) {
        try {
            // The tree is dropped, as only the exception matters. A statement that parses after
            // all is recorded as a failure and the loop goes on to the next case.
            f.Context.ParseSelectStatement(QString::fromUtf8(c.Sql));
            ADD_FAILURE() << c.Sql << " parsed";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toStdString(), c.Token) << c.Sql;
            EXPECT_EQ(e.TokenLine(), c.Line) << c.Sql;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Sql;
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid SELECT statement."))) << c.Sql;
        }
    }
}

TEST(UniversalTrees, LiteralsSpanningLinesComeBackByteForByte)
{
    Fixture f;
    // Between them the two texts put all three line endings, CR LF, LF and CR, inside literals and
    // quoted names of each quoting style.
    for (const char *text : {"SELECT 'a\r\nb' AS \"x\r\ny\" FROM [t\nu]", "SELECT 'a\nb', `c\rd`"}) {
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QString::fromUtf8(text));
        const QString out = s->GetSQL(f.Context.DefaultSQLBuilder());
        for (const char *literal : {"'a\r\nb'", "\"x\r\ny\"", "[t\nu]", "'a\nb'", "`c\rd`"}) {
            // The literals of both texts share one list, so those that do not occur in the current
            // text are passed over.
            if (QString::fromUtf8(text).contains(QString::fromUtf8(literal))) {
                const QString raw = QString::fromUtf8(literal);
                // Drops the first and last character, the delimiters. The writer may choose other
                // quotes for a name, but what stands between them must survive unchanged.
                const QString unquoted = raw.mid(1, raw.size() - 2);
                EXPECT_TRUE(out.contains(unquoted)) << ShowEscapes(out).toStdString() << " lost " << literal;
            }
        }
    }
}

TEST(UniversalTrees, AggregatesFollowTheProviderLists)
{
    // A call is an aggregate only when the provider (or the container) lists its name.
    struct NoSum : TvqUniversalSyntaxProvider
    {
        // Replaces the inherited list instead of adding to it, which is what turns sum into an
        // ordinary function below.
        void GetAggregateFunctions(QStringList &Names) const override
        {
            Names = QStringList{QStringLiteral("Avg"), QStringLiteral("Count")};
        }
    };
    NoSum provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    std::unique_ptr<TSQLExpressionItem> sum = context.ParseExpression(QStringLiteral("sum(a)"));
    EXPECT_TRUE(dynamic_cast<TSQLExpressionFunction *>(sum.get()));
    std::unique_ptr<TSQLExpressionItem> count = context.ParseExpression(QStringLiteral("count(distinct a)"));
    auto *aggregate = dynamic_cast<TSQLExpressionAggregate *>(count.get());
    ASSERT_TRUE(aggregate);
    EXPECT_EQ(aggregate->Quantifier, 1);
    std::unique_ptr<TSQLExpressionItem> star = context.ParseExpression(QStringLiteral("f(*)"));
    // The provider's list does not contain f, so the asterisk alone decides the node type here.
    EXPECT_TRUE(dynamic_cast<TSQLExpressionAggregate *>(star.get()))
        << "name(*) is an aggregate whatever the name";
}

// A call's name hook is given the entry of the aggregate or extra aggregate list that the name matches
// (null for a name only DISTINCT makes an aggregate), and normalizing from it names the aggregate as the
// builder's own normalization does.
TEST(UniversalTrees, CallNameHookGetsTheListedEntry)
{
    struct Lists : TvqUniversalSyntaxProvider
    {
        // Count appears in this list and, spelled COUNT, in the extra one. The first case expects
        // "Count", so this list takes precedence over the extra list.
        void GetAggregateFunctions(QStringList &Names) const override
        {
            Names = QStringList{QStringLiteral("Avg"), QStringLiteral("Count")};
        }
        void GetExtraAggregateFunctions(QStringList &Names) const override
        {
            Names = QStringList{QStringLiteral("Median"), QStringLiteral("COUNT")};
        }
        // A name found only here gives the hook no entry, yet normalizing still picks up its
        // spelling: count_big is written as Count_Big.
        void GetAsteriskAggregateFunctions(QStringList &Names) const override
        {
            Names = QStringList{QStringLiteral("Count_Big")};
        }
    };
    // The last two rows differ only in DISTINCT, which by itself makes foo an aggregate. No list
    // holds foo, so its spelling is kept.
    const struct
    {
        const char *Name;
        bool Distinct;
        bool Aggregate;
        const char *Listed; // the entry's text; null: no entry
        const char *Written;
    } Cases[] = {
        {"count", false, true, "Count", "Count(a)"},
        {"MEDIAN", false, true, "Median", "Median(a)"},
        {"count_big", true, true, nullptr, "Count_Big(Distinct a)"},
        {"foo", true, true, nullptr, "foo(Distinct a)"},
        {"foo", false, false, nullptr, "foo(a)"},
    };
    Lists provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    TSQLBuilder builder;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Builds a new name and argument list on each use, because MakeCallNode takes both over by
        // move and each case builds its call twice.
        auto call = [&](const std::function<void(TSQLQualifiedName &, const TSQLQualifiedName *)> &NameRead) {
            auto name = std::make_unique<TSQLQualifiedName>(&context);
            name->AppendName(QString::fromLatin1(Case.Name), false);
            auto arguments = std::make_unique<TSQLExpressionsList>(&context);
            arguments->Add(context.ParseExpression(QStringLiteral("a")));
            return MakeCallNode(&context, &context, std::move(name), nullptr, Case.Distinct,
                                std::move(arguments), NameRead);
        };
        int calls = 0;
        const TSQLQualifiedName *listed = nullptr;
        std::unique_ptr<TSQLExpressionItem> hooked =
            call([&](TSQLQualifiedName &Name, const TSQLQualifiedName *Listed) {
                ++calls;
                listed = Listed;
                // The hook takes the place of the builder's own normalization, so it has to
                // normalize the name itself; otherwise "count" would be written as it was typed.
                context.NormalizeAggregateName(Name, Listed);
            });
        // The hook runs exactly once for an aggregate. A plain function never reaches it, so
        // listed stays null in the last case.
        EXPECT_EQ(calls, Case.Aggregate ? 1 : 0);
        EXPECT_EQ(dynamic_cast<TSQLExpressionAggregate *>(hooked.get()) != nullptr, Case.Aggregate);
        if (Case.Listed) {
            ASSERT_TRUE(listed);
            // The entry is read after the call has returned, so it must belong to something that
            // outlives the call.
            ASSERT_EQ(listed->GetCount(), 1);
            EXPECT_EQ(listed->GetItem(0)->Text(), QString::fromLatin1(Case.Listed));
        } else {
            EXPECT_FALSE(listed);
        }
        EXPECT_EQ(hooked->GetSQL(&builder), QString::fromLatin1(Case.Written));
        // An empty hook selects the builder's own normalization, which must write the same text as
        // the hooked call above.
        EXPECT_EQ(call({})->GetSQL(&builder), QString::fromLatin1(Case.Written));
    }
}

// Rejection takes two forms. A statement and a FROM object raise an error, even for blanks only,
// while the other four return null, so their callers must test the pointer.
TEST(UniversalTrees, EveryStartSymbolRejectsAnEmptyText)
{
    Fixture f;
    EXPECT_THROW(f.Context.ParseSelectStatement(QString()), EvqSQLError);
    EXPECT_THROW(f.Context.ParseFromObject(QStringLiteral("   ")), EvqSQLError);
    EXPECT_FALSE(f.Context.ParseExpression(QString()));
    EXPECT_FALSE(f.Context.ParseSearchCondition(QString()));
    EXPECT_FALSE(f.Context.ParseSelectItem(QString()));
    EXPECT_FALSE(f.Context.ParseIdentifier(QString()));
}

TEST(UniversalTrees, MegabyteStatementsParse)
{
    // A long IN list and a long chain of joins: loops of the grammar, so neither nesting nor the
    // number of live paths grows with the length.
    QString inList = QStringLiteral("SELECT a FROM t WHERE a IN (0");
    // The loop is bounded by the length of the text, not by a number of items: it adds values
    // until 1048576 characters are reached.
    for (int i = 1; inList.size() < (1 << 20); ++i)
        inList += QStringLiteral(", %1").arg(i);
    inList += u')';
    QString joins = QStringLiteral("SELECT t0.a FROM t0");
    // The first arg fills both places marked %1 and the second fills %2, so i = 1 appends " INNER
    // JOIN t1 ON t1.k = t0.k". Each table is joined to the one before it.
    for (int i = 1; joins.size() < (1 << 20); ++i)
        joins += QStringLiteral(" INNER JOIN t%1 ON t%1.k = t%2.k").arg(i).arg(i - 1);
    Fixture f;
    for (const QString &text : {inList, joins}) {
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(text);
        ASSERT_TRUE(s);
        const QString out = s->GetSQL(f.Context.DefaultSQLBuilder());
        // Compares the output with its own second pass, not with the input, because the writer
        // uses its own spelling of keywords, such as "Select".
        EXPECT_EQ(f.Context.ParseSelectStatement(out)->GetSQL(f.Context.DefaultSQLBuilder()), out);
    }
}

// Time is the real check here: doubling at each of 40 levels means about 10^12 steps, so a return
// of that cost would show as a test that does not finish.
TEST(UniversalTrees, NestedCallsParseDeep)
{
    // Calls nested 40 deep, plain, bracketed and built in: each level used to double the parse time.
    const int depth = 40;
    // The three functions take turns, beginning Upper(Trim(Lower(Upper(. They are spelled as the
    // writer spells them, which lets the output be compared directly with the input.
    QString builtins;
    for (int i = 0; i < depth; ++i)
        builtins += QLatin1String(i % 3 == 0 ? "Upper(" : i % 3 == 1 ? "Trim(" : "Lower(");
    builtins += u'x' + QString(depth, u')');
    const QString calls = QStringLiteral("f(").repeated(depth) + u'a' + QString(depth, u')');
    Fixture f;
    for (const QString &item : {calls, builtins}) {
        const QString text = QStringLiteral("Select %1 From t").arg(item);
        EXPECT_EQ(Regenerate(f.Context, f.Context.ParseSelectStatement(text).get()), text);
    }
    const QString bracketed =
        QStringLiteral("(f(").repeated(depth) + u'a' + QStringLiteral("))").repeated(depth);
    const QString out = Regenerate(f.Context, f.Context.ParseExpression(bracketed).get());
    EXPECT_EQ(Regenerate(f.Context, f.Context.ParseExpression(out).get()), out);
    // A stable text alone could have lost levels on the first pass, so the calls are counted as
    // well.
    EXPECT_EQ(out.count(QStringLiteral("f(")), depth);
}

TEST(UniversalTrees, ThreadsParseSideBySide)
{
    // The grammar, the keyword table and the start states are shared; everything else is per parse.
    const QString text = QStringLiteral(
        "SELECT a.x, COUNT(DISTINCT b.y) n FROM a LEFT JOIN b ON b.k = a.k WHERE a.z IN (1, 2) GROUP BY a.x");
    Fixture reference;
    // Computed before the threads start and only read afterwards, so they can share it without a
    // lock.
    const QString expected =
        reference.Context.ParseSelectStatement(text)->GetSQL(reference.Context.DefaultSQLBuilder());
    std::vector<std::thread> threads;
    // Atomic because the threads may add to it at the same time. They only count differences, and
    // the single expectation is made on the main thread.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread has its own provider and context, used for 200 parses in a row, so reuse
            // of a context is exercised along with concurrency.
            Fixture f;
            for (int i = 0; i < 200; ++i)
                if (f.Context.ParseSelectStatement(text)->GetSQL(f.Context.DefaultSQLBuilder()) != expected)
                    ++mismatches;
        });
    // The threads hold references to local variables, so they must finish before the function
    // ends, and before the count is read.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}
