#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class QSqlField;

namespace dac {

// The layer's own field types: what the metadata code needs to tell apart, independent of the driver.
enum class FieldType {
    Unknown,
    String,   // character data
    Integer,  // up to 32 bits
    LargeInt, // 64 bits
    Float,    // binary floating point
    Decimal,  // exact numeric with precision and scale
    Boolean,
    Date,
    Time,
    DateTime,
    Blob, // binary data
};

// Text form of a field type, for messages and tests ("String", "Integer", ...).
QString fieldTypeName(FieldType type);

enum class Nullability { Unknown, Nullable, NotNull };

// One column of a result set, as the driver describes it. Values a driver does not report are -1.
struct FieldDefinition
{
    QString name;
    FieldType type = FieldType::Unknown;
    QMetaType::Type valueType = QMetaType::UnknownType; // the type of the QVariant values
    int nativeTypeId = -1;                              // the driver's type code (PostgreSQL OID, ...)
    int size = -1;                                      // characters or bytes for strings and binary data
    int precision = -1;                                 // digits of exact numerics
    int scale = -1;                                     // digits after the decimal point of exact numerics
    Nullability nullable = Nullability::Unknown;

    // Builds a definition from Qt's description of a column. bytesPerChar: how many bytes the driver
    // counts per character in the length of character columns (4 for UTF-8 connections that report
    // lengths in bytes), so that size counts characters.
    static FieldDefinition fromSqlField(const QSqlField &field, int bytesPerChar = 1);

    bool operator==(const FieldDefinition &other) const = default;
};

using FieldDefinitions = QList<FieldDefinition>;

} // namespace dac
