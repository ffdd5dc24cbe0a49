/*
 * Translates Qt's description of a result column into the layer's own terms. fromSqlField() picks
 * the field type from the type of the values, then fills size or precision and scale only for the
 * types they belong to, leaving the rest at -1. fieldTypeName() gives the type as text.
 */
#include "platform/dac/FieldDefinition.h"

#include <QSqlField>
#include <algorithm>

namespace dac {

QString fieldTypeName(FieldType type)
{
    // There is no default branch, so a compiler can warn when a new FieldType has no name here;
    // the return after the switch catches values outside the enum.
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Decimal:
        return QStringLiteral("Decimal");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    }
    return QStringLiteral("Unknown");
}

FieldDefinition FieldDefinition::fromSqlField(const QSqlField &field, int bytesPerChar)
{
    FieldDefinition def;
    def.name = field.name();
    def.valueType = QMetaType::Type(field.metaType().id());
    def.nativeTypeId = field.typeID();
    // Qt reports a numeric's total digits as length and its decimals as precision.
    const int length = field.length();
    const int decimals = field.precision();
    switch (def.valueType) {
    case QMetaType::QString:
    case QMetaType::QChar:
        def.type = FieldType::String;
        // With 4 bytes per character a reported length of 80 gives size 20. A bytesPerChar of 0 or
        // less counts as 1, which avoids a division by zero, and an unreported length gives -1.
        def.size = length > 0 ? length / std::max(bytesPerChar, 1) : -1;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        def.type = FieldType::Integer;
        break;
    // Long and ULong count as LargeInt even on platforms where they have 32 bits.
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        def.type = FieldType::LargeInt;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Drivers hand exact numerics over as doubles; a positive scale tells them apart. MySQL marks
        // floating-point columns with 31 decimals.
        def.type = decimals > 0 && decimals < 31 ? FieldType::Decimal : FieldType::Float;
        break;
    case QMetaType::Bool:
        def.type = FieldType::Boolean;
        break;
    case QMetaType::QDate:
        def.type = FieldType::Date;
        break;
    case QMetaType::QTime:
        def.type = FieldType::Time;
        break;
    case QMetaType::QDateTime:
        def.type = FieldType::DateTime;
        break;
    case QMetaType::QByteArray:
        def.type = FieldType::Blob;
        def.size = length > 0 ? length : -1;
        break;
    default:
        def.type = FieldType::Unknown;
        break;
    }
    // NUMERIC(10,2) arrives with length 10 and 2 decimals and gets precision 10 and scale 2. A
    // double with 0 or 31 decimals was classed as Float above, so both stay -1.
    if (def.type == FieldType::Decimal) {
        def.precision = length > 0 ? length : -1;
        def.scale = decimals >= 0 ? decimals : -1;
    }
    switch (field.requiredStatus()) {
    case QSqlField::Required:
        def.nullable = Nullability::NotNull;
        break;
    case QSqlField::Optional:
        def.nullable = Nullability::Nullable;
        break;
    default:
        def.nullable = Nullability::Unknown;
        break;
    }
    return def;
}

} // namespace dac
