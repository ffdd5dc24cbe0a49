#include "BuilderChecks.h"

#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace {

QString Text(TastNode *Node, TvqBaseSQLContext &Context)
{
    return Node ? Node->GetSQL(Context.ExpandedSQLBuilder()) : QString();
}

// Takes every item out of the list and puts them back in text order; nothing when an item is no
// expression (a list with keywords of its own keeps its order).
template <class List, class Item, class Extract, class Add>
void SortItems(List &L, TvqBaseSQLContext &Context, Extract &&Take, Add &&Put)
{
    for (int I = 0; I < L.GetCount(); ++I)
        if (!dynamic_cast<Item *>(L.GetItem(I)))
            return;
    std::vector<std::pair<QString, std::unique_ptr<Item>>> Items;
    while (L.GetCount() > 0) {
        std::unique_ptr<Item> Taken = Take(L);
        QString Key = Text(Taken.get(), Context);
        Items.emplace_back(std::move(Key), std::move(Taken));
    }
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto &A, const auto &B) { return A.first < B.first; });
    for (auto &[Key, Taken] : Items)
        Put(L, std::move(Taken));
}

// Every AND and OR list inside E (E included), innermost first, in text order.
void SortConditionLists(TSQLExpressionItem *E, TvqBaseSQLContext &Context)
{
    if (!E)
        return;
    TastNodeList All;
    E->GetAllChildren(All);
    All.prepend(E);
    for (qsizetype I = All.size() - 1; I >= 0; --I)
        if (auto *List = dynamic_cast<TSQLExpressionLogicalCollection *>(All[I]))
            SortItems<TSQLExpressionLogicalCollection, TSQLExpressionItem>(
                *List, Context, [](auto &L) { return L.ExtractExpressionAt(0); },
                [](auto &L, std::unique_ptr<TSQLExpressionItem> Item) { L.AddExpression(std::move(Item)); });
}

// The criteria grid's form of E, down to every item of its AND and OR lists (the grid loads each item
// on its own, and a bracketed list read as one item still ends up in that form): brackets dropped,
// NOT pushed inwards, lists of one kind merged.
std::unique_ptr<TSQLExpressionItem> GridForm(std::unique_ptr<TSQLExpressionItem> E)
{
    E = UnwrapAndNormalizeCondition(SimplifyBooleanComparisons(std::move(E)));
    auto *List = dynamic_cast<TSQLExpressionLogicalCollection *>(E.get());
    if (!List)
        return E;
    const bool IsAnd = dynamic_cast<TSQLExpressionAnd *>(List) != nullptr;
    std::vector<std::unique_ptr<TSQLExpressionItem>> Items;
    while (List->GetCount() > 0) {
        std::unique_ptr<TSQLExpressionItem> Item = GridForm(List->ExtractExpressionAt(0));
        if (!Item)
            continue;
        auto *Inner = dynamic_cast<TSQLExpressionLogicalCollection *>(Item.get());
        if (Inner && (dynamic_cast<TSQLExpressionAnd *>(Inner) != nullptr) == IsAnd) {
            while (Inner->GetCount() > 0)
                Items.push_back(Inner->ExtractExpressionAt(0));
            continue;
        }
        Items.push_back(std::move(Item));
    }
    for (std::unique_ptr<TSQLExpressionItem> &Item : Items) {
        if (IsAnd && dynamic_cast<TSQLExpressionOr *>(Item.get()))
            Item = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(List->Context(),
                                                                                           std::move(Item));
        List->AddExpression(std::move(Item));
    }
    return E;
}

// The criteria grid's form of a condition, lists in text order.
template <class Field> void CanonicalCondition(Field &Slot, TvqBaseSQLContext &Context)
{
    if (!Slot)
        return;
    std::unique_ptr<TSQLExpressionItem> E =
        GridForm(std::unique_ptr<TSQLExpressionItem>(Slot.release().release()));
    SortConditionLists(E.get(), Context);
    Slot.reset(std::move(E));
}

