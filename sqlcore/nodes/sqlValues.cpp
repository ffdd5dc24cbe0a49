/*
 * Builds the value nodes of an expression tree and turns them back into SQL text. Writing runs top
 * down: each node writes its own symbols and hands its children to the builder, so a wrapper such
 * as a row value adds brackets around what its list writes. A column reference has two states:
 * unbound, it is written from its own name parts; bound, its qualifier comes from its FROM source
 * and its details from a private copy of a metadata field. Binding, copying, statistics and
 * unbinding all depend on that state.
 */
#include "sqlcore/nodes/sqlValues.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqSQLStatistics.h"
#include "sqlcore/nodes/sqlExpansionGuard.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlNodeStats.h"

// Only child nodes are named here. Plain values such as a parameter's Number or a column's
// OuterJoinMark are not, so a new one also needs its line in Assign, and in SameValues where it
// counts for equality.
AST_DEFINE_CLASS(TSQLExpressionConstant)
AST_DEFINE_CLASS(TSQLExpressionParameter, AST_FIELD(Prefix), AST_FIELD(Name))
AST_DEFINE_CLASS(TSQLExpressionVariable, AST_FIELD(Name))
AST_DEFINE_CLASS(TSQLObjectColumn)
AST_DEFINE_CLASS(TSQLExpressionColumn, AST_FIELD(Column))
AST_DEFINE_CLASS(TSQLExpressionsList)
AST_DEFINE_CLASS(TSQLExpressionExpressionsList, AST_FIELD(Expressions))
AST_DEFINE_CLASS(TSQLExpressionNodesList, AST_FIELD(Node))

void TSQLExpressionConstant::AddToken(std::unique_ptr<TastToken> Token, bool SpaceBefore, int Kind)
{
    // The space becomes a list item of its own ahead of the token, since writing puts nothing
    // between items. A keyword followed by a string with SpaceBefore gives three items: keyword,
    // space, string. Without SpaceBefore, Kind is ignored.
    if (SpaceBefore)
        AddSpace(Kind);
    Add(std::move(Token));
}

void TSQLExpressionConstant::AddSpace(int Kind)
{
    Add(TastNodeSpace::CreateWithKind(Context(), Kind));
}

void TSQLExpressionConstant::AddKeyword(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenKeyword>(Context(), Text), SpaceBefore, Kind);
}

void TSQLExpressionConstant::AddBuiltin(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenBuiltin>(Context(), Text), SpaceBefore, Kind);
}

void TSQLExpressionConstant::AddNumber(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenNumber>(Context(), Text), SpaceBefore, Kind);
}

void TSQLExpressionConstant::AddString(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenString>(Context(), Text), SpaceBefore, Kind);
}

void TSQLExpressionConstant::AddSymbol(const QString &Text, bool SpaceBefore, int Kind)
{
    AddToken(TastToken::CreateWithText<TastTokenSymbol>(Context(), Text), SpaceBefore, Kind);
}

TSQLExpressionConstant *TSQLExpressionConstant::WithNumber(const QString &Text)
{
    AddNumber(Text);
    // Returns the node itself so that calls can be chained; ownership does not change.
    return this;
}

TSQLExpressionConstant *TSQLExpressionConstant::WithSymbol(const QString &Text)
{
    AddSymbol(Text);
    return this;
}

void TSQLExpressionConstant::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    for (int I = 0; I < GetCount(); ++I)
        BuildChildSQL(GetItem(I), Builder, Format, false);
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionParameter::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class leaves these plain values as they were. The two metadata pointers
    // are copied as pointers, so the copy owns them no more than the original does.
    if (const auto *Src = dynamic_cast<const TSQLExpressionParameter *>(Source)) {
        DataType = Src->DataType;
        CompareOperator = Src->CompareOperator;
        FieldName = Src->FieldName;
        SourceName = Src->SourceName;
        MetadataObject = Src->MetadataObject;
        MetadataField = Src->MetadataField;
        Number = Src->Number;
    }
}

void TSQLExpressionParameter::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Prefix, Builder, Format, false);
    BuildChildSQL(Name, Builder, Format, false);
}

void TSQLExpressionVariable::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The prefix is written here and is not part of Name, which must hold the bare name or the
    // prefix would appear twice.
    Builder->WriteSymbol(QStringLiteral("@@"));
    BuildChildSQL(Name, Builder, Format, false);
}

// ---------------------------------------------------------------------------------------------------

void astDeleteLate(TvqMetadataField *Field) noexcept
{
    // The header only forward-declares the field class; the delete has to stand where the class is
    // complete so that its destructor runs.
    delete Field;
}

void TSQLObjectColumn::SetMetadataField(const TvqMetadataField *Field)
{
    // Covers a column handed its own copy, which must not be assigned to itself, and null given to
    // a column that has none.
    if (Field == FMetadataField.get())
        return;
    if (!Field) {
        FMetadataField.reset();
        return;
    }
    // An existing copy is overwritten in place, so a pointer got from MetadataField() survives a
    // change to another field but not a reset to null.
    if (!FMetadataField)
        FMetadataField.reset(new TvqMetadataField(nullptr, Context()));
    FMetadataField->Assign(Field);
}

