/*
 * Keeps loaded objects in memory in load order, with a hash from name key to position. FindObject
 * supplies the index that AddRelation needs, so objects have to be added before their relations.
 * Entries are only appended until Clear, which keeps indexes valid.
 */
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include "sqlcore/metadata/vqMetadataLoadFilter.h"

// IsForeignKey is left out, so relations differing only in it count as equal. Column order
// matters, and case always does.
bool TvqLoadedRelation::SameAs(const TvqLoadedRelation &other) const
{
    return KeyFields == other.KeyFields && ChildSchema == other.ChildSchema && ChildName == other.ChildName &&
           ChildFields == other.ChildFields && ChildDatabase == other.ChildDatabase;
}

QString TvqMetadataRecords::Key(const QStringList &database, const QString &schema, const QString &name) const
{
    // The control characters keep the parts apart: schema "a" with name "bc" must not share a key
    // with "ab" and "c".
    QString key = database.join(QChar(1)) + QChar(2) + schema + QChar(2) + name;
    return m_caseSensitive ? key : key.toLower();
}

bool TvqMetadataRecords::AddObject(TvqLoadedObject object, const TvqMetadataFilter *filter)
{
    if (!FilterAcceptsObject(filter, object.Kind, object.Schema, object.Name))
        return false;
    const QString key = Key(object.Database, object.Schema, object.Name);
    // The size before the append is the new entry's position. A repeated key adds a second entry
    // and the index moves to it.
    m_index.insert(key, int(m_entries.size()));
    Entry entry;
    entry.Object = std::move(object);
    m_entries.push_back(std::move(entry));
    return true;
}

int TvqMetadataRecords::FindObject(const QStringList &database, const QString &schema,
                                   const QString &name) const
{
    auto it = m_index.constFind(Key(database, schema, name));
    if (it != m_index.constEnd())
        return it.value();
    // A relation may name its database although the objects were loaded for the current one.
    if (!database.isEmpty() && (database == m_defaultDatabase)) {
        it = m_index.constFind(Key({}, schema, name));
        if (it != m_index.constEnd())
            return it.value();
    }
    return -1;
}

// The index must come from a successful FindObject, since -1 makes at() throw. A replacing
// relation moves to the end of the list.
void TvqMetadataRecords::AddRelation(int object, TvqLoadedRelation relation)
{
    auto &relations = m_entries.at(size_t(object)).Relations;
    for (auto it = relations.begin(); it != relations.end(); ++it) {
        if (it->SameAs(relation)) {
            relations.erase(it);
            break;
        }
    }
    relations.push_back(std::move(relation));
}

// Scans in load order and returns the first match, whatever its database. A later AddObject may
// reallocate the entries and invalidate the pointer.
const TvqMetadataRecords::Entry *TvqMetadataRecords::Find(const QString &schema, const QString &name) const
{
    for (const Entry &entry : m_entries) {
        const bool same = m_caseSensitive ? entry.Object.Schema == schema && entry.Object.Name == name
                                          : entry.Object.Schema.compare(schema, Qt::CaseInsensitive) == 0 &&
                                                entry.Object.Name.compare(name, Qt::CaseInsensitive) == 0;
        if (same)
            return &entry;
    }
    return nullptr;
}

TvqMetadataRecords::Entry *TvqMetadataRecords::Find(const QString &schema, const QString &name)
{
    return const_cast<Entry *>(static_cast<const TvqMetadataRecords *>(this)->Find(schema, name));
}

int TvqMetadataRecords::RelationCount() const
{
    int count = 0;
    for (const Entry &entry : m_entries)
        count += int(entry.Relations.size());
    return count;
}

void TvqMetadataRecords::Clear()
{
    // Both go together, or the index would point at entries that no longer exist. Default names
    // and flags stay.
    m_entries.clear();
    m_index.clear();
}
