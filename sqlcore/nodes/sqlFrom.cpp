/*
 * Models the FROM part of a SELECT and serves two jobs: writing it back as SQL and finding out
 * which fields its sources offer. A group walks its items in order; an item writes its join word,
 * then its source text, alias and column aliases, and the group adds the ON condition. LoadFields
 * fills a field list from a CTE, a metadata object, a sub-query or the server, and that list may
 * be shared between sources, so code that changes it must first obtain its own copy. Names bound
 * to a source do not know the source classes: they call back through a table of functions
 * installed by the first source constructed. Copying a group clones its sources and then rebinds
 * the copied names to the clones.
 */
#include "sqlcore/nodes/sqlFrom.h"

#include "sqlcore/ast/astChildrenWithItems.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astNameSource.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlCloneBindings.h"
#include "sqlcore/nodes/sqlExpansionGuard.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlNodeStats.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// InnerWritten, OuterWritten and AsWritten are not listed as fields here, so the Assign overrides
// copy them by hand. The items of a group are not listed either, which is why TSQLFromGroup
// handles them itself in Assign, ExtractChild and GetChildren.
AST_DEFINE_CLASS(TSQLJoinKind, AST_FIELD(Hint))
AST_DEFINE_CLASS(TSQLJoinKindCross)
AST_DEFINE_CLASS(TSQLJoinKindInner)
AST_DEFINE_CLASS(TSQLJoinKindOuter)
AST_DEFINE_CLASS(TSQLJoinKindLeft)
AST_DEFINE_CLASS(TSQLJoinKindRight)
AST_DEFINE_CLASS(TSQLJoinKindFull)
AST_DEFINE_CLASS(TSQLAliasObjectAlias, AST_FIELD(Name))
AST_DEFINE_ABSTRACT_CLASS(TSQLFromSource, AST_FIELD(JoinKind), AST_FIELD(JoinCondition), AST_FIELD(Alias),
                          AST_FIELD(ColumnAliases))
AST_DEFINE_CLASS(TSQLFromObject, AST_FIELD(ObjectName))
AST_DEFINE_CLASS(TSQLFromQuery, AST_FIELD(Statement))
AST_DEFINE_CLASS(TSQLFromFunction, AST_FIELD(Name), AST_FIELD(Arguments))
AST_DEFINE_CLASS(TSQLFromBuiltInFunction)
AST_DEFINE_CLASS(TSQLFromSystemFunction)
AST_DEFINE_CLASS(TSQLFromNodesList, AST_FIELD(Nodes))
AST_DEFINE_CLASS(TSQLFromGroup)
AST_DEFINE_CLASS(TSQLFromClause)

