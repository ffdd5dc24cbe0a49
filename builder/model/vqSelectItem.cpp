#include "builder/model/vqSelectItem.h"

#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSelectRowsBySource.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace {

// Kept is a one-part name bound to no table that is Result's name, spelt in any case.
bool NamesResultColumn(TSQLExpressionItem *Kept, TSQLExpressionColumn *Result)
{
    auto *Own = NodeCast<TSQLExpressionColumn>(Kept);
    if (!Own || !Own->Column || Own->Column->Source() || Own->Column->GetCount() != 1)
        return false;
    return Own->Column->GetItem(0)->Text().compare(Result->Column->GetItem(0)->Text(), Qt::CaseInsensitive) ==
           0;
}

} // namespace

TvqSelectItem::TvqSelectItem(TvqSelectList *List) : FSelectList(List) {}

TvqSelectItem::~TvqSelectItem()
{
    TvqSelectRowsBySource::RowsChanged();
    if (TvqQueryBuilder *B = FSelectList->Builder())
        B->SelectItemFreed(this);
}

// Read from the node's class record: a row is asked what it holds at every step (CanOutput, CanSort,
// Changed), and a failing dynamic_cast walks the node hierarchy.
TSQLExpressionItem *TvqSelectItem::ExpressionItem() const
{
    return NodeCast<TSQLExpressionItem>(FExpression.get());
}

bool TvqSelectItem::IsAllColumns() const
{
    return IsNodeOf<TSQLSelectItemAllColumns>(FExpression.get()) ||
           IsNodeOf<TSQLSelectItemAllTableColumns>(FExpression.get());
}

bool TvqSelectItem::CanOutput() const
{
    if (IsAllColumns())
        return true;
    TSQLExpressionItem *E = ExpressionItem();
    if (!E)
        return false;
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    return !E->IsCondition() ||
           (Ctx && Ctx->SyntaxProvider() && Ctx->SyntaxProvider()->AllowsConditionsAsValues());
}

bool TvqSelectItem::CanSort() const
{
    return (ExpressionItem() && CanOutput()) || (IsAllColumns() && FAggregate);
}

bool TvqSelectItem::IsAggregated() const
{
    if (FAggregate)
        return true;
    TSQLExpressionItem *E = ExpressionItem();
    if (!E)
        return false;
    // Told by the class records: a failing dynamic_cast compares type names at every step of the
    // hierarchy, and every node of the expression is asked.
    const TastClass &Aggregate = TSQLExpressionAggregate::StaticClass();
    if (E->ClassType().InheritsFrom(Aggregate))
        return true;
    TastNodeList Children;
    E->GetAllChildren(Children);
    for (TastNodeBase *Child : Children)
        if (Child->ClassType().InheritsFrom(Aggregate))
            return true;
    return false;
}

void TvqSelectItem::Changed()
{
    // Every edit of a row's aggregate or of the source it reads ends here: no index made before is read.
    TvqSelectRowsBySource::RowsChanged();
    if (FOutput && !CanOutput())
        FOutput = false;
    if (!CanHaveAlias())
        FAlias.reset();
    if (!CanSort())
        SetSortType(0);
    if (!CanGroup())
        FGrouping = false;
    if (!CanHaveCriteria())
        FCriteria.clear();
    FSelectList->RowChanged();
}

QString TvqSelectItem::GetExpressionText() const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!FExpression || !Ctx)
        return QString();
    return FExpression->GetSQL(Ctx->DefaultSQLBuilder());
}

void TvqSelectItem::SetExpressionText(const QString &Text)
{
    if (FSelectList->GridRefreshing())
        return;
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Ctx || !Ctx->SyntaxProvider())
        throw Exception(QStringLiteral("Syntax provider is not specified"));
    const QString T = Text.trimmed();
    if (T == GetExpressionText())
        return;
    if (T.isEmpty()) {
        Clear();
        Changed();
        return;
    }
    std::unique_ptr<TastNode> Node;
    try {
        Node = Ctx->ParseSelectItem(T);
    } catch (const Exception &) {
    }
    if (!Node) {
        try {
            Node = Ctx->ParseSearchCondition(T);
        } catch (const Exception &) {
        }
    }
    if (!Node) {
        // Text that is no expression is kept as a string, its own quotes doubled so it stays one and
        // never reaches the server as SQL; the user hears that it was not understood.
        auto Constant = std::make_unique<TSQLExpressionConstant>(Ctx);
        Constant->AddString(SQLQuote(T));
        Node = std::move(Constant);
        if (TvqQueryBuilder *B = FSelectList->Builder())
            B->DoNotice(vqLocalizedFormat("vqQBExpressionKeptAsString", {T}), this);
    }
    DropSortExpression();
    SetFromASTNode(std::move(Node), true);
    KeepAggregateAllowed();
}

