/*
 * Writes the rows a query still has to deliver to a file, as INSERT statements or as CSV.
 * dumpToFile() checks its arguments, opens a QSaveFile, then turns each row into one line through
 * sqlLiteral() or csvField(). Only the final commit() puts the new file in place, so an exception
 * on the way leaves the old one as it was.
 */
#include "platform/dac/Dump.h"

#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <QTime>

namespace dac {

namespace {

QString sqlLiteral(const QVariant &value)
{
    // A typed NULL still carries its type id, so this test comes before the switch; a null integer
    // would otherwise be written as 0.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back the same double: 0.1 is written as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(Qt::ISODateWithMs) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    // Text, and each type without a case above, is quoted with its apostrophes doubled: O'Brien
    // becomes 'O''Brien'.
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

QString csvField(const QVariant &value)
{
    if (value.isNull())
        return {};
    QString text;
    if (value.typeId() == QMetaType::QByteArray)
        text = QString::fromLatin1(value.toByteArray().toHex());
    else if (value.typeId() == QMetaType::QDateTime)
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    else
        text = value.toString();
    // An empty string is quoted so that it stays apart from NULL.
    if (text.isEmpty() || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
        // say "hi" becomes "say ""hi""".
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace

qint64 dumpToFile(Query &query, const QString &path, DumpFormat format, const QString &tableName)
{
    // Checked before the file is opened, so a wrong call creates nothing on disk.
    if (format == DumpFormat::SqlInserts && tableName.trimmed().isEmpty())
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("a table name is needed to dump rows as INSERT statements"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    const FieldDefinitions &fields = query.fieldDefinitions();
    QStringList names;
    for (const FieldDefinition &field : fields)
        names << field.name;

    auto write = [&](const QString &line) {
        if (file.write(line.toUtf8()) < 0)
            throw DacError(DacError::Kind::Usage,
                           QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    };
    // The header is written even when no row follows, while an INSERT dump without rows is an
    // empty file. Names pass through csvField(), so a comma in a name is quoted.
    if (format == DumpFormat::Csv) {
        QStringList header;
        for (const QString &name : names)
            header << csvField(name);
        write(header.join(QLatin1Char(',')) + QLatin1String("\r\n"));
    }
    // Both texts go in with a single arg() call, so a %2 inside the table name stays as it is.
    const QString insertHead =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(tableName, names.join(QLatin1String(", ")));
    qint64 rows = 0;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < fields.size(); ++i)
            values << (format == DumpFormat::Csv ? csvField(query.value(i)) : sqlLiteral(query.value(i)));
        if (format == DumpFormat::Csv)
            write(values.join(QLatin1Char(',')) + QLatin1String("\r\n"));
        else
            write(insertHead + values.join(QLatin1String(", ")) + QLatin1String(");\n"));
        ++rows;
    }
    // commit() also fails when an earlier write did, so a row count is returned only for a file
    // that is in place.
    if (!file.commit())
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return rows;
}

} // namespace dac
