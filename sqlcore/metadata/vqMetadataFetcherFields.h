// Fields fetchers: the columns of one object from a catalog dataset, and the database and schema list
// fetchers (one name column each).
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataFetcherFromQuery.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <QStringList>
#include <QVariant>
#include <memory>

// A forward declaration is enough, since the fetchers here hold the environment by reference.
class TvqMetadataLoadEnvironment;

// Base of the field fetchers. FetchFields fixes the order of the steps and subclasses supply them.
// Each Has method guards its Get method: while it answers false, the getter is not called and the
// field keeps the value it already had.
class TvqBaseMetadataFieldsFetcher
{
public:
    // The environment is kept by reference and has to outlive the fetcher.
    explicit TvqBaseMetadataFieldsFetcher(TvqMetadataLoadEnvironment &env) : m_env(env) {}
    virtual ~TvqBaseMetadataFieldsFetcher() = default;
    TvqBaseMetadataFieldsFetcher(const TvqBaseMetadataFieldsFetcher &) = delete;
    TvqBaseMetadataFieldsFetcher &operator=(const TvqBaseMetadataFieldsFetcher &) = delete;

    // Adds or updates fields of one object; a field met again is updated and keeps its descriptions.
    void FetchFields(std::vector<TvqLoadedField> &fields);

    // Takes effect only where an override passes its text through Trimmed.
    bool TrimValues = false;

    virtual void Open() {}
    virtual void First() {}
    // The end is reported at once, so a fetcher that does not override this yields no fields.
    virtual bool Eof() { return true; }
    virtual QString GetName() { return {}; }
    virtual bool HasPrimaryKey() { return false; }
    virtual bool GetPrimaryKey() { return false; }
    virtual bool HasNullable() { return false; }
    virtual bool GetNullable() { return true; }
    virtual bool HasReadOnly() { return false; }
    virtual bool GetReadOnly() { return false; }
    virtual bool HasTypeName() { return false; }
    virtual QString GetTypeName() { return {}; }
    virtual bool HasSize() { return false; }
    virtual int GetSize() { return 0; }
    virtual bool HasPrecision() { return false; }
    virtual int GetPrecision() { return 0; }
    virtual bool HasScale() { return false; }
    virtual int GetScale() { return 0; }
    virtual bool HasDefaultValue() { return false; }
    virtual QString GetDefaultValue() { return {}; }
    virtual bool HasShortDescription() { return false; }
    virtual QString GetShortDescription() { return {}; }
    virtual bool HasLongDescription() { return false; }
    virtual QString GetLongDescription() { return {}; }
    virtual void Next() {}
    // Called after the last row and also when reading fails, once Open has returned.
    virtual void Close() {}

protected:
    QString Trimmed(const QString &text) const { return TrimValues ? text.trimmed() : text; }

    TvqMetadataLoadEnvironment &m_env;
};

// Adds flags that arrive as raw catalog values. Subclasses return the raw value and Flag turns it
// into a boolean with the help of the configured true and false values.
class TvqBaseMetadataFieldsFetcherVariants : public TvqBaseMetadataFieldsFetcher
{
public:
    using TvqBaseMetadataFieldsFetcher::TvqBaseMetadataFieldsFetcher;

    // The values are optional. One left invalid takes no part, and Flag goes on to its next test.
    QVariant PrimaryKeyTrueValue, PrimaryKeyFalseValue, NullableTrueValue, NullableFalseValue,
        ReadOnlyTrueValue, ReadOnlyFalseValue;

    bool GetPrimaryKey() override
    {
        return Flag(GetPrimaryKeyValue(), PrimaryKeyTrueValue, PrimaryKeyFalseValue, false);
    }
    bool GetNullable() override
    {
        // An undecided value counts as nullable, while the other two flags fall back to false.
        return Flag(GetNullableValue(), NullableTrueValue, NullableFalseValue, true);
    }
    bool GetReadOnly() override
    {
        return Flag(GetReadOnlyValue(), ReadOnlyTrueValue, ReadOnlyFalseValue, false);
    }
    // An invalid variant means that nothing is known, which makes Flag return its fallback.
    virtual QVariant GetPrimaryKeyValue() { return {}; }
    virtual QVariant GetNullableValue() { return {}; }
    virtual QVariant GetReadOnlyValue() { return {}; }

protected:
    static bool Flag(const QVariant &v, const QVariant &trueValue, const QVariant &falseValue, bool fallback);
};

// Reads the fields from the rows of a dataset. Dataset and the column names have to be set before
// Open, which turns the names into the indexes that the other methods use.
class TvqMetadataFieldsFetcherFromDataset : public TvqBaseMetadataFieldsFetcherVariants
{
public:
    using TvqBaseMetadataFieldsFetcherVariants::TvqBaseMetadataFieldsFetcherVariants;

