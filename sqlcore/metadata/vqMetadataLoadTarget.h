// What the metadata loaders fill: objects, their foreign-key relations and fields, as plain records.
// TvqMetadataLoadTarget is the seam between the fetch loops and the metadata container: the container's
// adapter turns records into metadata objects, TvqMetadataRecords keeps them in memory for loading
// threads, tests and benchmarks.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

class TvqMetadataFilter;

enum class TvqObjectKind { None, Table, View, Procedure, Synonym };

struct TvqLoadedObject
{
    TvqObjectKind Kind = TvqObjectKind::None;
    QStringList Database; // name parts, unquoted; empty for the current database
    QString Schema;
    QString Name;
    bool System = false;
    bool Visible = true;
    QString ShortDescription;
    QString LongDescription;
    // Synonyms only: what the synonym stands for.
    QStringList RefDatabase;
    QString RefSchema;
    QString RefName;
};

// A foreign key as stored on one object: KeyFields are that object's columns, ChildFields the other
// object's, pairwise in key order.
struct TvqLoadedRelation
{
    QStringList ChildDatabase;
    QString ChildSchema;
    QString ChildName;
    QStringList KeyFields;
    QStringList ChildFields;
    bool IsForeignKey = false; // stored on the referencing object

    bool SameAs(const TvqLoadedRelation &other) const;
};

struct TvqLoadedField
{
    QString Name;
    QString TypeName;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    bool PrimaryKey = false;
    bool Nullable = true;
    bool ReadOnly = false;
    QString ShortDescription;
    QString LongDescription;
};

class TvqMetadataLoadTarget
{
public:
    virtual ~TvqMetadataLoadTarget() = default;

    virtual QStringList DefaultDatabaseName() const = 0;
    virtual void SetDefaultDatabaseName(const QStringList &name) = 0;
    virtual QStringList DefaultSchemas() const = 0;
    virtual void SetDefaultSchemas(const QStringList &schemas) = 0;

    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // Set from another thread to stop a running load before its next row.
    virtual bool AbortRequested() const { return false; }
    // True stores each relation on the referencing object instead of the referenced one.
    virtual bool LoadInvertedRelations() const { return false; }

    // After an objects fetch, before its EndUpdate: a container that works offline loads every
    // object's fields now; failures there are logged and swallowed.
    virtual void ObjectsFetched() {}
    // Adds the object unless the filter rejects it; false when rejected.
    virtual bool AddObject(TvqLoadedObject object, const TvqMetadataFilter *filter) = 0;
    // The index of a loaded object of any kind; -1 when it was not loaded.
    virtual int FindObject(const QStringList &database, const QString &schema, const QString &name) const = 0;
    // Adds a relation to an object; an equal relation stored earlier is replaced.
    virtual void AddRelation(int object, TvqLoadedRelation relation) = 0;
};

// An update bracket on a load target for a scope: BeginUpdate now, EndUpdate when the scope ends, also
// when a fetch raises.
class TvqLoadTargetUpdate
{
public:
    explicit TvqLoadTargetUpdate(TvqMetadataLoadTarget &Target) : FTarget(Target) { FTarget.BeginUpdate(); }
    ~TvqLoadTargetUpdate() { FTarget.EndUpdate(); }
    TvqLoadTargetUpdate(const TvqLoadTargetUpdate &) = delete;
    TvqLoadTargetUpdate &operator=(const TvqLoadTargetUpdate &) = delete;

private:
    TvqMetadataLoadTarget &FTarget;
};

class TvqMetadataRecords : public TvqMetadataLoadTarget
{
public:
    struct Entry
    {
        TvqLoadedObject Object;
        std::vector<TvqLoadedRelation> Relations;
        std::vector<TvqLoadedField> Fields;
        bool FieldsLoaded = false;
    };

    explicit TvqMetadataRecords(bool caseSensitiveNames = true) : m_caseSensitive(caseSensitiveNames) {}

    QStringList DefaultDatabaseName() const override { return m_defaultDatabase; }
    void SetDefaultDatabaseName(const QStringList &name) override { m_defaultDatabase = name; }
    QStringList DefaultSchemas() const override { return m_defaultSchemas; }
    void SetDefaultSchemas(const QStringList &schemas) override { m_defaultSchemas = schemas; }
    bool LoadInvertedRelations() const override { return m_inverted; }
    void SetLoadInvertedRelations(bool value) { m_inverted = value; }
    bool AbortRequested() const override { return m_abort.load(std::memory_order_relaxed); }
    void SetAbort(bool value) { m_abort.store(value, std::memory_order_relaxed); }

    bool AddObject(TvqLoadedObject object, const TvqMetadataFilter *filter) override;
    int FindObject(const QStringList &database, const QString &schema, const QString &name) const override;
    void AddRelation(int object, TvqLoadedRelation relation) override;

    int Count() const { return int(m_entries.size()); }
    Entry &At(int index) { return m_entries.at(size_t(index)); }
    const Entry &At(int index) const { return m_entries.at(size_t(index)); }
    // Finds by schema and name only, for callers that do not care about the database.
    const Entry *Find(const QString &schema, const QString &name) const;
    Entry *Find(const QString &schema, const QString &name);
    int RelationCount() const;
    void Clear();

private:
    QString Key(const QStringList &database, const QString &schema, const QString &name) const;

    bool m_caseSensitive;
    bool m_inverted = false;
    std::atomic<bool> m_abort{false};
    QStringList m_defaultDatabase;
    QStringList m_defaultSchemas;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
};