void TvqSelectItem::SetFromASTNode(std::unique_ptr<TastNode> Node, bool Bind)
{
    if (auto *Item = NodeCast<TSQLSelectItemExpression>(Node.get())) {
        if (Item->Alias)
            FAlias.reset(Item->Alias.release().release());
        FExpression.reset(Item->Expression.release().release());
    } else {
        FExpression = std::move(Node);
    }
    TvqSelectRowsBySource::RowsChanged();
    if (Bind && FExpression)
        FSelectList->BindNode(FExpression.get());
    if (FExpression)
        FSelectList->LoadSubQueries(FExpression.get());
    Changed();
}

QString TvqSelectItem::GetAliasText() const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!FAlias || !FAlias->Name || !Ctx)
        return QString();
    const QString Text = FAlias->Name->GetSQL(Ctx->UnquotedSQLBuilder());
    // MS SQL names a column by a string too ('x' = a): the name is the string's text.
    return dynamic_cast<TastTokenString *>(FAlias->Name.get()) ? SQLUnquote(Text) : Text;
}

void TvqSelectItem::SetAliasInternal(const QString &Text)
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!CanHaveAlias() || Text.isEmpty() || !Ctx) {
        FAlias.reset();
        return;
    }
    if (!FAlias) {
        auto Alias = std::make_unique<TSQLAliasExpressionAlias>(Ctx);
        Alias->AsWritten = true;
        FAlias = std::move(Alias);
    }
    FAlias->Name.reset(Ctx->MakeIdentifier(Text));
}

void TvqSelectItem::SetOutput(bool Value)
{
    if (Value && !CanOutput())
        throw Exception(vqLocalizedMessage("vqQBCantSelectExpression"));
    if (FOutput == Value)
        return;
    FOutput = Value;
    Changed();
}

QString TvqSelectItem::SortTypeName(int SortType, int NullsOrdering)
{
    static const char *const Types[] = {"vqQBSortTypeAscending", "vqQBSortTypeDescending"};
    static const char *const Nulls[] = {"vqQBSortTypeNullsFirst", "vqQBSortTypeNullsLast"};
    if (SortType < 1 || SortType > 2)
        return QString();
    QString Text = vqLocalizedMessage(Types[SortType - 1]);
    if (NullsOrdering == 1 || NullsOrdering == 2)
        Text += QLatin1Char(' ') + vqLocalizedMessage(Nulls[NullsOrdering - 1]);
    return Text;
}

QString TvqSelectItem::GetSortTypeText() const
{
    return SortTypeName(FSortType, FNullsOrdering);
}

