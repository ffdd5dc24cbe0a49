#include "dialects/informix/INFORMIXGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/informix/INFORMIXScanner.h"
#include "dialects/informix/INFORMIXTokens.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    INFORMIXScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(InformixGrammar().G, scanner, Start, Strict, Filters);
}

TvqRule StartOf(const QString &Field)
{
    const INFORMIXGrammar &g = InformixGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.Subquery;
    if (Field == u"object")
        return g.ObjectName;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    return TvqRule{};
}

} // namespace

TEST(INFORMIXGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("informix_grammar.txt"), StartOf,
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(INFORMIXGrammar, FiltersChangeNothing)
{
    // The lookahead filters only prune: every corpus text is accepted or rejected alike without them.
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("informix_grammar.txt"))) {
        const auto &[field, sql] = e.Fields.front();
        const RecognizeResult with = Recognize(sql, StartOf(field), field != u"criterion", true);
        const RecognizeResult without = Recognize(sql, StartOf(field), field != u"criterion", false);
        EXPECT_EQ(with.Accepted, without.Accepted) << e.Where.toStdString();
        EXPECT_EQ(with.ErrorAt.toStdString(), without.ErrorAt.toStdString()) << e.Where.toStdString();
    }
}

TEST(INFORMIXGrammar, OnlyElevenKeywordsAreNames)
{
    // Every keyword but the eleven that may stand as names (and the words that begin a value or a
    // negation) fails as a column name, and is accepted in double quotes.
    const QSet<QString> names = {"avg",   "max",   "min",      "sum",  "count", "extend",
                                 "range", "stdev", "variance", "true", "false"};
    for (int i = 0; i < informix::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(informix::KeywordText(i));
        const RecognizeResult bare = Recognize(QStringLiteral("SELECT x FROM t WHERE %1 + 1 > 2").arg(word),
                                               InformixGrammar().SelectStatement, true);
        EXPECT_EQ(bare.Accepted, names.contains(word) || word == u"rowid" || word == u"null" ||
                                     word == u"current" || word == u"today" || word == u"user" ||
                                     word == u"dbservername" || word == u"sitename" ||
                                     word == u"current_role" || word == u"default_role" || word == u"not")
            << word.toStdString();
        EXPECT_TRUE(Recognize(QStringLiteral("SELECT \"%1\" FROM t").arg(word),
                              InformixGrammar().SelectStatement, true)
                        .Accepted)
            << word.toStdString();
    }
}
