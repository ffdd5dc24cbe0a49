// TMask and MatchesMask: wildcard masks (LIKE style with "_" and "%", or any two wildcard characters).
#pragma once

#include "sqlcore/common/vqObject.h"

#include <QString>
#include <vector>

// Raised for a mask beyond the item limits; the message is "Invalid Mask".
class EMaskException : public Exception
{
public:
    EMaskException() : Exception(QStringLiteral("Invalid Mask")) {}
};

// A compiled wildcard mask. ManyChar matches zero or more characters and SingleChar exactly one, also
// right after ManyChar. Text between double quotes and between "[" and "]" is literal (brackets are no
// character sets). A mask has at most 128 items, at most 30 of them after a ManyChar; beyond that the
// constructor raises EMaskException.
class TMask : public TObject
{
public:
    static constexpr int MaxItems = 128;
    static constexpr int MaxWildcardItems = 30;

    explicit TMask(const QString &Mask, QChar SingleChar = QLatin1Char('?'),
                   QChar ManyChar = QLatin1Char('*'));

    // Whether the whole Text matches; without CaseSensitive both sides are compared upper-cased.
    bool Matches(const QString &Text, bool CaseSensitive) const;

private:
    enum class TKind { Literal, Single, End };
    struct TItem
    {
        bool FollowsMany;
        TKind Kind;
        QChar Char;
    };

    std::vector<TItem> FItems;
};

// Compiles Mask with the given wildcards and matches Text against it. The metadata filter passes "_" and
// "%" so that masks read like SQL LIKE patterns.
bool MatchesMask(const QString &Text, const QString &Mask, bool CaseSensitive,
                 QChar SingleChar = QLatin1Char('_'), QChar ManyChar = QLatin1Char('%'));
