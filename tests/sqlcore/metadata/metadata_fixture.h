// A test context with switchable dialect rules and a container that uses every part of the model.
#pragma once

#include "sqlcore/ast/astContextBase.h"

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

// Tables, views, a procedure, a synonym with a DB link, relations of each cardinality, fields with
// every attribute, default database and schemas, custom aggregates. Works offline.
std::unique_ptr<TvqMetadataContainer> BuildFixtureContainer(TastContextBase *Context);

// The text of a file under tests/sqlcore/metadata/data, read as UTF-8 bytes.
QString ReadDataFile(const QString &Name);
QString DataFilePath(const QString &Name);