// An ORDER BY column by its own name: the builder writes a sort column through the source it reads
// (ORDER BY id as ORDER BY tree.id), a name the statement reads otherwise unbound, and in the case of
// the field it names where the name is not case sensitive (ORDER BY nation as ORDER BY q.Nation). In a
// dialect that folds no name, a quoted name is no more case sensitive than a plain one (MS Access
// reads [bB] as bb), and the builder may write a plain one quoted.
void OwnNameOnly(TSQLOrderByItem &Item, TvqBaseSQLContext &Context)
{
    auto *Column = dynamic_cast<TSQLExpressionColumn *>(UnwrapBrackets(Item.Expression.get()));
    if (!Column || !Column->Column || Column->Column->GetCount() == 0)
        return;
    auto Name = std::make_unique<TSQLObjectColumn>(&Context);
    auto *Own = dynamic_cast<TastTokenIdentifier *>(Column->Column->GetItem(0));
    if (Own && (!Own->CaseSensitive() || !Context.IsIdentCaseSensitive()))
        Name->AppendPart(TastTokenIdentifier::CreateWithName(&Context, Own->Text().toLower(), false));
    else
        Name->AppendPart(astClone(*Column->Column->GetItem(0), &Context));
    auto Plain = std::make_unique<TSQLExpressionColumn>(&Context);
    Plain->Column.reset(std::move(Name));
    Item.Expression.reset(std::move(Plain));
}

// The name a SELECT list item gives its column: the alias, else a plain column's own name; null without.
TastTokenIdentifier *ResultName(TSQLSelectItemExpression *Item)
{
    if (Item->Alias)
        return dynamic_cast<TastTokenIdentifier *>(Item->Alias->Name.get());
    auto *Column = dynamic_cast<TSQLExpressionColumn *>(UnwrapBrackets(Item->Expression.get()));
    if (!Column || !Column->Column || Column->Column->GetCount() == 0)
        return nullptr;
    return dynamic_cast<TastTokenIdentifier *>(Column->Column->GetItem(0));
}

// A query with unions sorts by the columns of its result, and the builder names such a column by its
// name in the result where the statement may repeat the first SELECT's expression (ORDER BY c.uf as
// ORDER BY uf, ORDER BY t.a as ORDER BY x over t.a As x). An ORDER BY item of such a statement that names
// a column of the first SELECT (its first such column) or repeats its expression stands for that column;
// columns of one expression hold the same values and stand for the first of them.
void ResultColumnsOnly(TSQLSubSelectStatement &Statement, TvqBaseSQLContext &Context)
{
    TSQLSubQuerySelectExpression *First = Statement.GetFirstSelectExpression();
    const bool Unions =
        Statement.GetCount() > 1 || (Statement.GetCount() == 1 && Statement.GetItem(0) != First);
    if (!Unions || !Statement.OrderBy || !First || !First->SelectItems)
        return;
    QList<TSQLSelectItemExpression *> Columns;
    QStringList Texts;
    for (int I = 0; I < First->SelectItems->GetCount(); ++I) {
        auto *Item = dynamic_cast<TSQLSelectItemExpression *>(First->SelectItems->GetItem(I));
        Columns << Item;
        Texts << (Item ? Text(Item->Expression.get(), Context) : QString());
    }
    for (int I = 0; I < Statement.OrderBy->GetCount(); ++I) {
        TSQLOrderByItem *Order = Statement.OrderBy->GetItem(I);
        auto *Column = dynamic_cast<TSQLExpressionColumn *>(Order->Expression.get());
        auto *Name = Column && Column->Column && Column->Column->GetCount() == 1
                         ? dynamic_cast<TastTokenIdentifier *>(Column->Column->GetItem(0))
                         : nullptr;
        qsizetype Place = -1;
        for (qsizetype C = 0; Name && Place < 0 && C < Columns.size(); ++C)
            if (Columns[C] && ResultName(Columns[C]) && Context.SameIdentifiers(ResultName(Columns[C]), Name))
                Place = C;
        if (Place < 0)
            Place = Texts.indexOf(Text(Order->Expression.get(), Context));
        if (Place < 0 || !Columns[Place])
            continue;
        Place = Texts.indexOf(Texts[Place]);
        auto Label = std::make_unique<TSQLObjectColumn>(&Context);
        Label->AppendPart(TastTokenIdentifier::CreateWithName(
            &Context, QStringLiteral("result column %1").arg(Place + 1), false));
        auto Result = std::make_unique<TSQLExpressionColumn>(&Context);
        Result->Column.reset(std::move(Label));
        Order->Expression.reset(std::move(Result));
    }
}

