// The metadata filter as the loaders use it: the in-memory test of a loaded object and the SQL
// condition that catalog queries put in place of their filter placeholders.
#pragma once

#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <QString>

class TvqMetadataFilter;

// Include items of the object's kind must accept its schema and name, no exclude item of its kind may.
// No filter accepts everything.
bool FilterAcceptsObject(const TvqMetadataFilter *filter, TvqObjectKind kind, const QString &schema,
                         const QString &name);
// The condition for one object kind over two column expressions, "%" and "_" as wildcards; empty when
// nothing restricts that kind.
QString FilterCondition(const TvqMetadataFilter *filter, const QString &upperFunction,
                        const QString &schemaColumn, const QString &nameColumn, TvqObjectKind kind);
