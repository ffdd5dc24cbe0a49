#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Text
{
    QString Field;
    QString Sql;
    QString Where;
};

// Every select, expression, condition, criterion and from entry of the tests' data files, and every
// statement of the bench corpora (read as selects).
std::vector<Text> AllTexts()
{
    std::vector<Text> texts;
    const QString root = QStringLiteral(LUMORA_SOURCE_ROOT);
    QStringList files;
    QDirIterator data(root + QStringLiteral("/tests"), {QStringLiteral("*.txt")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (data.hasNext()) {
        const QString file = data.next();
        if (file.contains(QStringLiteral("/data/")))
            files << file;
    }
    files.sort();
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList problems;
        for (const CorpusEntry &e : ParseCorpus(QString::fromUtf8(f.readAll()), file, problems))
            for (const auto &[field, value] : e.Fields)
                if (field == u"select" || field == u"expression" || field == u"condition" ||
                    field == u"criterion" || field == u"from")
                    texts.push_back({field, value, e.Where});
    }
    QDirIterator bench(root + QStringLiteral("/bench/corpus"), {QStringLiteral("*.sql")}, QDir::Files);
    while (bench.hasNext()) {
        const QString file = bench.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int number = 0;
        for (const QString &statement : QString::fromUtf8(f.readAll()).split(QStringLiteral("\n;\n")))
            if (!statement.trimmed().isEmpty())
                texts.push_back(
                    {QStringLiteral("select"), statement, file + u'#' + QString::number(++number)});
    }
    return texts;
}

struct Reading
{
    RecognizeResult Result;
    bool TooDeep = false;
    // The nesting error's token.
    int TooDeepLine = -1;
    int TooDeepColumn = -1;
};

Reading Read(TvqGrammarParser &Parser, TvqBaseScanner &Scanner, const Text &T, bool Stepper)
{
    const TvqStartRules &rules = Parser.Rules();
    const TvqRule start = T.Field == u"select"       ? rules.SelectStatement
                          : T.Field == u"expression" ? rules.Expression
                          : T.Field == u"from"       ? rules.FromObject
                                                     : rules.SearchCondition;
    Parser.StrictConditions = T.Field != u"criterion";
    Parser.LoneStepper = Stepper;
    Parser.ResetStatistics();
    // Each reading starts afresh, as a parse does (the furthest token of the last one would stay).
    Parser.ResetFurthest();
    Scanner.ScanText(T.Sql);
    Reading r;
    try {
        r.Result = RecognizeWith(Parser, Scanner, start);
    } catch (const EvqSQLError &e) {
        r.TooDeep = true;
        r.TooDeepLine = e.TokenLine();
        r.TooDeepColumn = e.TokenColumn();
    }
    return r;
}

// Whether the readings of a text with the stepper and without it agree: reading, error token, nesting
// error and work in reused rules; else what differs, for the failure's message.
std::string Differs(const Reading &On, const Reading &Off)
{
    if (On.TooDeep == Off.TooDeep && On.TooDeepLine == Off.TooDeepLine &&
        On.TooDeepColumn == Off.TooDeepColumn && On.Result.Accepted == Off.Result.Accepted &&
        On.Result.Decisions == Off.Result.Decisions && On.Result.ErrorAt == Off.Result.ErrorAt &&
        On.Result.Paths == Off.Result.Paths && On.Result.ReusedRuleEntries == Off.Result.ReusedRuleEntries)
        return {};
    const auto describe = [](const Reading &R) {
        return (R.TooDeep ? "too deep at column " + std::to_string(R.TooDeepColumn) + " " : std::string()) +
               (R.Result.Accepted ? "read" : "error at " + R.Result.ErrorAt.toStdString()) + ", " +
               std::to_string(R.Result.Decisions.size()) + " decisions, " +
               std::to_string(R.Result.ReusedRuleEntries) + " reused entries";
    };
    return "\n stepping: " + describe(On) + "\n not stepping: " + describe(Off);
}

} // namespace