void TSQLObjectColumn::BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The alternative name replaces the written one only for a bound column, when the builder asks
    // for such names and the field has one that is not empty. In every other case the name is
    // written as it stands.
    if (Source() && GetCount() > 0 && FMetadataField && Builder->UseAltNames() &&
        FMetadataField->AltNameId() && !FMetadataField->AltName().isEmpty()) {
        // Written as it is: its copies share it, and writing changes nothing of what it says.
        const_cast<TastTokenIdentifier *>(FMetadataField->AltNameId())->BuildSQL(Builder, Format);
        return;
    }
    inherited::BuildNameSQL(Builder, Format);
}

// Writes the field's defining expression in place of its name. DoBuildSQL has already checked that
// the source, the field and an expression definition exist; nothing here checks again. The guard
// lives until the return, so it also covers the final write, where nested virtual fields come back
// to this method.
void TSQLObjectColumn::BuildVirtualFieldSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLFromSource *Src = Source();
    // A definition that reaches itself again (directly or through other virtual fields) would never end.
    TvqExpansionGuard Guard(TvqExpansionGuard::VirtualField, Src->GetMetadataObject(),
                            FMetadataField->Name() ? FMetadataField->Name()->GetNameStrNotQuoted()
                                                   : QString());
    auto *Definition = dynamic_cast<TSQLExpressionItem *>(FMetadataField->ExpressionAST());
    // Works on a clone because the fixup binds the names inside it, and the definition belongs to
    // the metadata field and must stay unbound for the next use.
    std::unique_ptr<TSQLExpressionItem> Copy = astClone(*Definition, Context());
    {
        // The definition's names are resolved against the object's own name, not the alias.
        std::unique_ptr<TSQLAliasObjectAlias> Alias = Src->Alias.release();
        try {
            TastCTEList CTEs;
            // The column's own source is the only one offered, so names in the definition cannot
            // be caught by other sources of the query.
            TastSourceList Outer{Src};
            Copy->PrepareAndFixup(CTEs, Outer, nullptr);
        } catch (...) {
            // The alias is held only by the local pointer at this point; without putting it back,
            // a failed fixup would strip it from the query for good.
            Src->Alias.reset(std::move(Alias));
            throw;
        }
        // Restored before the copy is written, because its columns are written through the same
        // source and need the alias the query gave it.
        Src->Alias.reset(std::move(Alias));
    }
    Copy->BuildSQL(Builder, Format);
}

void TSQLObjectColumn::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLFromSource *Src = Source();
    if (Src && FMetadataField && FMetadataField->IsVirtualCalculatedField() &&
        Builder->ExpandVirtualFields() &&
        dynamic_cast<TSQLExpressionItem *>(FMetadataField->ExpressionAST())) {
        BuildVirtualFieldSQL(Builder, Format);
    } else if (Src) {
        // The dot depends on the source having written a reference: a column id on a source
        // written as t gives t.id, and a source that writes none gives just id.
        if (Src->BuildReferenceSQL(Builder, Format))
            Builder->WriteSymbol(QStringLiteral("."));
        BuildNameSQL(Builder, Format);
        // A link written on the column itself (t.a@l) stays; otherwise the source's link follows.
        if (!IsEmptyQualifiedName(DBLink.get()))
            BuildDBLinkSQL(Builder, Format);
        else
            Src->BuildReferenceSuffixSQL(Builder, Format);
    } else {
        BuildFullSQL(Builder, Format);
    }
    // Applies to all three branches, so the mark also follows an expanded definition.
    if (OuterJoinMark)
        Builder->WriteSymbol(QStringLiteral("(+)"));
}

// Lists the parts outermost first. Own items are stored with the column name at index 0, hence the
// backward loop: items id, t come out as t, id. For a bound column the source's alias, or failing
// that its object name, goes in front.
void TSQLObjectColumn::GetParts(TastTokenPtrList &List) const
{
    if (TSQLFromSource *Src = Source()) {
        if (TastTokenIdentifier *AliasName = Src->AliasName())
            List.append(AliasName);
        else if (auto *Object = dynamic_cast<TSQLFromObject *>(Src); Object && Object->ObjectName)
            Object->ObjectName->GetParts(List);
    }
    for (int I = GetCount() - 1; I >= 0; --I)
        List.append(GetItem(I));
}

void TSQLObjectColumn::GetColumnReferences(TastNodeList &List)
{
    if (!List.contains(this))
        List.append(this);
}

void TSQLObjectColumn::GetSourceReferences(TastSourceList &List)
{
    if (TSQLFromSource *Src = Source(); Src && !List.contains(Src))
        List.append(Src);
}

bool TSQLObjectColumn::ReplaceSourceReference(TSQLFromSource *OldSource, TSQLFromSource *NewSource)
{
    // An unbound column answers false even when OldSource is null. The metadata field copy is left
    // as it is when the source changes.
    if (!Source() || Source() != OldSource)
        return false;
    FSource = NewSource;
    return true;
}

