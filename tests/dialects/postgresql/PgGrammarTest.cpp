// The PostgreSQL grammar: which texts each start symbol accepts and where a rejected text fails; live
// paths on long expressions stay bounded.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "PgTestSupport.h"
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLScanner.h"

#include <gtest/gtest.h>

namespace {

TvqRule PgStartRule(const QString &Field)
{
    const PGSQLGrammar &g = PgSQLGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
    if (Field == u"object")
        return g.DatabaseObject;
    if (Field == u"expression" || Field == u"condition" || Field == u"criterion")
        return g.ExpressionOr;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    return TvqRule();
}

RecognizeResult PgRecognize(const QString &Text, TvqRule Start, bool Strict)
{
    PGSQLScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(PgSQLGrammar().G, scanner, Start, Strict);
}

} // namespace

TEST(PgGrammar, AcceptAndReject)
{
    for (const CorpusEntry &e : PgCorpus("pg_grammar.txt")) {
        const QString field = e.Fields.front().first;
        const TvqRule start = PgStartRule(field);
        ASSERT_TRUE(start.IsValid()) << e.Where.toStdString() << ": unknown start " << field.toStdString();
        const QString sql = e.Fields.front().second;
        const RecognizeResult r = PgRecognize(sql, start, field != u"criterion");
        if (e.Has(QStringLiteral("ok"))) {
            EXPECT_TRUE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString() << " rejected at "
                                    << r.ErrorAt.toStdString();
        } else {
            EXPECT_FALSE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString();
            EXPECT_EQ(r.ErrorAt.toStdString(), e.Value(QStringLiteral("error")).toStdString())
                << e.Where.toStdString() << ": " << sql.toStdString();
        }
    }
}

// Nested brackets and long operator chains keep a bounded number of live paths (each bracket is read
// once, not once per reading it might begin).
TEST(PgGrammar, NestedBracketsStayLinear)
{
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("(");
    text += QStringLiteral("a");
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral(" + 1)");
    const RecognizeResult r = PgRecognize(text, PgSQLGrammar().ExpressionOr, true);
    EXPECT_TRUE(r.Accepted) << r.ErrorAt.toStdString();
    EXPECT_EQ(r.Paths, 1);
}