void TvqSelectItem::SetSortTypeText(const QString &Text)
{
    if (FSelectList->GridRefreshing())
        return;
    QString T = Text.trimmed().toUpper();
    if (T.isEmpty()) {
        FNullsOrdering = 0;
        SetSortType(0);
        Changed();
        return;
    }
    // The nulls order first, by the words the cell shows in the language in force or in English; any
    // other text with FIRST or LAST in it is still understood.
    const QString Suffixes[] = {vqLocalizedMessage("vqQBSortTypeNullsFirst").toUpper(),
                                vqLocalizedMessage("vqQBSortTypeNullsLast").toUpper(),
                                QStringLiteral("NULLS FIRST"), QStringLiteral("NULLS LAST")};
    int Nulls = 0;
    for (int I = 0; I < 4 && Nulls == 0; ++I)
        if (!Suffixes[I].isEmpty() && T.endsWith(Suffixes[I])) {
            Nulls = I % 2 + 1;
            T = T.chopped(Suffixes[I].size()).trimmed();
        }
    if (Nulls == 0)
        Nulls = T.contains(QStringLiteral("FIRST")) ? 1 : T.contains(QStringLiteral("LAST")) ? 2 : 0;
    // The names the pick list and the cell show, in the language in force; the English ones after them,
    // so that ASC and DESC are understood in every language. A whole name is looked for before a name
    // begun and a name's first word: two names may share their first word ("По возрастанию", "По
    // убыванию").
    const QString Names[] = {vqLocalizedMessage("vqQBSortTypeAscending").toUpper(),
                             vqLocalizedMessage("vqQBSortTypeDescending").toUpper(),
                             QStringLiteral("ASCENDING"), QStringLiteral("DESCENDING")};
    const QString FirstWord = T.left(T.indexOf(u' '));
    const auto Matches = [&](int Pass, const QString &Name) {
        switch (Pass) {
        case 0:
            return T.startsWith(Name);
        case 1:
            return Name.startsWith(T);
        default:
            return Name.startsWith(FirstWord);
        }
    };
    int Type = 0;
    for (int Pass = 0; Pass < 3 && Type == 0 && !T.isEmpty(); ++Pass)
        for (int I = 0; I < 4 && Type == 0; ++I)
            if (!Names[I].isEmpty() && Matches(Pass, Names[I]))
                Type = I % 2 + 1;
    if (Type != 0) {
        SetSortType(Type);
        // A sorted row of a grouped list is grouped, unless it is aggregated: an aggregate in GROUP BY is
        // refused by every server.
        if (!FGrouping && !IsAggregated() && FSelectList->HasGrouping())
            FGrouping = true;
    }
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (Ctx && Ctx->SyntaxProvider() && Ctx->SyntaxProvider()->SupportsNullsOrdering())
        FNullsOrdering = Nulls;
    Changed();
}

QString TvqSelectItem::GetSortOrderText() const
{
    if (FSortType == 0)
        return QString();
    return QString::number(FSelectList->SortOrder().indexOf(const_cast<TvqSelectItem *>(this)) + 1);
}

void TvqSelectItem::SetSortOrderText(const QString &Text)
{
    if (FSelectList->GridRefreshing())
        return;
    const QString T = Text.trimmed();
    if (T.isEmpty()) {
        SetSortType(0);
        Changed();
        return;
    }
    if (FSortType == 0)
        SetSortType(1);
    bool Ok = false;
    const int N = T.toInt(&Ok);
    if (Ok && T != GetSortOrderText()) {
        QList<TvqSelectItem *> &Order = FSelectList->FSortOrder;
        const int Target = std::max(0, std::min<int>(N, static_cast<int>(Order.size())) - 1);
        Order.removeOne(this);
        Order.insert(Target, this);
    }
    Changed();
}

void TvqSelectItem::SetSortType(int Value)
{
    QList<TvqSelectItem *> &Order = FSelectList->FSortOrder;
    if (Value != 0 && !CanSort())
        return;
    if (Value != 0) {
        if (!Order.contains(this)) {
            Order.append(this);
            FOrderByTemplate.reset();
        }
    } else {
        Order.removeOne(this);
        FOrderByTemplate.reset();
        FNullsOrdering = 0;
    }
    FSortType = static_cast<std::uint8_t>(Value);
}

void TvqSelectItem::SetGrouping(bool Value)
{
    if (Value && !CanGroup())
        return;
    FGrouping = Value;
    Changed();
}

void TvqSelectItem::SetConditionType(int Value)
{
    FConditionType = static_cast<std::uint8_t>(Value);
    Changed();
}

void TvqSelectItem::Clear()
{
    FExpression.reset();
    TvqSelectRowsBySource::RowsChanged();
    FAlias.reset();
    FCriteria.clear();
    FConditionType = 1;
    FGrouping = false;
    FGroupPosition = -1;
    SetSortType(0);
}

