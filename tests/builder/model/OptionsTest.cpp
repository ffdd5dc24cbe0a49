// Option objects: defaults, setter rules, what Assign copies, and one change report per Assign.
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqOptions.h"
#include "sqlcore/common/vqEvents.h"

#include <gtest/gtest.h>

namespace {

// Counts the delivered changes of an option object.
struct TChanges
{
    explicit TChanges(TvqUpdatablePersistent *Object)
    {
        // The address of Count goes along as the Data pointer handed back to the handler, so the
        // counter has to stay where it was built for as long as the object reports changes.
        Object->ChangeEvent()->Add(
            TvqNotificationEvent::Proc([](void *Data, TObject *) { ++*static_cast<int *>(Data); }, &Count));
    }
    int Count = 0;
};

TEST(Options, NegativeTreeWidthIsIgnored)
{
    TvqTreeOptions Tree;
    TChanges Changes(&Tree);
    // The refused -1 must raise no report either: of the three calls in this test only the first
    // SetTreeWidth(200) counts, since the repeated 200 changes nothing.
    Tree.SetTreeWidth(-1);
    EXPECT_EQ(Tree.TreeWidth(), 150);
    Tree.SetTreeWidth(200);
    Tree.SetTreeWidth(200);
    EXPECT_EQ(Changes.Count, 1);
    // The metadata tree's options keep the same rule and the same default of 150.
    TvqMetadataTreeOptions Metadata;
    Metadata.SetTreeWidth(-5);
    EXPECT_EQ(Metadata.TreeWidth(), 150);
}

TEST(Options, CollapseButtonOnlyTopOrBottom)
{
    TvqFieldsListOptions List;
    // The text is compared whole, which EXPECT_THROW cannot do. FAIL returns from the test, so a
    // setter that accepts alLeft never reaches the handler.
    try {
        List.SetCollapseExpandButtonLocation(alLeft);
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message().toStdString(), "TvqFieldsListOptions.CollapseExpandButtonLocation: the only "
                                             "valid values are alTop and alBottom");
    }
    EXPECT_THROW(List.SetCollapseExpandButtonLocation(alNone), Exception);
    // Two refused values have gone by, so this fails if the setter stores its argument before it
    // throws.
    EXPECT_EQ(List.CollapseExpandButtonLocation(), alBottom);
    List.SetCollapseExpandButtonLocation(alTop);
    EXPECT_EQ(List.CollapseExpandButtonLocation(), alTop);
}

TEST(Options, ColumnsAreDrawnByDrawOrder)
{
    TvqFieldsListOptions List;
    TChanges Changes(&List);
    ASSERT_EQ(List.SortedColumns().size(), 4);
    EXPECT_EQ(List.SortedColumns()[1], List.NameColumnOptions());
    // The column is an object of its own, yet its change has to arrive at the event of the list
    // that holds it.
    List.TypeColumnOptions()->SetDrawOrder(0);
    EXPECT_EQ(Changes.Count, 1);
    // Positions are compared with each other, so the test does not depend on where the other two
    // columns stand.
    EXPECT_LT(List.SortedColumns().indexOf(List.TypeColumnOptions()),
              List.SortedColumns().indexOf(List.NameColumnOptions()));
    EXPECT_FALSE(List.DescriptionColumnOptions()->Visible());
    EXPECT_EQ(List.TypeColumnOptions()->FontColor(), clGrayText);
    EXPECT_EQ(List.NameColumnOptions()->PKFontStyle(), fsBold);
    EXPECT_EQ(List.MarkColumnOptions()->Width(), 10);
}

