/*
 * Wraps identifiers, qualified names and identifier lists in free functions for creating, copying,
 * editing, printing, storing and parsing them. Many only forward to the node, while others add
 * null handling, a self-assignment guard or a clone into the target's context. Functions that
 * return a unique_ptr give the caller ownership. Null is accepted only where a function tests for
 * it, and the editing functions need a real target.
 */
#include "sqlcore/metadata/vqMetadataNameOps.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <pugixml.hpp>

namespace vqnames {

std::unique_ptr<TastTokenIdentifier> NewIdentifier(TastContextBase *Context)
{
    return std::make_unique<TastTokenIdentifier>(Context);
}

std::unique_ptr<TastTokenIdentifier> NewIdentifier(TastContextBase *Context, const QString &Text,
                                                   bool CaseSensitive)
{
    return TastTokenIdentifier::CreateWithName(Context, Text, CaseSensitive);
}

std::unique_ptr<TSQLQualifiedName> NewName(TastContextBase *Context)
{
    return std::make_unique<TSQLQualifiedName>(Context);
}

// A null Source gives an empty name rather than a null pointer, so the result can be used without
// a test.
std::unique_ptr<TSQLQualifiedName> CopyName(const TSQLQualifiedName *Source, TastContextBase *Context)
{
    auto name = NewName(Context);
    if (Source)
        name->Assign(Source);
    return name;
}

std::unique_ptr<TSQLIdentifiersCollection> NewIdentifiersCollection(TastContextBase *Context)
{
    return std::make_unique<TSQLIdentifiersCollection>(Context);
}

// A missing identifier reads as empty text, the same as one without text, so callers that must
// tell them apart have to test the pointer.
QString Text(const TastTokenIdentifier *Identifier)
{
    return Identifier ? Identifier->Text() : QString();
}

bool CaseSensitive(const TastTokenIdentifier *Identifier)
{
    return Identifier && Identifier->CaseSensitive();
}

bool IsEmpty(const TastTokenIdentifier *Identifier)
{
    return !Identifier || Identifier->IsEmpty();
}

// Both values are replaced together, so the case flag of the earlier text cannot stay with the new
// one.
void SetRaw(TastTokenIdentifier *Identifier, const QString &Text, bool CaseSensitive)
{
    Identifier->SetText(Text);
    Identifier->SetCaseSensitive(CaseSensitive);
}

namespace {

template <class T> void AssignOrClear(T *Target, const T *Source)
{
    // Covers self-assignment and also two null pointers. Past this line Target must not be null,
    // while a null Source empties it.
    if (Target == Source)
        return;
    if (Source)
        Target->Assign(Source);
    else
        Target->Clear();
}

} // namespace

void AssignIdentifier(TastTokenIdentifier *Target, const TastTokenIdentifier *Source)
{
    AssignOrClear(Target, Source);
}

void AssignName(TSQLQualifiedName *Target, const TSQLQualifiedName *Source)
{
    AssignOrClear(Target, Source);
}

// A null name counts as zero parts, so a loop bounded by this count never reaches Part, which does
// dereference the name.
int PartCount(const TSQLQualifiedName *Name)
{
    return Name ? Name->GetCount() : 0;
}

TastToken *Part(const TSQLQualifiedName *Name, int Index)
{
    return Name->GetItem(Index);
}

// Gives null when the part is a token of another type, so the result needs a test even for a valid
// index.
TastTokenIdentifier *IdentifierPart(const TSQLQualifiedName *Name, int Index)
{
    return dynamic_cast<TastTokenIdentifier *>(Name->GetItem(Index));
}

// The part is cloned into the name's own context, so the token passed in stays untouched and may
// belong to another name.
void AppendPartCopy(TSQLQualifiedName *Name, const TastToken *Token)
{
    Name->AppendPart(astClone(*Token, Name->Context()));
}

void AddQualifierCopy(TSQLQualifiedName *Name, const TastToken *Token)
{
    Name->AddQualifier(astClone(*Token, Name->Context()));
}

// A null Other leaves the name as it is.
void PrependName(TSQLQualifiedName *Name, const TSQLQualifiedName *Other)
{
    if (Other)
        Name->PrependQualifiedName(*Other);
}

// The part leaves the name and belongs to the caller, who can put a copy back with AppendPartCopy.
std::unique_ptr<TastToken> ExtractLastPart(TSQLQualifiedName *Name)
{
    return Name->ExtractLastPart();
}

void DeleteFirstPart(TSQLQualifiedName *Name)
{
    Name->DeleteFirstPart();
}

void ClearName(TSQLQualifiedName *Name)
{
    Name->Clear();
}

// Null means either no name or no link. The pointer is borrowed from the name and must not be used
// after SetDBLink has replaced the link.
TSQLQualifiedName *DBLink(const TSQLQualifiedName *Name)
{
    return Name ? Name->DBLink.get() : nullptr;
}

void SetDBLink(TSQLQualifiedName *Name, const TSQLQualifiedName *Link)
{
    // An empty link is stored as no link at all, so DBLink returns null afterwards instead of an
    // empty name.
    if (IsEmptyQualifiedName(Link)) {
        Name->DBLink.reset();
        return;
    }
    // The clone is made before reset drops the old link, so passing the name's own current link
    // works.
    Name->DBLink.reset(astClone(*Link, Name->Context()));
}

bool IsEmptyName(const TSQLQualifiedName *Name)
{
    return IsEmptyQualifiedName(Name);
}

// A missing list or a missing schema counts as not contained.
bool SchemasContain(const TSQLIdentifiersCollection *Schemas, const TastTokenIdentifier *Schema)
{
    return Schemas && Schema && Schemas->Contains(Schema);
}

int IdentifiersCount(const TSQLIdentifiersCollection *List)
{
    return List ? List->GetCount() : 0;
}

// The list must not be null here, unlike in IdentifiersCount, which reports zero for it.
TastTokenIdentifier *IdentifierAt(const TSQLIdentifiersCollection *List, int Index)
{
    return List->GetItem(Index);
}

void AddIdentifierCopy(TSQLIdentifiersCollection *List, const TastTokenIdentifier *Identifier)
{
    // The list creates its own item and takes over only the content, so Identifier stays with the
    // caller.
    List->AddItem()->Assign(Identifier);
}

void ClearIdentifiers(TSQLIdentifiersCollection *List)
{
    List->Clear();
}

void AssignIdentifiers(TSQLIdentifiersCollection *Target, const TSQLIdentifiersCollection *Source)
{
    // Without this test, assigning a list to itself would clear it before its items could be
    // copied.
    if (Target == Source)
        return;
    Target->Clear();
    if (Source)
        for (int i = 0; i < Source->GetCount(); ++i)
            AddIdentifierCopy(Target, Source->GetItem(i));
}

QString NameSQL(const TSQLQualifiedName *Name, TSQLBuilder *Builder)
{
    // The cast only lets GetSQL be called through a pointer to const; the name must not be null.
    return const_cast<TSQLQualifiedName *>(Name)->GetSQL(Builder);
}

QString NameStr(const TSQLQualifiedName *Name)
{
    return Name->GetNameStr();
}

QString NameStrNoAltNames(const TSQLQualifiedName *Name)
{
    return Name->GetNameStrNoAltNames();
}

QString NameStrNotQuoted(const TSQLQualifiedName *Name)
{
    return Name->GetNameStrNotQuoted();
}

// Element names are read as Latin-1, here and in the other XML functions, so plain ASCII names
// pass unchanged.
pugi::xml_node SaveIdentifier(const TastTokenIdentifier *Identifier, pugi::xml_node Parent,
                              const char *ElementName)
{
    return Identifier->SaveToXML(Parent, QString::fromLatin1(ElementName));
}

void LoadIdentifier(TastTokenIdentifier *Identifier, const pugi::xml_node &Element)
{
    Identifier->LoadFromXML(Element);
}

pugi::xml_node SaveName(const TSQLQualifiedName *Name, pugi::xml_node Parent, const char *ElementName,
                        const char *ItemName)
{
    return Name->SaveToXML(Parent, QString::fromLatin1(ElementName), QString::fromLatin1(ItemName));
}

void LoadName(TSQLQualifiedName *Name, const pugi::xml_node &Element, const char *ItemName)
{
    Name->LoadFromXML(Element, QString::fromLatin1(ItemName));
}

pugi::xml_node SaveIdentifiers(const TSQLIdentifiersCollection *List, pugi::xml_node Parent,
                               const char *ElementName, const char *ItemName)
{
    return List->SaveToXML(Parent, QString::fromLatin1(ElementName), QString::fromLatin1(ItemName));
}

void LoadIdentifiers(TSQLIdentifiersCollection *List, const pugi::xml_node &Element, const char *ItemName)
{
    List->LoadFromXML(Element, QString::fromLatin1(ItemName));
}

// Empty text gives null, not an empty name, so callers must test the result. How the text is
// divided depends on the context: without a parse context "dbo.t" becomes one part "dbo.t", not
// two.
std::unique_ptr<TSQLQualifiedName> MakeQualifiedName(TastContextBase *Context, const QString &Text)
{
    if (Text.isEmpty())
        return nullptr;
    if (auto *context = dynamic_cast<TvqBaseSQLContext *>(Context))
        return context->MakeQualifiedName(Text);
    // Without a parse context the text is the one part of the name, as a context without provider does.
    auto name = NewName(Context);
    name->AppendName(Text, false);
    return name;
}

std::unique_ptr<TastNode> ParseExpression(TastContextBase *Context, const QString &Text)
{
    auto *context = dynamic_cast<TvqBaseSQLContext *>(Context);
    // A context of another type, a null one and one without syntax provider all give null instead
    // of an exception, so callers need a path for text that was not parsed.
    if (!context || !context->HasSyntaxProvider())
        return nullptr;
    return context->ParseExpression(Text);
}

std::unique_ptr<TastNode> ParseFromObject(TastContextBase *Context, const QString &Text)
{
    auto *context = dynamic_cast<TvqBaseSQLContext *>(Context);
    // Unlike ParseExpression, this raises when there is no parse context. The provider is not
    // tested here but left to the context's own method.
    if (!context)
        throw Exception(
            LocalizedText("vqQBNoSyntaxProvider", QStringLiteral("Syntax provider is not specified")));
    return context->ParseFromObject(Text);
}

// The copy is bound to the given Context, which may differ from the one Node belongs to. A null
// Node gives null.
std::unique_ptr<TastNode> CloneNode(const TastNode *Node, TastContextBase *Context)
{
    return Node ? astClone(*Node, Context) : nullptr;
}

QString LocalizedText(const char *Key, const QString &Default)
{
    const QString text = vqLocalizedMessage(Key);
    // An empty lookup result counts as no translation, so the caller's default text is shown
    // rather than a blank message.
    return text.isEmpty() ? Default : text;
}

} // namespace vqnames
