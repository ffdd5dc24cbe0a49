// TvqMetadataDataset: the row cursor that the metadata fetchers read. Catalog queries, the platform's
// "Tables" metadata and canned result sets of tests all look the same to a fetcher: named columns, one
// current row, variant values and a null test.
#pragma once

#include "sqlcore/common/vqFieldTypes.h"
#include "sqlcore/common/vqObject.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

// Named parameter values for a statement with ":NAME" markers, in order of first use.
using TvqParams = std::vector<std::pair<QString, QVariant>>;

// What a dataset says about one of its columns without fetching rows.
struct TvqFieldDef
{
    QString Name;
    QMetaType::Type DataType = QMetaType::UnknownType;
    int Size = 0;
    int Precision = 0;
    bool Required = false; // not null
    bool ReadOnly = false;

    // The field type of the column's value type; ftUnknown for types without one.
    TFieldType FieldType() const;
};

class TvqMetadataDataset
{
public:
    virtual ~TvqMetadataDataset() = default;

    virtual int FieldCount() const = 0;
    virtual QString FieldName(int index) const = 0;
    // The column with this name, compared without regard to case; -1 when there is none.
    int FindField(const QString &name) const;
    // As FindField, but a missing column raises EvqDatasetError naming it.
    int FieldByName(const QString &name) const;

    // Positioned on the first row after opening; Eof is true past the last row and for an empty result.
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // Back to the first row. Forward-only datasets accept it only while still on the first row.
    virtual void First() = 0;
    bool IsEmpty() const { return Eof(); }

    virtual QVariant Value(int index) const = 0;
    bool IsNull(int index) const { return Value(index).isNull(); }
    QString Text(int index) const { return Value(index).toString(); }
    // The integer value; 0 for null or empty text.
    int Integer(int index) const;

    virtual std::vector<TvqFieldDef> FieldDefs() const;
};

// A dataset error: a missing column, a closed cursor.
class EvqDatasetError : public Exception
{
public:
    using Exception::Exception;
};

// The index of a fetcher's column: -1 without a dataset, for an unnamed optional column and for an
// optional column the dataset lacks; a required column the dataset lacks raises EvqDatasetError.
int BindDatasetColumn(TvqMetadataDataset *dataset, const QString &column, bool required);

// Rows held in memory: canned catalog answers for servers that do not run here, and results copied
// out of a connection that belongs to another thread.
class TvqMemoryDataset : public TvqMetadataDataset
{
public:
    TvqMemoryDataset() = default;
    TvqMemoryDataset(QStringList columns, std::vector<QVariantList> rows);

    void SetColumns(QStringList columns) { m_columns = std::move(columns); }
    void AppendRow(QVariantList row) { m_rows.push_back(std::move(row)); }
    int RowCount() const { return int(m_rows.size()); }

    int FieldCount() const override { return int(m_columns.size()); }
    QString FieldName(int index) const override { return m_columns.at(index); }
    bool Eof() const override { return m_row >= m_rows.size(); }
    void Next() override;
    void First() override { m_row = 0; }
    QVariant Value(int index) const override;

private:
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    size_t m_row = 0;
};