void TvqSelectItem::SetOrderByTemplate(std::unique_ptr<TSQLOrderByItem> Item)
{
    // A row is in the sort order while it has a sort type: looking for it there went over the whole
    // order for each item of a long ORDER BY.
    if (FSortType == 0)
        FSelectList->FSortOrder.append(this);
    FSortType = Item->Descending ? 2 : 1;
    FNullsOrdering = Item->NullsOrder;
    FOrderByTemplate = std::move(Item);
}

void TvqSelectItem::DropSortExpression()
{
    if (FOrderByTemplate)
        FOrderByTemplate->Expression.reset();
}

std::unique_ptr<TSQLExpressionItem> TvqSelectItem::BuildExpression() const
{
    TSQLExpressionItem *E = ExpressionItem();
    if (FAggregate && FExpression) {
        std::unique_ptr<TSQLExpressionAggregate> Call = astClone(*FAggregate, FSelectList->Context());
        // A * row has no argument: the call prints Count(*).
        if (E)
            Call->Argument.reset(astClone(*E, FSelectList->Context()));
        return Call;
    }
    return E ? astClone(*E, FSelectList->Context()) : nullptr;
}

std::unique_ptr<TSQLSelectItem> TvqSelectItem::BuildSelectItemNode() const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!FExpression)
        return nullptr;
    if (!ExpressionItem() && !FAggregate)
        return astClone(*static_cast<TSQLSelectItem *>(FExpression.get()), Ctx);
    auto Item = std::make_unique<TSQLSelectItemExpression>(Ctx);
    Item->Expression.reset(BuildExpression());
    if (FAlias)
        Item->Alias.reset(astClone(*FAlias, Ctx));
    return Item;
}

std::unique_ptr<TSQLExpressionColumn> TvqSelectItem::BuildResultColumn(const TvqOutputNames *Names) const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!FOutput || !Names || !Ctx)
        return nullptr;
    // The name as the SELECT list writes it: an alias, else the column's own name.
    TastTokenIdentifier *Name = nullptr;
    if (FAlias)
        Name = NodeCast<TastTokenIdentifier>(FAlias->Name.get());
    else if (TSQLObjectColumn *Own = Column(); Own && Own->GetCount() > 0)
        Name = NodeCast<TastTokenIdentifier>(Own->GetItem(0));
    if (!Name)
        return nullptr;
    const QStringList Given = GetResultColumnNames();
    if (Given.size() != 1 || !TvqSelectList::IsColumnNameFree(*Names, Given.first(), this))
        return nullptr;
    auto Column = std::make_unique<TSQLObjectColumn>(Ctx);
    Column->AppendPart(astClone(*Name, Ctx));
    auto Expression = std::make_unique<TSQLExpressionColumn>(Ctx);
    Expression->Column.reset(std::move(Column));
    return Expression;
}

std::unique_ptr<TSQLOrderByItem> TvqSelectItem::BuildOrderByItem(const TvqOutputNames *Names) const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    std::unique_ptr<TSQLOrderByItem> Item =
        FOrderByTemplate ? astClone(*FOrderByTemplate, Ctx) : std::make_unique<TSQLOrderByItem>(Ctx);
    // A query with unions is sorted by the columns of its result, and the servers know no table of its
    // SELECTs there. A loaded item that names the row's column already, or that says something else than
    // the row, is written as it was read.
    std::unique_ptr<TSQLExpressionColumn> Result = BuildResultColumn(Names);
    TSQLExpressionItem *Kept = Item->Expression.get();
    if (Result && (!Kept || (!NamesResultColumn(Kept, Result.get()) &&
                             SameExpressionSQL(Kept, BuildExpression().get())))) {
        Item->Expression.reset(std::move(Result));
    } else if (!Item->Expression) {
        TvqBaseSyntaxProvider *Provider = Ctx ? Ctx->SyntaxProvider() : nullptr;
        if (FOutput && FAlias && FAlias->Name && Provider && Provider->AllowsOrderByAlias()) {
            std::unique_ptr<TSQLExpressionItem> Column = Ctx->ParseExpression(GetAliasText());
            Item->Expression.reset(Column ? std::move(Column) : BuildExpression());
        } else {
            Item->Expression.reset(BuildExpression());
        }
    }
    Item->Descending = FSortType == 2;
    Item->NullsOrder = FNullsOrdering;
    return Item;
}

