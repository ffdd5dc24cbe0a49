// How far the stars of a statement may expand: a text whose sources and select lists would hold more
// fields than the builder takes, or whose column names would be looked for among too many, is refused like
// a text that does not parse, in the language in force, and the model stays as it was; an edit of the
// design that would make such a statement is refused with the same text and undone. The wide stars of
// ordinary statements load as they did.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QFile>
#include <functional>

namespace {

const QString TooWide =
    QStringLiteral("A instrução se expande em campos demais: as tabelas e as listas de seleção "
                   "(\"*\") dela teriam mais de 250000 campos.");
const QString TooManyLookups = QStringLiteral(
    "A instrução cita colunas demais de tabelas largas: encontrá-las percorreria mais de 40000000 "
    "campos.");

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
        {"columns named among the fields of a wide CTE",
         Doubling(10) + QStringLiteral(" SELECT %1 FROM c10 x")
                            .arg(List(2000, [](int I) { return QStringLiteral("x.b%1").arg(I); })),
         TooManyLookups},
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
        }
        FlushPosted();
        EXPECT_EQ(Builder->GetSQL().toStdString(), Before.toStdString());
        ASSERT_EQ(Datasources().size(), 1);
        EXPECT_EQ(Datasources()[0]->Left(), 310);
        EXPECT_EQ(Datasources()[0]->Top(), 170);
        EXPECT_EQ(Datasources(CTE(QStringLiteral("m"))).size(), 1);
    }
}

} // namespace