namespace {
void Sym(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

bool KeywordWanted(bool Required, TvqSkipKeywordMode Mode, bool Written)
{
    // Required wins over the mode. With skDontCare the keyword appears just as it was written in
    // the source text; any mode other than that and skPrintAlways drops it unless the dialect
    // requires it.
    return Required || Mode == skPrintAlways || (Mode == skDontCare && Written);
}

// The alternate name of Object when it is to be written instead of the object's name.
TastTokenIdentifier *AltNameToWrite(TvqMetadataObject *Object, TSQLBuilder *Builder)
{
    // Null means "write the real name", and callers rely on that to fall through to it. An empty
    // alternate name counts as none.
    if (!Object || !Builder->UseAltNames() || Object->GetAltName().isEmpty())
        return nullptr;
    return Object->AltNameId();
}

// What a bound database-object name asks of its source.
const TastNameSourceOps &NameSourceOps()
{
    // Built once, on the first call, and shared by every source afterwards.
    static const TastNameSourceOps Ops = [] {
        TastNameSourceOps O;
        // Ownership is decided by pointer identity, not by comparing text: two equal names in
        // different places are different names. Only objects and functions have a name of their
        // own, so for other sources the answer is false.
        O.OwnsName = [](TSQLFromSource *Source, const TSQLDatabaseObject *Name) {
            if (auto *Object = dynamic_cast<TSQLFromObject *>(Source))
                return Object->ObjectName.get() == Name;
            if (auto *Function = dynamic_cast<TSQLFromFunction *>(Source))
                return Function->Name.get() == Name;
            return false;
        };
        O.BuildReference = [](TSQLFromSource *Source, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) {
            return Source->BuildReferenceSQL(Builder, Format);
        };
        O.BuildReferenceSuffix = [](TSQLFromSource *Source, TSQLBuilder *Builder,
                                    TSQLBuilderSelectFormat *Format) {
            Source->BuildReferenceSuffixSQL(Builder, Format);
        };
        // The object comes from GetMetadataObject, so a source whose object has left the container
        // yields null rather than a name built from it.
        O.MetadataName = [](TSQLFromSource *Source,
                            TvqObjectPrefixSkipping Skip) -> std::unique_ptr<TSQLQualifiedName> {
            TvqMetadataObject *Object = Source->GetMetadataObject();
            return Object ? Object->BuildQualifiedName(true, true, true, Skip) : nullptr;
        };
        // An alias hides the object's name, so just one of the two is reported. A sub-query or
        // function without an alias adds nothing to the list.
        O.GetReferenceParts = [](TSQLFromSource *Source, QList<TastToken *> &List) {
            if (TastTokenIdentifier *Alias = Source->AliasName())
                List.append(Alias);
            else if (auto *Object = dynamic_cast<TSQLFromObject *>(Source); Object && Object->ObjectName)
                Object->ObjectName->GetParts(List);
        };
        // Gives a name back the text it needs once it no longer points to its source. For a source
        // with alias t, a name c gains the qualifier t. Without an alias an object passes on its
        // whole qualified name and its database link; the link is reset to null when the object
        // has none, so no earlier link survives. Tokens are cloned because each name owns its own
        // parts.
        O.UnbindName = [](TSQLFromSource *Source, TSQLDatabaseObject *Name) {
            if (TastTokenIdentifier *Alias = Source->AliasName()) {
                Name->AddQualifier(astClone(*Alias, Name->Context()));
            } else if (auto *Object = dynamic_cast<TSQLFromObject *>(Source); Object && Object->ObjectName) {
                Name->PrependQualifiedName(*Object->ObjectName);
                Name->DBLink.reset(Object->ObjectName->DBLink
                                       ? astClone(*Object->ObjectName->DBLink, Name->Context())
                                       : nullptr);
            } else if (auto *Function = dynamic_cast<TSQLFromFunction *>(Source);
                       Function && Function->Name && Function->Name->GetCount() > 0 &&
                       Name->GetCount() == 0) {
                // A table function known by no alias is known by its own name, as t.* over t(1) is
                // written: with none, the unbound t.* read ".*".
                Name->AddQualifier(astClone(*Function->Name->GetItem(0), Name->Context()));
            }
        };
        O.CollectStats = [](TSQLFromSource *Source, TSQLDatabaseObject *Name) {
            return AddSourceObjectStats(Source, Name);
        };
        return O;
    }();
    return Ops;
}
} // namespace

// Remembers the source together with a weak reference to a token the source owns. The token is
// made on the first reference and its value is irrelevant: it expires when the source is
// destroyed, which lets a reference notice that its plain pointer no longer leads anywhere. A null
// source clears both parts.
void TSQLSourceRef::Set(TSQLFromSource *Source)
{
    FSource = Source;
    if (Source && !Source->FAlive)
        Source->FAlive = std::make_shared<char>(0);
    FAlive = Source ? std::weak_ptr<void>(Source->FAlive) : std::weak_ptr<void>();
}

// ---------------------------------------------------------------------------------------------------

void TSQLJoinKind::BuildJoinKeywordSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The hint stands between the kind and JOIN, so the callers write their own words first and
    // call this last: Inner, then the hint, then Join.
    if (Hint) {
        Hint->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    Kw(Builder, u"Join"_s);
}

void TSQLJoinKindCross::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Cross"_s);
    Builder->Space(3);
    BuildJoinKeywordSQL(Builder, Format);
}

void TSQLJoinKindInner::Assign(const TPersistent *Source)
{
    // The flag is copied only from another inner join; assigning from a different kind leaves the
    // current value alone.
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLJoinKindInner *>(Source))
        InnerWritten = Src->InnerWritten;
}

void TSQLJoinKindInner::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The written keyword is kept unless the mode is skSkipIfPossible, but a dialect that requires
    // it, skPrintAlways or a hint brings it back. So a written INNER JOIN under skSkipIfPossible
    // becomes plain Join when there is no hint, and stays Inner Join when there is one.
    const TvqSkipKeywordMode Mode = Builder->InnerKeywordInLinks();
    // A hint may not follow a bare JOIN.
    if ((InnerWritten && Mode != skSkipIfPossible) || NodeDialect(Context()).InnerKeywordRequired() ||
        Mode == skPrintAlways || Hint) {
        Kw(Builder, u"Inner"_s);
        Builder->Space(3);
    }
    BuildJoinKeywordSQL(Builder, Format);
}

void TSQLJoinKindOuter::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLJoinKindOuter *>(Source))
        OuterWritten = Src->OuterWritten;
}

