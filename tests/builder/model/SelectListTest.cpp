// The column grid's cells without the widget: scripts of cell edits (row, column, text) on a loaded
// statement, in the universal dialect or the one named, give the expected SQL; loading select items, GROUP BY
// and ORDER BY into rows and building them back gives the same text.
#include "ModelFixture.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUserMessageParams.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <functional>
#include <utility>

namespace {

class SelectList : public ModelFixture
{
protected:
    TvqSelectList *List() const { return Builder->RootQuery()->GetFirstUnionSubQuery()->SelectList(); }
    // "row | column | text": the row index, or "new" for the trailing empty row.
    void Edit(const QString &Line)
    {
        const QStringList Parts = Line.split(u'|');
        ASSERT_EQ(Parts.size(), 3) << Line.toStdString();
        const QString RowText = Parts[0].trimmed();
        const QString Column = Parts[1].trimmed();
        const QString Text = Parts[2].startsWith(u' ') ? Parts[2].mid(1) : Parts[2];
        TvqSelectItem *Row = RowText == QStringLiteral("new") ? List()->GetItem(List()->GetCount() - 1)
                                                              : List()->GetItem(RowText.toInt());
        ASSERT_TRUE(Row);
        if (Column == QStringLiteral("expression")) {
            const bool WasEmpty = !Row->Expression();
            Row->SetExpressionText(Text);
            if (WasEmpty && Row->CanOutput())
                Row->SetOutput(true);
        } else if (Column == QStringLiteral("alias")) {
            Row->SetAliasText(Text);
        } else if (Column == QStringLiteral("output")) {
            Row->SetOutput(Text.trimmed() == QStringLiteral("1"));
        } else if (Column == QStringLiteral("sort")) {
            Row->SetSortTypeText(Text);
        } else if (Column == QStringLiteral("order")) {
            Row->SetSortOrderText(Text);
        } else if (Column == QStringLiteral("group")) {
            Row->SetGrouping(Text.trimmed() == QStringLiteral("1"));
        } else if (Column.startsWith(QStringLiteral("criteria"))) {
            Row->SetCriterionText(Column.mid(8).toInt(), Text);
        } else if (Column == QStringLiteral("grouping")) {
            Row->EditGrouping(Text.trimmed() == QStringLiteral("1"));
        } else if (Column == QStringLiteral("groupby")) {
            Row->SetGroupingTypeText(Text);
        } else if (Column == QStringLiteral("show")) {
            Row->EditOutput(Text.trimmed() == QStringLiteral("1"));
        } else if (Column == QStringLiteral("typed")) {
            Row->EditExpressionText(Text);
        } else if (Column == QStringLiteral("aggregate")) {
            Row->SetAggregateText(Text);
        } else if (Column == QStringLiteral("type")) {
            Row->SetConditionType(Text.trimmed().toInt());
        } else if (Column == QStringLiteral("move")) {
            List()->Move(List()->IndexOf(Row), Text.trimmed().toInt());
        } else {
            FAIL() << "unknown column " << Column.toStdString();
        }
    }
};

TEST_F(SelectList, EditScripts)
{
    const std::vector<TableEntry> Entries = ReadTable(QStringLiteral("selectlist.txt"));
    ASSERT_GE(Entries.size(), 20u);
    for (const TableEntry &E : Entries) {
        SCOPED_TRACE("selectlist.txt:" + std::to_string(E.Line));
        const QString DialectName = E.Value(QStringLiteral("dialect"));
        std::unique_ptr<TvqBaseSyntaxProvider> Dialect =
            DialectName.isEmpty() ? nullptr : CreateSyntaxProviderByName(DialectName);
        Builder->SetSyntaxProvider(Dialect ? Dialect.get() : Provider.get());
        // An equal text would be taken as no change and keep the last entry's edits.
        Builder->ClearQuery();
        Builder->SetSQL(E.Sql);
        QStringList Messages;
        Builder->OnUserMessage = [&](TvqQueryBuilder *, TvqUserMessageParams *Params) {
            EXPECT_FALSE(Params->MessageText.isEmpty());
            Messages.append(QString::number(Params->MessageID));
        };
        Builder->SelectListOptions()->SetResolveColumnNamingConflictsAutomatically(
            E.Value(QStringLiteral("resolve")) == QStringLiteral("1"));
        for (const auto &[Field, Value] : E.Fields)
            if (Field == QStringLiteral("edit"))
                Edit(Value);
        EXPECT_EQ(Sql(), E.Expect.toStdString());
        EXPECT_EQ(Messages.join(u' ').toStdString(), E.Value(QStringLiteral("messages")).toStdString());
        Builder->OnUserMessage = nullptr;
        const QString Cell = E.Value(QStringLiteral("cell"));
        if (!Cell.isEmpty()) {
            const QStringList Parts = Cell.split(u'|');
            EXPECT_EQ(List()->GetItem(Parts[0].toInt())->GetCriterionText(Parts[1].toInt()).toStdString(),
                      Parts[2].trimmed().toStdString());
        }
        // The grid always ends with exactly one empty row.
        ASSERT_GE(List()->GetCount(), 1);
        EXPECT_FALSE(List()->GetItem(List()->GetCount() - 1)->Expression());
        if (List()->GetCount() >= 2) {
            EXPECT_TRUE(List()->GetItem(List()->GetCount() - 2)->Expression());
        }
        Builder->SetSyntaxProvider(Provider.get());
    }
}

TEST_F(SelectList, RowsOfALoadedStatement)
{
    Builder->SetSQL(QStringLiteral("SELECT a, b AS c FROM t GROUP BY a, b, z ORDER BY c DESC, e"));
    ASSERT_EQ(List()->GetCount(), 5);
    TvqSelectItem *C = List()->GetItem(1);
    EXPECT_EQ(C->GetAliasText().toStdString(), "c");
    EXPECT_EQ(C->GetSortTypeText().toStdString(), "Descending");
    EXPECT_EQ(C->GetSortOrderText().toStdString(), "1");
    TvqSelectItem *D = List()->GetItem(2);
    EXPECT_EQ(D->GetExpressionText().toStdString(), "z");
    EXPECT_FALSE(D->Output());
    EXPECT_TRUE(D->Grouping());
    EXPECT_EQ(D->ConditionType(), 2);
    // A sort on an expression of no row adds a hidden row for values, so later criteria reach WHERE.
    TvqSelectItem *E = List()->GetItem(3);
    EXPECT_EQ(E->GetExpressionText().toStdString(), "e");
    EXPECT_EQ(E->ConditionType(), 1);
    EXPECT_EQ(E->GetSortOrderText().toStdString(), "2");
    EXPECT_FALSE(List()->GetItem(4)->Expression());

    Builder->SetSQL(QStringLiteral("SELECT * FROM t"));
    EXPECT_EQ(List()->GetCount(), 1);
    Builder->SetSQL(QStringLiteral("SELECT *, a FROM t"));
    EXPECT_EQ(List()->GetCount(), 3);
}

// Loading an item of ORDER BY, GROUP BY or WHERE looks for the row of its expression (by result name
// too for ORDER BY): the texts the context's presets write for that grow with the items, not with
// items times rows. Nodes written are counted at N and 4N items, where every item misses every row.
TEST_F(SelectList, LoadingLongClausesWritesEachRowOnce)
{
    struct TCase
    {
        const char *Clause;
        const char *Item;
        const char *Separator;
    };
    const TCase Cases[] = {
        {"ORDER BY", "d%1 DESC", ", "},
        {"GROUP BY", "d%1", ", "},
        {"WHERE", "d%1 LIKE 'x%'", " OR "},
        {"WHERE", "d%1 = 1", " AND "},
        {"WHERE", "d%1 IN (SELECT x FROM u)", " OR "},
    };
    const auto Text = [](const TCase &Case, int N) {
        QStringList Columns, Items;
        for (int I = 0; I < N; ++I) {
            Columns << QStringLiteral("c%1").arg(I);
            Items << QString::fromLatin1(Case.Item).arg(I);
        }
        return QStringLiteral("SELECT %1 FROM t %2 %3")
            .arg(Columns.join(QStringLiteral(", ")), QLatin1String(Case.Clause),
                 Items.join(QLatin1String(Case.Separator)));
    };
    TvqBaseSQLContext *Ctx = Builder->Context();
    TSQLBuilder *Presets[] = {Ctx->ExpandedSQLBuilder(), Ctx->UnquotedSQLBuilder()};
    long Written = 0;
    for (TSQLBuilder *Preset : Presets)
        Preset->OnBeginBuildSQLForNode = [&](TObject *, TastNode *) { ++Written; };
    const auto Load = [&](const QString &Text) {
        Written = 0;
        Builder->SetSQL(Text);
        return Written;
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Text(Case, 1).toStdString());
        const long Small = Load(Text(Case, 30));
        const long Large = Load(Text(Case, 120));
        EXPECT_GT(Small, 0);
        // Linear is 4 times; looking at every row for every item made it about 16.
        EXPECT_LE(Large, 5 * Small);
    }
    for (TSQLBuilder *Preset : Presets)
        Preset->OnBeginBuildSQLForNode = nullptr;
}

