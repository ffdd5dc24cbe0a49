// The MySQL grammar and tree building without a server: accept/reject with the error token, tree dumps
// and regenerated text, as data files.
#include "dialects/mysql/MYSQLGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/mysql/MYSQLScanner.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqMYSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// The start rule a corpus field names (as the generic tests name them).
TvqRule StartOf(const QString &Field)
{
    const MYSQLGrammar &g = MySQLGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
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
    return TvqRule();
}

} // namespace

TEST(MySQLGrammar, AcceptsAndRejectsTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("mysql_grammar.txt"))) {
        const QString field = e.Fields.front().first;
        const TvqRule start = StartOf(field);
        ASSERT_TRUE(start.IsValid()) << e.Where.toStdString() << ": unknown start " << field.toStdString();
        const QString sql = e.Fields.front().second;
        for (bool ansi : {false, true}) {
            if (ansi != e.Has(QStringLiteral("ansi")))
                continue;
            std::unique_ptr<TvqBaseScanner> scanner;
            if (ansi)
                scanner = std::make_unique<MYSQLANSIScanner>();
            else
                scanner = std::make_unique<MYSQLScanner>();
            scanner->ScanText(sql);
            const RecognizeResult r =
                RecognizeTokens(MySQLGrammar().G, *scanner, start, field != u"criterion");
            if (e.Has(QStringLiteral("ok"))) {
                EXPECT_TRUE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString()
                                        << " rejected at " << r.ErrorAt.toStdString();
            } else {
                EXPECT_FALSE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString();
                EXPECT_EQ(r.ErrorAt.toStdString(), e.Value(QStringLiteral("error")).toStdString())
                    << e.Where.toStdString() << ": " << sql.toStdString();
            }
        }
    }
}

TEST(MySQLTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("mysql_trees.txt"), f.Context);
}

TEST(MySQLTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("mysql_regen.txt"), f.Context);
}
