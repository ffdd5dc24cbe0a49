// The builder keeps what it loads, in every dialect: the table of statements that it once changed, and
// every statement of the dialects' test corpora, go through a headless builder (SetSQL, then GetSQL) and
// the builder's text must say what the statement said (BuilderChecks), parse, and be stable.
#include "BuilderChecks.h"
#include "CorpusFile.h"
#include "ModelFixture.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QDir>
#include <QFile>
#include <random>

namespace {

std::string Show(const TSqlFuzzFinding &F)
{
    return F.What.toStdString() + "\n  " + ShowEscapes(F.First).toStdString() + "\n  " +
           ShowEscapes(F.Second).toStdString();
}

// keeps.txt: "dialect" (a registered short name), "sql", and the builder's text in "expect", or the
// start of the builder's refusal in "error".
TEST(BuilderKeeps, TableOfStatementsInTheirDialects)
{
    RegisterSyntaxProviders();
    const std::vector<TableEntry> Entries = ReadTable(QStringLiteral("keeps.txt"));
    ASSERT_FALSE(Entries.empty());
    for (const TableEntry &E : Entries) {
        const QString Dialect = E.Value(QStringLiteral("dialect"));
        SCOPED_TRACE("keeps.txt:" + std::to_string(E.Line) + " (" + Dialect.toStdString() + ")");
        std::unique_ptr<TvqBaseSyntaxProvider> Provider = CreateSyntaxProviderByName(Dialect);
        ASSERT_TRUE(Provider) << "unknown dialect";
        TvqQueryBuilder Builder;
        Builder.SetAllowSleepMode(false);
        Builder.SetWorkOffline(true);
        Builder.SetSyntaxProvider(Provider.get());
        const QString Error = E.Value(QStringLiteral("error"));
        if (!Error.isEmpty()) {
            try {
                Builder.SetSQL(E.Sql);
                ADD_FAILURE() << "accepted: " << Builder.GetSQL().toStdString();
            } catch (const Exception &X) {
                EXPECT_TRUE(X.Message().startsWith(Error)) << X.Message().toStdString();
            }
            continue;
        }
        try {
            Builder.SetSQL(E.Sql);
        } catch (const Exception &X) {
            ADD_FAILURE() << "refused: " << X.Message().toStdString();
            continue;
        }
        EXPECT_EQ(Builder.GetSQL().toStdString(), E.Expect.toStdString());
        const TSqlFuzzFinding Finding = CheckBuilderText(Provider.get(), E.Sql);
        EXPECT_FALSE(Finding.Found()) << Show(Finding);
    }
}

// A clause around a condition: the text read, and the text the builder writes, "%1" standing for the
// condition.
struct ClauseAround
{
    const char *Read;
    const char *Written;
};

// Each entry's "condition", in each clause and each dialect, is written by the builder as the dialect's own
// field of the entry or else as "expect" after one trip; a second trip writes the same text again, and the
// builder keeps what was read.
void ExpectFinalFormInOneTrip(const char *File, std::initializer_list<ClauseAround> Clauses,
                              std::initializer_list<const char *> Dialects)
{
    RegisterSyntaxProviders();
    const std::vector<TableEntry> Entries = ReadTable(QString::fromLatin1(File));
    ASSERT_FALSE(Entries.empty());
    for (const char *Dialect : Dialects) {
        std::unique_ptr<TvqBaseSyntaxProvider> Provider =
            CreateSyntaxProviderByName(QString::fromLatin1(Dialect));
        ASSERT_TRUE(Provider) << Dialect;
        for (const TableEntry &E : Entries)
            for (const ClauseAround &Clause : Clauses) {
                const QString Sql =
                    QString::fromLatin1(Clause.Read).arg(E.Value(QStringLiteral("condition")));
                SCOPED_TRACE(std::string(File) + ":" + std::to_string(E.Line) + " (" + Dialect + ") " +
                             Sql.toStdString());
                std::unique_ptr<TvqQueryBuilder> First = NewBuilder(Provider.get());
                First->SetSQL(Sql);
                const QString Once = First->GetSQL();
                const QString Own = E.Value(QString::fromLatin1(Dialect));
                EXPECT_EQ(
                    Once.toStdString(),
                    QString::fromLatin1(Clause.Written).arg(Own.isEmpty() ? E.Expect : Own).toStdString());
                std::unique_ptr<TvqQueryBuilder> Second = NewBuilder(Provider.get());
                Second->SetSQL(Once);
                EXPECT_EQ(Second->GetSQL().toStdString(), Once.toStdString());
                const TSqlFuzzFinding Finding = CheckBuilderText(Provider.get(), Sql);
                EXPECT_FALSE(Finding.Found()) << Show(Finding);
            }
    }
}

// truefalse.txt: a condition compared with TRUE or FALSE, at several levels and mixed with "<>", reaches
// its final form in one trip, in WHERE and in HAVING, in the dialects that read TRUE as a constant.
TEST(BuilderKeeps, ComparisonsWithTrueOrFalseReachTheirFormInOneTrip)
{
    ExpectFinalFormInOneTrip(
        "truefalse.txt",
        {{"select a from t where %1", "Select a From t Where %1"},
         {"select a from t group by a having %1", "Select a From t Group By a Having %1"}},
        {"pgsql", "mysql"});
}

// bracketed.txt: a bracketed list inside a list that drops its brackets, holding a NOT of a list or a double
// NOT, reaches its final form in one trip, in WHERE, in HAVING and in a subquery's WHERE.
TEST(BuilderKeeps, BracketedListsReachTheirFormInOneTrip)
{
    ExpectFinalFormInOneTrip(
        "bracketed.txt",
        {{"select a from t where %1", "Select a From t Where %1"},
         {"select a from t group by a having %1", "Select a From t Group By a Having %1"},
         {"select a from t where a in (select b from u where %1)",
          "Select a From t Where a In (Select b From u Where %1)"}},
        {"pgsql", "mysql", "mssql", "sqlite", "firebird", "oracle"});
}

// Random conditions: AND and OR lists, NOT, brackets, comparisons and IN lists, nested a few levels.
class RandomCondition
{
public:
    explicit RandomCondition(unsigned Seed) : Random(Seed) {}