void TSQLJoinKindOuter::BuildOuterKeywordSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    // OuterRequired is not a lasting property of the join: TSQLFromGroup::DoBuildSQL sets it just
    // before writing this join and clears it right after. It overrides even skSkipIfPossible.
    const TvqSkipKeywordMode Mode = Builder->OuterKeywordInLinks();
    if ((OuterWritten && Mode != skSkipIfPossible) || OuterRequired ||
        NodeDialect(Context()).OuterKeywordRequired() || Mode == skPrintAlways) {
        Kw(Builder, u"Outer"_s);
        Builder->Space(3);
    }
}

// Common order for the three sided joins: side, optional Outer, optional hint, Join. A left join
// with OUTER wanted gives Left Outer Join.
void TSQLJoinKindOuter::BuildOuterJoinSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                          const QString &Side)
{
    Builder->WriteKeyword(Side);
    Builder->Space(3);
    BuildOuterKeywordSQL(Builder, Format);
    BuildJoinKeywordSQL(Builder, Format);
}

void TSQLJoinKindLeft::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOuterJoinSQL(Builder, Format, QStringLiteral("Left"));
}

void TSQLJoinKindRight::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOuterJoinSQL(Builder, Format, QStringLiteral("Right"));
}

void TSQLJoinKindFull::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOuterJoinSQL(Builder, Format, QStringLiteral("Full"));
}

void TSQLAliasObjectAlias::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLAliasObjectAlias *>(Source))
        AsWritten = Src->AsWritten;
}

// Writes the name without As. References to the source use this form, while DoBuildSQL is for the
// place where the alias is declared.
void TSQLAliasObjectAlias::BuildAliasNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildNamePartSQL(Name, Builder, Format);
}

void TSQLAliasObjectAlias::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A dialect that requires As overrides the builder's mode; otherwise AsWritten decides only
    // under skDontCare.
    if (KeywordWanted(NodeDialect(Context()).AsKeywordRequiredInObjectAlias(),
                      Builder->AsKeywordInObjectAlias(), AsWritten)) {
        Kw(Builder, u"As"_s);
        Builder->Space(3);
    }
    BuildAliasNameSQL(Builder, Format);
}

// ---------------------------------------------------------------------------------------------------

TSQLFromSource::TSQLFromSource(TastContextBase *Context) : TastNode(Context)
{
    // A function-local static runs its initializer once, so the first source of any kind installs
    // the table and later ones skip it. Doing it in the constructor guarantees that the table is
    // in place before any name can be bound to a source.
    static const bool Installed = (astSetNameSourceOps(NameSourceOps()), true);
    Q_UNUSED(Installed);
}

// The stored pointer is returned only while the container still lists it, so an object removed
// from the metadata reads as null, as does any object when there is no container. Use this method
// instead of FMetadataObject wherever the object is to be dereferenced.
TvqMetadataObject *TSQLFromSource::GetMetadataObject() const
{
    if (!FMetadataObject)
        return nullptr;
    TvqMetadataContainer *Container = NodeDialect(Context()).MetadataContainer();
    return Container && Container->IndexOf(FMetadataObject) != -1 ? FMetadataObject : nullptr;
}

TvqMetadataFieldsList *TSQLFromSource::Fields() const
{
    return SharedFields().get();
}

const std::shared_ptr<TvqMetadataFieldsList> &TSQLFromSource::SharedFields() const
{
    // The list is created on first request, so Fields and SharedFields do not return null even
    // before any loading. An empty list made this way is not the same as a loaded one.
    if (!FFields)
        FFields = std::make_shared<TvqMetadataFieldsList>(nullptr, Context());
    return FFields;
}

// Copy on write: call this before changing the fields of one source. If a clone shares the list
// with its original, the count is 2; the caller then gets a separate copy and the original keeps
// the old list unchanged. A list held by this source alone is returned as it is.
TvqMetadataFieldsList *TSQLFromSource::OwnFields()
{
    if (FFields && FFields.use_count() > 1) {
        auto own = std::make_shared<TvqMetadataFieldsList>(nullptr, Context());
        own->Assign(FFields.get());
        FFields = std::move(own);
    }
    return Fields();
}

// Replaces the list instead of emptying it, so other holders of the old one keep their fields.
TvqMetadataFieldsList *TSQLFromSource::NewFields()
{
    FFields = std::make_shared<TvqMetadataFieldsList>(nullptr, Context());
    return FFields.get();
}

void TSQLFromSource::SetFields(const TvqMetadataFieldsList *List)
{
    // A null list leaves the present fields as they are, and a list assigned to itself is skipped.
    if (!List || List == FFields.get())
        return;
    // Assign writes into the list in place, so a shared one is swapped for a fresh one first;
    // otherwise the clone or CTE holding the same list would change too.
    if (FFields && FFields.use_count() > 1)
        NewFields();
    Fields()->Assign(List);
}

// Takes the very list, not a copy: later changes made in it by the other holder are seen here as
// well. SetFields is the copying counterpart.
void TSQLFromSource::ShareFields(std::shared_ptr<TvqMetadataFieldsList> List)
{
    FFields = std::move(List);
}

