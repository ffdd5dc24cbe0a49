// The columns of one Informix table or view, read from SYSCOLUMNS: COLTYPE carries the type in its low byte
// and the NOT NULL flag in bit 0x100; COLLENGTH carries the length of character types and the precision and
// scale of decimal types.
#pragma once

#include "sqlcore/metadata/vqMetadataFetcherFields.h"

class TvqBaseSQLContext;
class TvqMetadataObject;
namespace dac {
class Connection;
}

// The type name of a COLTYPE value (the NOT NULL flag and the distinct-type flags ignored); empty for a
// code that names no type.
QString InformixColumnTypeName(int ColType);
// False when COLTYPE marks a NOT NULL column.
bool InformixColumnNullable(int ColType);

class TvqMetadataFieldsFetcherFromQueryInformix : public TvqMetadataFieldsFetcherFromQuery
{
public:
    using TvqMetadataFieldsFetcherFromQuery::TvqMetadataFieldsFetcherFromQuery;

    QString GetTypeName() override;
    bool GetNullable() override;
    // Length of the character types (the maximum of a VARCHAR), from SizeColumn.
    bool HasSize() override;
    int GetSize() override;
    // Precision and scale of DECIMAL and MONEY, packed into COLLENGTH as precision * 256 + scale; a
    // floating decimal (scale 255) has no scale.
    bool HasPrecision() override;
    int GetPrecision() override;
    bool HasScale() override;
    int GetScale() override;

private:
    int ColType();
    int ColLength() { return TvqMetadataFieldsFetcherFromDataset::GetSize(); }
    bool IsDecimal();
};

// The fields query; the owner and the table name are bound as :owner and :name.
QString InformixFieldsQuery();
// Loads the columns of Object when SYSCOLUMNS and SYSTABLES exist; errors of the query propagate.
void InformixLoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataObject *Object);
