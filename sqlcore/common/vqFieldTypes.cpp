/*
 * Maps database type names and numeric SQL type codes to TFieldType, and a field type to its
 * display name. The first two scan small tables and answer ftUnknown when nothing matches; the
 * last indexes an array by the type's own value.
 */
#include "sqlcore/common/vqFieldTypes.h"

#include <array>

namespace {
struct TNameToType
{
    const char *Name;
    TFieldType Type;
};

// OBJECT is listed as ftUnknown, the same answer as for a missing name, so callers cannot tell the
// two apart.
constexpr std::array<TNameToType, 17> DbTypeNames{{
    {"OBJECT", ftUnknown},
    {"ANSISTRING", ftString},
    {"INT16", ftSmallint},
    {"INT32", ftInteger},
    {"UINT16", ftWord},
    {"BOOLEAN", ftBoolean},
    {"DOUBLE", ftFloat},
    {"CURRENCY", ftCurrency},
    {"DECIMAL", ftBCD},
    {"DATE", ftDate},
    {"TIME", ftTime},
    {"DATETIME", ftDateTime},
    {"BINARY", ftBlob},
    {"ANSISTRINGFIXEDLENGTH", ftFixedChar},
    {"STRING", ftWideString},
    {"INT64", ftLargeint},
    {"GUID", ftGuid},
}};

struct TCodeToType
{
    int Code;
    TFieldType Type;
};

// Several codes fold into one type: 1, 12 and -1 all give ftString, so a type does not lead back
// to one code.
constexpr std::array<TCodeToType, 27> SQLTypeCodes{{
    {1, ftString},       {12, ftString},      {-1, ftString},     {2, ftFloat},      {6, ftFloat},
    {7, ftFloat},        {8, ftFloat},        {3, ftBCD},         {4, ftInteger},    {5, ftSmallint},
    {16, ftBoolean},     {70, ftDataSet},     {91, ftDate},       {92, ftTime},      {93, ftTimeStamp},
    {2003, ftArray},     {2004, ftBlob},      {2005, ftOraClob},  {2011, ftOraClob}, {2006, ftReference},
    {-16, ftWideString}, {-15, ftWideString}, {-9, ftWideString}, {-5, ftLargeint},  {-4, ftVarBytes},
    {-3, ftVarBytes},    {-2, ftBytes},
}};

// Indexed by TFieldType value, so the order must follow the enum, and a list shorter than
// FieldTypeCount would end in null pointers. Blob stands at both 15 and 30, so a name does not
// identify a type.
constexpr std::array<const char *, FieldTypeCount> FieldTypeNames{
    "",           "String",    "Smallint",  "Integer",    "Word",      "Boolean",     "Float",   "Currency",
    "BCD",        "Date",      "Time",      "Datetime",   "Bytes",     "Varbytes",    "Autoinc", "Blob",
    "Memo",       "Graphic",   "FmtMemo",   "ParadoxOle", "DBaseOle",  "TypedBinary", "Cursor",  "FixedChar",
    "WideString", "Largeint",  "ATD",       "Array",      "Reference", "Dataset",     "Blob",    "Clob",
    "Variant",    "Interface", "IDispatch", "Guid",       "Timestamp", "FmtBcd"};
} // namespace

TFieldType DbTypeNameToFieldType(const QString &Name)
{
    // The whole name must match in any case; surrounding blanks are not trimmed.
    for (const TNameToType &entry : DbTypeNames)
        if (Name.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
            return entry.Type;
    return ftUnknown;
}

TFieldType SQLTypeCodeToFieldType(int Code)
{
    for (const TCodeToType &entry : SQLTypeCodes)
        if (entry.Code == Code)
            return entry.Type;
    return ftUnknown;
}

QString FieldTypeToName(int FieldType)
{
    // The parameter is a plain int, so its range is checked before it is used as an index; value 0
    // also gives an empty name.
    if (FieldType < 0 || FieldType >= FieldTypeCount)
        return QString();
    return QLatin1String(FieldTypeNames[static_cast<std::size_t>(FieldType)]);
}
