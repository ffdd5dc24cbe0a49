#include "dialects/generic/UNIVERSALGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/UNIVERSALScanner.h"
#include "dialects/generic/UNIVERSALTokens.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true,
                          bool Reuse = true)
{
    UNIVERSALScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(UniversalGrammar().G, scanner, Start, Strict, Filters, Reuse);
}

} // namespace

TEST(UniversalGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("universal_grammar.txt"), UniversalGrammar(),
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(UniversalGrammar, ReservedWordsOfNoProductionNeedQuotes)
{
    // Every keyword of the scanner that no production uses fails where it stands as a column name.
    const QSet<int32_t> used = [] {
        QSet<int32_t> s;
        const TvqGrammar &g = UniversalGrammar().G;
        for (int i = 0; i < g.ElementCount(); ++i)
            if (g.Element(i).Kind == TvqGrammarExpr::Token)
                s.insert(g.Element(i).Value);
        return s;
    }();
    EXPECT_EQ(used.size(), 100 + 11 + 23) << "100 keywords, 11 token classes, 23 operators";
    for (int i = 0; i < universal::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(universal::KeywordText(i));
        if (used.contains(universal::KeywordKind(i)))
            continue;
        const RecognizeResult r =
            Recognize(QStringLiteral("SELECT %1 FROM t").arg(word), UniversalGrammar().SelectStatement, true);
        EXPECT_FALSE(r.Accepted) << word.toStdString();
        const RecognizeResult quoted = Recognize(QStringLiteral("SELECT [%1] FROM t").arg(word),
                                                 UniversalGrammar().SelectStatement, true);
        EXPECT_TRUE(quoted.Accepted) << word.toStdString();
    }
}

TEST(UniversalGrammar, FiltersChangeNothing)
{
    // The lookahead filters only save work: the same texts pass with them switched off.
    const char *texts[] = {"SELECT a.b, COUNT(DISTINCT c) x FROM t JOIN u JOIN v ON u.k = v.k ON t.k = u.k "
                           "WHERE a IN (SELECT b FROM w) AND NOT c LIKE 'x%' GROUP BY a.b ORDER BY 1 DESC",
                           "SELECT * FROM a, b WHERE a.x = (SELECT MAX(y) FROM c) UNION SELECT 1"};
    for (const char *t : texts) {
        for (bool filters : {true, false}) {
            const RecognizeResult r =
                Recognize(QString::fromUtf8(t), UniversalGrammar().SelectStatement, true, filters);
            EXPECT_EQ(r.Paths, 1) << t << (filters ? " with filters" : " without filters");
        }
    }
}

TEST(UniversalGrammar, NoDotFollowsADottedName)
{
    // Dotted names skip a level only when no dot stands where that level's last dot would: exact only
    // while no dot can follow the whole name.
    const UNIVERSALGrammar &g = UniversalGrammar();
    for (TvqRule r : {g.ColumnReference, g.ObjectName})
        EXPECT_FALSE(g.G.FollowOf(r).Contains(universal::kDot)) << g.G.GetRule(r).Name.toStdString();
}

TEST(UniversalGrammar, NestedCallsTakeWorkInProportionToTheirDepth)
{
    // The three shapes that used to double or triple the work at each level: a call, a bracketed call
    // in brackets, and built-in functions; each reading of "name(" runs what is inside only once.
    const UNIVERSALGrammar &g = UniversalGrammar();
    struct Shape
    {
        TvqRule Start;
        QString (*Text)(int);
    } shapes[] = {
        {g.SelectStatement,
         [](int d) {
             return "Select " + QStringLiteral("f(").repeated(d) + "a" + QString(d, u')') + " From t";
         }},
        {g.Expression,
         [](int d) { return QStringLiteral("(f(").repeated(d) + "a" + QStringLiteral("))").repeated(d); }},
        {g.SelectStatement,
         [](int d) {
             QString s = QStringLiteral("Select ");
             for (int i = 0; i < d; ++i)
                 s += QLatin1String(i % 3 == 0 ? "Upper(" : i % 3 == 1 ? "Trim(" : "Lower(");
             return s + "x" + QString(d, u')') + " From t";
         }},
    };
    for (const Shape &shape : shapes) {
        const RecognizeResult d30 = Recognize(shape.Text(30), shape.Start, true);
        const RecognizeResult d60 = Recognize(shape.Text(60), shape.Start, true);
        EXPECT_TRUE(d30.Accepted) << shape.Text(30).toStdString();
        EXPECT_TRUE(d60.Accepted) << shape.Text(60).toStdString();
        EXPECT_EQ(d60.Paths, 1);
        EXPECT_LE(d60.ReusedRuleEntries, d30.ReusedRuleEntries * 21 / 10) << shape.Text(1).toStdString();
        // Without reuse, the same reading at a depth still small enough to wait for.
        const RecognizeResult on = Recognize(shape.Text(6), shape.Start, true);
        const RecognizeResult off = Recognize(shape.Text(6), shape.Start, true, true, false);
        EXPECT_EQ(on.Decisions, off.Decisions) << shape.Text(6).toStdString();
        EXPECT_GT(off.ReusedRuleEntries, 4 * on.ReusedRuleEntries) << shape.Text(6).toStdString();
        // A text that breaks off inside fails where it did.
        QString broken = shape.Text(6);
        broken.insert(broken.indexOf(u')'), u',');
        EXPECT_EQ(Recognize(broken, shape.Start, true).ErrorAt,
                  Recognize(broken, shape.Start, true, true, false).ErrorAt);
    }
}