// An alias node may exist without a name, so both are checked. Null means there is no name to
// refer to the source by.
TastTokenIdentifier *TSQLFromSource::AliasName() const
{
    return Alias && Alias->Name ? Alias->Name.get() : nullptr;
}

// The result tells whether the source could be referred to at all. Here it is always true, since
// the source text stands in for a missing alias; the sub-query and function versions return false
// and write nothing in that case.
bool TSQLFromSource::BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Alias)
        Alias->BuildAliasNameSQL(Builder, Format);
    else
        BuildSourceSQL(Builder, Format);
    return true;
}

void TSQLFromSource::BuildReferenceSuffixSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Builder);
    Q_UNUSED(Format);
}

// A source that does not override this has no text, and LoadFields then stops before asking the
// server.
void TSQLFromSource::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Builder);
    Q_UNUSED(Format);
}

void TSQLFromSource::BuildAliasSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Alias)
        return;
    Builder->Space(3);
    Alias->BuildSQL(Builder, Format);
}

void TSQLFromSource::LoadFields(dac::Connection *Connection)
{
    // The fresh list comes first, so every early return below leaves the fields empty instead of
    // showing those of an earlier load. Errors from the server are passed on; TSQLFromObject
    // catches them.
    NewFields();
    const TSQLNodeDialect &Dialect = NodeDialect(Context());
    TvqMetadataContainer *Container = Dialect.MetadataContainer();
    if ((Container && Container->WorkOffline()) || !Context())
        return;
    // GetSourceSQL gives the source alone, without its alias or column aliases.
    const QString Text = GetSourceSQL(Context()->ExpandedSQLBuilder());
    if (Text.isEmpty())
        return;
    const QString SQL = Dialect.GetQueryToLoadFields(Text);
    if (!SQL.isEmpty())
        Dialect.LoadObjectFields(Connection, SQL, Fields());
}

void TSQLFromSource::BuildJoinSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A source without a join kind is joined by a comma, as in a, b.
    if (JoinKind)
        JoinKind->BuildSQL(Builder, Format);
    else
        Sym(Builder, u","_s);
}

void TSQLFromSource::BuildColumnAliasesSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!ColumnAliases)
        return;
    Sym(Builder, u"("_s);
    Builder->Indent(Format->IndentInPart());
    for (int I = 0; I < ColumnAliases->GetCount(); ++I) {
        if (I > 0) {
            Sym(Builder, u","_s);
            Builder->Space(2);
        }
        BuildChildSQL(ColumnAliases->GetItem(I), Builder, Format, false);
    }
    Builder->Unindent();
    Sym(Builder, u")"_s);
}

// Resets the builder before use, so do not pass one that is in the middle of writing other text.
// It is flushed on the failing path too, before the exception goes on to the caller.
QString TSQLFromSource::GetSourceSQL(TSQLBuilder *Builder)
{
    Builder->Reset();
    try {
        BuildSourceSQL(Builder, Builder->MainQueryFormat());
    } catch (...) {
        Builder->Flush();
        throw;
    }
    Builder->Flush();
    return Builder->GetText();
}

void TSQLFromSource::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLFromSource *>(Source); Src && Src != this) {
        // Records the pair of original and copy, which TSQLFromGroup::Assign later uses to rebind
        // names. A source of another class is not noted, as it is a conversion and not a clone.
        if (&Src->ClassType() == &ClassType())
            NoteClonedSource(Src, this);
        // Two sources without lists stay without; otherwise the copy shares the list, an empty one too.
        if (Src->FFields)
            FFields = Src->FFields;
        else if (FFields)
            NewFields();
        // Passes on the checked object, so a copy does not inherit a pointer the container no
        // longer lists.
        SetMetadataObject(Src->GetMetadataObject());
    }
}

// The order is fixed by SQL: the source, its alias, then the column aliases in parentheses, as in
// (Select ...) As t(a, b).
void TSQLFromSource::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSourceSQL(Builder, Format);
    BuildAliasSQL(Builder, Format);
    BuildColumnAliasesSQL(Builder, Format);
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TSQLFromObject> TSQLFromObject::CreateFromObjectForMetadata(TastContextBase *Context,
                                                                            TvqMetadataObject *MetadataObject,
                                                                            const TastTokenIdentifier *Alias)
{
    // Builds the source and the name in it already bound to each other. The alias token is cloned,
    // so the caller keeps its own; with a null MetadataObject the name stays empty.
    auto Source = std::make_unique<TSQLFromObject>(Context);
    auto Name = std::make_unique<TSQLDatabaseObject>(Context);
    if (MetadataObject && MetadataObject->FullName())
        Name->Assign(MetadataObject->FullName());
    // The binding uses the raw address, which stays valid when the unique pointer is moved out to
    // the caller.
    Name->SetSource(Source.get());
    Source->ObjectName.reset(std::move(Name));
    Source->SetMetadataObject(MetadataObject);
    if (Alias) {
        auto AliasNode = std::make_unique<TSQLAliasObjectAlias>(Context);
        AliasNode->Name.reset(astClone(*Alias, Context));
        Source->Alias.reset(std::move(AliasNode));
    }
    return Source;
}

