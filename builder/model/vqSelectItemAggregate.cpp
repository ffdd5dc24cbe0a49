// The Aggregate cell of a grid row and the automatic aliases of unnamed output columns.
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>

namespace {

// Keeps a row's aggregate apart from the expression it is applied to and converts it to and from
// the cell's text. GetAggregateLists works out from dialect, metadata and expression which names
// are allowed; the pick list, typed text and the check after a new expression go by its three
// lists. Typed text passes through SetAggregateText, SetAggregateByText and SetAggregate, which
// also settle grouping and condition type. NormalizeAggregate makes the same split for a loaded
// call.
QString AggregateName(TSQLExpressionAggregate *Aggregate, TvqBaseSQLContext *Ctx)
{
    if (!Aggregate || !Aggregate->Name || !Ctx)
        return QString();
    return Aggregate->Name->GetSQL(Ctx->UnquotedSQLBuilder());
}

// "COUNT DISTINCT" gives 1 and leaves "COUNT"; each word is cut only from a longer text.
int StripAggregateQuantifier(QString &Text)
{
    // The words are matched in upper case as they stand, so the caller passes upper-cased text.
    // The leading space keeps a name that merely ends in such letters whole.
    static const struct
    {
        const char *Word;
        int Quantifier;
    } Words[] = {{" DISTINCT", 1}, {" ALL", 0}, {" UNIQUE", 2}};
    for (const auto &W : Words) {
        const QString Word = QLatin1String(W.Word);
        if (Text.size() > Word.size() && Text.endsWith(Word)) {
            Text.chop(Word.size());
            Text = Text.trimmed();
            return W.Quantifier;
        }
    }
    return -1;
}

// Returns a pointer into Names, in that list's spelling, so the list must outlive its use.
const QString *FindName(const QStringList &Names, const QString &Text)
{
    for (const QString &Name : Names)
        if (Name.compare(Text, Qt::CaseInsensitive) == 0)
            return &Name;
    return nullptr;
}

} // namespace

void TvqSelectItem::GetAggregateLists(QStringList &Extra, QStringList &Distinct, QStringList &Asterisk) const
{
    Extra.clear();
    Distinct.clear();
    Asterisk.clear();
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    TvqBaseSyntaxProvider *Provider = Ctx ? Ctx->SyntaxProvider() : nullptr;
    if (!Provider || !FExpression)
        return;
    if (IsAllColumns()) {
        Provider->GetAsteriskAggregateFunctions(Asterisk);
        return;
    }
    if (!ExpressionItem() || (ExpressionItem()->IsCondition() && !Provider->AllowsConditionsAsValues()))
        return;
    Provider->GetExtraAggregateFunctions(Extra);
    Provider->GetAggregateFunctions(Distinct);
    // The server's own aggregates, as the metadata names them, take DISTINCT like the standard ones.
    TvqQueryBuilder *Builder = FSelectList->Builder();
    TvqMetadataContainer *Container = Builder ? Builder->MetadataContainer() : nullptr;
    TvqMetadataQualifiedNamesList *Custom = Container ? Container->CustomAggregateFunctions() : nullptr;
    for (int I = 0; Custom && I < Custom->GetCount(); ++I)
        Distinct << Custom->GetItem(I)->GetSQL(Ctx->UnquotedSQLBuilder());
}

void TvqSelectItem::KeepAggregateAllowed()
{
    const QString Name = AggregateName(FAggregate.get(), FSelectList->Context());
    if (Name.isEmpty())
        return;
    QStringList Extra, Distinct, Asterisk;
    GetAggregateLists(Extra, Distinct, Asterisk);
    // Distinct is looked at first: a name found there keeps its quantifier, even when Extra lists
    // it too.
    if (FindName(Distinct, Name))
        return;
    if (FindName(Extra, Name) || FindName(Asterisk, Name))
        FAggregate->Quantifier = 0;
    else
        FAggregate.reset();
    Changed();
}

QStringList TvqSelectItem::GetAggregateNames() const
{
    QStringList Extra, Distinct, Asterisk;
    GetAggregateLists(Extra, Distinct, Asterisk);
    QStringList All = Extra + Distinct + Asterisk;
    All.sort(Qt::CaseInsensitive);
    All.removeDuplicates();
    // The empty entry goes in after the sort, so it stays in front. Count in the Distinct list
    // gives '', Count, Count Distinct.
    QStringList Names{QString()};
    for (const QString &Name : All) {
        Names.append(Name);
        if (FindName(Distinct, Name))
            Names.append(Name + QStringLiteral(" Distinct"));
    }
    return Names;
}

QString TvqSelectItem::GetAggregateText() const
{
    QString Text = AggregateName(FAggregate.get(), FSelectList->Context());
    if (Text.isEmpty())
        return Text;
    if (FAggregate->Quantifier == 1)
        Text += QStringLiteral(" Distinct");
    else if (FAggregate->Quantifier == 2)
        Text += QStringLiteral(" Unique");
    return Text;
}

void TvqSelectItem::SetAggregate(std::unique_ptr<TSQLExpressionAggregate> Node)
{
    FAggregate = std::move(Node);
    if (FAggregate) {
        // The row's own expression is the argument, so the one in the node is dropped. An
        // aggregated row is no grouping key, and its condition type becomes 2 instead of 1.
        FAggregate->Argument.reset();
        FGrouping = false;
        FConditionType = 2;
    } else {
        FConditionType = 1;
    }
    Changed();
}

