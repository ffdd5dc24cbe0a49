// A design saved with its layout and reopened: the builder's own text reads back into a design that writes
// the same text, so that the saved layout finds every box again.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"

#include <random>

namespace {

class ReopenedDesign : public ModelFixture
{
protected:
    static QStringList Places(TvqQueryBuilder *B)
    {
        QStringList List;
        for (TvqDatasource *D : EveryDatasource(B))
            List << QStringLiteral("%1@%2,%3 %4x%5")
                        .arg(D->GetNameInQuery())
                        .arg(D->Left())
                        .arg(D->Top())
                        .arg(D->Width())
                        .arg(D->Height());
        return List;
    }
};

// Seeded random designs made through the grid's own edits in every SELECT of the design (union members,
// derived tables, CTEs): a box's field ticked or added again, a row's output, grouping, aggregate, sort,
// criteria, Criteria for, alias, Group By cell or place changed, an expression typed, a derived table
// added from the pane's command (filled on its own tab and linked to a box). The builders write AS and
// the join keywords always, as the application's window has them, while the plain-text component writes
// them as the design holds them (an AS read from the text included). After each edit the design is saved with
// its boxes moved apart and reopened in a builder of its own: the same texts, every box at its place.
TEST_F(ReopenedDesign, RandomGridEditsSavedAndReopenedKeepTheTextAndEveryBoxInPlace)
{
    const char *const Starts[] = {
        "SELECT t.a, t.b FROM t INNER JOIN u ON u.k = t.k UNION ALL SELECT v.a, v.b FROM v",
        "SELECT x.a, u.c FROM (SELECT t.a, t.b FROM t) x INNER JOIN u ON u.k = x.a",
        "WITH q AS (SELECT t.a, t.b FROM t) SELECT q.a, w.c FROM q INNER JOIN w ON w.k = q.b",
        "SELECT t.a FROM t UNION SELECT y.a FROM (SELECT u.a, u.c FROM u) AS y",
    };
    const QStringList Fields = {"a", "b", "c", "h", "k"};
    // The cells typed into, each with the texts tried and its setter, as the grid calls it.
    const struct
    {
        const char *Cell;
        QStringList Texts;
        void (TvqSelectItem::*Set)(const QString &);
    } Cells[] = {
        {"aggregate", {"", "Count", "Sum", "Max", "Count Distinct"}, &TvqSelectItem::SetAggregateText},
        {"sort", {"", "Ascending", "Descending"}, &TvqSelectItem::SetSortTypeText},
        {"sort order", {"1"}, &TvqSelectItem::SetSortOrderText},
        {"alias", {"", "n", "m", "a", "c"}, &TvqSelectItem::SetAliasText},
        {"group by", {"Where", "Group By", "Having", "Count"}, &TvqSelectItem::SetGroupingTypeText},
    };
    const QStringList Criteria = {"", "> 1", "= 2", "Is Null", "Like 'a%'", "<> 3"};
    // Qualified names: a bare name that no box has stays unbound, and reads back bound to a derived table
    // that has gained such a column since.
    const QStringList Typed = {"t.a + 1", "Count(*)", "'x'", "t.b * 2", "Max(t.b)"};
    constexpr int Sequences = 40;
    constexpr int Edits = 12;
    UseDialect(QStringLiteral("sqlite"));
    TvqQueryBuilder Fresh;
    Fresh.SetSyntaxProvider(Provider.get());
    TvqSQLBuilderPlainText Written, Reopened;
    for (TvqQueryBuilder *B : {Builder.get(), &Fresh}) {
        B->SetOuterKeywordInLinks(skPrintAlways);
        B->SetInnerKeywordInLinks(skPrintAlways);
        B->SetAsKeywordInExpressionAlias(skPrintAlways);
        B->SetAsKeywordInObjectAlias(skPrintAlways);
    }
    Written.SetQueryBuilder(Builder.get());
    Reopened.SetQueryBuilder(&Fresh);
    int Failed = 0;
    for (int Seed = 1; Seed <= Sequences && Failed < 3; ++Seed) {
        std::mt19937 Random(static_cast<unsigned>(Seed));
        const auto Pick = [&](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
        const auto Of = [&](const QStringList &List) { return List[Pick(static_cast<int>(List.size()))]; };
        const QString Start = QString::fromLatin1(Starts[Seed % std::size(Starts)]);
        Builder->SetSQL(Start);
        QStringList Done{QStringLiteral("seed %1: %2").arg(Seed).arg(Start)};
        for (int Edit = 0; Edit < Edits; ++Edit) {
            QList<TvqUnionSubQuery *> Blocks;
            for (int I = 0; I < Builder->SubQueries().GetCount(); ++I)
                Blocks << Builder->SubQueries().GetItem(I)->UnionSubQueries();
            ASSERT_FALSE(Blocks.isEmpty());
            const int BlockIndex = Pick(static_cast<int>(Blocks.size()));
            TvqSelectList *List = Blocks[BlockIndex]->SelectList();
            QList<TvqDatasource *> Sources;
            Blocks[BlockIndex]->DatasourceGroup()->CollectDatasources(Sources);
            // A row with an expression, or the trailing empty one when there is none.
            const int RowIndex = Pick(std::max(1, List->GetCount() - 1));
            TvqSelectItem *Row = List->GetItem(RowIndex);
            QString What;
            try {
                switch (Pick(12)) {
                case 0:
                case 1: {
                    if (Sources.isEmpty())
                        break;
                    TvqDatasource *D = Sources[Pick(static_cast<int>(Sources.size()))];
                    const QString Name = Of(Fields);
                    // A click on the field's check box, or a double click that adds a row of its own.
                    const bool Again = Pick(3) == 0;
                    What = QStringLiteral("%1 %2.%3").arg(Again ? "add" : "tick", D->GetNameInQuery(), Name);
                    vqInUpdate(List, [&] {
                        TvqSelectItem *Shown = Again ? nullptr : List->FindField(D, Name);
                        if (Shown && Shown->Output()) {
                            List->RemoveField(D, Name);
                            return;
                        }
                        if (!Shown)
                            Shown = List->AddField(D, Name);
                        Shown->EditOutput(true);
                    });
                    break;
                }
                case 2:
                    What = QStringLiteral("output");
                    Row->EditOutput(!Row->Output());
                    break;
                case 3:
                    What = QStringLiteral("grouping");
                    Row->EditGrouping(!Row->Grouping());
                    break;
                case 4:
                case 5:
                case 6: {
                    const auto &C = Cells[Pick(static_cast<int>(std::size(Cells)))];
                    const QString Text = Of(C.Texts);
                    What = QStringLiteral("%1 %2").arg(QLatin1String(C.Cell), Text);
                    (Row->*C.Set)(Text);
                    break;
                }
                case 7:
                case 8: {
                    const int Column = Pick(3);
                    const QString Text = Of(Criteria);
                    What = QStringLiteral("criteria %1 %2").arg(Column).arg(Text);
                    Row->SetCriterionText(Column, Text);
                    break;
                }
                case 9: {
                    const int Type = Pick(2) + 1;
                    What = QStringLiteral("criteria for %1").arg(Type);
                    Row->EditConditionType(Type);
                    break;
                }
                case 10: {
                    What = QStringLiteral("derived table");
                    TvqDatasource *Other =
                        Sources.isEmpty() ? nullptr : Sources[Pick(static_cast<int>(Sources.size()))];
                    auto *Derived = dynamic_cast<TvqDatasourceQuery *>(Blocks[BlockIndex]->AddDerivedTable());
                    ASSERT_NE(Derived, nullptr);
                    TvqUnionSubQuery *Inner = Derived->SubQuery()->ActiveUnionSubQuery();
                    TvqDatasource *Table =
                        Inner->AddFromObjectExpression(QStringLiteral("t"), QPoint(), QString());
                    Inner->SelectList()->AddField(Table, Of(Fields))->EditOutput(true);
                    const QString Name = Inner->SelectList()->GetItem(0)->ResultName();
                    if (Other) {
                        const QString Field = Of(Fields);
                        What += QStringLiteral(" of t.%1 linked to %2.%3")
                                    .arg(Name, Other->GetNameInQuery(), Field);
                        Blocks[BlockIndex]->CreateLink(Derived, Name, Other, Field);
                    }
                    break;
                }
                default:
                    if (Pick(2) == 0) {
                        What = QStringLiteral("typed ") + Of(Typed);
                        List->GetItem(List->GetCount() - 1)->EditExpressionText(What.mid(6));
                    } else {
                        What = QStringLiteral("moved up");
                        List->Move(RowIndex, std::max(0, RowIndex - 1));
                    }
                    break;
                }
            } catch (const Exception &E) {
                // The grid shows the refusal; the design stays as it was.
                What += QStringLiteral(" (refused: %1)").arg(E.Message());
            }
            FlushPosted();
            const QString Text = Builder->GetSQL();
            Done << QStringLiteral("%1 on row %2 of SELECT %3: %4")
                        .arg(What)
                        .arg(RowIndex)
                        .arg(BlockIndex)
                        .arg(Text);
            int I = 0;
            for (TvqDatasource *D : EveryDatasource(Builder.get())) {
                D->SetLeft(15 + 110 * I);
                D->SetTop(25 + 45 * I);
                D->SetWidth(130 + I);
                D->SetHeight(95 + I);
                ++I;
            }
            const QString Saved = Builder->SaveLayoutToXML();
            Fresh.LoadLayoutFromXML(Saved);
            FlushPosted();
            QString Problem;
            if (!Fresh.LayoutXMLError().isEmpty())
                Problem = QStringLiteral("does not reopen: ") + Fresh.LayoutXMLError();
            else if (Fresh.GetSQL() != Text)
                Problem = QStringLiteral("reopens as ") + Fresh.GetSQL();
            else if (Reopened.GetSQL() != Written.GetSQL())
                Problem = QStringLiteral("written as %1, reopened writes %2")
                              .arg(Written.GetSQL(), Reopened.GetSQL());
            else if (Places(&Fresh) != Places(Builder.get()))
                Problem = QStringLiteral("reopens with the boxes at %1, saved at %2")
                              .arg(Places(&Fresh).join(u' '), Places(Builder.get()).join(u' '));
            if (!Problem.isEmpty()) {
                ++Failed;
                ADD_FAILURE() << Done.join(u'\n').toStdString() << "\n" << Problem.toStdString();
                break;
            }
        }
    }
}

} // namespace