bool TSQLFromObject::UseAltName(TSQLBuilder *Builder) const
{
    return AltNameToWrite(GetMetadataObject(), Builder) != nullptr;
}

void TSQLFromObject::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Three forms are tried in order: the definition of a virtual object when the builder expands
    // them, the alternate name, and the written name with its database link. The first that
    // applies ends the method, so an alternate name is written without a link.
    TvqMetadataObject *Object = GetMetadataObject();
    if (Object && Builder->ExpandVirtualObjects() && Object->IsVirtualObject()) {
        // A virtual object whose definition reaches itself again would never end.
        TvqExpansionGuard Guard(TvqExpansionGuard::VirtualObject, Object, Object->GetNameStr());
        if (auto *Definition = dynamic_cast<TSQLFromSource *>(Object->ExpressionSource()))
            Definition->BuildSourceSQL(Builder, Format);
        return;
    }
    if (TastTokenIdentifier *AltName = AltNameToWrite(Object, Builder)) {
        AltName->BuildSQL(Builder, Format);
        return;
    }
    if (ObjectName) {
        ObjectName->BuildObjectNameSQL(Builder, Format);
        ObjectName->BuildDBLinkSQL(Builder, Format);
    }
}

void TSQLFromObject::BuildAliasSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // An alias given by the query always wins. The rest concerns only an expanded virtual object:
    // its text becomes a definition in which the object's name is gone, yet columns elsewhere
    // still refer to V.x, so V is added as an alias.
    if (Alias) {
        inherited::BuildAliasSQL(Builder, Format);
        return;
    }
    TvqMetadataObject *Object = GetMetadataObject();
    if (!Object || !Builder->ExpandVirtualObjects() || !Object->IsVirtualObject())
        return;
    // The expanded definition keeps the object's name.
    TastTokenIdentifier *AltName = AltNameToWrite(Object, Builder);
    TastTokenIdentifier *Name = AltName ? AltName : Object->Name();
    if (!Name)
        return;
    // A node on the stack lets the usual alias code decide about As without changing the tree. The
    // name is cloned because the node would otherwise destroy a token owned by the metadata
    // object.
    TSQLAliasObjectAlias Temporary(Context());
    Temporary.Name.reset(astClone(*Name, Context()));
    Builder->Space(3);
    Temporary.BuildSQL(Builder, Format);
}

bool TSQLFromObject::BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Alias) {
        Alias->BuildAliasNameSQL(Builder, Format);
    } else if (TastTokenIdentifier *AltName = AltNameToWrite(GetMetadataObject(), Builder)) {
        AltName->BuildSQL(Builder, Format);
    } else if (ObjectName) {
        const TSQLNodeDialect &Dialect = NodeDialect(Context());
        // Some dialects accept fewer qualifiers before a column than before a table. Item 0 is the
        // object's own name and later items are its qualifiers, so for a three-part name and Parts
        // = 2 items 0 and 1 are kept and the outermost is dropped. With Parts = 3 the name is
        // written whole.
        const int Parts = Dialect.ColumnQualifierParts(*ObjectName);
        if (Dialect.IsSystemNaming() && ObjectName->GetCount() > 0) {
            ObjectName->GetItem(0)->BuildSQL(Builder, Format);
        } else if (Parts < ObjectName->GetCount()) {
            TSQLQualifiedName Known(Context());
            for (int I = 0; I < Parts; ++I)
                Known.AddQualifier(astClone(*ObjectName->GetItem(I), Context()));
            Known.BuildNameSQL(Builder, Format);
        } else {
            ObjectName->BuildObjectNameSQL(Builder, Format);
        }
    }
    return true;
}

// The database link is kept apart from BuildReferenceSQL so that a caller can write other text
// between the name and the link. An alias or alternate name replaces the whole name, link
// included, so nothing follows it.
void TSQLFromObject::BuildReferenceSuffixSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Alias || UseAltName(Builder) || !ObjectName)
        return;
    ObjectName->BuildDBLinkSQL(Builder, Format);
}

