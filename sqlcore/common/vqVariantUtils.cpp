/*
 * Compares variants loosely and builds list membership on that comparison. A text paired with a
 * number is converted and compared here; every other pair of assigned values goes to QVariant's
 * own equality.
 */
#include "sqlcore/common/vqVariantUtils.h"

namespace {
bool IsText(const QVariant &V)
{
    return V.typeId() == QMetaType::QString || V.typeId() == QMetaType::QByteArray;
}

bool IsNumber(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
} // namespace

bool VarEquals(const QVariant &A, const QVariant &B)
{
    // An unassigned value equals nothing, not even another unassigned one, so VarIn finds no match
    // for it in a list either.
    if (!A.isValid() || !B.isValid())
        return false;
    if ((IsText(A) && IsNumber(B)) || (IsNumber(A) && IsText(B))) {
        const QVariant &text = IsText(A) ? A : B;
        const QVariant &number = IsText(A) ? B : A;
        bool ok = false;
        // Surrounding white space is dropped first, so " 1.50 " equals 1.5. A text such as "abc"
        // leaves ok false and equals no number, not even 0.
        const double value = text.toString().trimmed().toDouble(&ok);
        return ok && value == number.toDouble();
    }
    return A == B;
}

bool VarIn(const QVariant &Value, const QVariant &Candidates)
{
    if (Candidates.typeId() == QMetaType::QVariantList || Candidates.typeId() == QMetaType::QStringList) {
        const QVariantList items = Candidates.toList();
        for (const QVariant &item : items)
            if (VarEquals(Value, item))
                return true;
        return false;
    }
    return VarEquals(Value, Candidates);
}