void Canonicalize(TSQLSelectStatement &Statement, TvqBaseSQLContext &Context)
{
    TastNodeList Nodes;
    Statement.GetAllChildren(Nodes);
    QList<TSQLSubSelectStatement *> Statements{&Statement};
    for (TastNodeBase *Node : Nodes)
        if (auto *Sub = dynamic_cast<TSQLSubSelectStatement *>(Node))
            Statements << Sub;
    for (TSQLSubSelectStatement *Sub : Statements)
        ResultColumnsOnly(*Sub, Context);
    // The items taken for result columns are new nodes.
    TastNodeList All;
    Statement.GetAllChildren(All);
    All.prepend(&Statement);
    // Inner parts first, so that a condition holding a sub-select sorts by the sub-select's own form.
    for (qsizetype I = All.size() - 1; I >= 0; --I) {
        TastNodeBase *Node = All[I];
        if (auto *Block = dynamic_cast<TSQLSubQuerySelectExpression *>(Node)) {
            CanonicalCondition(Block->Where, Context);
            CanonicalCondition(Block->Having, Context);
            // The order of a ROLLUP list is part of what it says.
            TSQLGroupByList *Group = Block->GroupBy.get();
            if (Group && !Context.SyntaxProvider()->GroupByOrderMatters(*Group))
                SortItems<TSQLGroupByList, TSQLExpressionItem>(
                    *Group, Context,
                    [](auto &L) {
                        return std::unique_ptr<TSQLExpressionItem>(
                            static_cast<TSQLExpressionItem *>(L.ExtractAt(0).release()));
                    },
                    [](auto &L, std::unique_ptr<TSQLExpressionItem> Item) { L.Add(std::move(Item)); });
        } else if (auto *Order = dynamic_cast<TSQLOrderByItem *>(Node)) {
            OwnNameOnly(*Order, Context);
        } else if (auto *Source = dynamic_cast<TSQLFromSource *>(Node)) {
            CanonicalCondition(Source->JoinCondition, Context);
        }
    }
}

// A lone SELECT block sorts its rows the same whether the ORDER BY is the block's or the statement's,
// and the builder reads it as the block's: its names bind to the block's sources (ORDER BY -c over
// (SELECT c) q is ORDER BY -q.c), so it is taken into the block before binding.
void TakeLoneBlocksOrderBy(TSQLSelectStatement &Statement)
{
    TastNodeList All;
    Statement.GetAllChildren(All);
    All.prepend(&Statement);
    for (TastNodeBase *Node : All)
        if (auto *Sub = dynamic_cast<TSQLSubSelectStatement *>(Node)) {
            auto *Single = Sub->GetCount() == 1
                               ? dynamic_cast<TSQLSubQuerySelectExpression *>(Sub->GetItem(0))
                               : nullptr;
            if (Single && Sub->OrderBy && !Single->OrderBy)
                Single->OrderBy.reset(Sub->OrderBy.release());
        }
}

// Sets Text on a new builder and reads its SQL, and, when Plain is given, the text of a plain-text SQL
// builder component on it; a finding when it fails without a reason or other than through its SQL-error
// path. Refused is set when the builder refused the text soundly.
QString ThroughBuilder(TvqBaseSyntaxProvider *Provider, const QString &Text, bool &Refused,
                       TSqlFuzzFinding &Finding, QString *Plain = nullptr)
{
    Refused = false;
    try {
        std::unique_ptr<TvqQueryBuilder> Builder = NewBuilder(Provider);
        Builder->SetSQL(Text);
        if (Plain) {
            TvqSQLBuilderPlainText Component;
            Component.SetQueryBuilder(Builder.get());
            *Plain = Component.GetSQL();
        }
        return Builder->GetSQL();
    } catch (const EvqSQLError &E) {
        if (E.Message().trimmed().isEmpty())
            Finding = {QStringLiteral("the builder refused a text without a reason"), Text, QString()};
        Refused = true;
    } catch (const Exception &E) {
        Finding = {QStringLiteral("the builder refused a text other than through its SQL-error path"), Text,
                   E.Message()};
    } catch (const std::exception &E) {
        Finding = {QStringLiteral("the builder raised a standard exception"), Text,
                   QString::fromUtf8(E.what())};
    } catch (...) {
        Finding = {QStringLiteral("the builder raised an unknown exception"), Text, QString()};
    }
    return QString();
}

} // namespace

