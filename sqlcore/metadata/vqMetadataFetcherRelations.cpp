/*
 * Turns the rows of a foreign key catalog into relations attached to the objects of a load target.
 * FetchRelations drives the work: it names the two sides of a relation, finds the object that owns
 * it, collects the field pairs and adds the result, while the overridden methods read the data.
 * The dataset reader moves its cursor in NextField when a row holds one field pair, and in Next
 * when a row holds a whole relation, so one loop serves both layouts. Open has to run first, since
 * the reading methods use the column numbers it looks up.
 */
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"

#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

void TvqBaseMetadataRelationsFetcher::GetPKObjectName(TvqRelationEnd &end)
{
    if (!PKTableName.isEmpty())
        end.Name = Trimmed(PKTableName);
    if (!PKSchemaName.isEmpty())
        end.Schema = Trimmed(PKSchemaName);
    if (!PKDatabaseName.isEmpty())
        end.Database = SplitQualifiedName(Trimmed(PKDatabaseName), m_env);
}

void TvqBaseMetadataRelationsFetcher::GetFKObjectName(TvqRelationEnd &end)
{
    if (!FKTableName.isEmpty())
        end.Name = Trimmed(FKTableName);
    if (!FKSchemaName.isEmpty())
        end.Schema = Trimmed(FKSchemaName);
    if (!FKDatabaseName.isEmpty())
        end.Database = SplitQualifiedName(Trimmed(FKDatabaseName), m_env);
}

