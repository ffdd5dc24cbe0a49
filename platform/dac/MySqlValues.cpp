/*
 * Maps a column's MySQL type code and flags to one Qt type, then uses that type to turn the
 * server's text into a QVariant. Both describe() and sqlField() take the type from valueType(), so
 * a grid column and a record field agree. value() sees only that Qt type, so a new one in
 * valueType() comes out as text unless value() gets a case for it.
 */
#include "platform/dac/MySqlValues.h"

#include <QDate>
#include <QDateTime>
#include <mysql.h>

namespace dac {

namespace {

QMetaType valueType(enum_field_types type, unsigned int flags)
{
    const bool isUnsigned = (flags & UNSIGNED_FLAG) != 0;
    switch (type) {
    case MYSQL_TYPE_TINY:
        return QMetaType(isUnsigned ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT:
        return QMetaType(isUnsigned ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR:
        return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG:
        return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        // The same codes carry text and bytes (a TEXT column arrives as a BLOB type), so the flag
        // decides.
        return QMetaType((flags & BINARY_FLAG) != 0 ? QMetaType::QByteArray : QMetaType::QString);
    default:
        // TIME spans -838:59:59 to 838:59:59, more than a QTime holds.
        return QMetaType(QMetaType::QString);
    }
}

} // namespace

MySqlColumn MySqlColumn::describe(const st_mysql_field &field)
{
    return {valueType(field.type, field.flags)};
}

QSqlField MySqlColumn::sqlField(const st_mysql_field &field)
{
    QSqlField result(QString::fromUtf8(field.name), valueType(field.type, field.flags),
                     QString::fromUtf8(field.table));
    result.setRequired((field.flags & NOT_NULL_FLAG) != 0);
    result.setLength(int(field.length));
    result.setPrecision(int(field.decimals));
    result.setSqlType(int(field.type));
    result.setAutoValue((field.flags & AUTO_INCREMENT_FLAG) != 0);
    return result;
}

QVariant MySqlColumn::value(const char *data, unsigned long length) const
{
    // Only the pointer marks NULL; an empty string comes with length 0 and a non-null pointer.
    if (data == nullptr)
        return QVariant(type);
    // Taken before the UTF-8 decoding below, which would replace invalid sequences.
    if (type.id() == QMetaType::QByteArray)
        return QByteArray(data, qsizetype(length));
    QString text = QString::fromUtf8(data, qsizetype(length));
    switch (type.id()) {
    case QMetaType::LongLong:
        return text.toLongLong();
    case QMetaType::ULongLong:
        return text.toULongLong();
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        // The narrow types come back as int variants, while their NULL above keeps Char or Short.
        return text.toInt();
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return text.toUInt();
    case QMetaType::Double: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // Text that is no number gives a QVariant without a type, unlike NULL, which stays a
        // Double.
        return ok ? QVariant(number) : QVariant();
    }
    case QMetaType::QDate:
        // A zero date, "0000-00-00", becomes an invalid QDate.
        return QDate::fromString(text, Qt::ISODate);
    case QMetaType::QDateTime:
        if (text.isEmpty())
            return QDateTime();
        // A TIMESTAMP of old servers: yyyyMMddhhmmss.
        if (text.size() == 14)
            text.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        // Each insert position counts the marks already added: 20240131235959 becomes
        // 2024-01-31T23:59:59.
        return QDateTime::fromString(text, Qt::ISODate);
    default:
        return text;
    }
}

} // namespace dac
