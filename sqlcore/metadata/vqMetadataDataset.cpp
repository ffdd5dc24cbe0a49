/*
 * Resolves column names to indexes, converts cell values and maps value types to field types for
 * the fetchers' row cursor, and implements a cursor over rows in memory. A fetcher looks up a name
 * once and then reads the current row by index. The memory cursor's whole position is m_row: a
 * value can be read only while it is below the row count.
 */
#include "sqlcore/metadata/vqMetadataDataset.h"

TFieldType TvqFieldDef::FieldType() const
{
    switch (DataType) {
    case QMetaType::QString:
        return ftWideString;
    case QMetaType::Short:
    case QMetaType::SChar:
        return ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ftWord;
    case QMetaType::Int:
    // Signedness is dropped here and for the 64-bit types, whereas the unsigned short types get
    // ftWord of their own.
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    case QMetaType::QUuid:
        return ftGuid;
    default:
        return ftUnknown;
    }
}

int BindDatasetColumn(TvqMetadataDataset *dataset, const QString &column, bool required)
{
    if (dataset == nullptr || (column.isEmpty() && !required))
        return -1;
    // An empty name gets this far only when required, and then raises unless the dataset has a
    // column with an empty name.
    return required ? dataset->FieldByName(column) : dataset->FindField(column);
}

int TvqMetadataDataset::FindField(const QString &name) const
{
    for (int i = 0, n = FieldCount(); i < n; ++i) {
        // With duplicate column names the lowest index wins.
        if (FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TvqMetadataDataset::FieldByName(const QString &name) const
{
    const int index = FindField(name);
    if (index < 0)
        throw EvqDatasetError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

int TvqMetadataDataset::Integer(int index) const
{
    const QVariant v = Value(index);
    if (v.isNull())
        return 0;
    // Text is trimmed before conversion: " 42 " gives 42, while blank or non-numeric text gives 0.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString().trimmed();
        return text.isEmpty() ? 0 : text.toInt();
    }
    return v.toInt();
}

std::vector<TvqFieldDef> TvqMetadataDataset::FieldDefs() const
{
    std::vector<TvqFieldDef> defs;
    for (int i = 0, n = FieldCount(); i < n; ++i) {
        TvqFieldDef def;
        def.Name = FieldName(i);
        // Only the name is known at this level, so DataType stays UnknownType and FieldType()
        // answers ftUnknown.
        defs.push_back(def);
    }
    return defs;
}

TvqMemoryDataset::TvqMemoryDataset(QStringList columns, std::vector<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

void TvqMemoryDataset::Next()
{
    // Stopping at the row count lets Next be called at the end without moving further.
    if (m_row < m_rows.size())
        ++m_row;
}

QVariant TvqMemoryDataset::Value(int index) const
{
    if (Eof())
        throw EvqDatasetError(QStringLiteral("Dataset is at its end"));
    const QVariantList &row = m_rows[m_row];
    // A row shorter than the column list gives an invalid variant, which IsNull reports as null.
    return index >= 0 && index < row.size() ? row.at(index) : QVariant();
}
