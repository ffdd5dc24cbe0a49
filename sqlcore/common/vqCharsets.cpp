/*
 * Looks up character sets in one table, by name or by number, and converts text between QString
 * and 8-bit code pages with iconv. The three lookups scan CharSets and fall back to the default
 * set or to page 1252 rather than failing. Encoding and decoding both go through Convert and
 * differ in the encodings, the replacement and how much input is skipped on an error; a page that
 * iconv cannot open raises Exception.
 */
#include "sqlcore/common/vqCharsets.h"

#include "sqlcore/common/vqObject.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace {
// A row of the table. Three sets share page 1252, so a page does not always lead back to one set.
struct TCharSetInfo
{
    const char *Name;
    int CharSet;
    int CodePage;
};

// Code pages follow the character set each name declares; the sets without a Windows ANSI page of
// their own (symbol, Mac, OEM) get the nearest page that exists.
constexpr std::array<TCharSetInfo, 19> CharSets{{
    {"ANSI_CHARSET", ANSI_CHARSET, 1252},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET, 1252},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET, 1252},
    {"MAC_CHARSET", MAC_CHARSET, 10000},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET, 932},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET, 949},
    {"JOHAB_CHARSET", JOHAB_CHARSET, 1361},
    {"GB2312_CHARSET", GB2312_CHARSET, 936},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET, 950},
    {"GREEK_CHARSET", GREEK_CHARSET, 1253},
    {"TURKISH_CHARSET", TURKISH_CHARSET, 1254},
    {"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET, 1258},
    {"HEBREW_CHARSET", HEBREW_CHARSET, 1255},
    {"ARABIC_CHARSET", ARABIC_CHARSET, 1256},
    {"BALTIC_CHARSET", BALTIC_CHARSET, 1257},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET, 1251},
    {"THAI_CHARSET", THAI_CHARSET, 874},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET, 1250},
    {"OEM_CHARSET", OEM_CHARSET, 437},
}};

// Two pages go by a name of their own in iconv; the rest are built from the number, so 1251 gives
// CP1251.
QByteArray IconvName(int CodePage)
{
    switch (CodePage) {
    case 1361:
        return "JOHAB";
    case 10000:
        return "MACINTOSH";
    default:
        return "CP" + QByteArray::number(CodePage);
    }
}

// Converts with iconv; unconvertible input is replaced by Replacement and skipped, so the result is
// always complete.
QByteArray Convert(const QByteArray &Input, const QByteArray &From, const QByteArray &To,
                   const QByteArray &Replacement, int InputUnit)
{
    iconv_t cd = iconv_open(To.constData(), From.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Exception(QStringLiteral("No conversion between %1 and %2")
                            .arg(QString::fromLatin1(From), QString::fromLatin1(To)));
    QByteArray output;
    QByteArray buffer(256, '\0');
    char *in = const_cast<char *>(Input.constData());
    size_t inLeft = static_cast<size_t>(Input.size());
    // Each round produces at most one buffer of output. iconv advances in and inLeft itself, so a
    // full buffer (E2BIG) just means another round. What was converted before an error is appended
    // first, which keeps the replacement in its place.
    while (inLeft > 0) {
        char *out = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            output.append(Replacement);
            // The last unit may be cut short; the minimum keeps the unsigned inLeft from wrapping
            // around.
            const size_t skip = std::min<size_t>(static_cast<size_t>(InputUnit), inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    char *out = buffer.data();
    size_t outLeft = static_cast<size_t>(buffer.size());
    // A null input makes iconv write any closing shift sequence that a stateful target needs.
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    output.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
    iconv_close(cd);
    return output;
}
} // namespace

int CharSetFromName(const QString &Name)
{
    for (const TCharSetInfo &info : CharSets)
        if (Name.trimmed().compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0)
            return info.CharSet;
    return DEFAULT_CHARSET;
}

QString CharSetToName(int CharSet)
{
    for (const TCharSetInfo &info : CharSets)
        if (info.CharSet == CharSet)
            return QLatin1String(info.Name);
    return QStringLiteral("DEFAULT_CHARSET");
}

int CharSetToCodePage(int CharSet)
{
    for (const TCharSetInfo &info : CharSets)
        if (info.CharSet == CharSet)
            return info.CodePage;
    return 1252;
}

QByteArray EncodeToCodePage(const QString &Text, int CodePage)
{
    // UTF-32 input lets a surrogate pair be skipped as one unit.
    const QList<uint> ucs4 = Text.toUcs4();
    QByteArray input(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * 4);
    // One unconvertible character costs 4 input bytes and yields a single question mark.
    return Convert(input, "UTF-32LE", IconvName(CodePage), "?", 4);
}

QString DecodeFromCodePage(const QByteArray &Bytes, int CodePage)
{
    // Only one byte is skipped per error, so decoding resumes at the very next byte. The
    // replacement is two bytes, a whole UTF-16 unit, which keeps the later characters aligned.
    const QByteArray utf16 = Convert(Bytes, IconvName(CodePage), "UTF-16LE", QByteArray("\xFD\xFF", 2), 1);
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}
