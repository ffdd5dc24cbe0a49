// A test context with switchable dialect rules and a container that uses every part of the model.
#pragma once

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QString>
#include <memory>

class TvqMetadataContainer;
class TvqMetadataObject;
class TSQLQualifiedName;
class TastTokenIdentifier;

// A context without parser that answers the dialect questions as configured.
class TestMetadataContext : public TastContextBase
{
public:
    TvqIdentCaseSensitivity CaseSens = icsNonSensitive;
    bool Schemas = true;
    bool MultipleDatabases = true;

    bool HasSyntaxProvider() const override { return true; }
    TvqIdentCaseSensitivity GetIdentCaseSens() const override { return CaseSens; }
    bool SupportsSchemas() const override { return Schemas; }
    bool SupportsMultipleDatabases() const override { return MultipleDatabases; }
};

// A name from dotted text ("db.dbo.t"; a part in double quotes is case sensitive).
std::unique_ptr<TSQLQualifiedName> MakeName(TastContextBase *Context, const QString &Dotted);
std::unique_ptr<TastTokenIdentifier> MakeIdent(TastContextBase *Context, const QString &Text,
                                               bool CaseSensitive = false);
// Parts from leftmost to rightmost joined by ".", a DB link after "@".
QString NameText(const TSQLQualifiedName *Name);

// Sets database, schema and name of an object from dotted text: [database.]schema.name or name.
void SetObjectName(TvqMetadataObject *Object, const QString &Dotted);
// A new object of class T in the container (and its context), named from dotted text as SetObjectName.
template <class T = TvqMetadataTable> T *AddObject(TvqMetadataContainer *Container, const QString &Dotted)
{
    auto object = std::make_unique<T>(Container, Container->Context());
    T *raw = object.get();
    SetObjectName(raw, Dotted);
    Container->AddObject(std::move(object));
    return raw;
}

// Tables, views, a procedure, a synonym with a DB link, relations of each cardinality, fields with
// every attribute, default database and schemas, custom aggregates. Works offline.
std::unique_ptr<TvqMetadataContainer> BuildFixtureContainer(TastContextBase *Context);

// The text of a file under tests/sqlcore/metadata/data, read as UTF-8 bytes.
QString ReadDataFile(const QString &Name);
QString DataFilePath(const QString &Name);
