/*
 * Turns catalog rows into field records and name lists. FetchFields drives the virtual steps Open,
 * First, Eof, the getters, Next and Close, and merges each named row into the caller's list. The
 * dataset fetcher supplies those steps by binding column names to indexes in Open, so its getters
 * depend on Open having run. The names fetcher is simpler: it runs its SQL if no dataset is set,
 * reads one column and lets go of the dataset afterwards.
 */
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
                // The search covers fields the caller passed in as well as those added here, so a
                // second fetcher can complete the result of a first. The server's identifier rules
                // decide what counts as the same name.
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
                // Descriptions are filled only while empty, so the first non-empty one stays. The
                // attributes below are overwritten by each later row that names the same field.
                if (field->ShortDescription.isEmpty() && HasShortDescription())
                    field->ShortDescription = GetShortDescription();
                if (field->LongDescription.isEmpty() && HasLongDescription())
                    field->LongDescription = GetLongDescription();
                if (HasTypeName()) {
                    // A type with a length in parentheses keeps only its name.
                    const QString type = GetTypeName();
                    // For example "VARCHAR(20)" becomes "VARCHAR", and "numeric (10,2)" becomes
                    // "numeric" once the space before the parenthesis is trimmed.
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
        // Closing before the rethrow lets a query fetcher release its rows when a getter or Next
        // raises.
        Close();
        throw;
    }
    Close();
}

// Decides a flag by the most specific information available: a real boolean first, then the
// configured true value, then the configured false value, and last the text of the value itself.
bool TvqBaseMetadataFieldsFetcherVariants::Flag(const QVariant &v, const QVariant &trueValue,
                                                const QVariant &falseValue, bool fallback)
{
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // A configured true value settles the matter alone: with "Y" configured, "N" and an unforeseen
    // "X" both give false, and falseValue is not consulted.
    if (trueValue.isValid())
        return VarIn(v, trueValue);
    // With only a false value configured the test is reversed, and whatever does not match it
    // counts as true.
    if (falseValue.isValid())
        return !VarIn(v, falseValue);
    // Null is tested after the configured values, so that a configured value still gets to be
    // compared with a null cell.
    if (v.isNull())
        return fallback;
    bool ok = false;
    // Without configured values "1" and "-1" give true and "0" gives false. Words other than true
    // and false, such as "yes", end in the fallback.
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

void TvqMetadataFieldsFetcherFromDataset::Open()
{
    // The name is the one required column; a dataset without it raises here. With no dataset each
    // index becomes -1, and Eof then reports the end before a getter is reached.
    m_name = BindDatasetColumn(Dataset, NameColumn, true);
    m_primaryKey = BindDatasetColumn(Dataset, PrimaryKeyColumn, false);
    m_nullable = BindDatasetColumn(Dataset, NullableColumn, false);
    m_readOnly = BindDatasetColumn(Dataset, ReadOnlyColumn, false);
    m_typeName = BindDatasetColumn(Dataset, TypeNameColumn, false);
    m_size = BindDatasetColumn(Dataset, SizeColumn, false);
    m_precision = BindDatasetColumn(Dataset, PrecisionColumn, false);
    m_scale = BindDatasetColumn(Dataset, ScaleColumn, false);
    m_defaultValue = BindDatasetColumn(Dataset, DefaultValueColumn, false);
    m_shortDescription = BindDatasetColumn(Dataset, ShortDescriptionColumn, false);
    m_longDescription = BindDatasetColumn(Dataset, LongDescriptionColumn, false);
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
    // No null check is needed after Open as long as Eof has just returned false, which is how
    // FetchFields calls it.
    return Trimmed(Dataset->Text(m_name));
}

void TvqMetadataFieldsFetcherFromDataset::Next()
{
    if (Dataset != nullptr)
        Dataset->Next();
}

void TvqBaseMetadataNamesFetcher::ExecuteQuery()
{
    // Without SQL the previous result is dropped as well, and the null Dataset tells FetchNames
    // that there is nothing to read.
    if (SQL.isEmpty()) {
        m_owned.reset();
        Dataset = nullptr;
        return;
    }
    m_env.RunFetcherQuery(SQL, {}, m_owned, Dataset);
}

void TvqBaseMetadataNamesFetcher::FetchNames(QStringList &list)
{
    // A dataset set by the caller beforehand is read as it is, and SQL is not run.
    if (Dataset == nullptr)
        ExecuteQuery();
    if (Dataset == nullptr)
        return;
    // Looked up before the loop, so a missing name column raises before the list is changed.
    const int column = Dataset->FieldByName(NameColumn);
    for (Dataset->First(); !Dataset->Eof(); Dataset->Next()) {
        QString name = Dataset->Text(column);
        if (TrimValues)
            name = name.trimmed();
        if (!name.isEmpty())
            list.append(name);
    }
    // Dataset may point into m_owned, so both are cleared together. The next call then runs SQL
    // again instead of rereading old rows.
    m_owned.reset();
    Dataset = nullptr;
}