// An operand (a name, a qualified name, a literal, a call, a bracketed name) before every kind of token
// that may follow it, and the same texts broken right after the operand, in every dialect: the stepper
// goes down the expression rules for the operand's kind and the kind after it and takes their ends at
// once, so its readings and error tokens must be those of the plain walk. Each also nested in brackets
// up to one past a lowered nesting limit: the nesting error names the same token either way.
TEST(LoneStepper, OperandsBeforeEveryFollowerReadAlike)
{
    RegisterSyntaxProviders();
    const char *const operands[] = {"a", "t.a", "1", "'x'", "f(a)", "(a)", "current_date", "case"};
    // %1 is the operand.
    const char *const shapes[] = {
        "SELECT %1, b FROM t",
        "SELECT %1 FROM t",
        "SELECT %1 b FROM t",
        "SELECT %1 AS b FROM t",
        "SELECT %1 + b FROM t",
        "SELECT %1 * b FROM t",
        "SELECT %1 || b FROM t",
        "SELECT a FROM t WHERE %1 = 1",
        "SELECT a FROM t WHERE %1 < b",
        "SELECT a FROM t WHERE %1 IN (1)",
        "SELECT a FROM t WHERE %1 IS NULL",
        "SELECT f(%1) FROM t",
        "SELECT f(%1, b) FROM t",
        "SELECT %1(b) FROM t",
        "SELECT %1.b FROM t",
        "SELECT a FROM t ORDER BY %1",
        "SELECT a FROM t GROUP BY %1 HAVING %1 > 1",
        "SELECT a FROM t WHERE b = %1 AND c = 1",
        "SELECT CASE WHEN %1 THEN 1 END FROM t",
        "SELECT a FROM t WHERE %1 BETWEEN 1 AND 2",
    };
    // The text cut right after the operand, and followed by a token nothing lets follow there.
    const char *const broken[] = {"SELECT %1", "SELECT %1 )", "SELECT a FROM t WHERE %1 ) = 1",
                                  "SELECT f(%1 FROM t", "SELECT %1 , FROM t"};
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        ASSERT_NE(made.Parser, nullptr) << dialect.toStdString();
        TvqGrammarParser &parser = *made.Parser;
        const auto check = [&](const QString &Sql) {
            const Text t{QStringLiteral("select"), Sql, QStringLiteral("table")};
            const std::string differs =
                Differs(Read(parser, *made.Scanner, t, true), Read(parser, *made.Scanner, t, false));
            EXPECT_EQ(differs, "") << dialect.toStdString() << ": " << Sql.toStdString();
        };
        int read = 0;
        for (const char *operand : operands) {
            for (const char *shape : shapes) {
                const QString sql = QString::fromLatin1(shape).arg(QLatin1String(operand));
                check(sql);
                read +=
                    Read(parser, *made.Scanner, {QStringLiteral("select"), sql, {}}, true).Result.Accepted;
            }
            for (const char *shape : broken)
                check(QString::fromLatin1(shape).arg(QLatin1String(operand)));
        }
        // Most of them read in every dialect (the table tests more than error paths).
        EXPECT_GT(read, 60) << dialect.toStdString();
        // Up to one past the limit: the limit lies between 2 and 40 brackets for every shape.
        const int limit = parser.MaxNestingDepth;
        parser.MaxNestingDepth = 48;
        int refused = 0;
        for (const char *shape :
             {"SELECT %1, b FROM t", "SELECT a FROM t WHERE %1 = 1", "SELECT f(%1) FROM t"})
            for (int n = 1; n <= 40; ++n) {
                const QString operand = QString(n, u'(') + QStringLiteral("a") + QString(n, u')');
                const QString sql = QString::fromLatin1(shape).arg(operand);
                check(sql);
                refused += Read(parser, *made.Scanner, {QStringLiteral("select"), sql, {}}, true).TooDeep;
            }
        parser.MaxNestingDepth = limit;
        EXPECT_GT(refused, 0) << dialect.toStdString() << ": no text passed the lowered limit";
        EXPECT_LT(refused, 120) << dialect.toStdString() << ": every text passed the lowered limit";
    }
}

// The lone-path stepper only saves work: in every dialect, every text of the tests and bench corpora
// gets the same reading (every decision), error token, nesting error and work in reused rules with it
// and without it.
TEST(LoneStepper, ChangesNoReadingNorErrorInAnyDialect)
{
    RegisterSyntaxProviders();
    const std::vector<Text> texts = AllTexts();
    ASSERT_GT(texts.size(), 3000u);
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        ASSERT_NE(made.Parser, nullptr) << dialect.toStdString();
        int failures = 0;
        for (const Text &t : texts) {
            const Reading on = Read(*made.Parser, *made.Scanner, t, true);
            const Reading off = Read(*made.Parser, *made.Scanner, t, false);
            const bool same = on.TooDeep == off.TooDeep && on.Result.Accepted == off.Result.Accepted &&
                              on.Result.Decisions == off.Result.Decisions &&
                              on.Result.ErrorAt == off.Result.ErrorAt &&
                              on.Result.Paths == off.Result.Paths &&
                              on.Result.ReusedRuleEntries == off.Result.ReusedRuleEntries;
            if (!same && ++failures <= 5)
                ADD_FAILURE() << dialect.toStdString() << ", " << t.Where.toStdString() << " ("
                              << t.Field.toStdString() << "): " << t.Sql.left(200).toStdString()
                              << "\n stepping: " << (on.TooDeep ? "too deep" : "")
                              << (on.Result.Accepted ? "read"
                                                     : " error at " + on.Result.ErrorAt.toStdString())
                              << ", " << on.Result.Decisions.size() << " decisions, "
                              << on.Result.ReusedRuleEntries << " reused entries"
                              << "\n not stepping: " << (off.TooDeep ? "too deep" : "")
                              << (off.Result.Accepted ? "read"
                                                      : " error at " + off.Result.ErrorAt.toStdString())
                              << ", " << off.Result.Decisions.size() << " decisions, "
                              << off.Result.ReusedRuleEntries << " reused entries";
        }
        EXPECT_EQ(failures, 0) << dialect.toStdString();
    }
}
