// Adding boxes to a SELECT block: aliases that keep every reference unambiguous, and a free place on
// the design pane for a box that has none.
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>
#include <climits>

QString TvqUnionSubQuery::GetSourceReferenceName(const TSQLFromSource *Source, bool WithAlias)
{
    if (!Source)
        return QString();
    // An alias hides the other names; WithAlias False skips it to find what the source would be
    // called without one.
    if (TastTokenIdentifier *Alias = WithAlias ? Source->AliasName() : nullptr)
        return Alias->Text();
    if (TvqMetadataObject *Object = Source->GetMetadataObject())
        return Object->GetShortName();
    if (const auto *Object = NodeCast<TSQLFromObject>(Source)) {
        if (Object->CTE && Object->CTE->Name)
            return Object->CTE->Name->Text();
        // Part 0 is the object's own name, so sales.orders answers orders.
        if (Object->ObjectName && Object->ObjectName->GetCount() > 0)
            return Object->ObjectName->GetItem(0)->Text();
    }
    // A derived table without an alias ends here; AddDatasource takes the empty name as a sign
    // that an alias is needed.
    return QString();
}

bool TvqUnionSubQuery::IsAliasUnique(const QString &Alias, const TvqDatasource *Except) const
{
    // Just the boxes of this block count, not those of outer blocks. An empty Alias is not unique
    // as soon as one box has no name, since the two empty names compare equal.
    QList<TvqDatasource *> Datasources;
    FDatasourceGroup->CollectDatasources(Datasources);
    for (TvqDatasource *Datasource : Datasources)
        if (Datasource != Except &&
            GetSourceReferenceName(Datasource->FromSource()).compare(Alias, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QString TvqUnionSubQuery::MakeUniqueAlias(const QString &Text) const
{
    if (IsAliasUnique(Text))
        return Text;
    // With Orders and orders1 taken, Orders gives Orders2. The number is appended to the whole
    // text, so a taken Query1 gives Query11. The loop ends because the block has a finite number
    // of boxes.
    for (int Suffix = 1;; ++Suffix) {
        const QString Candidate = Text + QString::number(Suffix);
        if (IsAliasUnique(Candidate))
            return Candidate;
    }
}

TvqDatasource *TvqUnionSubQuery::AddDatasource(std::unique_ptr<TSQLFromSource> Source, QPoint Point)
{
    if (!Context() || !Context()->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    if (!Source)
        return nullptr;
    // Resolves the source against the CTEs and sources visible in this block. It is repeated after
    // each step that may change the source: a new alias here, and the handler below.
    auto Bind = [&] {
        TastCTEList CTEs;
        TastSourceList Sources;
        const_cast<TvqUnionSubQuery *>(this)->CollectNameScope(CTEs, Sources, true);
        Source->PrepareAndFixup(CTEs, Sources, nullptr);
    };
    // Bound before the name is asked for, because the name may come from the metadata object.
    Bind();
    const QString Name = GetSourceReferenceName(Source.get());
    if (Name.isEmpty() || !IsAliasUnique(Name)) {
        // The base for the alias is the object's alternative name if it has one, else the name
        // that clashed, else a fixed word. A second Orders box without an alternative name becomes
        // Orders1, and a first nameless derived table becomes Query.
        QString Base = Name;
        if (TvqMetadataObject *Object = Source->GetMetadataObject();
            Object && !Object->GetAltName().isEmpty())
            Base = Object->GetAltName();
        if (Base.isEmpty())
            Base = NodeCast<TSQLFromQuery>(Source.get()) ? QStringLiteral("Query") : QStringLiteral("Object");
        std::unique_ptr<TastTokenIdentifier> Alias = Context()->MakeIdentifier(MakeUniqueAlias(Base));
        // An alias node already there is kept and just its name is replaced.
        if (!Source->Alias)
            Source->Alias.reset(std::make_unique<TSQLAliasObjectAlias>(Context()));
        Source->Alias->Name.reset(std::move(Alias));
        Bind();
    }
    TvqQueryBuilder *B = Builder();
    // Asked before the group is touched: on a refusal Source is simply freed and the model is as
    // it was.
    if (B && B->OnBeforeAddDatasource) {
        bool Allow = true;
        B->OnBeforeAddDatasource(B, this, Source.get(), Allow, Point);
        if (!Allow)
            return nullptr;
        // The handler may have changed the source.
        Bind();
    }
    // Comes after the handler, so the check sees the source in the form in which it will be added.
    if (B)
        B->CheckSourceToAdd(this, Source.get());
    // The place is the datasource's before its box is made: at (0, 0) the box looks for a free one,
    // and a place set after it would move the box back onto the others.
    TvqDatasource *Result = nullptr;
    vqInUpdate(FDatasourceGroup, [&] {
        Result = FDatasourceGroup->AddNewDatasource(std::move(Source));
        Result->SetLeft(Point.x());
        Result->SetTop(Point.y());
    });
    // Raised after the update has closed, when the box has its place; Source is empty by then, so
    // the handler gets the new datasource.
    if (B && B->OnAfterAddDatasource)
        B->OnAfterAddDatasource(B, this, Result);
    return Result;
}

TvqDatasource *TvqUnionSubQuery::AddObject(const QString &ObjectName, const QString &Alias)
{
    // Raises where AddMetadataObject and AddFromSource answer null, so callers of this one must
    // expect an exception for a missing dialect as well as for a name that does not parse.
    if (!Context() || !Context()->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    std::unique_ptr<TSQLQualifiedName> Name = Context()->ParseQualifiedName(ObjectName);
    if (!Name)
        throw Exception(vqLocalizedMessage("vqQBBadObjectName"));
    std::unique_ptr<TastTokenIdentifier> AliasName;
    if (!Alias.isEmpty())
        AliasName = Context()->MakeIdentifier(Alias);
    // No point is given, so the box looks for a free place itself.
    return ShowAdded(AddDatasource(Context()->NewFromObject(Name.get(), AliasName.get())));
}

// Hands its argument back, null included, so it can be wrapped around the call that adds. It
// scrolls just when both the panel and the box have a control.
TvqDatasource *TvqUnionSubQuery::ShowAdded(TvqDatasource *Datasource)
{
    auto *Panel = dynamic_cast<IvqUnionSubQueryControl *>(GetControl(0));
    if (Panel && Datasource && Datasource->GetControl(0))
        Panel->ScrollInView(Datasource->GetControl(0));
    return Datasource;
}

TvqDatasource *TvqUnionSubQuery::AddFromSource(std::unique_ptr<TSQLFromSource> Source, QPoint Point,
                                               const TastTokenIdentifier *Alias)
{
    if (!Builder() || !Context() || !Context()->SyntaxProvider() || !Source)
        return nullptr;
    if (Alias) {
        // The given alias replaces a name the source already had. It is cloned, so the caller
        // keeps its own; AddDatasource may still number it when it is taken.
        if (!Source->Alias)
            Source->Alias.reset(std::make_unique<TSQLAliasObjectAlias>(Context()));
        Source->Alias->Name.reset(astClone(*Alias, Context()));
    }
    return AddDatasource(std::move(Source), Point);
}

TvqDatasource *TvqUnionSubQuery::AddFromObjectExpression(const QString &Text, QPoint Point,
                                                         const QString &AliasText)
{
    if (!Context() || !Context()->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    // A text that is no FROM object is refused at its token, before the model is touched.
    std::unique_ptr<TSQLFromSource> Source = Context()->ParseFromObject(Text);
    if (!Source)
        throw Exception(vqLocalizedMessage("vqQBBadFromObjectExpression"));
    std::unique_ptr<TastTokenIdentifier> Alias;
    // An alias of blanks alone counts as none.
    if (!AliasText.trimmed().isEmpty())
        Alias = Context()->MakeIdentifier(AliasText.trimmed());
    return AddFromSource(std::move(Source), Point, Alias.get());
}

TvqDatasource *TvqUnionSubQuery::AddMetadataObject(TvqMetadataObject *Object, QPoint Point,
                                                   const QString &Alias)
{
    // Without an object or a dialect nothing is added and null is returned, with no exception.
    if (!Object || !Context() || !Context()->SyntaxProvider())
        return nullptr;
    std::unique_ptr<TastTokenIdentifier> AliasName;
    if (!Alias.isEmpty())
        AliasName = Context()->MakeIdentifier(Alias);
    return ShowAdded(AddDatasource(
        TSQLFromObject::CreateFromObjectForMetadata(Context(), Object, AliasName.get()), Point));
}

TvqDatasource *TvqUnionSubQuery::AddObjectByName(const QString &NameText, const QString &AliasText)
{
    TvqQueryBuilder *B = Builder();
    if (!B || !Context() || !Context()->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    std::unique_ptr<TSQLQualifiedName> Name = Context()->MakeQualifiedName(NameText);
    if (!Name)
        throw Exception(vqLocalizedMessage("vqQBBadObjectName"));
    // Stays null without a metadata container; the event and the runner are called all the same,
    // with the name as typed.
    TvqMetadataObject *Procedure =
        B->MetadataContainer() ? B->MetadataContainer()->FindProcedure(Name.get()) : nullptr;
    QString Call;
    bool Abort = false;
    // The event comes first and may supply the call text or abort. Abort wins even when a call
    // text was filled in.
    if (B->OnQueryProcedureParameters)
        B->OnQueryProcedureParameters(B, NameText, Procedure, Call, Abort);
    if (Abort)
        return nullptr;
    // The runner is asked just while the call is still empty. A missing runner, a refusal or a
    // call that is still empty afterwards adds nothing.
    if (Call.isEmpty() && (!B->ProcedureParametersRunner ||
                           !B->ProcedureParametersRunner(NameText, Procedure, Call) || Call.isEmpty()))
        return nullptr;
    QString Alias;
    if (!AliasText.isEmpty())
        Alias = Context()->MakeIdentifier(AliasText)->GetSQL(Context()->DefaultSQLBuilder());
    // The dialect wraps the call the way it writes a table function, and the result is parsed like
    // any typed FROM object, so text that does not parse raises there.
    return AddFromObjectExpression(Context()->SyntaxProvider()->WrapTableFunctionCall(Call), QPoint(), Alias);
}

TvqDatasource *TvqUnionSubQuery::AddObjectFromText(const QString &NameText, const QString &AliasText)
{
    return AddObjectByName(NameText, AliasText);
}

TvqDatasource *TvqUnionSubQuery::AddDerivedTable()
{
    if (!Builder() || !Context() || !Context()->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    TvqDatasource *Result = nullptr;
    vqInUpdate(FDatasourceGroup, [&] {
        auto Statement = std::make_unique<TSQLSubSelectStatement>(Context());
        auto Block = std::make_unique<TSQLSubQuerySelectExpression>(Context());
        // The inner SELECT gets an empty item list and an empty FROM clause instead of null ones;
        // LoadFromExpression takes its FROM branch just for a block that has the clause.
        Block->SelectItems.reset(std::make_unique<TSQLSelectItems>(Context()));
        Block->From.reset(std::make_unique<TSQLFromClause>(Context()));
        Statement->Add(std::move(Block));
        auto Source = std::make_unique<TSQLFromQuery>(Context());
        Source->Statement.reset(std::move(Statement));
        Source->Alias.reset(std::make_unique<TSQLAliasObjectAlias>(Context()));
        // The generated name is still checked by AddDatasource, which numbers it if a box of this
        // block already uses it.
        Source->Alias->Name.reset(Builder()->GenerateQueryName());
        Result = AddDatasource(std::move(Source));
    });
    return Result;
}

TvqDatasource *TvqUnionSubQuery::AddCTEReference(TSQLWithClauseItem *WithItem)
{
    if (!WithItem || !WithItem->Name || !Context() || !Context()->SyntaxProvider())
        return nullptr;
    auto Name = std::make_unique<TSQLQualifiedName>(Context());
    // The name is cloned because the WITH item keeps its own.
    Name->AppendPart(astClone(*WithItem->Name, Context()));
    std::unique_ptr<TastTokenIdentifier> Alias;
    // A first reference to CTE c goes without an alias; a second one in the same block gets c1.
    if (!IsAliasUnique(WithItem->Name->Text()))
        Alias = Context()->MakeIdentifier(MakeUniqueAlias(WithItem->Name->Text()));
    return ShowAdded(AddDatasource(Context()->NewFromObject(Name.get(), Alias.get())));
}

TvqDatasource *TvqUnionSubQuery::AddNewCTE()
{
    TvqQueryBuilder *B = Builder();
    if (!B || !Context() || !Context()->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    TvqDatasource *Result = nullptr;
    // The bracket is the builder's, since both the main query's CTE list and this block change.
    vqInUpdate(B, [&] {
        std::unique_ptr<TastTokenIdentifier> Name = B->GenerateQueryName();
        TvqSubQuery *Own = SubQuery();
        // Inside a CTE the new one goes before it, so that it can read it.
        TSQLWithClauseItem *Item = Own && Own->IsCTE()
                                       ? B->RootQuery()->InsertCTE(Own->GetCTEIndex(), nullptr, Name.get())
                                       : B->RootQuery()->AddCTE(nullptr, Name.get());
        // AddCTEReference answers null for a null Item, so a CTE that was not made gives a null
        // result here.
        Result = AddCTEReference(Item);
    });
    return Result;
}

bool TvqUnionSubQuery::UseJoinSyntax() const
{
    TvqBaseSyntaxProvider *Provider = Context() ? Context()->SyntaxProvider() : nullptr;
    if (!Provider)
        return true;
    // A dialect without JOIN syntax settles the matter before any link or option is looked at.
    if (!Provider->SupportsJoinSyntax())
        return false;
    QList<TvqLink *> Links;
    FDatasourceGroup->CollectLinks(Links);
    bool AnyWhere = false;
    for (TvqLink *Link : Links) {
        // One JOIN link in the block is enough for new links to be JOIN links too, whatever the
        // option says.
        if (Link->Kind() == TvqLink::JoinLink)
            return true;
        AnyWhere = true;
    }
    const bool WhereByDefault =
        Builder() && Builder()->LinkOptions() && Builder()->LinkOptions()->CreateWhereJoinsByDefault();
    // Where the dialect has no outer-join operator for WHERE conditions, existing WHERE links
    // carry no weight and the option alone decides.
    if (!Provider->SupportsPlusOuterJoin() && !Provider->SupportsAsteriskOuterJoin())
        return !WhereByDefault;
    if (!AnyWhere)
        return !WhereByDefault;
    // The dialect has such an operator and the block has WHERE links alone: a new link follows
    // them, so the two forms are not mixed.
    return false;
}

TvqLink *TvqUnionSubQuery::CreateLink(TvqDatasource *A, const QString &FieldA, TvqDatasource *B,
                                      const QString &FieldB)
{
    // A box is not linked to itself; a self-join needs two boxes of the table.
    if (!A || !B || A == B || !Context())
        return nullptr;
    auto Column = [&](TvqDatasource *D, const QString &Field) {
        auto Name = std::make_unique<TSQLObjectColumn>(Context());
        Name->AppendPartText(Field);
        // The column is tied to its box's source directly and not looked up by name, so it belongs
        // to the right box even when both have a field of that name.
        Name->SetSource(D->FromSource());
        auto Expression = std::make_unique<TSQLExpressionColumn>(Context());
        Expression->Column.reset(std::move(Name));
        return Expression;
    };
    std::unique_ptr<TSQLExpressionItem> Condition = TSQLExpressionOperatorBinary::CreateWithOperands(
        Context(), Column(A, FieldA), QStringLiteral("="), Column(B, FieldB));
    // Decided before the link is added, because UseJoinSyntax judges by the links already there.
    const int Kind = UseJoinSyntax() ? TvqLink::JoinLink : TvqLink::WhereLink;
    TvqLink *Link = nullptr;
    vqInUpdate(FDatasourceGroup, [&] {
        Link = FDatasourceGroup->AddLink(nullptr, std::move(Condition), Kind, true);
        if (!Link || Kind != TvqLink::JoinLink)
            return;
        // When boxes may be reordered, Rearrange takes over and the join kind is not set here.
        if (Builder() && Builder()->CanReorderDatasources()) {
            Link->Group()->Rearrange();
            return;
        }
        Link->ClearIsNew();
        // A joined item with no join kind or with a cross join becomes an inner join, as a cross
        // join takes no ON condition. A kind such as a left join, already chosen, is left alone.
        TSQLFromSource *Joined = TvqDatasourceGroup::ItemSource(Link->JoinedItem());
        if (Joined && (!Joined->JoinKind ||
                       Joined->JoinKind->ClassType().InheritsFrom(TSQLJoinKindCross::StaticClass())))
            Link->Group()->SetItemJoinKind(Link->JoinedItem(), &TSQLJoinKindInner::StaticClass());
    });
    return Link;
}

namespace {

QString OwnName(const TSQLQualifiedName *Name)
{
    // Part 0 is the field's own name without its qualifiers; a null or empty name gives an empty
    // text.
    return Name && Name->GetCount() > 0 ? Name->GetItem(0)->Text() : QString();
}

bool SameFieldName(TastContextBase *Context, const TSQLObjectColumn *Column, const QString &Name)
{
    if (!Column || Column->GetCount() == 0)
        return false;
    // Compared as identifiers by the context and not as plain text, so its rules for names apply.
    std::unique_ptr<TastTokenIdentifier> Other = Context->MakeIdentifier(Name);
    return Context->CompareNameParts(*Column->GetItem(0), *Other) == 0;
}

// A synonym stands for its target; followed a bounded number of steps so that a cycle ends.
TvqMetadataObject *ResolveTarget(TvqMetadataObject *Object)
{
    // A synonym with no known target stands for itself. With two synonyms that point at each
    // other, the twenty steps end on the one it started from.
    for (int Step = 0; Step < 20 && Object; ++Step) {
        auto *Synonym = dynamic_cast<TvqMetadataSynonym *>(Object);
        if (!Synonym || !Synonym->GetReferencedObject())
            break;
        Object = Synonym->GetReferencedObject();
    }
    return Object;
}

} // namespace

TvqLink *TvqUnionSubQuery::CreateLinkIfAllowed(TvqDatasource *A, const QString &FieldA, TvqDatasource *B,
                                               const QString &FieldB, TvqMetadataRelation *Relation)
{
    TvqQueryBuilder *QB = Builder();
    if (QB && QB->OnLinkCreating) {
        auto Field = [&](TvqDatasource *D, const QString &Name) -> TvqMetadataField * {
            // A box without a field list, or a name not in it, gives the handler a null field.
            TvqMetadataFieldsList *Fields = D->GetFields();
            const int Index = Fields ? Fields->IndexOfNameStr(Name) : -1;
            return Index >= 0 ? Fields->GetField(Index) : nullptr;
        };
        bool Allow = true;
        QB->OnLinkCreating(QB, this, A, Field(A, FieldA), B, Field(B, FieldB), Relation, Allow);
        if (!Allow)
            return nullptr;
    }
    TvqLink *Link = CreateLink(A, FieldA, B, FieldB);
    // Follows only a link that was really made; CreateLink may still answer null after the handler
    // allowed it.
    if (Link && QB && QB->OnLinkCreated)
        QB->OnLinkCreated(QB, Link);
    return Link;
}

TvqLink *TvqUnionSubQuery::FindLink(TvqDatasource *A, const QString &FieldA, TvqDatasource *B,
                                    const QString &FieldB) const
{
    QList<TvqLink *> Links;
    FDatasourceGroup->CollectLinks(Links);
    // The order of the sides matters, so a caller that does not care has to ask twice, as
    // CreateLinksByFieldNames does. Links that are not valid are passed over.
    for (TvqLink *Link : Links)
        if (Link->Valid() && Link->LeftDatasource() == A && Link->RightDatasource() == B &&
            SameFieldName(Context(), Link->LeftField(), FieldA) &&
            SameFieldName(Context(), Link->RightField(), FieldB))
            return Link;
    return nullptr;
}

int TvqUnionSubQuery::CreateLinksFromRelations(TvqDatasource *Datasource)
{
    if (!Datasource || !Builder() || !Context())
        return 0;
    int Count = 0;
    // A is the box whose object holds the relation and B the candidate for its child side.
    auto FromRelationsOf = [&](TvqDatasource *A, TvqDatasource *B) {
        TvqMetadataObject *Object = A->GetMetadataObject();
        TvqMetadataRelationsList *Relations = Object ? Object->Relations() : nullptr;
        if (!Relations)
            return;
        // B matches by being the child object itself, by the object's full name, or by the name
        // written in the FROM clause, which also works when B has no metadata object.
        TvqMetadataObject *Other = B->GetMetadataObject();
        const auto *Written = NodeCast<TSQLFromObject>(B->FromSource());
        for (int I = 0; I < Relations->GetCount(); ++I) {
            TvqMetadataRelation *R = Relations->GetRelation(I);
            const bool Matches = (Other && R->GetChildObject() == Other) ||
                                 (Other && Context()->SameNames(R->ChildFullName(), Other->FullName())) ||
                                 (Written && Written->ObjectName &&
                                  Context()->SameNames(R->ChildFullName(), Written->ObjectName.get()));
            if (!Matches)
                continue;
            ++Count;
            QStringList Keys;
            for (int K = 0; K < R->KeyFields()->GetCount(); ++K)
                Keys << OwnName(R->KeyFields()->GetItem(K));
            // A relation that names no key fields is taken to refer to the primary key of its own
            // object, in field order.
            if (Keys.isEmpty() && Object->Fields())
                for (int F = 0; F < Object->Fields()->GetCount(); ++F)
                    if (Object->Fields()->GetField(F)->PrimaryKey())
                        Keys << OwnName(Object->Fields()->GetField(F)->Name());
            // Keys and child fields are paired by position up to the shorter list: keys (A, B)
            // against child fields (X) give just A = X.
            for (int K = 0; K < Keys.size() && K < R->ChildFields()->GetCount(); ++K)
                if (CreateLinkIfAllowed(A, Keys[K], B, OwnName(R->ChildFields()->GetItem(K)), R))
                    ++Count;
        }
    };
    QList<TvqDatasource *> Others;
    FDatasourceGroup->CollectDatasources(Others);
    // The new box is left out, so a relation of a table to itself does not link a box to itself.
    // Derived tables drop out on the next line.
    Others.removeAll(Datasource);
    Others.removeIf([](TvqDatasource *D) { return !dynamic_cast<TvqDatasourceObject *>(D); });
    vqInUpdate(Datasource, [&] {
        // Both directions are needed: the new box may be the parent of one box and the child of
        // another.
        for (TvqDatasource *D : Others)
            FromRelationsOf(Datasource, D);
        for (TvqDatasource *D : Others)
            FromRelationsOf(D, Datasource);
    });
    return Count;
}

int TvqUnionSubQuery::CreateLinksByFieldNames(TvqDatasource *Datasource)
{
    if (!Datasource || !Builder() || !Context() || !Datasource->FromSource())
        return 0;
    // Synonyms are followed on both sides, so a table and its synonym count as one object. Without
    // a metadata object Target is null and the comparison below is skipped.
    TvqMetadataObject *Target = ResolveTarget(Datasource->GetMetadataObject());
    TvqMetadataFieldsList *NewFields = Datasource->FromSource()->Fields();
    if (!NewFields)
        return 0;
    QList<TvqDatasource *> Others;
    FDatasourceGroup->CollectDatasources(Others);
    int Count = 0;
    vqInUpdate(Datasource, [&] {
        for (TvqDatasource *D : Others) {
            if (D == Datasource || !dynamic_cast<TvqDatasourceObject *>(D) || !D->FromSource())
                continue;
            // Two boxes of one table (or of its synonyms) share every name: no links by names there.
            if (Target && ResolveTarget(D->GetMetadataObject()) == Target)
                continue;
            TvqMetadataFieldsList *Fields = D->FromSource()->Fields();
            for (int I = 0; Fields && I < Fields->GetCount(); ++I) {
                const QString F = OwnName(Fields->GetField(I)->Name());
                // The match is made by the new box's field list, and each side then keeps its own
                // spelling: F from the other box, GName from the new one.
                const int G = NewFields->IndexOfName(Fields->GetField(I)->Name());
                if (F.isEmpty() || G < 0)
                    continue;
                const QString GName = OwnName(NewFields->GetField(G)->Name());
                // A link over the same pair of fields may run either way, for example one made
                // from a foreign key; both directions are checked so that it is not doubled.
                if (FindLink(D, F, Datasource, GName) || FindLink(Datasource, GName, D, F))
                    continue;
                if (CreateLinkIfAllowed(D, F, Datasource, GName, nullptr))
                    ++Count;
            }
        }
    });
    return Count;
}

QPoint TvqUnionSubQuery::FindFreeBoxPosition(TvqDatasource *Datasource) const
{
    // Lays a grid through the edges of the other boxes and takes the first free cell with room for
    // this one. The constants serve when there is no builder or no options.
    const TvqDesignPaneOptions *Options = Builder() ? Builder()->DesignPaneOptions() : nullptr;
    const int HorzMargin = Options ? Options->LayoutHorzMargin() : 20;
    const int VertMargin = Options ? Options->LayoutVertMargin() : 10;
    const int HorzInterval = Options ? Options->LayoutHorzInterval() : 60;
    const int VertInterval = Options ? Options->LayoutVertInterval() : 20;

    int Width = 0;
    if (auto *Panel = dynamic_cast<IvqUnionSubQueryControl *>(GetControl(0)))
        Width = Panel->DesignPaneWidth();
    // No panel, or one without a width yet, counts as 800 wide.
    if (Width <= 0)
        Width = 800;
    // Boundaries are kept in 64 bits: a box far right or down must not wrap the sums below.
    std::vector<qint64> Cols{0, Width >= 300 ? Width : 500};
    // The last row boundary is as good as endless, so the search can always go further down, while
    // the columns end at the pane's width or at a box edge beyond it.
    std::vector<qint64> Rows{0, INT_MAX};

    QList<TvqDatasource *> All;
    FDatasourceGroup->CollectDatasources(All);
    QList<TvqDatasource *> Others;
    for (TvqDatasource *Other : All) {
        if (Other == Datasource)
            continue;
        Others.append(Other);
        Cols.push_back(Other->Left());
        Cols.push_back(qint64(Other->Left()) + Other->Width());
        Rows.push_back(Other->Top());
        Rows.push_back(qint64(Other->Top()) + Other->Height());
    }
    // A box at (20, 10) of 100 by 50 in a pane 800 wide gives columns 0, 20, 120, 800 and rows 0,
    // 10, 60, INT_MAX. Equal edges stay in as cells of no size.
    std::sort(Cols.begin(), Cols.end());
    std::sort(Rows.begin(), Rows.end());

    const size_t ColCount = Cols.size();
    const size_t RowCount = Rows.size();
    // Blocked[row][col]: the last boundary of each list opens no cell.
    std::vector<std::vector<bool>> Blocked(RowCount, std::vector<bool>(ColCount, false));
    for (size_t R = 0; R < RowCount; ++R)
        Blocked[R][ColCount - 1] = true;
    std::fill(Blocked[RowCount - 1].begin(), Blocked[RowCount - 1].end(), true);
    // Answers the cells First up to but not including End that From..To covers. In columns 0, 20,
    // 120, 800 the span 20..120 gives First 1 and End 2, which is one cell. A box of no width
    // gives an End not above First and so blocks nothing.
    auto Span = [](const std::vector<qint64> &Bounds, qint64 From, qint64 To) {
        size_t First = 0;
        for (size_t I = 0; I < Bounds.size() && Bounds[I] <= From; ++I)
            First = I;
        size_t End = Bounds.size();
        for (size_t I = 0; I < Bounds.size(); ++I)
            if (Bounds[I] >= To) {
                End = I;
                break;
            }
        return std::make_pair(First, End);
    };
    for (TvqDatasource *Other : Others) {
        const auto [C0, C1] = Span(Cols, Other->Left(), qint64(Other->Left()) + Other->Width());
        const auto [R0, R1] = Span(Rows, Other->Top(), qint64(Other->Top()) + Other->Height());
        for (size_t R = R0; R < R1; ++R)
            for (size_t C = C0; C < C1; ++C)
                Blocked[R][C] = true;
    }

    // The interval is counted in because the box is set off from the cell's corner by up to that
    // much. Without a Datasource just the interval has to fit.
    const qint64 NeedWidth = qint64(Datasource ? Datasource->Width() : 0) + HorzInterval;
    const qint64 NeedHeight = qint64(Datasource ? Datasource->Height() : 0) + VertInterval;
    // Rows are the outer loop, so the highest free place wins, and the leftmost one within that
    // row.
    for (size_t R = 0; R + 1 < RowCount; ++R) {
        for (size_t C = 0; C + 1 < ColCount; ++C) {
            if (Blocked[R][C])
                continue;
            // The box and the interval after it, from the cell's corner on, touch no blocked cell;
            // the last boundaries are blocked, so a box past the pane's width never fits.
            bool Fits = true;
            for (size_t RR = R; Fits && RR < RowCount && Rows[RR] < Rows[R] + NeedHeight; ++RR)
                for (size_t CC = C; Fits && CC < ColCount && Cols[CC] < Cols[C] + NeedWidth; ++CC)
                    Fits = !Blocked[RR][CC];
            if (!Fits)
                continue;
            // At the pane's edge the margin applies, after another box the interval. With the box
            // at (20, 10) above and the default spacing, a second box of 100 by 50 fails at
            // columns 0 and 20, fits at 120 and lands at (180, 10).
            const qint64 X = Cols[C] + (Cols[C] == 0 ? HorzMargin : HorzInterval);
            const qint64 Y = Rows[R] + (Rows[R] == 0 ? VertMargin : VertInterval);
            return QPoint(int(std::min<qint64>(X, INT_MAX)), int(std::min<qint64>(Y, INT_MAX)));
        }
    }
    // No cell had room. In an empty pane 800 wide with an interval of 60, a box 740 wide still
    // fits and one of 741 ends here, at the top-left margin.
    return QPoint(HorzMargin, VertMargin);
}
