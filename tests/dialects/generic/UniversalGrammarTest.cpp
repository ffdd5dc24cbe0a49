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

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    UNIVERSALScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(UniversalGrammar().G, scanner, Start, Strict, Filters);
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
