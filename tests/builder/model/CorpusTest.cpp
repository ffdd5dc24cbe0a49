// Every statement of the universal dialect's corpora (and the shared benchmark statements) goes through
// the builder and comes back stable: a fresh builder given the builder's text returns it unchanged.
#include "CorpusFile.h"
#include "ModelFixture.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QFile>

namespace {

class CorpusThroughBuilder : public ModelFixture
{
protected:
    // The builder's text, and whether a fresh builder reproduces it; statements the plain parser
    // refuses are not the builder's concern and are skipped.
    void Check(const QString &Sql, const std::string &Where)
    {
        SCOPED_TRACE(Where + " " + Sql.toStdString());
        try {
            Builder->Context()->ParseSelectStatement(Sql);
        } catch (const Exception &) {
            return;
        }
        ++Checked;
        QString Text;
        {
            TvqQueryBuilder First;
            First.SetAllowSleepMode(false);
            First.SetWorkOffline(true);
            First.SetSyntaxProvider(Provider.get());
            ASSERT_NO_THROW(First.SetSQL(Sql));
            Text = First.GetSQL();
        }
        TvqQueryBuilder Second;
        Second.SetAllowSleepMode(false);
        Second.SetWorkOffline(true);
        Second.SetSyntaxProvider(Provider.get());
        ASSERT_NO_THROW(Second.SetSQL(Text));
        EXPECT_EQ(Second.GetSQL().toStdString(), Text.toStdString());
    }
    int Checked = 0;
};

TEST_F(CorpusThroughBuilder, UniversalCorporaAreStable)
{
    for (const char *File : {"universal_grammar.txt", "universal_regen.txt", "universal_trees.txt"})
        for (const CorpusEntry &E : ReadCorpus(QString::fromLatin1(File)))
            if (E.Has(QStringLiteral("select")))
                Check(E.Value(QStringLiteral("select")), E.Where.toStdString());
    EXPECT_GT(Checked, 60);
}

TEST_F(CorpusThroughBuilder, SharedBenchmarkStatementsAreStable)
{
    const QString Shared = QStringLiteral(LUMORA_SOURCE_DIR_FOR_MODEL "/../shared/bench/generic.sql");
    const QString Extra = QStringLiteral(LUMORA_SOURCE_DIR_FOR_MODEL "/bench/corpus/universal_extra.sql");
    for (const QString &Path : {Shared, Extra}) {
        QFile File(Path);
        if (!File.open(QIODevice::ReadOnly))
            continue;
        const QStringList Parts = QString::fromUtf8(File.readAll()).split(QStringLiteral("\n;"));
        int Index = 0;
        for (const QString &Part : Parts)
            if (!Part.trimmed().isEmpty() && Part.trimmed() != u";")
                Check(Part.trimmed(), Path.toStdString() + "#" + std::to_string(++Index));
    }
    EXPECT_GT(Checked, 0);
}

} // namespace