void TSQLFromObject::LoadFields(dac::Connection *Connection)
{
    // A name that refers to a CTE is settled before any metadata lookup, so a CTE hides a database
    // object of the same name. The list is shared, not copied.
    if (CTE) {
        ShareFields(CTE->SharedResultFields());
        return;
    }
    if (TvqMetadataObject *Object = GetMetadataObject()) {
        TvqMetadataFieldsList *ObjectFields = Object->GetFields();
        if (ObjectFields && !ObjectFields->Loaded()) {
            // A virtual object's fields come from binding its definition, which loads the fields of the
            // objects it names; one that names itself again would never finish.
            if (Object->IsVirtualObject()) {
                TvqExpansionGuard Guard(TvqExpansionGuard::VirtualObject, Object, Object->GetNameStr());
                Object->LoadFields(Connection);
            } else {
                Object->LoadFields(Connection);
            }
        }
        // The object's fields are copied, not shared, so changing the fields of this source does
        // not touch the metadata.
        SetFields(Object->GetFields());
        AddFieldsStats(Fields(), Object, nullptr);
        return;
    }
    // A name the metadata does not know: asking the server may fail, and then the fields stay unknown.
    try {
        inherited::LoadFields(Connection);
    } catch (const std::exception &) {
        // Drops whatever a failed load may have put in the list, so the fields are unknown rather
        // than incomplete.
        NewFields();
    }
    AddFieldsStats(Fields(), nullptr, ObjectName.get());
}

void TSQLFromObject::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // The copy may belong to another statement, so it is not tied to the original's CTE. Until a
    // CTE is set again, LoadFields on the copy goes by metadata or the server.
    CTE = nullptr;
}

// ---------------------------------------------------------------------------------------------------

bool TSQLFromQuery::BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A sub-query has no name of its own, so without an alias nothing is written and the caller is
    // told so.
    if (!Alias)
        return false;
    Alias->BuildAliasNameSQL(Builder, Format);
    return true;
}

void TSQLFromQuery::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Sym(Builder, u"("_s);
    // The sub-query is laid out by the builder's own format for sub-queries in FROM, not by the
    // format of the enclosing query.
    BuildChildSQL(Statement, Builder, Builder->FromSubQueryFormat(), false);
    Sym(Builder, u")"_s);
}

void TSQLFromQuery::LoadFields(dac::Connection *Connection)
{
    Q_UNUSED(Connection);
    // In a union the first SELECT names the result columns, so its fields stand for the whole
    // sub-query. No server is asked, and the list stays shared with that SELECT.
    TSQLSubQuerySelectExpression *First = Statement ? Statement->GetFirstSelectExpression() : nullptr;
    if (First)
        ShareFields(First->SharedResultFields());
    else
        NewFields();
}

// ---------------------------------------------------------------------------------------------------

// A source's own name is what binding attached to it; unbinding the rest of the tree must not cut it
// off, or the source would be written from the bare parts instead of its metadata object.
bool TSQLFromObject::UnbindsChild(const TastNodeBase *Child) const
{
    return Child != ObjectName.get();
}

bool TSQLFromFunction::UnbindsChild(const TastNodeBase *Child) const
{
    return Child != Name.get();
}

void TSQLFromFunction::BuildFunctionNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (TastTokenIdentifier *AltName = AltNameToWrite(GetMetadataObject(), Builder)) {
        AltName->BuildSQL(Builder, Format);
        return;
    }
    if (Name) {
        Name->BuildObjectNameSQL(Builder, Format);
        Name->BuildDBLinkSQL(Builder, Format);
    }
}

void TSQLFromFunction::BuildArgumentsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A null argument list and an empty one are treated alike: f or f(), depending on whether the
    // dialect insists on parentheses.
    const bool HasArguments = Arguments && Arguments->GetCount() > 0;
    if (!HasArguments && !NodeDialect(Context()).ProcedureNeedsParentheses())
        return;
    Sym(Builder, u"("_s);
    if (Arguments)
        Arguments->BuildSQL(Builder, Format);
    Sym(Builder, u")"_s);
}

// Works as GetSourceSQL does, but for the name alone, because LoadFields hands the arguments to
// the dialect separately.
QString TSQLFromFunction::GetFunctionNameSQL(TSQLBuilder *Builder)
{
    Builder->Reset();
    try {
        BuildFunctionNameSQL(Builder, Builder->MainQueryFormat());
    } catch (...) {
        Builder->Flush();
        throw;
    }
    Builder->Flush();
    return Builder->GetText();
}

bool TSQLFromFunction::BuildReferenceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Alias)
        return false;
    Alias->BuildAliasNameSQL(Builder, Format);
    return true;
}

void TSQLFromFunction::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    const TSQLNodeDialect &Dialect = NodeDialect(Context());
    // The dialect may put text around the call, so the two calls must stay paired around the name
    // and arguments.
    Dialect.WriteTableFunctionBegin(Builder, Format);
    BuildFunctionNameSQL(Builder, Format);
    BuildArgumentsSQL(Builder, Format);
    Dialect.WriteTableFunctionEnd(Builder, Format);
}