// A condition that is a whole subquery (EXISTS, NOT EXISTS) becomes a row of its own at every level of a
// nesting; so does a correlated scalar subquery in the select list, and each level's WHERE looks for the
// row of its column. Looking for a row of the same text writes the texts only as far as the ones they
// could equal. Nodes written are counted at N and 4N levels: linear is 4 times, writing each level's
// whole subquery made it about 16.
TEST_F(SelectList, LoadingNestedSubqueryConditionsWritesEachLevelOnce)
{
    const auto Condition = [](const char *Operator) {
        return [Operator](int Depth) {
            QString T = QStringLiteral("SELECT 1 FROM t WHERE a = 1");
            for (int D = 0; D < Depth; ++D)
                T = QStringLiteral("SELECT 1 FROM t WHERE %1 (%2)").arg(QLatin1String(Operator), T);
            return T;
        };
    };
    const auto Correlated = [](int Depth) {
        QString T = QStringLiteral("b");
        for (int D = Depth; D >= 1; --D)
            T = QStringLiteral("(SELECT %1 FROM t t%2 WHERE t%2.b = t0.b)").arg(T).arg(D);
        return QStringLiteral("SELECT %1 FROM t t0").arg(T);
    };
    const std::pair<const char *, std::function<QString(int)>> Cases[] = {
        {"EXISTS", Condition("EXISTS")},
        {"NOT EXISTS", Condition("NOT EXISTS")},
        {"correlated in the select list", Correlated},
    };
    TSQLBuilder *Expanded = Builder->Context()->ExpandedSQLBuilder();
    long Written = 0;
    Expanded->OnBeginBuildSQLForNode = [&](TObject *, TastNode *) { ++Written; };
    const auto Load = [&](const QString &Text) {
        Written = 0;
        Builder->SetSQL(Text);
        return Written;
    };
    for (const auto &[Name, Text] : Cases) {
        SCOPED_TRACE(Name);
        const long Small = Load(Text(15));
        const long Large = Load(Text(60));
        EXPECT_GT(Small, 0);
        EXPECT_LE(Large, 5 * Small);
    }
    Expanded->OnBeginBuildSQLForNode = nullptr;
}