TEST(Options, AssignCopiesTheListedPropertiesInOneChange)
{
    TvqTreeOptions A, B;
    A.SetTreeWidth(300);
    A.SetFromNodeText(QStringLiteral("Sources"));
    A.SetExpandFromNodes(false);
    A.SetFieldImageIndex(4);
    // The counter is attached to the target, and four of its properties are due to change in the
    // one Assign.
    TChanges Changes(&B);
    B.Assign(&A);
    EXPECT_EQ(Changes.Count, 1);
    EXPECT_EQ(B.FromNodeText().toStdString(), "Sources");
    EXPECT_FALSE(B.ExpandFromNodes());
    EXPECT_EQ(B.FieldImageIndex(), 4);
    // The tree width is left out of the copy: A holds 300, B keeps its default of 150.
    EXPECT_EQ(B.TreeWidth(), 150);

    TvqMetadataTreeOptions M1, M2;
    M1.SetSynonymsNodeImageIndex(3);
    M1.SetDefaultExpandLevel(2);
    M1.SetHideSingleDatabaseNode(false);
    M1.SetGroupingType(ogtType);
    M2.Assign(&M1);
    EXPECT_EQ(M2.GroupingType(), ogtType);
    // Of the four values set on M1 only the grouping type crosses over; the other three still read
    // as their defaults in M2.
    EXPECT_EQ(M2.SynonymsNodeImageIndex(), -1);
    EXPECT_EQ(M2.DefaultExpandLevel(), -1);
    EXPECT_TRUE(M2.HideSingleDatabaseNode());

    TvqSelectListOptions S1, S2;
    S1.SetDefAliasColumnWidth(99);
    S1.SetShowNullOrderingInSortTypeColumn(true);
    S1.SetToolbarImageUp(QStringLiteral("OTHER"));
    S1.SetUseMSStyleGrouping(true);
    S2.Assign(&S1);
    // The width set through SetDefAliasColumnWidth is read back through AliasColumnWidth.
    EXPECT_EQ(S2.AliasColumnWidth(), 99);
    EXPECT_TRUE(S2.UseMSStyleGrouping());
    EXPECT_FALSE(S2.ShowNullOrderingInSortTypeColumn());
    EXPECT_EQ(S2.ToolbarImageUp().toStdString(), "VQQBGRIDTOOLBAR_UP");

    TvqFieldsListOptions F1, F2;
    F1.SetKeyFieldsFirst(false);
    F1.SetSortType(flsName);
    F1.DescriptionColumnOptions()->SetShowLongDescription(true);
    F1.DescriptionColumnOptions()->SetVisible(true);
    F1.TypeColumnOptions()->SetFieldTypeCase(ftcUpperCase);
    TChanges ListChanges(&F2);
    F2.Assign(&F1);
    // The nested column objects are assigned as well, and their changes have to fold into the
    // list's single report.
    EXPECT_EQ(ListChanges.Count, 1);
    EXPECT_TRUE(F2.KeyFieldsFirst());
    EXPECT_EQ(F2.SortType(), flsName);
    EXPECT_TRUE(F2.DescriptionColumnOptions()->Visible());
    // The same column passes on its visibility but not its long description flag, so the selection
    // works property by property.
    EXPECT_FALSE(F2.DescriptionColumnOptions()->ShowLongDescription());
    EXPECT_EQ(F2.TypeColumnOptions()->FieldTypeCase(), ftcUpperCase);
}

TEST(Options, LinkAndSmallOptions)
{
    TvqLinkOptions L1, L2;
    TChanges Changes(&L1);
    L1.SetCreateWhereJoinsByDefault(true);
    // Setting this flag to true raises no report, though the value is held and Assign carries it
    // to L2 below.
    EXPECT_EQ(Changes.Count, 0);
    L1.SetLinkManipulations(lmDeny);
    L2.Assign(&L1);
    EXPECT_TRUE(L2.CreateWhereJoinsByDefault());
    EXPECT_EQ(L2.LinkManipulations(), lmDeny);

    TvqDesignPaneOptions D1, D2;
    D1.SetLayoutVertInterval(33);
    D2.Assign(&D1);
    EXPECT_EQ(D2.LayoutVertInterval(), 33);
    EXPECT_EQ(D2.LayoutHorzMargin(), 20);

    TvqAddObjectFormOptions A1, A2;
    EXPECT_EQ(A1.Constraints()->MinHeight(), 430);
    EXPECT_EQ(A1.Width(), 294);
    A1.SetWidth(500);
    A1.SetProceduresVisible(false);
    A2.Assign(&A1);
    EXPECT_EQ(A2.Width(), 500);
    EXPECT_FALSE(A2.ProceduresVisible());
    // While DialogSize is set and returns true, its size wins over the stored one: Width reads 640
    // although 500 was assigned.
    A2.DialogSize = [](int &W, int &H) {
        W = 640;
        H = 480;
        return true;
    };
    EXPECT_EQ(A2.Width(), 640);
    A2.SetHeight(100);
    EXPECT_EQ(A2.Height(), 480);
    A2.DialogSize = nullptr;
    // With the callback gone the height still reads 480, not the 100 set in the meantime.
    EXPECT_EQ(A2.Height(), 480);

    TvqOptionsView V1, V2;
    // A source of an unrelated options class is refused with an exception, and V2 still takes a
    // proper Assign afterwards.
    EXPECT_THROW(V2.Assign(&D1), Exception);
    V1.SetTreeMargins(false);
    V2.Assign(&V1);
    EXPECT_FALSE(V2.TreeMargins());
}

} // namespace
