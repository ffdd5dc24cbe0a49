/*
 * Lists the objects that foreign keys join to a box's object, and adds the chosen one with its
 * links. Group turns each of the two relation lists into sorted captions, and
 * vqFillLinkedObjectsMenu makes a menu item of each, which calls vqAddLinkedObject with its
 * relation. That function adds the datasource and links the field pairs in one update of the
 * block, then scrolls the box with the child fields into view.
 */
#include "builder/design/vqQBLinkedObjects.h"

#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QMap>
#include <algorithm>

namespace {

// Item 0 is taken as the field's own name; a null or empty name gives an empty string.
QString OwnName(const TSQLQualifiedName *Name)
{
    return Name && Name->GetCount() > 0 ? Name->GetItem(0)->Text() : QString();
}

struct TEntry
{
    QString Caption;
    TvqMetadataRelation *Relation;
    int ImageIndex;
};

// One group of the menu: relations by the other object's name (sorted ignoring case); an object with
// several relations gets one item per relation with the field that tells them apart.
QList<TEntry> Group(TvqDatasource *D, const std::vector<TvqMetadataRelation *> &Relations, bool Referencing)
{
    TSQLBuilder *Plain = D->Context()->PlainSQLBuilder();
    // The lower-case key both sorts and merges: "Orders" and "ORDERS" fall into one group, whose
    // caption is the spelling met last.
    QMap<QString, QList<TvqMetadataRelation *>> ByObject;
    QMap<QString, QString> Names;
    for (TvqMetadataRelation *R : Relations) {
        // Without a field on both sides the relation could give no link.
        if (R->KeyFields()->GetCount() == 0 || R->ChildFields()->GetCount() == 0)
            continue;
        // The flag is read in opposite senses for the two lists: when set, the other object is the
        // key object among the referencing relations and the child object among the foreign keys.
        const bool KeyIsOther = Referencing ? R->IsForeignKey() : !R->IsForeignKey();
        TvqMetadataObject *Other = KeyIsOther ? R->GetKeyObject() : R->GetChildObject();
        if (!Other)
            continue;
        const QString Name = Other->GetQualifiedNameSQL(true, true, true, Plain);
        ByObject[Name.toLower()].append(R);
        Names[Name.toLower()] = Name;
    }
    QList<TEntry> Entries;
    for (auto It = ByObject.cbegin(); It != ByObject.cend(); ++It) {
        const QString Name = Names[It.key()];
        for (TvqMetadataRelation *R : It.value()) {
            const int Image = Referencing ? 0 : 1;
            if (It.value().size() == 1) {
                Entries.append({Name, R, Image});
                continue;
            }
            // The other object's referencing column, or this object's own column of the relation.
            const QString Field = OwnName(R->KeyFields()->GetItem(0));
            // Two relations to Orders through CustomerID and PayerID give "Orders.CustomerID" and
            // "Orders.PayerID" in the referencing group, and "Orders (CustomerID)" and "Orders
            // (PayerID)" in the other. A composite key shows its first field only.
            Entries.append({Referencing ? Name + QLatin1Char('.') + Field
                                        : Name + QStringLiteral(" (") + Field + QLatin1Char(')'),
                            R, Image});
        }
    }
    return Entries;
}

} // namespace

const char *const vqLinkedObjectsImageList = "VQQBLINKTOREFERENCED,VQQBLINKTOREFERENCING";

void vqFillLinkedObjectsMenu(TvqDatasource *Datasource, TvqMenuItem *Parent)
{
    TvqQueryBuilder *B = Datasource->Builder();
    TvqMetadataObject *Object = Datasource->GetMetadataObject();
    TvqUnionSubQuery *Block = Datasource->UnionSubQuery();
    // Returns before anything is added, so in these cases the menu lacks even the disabled item.
    if (!B || !Object || !Block)
        return;
    QList<TvqMetadataRelation *> Used;
    QList<TvqLink *> Links;
    // The links of the whole block are collected and then narrowed to those with this box at
    // either end; a link that matches no relation checks nothing.
    Block->DatasourceGroup()->CollectLinks(Links);
    for (TvqLink *L : Links)
        if (L->LeftDatasource() == Datasource || L->RightDatasource() == Datasource)
            if (TvqMetadataRelation *R = L->FindRelation())
                Used.append(R);
    // Each group is sorted on its own, so the names start again from the top where the second one
    // begins.
    const QList<TEntry> Entries = Group(Datasource, Object->GetReferencingRelations(), true) +
                                  Group(Datasource, Object->GetForeignKeyRelations(), false);
    for (const TEntry &E : Entries) {
        TvqMetadataRelation *R = E.Relation;
        // The action keeps the bare datasource and relation pointers, so both must live as long as
        // the menu can be used. A relation already in use is checked but stays enabled and can be
        // chosen again.
        B->AddPopupMenuItem(
             Parent, E.Caption, [Datasource, R](TvqMenuItem *) { vqAddLinkedObject(Datasource, R); }, false,
             Used.contains(R), true, R)
            ->ImageIndex = E.ImageIndex;
    }
    if (Entries.isEmpty())
        B->AddPopupMenuItem(Parent, vqLocalizedMessage("vqQBNoLinkedObjects"), nullptr, false, false, false);
}

TvqDatasource *vqAddLinkedObject(TvqDatasource *Datasource, TvqMetadataRelation *Relation)
{
    TvqUnionSubQuery *Block = Datasource->UnionSubQuery();
    TvqMetadataObject *Object = Datasource->GetMetadataObject();
    if (!Block || !Object || !Relation)
        return nullptr;
    // A relation of an object to itself has the same object at both ends: the existing box then
    // takes the key side and the added one the child side.
    const bool KeyHere = Relation->GetKeyObject() == Object;
    TvqMetadataObject *Other = KeyHere ? Relation->GetChildObject() : Relation->GetKeyObject();
    if (!Other)
        return nullptr;
    // The field pairs are taken first: loading the added object's fields may read its keys again and
    // put a new copy of the relation in this one's place.
    QList<std::pair<QString, QString>> Pairs;
    // Fields beyond the shorter list have no partner and are left out: 2 key fields and 1 child
    // field give one pair.
    const int Count = std::min(Relation->KeyFields()->GetCount(), Relation->ChildFields()->GetCount());
    for (int K = 0; K < Count; ++K)
        Pairs.append(
            {OwnName(Relation->KeyFields()->GetItem(K)), OwnName(Relation->ChildFields()->GetItem(K))});
    // Both are set inside the update and needed after it; ChildSide stays null when nothing was
    // added, which also skips the scrolling.
    TvqDatasource *Added = nullptr;
    TvqDatasource *ChildSide = nullptr;
    vqInUpdate(Block, [&] {
        Added = Block->AddDatasource(
            TSQLFromObject::CreateFromObjectForMetadata(Block->Context(), Other, nullptr));
        if (!Added)
            return;
        // CreateLink gets the key side first whichever of the two boxes is the new one.
        TvqDatasource *KeySide = KeyHere ? Datasource : Added;
        ChildSide = KeyHere ? Added : Datasource;
        for (const auto &[KeyField, ChildField] : Pairs)
            Block->CreateLink(KeySide, KeyField, ChildSide, ChildField);
    });
    // The box that holds the child fields comes into view once the boxes have followed the model.
    if (ChildSide && !ChildSide->IsDestroying())
        if (auto *Panel = dynamic_cast<IvqUnionSubQueryControl *>(Block->GetTabSheet()))
            Panel->ScrollInView(ChildSide->GetControl(0));
    return Added;
}