// Turns the binding back into written qualifiers, so that the name reads the same without its
// source. An alias gives one qualifier; a source with neither alias nor object name adds none.
void TSQLObjectColumn::Unbind()
{
    TSQLFromSource *Src = Source();
    if (!Src)
        return;
    if (TastTokenIdentifier *AliasName = Src->AliasName()) {
        AddQualifier(astClone(*AliasName, Context()));
    } else if (auto *Object = dynamic_cast<TSQLFromObject *>(Src); Object && Object->ObjectName) {
        const TSQLQualifiedName &Name = *Object->ObjectName;
        // The dialect decides how many parts of the object name may qualify a column. If it
        // answers 1 for a three-part name, only item 0, the part nearest the column, is added.
        const int Parts = NodeDialect(Context()).ColumnQualifierParts(Name);
        if (Parts == Name.GetCount())
            PrependQualifiedName(Name);
        else
            for (int I = 0; I < Parts; ++I)
                AddQualifier(astClone(*Name.GetItem(I), Context()));
        // A link written on the column itself (t.a@l) is its own; one that is not comes from the source.
        if (IsEmptyQualifiedName(DBLink.get()))
            DBLink.reset(Name.DBLink ? astClone(*Name.DBLink, Context()) : nullptr);
    }
    // From here on DoBuildSQL takes its unbound branch and writes the full name, including the
    // qualifiers just added.
    FSource = nullptr;
}

int TSQLObjectColumn::CollectStats()
{
    int Added = inherited::CollectStats();
    TSQLFromSource *Src = Source();
    // Unbound columns, or a run without statistics lists, add nothing beyond what the base class
    // counted.
    if (!Src || !StatsObjects())
        return Added;
    Added += AddSourceObjectStats(Src, this);
    const int Index = Src->Fields()->IndexOfName(this);
    // A field known to the source passes on the statistics it already carries. An unknown one is
    // recorded by name against the source's object, using a plain qualified name that carries no
    // binding.
    if (Index >= 0) {
        TvqMetadataField *Field = Src->Fields()->GetField(Index);
        Added += StatsObjects()->Merge(Field->ObjectStats());
        Added += StatsColumns()->Merge(Field->ColumnStats());
    } else {
        auto Name = std::make_unique<TSQLQualifiedName>(Context());
        Name->Assign(this);
        Added += StatsColumns()->FindOrAdd(nullptr, SourceObjectName(Src), nullptr, Name.get());
    }
    return Added;
}

void TSQLObjectColumn::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLObjectColumn *>(Source)) {
        // The copy stays bound to the same source object, not to a clone of it; after cloning a
        // whole query, ReplaceSourceReference can move it to the new source. The metadata field,
        // by contrast, is copied.
        FSource = Src->Source();
        OuterJoinMark = Src->OuterJoinMark;
        SetMetadataField(Src->FMetadataField.get());
    }
}

bool TSQLObjectColumn::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so callers must pass a node of this class. Source and metadata field
    // take no part in the comparison.
    const auto &O = static_cast<const TSQLObjectColumn &>(Other);
    return inherited::SameValues(Other) && OuterJoinMark == O.OuterJoinMark;
}

void TSQLExpressionColumn::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Column, Builder, Format, false);
}

// ---------------------------------------------------------------------------------------------------

TSQLExpressionItem *TSQLExpressionsList::GetItem(int Index) const
{
    return NodeCast<TSQLExpressionItem>(TastNodeWithList::GetItem(Index));
}

void TSQLExpressionsList::BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                        TSQLBuilderItemsListFormat *ItemsFormat)
{
    for (int I = 0; I < GetCount(); ++I) {
        if (I > 0) {
            // The two line-break settings are independent; with both on, the comma stands on a
            // line of its own. With no format, items a, b, c give "a, b, c". An empty list writes
            // nothing.
            if (ItemsFormat && ItemsFormat->NewLineBeforeComma())
                Builder->NewLine();
            Builder->WriteSymbol(QStringLiteral(","));
            if (ItemsFormat && ItemsFormat->NewLineAfterItem())
                Builder->NewLine();
            else
                Builder->Space(2);
        }
        // Only the first item is affected: a, b becomes "(a), b". The choice is made once per
        // item, so the opening and closing brackets stay paired.
        const bool brackets = I == 0 && BracketFirstItem;
        if (brackets)
            Builder->WriteSymbol(QStringLiteral("("));
        BuildChildSQL(TastNodeWithList::GetItem(I), Builder, Format, false);
        if (brackets)
            Builder->WriteSymbol(QStringLiteral(")"));
    }
}

void TSQLExpressionsList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildItemsSQL(Builder, Format, nullptr);
}

void TSQLExpressionExpressionsList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The brackets belong to the row value, not to the list, which writes its items bare and can
    // therefore serve in other places.
    Builder->WriteSymbol(QStringLiteral("("));
    BuildChildSQL(Expressions, Builder, Format, false);
    Builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionNodesList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Node, Builder, Format, false);
}
