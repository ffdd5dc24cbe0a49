// The columns of one PostgreSQL table or view, read from the server's catalog: names, types, sizes,
// defaults, nullability, primary-key membership and comments.
#pragma once

#include <QString>
#include <vector>

class TvqMetadataLoadEnvironment;
struct TvqLoadedField;

// The catalog query; the object's name and schema are the bound parameters :relname and :nspname, so
// any name (quotes, spaces, letter case) reads as itself. Nullability comes as "attnullable", true for a
// column without NOT NULL.
QString PgSQLFieldsQuery();

// Appends the columns of Schema.Name in their table order. Raises what the server raises.
void PgSQLFetchFields(TvqMetadataLoadEnvironment &Env, const QString &Schema, const QString &Name,
                      std::vector<TvqLoadedField> &Fields);