// A union sorted by each of its n output columns names each by its result name, once it is found that no
// other output row gives that name: the rows' names are gathered once, where each sorted row asked every
// other row for its names (n squared steps). A name two output rows give is sorted by its expression.
TEST_F(SelectList, AUnionSortedByEveryColumnBuildsItsOrderInLinearSteps)
{
    const auto Columns = [](int N) {
        QStringList Names;
        for (int I = 0; I < N; ++I)
            Names << QStringLiteral("t.a%1").arg(I);
        return Names.join(QStringLiteral(", "));
    };
    const auto Steps = [&](int N) {
        const QString Select = QStringLiteral("SELECT %1 FROM t").arg(Columns(N));
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(QStringLiteral("%1 UNION %1 ORDER BY %2").arg(Select, Columns(N)));
        const std::string Written = Sql();
        const std::uint64_t After = vqLookupSteps::Count();
        EXPECT_NE(Written.find(" Order By a0, a1, a2, "), std::string::npos) << Written.substr(0, 80);
        return After - Before;
    };
    ExpectLinearSteps(Steps, 100);
    Builder->SetSQL(QStringLiteral("SELECT t.a, u.a FROM t, u UNION SELECT t.a, t.b FROM t ORDER BY t.a"));
    EXPECT_EQ(Sql(), "Select t.a, u.a From t, u UNION Select t.a, t.b From t Order By t.a");
}

