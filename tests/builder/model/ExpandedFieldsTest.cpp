// How far the stars of a statement may expand: a text that would make more fields than the builder takes
// is refused like a text that does not parse, in the language in force, and the model stays as it was; the
// refusal blames the stars only where they make the fields. An edit of the design that would make such a
// statement is refused with the same text, a box added before it is made. The wide stars of ordinary
// statements load as they did, and so do sources reading wide tables and CTEs under their names and
// columns named among many fields, however often.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLError.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QFile>
#include <functional>

namespace {

const QString TooWide =
    QStringLiteral("A instrução se expande em campos demais: as tabelas e as listas de seleção "
                   "(\"*\") dela teriam mais de 250000 campos.");
const QString TooManyFields = QStringLiteral(
    "A instrução ocupa campos demais: as tabelas e as listas de seleção dela teriam mais de 250000 campos.");

// Item(0), Item(1), ... Item(N - 1), joined by ", ".
QString List(int N, const std::function<QString(int)> &Item)
{
    QStringList Items;
    for (int I = 0; I < N; ++I)
        Items << Item(I);
    return Items.join(QStringLiteral(", "));
}

QString Columns(int N)
{
    return List(N, [](int I) { return QStringLiteral("a%1").arg(I); });
}

// WITH c0 of ten columns, then c1 ... cN each joining the one before to itself: cN has 10 * 2^N fields.
QString Doubling(int Levels)
{
    QString Text = QStringLiteral("WITH c0 AS (SELECT %1 FROM t)").arg(Columns(10));
    for (int I = 1; I <= Levels; ++I)
        Text += QStringLiteral(", c%1 AS (SELECT * FROM c%2 x, c%2 y)").arg(I).arg(I - 1);
    return Text;
}

// Doubling's 10,240 fields read by a CTE m of that body, which six CTEs read with "*".
QString ReadByStars(const QString &Body)
{
    return Doubling(10) + QStringLiteral(", m AS (%1), ").arg(Body) +
           List(6, [](int I) { return QStringLiteral("r%1 AS (SELECT * FROM m)").arg(I); }) +
           QStringLiteral(" SELECT * FROM r5");
}

class ExpandedFields : public ModelFixture
{
protected:
    ExpandedFields()
    {
        UseDialect(QStringLiteral("mssql"));
        QFile File(QStringLiteral(LUMORA_TEST_SOURCE_DIR "/app/Portugues.lng"));
        if (File.open(QIODevice::ReadOnly)) {
            TvqQBLanguageManager *Manager = GetQBLanguageManager();
            Manager->Select(
                Manager->AddFromString(QStringLiteral("Portugues"), QString::fromUtf8(File.readAll())));
        } else {
            ADD_FAILURE() << "no Portuguese language text";
        }
    }
    ~ExpandedFields() override { GetQBLanguageManager()->Select(-1); }

    TvqSubQuery *CTE(const QString &Name) const
    {
        for (int I = 0; I < Builder->SubQueries().GetCount(); ++I) {
            TvqSubQuery *Query = Builder->SubQueries().GetItem(I);
            if (Query->CTEItem() && Query->CTEItem()->Name && Query->CTEItem()->Name->Text() == Name)
                return Query;
        }
        ADD_FAILURE() << "no CTE " << Name.toStdString();
        return nullptr;
    }
};

TEST_F(ExpandedFields, TextsBeyondTheBoundAreRefusedAsErrorsOfTheText)
{
    const struct
    {
        const char *What;
        QString Sql;
        QString Error;
    } Cases[] = {
        {"a chain of CTEs each joining the one before to itself",
         Doubling(12) + QStringLiteral(" SELECT * FROM c12"), TooWide},
        {"a star over copies of a star over copies",
         QStringLiteral("WITH c0 AS (SELECT %1 FROM t), c1 AS (SELECT * FROM %2) SELECT * FROM %3")
             .arg(Columns(80), List(120, [](int I) { return QStringLiteral("c0 x%1").arg(I); }),
                  List(12, [](int I) { return QStringLiteral("c1 y%1").arg(I); })),
         TooWide},
        {"CTEs each reading a wide one with a star",
         Doubling(10) + QStringLiteral(", ") +
             List(4, [](int I) { return QStringLiteral("d%1 AS (SELECT * FROM c10)").arg(I); }) +
             QStringLiteral(" SELECT * FROM d3"),
         TooWide},
    };
    const QString Kept = QStringLiteral("SELECT a FROM t");
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Builder->OnSQLError = nullptr;
        Builder->SetSQL(Kept);
        const QString Before = Builder->GetSQL();
        try {
            Builder->SetSQL(C.Sql);
            ADD_FAILURE() << "accepted";
        } catch (const EvqSQLError &E) {
            EXPECT_EQ(E.Message().toStdString(), C.Error.toStdString());
            EXPECT_EQ(E.TokenPosition(), -1);
        }
        EXPECT_EQ(Builder->GetSQL().toStdString(), Before.toStdString());

        QStringList Reported;
        Builder->OnSQLError = [&](TvqQueryBuilder *, const QString &S, const QString &Error, const QString &T,
                                  TvqPos) {
            Reported << (S == C.Sql ? QStringLiteral("the text") : S) << Error << T;
        };
        EXPECT_NO_THROW(Builder->SetSQL(C.Sql));
        EXPECT_EQ(Reported.join(u'|').toStdString(), "the text|" + C.Error.toStdString() + "|");
        EXPECT_EQ(Builder->GetSQL().toStdString(), Before.toStdString());
    }
    Builder->OnSQLError = nullptr;
}