    QString Make(int Depth)
    {
        if (Depth == 0 || Pick(5) == 0)
            return Bracketed(Leaf(), 5);
        if (Pick(5) < 2)
            return QStringLiteral("not (%1)").arg(Make(Depth));
        const QLatin1String Connective(Pick(2) ? " and " : " or ");
        QStringList Items;
        for (int I = 0, Count = Pick(3) ? 2 : 3; I < Count; ++I) {
            const QString Item = Make(Depth - 1);
            // A list item holding a list is bracketed three times in four, so that lists of either kind
            // hold lists of either kind.
            const bool IsList = Item.contains(QLatin1String(" and ")) || Item.contains(QLatin1String(" or "));
            Items << (IsList && !Item.startsWith(u'(') && Pick(4) > 0 ? u'(' + Item + u')' : Item);
        }
        return Bracketed(Items.join(Connective), 6);
    }

private:
    int Pick(int Count) { return static_cast<int>(Random() % static_cast<unsigned>(Count)); }
    // Text in brackets one time in Odds, else as it is.
    QString Bracketed(const QString &Text, int Odds) { return Pick(Odds) == 0 ? u'(' + Text + u')' : Text; }
    QString Leaf()
    {
        static const char *const Columns[] = {"x", "y", "z", "w"};
        static const char *const Operators[] = {"=", "<>", "<", ">="};
        const QLatin1String Column(Columns[Pick(4)]);
        switch (Pick(4)) {
        case 0:
            return QStringLiteral("%1 in (%2, %3)").arg(Column).arg(Pick(5)).arg(Pick(5));
        case 1:
            return QStringLiteral("%1 not in (%2, %3, %4)")
                .arg(Column)
                .arg(Pick(5))
                .arg(Pick(5))
                .arg(Pick(5));
        default:
            return QStringLiteral("%1 %2 %3").arg(Column, QLatin1String(Operators[Pick(4)])).arg(Pick(5));
        }
    }

