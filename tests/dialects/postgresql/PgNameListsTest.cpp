// The PostgreSQL provider's name lists and type answers.
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLNameLists.h"

#include <gtest/gtest.h>

// Long lists are pinned by their size and end entries, short ones by their whole content, so
// adding a name to a long list means changing its count here as well.
TEST(PgNameLists, ListsInTheirOrder)
{
    EXPECT_EQ(PgSQLAsteriskAggregateFunctions(), QStringList{QStringLiteral("Count")});
    const QStringList aggregates = PgSQLAggregateFunctions();
    EXPECT_EQ(aggregates.size(), 12);
    EXPECT_EQ(aggregates.front().toStdString(), "Avg");
    EXPECT_EQ(aggregates.back().toStdString(), "Variance");
    const QStringList others = PgSQLOtherAggregateFunctions();
    EXPECT_EQ(others.size(), 13);
    EXPECT_EQ(others.back().toStdString(), "String_Agg");
    const QStringList builtins = PgSQLBuiltinFunctionNames();
    EXPECT_EQ(builtins.size(), 348);
    EXPECT_EQ(builtins.front().toStdString(), "Abbrev");
    EXPECT_EQ(builtins.back().toStdString(), "XPath_Exists");
    // QStringList::contains minds letter case by default, so the lower-case spelling is part of
    // what is checked.
    EXPECT_TRUE(builtins.contains(QStringLiteral("md5")));
    EXPECT_EQ(PgSQLUnionOperators().join(u',').toStdString(),
              "Union,Union All,Except,Except All,Intersect,Intersect All");
    EXPECT_EQ(PGSQLComparisonOperators::DefaultList().join(u',').toStdString(),
              "=,>,<,>=,<=,<>,!=,~~,~~*,!~~,!~~*,~,~*,!~,!~*");
}

TEST(PgNameLists, SizelessTypes)
{
    // The mixed letter case and the two-word names show that neither case nor a blank in the name
    // changes the answer.
    for (const char *sized :
         {"VARCHAR", "bit VARYING", "Char", "character varying", "varbit", "bit", "character"})
        EXPECT_FALSE(PgSQLIsSizelessType(QString::fromLatin1(sized))) << sized;
    // "varchar2" shows that a name merely starting with a sized type is not taken for it, and an
    // empty name counts as sizeless.
    for (const char *sizeless : {"text", "numeric", "int4", "varchar2", ""})
        EXPECT_TRUE(PgSQLIsSizelessType(QString::fromLatin1(sizeless))) << sizeless;
}