TEST_F(ExpandedFields, OrdinaryWideStarsLoad)
{
    const struct
    {
        const char *What;
        QString Sql;
        int Sources;
    } Cases[] = {
        {"342 copies of a CTE of 200 columns",
         QStringLiteral("WITH c0 AS (SELECT %1 FROM t) SELECT * FROM %2")
             .arg(Columns(200), List(342, [](int I) { return QStringLiteral("c0 x%1").arg(I); })),
         342},
        {"a chain of 2,560 fields", Doubling(8) + QStringLiteral(" SELECT * FROM c8"), 1},
        // Each source reads the CTE's fields under its names, sharing them.
        {"a CTE of 1,000 columns read by 300 sources",
         QStringLiteral("WITH c0 AS (SELECT %1 FROM t) SELECT 1 FROM %2")
             .arg(Columns(1000), List(300, [](int I) { return QStringLiteral("c0 x%1").arg(I); })),
         300},
        {"a CTE of 1,000 columns read by 260 scalar subqueries",
         QStringLiteral("WITH c0 AS (SELECT %1 FROM t) SELECT %2 FROM t")
             .arg(Columns(1000),
                  List(260, [](int I) { return QStringLiteral("(SELECT x%1.a%1 FROM c0 x%1)").arg(I); })),
         1},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_NO_THROW(Builder->SetSQL(C.Sql));
        EXPECT_EQ(Datasources().size(), C.Sources);
        EXPECT_TRUE(Builder->GetSQL().startsWith(QStringLiteral("With c0 As")))
            << Builder->GetSQL().left(80).toStdString();
    }
}

// The edit is refused where it is made, with the text of a refused statement; once the posted messages
// are delivered the design is the one before it, its boxes where they stood.
TEST_F(ExpandedFields, AnEditBeyondTheBoundIsRefusedAndUndone)
{
    const struct
    {
        const char *What;
        QString Sql;
        std::function<void(TvqUnionSubQuery *)> Edit; // on the SELECT of CTE m
    } Cases[] = {
        {"a box of the wide CTE added to m", ReadByStars(QStringLiteral("SELECT * FROM c0")),
         [&](TvqUnionSubQuery *M) { M->AddCTEReference(CTE(QStringLiteral("c10"))->CTEItem()); }},
        {"\"*\" ticked in m's box of the wide CTE", ReadByStars(QStringLiteral("SELECT x.a0 FROM c10 x")),
         [&](TvqUnionSubQuery *M) {
             QList<TvqDatasource *> Boxes;
             M->DatasourceGroup()->CollectDatasources(Boxes);
             ASSERT_EQ(Boxes.size(), 1);
             M->SelectList()->AddField(Boxes[0], QString())->EditOutput(true);
         }},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Builder->SetSQL(C.Sql);
        const QString Before = Builder->GetSQL();
        ASSERT_EQ(Datasources().size(), 1);
        TvqDatasource *Box = Datasources()[0];
        Box->SetLeft(310);
        Box->SetTop(170);
        TvqUnionSubQuery *M = CTE(QStringLiteral("m"))->ActiveUnionSubQuery();
        try {
            C.Edit(M);
            ADD_FAILURE() << "made";
        } catch (const EvqSQLError &E) {
            EXPECT_EQ(E.Message().toStdString(), TooWide.toStdString());
            // Refused before a box of the wide CTE was made.
            EXPECT_EQ(Datasources(CTE(QStringLiteral("m"))).size(), 1);
        }
        FlushPosted();
        EXPECT_EQ(Builder->GetSQL().toStdString(), Before.toStdString());
        ASSERT_EQ(Datasources().size(), 1);
        EXPECT_EQ(Datasources()[0]->Left(), 310);
        EXPECT_EQ(Datasources()[0]->Top(), 170);
        EXPECT_EQ(Datasources(CTE(QStringLiteral("m"))).size(), 1);
    }
}

// Each mention of a column of a wide source costs a few steps however wide the source is, and 4 times the
// mentions take about 4 times the steps. Each mention of a column of a chain of 20,480 fields compared the
// other fields of its box with every row, and a thousand mentions were refused as looked up among 40 million
// fields.
TEST_F(ExpandedFields, ColumnsOfAWideSourceAreFoundInConstantSteps)
{
    const auto Steps = [&](int Mentions) {
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(Doubling(11) + QStringLiteral(" SELECT %1 FROM c11 z").arg(List(Mentions, [](int) {
            return QStringLiteral("z.a9");
        })));
        const std::uint64_t After = vqLookupSteps::Count();
        EXPECT_EQ(Builder->GetSQL().count(QStringLiteral("z.a9")), Mentions);
        return After - Before;
    };
    ExpectLinearSteps(Steps, 250);
    const std::uint64_t One = Steps(1);
    const std::uint64_t Many = Steps(1001);
    EXPECT_LE(Many, One + 1000u * 100u) << One << " -> " << Many;
}