    // Not owned here. Null is treated as a dataset without rows.
    TvqMetadataDataset *Dataset = nullptr;
    // An optional column may be left unnamed, or be named and missing from the dataset; both count
    // as not supplied. NameColumn must exist.
    QString NameColumn, PrimaryKeyColumn, NullableColumn, ReadOnlyColumn, TypeNameColumn, SizeColumn,
        PrecisionColumn, ScaleColumn, DefaultValueColumn, ShortDescriptionColumn, LongDescriptionColumn;

    void Open() override;
    void First() override;
    bool Eof() override;
    QString GetName() override;
    // The Has methods tell whether the column was bound, not whether the current row has a value
    // in it. A null size therefore still reaches the field, as 0.
    bool HasPrimaryKey() override { return m_primaryKey >= 0; }
    bool HasNullable() override { return m_nullable >= 0; }
    bool HasReadOnly() override { return m_readOnly >= 0; }
    bool HasTypeName() override { return m_typeName >= 0; }
    QString GetTypeName() override { return Trimmed(Dataset->Text(m_typeName)); }
    bool HasSize() override { return m_size >= 0; }
    int GetSize() override { return Dataset->Integer(m_size); }
    bool HasPrecision() override { return m_precision >= 0; }
    int GetPrecision() override { return Dataset->Integer(m_precision); }
    bool HasScale() override { return m_scale >= 0; }
    int GetScale() override { return Dataset->Integer(m_scale); }
    bool HasDefaultValue() override { return m_defaultValue >= 0; }
    QString GetDefaultValue() override { return Trimmed(Dataset->Text(m_defaultValue)); }
    bool HasShortDescription() override { return m_shortDescription >= 0; }
    // Descriptions bypass Trimmed, so their spacing is kept even when TrimValues is set.
    QString GetShortDescription() override { return Dataset->Text(m_shortDescription); }
    bool HasLongDescription() override { return m_longDescription >= 0; }
    QString GetLongDescription() override { return Dataset->Text(m_longDescription); }
    QVariant GetPrimaryKeyValue() override { return Value(m_primaryKey); }
    QVariant GetNullableValue() override { return Value(m_nullable); }
    QVariant GetReadOnlyValue() override { return Value(m_readOnly); }
    void Next() override;

protected:
    // An unbound column gives an invalid variant, which Flag tells apart from a cell that is null.
    QVariant Value(int column) const { return column < 0 ? QVariant() : Dataset->Value(column); }

    // Indexes into the dataset of the last Open, with -1 for a column that is not bound. They are
    // not reset by Close and mean nothing for a dataset with other columns until Open runs again.
    int m_name = -1, m_primaryKey = -1, m_nullable = -1, m_readOnly = -1, m_typeName = -1, m_size = -1,
        m_precision = -1, m_scale = -1, m_defaultValue = -1, m_shortDescription = -1, m_longDescription = -1;
};

// The dataset fetcher above fed by its own statement: Open runs the SQL first and binds the
// columns to its result.
class TvqMetadataFieldsFetcherFromQuery
    : public TvqMetadataFetcherFromQuery<TvqMetadataFieldsFetcherFromDataset>
{
public:
    using TvqMetadataFetcherFromQuery::TvqMetadataFetcherFromQuery;
};

// Database names (one name column) and schema names.
class TvqBaseMetadataNamesFetcher
{
public:
    explicit TvqBaseMetadataNamesFetcher(TvqMetadataLoadEnvironment &env) : m_env(env) {}
    virtual ~TvqBaseMetadataNamesFetcher() = default;
    TvqBaseMetadataNamesFetcher(const TvqBaseMetadataNamesFetcher &) = delete;
    TvqBaseMetadataNamesFetcher &operator=(const TvqBaseMetadataNamesFetcher &) = delete;

    // Trimming also turns a name of blanks into an empty one, which FetchNames then skips.
    bool TrimValues = false;
    // Set by the caller to read existing rows, or by ExecuteQuery to the rows of SQL. FetchNames
    // leaves it null when it finishes.
    TvqMetadataDataset *Dataset = nullptr;
    QString NameColumn;
    QString SQL;

    // Runs SQL (nothing when it is empty); raises when the server rejects it.
    void ExecuteQuery();
    // Appends the non-empty names of the rows.
    void FetchNames(QStringList &list);

protected:
    TvqMetadataLoadEnvironment &m_env;
    // Keeps the rows of an executed query alive while Dataset refers to them.
    std::unique_ptr<TvqMetadataDataset> m_owned;
};

class TvqMetadataDatabasesFetcherFromQuery : public TvqBaseMetadataNamesFetcher
{
public:
    using TvqBaseMetadataNamesFetcher::TvqBaseMetadataNamesFetcher;
    void FetchDatabases(QStringList &list) { FetchNames(list); }
};

class TvqMetadataSchemasFetcherFromQuery : public TvqBaseMetadataNamesFetcher
{
public:
    using TvqBaseMetadataNamesFetcher::TvqBaseMetadataNamesFetcher;
    void FetchSchemas(QStringList &collection) { FetchNames(collection); }
};
