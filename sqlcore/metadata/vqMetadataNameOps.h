// Small name operations the metadata model uses on identifiers and qualified names, gathered in one
// place so that the model reads in its own terms (copy, clear, append a part, render as text).
#pragma once

#include <QString>
#include <memory>

namespace pugi {
class xml_node;
}
class TastContextBase;
class TastNode;
class TastToken;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TSQLIdentifiersCollection;
class TSQLBuilder;

namespace vqnames {

std::unique_ptr<TastTokenIdentifier> NewIdentifier(TastContextBase *Context);
std::unique_ptr<TastTokenIdentifier> NewIdentifier(TastContextBase *Context, const QString &Text,
                                                   bool CaseSensitive);
std::unique_ptr<TSQLQualifiedName> NewName(TastContextBase *Context);
std::unique_ptr<TSQLQualifiedName> CopyName(const TSQLQualifiedName *Source, TastContextBase *Context);
std::unique_ptr<TSQLIdentifiersCollection> NewIdentifiersCollection(TastContextBase *Context);

QString Text(const TastTokenIdentifier *Identifier);
bool CaseSensitive(const TastTokenIdentifier *Identifier);
bool IsEmpty(const TastTokenIdentifier *Identifier);
void SetRaw(TastTokenIdentifier *Identifier, const QString &Text, bool CaseSensitive);
// Copies Source into Target; a null Source clears Target.
void AssignIdentifier(TastTokenIdentifier *Target, const TastTokenIdentifier *Source);
void AssignName(TSQLQualifiedName *Target, const TSQLQualifiedName *Source);

int PartCount(const TSQLQualifiedName *Name);
TastToken *Part(const TSQLQualifiedName *Name, int Index);
TastTokenIdentifier *IdentifierPart(const TSQLQualifiedName *Name, int Index);
// Copies of a token as the new rightmost part / as the new leftmost part.
void AppendPartCopy(TSQLQualifiedName *Name, const TastToken *Token);
void AddQualifierCopy(TSQLQualifiedName *Name, const TastToken *Token);
// Copies of all of Other's parts on the left, Other's order kept.
void PrependName(TSQLQualifiedName *Name, const TSQLQualifiedName *Other);
// Removes the rightmost part and returns it.
std::unique_ptr<TastToken> ExtractLastPart(TSQLQualifiedName *Name);
void DeleteFirstPart(TSQLQualifiedName *Name);
void ClearName(TSQLQualifiedName *Name);
TSQLQualifiedName *DBLink(const TSQLQualifiedName *Name);
// Copies Link as Name's DB link; null or empty clears it.
void SetDBLink(TSQLQualifiedName *Name, const TSQLQualifiedName *Link);
bool IsEmptyName(const TSQLQualifiedName *Name);

// Whether the collection holds an identifier that is the same identifier for the context.
bool SchemasContain(const TSQLIdentifiersCollection *Schemas, const TastTokenIdentifier *Schema);
int IdentifiersCount(const TSQLIdentifiersCollection *List);
TastTokenIdentifier *IdentifierAt(const TSQLIdentifiersCollection *List, int Index);
void AddIdentifierCopy(TSQLIdentifiersCollection *List, const TastTokenIdentifier *Identifier);
void ClearIdentifiers(TSQLIdentifiersCollection *List);
void AssignIdentifiers(TSQLIdentifiersCollection *Target, const TSQLIdentifiersCollection *Source);

// SQL text of a name written with the given builder.
QString NameSQL(const TSQLQualifiedName *Name, TSQLBuilder *Builder);
// SQL text of a name with the context's default preset / without alternate names / never quoted.
QString NameStr(const TSQLQualifiedName *Name);
QString NameStrNoAltNames(const TSQLQualifiedName *Name);
QString NameStrNotQuoted(const TSQLQualifiedName *Name);

// The XML forms of names (identifier element, qualified-name element, identifiers collection).
pugi::xml_node SaveIdentifier(const TastTokenIdentifier *Identifier, pugi::xml_node Parent,
                              const char *ElementName);
void LoadIdentifier(TastTokenIdentifier *Identifier, const pugi::xml_node &Element);
pugi::xml_node SaveName(const TSQLQualifiedName *Name, pugi::xml_node Parent, const char *ElementName,
                        const char *ItemName);
void LoadName(TSQLQualifiedName *Name, const pugi::xml_node &Element, const char *ItemName);
pugi::xml_node SaveIdentifiers(const TSQLIdentifiersCollection *List, pugi::xml_node Parent,
                               const char *ElementName, const char *ItemName);
void LoadIdentifiers(TSQLIdentifiersCollection *List, const pugi::xml_node &Element, const char *ItemName);

// Parsing through the parse context when it has a syntax provider; without one a name of one part
// holding the text, an expression or FROM object is not available (null).
std::unique_ptr<TSQLQualifiedName> MakeQualifiedName(TastContextBase *Context, const QString &Text);
// The context's ParseExpression: null when the text does not parse.
std::unique_ptr<TastNode> ParseExpression(TastContextBase *Context, const QString &Text);
// The context's ParseFromObject: raises when the text does not parse.
std::unique_ptr<TastNode> ParseFromObject(TastContextBase *Context, const QString &Text);
// A deep copy of a node in another context.
std::unique_ptr<TastNode> CloneNode(const TastNode *Node, TastContextBase *Context);

// A user-visible text by its localizer key, with its built-in English default.
QString LocalizedText(const char *Key, const QString &Default);

} // namespace vqnames