// A box finds the row that shows each of its fields by the key of the field's name: each of n fields of a
// CTE shown by a row of its own was looked for by a walk of the rows, n times n steps.
TEST_F(ExpandedFields, ABoxFindsTheRowsOfItsFieldsInLinearSteps)
{
    const auto Steps = [&](int N) {
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(QStringLiteral("WITH c0 AS (SELECT %1 FROM t) SELECT %2 FROM c0 z")
                            .arg(Columns(N), List(N, [](int I) { return QStringLiteral("z.a%1").arg(I); })));
        const std::uint64_t After = vqLookupSteps::Count();
        EXPECT_EQ(Datasources().first()->CheckedFields().size(), N);
        return After - Before;
    };
    ExpectLinearSteps(Steps, 200);
}

// Tables of 10,000 columns: t0 ... t4, tI's named tIc0 ... tIc9999, and u0 ... u25, named c0 ... c9999.
class WideTables : public ExpandedFields
{
protected:
    WideTables()
    {
        TvqMetadataContainer *C = Builder->MetadataContainer();
        // One change of the metadata for all of them.
        TvqUpdateBracket Bracket(C);
        for (int T = 0; T < 5; ++T) {
            auto *Table = AddObject<TvqMetadataTable>(C, QStringLiteral("t%1").arg(T));
            for (int F = 0; F < 10000; ++F)
                Table->Fields()->AddFieldByIdentifier(
                    MakeIdent(Builder->Context(), QStringLiteral("t%1c%2").arg(T).arg(F)).get());
        }
        TvqMetadataFieldsList Same(nullptr, Builder->Context());
        for (int F = 0; F < 10000; ++F)
            Same.AddFieldByIdentifier(MakeIdent(Builder->Context(), QStringLiteral("c%1").arg(F)).get());
        for (int T = 0; T < 26; ++T)
            AddObject<TvqMetadataTable>(C, QStringLiteral("u%1").arg(T))->Fields()->Assign(&Same);
    }
    // The join of t0 ... t4, each to the one before.
    static QString Join()
    {
        QString Text = QStringLiteral("FROM t0");
        for (int T = 1; T < 5; ++T)
            Text += QStringLiteral(" INNER JOIN t%1 ON t%1.t%1c0 = t%2.t%2c0").arg(T).arg(T - 1);
        return Text;
    }
};

// The sources of a table share its fields, and a column is found among them at once: statements that name
// wide tables many times load whole.
TEST_F(WideTables, StatementsNamingWideTablesManyTimesLoad)
{
    const QString Branch = QStringLiteral("SELECT t0.t0c1, t2.t2c2, t4.t4c3 ") + Join();
    const struct
    {
        const char *What;
        QString Sql;
        int Sources;
    } Cases[] = {
        {"a union of branches each joining the tables",
         List(6, [&](int) { return Branch; })
             .replace(QStringLiteral(", SELECT"), QStringLiteral(" UNION ALL SELECT")),
         30},
        {"correlated scalar subqueries over the tables",
         QStringLiteral("SELECT %1 FROM t0")
             .arg(List(30,
                       [](int I) {
                           const int T = 1 + I % 4;
                           return QStringLiteral("(SELECT t%1.t%1c5 FROM t%1 WHERE "
                                                 "t%1.t%1c0 = t0.t0c0)")
                               .arg(T);
                       })),
         1},
        {"the join naming columns without qualifiers",
         QStringLiteral("SELECT %1 ")
                 .arg(List(1500,
                           [](int I) { return QStringLiteral("t%1c%2").arg(I % 5).arg(5000 + I / 5); })) +
             Join(),
         5},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Builder->SetSQL(QStringLiteral("SELECT 1"));
        EXPECT_NO_THROW(Builder->SetSQL(C.Sql));
        EXPECT_EQ(Datasources().size(), C.Sources);
        ASSERT_FALSE(Datasources().isEmpty());
        EXPECT_EQ(Datasources()[0]->FromSource()->Fields()->GetCount(), 10000);
    }
}

// Each table's fields are copied once, with their statistics: a statement naming many wide tables is refused
// for them, and the stars are not blamed.
TEST_F(WideTables, ManyWideTablesAreRefusedWithoutBlamingStars)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    const QString Before = Builder->GetSQL();
    try {
        Builder->SetSQL(QStringLiteral("SELECT 1 FROM %1").arg(List(26, [](int I) {
            return QStringLiteral("u%1").arg(I);
        })));
        ADD_FAILURE() << "accepted";
    } catch (const EvqSQLError &E) {
        EXPECT_EQ(E.Message().toStdString(), TooManyFields.toStdString());
    }
    EXPECT_EQ(Builder->GetSQL().toStdString(), Before.toStdString());
}

} // namespace
