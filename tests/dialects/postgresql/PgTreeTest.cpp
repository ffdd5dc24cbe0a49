// PostgreSQL tree building and the provider without a server: tree dumps, regenerated text and its stability,
// the constructs refused at their token, limits and parameter numbers out of range, the sample corpus written
// back stably, big statements parsed again without new memory from the system, and the provider's
// registration and answers.
#include "DialectTestSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "dialects/postgresql/vqPGSQLSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astMemoryMaps.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Fixture
{
    TvqPGSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
    QString Regenerate(const QString &Sql)
    {
        std::unique_ptr<TSQLSelectStatement> s = Context.ParseSelectStatement(Sql);
        return s->GetSQL(Context.DefaultSQLBuilder());
    }
};

} // namespace

TEST(PgTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("pg_regen.txt"), f.Context);
}

TEST(PgTrees, TreeDumps)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("pg_trees.txt"), f.Context);
}

TEST(PgTrees, ConstructsWithoutATreeAndBadOperandsAreRefusedAtTheirToken)
{
    struct Case
    {
        const char *Sql;
        const char *Token;
        int Column;
    };
    const Case cases[] = {
        {"select (a, b, c) overlaps (d, e) from t", "overlaps", 18},
        {"select x from t where a overlaps (c, d)", "overlaps", 25},
        {"select x from t where ((a, b)) overlaps (c, d)", "overlaps", 32},
        {"select limit_test from t limit 99999999999999999999", "99999999999999999999", 32},
        {"select a from t offset 2147483648", "2147483648", 24},
        {"select $0", "0", 9},
        {"select $0 + 1.5 from t", "0", 9},
        {"select $0.5 from t", ".5", 10},
    };
    Fixture f;
    for (const Case &c : cases) {
        try {
            f.Regenerate(QString::fromLatin1(c.Sql));
            ADD_FAILURE() << c.Sql << ": accepted";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toLower().toStdString(), c.Token) << c.Sql;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Sql;
        }
    }
}

TEST(PgTrees, SampleCorpusIsWrittenBackStably)
{
    QFile file(QStringLiteral(LUMORA_PG_SAMPLE_CORPUS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    Fixture f;
    QString statement;
    int built = 0;
    for (const QString &line : lines) {
        if (line.trimmed() != u";") {
            statement += line + QLatin1Char('\n');
            continue;
        }
        QString out;
        try {
            out = f.Regenerate(statement);
        } catch (const EvqSQLError &) {
            statement.clear();
            continue;
        }
        EXPECT_EQ(f.Regenerate(out).toStdString(), out.toStdString()) << statement.toStdString();
        statement.clear();
        ++built;
    }
    EXPECT_GE(built, 18);
}

TEST(PgTrees, ABigStatementParsedAgainOnItsThreadMapsNoNewMemory)
{
    // More nodes of a size than a thread keeps blocks for, and more tokens than a token block holds: the
    // memory for them is mapped from the system, and every page of a fresh mapping faults on its first
    // use. A thread parsing about the same again serves it from what its last parse gave back.
    struct Case
    {
        const char *Start;
        const char *Piece;
        int Pieces;
        const char *End;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE ", "@ @ @ @ @ 2 > @ 2 = ", 400, "1"},
        {"SELECT a FROM t WHERE a IN (0", ", 1", 1500, ")"},
    };
    Fixture f;
    for (const Case &c : cases) {
        QString sql = QLatin1String(c.Start);
        for (int i = 0; i < c.Pieces; ++i)
            sql += QLatin1String(c.Piece);
        sql += QLatin1String(c.End);
        std::size_t mapsAgain = 0;
        // A thread of its own, so that what earlier tests left does not count.
        std::thread parser([&] {
            const QString first = f.Regenerate(sql);
            f.Regenerate(sql);
            const std::size_t before = astSystemMapCount();
            EXPECT_EQ(f.Regenerate(sql).toStdString(), first.toStdString());
            mapsAgain = astSystemMapCount() - before;
        });
        parser.join();
        EXPECT_EQ(mapsAgain, 0u) << c.Start;
    }
}

TEST(PgProvider, RegisteredBetweenSQLiteAndMySQLAndFoundByName)
{
    RegisterSyntaxProviders();
    const QStringList names = SyntaxProviderShortNames();
    const auto pg = names.indexOf(QStringLiteral("pgsql"));
    ASSERT_GE(pg, 0);
    EXPECT_EQ(names.value(pg - 1), QStringLiteral("sqlite"));
    EXPECT_EQ(names.value(pg + 1), QStringLiteral("mysql"));
    std::unique_ptr<TvqBaseSyntaxProvider> byDescription =
        CreateSyntaxProviderByName(QStringLiteral("postgresql"));
    ASSERT_TRUE(byDescription);
    EXPECT_EQ(byDescription->GetDescription(), QStringLiteral("PostgreSQL"));
}

TEST(PgProvider, ComparisonOperatorsReachParsersMadeAfterAChange)
{
    Fixture f;
    QStringList operators;
    f.Provider.GetComparisonOperators(operators);
    EXPECT_EQ(operators.size(), 15);
    EXPECT_EQ(operators.first(), QStringLiteral("="));
    EXPECT_EQ(operators.last(), QStringLiteral("!~*"));
    // "~" starts no operand while it is a comparison operator: "a ~ b" is a comparison.
    EXPECT_EQ(f.Regenerate(QStringLiteral("select a ~ b from t")), QStringLiteral("Select a ~ b From t"));
    TvqPGSQLSyntaxProvider other;
    other.SetComparisonOperators({QStringLiteral("=")});
    f.Provider.Assign(&other);
    f.Provider.GetComparisonOperators(operators);
    EXPECT_EQ(operators, QStringList{QStringLiteral("=")});
}

TEST(PgProvider, AnswersAndLimits)
{
    Fixture f;
    EXPECT_TRUE(f.Provider.SupportsCTE());
    EXPECT_TRUE(f.Provider.SupportsNullsOrdering());
    EXPECT_TRUE(f.Provider.AsKeywordRequiredInExpressionAlias());
    EXPECT_FALSE(f.Provider.IsSizelessType(QStringLiteral("VARCHAR")));
    EXPECT_TRUE(f.Provider.IsSizelessType(QStringLiteral("numeric")));
    std::unique_ptr<TSQLSelectStatement> s =
        f.Context.ParseSelectStatement(QStringLiteral("select a from t limit 10 offset 20"));
    QString offset, count;
    ASSERT_TRUE(f.Provider.GetQueryLimits(s.get(), offset, count));
    EXPECT_EQ(offset, QStringLiteral("20"));
    EXPECT_EQ(count, QStringLiteral("10"));
    std::unique_ptr<TSQLSubSelectStatement> copy =
        f.Provider.TransformQueryLimits(s.get(), QStringLiteral("5"), QString());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSQL(f.Context.DefaultSQLBuilder()), QStringLiteral("Select a From t Offset 5"));
    EXPECT_ANY_THROW(f.Provider.TransformQueryLimits(s.get(), QString(), QStringLiteral("1 or 1=1")));
}
