// One parse context serving several threads at once: every thread parses through the same context and
// keeps its own trees, which register in (and leave) the context's node registry concurrently. Small on
// purpose: it is also run under ThreadSanitizer.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What each thread parses: FROM sources, joins, sub-queries, names that need quoting and names that
// do not, so that nodes of many classes come and go.
const char *const kStatements[] = {
    "SELECT a.x, b.[y z], Count(*) FROM t1 a INNER JOIN t2 b ON a.k = b.k GROUP BY a.x, b.[y z]",
    "SELECT * FROM (SELECT c, e FROM s.u WHERE c > 1) q LEFT JOIN v ON q.c = v.c ORDER BY 1 DESC",
    "SELECT Upper(n) AS [select], Cast(p AS int) FROM w WHERE n LIKE 'a%' AND p BETWEEN 1 AND 9",
    ("SELECT o.k FROM orders o WHERE EXISTS (SELECT 1 FROM items i WHERE i.ok = o.k) UNION "
     "SELECT k FROM archive"),
    "SELECT Case WHEN k IN (1, 2, 3) THEN 'low' ELSE 'high' END, Sum(k) FROM db.sch.tab GROUP BY k",
};
constexpr int kThreads = 4;
constexpr int kRounds = 150;
// Trees a thread keeps alive before it frees its oldest: frees run while other threads register.
constexpr std::size_t kKept = 40;

} // namespace

TEST(SharedContext, FourThreadsParseThroughOneContext)
{
    TvqUniversalSyntaxProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);

    std::vector<QString> expected;
    {
        TSQLBuilderFast builder;
        for (const char *text : kStatements)
            expected.push_back(context.ParseSelectStatement(QString::fromUtf8(text))->GetSQL(&builder));
    }
    const int liveBefore = context.LiveNodeCount();

    // Each thread's last trees outlive it and are freed here, on another thread than the one that made them.
    std::vector<std::deque<std::unique_ptr<TSQLSelectStatement>>> kept(kThreads);
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            TSQLBuilderFast builder;
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t which = static_cast<std::size_t>(round + t) % std::size(kStatements);
                auto tree = context.ParseSelectStatement(QString::fromUtf8(kStatements[which]));
                if (!tree || tree->GetSQL(&builder) != expected[which])
                    ++mismatches[static_cast<std::size_t>(t)];
                // A clone adds nodes of the same context without a parse.
                if (round % 5 == 0)
                    kept[static_cast<std::size_t>(t)].emplace_back(
                        static_cast<TSQLSelectStatement *>(tree->Clone(&context).release()));
                kept[static_cast<std::size_t>(t)].push_back(std::move(tree));
                // A text that does not parse reports its error token on any thread.
                if (round % 7 == 0) {
                    try {
                        context.ParseSelectStatement(QStringLiteral("SELECT a, FROM t"));
                        ++mismatches[static_cast<std::size_t>(t)];
                    } catch (const EvqSQLError &e) {
                        if (e.TokenText() != QLatin1String("FROM"))
                            ++mismatches[static_cast<std::size_t>(t)];
                    }
                }
                while (kept[static_cast<std::size_t>(t)].size() > kKept)
                    kept[static_cast<std::size_t>(t)].pop_front();
            }
        });
    for (std::thread &thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
    TSQLBuilderFast builder;
    for (auto &trees : kept)
        for (auto &tree : trees)
            EXPECT_FALSE(tree->GetSQL(&builder).isEmpty());
    EXPECT_GT(context.LiveNodeCount(), liveBefore);
    kept.clear();
    EXPECT_EQ(context.LiveNodeCount(), liveBefore);
}

// Contexts of one provider made and freed on several threads at once: each takes the scanner and parser
// pairs that freed ones left with the provider, and builds its trees in its own context. The builtin
// spellings table is the provider's, read by every context; a preset of a context shared by the threads
// is made once, whichever thread asks first. Attaching to the provider and leaving it (its events) take
// turns; the parses do not.
TEST(SharedContext, ContextsOnFourThreadsPassTheirParsersOn)
{
    TvqUniversalSyntaxProvider provider;
    TvqBaseSQLContext shared;
    shared.SetSyntaxProvider(&provider);
    std::vector<QString> expected;
    for (const char *text : kStatements)
        expected.push_back(
            shared.ParseSelectStatement(QString::fromUtf8(text))->GetSQL(shared.DefaultSQLBuilder()));

    std::vector<int> mismatches(kThreads, 0);
    std::vector<TSQLBuilder *> presets(kThreads, nullptr);
    std::mutex attaching;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            presets[static_cast<std::size_t>(t)] = shared.ExpandedUnquotedSQLBuilder();
            for (int round = 0; round < kRounds / 5; ++round) {
                TvqBaseSQLContext context;
                {
                    std::lock_guard<std::mutex> guard(attaching);
                    context.SetSyntaxProvider(&provider);
                }
                const std::size_t which = static_cast<std::size_t>(round + t) % std::size(kStatements);
                auto tree = context.ParseSelectStatement(QString::fromUtf8(kStatements[which]));
                if (!tree || tree->Context() != &context ||
                    tree->GetSQL(context.DefaultSQLBuilder()) != expected[which] ||
                    context.BuiltinFunctionSpelling(QStringLiteral("UPPER")) !=
                        shared.BuiltinFunctionSpelling(QStringLiteral("upper")))
                    ++mismatches[static_cast<std::size_t>(t)];
                tree.reset();
                std::lock_guard<std::mutex> guard(attaching);
                context.SetSyntaxProvider(nullptr);
            }
        });
    for (std::thread &thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
        EXPECT_EQ(presets[static_cast<std::size_t>(t)], shared.ExpandedUnquotedSQLBuilder())
            << "thread " << t;
    }
}
