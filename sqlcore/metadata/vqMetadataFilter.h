// TvqMetadataFilter: include/exclude items by object kind, schema mask and object mask, applied both
// as an SQL condition for catalog queries and as an in-memory test of metadata objects.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class TastContextBase;
class TvqMetadataObject;

enum TvqMetadataFilterApplyFor { mfTables = 0, mfViews = 1, mfProcedures = 2, mfSynonyms = 3 };

// A set of TvqMetadataFilterApplyFor, one bit per kind.
using TvqMetadataFilterApplyForSet = unsigned;
constexpr TvqMetadataFilterApplyForSet vqApplyForBit(TvqMetadataFilterApplyFor kind)
{
    return 1u << unsigned(kind);
}
constexpr TvqMetadataFilterApplyForSet vqApplyForAll = 0xFu;

class TvqMetadataFilter;

class TvqMetadataFilterItem
{
public:
    explicit TvqMetadataFilterItem(TvqMetadataFilter *collection = nullptr) : m_collection(collection) {}

    TvqMetadataFilter *Collection() const { return m_collection; }

    TvqMetadataFilterApplyForSet ApplyFor = vqApplyForAll;
    QString SchemaMask = QStringLiteral("%");
    bool SchemaMaskCaseSensitive = true;
    QString ObjectMask = QStringLiteral("%");
    bool ObjectMaskCaseSensitive = true;
    bool Exclude = false;

    bool AppliesTo(TvqMetadataFilterApplyFor kind) const { return (ApplyFor & vqApplyForBit(kind)) != 0; }
    void Assign(const TvqMetadataFilterItem &source);

    // In-memory test of one item against raw schema and object names.
    bool MatchesNames(const QString &schemaName, const QString &objectName) const;

private:
    TvqMetadataFilter *m_collection;
};

class TvqMetadataFilter
{
public:
    explicit TvqMetadataFilter(void *owner = nullptr) : m_owner(owner) {}

    void *Owner() const { return m_owner; }
    int Count() const { return int(m_items.size()); }
    TvqMetadataFilterItem *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    TvqMetadataFilterItem *Add();
    void Delete(int index);
    void Clear() { m_items.clear(); }
    void Assign(const TvqMetadataFilter &source);

private:
    void *m_owner;
    std::vector<std::unique_ptr<TvqMetadataFilterItem>> m_items;
};

// Pattern text of a mask: "%" -> manyText, "_" -> oneText; "[...]" and "\"...\"" are literal runs whose
// delimiters are dropped. Literal wildcard characters inside a run are escaped with escapeChar (when not
// null) so that the pattern keeps meaning the same as the in-memory test; *escaped tells whether any was.
QString ConvertFilterMask(const QString &mask, const QString &manyText, const QString &oneText,
                          QChar escapeChar = QChar(), bool *escaped = nullptr);

// The SQL condition for objects of the given kind; empty when no item restricts them.
// upperFunction is the dialect's upper-case function name ("upper" in most dialects).
QString BuildCondition(const TvqMetadataFilter *filter, const QString &upperFunction,
                       const QString &schemaColumn, const QString &objectColumn,
                       TvqMetadataFilterApplyFor kind, const QString &manyText = QStringLiteral("%"),
                       const QString &oneText = QStringLiteral("_"));
// Same, taking the upper-case function from the context's syntax provider.
QString BuildCondition(const TvqMetadataFilter *filter, TastContextBase *context, const QString &schemaColumn,
                       const QString &objectColumn, TvqMetadataFilterApplyFor kind,
                       const QString &manyText = QStringLiteral("%"),
                       const QString &oneText = QStringLiteral("_"));

// In-memory test on raw names; the same rule as BuildCondition.
bool MatchesNames(const TvqMetadataFilter *filter, TvqMetadataFilterApplyFor kind, const QString &schemaName,
                  const QString &objectName);
// In-memory test of a metadata object; objects of other kinds always match.
bool Matches(const TvqMetadataFilter *filter, const TvqMetadataObject *object);
