// What the metadata model asks of the parse context beyond names: providers, field loaders, the
// syntax provider's field queries and name binding of a virtual object's FROM expression.
#pragma once

#include <QString>

namespace dac {
class Connection;
}
class TastContextBase;
class TastNode;
class TvqMetadataFieldsList;
class TvqMetadataFilter;
class TvqMetadataContainer;
class TSQLQualifiedName;
class TvqMetadataTable;
class TvqMetadataView;
class TvqMetadataProcedure;
class TvqMetadataSynonym;

namespace vqctx {

bool HasSyntaxProvider(TastContextBase *Context);
// The syntax provider's upper-case function name ("upper" without a provider).
QString UpperFunctionName(TastContextBase *Context);
bool HasMetadataProvider(TastContextBase *Context);
// The metadata provider's connection (null without a provider).
dac::Connection *MetadataProviderConnection(TastContextBase *Context);

void LoadTableFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataTable *Table);
void LoadViewFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataView *View);
void LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataProcedure *Procedure);
void LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataSynonym *Synonym);
void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                         TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                         const TSQLQualifiedName *Database);
void LoadMetadataRelations(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                           const TSQLQualifiedName *Database);
void LoadCustomAggregateFunctions(TastContextBase *Context, dac::Connection *Connection,
                                  TvqMetadataContainer *Container, const TSQLQualifiedName *Database);

enum class FieldsQueryKind { Object, Table, View, Procedure, Synonym };
// The syntax provider's query for the fields of an object (empty FieldName: all fields).
QString GetQueryToLoadFields(TastContextBase *Context, FieldsQueryKind Kind, const QString &FieldName,
                             const QString &ObjectName, const QString &Arguments = QString());

// Binds the names of a virtual object's FROM expression and copies its resulting fields into Fields.
void LoadVirtualObjectFields(TastNode *ExpressionSource, dac::Connection *Connection,
                             TvqMetadataFieldsList *Fields);

} // namespace vqctx
