// Long chains of binary operators make trees as deep as they are long. Parsing, writing, cloning,
// binding, statistics and freeing such a tree must not grow the stack with the chain: every case runs
// on a thread with a 1 MB stack.
#include "dialects/generic/vqSQL92SyntaxProvider.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderPiped.h"
#include "sqlcore/common/vqSanitizers.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QRegularExpression>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>

namespace {

#if LUMORA_ADDRESS_SANITIZER
// AddressSanitizer frames are several times larger: each of the recognizer's frames per nesting level
// (the lone-path stepper, the general element, the choice and its alternative) carries its redzones.
constexpr std::size_t kStackSize = 8 << 20;
#else
constexpr std::size_t kStackSize = 1 << 20;
#endif

// Runs Body on a thread of its own with a kStackSize stack; rethrows what Body raised.
void RunOnSmallStack(const std::function<void()> &Body)
{
    struct TJob
    {
        const std::function<void()> *Body;
        std::exception_ptr Error;
    } job{&Body, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStackSize);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void *Data) -> void * {
            auto *j = static_cast<TJob *>(Data);
            try {
                (*j->Body)();
            } catch (...) {
                j->Error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(rc, 0);
    pthread_join(thread, nullptr);
    if (job.Error)
        std::rethrow_exception(job.Error);
}

// A parse context on a dialect's provider.
template <class TProvider> struct TDialect
{
    TProvider Provider;
    TvqBaseSQLContext Context;
    TDialect() { Context.SetSyntaxProvider(&Provider); }
};

// "a op1 a op2 a ..." with Terms terms, the operators taken in turn from Operators.
QString Chain(const QStringList &Operators, int Terms, const QString &Separator)
{
    QString text = QStringLiteral("a");
    text.reserve(Terms * (Separator.size() * 2 + 3));
    for (int i = 1; i < Terms; ++i)
        text += Separator + Operators[i % Operators.size()] + Separator + QStringLiteral("a");
    return text;
}

QString OneLine(QString Text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*\r\n\\s*"));
    return Text.replace(breaks, QStringLiteral(" "));
}

constexpr int kTerms = 200000;

} // namespace

TEST(UniversalLongChains, OperatorChainsParseWriteCloneBindAndFree)
{
    const std::vector<QStringList> families = {
        {QStringLiteral("||")},
        {QStringLiteral("+"), QStringLiteral("-")},
        {QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("%")},
    };
    for (const QStringList &operators : families) {
        SCOPED_TRACE(operators.join(QLatin1Char(' ')).toStdString());
        const QString written = QStringLiteral("Select ") + Chain(operators, kTerms, QStringLiteral(" ")) +
                                QStringLiteral(" From t");
        const QString typed =
            QStringLiteral("SELECT ") + Chain(operators, kTerms, QString()) + QStringLiteral(" FROM t");
        RunOnSmallStack([&] {
            RegisterNameBinding();
            TDialect<TvqUniversalSyntaxProvider> dialect;
            TvqBaseSQLContext &context = dialect.Context;
            std::unique_ptr<TSQLSelectStatement> statement = context.ParseSelectStatement(typed);
            ASSERT_TRUE(statement);
            EXPECT_TRUE(statement->GetSQL(context.DefaultSQLBuilder()) == written);
            TSQLBuilderPiped piped;
            EXPECT_TRUE(OneLine(statement->GetSQL(&piped)) == written);

            std::unique_ptr<TSQLSelectStatement> copy = astClone(*statement, &context);
            EXPECT_TRUE(copy->GetSQL(context.DefaultSQLBuilder()) == written);
            copy.reset();

            // Binding and statistics walk every node the same way for every operator: once is enough.
            if (&operators == &families.front()) {
                statement->Fixup(nullptr);
                statement->ResetStatsDeep();
                statement->CalcStats();
            }
            TastNodeList all;
            statement->GetAllChildren(all);
            EXPECT_GT(all.size(), 3 * kTerms);
            statement->UnbindAll(true);
            statement.reset();
        });
    }
}

TEST(UniversalLongChains, ConditionChainsParseWriteCloneAndFree)
{
    // AND and OR make flat lists; a comparison between two long chains, and a chain under NOT.
    const QString sides = Chain({QStringLiteral("+")}, kTerms / 2, QString());
    const std::vector<QString> conditions = {
        Chain({QStringLiteral("AND")}, kTerms / 4, QStringLiteral(" "))
            .replace(QStringLiteral("a"), QStringLiteral("a=1")),
        Chain({QStringLiteral("OR")}, kTerms / 4, QStringLiteral(" "))
            .replace(QStringLiteral("a"), QStringLiteral("a<>1")),
        sides + QStringLiteral(" >= ") + sides,
        QStringLiteral("NOT ") + sides + QStringLiteral(" IN (1, 2)"),
    };
    for (const QString &condition : conditions) {
        RunOnSmallStack([&] {
            RegisterNameBinding();
            TDialect<TvqUniversalSyntaxProvider> dialect;
            TvqBaseSQLContext &context = dialect.Context;
            std::unique_ptr<TSQLSelectStatement> statement =
                context.ParseSelectStatement(QStringLiteral("SELECT a FROM t WHERE ") + condition);
            ASSERT_TRUE(statement);
            const QString text = statement->GetSQL(context.DefaultSQLBuilder());
            TSQLBuilderPiped piped;
            EXPECT_TRUE(OneLine(statement->GetSQL(&piped)) == OneLine(text));
            std::unique_ptr<TSQLSelectStatement> copy = astClone(*statement, &context);
            EXPECT_TRUE(copy->GetSQL(context.DefaultSQLBuilder()) == text);
        });
    }
}

TEST(UniversalLongChains, DeepestNestingTheParserAcceptsFitsASmallStack)
{
    // Brackets, prefix operators, NOT and sub-queries nest through the grammar, which refuses a
    // statement past its nesting limit; the deepest statement it accepts must still be written,
    // copied, bound and freed on a small stack.
    struct Shape
    {
        const char *Open, *Close;
    };
    const Shape shapes[] = {{"(", ")"}, {"- ", ""}, {"~ ", ""}, {"NOT ", ""}, {"(SELECT ", " FROM t)"}};
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.Open);
        auto text = [&](int Depth) {
            QString condition =
                shape.Open == QStringLiteral("NOT ") ? QStringLiteral("a = 1") : QStringLiteral("a");
            QString open, close;
            for (int i = 0; i < Depth; ++i) {
                open += QLatin1String(shape.Open);
                close += QLatin1String(shape.Close);
            }
            if (shape.Open == QStringLiteral("NOT "))
                return QStringLiteral("SELECT a FROM t WHERE ") + open + condition + close;
            return QStringLiteral("SELECT ") + open + condition + close + QStringLiteral(" FROM t");
        };
        RunOnSmallStack([&] {
            RegisterNameBinding();
            TDialect<TvqUniversalSyntaxProvider> dialect;
            TvqBaseSQLContext &context = dialect.Context;
            // The deepest accepted depth, by halving between an accepted and a refused one.
            int accepted = 1, refused = 1 << 13;
            while (refused - accepted > 1) {
                const int depth = (accepted + refused) / 2;
                try {
                    if (context.ParseSelectStatement(text(depth)))
                        accepted = depth;
                    else
                        ADD_FAILURE() << depth << " gave no tree";
                } catch (const EvqSQLError &e) {
                    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The statement is nested too deeply.")))
                        << e.Message().toStdString();
                    refused = depth;
                }
            }
            ASSERT_LT(accepted, (1 << 13) - 1) << shape.Open;
            std::unique_ptr<TSQLSelectStatement> statement = context.ParseSelectStatement(text(accepted));
            const QString written = statement->GetSQL(context.DefaultSQLBuilder());
            TSQLBuilderPiped piped;
            EXPECT_FALSE(statement->GetSQL(&piped).isEmpty());
            std::unique_ptr<TSQLSelectStatement> copy = astClone(*statement, &context);
            EXPECT_TRUE(copy->GetSQL(context.DefaultSQLBuilder()) == written);
            copy.reset();
            statement->Fixup(nullptr);
            statement->ResetStatsDeep();
            statement->CalcStats();
            statement->UnbindAll(true);
        });
    }
}

TEST(UniversalLongChains, TheSQL92DialectBuildsChainsAlike)
{
    const QString written =
        QStringLiteral("Select ") +
        Chain({QStringLiteral("+"), QStringLiteral("||"), QStringLiteral("-")}, kTerms, QStringLiteral(" ")) +
        QStringLiteral(" From t");
    RunOnSmallStack([&] {
        TDialect<TvqSQL92SyntaxProvider> dialect;
        TvqBaseSQLContext &context = dialect.Context;
        std::unique_ptr<TSQLSelectStatement> statement = context.ParseSelectStatement(written);
        ASSERT_TRUE(statement);
        EXPECT_TRUE(statement->GetSQL(context.DefaultSQLBuilder()) == written);
        std::unique_ptr<TSQLSelectStatement> copy = astClone(*statement, &context);
        EXPECT_TRUE(copy->GetSQL(context.DefaultSQLBuilder()) == written);
    });
}
