// TFieldType, the field-type numbers of the data layer, and the maps from type names and SQL type codes.
#pragma once

#include <QString>

// Field types in their fixed numbering (stored in metadata XML as numbers; do not reorder).
enum TFieldType : int {
    ftUnknown = 0,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
};

constexpr int FieldTypeCount = ftFMTBcd + 1;

// The field type of a .NET DbType name ("Int32", "AnsiString", ...), ignoring case; ftUnknown otherwise.
TFieldType DbTypeNameToFieldType(const QString &Name);
// The field type of a JDBC/ODBC SQL type code (4 integer, 12 varchar, ...); ftUnknown otherwise.
TFieldType SQLTypeCodeToFieldType(int Code);
// The display name of a field type ("Integer"); empty for ftUnknown and values outside the range.
QString FieldTypeToName(int FieldType);
