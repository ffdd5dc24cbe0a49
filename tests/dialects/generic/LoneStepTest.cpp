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
    } catch (const EvqSQLError &) {
        r.TooDeep = true;
    }
    return r;
}

} // namespace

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