    std::mt19937 Random;
};

// A random condition in WHERE, HAVING, a subquery's WHERE or a join condition, in every registered dialect:
// the builder keeps what it read, and its text after one trip is written back unchanged.
TEST(BuilderKeeps, RandomConditionsReachTheirFormInOneTripInEveryDialect)
{
    RegisterSyntaxProviders();
    const char *const Clauses[] = {"select a from t where %1", "select a from t group by a having %1",
                                   "select a from t where a in (select b from u where %1)",
                                   "select t.a from t inner join u on t.a = u.a and (%1)"};
    const int PerDialect = 32;
    int Checked = 0;
    QStringList Found;
    unsigned Seed = 0;
    for (const QString &Dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> Provider = CreateSyntaxProviderByName(Dialect);
        ASSERT_TRUE(Provider) << Dialect.toStdString();
        RandomCondition Maker(++Seed);
        for (int I = 0; I < PerDialect; ++I) {
            const QString Sql = QString::fromLatin1(Clauses[I % std::size(Clauses)]).arg(Maker.Make(4));
            const TSqlFuzzFinding Finding = CheckBuilderText(Provider.get(), Sql);
            ++Checked;
            if (Finding.Found())
                Found << Dialect + QStringLiteral(": ") + QString::fromStdString(Show(Finding));
        }
    }
    EXPECT_GE(Checked, 15 * PerDialect);
    EXPECT_TRUE(Found.isEmpty()) << Found.size() << " of " << Checked << " conditions, such as\n"
                                 << Found.mid(0, 5).join(u'\n').toStdString();
}

// The folder and file prefix of each dialect's corpora.
struct DialectCorpora
{
    const char *Dialect;
    const char *Folder;
    const char *Prefix;
    // bench/corpus/<Bench>.sql: statements separated by lines holding only ";".
    const char *Bench;
};
const DialectCorpora Corpora[] = {
    {"universal", "generic", "universal_", "universal_extra"},
    {"sql92", "generic", "sql92_", "sql92"},
    {"sql2003", "generic", "sql2003_", "sql2003"},
    {"sql89", "generic", "sql89_", "sql89"},
    {"mssql", "mssql", "mssql_", "mssql"},
    {"mysql", "mysql", "mysql_", "mysql"},
    {"pgsql", "postgresql", "pg_", "postgresql"},
    {"sqlite", "sqlite", "sqlite_", "sqlite"},
    {"firebird", "interbase", "fb_", "firebird"},
    {"ib", "interbase", "ib_", "interbase"},
    {"oracle", "oracle", "oracle_", "oracle"},
    {"informix", "informix", "informix_", "informix"},
    {"msaccess", "access", "access_", "msaccess"},
    {"sybase", "sybase", "sybase_", "sybase"},
    {"db2", "db2", "db2_", "db2"},
};

// Work (C, Provider) for every dialect of the table.
template <class F> void ForEachDialect(F &&Work)
{
    RegisterSyntaxProviders();
    for (const DialectCorpora &C : Corpora) {
        std::unique_ptr<TvqBaseSyntaxProvider> Provider =
            CreateSyntaxProviderByName(QString::fromLatin1(C.Dialect));
        ASSERT_TRUE(Provider) << C.Dialect;
        Work(C, Provider.get());
    }
}

TEST(BuilderKeeps, EveryDialectsCorporaKeepTheirMeaningThroughTheBuilder)
{
    int Checked = 0;
    ForEachDialect([&](const DialectCorpora &C, TvqBaseSyntaxProvider *Provider) {
        const QString Dir = QStringLiteral(LUMORA_SOURCE_DIR_FOR_MODEL "/tests/dialects/") +
                            QLatin1String(C.Folder) + QStringLiteral("/data");
        const QStringList Files =
            QDir(Dir).entryList({QLatin1String(C.Prefix) + QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        for (const QString &File : Files)
            for (const CorpusEntry &E : ReadCorpusFrom(Dir, File))
                for (const auto &[Field, Sql] : E.Fields) {
                    if (Field != u"select")
                        continue;
                    const TSqlFuzzFinding Finding = CheckBuilderText(Provider, Sql);
                    ++Checked;
                    EXPECT_FALSE(Finding.Found())
                        << C.Dialect << " " << E.Where.toStdString() << ": " << Show(Finding);
                }
    });
    EXPECT_GT(Checked, 1000);
}

TEST(BuilderKeeps, EveryDialectsBenchStatementsKeepTheirMeaningThroughTheBuilder)
{
    int Checked = 0;
    ForEachDialect([&](const DialectCorpora &C, TvqBaseSyntaxProvider *Provider) {
        QFile File(QStringLiteral(LUMORA_SOURCE_DIR_FOR_MODEL "/bench/corpus/") + QLatin1String(C.Bench) +
                   QStringLiteral(".sql"));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << File.fileName().toStdString();
        QStringList Statement;
        int Number = 1;
        auto Check = [&]() {
            const QString Sql = Statement.join(u'\n');
            Statement.clear();
            if (Sql.trimmed().isEmpty())
                return;
            const TSqlFuzzFinding Finding = CheckBuilderText(Provider, Sql);
            ++Checked;
            EXPECT_FALSE(Finding.Found()) << C.Bench << ".sql #" << Number << ": " << Show(Finding);
        };
        for (QString Line : QString::fromUtf8(File.readAll()).split(u'\n')) {
            if (Line.endsWith(u'\r'))
                Line.chop(1);
            if (Line.trimmed() == u";") {
                Check();
                ++Number;
            } else {
                Statement << Line;
            }
        }
        Check();
    });
    EXPECT_GT(Checked, 300);
}

} // namespace
