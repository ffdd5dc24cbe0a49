#include "sqlcore/metadata/vqMetadataFetcherFields.h"

#include "sqlcore/common/vqVariantUtils.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

void TvqBaseMetadataFieldsFetcher::FetchFields(std::vector<TvqLoadedField> &fields)
{
    Open();
    try {
        First();
        while (!Eof()) {
            const QString name = GetName();
            if (!name.isEmpty()) {
                TvqLoadedField *field = nullptr;
                for (TvqLoadedField &known : fields) {
                    if (m_env.SameIdentifiers(known.Name, name)) {
                        field = &known;
                        break;
                    }
                }
                if (field == nullptr) {
                    fields.emplace_back();
                    field = &fields.back();
                    field->Name = name;
                }
                if (field->ShortDescription.isEmpty() && HasShortDescription())
                    field->ShortDescription = GetShortDescription();
                if (field->LongDescription.isEmpty() && HasLongDescription())
                    field->LongDescription = GetLongDescription();
                if (HasTypeName()) {
                    // A type with a length in parentheses keeps only its name.
                    const QString type = GetTypeName();
                    const qsizetype paren = type.indexOf(QLatin1Char('('));
                    field->TypeName = (paren < 0 ? type : type.left(paren)).trimmed();
                }
                if (HasSize())
                    field->Size = GetSize();
                if (HasPrecision())
                    field->Precision = GetPrecision();
                if (HasScale())
                    field->Scale = GetScale();
                if (HasPrimaryKey())
                    field->PrimaryKey = GetPrimaryKey();
                if (HasNullable())
                    field->Nullable = GetNullable();
                if (HasReadOnly())
                    field->ReadOnly = GetReadOnly();
            }
            Next();
        }
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

bool TvqBaseMetadataFieldsFetcherVariants::Flag(const QVariant &v, const QVariant &trueValue,
                                                const QVariant &falseValue, bool fallback)
{
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (trueValue.isValid())
        return VarIn(v, trueValue);
    if (falseValue.isValid())
        return !VarIn(v, falseValue);
    if (v.isNull())
        return fallback;
    bool ok = false;
    const int number = v.toString().trimmed().toInt(&ok);
    if (ok)
        return number != 0;
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

namespace {

int Bind(TvqMetadataDataset *dataset, const QString &column, bool required)
{
    if (dataset == nullptr || (column.isEmpty() && !required))
        return -1;
    return required ? dataset->FieldByName(column) : dataset->FindField(column);
}

} // namespace

void TvqMetadataFieldsFetcherFromDataset::Open()
{
    m_name = Bind(Dataset, NameColumn, true);
    m_primaryKey = Bind(Dataset, PrimaryKeyColumn, false);
    m_nullable = Bind(Dataset, NullableColumn, false);
    m_readOnly = Bind(Dataset, ReadOnlyColumn, false);
    m_typeName = Bind(Dataset, TypeNameColumn, false);
    m_size = Bind(Dataset, SizeColumn, false);
    m_precision = Bind(Dataset, PrecisionColumn, false);
    m_scale = Bind(Dataset, ScaleColumn, false);
    m_defaultValue = Bind(Dataset, DefaultValueColumn, false);
    m_shortDescription = Bind(Dataset, ShortDescriptionColumn, false);
    m_longDescription = Bind(Dataset, LongDescriptionColumn, false);
}

void TvqMetadataFieldsFetcherFromDataset::First()
{
    if (Dataset != nullptr)
        Dataset->First();
}

bool TvqMetadataFieldsFetcherFromDataset::Eof()
{
    return Dataset == nullptr || Dataset->Eof();
}

QString TvqMetadataFieldsFetcherFromDataset::GetName()
{
    return Trimmed(Dataset->Text(m_name));
}

void TvqMetadataFieldsFetcherFromDataset::Next()
{
    if (Dataset != nullptr)
        Dataset->Next();
}

void TvqMetadataFieldsFetcherFromQuery::ExecuteQuery()
{
    if (!m_env.CanExecSQL())
        throw EvqDatasetError(
            QStringLiteral("Executing SQL queries is not supported by this metadata provider."));
    Dataset = nullptr;
    m_owned = m_env.ExecSQLDataset(SQL, Params);
    Dataset = m_owned.get();
}

void TvqMetadataFieldsFetcherFromQuery::Open()
{
    if (!m_owned)
        ExecuteQuery();
    TvqMetadataFieldsFetcherFromDataset::Open();
}

void TvqMetadataFieldsFetcherFromQuery::Close()
{
    Dataset = nullptr;
    m_owned.reset();
}

void TvqBaseMetadataNamesFetcher::ExecuteQuery()
{
    m_owned.reset();
    Dataset = nullptr;
    if (SQL.isEmpty())
        return;
    if (!m_env.CanExecSQL())
        throw EvqDatasetError(
            QStringLiteral("Executing SQL queries is not supported by this metadata provider."));
    m_owned = m_env.ExecSQLDataset(SQL, {});
    Dataset = m_owned.get();
}

void TvqBaseMetadataNamesFetcher::FetchNames(QStringList &list)
{
    if (Dataset == nullptr)
        ExecuteQuery();
    if (Dataset == nullptr)
        return;
    const int column = Dataset->FieldByName(NameColumn);
    for (Dataset->First(); !Dataset->Eof(); Dataset->Next()) {
        QString name = Dataset->Text(column);
        if (TrimValues)
            name = name.trimmed();
        if (!name.isEmpty())
            list.append(name);
    }
    m_owned.reset();
    Dataset = nullptr;
}
