// SetSQL -> GetSQL reproduces each statement of the table, and the text is stable on a fresh builder.
#include "ModelFixture.h"
#include "sqlcore/common/vqEvents.h"

namespace {

class RoundTrip : public ModelFixture
{
};

TEST_F(RoundTrip, TableOfStatements)
{
    const std::vector<TableEntry> Entries = ReadTable(QStringLiteral("roundtrip.txt"));
    ASSERT_GE(Entries.size(), 20u);
    for (const TableEntry &E : Entries) {
        SCOPED_TRACE("roundtrip.txt:" + std::to_string(E.Line));
        TvqQueryBuilder First;
        First.SetSyntaxProvider(Provider.get());
        First.SetSQL(E.Sql);
        const QString Text = First.GetSQL();
        EXPECT_EQ(Text.toStdString(), E.Expect.toStdString());
        TvqQueryBuilder Second;
        Second.SetSyntaxProvider(Provider.get());
        Second.SetSQL(Text);
        EXPECT_EQ(Second.GetSQL().toStdString(), Text.toStdString());
    }
}

} // namespace
