// Row-limit checks both InterBase-family providers run: what GetQueryLimits reads from statements, and
// what TransformQueryLimits writes, leaving the statement given unchanged and refusing what is no whole
// count.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// Table-driven checks of a provider's row limits, shared as templates over the provider type. Each
// case is parsed through the caller's context, which must already be bound to the same dialect,
// then read or rewritten by the provider and compared as text. Both checks end with input that
// holds for any dialect: a null statement and, for rewrites, limits that must be refused.
struct RowLimitRead
{
    const char *Sql;
    bool Found;
    const char *Offset;
    const char *Count;
};

// An empty Offset or Count means that this limit is not given; Out is the whole statement expected
// afterwards.
struct RowLimitRewrite
{
    const char *Sql;
    const char *Offset;
    const char *Count;
    const char *Out;
};

inline QString RowLimitText(TastNode &Node)
{
    return Node.GetSQL(Node.Context()->DefaultSQLBuilder());
}

template <class Provider>
void ExpectRowLimitReads(TvqBaseSQLContext &Context, const Provider &P,
                         std::initializer_list<RowLimitRead> Cases)
{
    for (const RowLimitRead &c : Cases) {
        std::unique_ptr<TSQLSelectStatement> s = Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
        // Both start as "x", so a provider that leaves them untouched when it finds no limit fails
        // against the expected empty strings.
        QString offset = QStringLiteral("x"), count = QStringLiteral("x");
        EXPECT_EQ(P.GetQueryLimits(s.get(), offset, count), c.Found) << c.Sql;
        EXPECT_EQ(offset.toStdString(), c.Offset) << c.Sql;
        EXPECT_EQ(count.toStdString(), c.Count) << c.Sql;
    }
    QString offset, count;
    EXPECT_FALSE(P.GetQueryLimits(nullptr, offset, count));
}

// Each rewrite's text, which reads back unchanged; then the refusals of a signed, non-numeric, too large
// or expression count and of an offset without a count.
template <class Provider>
void ExpectRowLimitRewrites(TvqBaseSQLContext &Context, Provider &P,
                            std::initializer_list<RowLimitRewrite> Cases)
{
    for (const RowLimitRewrite &c : Cases) {
        std::unique_ptr<TSQLSelectStatement> s = Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
        // Taken before the call, to show afterwards that the rewrite worked on a copy and left the
        // given statement alone.
        const QString before = RowLimitText(*s);
        std::unique_ptr<TSQLSubSelectStatement> out =
            P.TransformQueryLimits(s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(out) << c.Sql;
        const QString text = RowLimitText(*out);
        EXPECT_EQ(text.toStdString(), c.Out) << c.Sql;
        EXPECT_EQ(RowLimitText(*s), before) << c.Sql;
        // Parsing the output and writing it again must give the same text, which shows that the
        // new clause is valid in the dialect.
        std::unique_ptr<TSQLSelectStatement> again = Context.ParseSelectStatement(text);
        EXPECT_EQ(RowLimitText(*again), text) << c.Sql;
    }
    std::unique_ptr<TSQLSelectStatement> s = Context.ParseSelectStatement(QStringLiteral("select a from t"));
    // The twenty-digit count exceeds even an unsigned 64-bit integer, whose largest value is
    // 18446744073709551615. "1 or 1=1" would change the statement if it were pasted in as text.
    for (const auto &[offset, count] : std::initializer_list<std::pair<const char *, const char *>>{
             {"", "1 or 1=1"}, {"", "-1"}, {"x", "1"}, {"", "99999999999999999999"}, {"5", ""}}) {
        EXPECT_THROW(P.TransformQueryLimits(s.get(), QString::fromLatin1(offset), QString::fromLatin1(count)),
                     Exception)
            << offset << "/" << count;
    }
    // A null statement gives a null result rather than an exception, even with a valid count.
    EXPECT_EQ(P.TransformQueryLimits(nullptr, QString(), QStringLiteral("1")), nullptr);
}
