// Character-set numbers of language texts, their names and code pages, and 8-bit conversion.
#pragma once

#include <QByteArray>
#include <QString>

enum TvqCharSet : int {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    JOHAB_CHARSET = 130,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255,
};

// The character set named Name ("RUSSIAN_CHARSET", any case); DEFAULT_CHARSET when missing or unknown.
int CharSetFromName(const QString &Name);
// The name of a character set number; "DEFAULT_CHARSET" for an unknown number.
QString CharSetToName(int CharSet);
// The code page of a character set: ANSI and DEFAULT 1252, EASTEUROPE 1250, SHIFTJIS 932, ...
int CharSetToCodePage(int CharSet);

// Text to and from 8-bit text in a Windows code page; characters the page lacks become "?".
QByteArray EncodeToCodePage(const QString &Text, int CodePage);
QString DecodeFromCodePage(const QByteArray &Bytes, int CodePage);