bool TvqSelectItem::SameExpression(TSQLExpressionItem *Node) const
{
    TSQLExpressionItem *E = ExpressionItem();
    return E && Node && SameExpressionSQL(E, Node);
}

QString TvqSelectItem::ResultName() const
{
    if (FAlias)
        return GetAliasText();
    if (FAggregate)
        return QString();
    if (auto *Column = NodeCast<TSQLExpressionColumn>(UnwrapBrackets(ExpressionItem())))
        return Column->GetSQL(FSelectList->Context()->UnquotedSQLBuilder()).section(u'.', -1);
    return QString();
}

void TvqSelectItem::EditGrouping(bool Value)
{
    if (Value && !CanGroup())
        return;
    vqInUpdate(FSelectList, [&] {
        const bool First = Value && !FSelectList->HasGrouping();
        FGrouping = Value;
        if (Value) {
            FAggregate.reset();
            FConditionType = 1;
            if (First) {
                TvqQueryBuilder *Builder = FSelectList->Builder();
                const bool MSStyle = Builder && Builder->SelectListOptions() &&
                                     Builder->SelectListOptions()->UseMSStyleGrouping();
                for (int I = 0; I < FSelectList->GetCount(); ++I) {
                    TvqSelectItem *Row = FSelectList->GetItem(I);
                    if (Row != this && Row->CanGroup() && (Row->FOutput || Row->FSortType != 0)) {
                        Row->FGrouping = true;
                        Row->FConditionType = MSStyle ? 2 : 1;
                    }
                }
            }
        } else if (IsAggregated()) {
            FConditionType = 2;
        } else if (FSelectList->HasGrouping()) {
            FConditionType = 1;
            FOutput = false;
            SetSortType(0);
        } else {
            FConditionType = 1;
        }
        Changed();
    });
}

void TvqSelectItem::EditConditionType(int Value)
{
    FConditionType = static_cast<std::uint8_t>(Value);
    if (Value == 1)
        FAggregate.reset();
    if (Value == 2 && CanGroup() && !IsAggregated())
        FGrouping = true;
    Changed();
}

void TvqSelectItem::EditOutput(bool Value)
{
    if (Value && !CanOutput())
        throw Exception(vqLocalizedMessage("vqQBCantSelectExpression"));
    FOutput = Value;
    if (FOutput && CanGroup() && FSelectList->HasGrouping() && !IsAggregated())
        FGrouping = true;
    // A calculated field exists only in the metadata: a subquery must name it for the outer query.
    if (FOutput && FSelectList->UnionSubQuery() && FSelectList->UnionSubQuery()->SubQuery() &&
        FSelectList->UnionSubQuery()->SubQuery()->IsSubQuery())
        AddFieldNameAsAlias();
    ApplyAliasRules(2);
    Changed();
}

QString TvqSelectItem::GetGroupingTypeText() const
{
    if (!FExpression)
        return QString();
    if (!FAggregate && !FGrouping && FConditionType == 1)
        return QStringLiteral("Where");
    if (!FAggregate && FGrouping && FConditionType == 2)
        return QStringLiteral("Group By");
    if (!FGrouping && FConditionType == 2)
        return FAggregate ? GetAggregateText() : QStringLiteral("Having");
    return QString();
}

void TvqSelectItem::SetGroupingTypeText(const QString &Text)
{
    const QString T = Text.trimmed();
    if (T.isEmpty())
        return;
    vqInUpdate(FSelectList, [&] {
        if (T.compare(QStringLiteral("Where"), Qt::CaseInsensitive) == 0) {
            EditConditionType(1);
            FAggregate.reset();
            EditGrouping(false);
        } else if (T.compare(QStringLiteral("Group By"), Qt::CaseInsensitive) == 0) {
            EditGrouping(true);
            FAggregate.reset();
            EditConditionType(2);
        } else if (T.compare(QStringLiteral("Having"), Qt::CaseInsensitive) == 0) {
            FAggregate.reset();
            EditGrouping(false);
            SetConditionType(2);
        } else {
            FGrouping = false;
            FConditionType = 2;
            SetAggregateByText(T);
            Changed();
        }
    });
}
