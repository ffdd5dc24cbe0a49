// String helpers: SQL string quoting, identifier quoting, case-insensitive prefix test and replace.
#pragma once

#include <QString>

// "'" + Text with every "'" doubled + "'".
QString SQLQuote(const QString &Text);
// The inner text of a quoted SQL string with "''" undoubled, when Text is longer than one character and
// starts and ends with "'"; otherwise Text unchanged.
QString SQLUnquote(const QString &Text);

// Whether Text begins with Prefix, ignoring letter case. An empty prefix is a prefix of every text.
bool WideStartsText(const QString &Prefix, const QString &Text);

enum TvqReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };

// Replaces the first occurrence of Old (every occurrence with rfReplaceAll) by New; rfIgnoreCase searches
// Text itself without regard to case, so positions always refer to Text. An empty Old changes nothing.
QString WideStringReplace(const QString &Text, const QString &Old, const QString &New, int Flags);

// OpenQuote + Text with every CloseQuote doubled + CloseQuote. The whole text is kept.
QString QuoteIdentifier(const QString &Text, const QString &OpenQuote, const QString &CloseQuote);
// The raw name of a quoted identifier: when Text starts with OpenQuote (ignoring case) and ends with
// CloseQuote, the text between them with each doubled CloseQuote reduced to one. Anything else, an
// unterminated "[abc" included, is returned as written.
QString UnquoteIdentifier(const QString &Text, const QString &OpenQuote, const QString &CloseQuote);