void TSQLFromSystemFunction::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Apart: MS SQL reads "@@f" as one name, a function of another name.
    Sym(Builder, u"@@"_s);
    Builder->Space(-1);
    TSQLFromBuiltInFunction::BuildSourceSQL(Builder, Format);
}

void TSQLFromFunction::LoadFields(dac::Connection *Connection)
{
    TvqMetadataObject *Object = GetMetadataObject();
    if (Object) {
        if (!Object->GetFields()->Loaded())
            Object->LoadFields(Connection);
        // Loading through the metadata may succeed without yielding fields. Only a loaded list
        // ends the method here; otherwise the server is asked about the call itself.
        if (Object->GetFields()->Loaded()) {
            SetFields(Object->GetFields());
            AddFieldsStats(Fields(), Object, nullptr);
            return;
        }
    }
    NewFields();
    const TSQLNodeDialect &Dialect = NodeDialect(Context());
    TvqMetadataContainer *Container = Dialect.MetadataContainer();
    if ((Container && Container->WorkOffline()) || !Context())
        return;
    // Only the number of arguments matters for describing the result, so each is replaced by null:
    // f(1, x) is asked about with null,null. This also avoids sending expressions that have no
    // meaning outside the query.
    QStringList Nulls;
    for (int I = 0; Arguments && I < Arguments->GetCount(); ++I)
        Nulls << QStringLiteral("null");
    const QString SQL = Dialect.GetQueryToLoadProcedureFields(
        GetFunctionNameSQL(Context()->ExpandedSQLBuilder()), Nulls.join(','));
    if (SQL.isEmpty())
        return;
    // As for an unknown object: a call the server cannot describe (or no server to ask) leaves its fields
    // unknown instead of refusing the whole statement.
    try {
        Dialect.LoadObjectFields(Connection, SQL, Fields());
    } catch (const std::exception &) {
        NewFields();
    }
    // Stores what the server answered in the metadata object, so the next source that uses the
    // same function finds its fields loaded and needs no query.
    if (Object && Fields()->Loaded())
        Object->GetFields()->Assign(Fields());
    // When the object still has no loaded fields, the statistics get only the written name.
    AddFieldsStats(Fields(), Object && Object->GetFields()->Loaded() ? Object : nullptr, Name.get());
}

void TSQLFromNodesList::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Nodes, Builder, Format, false);
}

// ---------------------------------------------------------------------------------------------------

// The group holds its first source in place and moves to a block of two on the second (TastOwnedNodes).
int TSQLFromGroup::Add(std::unique_ptr<TSQLFromSource> Source)
{
    // The count before appending is the index of the new item: the third source gets 2.
    const int Index = GetCount();
    FItems.Append(std::move(Source));
    return Index;
}

void TSQLFromGroup::Insert(int Index, std::unique_ptr<TSQLFromSource> Source)
{
    // An index equal to the count is allowed and appends, unlike in GetItem and ExtractAt, where
    // it is out of bounds.
    if (Index < 0 || Index > GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FItems.insert(FItems.begin() + Index, std::move(Source));
}

void TSQLFromGroup::Clear()
{
    FItems.clear();
}

// Hands ownership to the caller. A source that is not a direct item gives null, whereas ExtractAt
// throws for a bad index.
std::unique_ptr<TSQLFromSource> TSQLFromGroup::Extract(TSQLFromSource *Source)
{
    const int Index = IndexOf(Source);
    return Index < 0 ? nullptr : ExtractAt(Index);
}

std::unique_ptr<TSQLFromSource> TSQLFromGroup::ExtractAt(int Index)
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // The source is moved out before its slot is erased, so erasing destroys only an empty
    // pointer. Items after it move down by one.
    std::unique_ptr<TSQLFromSource> Source = std::move(FItems[static_cast<std::size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return Source;
}

TSQLFromSource *TSQLFromGroup::GetItem(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<std::size_t>(Index)].get();
}

// Compares addresses and looks only at direct items, so a source inside a nested group gives -1.
int TSQLFromGroup::IndexOf(const TSQLFromSource *Source) const
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Source)
            return static_cast<int>(I);
    return -1;
}

void TSQLFromGroup::BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The group overrides both methods. DoBuildSQL must not call the inherited version, which
    // would call BuildSourceSQL and come back here without end.
    DoBuildSQL(Builder, Format);
}

