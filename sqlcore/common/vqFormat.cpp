/*
 * Expands a pattern in one pass from left to right. vqFormat copies the text between percent signs
 * and hands each candidate placeholder to ParseSpec, which fills a TSpec. FormatArgument then
 * turns the matching argument into text by type and precision, and vqFormat pads that text to the
 * width. The functions share no state; the only thing carried from one placeholder to the next is
 * the running argument index inside vqFormat.
 */
#include "sqlcore/common/vqFormat.h"

#include <QLocale>

namespace {
// In the three numbers -1 means "not given", so an explicit 0 stays distinct: "%.0f" asks for no
// decimals, while "%f" gets the default of 2.
struct TSpec
{
    int Index = -1;
    bool LeftAlign = false;
    int Width = -1;
    int Precision = -1;
    QChar Type;
};

// Reads digits at Pos; returns -1 when there are none. Values are capped at 9999 so that a width in a
// broken text cannot ask for a huge allocation.
int ReadNumber(const QString &Text, qsizetype &Pos)
{
    int value = -1;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense;
    // the ASCII test stops at them.
    while (Pos < Text.size() && Text[Pos].isDigit() && Text[Pos].unicode() < 128) {
        value = (value < 0 ? 0 : value);
        // The cap applies at each step, so the product never exceeds 99999 and cannot overflow.
        value = qMin(value * 10 + (Text[Pos].unicode() - '0'), 9999);
        ++Pos;
    }
    return value;
}

// Parses a placeholder whose "%" is at Start; returns the position after it, or -1 when it is none.
qsizetype ParseSpec(const QString &Text, qsizetype Start, TSpec &Spec)
{
    qsizetype pos = Start + 1;
    int number = ReadNumber(Text, pos);
    // A leading number is ambiguous until the next character is seen: in "%1:d" it is the index,
    // in "%10d" it is the width.
    if (number >= 0 && pos < Text.size() && Text[pos] == QLatin1Char(':')) {
        Spec.Index = number;
        ++pos;
        number = -1;
    }
    // Reached with no number after an index or when none was read, so "%-5s" and "%0:-5s" both
    // work here. A number already taken as the width skips this step.
    if (number < 0) {
        if (pos < Text.size() && Text[pos] == QLatin1Char('-')) {
            Spec.LeftAlign = true;
            ++pos;
        }
        number = ReadNumber(Text, pos);
    }
    Spec.Width = number;
    if (pos < Text.size() && Text[pos] == QLatin1Char('.')) {
        ++pos;
        Spec.Precision = ReadNumber(Text, pos);
        // A point without digits, as in "%.f", makes the whole placeholder invalid.
        if (Spec.Precision < 0)
            return -1;
    }
    if (pos >= Text.size())
        return -1;
    const QChar type = Text[pos].toLower();
    if (!QStringLiteral("duxefgnmps").contains(type))
        return -1;
    Spec.Type = type;
    return pos + 1;
}

QString FormatNumberGrouped(double Value, int Precision)
{
    QLocale c(QLocale::C);
    // The C locale omits group separators unless its options are reset. With the reset,
    // 1234567.891 at precision 2 gives "1,234,567.89", whatever the system locale.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(Value, 'f', Precision);
}

// An argument that does not convert for the integer, hex or floating types is returned as its own
// text without applying the precision; vqFormat still pads it.
QString FormatArgument(const TSpec &Spec, const QVariant &Arg)
{
    bool ok = false;
    switch (Spec.Type.unicode()) {
    case 'd':
    case 'u': {
        const qlonglong value = Arg.toLongLong(&ok);
        if (!ok)
            return Arg.toString();
        QString digits = QString::number(value < 0 ? -value : value);
        if (Spec.Precision > digits.size())
            digits = QString(Spec.Precision - digits.size(), QLatin1Char('0')) + digits;
        // The sign goes on after the zero padding and does not count towards the precision: "%.5d"
        // turns -42 into "-00042".
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }
    case 'x': {
        const qulonglong value = Arg.toULongLong(&ok);
        if (!ok)
            return Arg.toString();
        QString digits = QString::number(value, 16).toUpper();
        if (Spec.Precision > digits.size())
            digits = QString(Spec.Precision - digits.size(), QLatin1Char('0')) + digits;
        return digits;
    }
    case 'p': {
        const qulonglong value = Arg.toULongLong(&ok);
        return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
    }
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm': {
        const double value = Arg.toDouble(&ok);
        if (!ok)
            return Arg.toString();
        switch (Spec.Type.unicode()) {
        case 'e':
            // Precision counts significant digits here, while QString::number counts those after
            // the point, hence the minus one: precision 3 turns 1234.5 into "1.23E+03".
            return QString::number(value, 'E', (Spec.Precision < 0 ? 15 : qMax(Spec.Precision, 1)) - 1);
        case 'g':
            return QString::number(value, 'g', Spec.Precision < 0 ? 15 : qMax(Spec.Precision, 1));
        case 'f':
            return QString::number(value, 'f', Spec.Precision < 0 ? 2 : Spec.Precision);
        default:
            return FormatNumberGrouped(value, Spec.Precision < 0 ? 2 : Spec.Precision);
        }
    }
    default: {
        QString text = Arg.toString();
        // For text the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
        if (Spec.Precision >= 0 && Spec.Precision < text.size())
            text.truncate(Spec.Precision);
        return text;
    }
    }
}
} // namespace

QString vqFormat(const QString &Pattern, const QVariantList &Args)
{
    QString result;
    result.reserve(Pattern.size());
    int nextIndex = 0;
    qsizetype pos = 0;
    while (pos < Pattern.size()) {
        const qsizetype percent = Pattern.indexOf(QLatin1Char('%'), pos);
        if (percent < 0) {
            result += QStringView(Pattern).mid(pos);
            break;
        }
        result += QStringView(Pattern).mid(pos, percent - pos);
        if (percent + 1 < Pattern.size() && Pattern[percent + 1] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            pos = percent + 2;
            continue;
        }
        TSpec spec;
        const qsizetype end = ParseSpec(Pattern, percent, spec);
        if (end < 0) {
            // Only the percent sign is consumed, so scanning resumes right behind it. In "50% of
            // %s" the first sign stays as text and "%s" still takes the first argument.
            result += QLatin1Char('%');
            pos = percent + 1;
            continue;
        }
        const int index = spec.Index >= 0 ? spec.Index : nextIndex;
        if (index >= Args.size()) {
            result += QStringView(Pattern).mid(percent, end - percent);
            pos = end;
            continue;
        }
        // An explicit index moves the counter too: after "%1:d" a plain "%s" takes argument 2.
        nextIndex = index + 1;
        QString text = FormatArgument(spec, Args[index]);
        // Width only pads and never cuts; a width of -1 cannot pass this test.
        if (spec.Width > text.size()) {
            const QString pad(spec.Width - text.size(), QLatin1Char(' '));
            text = spec.LeftAlign ? text + pad : pad + text;
        }
        result += text;
        pos = end;
    }
    return result;
}