void TvqBaseMetadataRelationsFetcher::FetchRelations(TvqMetadataLoadTarget &container,
                                                     const TvqMetadataFilter *filter,
                                                     const QStringList &databaseName)
{
    Filter = filter;
    m_container = &container;
    // Stays in scope for the whole fetch, so it ends after Close, also when an exception leaves
    // the method.
    TvqLoadTargetUpdate update(container);

    const bool multipleDatabases = m_env.SupportsMultipleDatabases();
    // Asked for once rather than for each row, and only when the caller named no database.
    const QStringList fallback =
        multipleDatabases && databaseName.isEmpty() ? container.DefaultDatabaseName() : QStringList();
    auto completeDatabase = [&](QStringList &database) {
        if (multipleDatabases && database.isEmpty())
            database = !databaseName.isEmpty() ? databaseName : fallback;
    };

    Open();
    try {
        First();
        TvqRelationEnd pk, fk;
        QString pkField, fkField;
        while (!Eof() && !container.AbortRequested()) {
            int object = -1;
            // The ends are reused from row to row and the dataset reader appends to Database, so
            // without clearing, the parts of earlier rows would pile up.
            pk.Clear();
            GetPKObjectName(pk);
            if (!pk.Name.isEmpty()) {
                completeDatabase(pk.Database);
                fk.Clear();
                GetFKObjectName(fk);
                if (!fk.Name.isEmpty()) {
                    completeDatabase(fk.Database);
                    const bool inverted = container.LoadInvertedRelations();
                    // The owner is the object that receives the relation. For orders.customer_id
                    // pointing to customers.id, normal loading gives customers the key field id
                    // and the child field customer_id; inverted loading gives orders the key field
                    // customer_id and the child field id.
                    const TvqRelationEnd &owner = inverted ? fk : pk;
                    const TvqRelationEnd &child = inverted ? pk : fk;
                    object = container.FindObject(owner.Database, owner.Schema, owner.Name);
                    if (object >= 0) {
                        TvqLoadedRelation relation;
                        relation.ChildDatabase = child.Database;
                        relation.ChildSchema = child.Schema;
                        relation.ChildName = child.Name;
                        relation.IsForeignKey = inverted;
                        BeginRelation(&relation);
                        BeginFields(&relation);
                        bool emptyPKField = false;
                        while (!EndOfFields()) {
                            pkField.clear();
                            fkField.clear();
                            GetFieldNames(&relation, pkField, fkField);
                            emptyPKField = emptyPKField || pkField.isEmpty();
                            relation.KeyFields.append(inverted ? fkField : pkField);
                            relation.ChildFields.append(inverted ? pkField : fkField);
                            NextField(&relation);
                        }
                        // One empty primary field name drops the whole key list: the names id and
                        // an empty one leave KeyFields empty, while both entries of ChildFields
                        // stay.
                        if (!inverted && emptyPKField)
                            relation.KeyFields.clear();
                        EndFields(&relation);
                        EndRelation(&relation);
                        container.AddRelation(object, std::move(relation));
                    }
                }
            }
            // No fields were read for this row, so it still has to be passed. The loop calls
            // NextField at least once because Next does not move the cursor in row mode; without
            // that step the same row would come back forever.
            if (object < 0) {
                BeginFields(nullptr);
                do {
                    NextField(nullptr);
                } while (!EndOfFields());
                EndFields(nullptr);
            }
            Next();
        }
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

void TvqMetadataRelationsFetcherFromDataset::Open()
{
    m_pkDatabase = BindDatasetColumn(Dataset, PKDatabaseColumn, false);
    m_pkSchema = BindDatasetColumn(Dataset, PKSchemaColumn, false);
    // A side whose table is fixed by name (a catalog listing one table's keys) has no table column.
    m_pkTable = BindDatasetColumn(Dataset, PKTableColumn, PKTableName.isEmpty());
    m_fkDatabase = BindDatasetColumn(Dataset, FKDatabaseColumn, false);
    m_fkSchema = BindDatasetColumn(Dataset, FKSchemaColumn, false);
    m_fkTable = BindDatasetColumn(Dataset, FKTableColumn, FKTableName.isEmpty());
    m_pkField = BindDatasetColumn(Dataset, PKFieldColumn, true);
    m_fkField = BindDatasetColumn(Dataset, FKFieldColumn, true);
    m_ordinal = BindDatasetColumn(Dataset, OrdinalColumn, false);
    m_relationId = BindDatasetColumn(Dataset, RelationIdColumn, false);
}

void TvqMetadataRelationsFetcherFromDataset::First()
{
    if (Dataset != nullptr)
        Dataset->First();
    // No relation has begun yet. This value is not below any ordinal, so with an ordinal column
    // EndOfFields ends a skip after a single row.
    m_lastOrdinal = INT_MAX;
}

// Columns win over constants already in the end: name and schema are replaced, even by an empty
// text, but the database text is appended. A constant giving the part srv and a column holding db
// make the parts srv, db.
void TvqMetadataRelationsFetcherFromDataset::ReadEnd(TvqRelationEnd &end, int database, int schema,
                                                     int table) const
{
    if (table >= 0)
        end.Name = Trimmed(Dataset->Text(table));
    if (schema >= 0)
        end.Schema = Trimmed(Dataset->Text(schema));
    if (database >= 0) {
        const QString text = Trimmed(Dataset->Text(database));
        if (!text.isEmpty())
            end.Database.append(text);
    }
}

void TvqMetadataRelationsFetcherFromDataset::GetPKObjectName(TvqRelationEnd &end)
{
    TvqBaseMetadataRelationsFetcher::GetPKObjectName(end);
    ReadEnd(end, m_pkDatabase, m_pkSchema, m_pkTable);
}

void TvqMetadataRelationsFetcherFromDataset::GetFKObjectName(TvqRelationEnd &end)
{
    TvqBaseMetadataRelationsFetcher::GetFKObjectName(end);
    ReadEnd(end, m_fkDatabase, m_fkSchema, m_fkTable);
}

// The texts are taken raw, without Trimmed, and an unbound column gives an empty entry, so the six
// places line up between rows.
QStringList TvqMetadataRelationsFetcherFromDataset::RowTables() const
{
    QStringList texts;
    for (int column : {m_pkDatabase, m_pkSchema, m_pkTable, m_fkDatabase, m_fkSchema, m_fkTable})
        texts.append(column >= 0 ? Dataset->Text(column) : QString());
    return texts;
}

// Prepares the marks that EndOfFields compares with, so that the relation's first row passes: an
// ordinal far below the usual 0 or 1, and this row's own id and tables.
void TvqMetadataRelationsFetcherFromDataset::BeginRelation(TvqLoadedRelation *)
{
    m_lastOrdinal = INT_MIN + 1;
    if (m_relationId >= 0)
        m_relation = Dataset->Integer(m_relationId);
    if (!ListMode() && Dataset != nullptr && !Dataset->Eof())
        m_relationTables = RowTables();
}

void TvqMetadataRelationsFetcherFromDataset::BeginFields(TvqLoadedRelation *relation)
{
    if (!ListMode() || relation == nullptr)
        return;
    m_position = 0;
    // The catalog queries that use list mode separate with ";" whatever the setting's characters.
    const QChar separator = QLatin1Char(';');
    // An empty text splits into one empty name, so each list has at least one entry. The names are
    // trimmed whatever TrimValues says.
    m_pkFields = Dataset->Text(m_pkField).split(separator);
    m_fkFields = Dataset->Text(m_fkField).split(separator);
    for (QString &name : m_pkFields)
        name = name.trimmed();
    for (QString &name : m_fkFields)
        name = name.trimmed();
}

void TvqMetadataRelationsFetcherFromDataset::GetFieldNames(TvqLoadedRelation *, QString &pkField,
                                                           QString &fkField)
{
    if (ListMode()) {
        pkField = m_pkFields.value(m_position);
        fkField = m_fkFields.value(m_position);
        return;
    }
    pkField = Trimmed(Dataset->Text(m_pkField));
    fkField = Trimmed(Dataset->Text(m_fkField));
    if (m_ordinal >= 0)
        m_lastOrdinal = Dataset->Integer(m_ordinal);
}

bool TvqMetadataRelationsFetcherFromDataset::EndOfFields()
{
    if (Dataset == nullptr || Dataset->Eof())
        return true;
    if (ListMode() && (m_position >= m_pkFields.size() || m_position >= m_fkFields.size()))
        return true;
    // Ordinals must grow within a relation. For rows numbered 1, 2, 1 the third row meets the
    // remembered 2, 2 >= 1 holds, and the relation ends with two fields; an equal ordinal ends it
    // too.
    if (m_ordinal >= 0 && m_lastOrdinal >= Dataset->Integer(m_ordinal))
        return true;
    if (m_relationId >= 0 && Dataset->Integer(m_relationId) != m_relation)
        return true;
    // A key's rows all name the same two tables. Key ids may be unique only within their table (SQL
    // Anywhere numbers each table's keys from 1), so the next table's key with the same id starts anew.
    if (!ListMode() && RowTables() != m_relationTables)
        return true;
    return false;
}

void TvqMetadataRelationsFetcherFromDataset::NextField(TvqLoadedRelation *)
{
    if (ListMode()) {
        if (m_position < m_pkFields.size() && m_position < m_fkFields.size())
            ++m_position;
    } else if (Dataset != nullptr) {
        Dataset->Next();
    }
}

// In row mode NextField has already left the cursor on the next relation's first row, and another
// step here would lose it.
void TvqMetadataRelationsFetcherFromDataset::Next()
{
    if (ListMode() && Dataset != nullptr)
        Dataset->Next();
}

bool TvqMetadataRelationsFetcherFromDataset::Eof()
{
    return Dataset == nullptr || Dataset->Eof();
}
