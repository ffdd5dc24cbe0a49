/*
 * Loads a table's columns from the Informix system catalog and decodes their packed type and
 * length numbers. InformixLoadFieldsByQuery configures a fetcher with the query, its parameters
 * and the column roles, then copies the collected fields into the metadata object. During the
 * fetch, the overrides below answer questions about the current row. The Has methods come before
 * their Get partners, since a Get method decodes its number without checking that it applies.
 */
#include "dialects/informix/INFORMIXFields.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

constexpr int kNotNullFlag = 0x100;

// These are the codes that the size and precision checks depend on; they must agree with the
// entries in kTypeNames.
enum TIfxType {
    ifxChar = 0,
    ifxDecimal = 5,
    ifxMoney = 8,
    ifxVarchar = 13,
    ifxNChar = 15,
    ifxNVarchar = 16,
    ifxLVarchar = 40,
    ifxClientLVarchar = 43,
};

struct TIfxTypeName
{
    int Code;
    const char *Name;
};

// The codes of 22 and above are the extended types; leaving them unnamed would show such columns
// without a type.
const TIfxTypeName kTypeNames[] = {
    {0, "Char"},      {1, "Smallint"},  {2, "Integer"},  {3, "Float"},       {4, "Smallfloat"},
    {5, "Decimal"},   {6, "Serial"},    {7, "Date"},     {8, "Money"},       {9, "Null"},
    {10, "Datetime"}, {11, "Byte"},     {12, "Text"},    {13, "Varchar"},    {14, "Interval"},
    {15, "NChar"},    {16, "NVarchar"}, {17, "Int8"},    {18, "Serial8"},    {19, "Set"},
    {20, "Multiset"}, {21, "List"},     {22, "Row"},     {23, "Collection"}, {40, "LVarchar"},
    {41, "Opaque"},   {43, "LVarchar"}, {45, "Boolean"}, {52, "Bigint"},     {53, "Bigserial"},
};

} // namespace

QString InformixColumnTypeName(int ColType)
{
    // Only the low byte is compared, so flags do not hide the type: 258 is 256 + 2, a NOT NULL
    // Integer.
    const int code = ColType & 0xFF;
    for (const TIfxTypeName &t : kTypeNames)
        if (t.Code == code)
            return QString::fromLatin1(t.Name);
    return {};
}

bool InformixColumnNullable(int ColType)
{
    return (ColType & kNotNullFlag) == 0;
}

int TvqMetadataFieldsFetcherFromQueryInformix::ColType()
{
    // The type name column holds a number here, so it is read as an integer and turned into a name
    // afterwards.
    return Dataset->Integer(m_typeName);
}

QString TvqMetadataFieldsFetcherFromQueryInformix::GetTypeName()
{
    return InformixColumnTypeName(ColType());
}

bool TvqMetadataFieldsFetcherFromQueryInformix::GetNullable()
{
    return InformixColumnNullable(Dataset->Integer(m_nullable));
}

bool TvqMetadataFieldsFetcherFromQueryInformix::IsDecimal()
{
    const int code = ColType() & 0xFF;
    return code == ifxDecimal || code == ifxMoney;
}

bool TvqMetadataFieldsFetcherFromQueryInformix::HasSize()
{
    // Both source columns must be present before ColType reads a value for the switch.
    if (!TvqMetadataFieldsFetcherFromDataset::HasSize() || !HasTypeName())
        return false;
    switch (ColType() & 0xFF) {
    case ifxChar:
    case ifxVarchar:
    case ifxNChar:
    case ifxNVarchar:
    case ifxLVarchar:
    case ifxClientLVarchar:
        return true;
    default:
        return false;
    }
}

int TvqMetadataFieldsFetcherFromQueryInformix::GetSize()
{
    // With a minimum of 10 and a maximum of 50, a VARCHAR stores 10 * 256 + 50 = 2610, and the low
    // byte gives 50. The other types use the whole number as their length.
    const int code = ColType() & 0xFF;
    // A VARCHAR keeps its reserved minimum in the high byte.
    if (code == ifxVarchar || code == ifxNVarchar)
        return ColLength() & 0xFF;
    return ColLength();
}

bool TvqMetadataFieldsFetcherFromQueryInformix::HasPrecision()
{
    // The base HasSize is named explicitly because this class's own version is false for decimal
    // types, which would make this false for every column.
    return TvqMetadataFieldsFetcherFromDataset::HasSize() && HasTypeName() && IsDecimal();
}

int TvqMetadataFieldsFetcherFromQueryInformix::GetPrecision()
{
    // DECIMAL(10,2) is stored as 10 * 256 + 2 = 2562: the high byte gives 10, and GetScale reads 2
    // from the low byte.
    return (ColLength() >> 8) & 0xFF;
}

bool TvqMetadataFieldsFetcherFromQueryInformix::HasScale()
{
    // A floating decimal of precision 16 is stored as 16 * 256 + 255 = 4351, so it has a precision
    // but reports no scale.
    return HasPrecision() && (ColLength() & 0xFF) != 0xFF;
}

int TvqMetadataFieldsFetcherFromQueryInformix::GetScale()
{
    return ColLength() & 0xFF;
}

QString InformixFieldsQuery()
{
    // Sorting by COLNO returns the columns in table order. The placeholder names must match the
    // parameters bound by the loader.
    return QStringLiteral("Select \tc.COLNAME, \tc.COLTYPE, \tc.COLLENGTH From \tSYSCOLUMNS c Inner Join "
                          "\tSYSTABLES t On t.TABID = c.TABID Where \tt.OWNER = :owner And \tt.TABNAME = "
                          ":name Order By \tt.TABID, c.COLNO");
}

void InformixLoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataObject *Object)
{
    // Leaves the object's fields untouched when there is no name to look up or a catalog table is
    // missing.
    if (!Object || !Object->Name() || !Context->ObjectExists(Connection, QStringLiteral("SYSCOLUMNS")) ||
        !Context->ObjectExists(Connection, QStringLiteral("SYSTABLES")))
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection,
                                   ServerDescriptorFor(ustInformix));
    std::vector<TvqLoadedField> loaded;
    TvqMetadataFieldsFetcherFromQueryInformix fetcher(env);
    fetcher.SQL = InformixFieldsQuery();
    fetcher.Params.emplace_back(QStringLiteral("owner"),
                                Object->Schema() ? Object->Schema()->Text() : QString());
    fetcher.Params.emplace_back(QStringLiteral("name"), Object->Name()->Text());
    fetcher.NameColumn = QStringLiteral("COLNAME");
    fetcher.TypeNameColumn = QStringLiteral("COLTYPE");
    // COLTYPE fills two roles, since one number carries both the type code and the NOT NULL flag.
    fetcher.NullableColumn = QStringLiteral("COLTYPE");
    fetcher.SizeColumn = QStringLiteral("COLLENGTH");
    fetcher.FetchFields(loaded);
    // Storing comes last, so a query that throws leaves the object's fields as they were.
    StoreLoadedFields(loaded, *Object->Fields());
}
