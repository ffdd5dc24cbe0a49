// TvqKeywordTable: the keyword list of a dialect scanner, for CheckLiteral.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

// Keywords are compared with the lower-cased token text, so SELECT, Select and select are one keyword
// while the token keeps its text as written. A word listed twice keeps its first kind, as a linear
// search in list order would.
class TvqKeywordTable
{
public:
    TvqKeywordTable() = default;
    // Words in list order, taking the kinds FirstKind, FirstKind + 1, ..., skipping the kinds in Skip.
    TvqKeywordTable(std::initializer_list<const char *> Words, int32_t FirstKind,
                    std::initializer_list<int32_t> Skip = {});

    void Add(const QString &Word, int32_t Kind);
    // The kind of the keyword Text is, or -1.
    int32_t Find(QStringView Text) const;
    int32_t Find(const QString &Text) const { return Find(QStringView(Text)); }
    int Count() const { return static_cast<int>(FKinds.size()); }

private:
    // Keys of ASCII text, looked up without making a lower-case copy of the token text (words with
    // other characters take the Unicode lower-casing of FKinds).
    struct TViewHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    QHash<QString, int32_t> FKinds;
    std::unordered_map<std::string, int32_t, TViewHash, std::equal_to<>> FAsciiKinds;
};