// A column output and grouped n times, with or without n conditions on it, loads each GROUP BY item into
// the next row of its expression: the rows of one expression are gathered once for all its items, where
// each item gathered and sorted them all and looked past every row the items before it took (n squared
// steps). Equal rows among others still take the items in the order read.
TEST_F(SelectList, AColumnGroupedManyTimesLoadsInLinearSteps)
{
    const auto Text = [](int N, bool Filtered) {
        const QStringList Items(N, QStringLiteral("a"));
        const QStringList Conditions(N, QStringLiteral("a > 0"));
        return QStringLiteral("SELECT %1 FROM t %2GROUP BY %1")
            .arg(Items.join(QStringLiteral(", ")),
                 Filtered ? QStringLiteral("WHERE %1 ").arg(Conditions.join(QStringLiteral(" AND ")))
                          : QString());
    };
    for (const bool Filtered : {false, true}) {
        SCOPED_TRACE(Text(2, Filtered).toStdString());
        const auto Steps = [&](int N) {
            const std::uint64_t Before = vqLookupSteps::Count();
            Builder->SetSQL(Text(N, Filtered));
            const std::uint64_t After = vqLookupSteps::Count();
            int Grouped = 0;
            for (int I = 0; I < List()->GetCount(); ++I)
                Grouped += List()->GetItem(I)->Grouping() && List()->GetItem(I)->Output() ? 1 : 0;
            EXPECT_EQ(Grouped, N);
            EXPECT_EQ(List()->GetCount(), N + 1);
            return After - Before;
        };
        ExpectLinearSteps(Steps, 100);
    }
    const struct
    {
        const char *Sql;
        const char *Expect;
    } Cases[] = {
        {"SELECT a, a, a FROM t WHERE a > 0 AND a > 1 GROUP BY a, a, a",
         "Select a, a, a From t Where a > 0 And a > 1 Group By a, a, a"},
        {"SELECT a, b, a, b FROM t GROUP BY a, b, a, b", "Select a, b, a, b From t Group By a, b, a, b"},
        {"SELECT a, b, a, b FROM t GROUP BY b, a, b, a", "Select a, b, a, b From t Group By a, b, a, b"},
        {"SELECT a, a, b FROM t GROUP BY a, b, a, a", "Select a, a, b From t Group By a, a, b, a"},
        {"SELECT a, c, a FROM t GROUP BY a, b, a", "Select a, c, a From t Group By a, b, a"},
    };
    for (const auto &Case : Cases) {
        Builder->SetSQL(QString::fromLatin1(Case.Sql));
        EXPECT_EQ(Sql(), Case.Expect) << Case.Sql;
    }
}

