// SetSQL -> GetSQL reproduces each statement of the table, and the text is stable on a fresh builder.
#include "ModelFixture.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace {

class RoundTrip : public ModelFixture
{
};

TEST_F(RoundTrip, TableOfStatements)
{
    const std::vector<TableEntry> Entries = ReadTable(QStringLiteral("roundtrip.txt"));
    // Without a lower bound, a table that yields no entries would skip the loop and pass.
    ASSERT_GE(Entries.size(), 20u);
    for (const TableEntry &E : Entries) {
        SCOPED_TRACE("roundtrip.txt:" + std::to_string(E.Line));
        // Each entry gets its own pair of builders, so nothing left by one statement can colour
        // the next.
        TvqQueryBuilder First;
        First.SetSyntaxProvider(Provider.get());
        First.SetSQL(E.Sql);
        const QString Text = First.GetSQL();
        EXPECT_EQ(Text.toStdString(), E.Expect.toStdString());
        TvqQueryBuilder Second;
        Second.SetSyntaxProvider(Provider.get());
        // The written text is the input here, so the builder must read its own output and write it
        // unchanged.
        Second.SetSQL(Text);
        EXPECT_EQ(Second.GetSQL().toStdString(), Text.toStdString());
    }
}

// Formatting properties rewrite the text in one report; a kept sleeping text survives a new dialect.
TEST_F(RoundTrip, FormattingPropertiesRewriteTheText)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a AS b FROM t AS x"));
    int Updates = 0;
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    Builder->SetQuoteAllIdentifiers(true);
    EXPECT_EQ(Updates, 1);
    EXPECT_TRUE(Builder->QuoteAllIdentifiers());
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select [x].[a] As [b] From [t] As [x]");
    Builder->SetQuoteAllIdentifiers(false);
    // Only the As before a table alias goes; the one before the column alias b has its own setting
    // and stays.
    Builder->SetAsKeywordInObjectAlias(skSkipIfPossible);
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select x.a As b From t x");
    // The edits above may have reported too, so the count restarts before the check that an equal
    // value reports nothing.
    Updates = 0;
    Builder->SetQuoteAllIdentifiers(false);
    EXPECT_EQ(Updates, 0);
    // The handler refers to the local Updates, which ends before the fixture's builder does.
    Builder->OnSQLUpdated = nullptr;

    Builder->SetSQL(QStringLiteral("UPDATE t SET a = 1"));
    std::unique_ptr<TvqBaseSyntaxProvider> Other = CreateSyntaxProviderByName(QStringLiteral("universal"));
    Builder->SetSyntaxProvider(Other.get());
    EXPECT_TRUE(Builder->Sleeping());
    // The statement comes back letter for letter, with none of the keyword rewriting seen in the
    // Select texts above.
    EXPECT_EQ(Builder->GetSQL().toStdString(), "UPDATE t SET a = 1");
    // Other dies with this test body while Builder lives on in the fixture, so the builder returns
    // to the fixture's provider first.
    Builder->SetSyntaxProvider(Provider.get());
}

} // namespace