void TSQLFromGroup::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLBuilderFromClauseFormat *FF = Format->FromClauseFormat();
    for (int I = 0; I < GetCount(); ++I) {
        TSQLFromSource *Item = GetItem(I);
        // A join belongs to the item on its right: in a Left Join b On x, the item b holds both
        // the join kind and the condition. The first item therefore has no separator written
        // before it.
        if (I > 0) {
            if (Item->JoinKind)
                Builder->NewLineOrSpace(FF->NewLineAfterDatasource(), 1);
            else if (FF->NewLineBeforeComma())
                Builder->NewLine();
            // A full join needs no OUTER: FULL cannot be an alias.
            auto *side = NodeCast<TSQLJoinKindOuter>(Item->JoinKind.get());
            const TSQLFromSource *before = GetItem(I - 1);
            // Comparing the two tests picks joins that are left or right but not both. After some
            // sources a bare LEFT or RIGHT could be read as an alias, so the join before this one
            // is asked whether OUTER must stay.
            if (side && side->IsLeftOuter() != side->IsRightOuter())
                side->OuterRequired = before->JoinKind && before->JoinKind->SideJoinAfterNeedsOuter(*before);
            Item->BuildJoinSQL(Builder, Format);
            // The flag depends on the neighbour in this particular list, so it is cleared once the
            // join is written and does not affect the node elsewhere.
            if (side)
                side->OuterRequired = false;
            if (Item->JoinKind)
                Builder->NewLineOrSpace(FF->NewLineAfterJoin(), 1);
            else
                Builder->NewLineOrSpace(
                    !FF->NewLineBeforeComma() && (FF->NewLineAfterJoin() || FF->NewLineAfterDatasource()), 1);
        }
        // The class record answers what a cast would, without walking the node hierarchy per source.
        const bool Group = Item && Item->ClassType().InheritsFrom(TSQLFromGroup::StaticClass());
        // The enclosing group writes the parentheses, so the outermost one has none, while a
        // nested join keeps its grouping: a Join (b Join c On x) On y.
        if (Group)
            Sym(Builder, u"("_s);
        Item->BuildSQL(Builder, Format);
        if (Group)
            Sym(Builder, u")"_s);
        if (Item->JoinCondition) {
            Builder->Indent(Format->IndentInPart());
            Builder->NewLineOrSpace(FF->NewLineBeforeJoinExpression(), 1);
            Kw(Builder, u"On"_s);
            Builder->Space(3);
            // Brackets need both a dialect that demands them and a condition made of several
            // parts: On (a = b And c = d), but On a = b.
            const bool Brackets = NodeDialect(Context()).GetBracketsInComplexJoinMandatory() &&
                                  NodeCast<TSQLExpressionLogicalCollection>(Item->JoinCondition.get());
            if (Brackets)
                Sym(Builder, u"("_s);
            Item->JoinCondition->BuildConditionSQL(Builder, Format, FF->JoinConditionFormat(), 0, false);
            if (Brackets)
                Sym(Builder, u")"_s);
            Builder->Unindent();
        }
    }
}

void TSQLFromGroup::LoadFields(dac::Connection *Connection)
{
    Q_UNUSED(Connection);
    // A group has no fields of its own; they belong to the sources inside it.
    NewFields();
}

void TSQLFromGroup::Assign(const TPersistent *Source)
{
    // The scope must be open before anything is cloned, since it gathers the pairs of original and
    // copy noted by TSQLFromSource::Assign.
    TClonedSourcesScope Cloned;
    inherited::Assign(Source);
    const auto *Src = dynamic_cast<const TSQLFromGroup *>(Source);
    if (!Src || Src == this) {
        Cloned.Rebind(this);
        return;
    }
    // The clones are gathered in a local list first, so if cloning one of them throws, the group
    // still holds its previous items.
    TastOwnedNodes<TSQLFromSource> Copies;
    for (const auto &Item : Src->FItems)
        Copies.push_back(astClone(*Item, Context()));
    FItems = std::move(Copies);
    // ON conditions of the copy refer to the copied sources.
    Cloned.Rebind(this);
}

std::unique_ptr<TastNodeBase> TSQLFromGroup::ExtractChild(TastNodeBase *Child)
{
    for (auto It = FItems.begin(); It != FItems.end(); ++It)
        if (It->get() == Child) {
            // Ownership passes to Taken before the slot is erased, so the child outlives its
            // removal. Anything that is not an item, such as a join condition, is left to the
            // inherited search.
            std::unique_ptr<TastNodeBase> Taken(It->release());
            FItems.erase(It);
            return Taken;
        }
    return inherited::ExtractChild(Child);
}

void TSQLFromGroup::GetChildren(TastNodeList &List) const
{
    // Items are not a registered field, so they have to be added here for a walk over the tree to
    // reach the sources.
    astAppendChildrenWithItems(*this, List, FItems, false);
}

void TSQLFromGroup::ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    // Items are FROM sources, never statements; only the registered fields can hold sub-selects.
    inherited::ReplaceSubSelects(Loader, ProxyClass);
}