// Rows are first written only so far; an item as long as that finds its row all the same, and one that
// differs from a row only past that point does not.
TEST_F(SelectList, LongItemsFindTheRowOfTheSameTextWhereverTheyDiffer)
{
    const auto Sum = [](const char *First, const char *Last) {
        QStringList Terms{QLatin1String(First)};
        for (int I = 1; I < 80; ++I)
            Terms << QStringLiteral("a%1").arg(I);
        Terms << QLatin1String(Last);
        return Terms.join(QStringLiteral(" + "));
    };
    const QString Long = Sum("a0", "z");
    const struct
    {
        QString Sql;
        int Rows;
    } Cases[] = {
        {QStringLiteral("SELECT %1 FROM t GROUP BY %1").arg(Long), 2},
        {QStringLiteral("SELECT %1 FROM t GROUP BY %2").arg(Long, Sum("a0", "y")), 3},
        {QStringLiteral("SELECT %1 FROM t GROUP BY %2").arg(Long, Sum("b0", "z")), 3},
        {QStringLiteral("SELECT %1, %2 FROM t GROUP BY %2").arg(Long, Sum("a0", "y")), 3},
        {QStringLiteral("SELECT %1, %2 FROM t GROUP BY %2, %1").arg(Long, Sum("a0", "y")), 3},
        {QStringLiteral("SELECT a, %1 FROM t GROUP BY a").arg(Long), 3},
        {QStringLiteral("SELECT a FROM t GROUP BY %1").arg(Long), 3},
    };
    for (const auto &Case : Cases) {
        Builder->SetSQL(Case.Sql);
        EXPECT_EQ(List()->GetCount(), Case.Rows) << Case.Sql.left(60).toStdString();
    }
}

} // namespace

namespace {

// Criteria typed as a bare name: a field of one of the block's tables is a column, any other name a string.
class SelectListWithMetadata : public SelectList
{
protected:
    SelectListWithMetadata()
    {
        TvqMetadataContainer *Container = Builder->MetadataContainer();
        Container->SetWorkOffline(true);
        auto Object = std::make_unique<TvqMetadataTable>(Container, Builder->Context());
        Object->SetName(Builder->Context()->MakeIdentifier(QStringLiteral("t")).get());
        Object->Fields()->AddFieldByNameStr(QStringLiteral("a"));
        Object->Fields()->AddFieldByNameStr(QStringLiteral("abc"));
        Container->AddObject(std::move(Object));
    }
};

TEST_F(SelectListWithMetadata, ANameOfAFieldIsAColumn)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    List()->GetItem(0)->SetCriterionText(0, QStringLiteral("abc"));
    List()->GetItem(0)->SetCriterionText(1, QStringLiteral("abd"));
    EXPECT_EQ(Sql(), "Select t.a From t Where t.a = t.abc Or t.a = 'abd'");
}

} // namespace

namespace {

// A bare field name typed in the expression cell is a column of the table that has the field.
TEST_F(SelectListWithMetadata, ATypedFieldNameIsABoundColumn)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    TvqSelectItem *Row = List()->AddExpression(QStringLiteral("abc"));
    Row->SetOutput(true);
    EXPECT_EQ(Sql(), "Select t.a, t.abc From t");
}

} // namespace

namespace {

TEST_F(SelectList, UniqueAliasesSkipResultNamesAndAliases)
{
    Builder->SetSQL(QStringLiteral("SELECT a, b AS Column1, c AS x FROM t"));
    EXPECT_FALSE(List()->IsColumnNameFree(QStringLiteral("A"), nullptr));
    EXPECT_TRUE(List()->IsColumnNameFree(QStringLiteral("a"), List()->GetItem(0)));
    EXPECT_TRUE(List()->AliasExists(QStringLiteral("X")));
    EXPECT_EQ(List()->MakeUniqueAlias(QStringLiteral("Column"), 1).toStdString(), "Column2");
    EXPECT_EQ(List()->MakeUniqueAlias(QStringLiteral("a"), 0).toStdString(), "a1");
    EXPECT_EQ(List()->MakeUniqueAlias(QStringLiteral("y"), 0).toStdString(), "y");

    // Only an alias that clashes is replaced, by a free one made of its own column.
    Builder->SetSQL(QStringLiteral("SELECT a, b AS a, c AS x FROM t"));
    EXPECT_TRUE(List()->GetItem(1)->HasNamingConflict());
    List()->ResolveNamingConflicts();
    EXPECT_EQ(Sql(), "Select a, b As b1, c As x From t");
}

} // namespace