void TvqSelectItem::SetAggregateByText(const QString &Text)
{
    QString T = Text.trimmed().toUpper();
    if (T.isEmpty()) {
        if (FAggregate)
            SetAggregate(nullptr);
        return;
    }
    // "count distinct" arrives as COUNT DISTINCT: T becomes COUNT, Quantifier 1, and just the
    // Distinct list is searched. "count all" gives 0 and may match in Extra or Asterisk too.
    const int Quantifier = StripAggregateQuantifier(T);
    QStringList Extra, Distinct, Asterisk;
    GetAggregateLists(Extra, Distinct, Asterisk);
    const QString *Name = FindName(Distinct, T);
    if (!Name && Quantifier <= 0) {
        Name = FindName(Extra, T);
        if (!Name)
            Name = FindName(Asterisk, T);
    }
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Name || !Ctx)
        return;
    auto Aggregate = std::make_unique<TSQLExpressionAggregate>(Ctx);
    Aggregate->Name.reset(Ctx->MakeQualifiedName(*Name));
    Aggregate->Quantifier = static_cast<std::uint8_t>(std::max(Quantifier, 0));
    SetAggregate(std::move(Aggregate));
}

void TvqSelectItem::SetAggregateText(const QString &Text)
{
    vqInUpdate(FSelectList, [&] {
        SetAggregateByText(Text);
        // With an aggregate in the query, SQL wants the plain output columns grouped. The
        // aggregated row leaves itself out through IsAggregated, and hidden rows stay ungrouped.
        if (IsAggregated() && !FSelectList->HasGrouping()) {
            for (int I = 0; I < FSelectList->GetCount(); ++I) {
                TvqSelectItem *Row = FSelectList->GetItem(I);
                Row->FGrouping = Row->CanGroup() && Row->FOutput && !Row->IsAggregated();
            }
        } else if (!IsAggregated() && FSelectList->HasGrouping() && FOutput && CanGroup()) {
            FGrouping = true;
        }
        TvqQueryBuilder *Builder = FSelectList->Builder();
        // Comes after the aggregate is set, because the alias contains its name.
        if (FOutput && FExpression && CanHaveAlias() && ResultName().isEmpty() && Builder &&
            Builder->SelectListOptions() &&
            Builder->SelectListOptions()->CreateColumnAliasesForUnnamedColumns())
            MakeAutoAlias();
        Changed();
    });
}

void TvqSelectItem::MakeAutoAlias()
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Ctx)
        return;
    QString Base;
    // GetMetadataField is null once an aggregate is set, because Column is; Sum over t.Price
    // therefore takes its name from the column search below.
    if (TvqMetadataField *Field = GetMetadataField(); Field && Field->Name() && Field->Name()->GetCount() > 0)
        Base = Field->Name()->GetItem(0)->Text();
    else if (TSQLExpressionItem *E = ExpressionItem()) {
        TastNodeList Nodes;
        E->GetAllChildren(Nodes);
        Nodes.prepend(E);
        TSQLExpressionColumn *Only = nullptr;
        int Count = 0;
        for (TastNodeBase *Node : Nodes)
            if (auto *Column = NodeCast<TSQLExpressionColumn>(Node)) {
                Only = Column;
                ++Count;
            }
        // t.Price * 2 holds one column and gives Price. With two, as in a + b, neither stands for
        // the whole and the fallback name is used.
        if (Count == 1)
            Base = Only->GetSQL(Ctx->UnquotedSQLBuilder()).section(u'.', -1);
    }
    const int Start = Base.isEmpty() ? 1 : 0;
    if (Base.isEmpty())
        Base = QStringLiteral("Column");
    // Sum over Price gives Sum_Price, Count over * gives Count_Column.
    if (FAggregate)
        Base = AggregateName(FAggregate.get(), Ctx) + u'_' + Base;
    SetAliasInternal(FSelectList->MakeUniqueAlias(Base, Start));
}

void TvqSelectItem::NormalizeAggregate()
{
    // The call is split if its row is not grouped and the condition type is 2, or 0 with no
    // criteria: Sum(x) becomes the aggregate Sum over the expression x. Otherwise it stays whole
    // in FExpression.
    auto *Call = NodeCast<TSQLExpressionAggregate>(ExpressionItem());
    // An ordered aggregate (ListAgg(x Order By y)) stays one expression: the cell has no place for its order.
    if (Call && !Call->Ordering && !FGrouping &&
        ((FConditionType == 0 && FCriteria.empty()) || FConditionType == 2)) {
        // The argument is taken out before the call changes owner; FExpression then holds it in
        // the call's place.
        std::unique_ptr<TastNode> Argument(Call->Argument.release().release());
        if (!Argument)
            Argument = std::make_unique<TSQLSelectItemAllColumns>(FSelectList->Context());
        FAggregate.reset(static_cast<TSQLExpressionAggregate *>(FExpression.release()));
        FExpression = std::move(Argument);
    }
    // Comes after the split. IsAggregated also sees a call left inside the expression, so such a
    // row gets 2 as well.
    if (FConditionType == 0)
        FConditionType = IsAggregated() ? 2 : 1;
}