std::unique_ptr<TvqQueryBuilder> NewBuilder(TvqBaseSyntaxProvider *Provider)
{
    auto Builder = std::make_unique<TvqQueryBuilder>();
    Builder->SetAllowSleepMode(false);
    Builder->SetWorkOffline(true);
    Builder->SetSyntaxProvider(Provider);
    return Builder;
}

QString BuilderKeptForm(TvqBaseSQLContext &Context, const QString &Text)
{
    std::unique_ptr<TSQLSelectStatement> Statement = Context.ParseSelectStatement(Text);
    if (!Statement)
        return QString();
    TakeLoneBlocksOrderBy(*Statement);
    Statement->BeforePrepareDeep();
    TastCTEList CTEs;
    TastSourceList Sources;
    try {
        Statement->PrepareAndFixup(CTEs, Sources, nullptr);
    } catch (const Exception &) {
        // Names that bind to nothing are written as they were read, on both sides alike.
    }
    Canonicalize(*Statement, Context);
    return Statement->GetSQL(Context.ExpandedSQLBuilder());
}

TSqlFuzzFinding CheckBuilderText(TvqBaseSyntaxProvider *Provider, const QString &Text)
{
    TSqlFuzzFinding Finding;
    // The builder's own context reads both texts, so that names bind as the builder binds them.
    std::unique_ptr<TvqQueryBuilder> Reader = NewBuilder(Provider);
    TvqBaseSQLContext &Context = *Reader->Context();
    QString Kept;
    try {
        Kept = BuilderKeptForm(Context, Text);
    } catch (const Exception &) {
        return Finding; // refused by the dialect: fuzz_sql judges the refusal
    }
    bool Refused = false;
    QString Plain;
    const QString Built = ThroughBuilder(Provider, Text, Refused, Finding, &Plain);
    if (Finding.Found() || Refused)
        return Finding;
    if (Built.isEmpty())
        return {QStringLiteral("the builder dropped the whole statement"), Text, Kept};
    QString KeptByBuilder;
    try {
        KeptByBuilder = BuilderKeptForm(Context, Built);
    } catch (const Exception &E) {
        return {QStringLiteral("the builder's text does not parse"), Text,
                Built + QStringLiteral("\n") + E.Message()};
    }
    if (KeptByBuilder != Kept)
        return {QStringLiteral("the builder's text does not keep what was read"),
                Text + QStringLiteral("\n") + Kept, Built + QStringLiteral("\n") + KeptByBuilder};
    // The plain-text component lays the same query out its own way (brackets around the parts of AND
    // and OR lists among them): it must keep what the builder's text keeps.
    try {
        const QString KeptByComponent = BuilderKeptForm(Context, Plain);
        if (KeptByComponent != KeptByBuilder)
            return {QStringLiteral("the plain-text component writes another query than the builder"),
                    Built + QStringLiteral("\n") + KeptByBuilder,
                    Plain + QStringLiteral("\n") + KeptByComponent};
    } catch (const Exception &E) {
        return {QStringLiteral("the plain-text component's text does not parse"), Built,
                Plain + QStringLiteral("\n") + E.Message()};
    }
    const QString Again = ThroughBuilder(Provider, Built, Refused, Finding);
    if (Finding.Found())
        return Finding;
    if (Refused)
        return {QStringLiteral("the builder refuses its own text"), Text, Built};
    if (Again != Built)
        return {QStringLiteral("the builder's text is not stable"), Built, Again};
    return Finding;
}