namespace {

TEST_F(SelectList, AggregateCellOfLoadedRows)
{
    Builder->SetSQL(QStringLiteral("SELECT a, Count(DISTINCT b), Count(*) FROM t"));
    TvqSelectItem *B = List()->GetItem(1);
    EXPECT_EQ(B->GetExpressionText().toStdString(), "b");
    EXPECT_EQ(B->GetAggregateText().toStdString(), "Count Distinct");
    EXPECT_EQ(B->GetGroupingTypeText().toStdString(), "Count Distinct");
    EXPECT_EQ(B->ConditionType(), 2);
    const QStringList Names = B->GetAggregateNames();
    ASSERT_GE(Names.size(), 3);
    EXPECT_TRUE(Names.first().isEmpty());
    EXPECT_EQ(Names.indexOf(QStringLiteral("Count Distinct")), Names.indexOf(QStringLiteral("Count")) + 1);
    TvqSelectItem *Star = List()->GetItem(2);
    EXPECT_TRUE(Star->IsAllColumns());
    EXPECT_EQ(Star->GetAggregateText().toStdString(), "Count");
    // A * row picks only from the asterisk aggregates.
    EXPECT_EQ(Star->GetAggregateNames(), (QStringList{QString(), QStringLiteral("Count")}));
    EXPECT_EQ(Sql(), "Select a, Count(Distinct b), Count(*) From t");
}

} // namespace

namespace {

TEST_F(SelectListWithMetadata, CustomAggregatesJoinThePickList)
{
    Builder->MetadataContainer()->CustomAggregateFunctions()->Add(
        Builder->Context()->MakeQualifiedName(QStringLiteral("Median")).get());
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    TvqSelectItem *Row = List()->GetItem(0);
    const QStringList Names = Row->GetAggregateNames();
    ASSERT_TRUE(Names.contains(QStringLiteral("Median")));
    EXPECT_EQ(Names.indexOf(QStringLiteral("Median Distinct")), Names.indexOf(QStringLiteral("Median")) + 1);
    Row->SetAggregateText(QStringLiteral("median distinct"));
    EXPECT_EQ(Sql(), "Select Median(Distinct t.a) As Median_a From t");
}

TEST_F(SelectListWithMetadata, StarCoversTheFieldNames)
{
    // The * row gives the table's field names, so a column a beside it clashes and is aliased.
    Builder->SetSQL(QStringLiteral("SELECT *, a FROM t"));
    EXPECT_EQ(List()->GetItem(0)->GetResultColumnNames(),
              (QStringList{QStringLiteral("a"), QStringLiteral("abc")}));
    EXPECT_TRUE(List()->GetItem(1)->HasNamingConflict());
    List()->GetItem(1)->ApplyAliasRules(2);
    EXPECT_EQ(Sql(), "Select *, t.a As a1 From t");
    // A field row's result name is its field's name, whatever the expression's spelling.
    Builder->SetSQL(QStringLiteral("SELECT T.ABC FROM t"));
    EXPECT_EQ(List()->GetItem(0)->GetResultColumnNames(), QStringList{QStringLiteral("abc")});
}

TEST_F(SelectListWithMetadata, FieldsOfTheBoxInTheGrid)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t GROUP BY a"));
    TvqDatasource *T = Datasources()[0];
    ASSERT_EQ(List()->FindField(T, QStringLiteral("A")), List()->GetItem(0));
    // A field added to a grouped list is grouped.
    TvqSelectItem *Row = List()->InsertField(0, T, QStringLiteral("abc"));
    Row->SetOutput(true);
    EXPECT_TRUE(Row->Grouping());
    EXPECT_EQ(Row->GetDatasource(), T);
    EXPECT_EQ(Sql(), "Select t.abc, t.a From t Group By t.abc, t.a");
    List()->RemoveField(T, QStringLiteral("abc"));
    EXPECT_EQ(Sql(), "Select t.a From t Group By t.a");
    EXPECT_EQ(List()->FindField(T, QStringLiteral("abc")), nullptr);
}

