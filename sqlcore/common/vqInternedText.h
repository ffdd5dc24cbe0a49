// Interned texts: short texts (token words, mostly) kept once for the whole process in storage that is
// never freed, handed out as strings over that storage. Copying or dropping such a string touches no
// reference count, which makes token texts cheap to share between the scanner, the parser and the
// syntax tree. The storage is capped; past the cap texts are no longer interned.
#pragma once

#include <QString>
#include <QStringView>

// Texts longer than this are not interned.
constexpr qsizetype kInternedTextMaxLength = 32;

// The interned string holding Text, or a null string when Text is empty, too long, or the storage is
// full (the caller then makes an ordinary string). Thread safe.
QString InternedText(QStringView Text);

// True when Text has no counted block of its own: a null string, a literal, a string over raw data or
// an interned text. Copying or dropping such a string touches no count, and its units need not be
// followed by a zero unit.
inline bool HasNoCountedBlock(const QString &Text)
{
    return !Text.data_ptr().isMutable();
}