// A grid that reads the rows back: the setters it would call meanwhile do nothing.
class EchoGrid : public TvqNodeControl, public IvqSelectListControl
{
public:
    explicit EchoGrid(TvqSelectList *List) : FList(List) {}
    void SetVisible(bool) override {}
    void ApplyOptions(TvqQueryBuilderControlOwner *) override {}
    int GetRowIndex() const override { return 0; }
    void SetRowIndex(int) override {}
    int GetColIndex() const override { return 0; }
    void SetColIndex(int) override {}
    void RefreshRows() override
    {
        ++Refreshes;
        TvqSelectItem *Row = FList->GetItem(0);
        Row->SetExpressionText(QStringLiteral("zzz"));
        Row->SetAliasText(QStringLiteral("zzz"));
        Row->SetCriterionText(0, QStringLiteral("zzz"));
        Row->SetSortTypeText(QStringLiteral("Descending"));
        Row->SetSortOrderText(QStringLiteral("1"));
    }
    int Refreshes = 0;

private:
    TvqSelectList *FList;
};

TEST_F(SelectList, RowSettersWaitWhileTheGridRefreshes)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EchoGrid *Grid = nullptr;
    Builder->CreateNodeControlHandler = [&](TvqQueryBuilderControlOwner *Node, int) -> TvqNodeControl * {
        if (auto *Own = dynamic_cast<TvqSelectList *>(Node))
            return Grid = new EchoGrid(Own);
        return nullptr;
    };
    List()->CreateControls();
    ASSERT_TRUE(Grid);
    List()->GetItem(0)->SetAliasText(QStringLiteral("b"));
    EXPECT_GE(Grid->Refreshes, 1);
    EXPECT_FALSE(List()->GridRefreshing());
    EXPECT_EQ(Sql(), "Select a As b From t");
    List()->DestroyControls();
    Builder->CreateNodeControlHandler = nullptr;
}

TEST_F(SelectList, DroppedTextIsAStringWithItsQuotesDoubled)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    List()->AddExpression(QStringLiteral("O'Neil's (list"))->SetOutput(true);
    EXPECT_EQ(Sql(), "Select a, 'O''Neil''s (list' From t");
    // It reads back as the same one string.
    Builder->SetSQL(Builder->GetSQL());
    EXPECT_EQ(List()->GetItem(1)->GetExpressionText().toStdString(), "'O''Neil''s (list'");
}

} // namespace

namespace {

// A row that cannot be a column (a condition, on a dialect without conditions as values) refuses to be
// output in the language chosen, with the built-in English without one.
TEST_F(SelectList, ARowThatCannotBeAColumnSaysSoInTheLanguageChosen)
{
    UseDialect(QStringLiteral("sql92"));
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    TvqSelectItem *Row = List()->AddExpression(QStringLiteral("a > 1"));
    ASSERT_FALSE(Row->CanOutput());
    const auto Refusal = [&](const std::function<void()> &Output) {
        try {
            Output();
        } catch (const Exception &E) {
            return E.Message().toStdString();
        }
        return std::string("(accepted)");
    };
    const int Index = GetQBLanguageManager()->AddFromString(
        QStringLiteral("Test"), QStringLiteral("[Lumora]\nvqQBCantSelectExpression=Não pode ser coluna\n"));
    for (const bool Chosen : {true, false}) {
        GetQBLanguageManager()->Select(Chosen ? Index : -1);
        const std::string Expected = Chosen ? "Não pode ser coluna" : "This expression is not selectable";
        EXPECT_EQ(Refusal([&] { Row->SetOutput(true); }), Expected);
        EXPECT_EQ(Refusal([&] { Row->EditOutput(true); }), Expected);
    }
    EXPECT_EQ(Sql(), "Select a From t");
}

} // namespace
