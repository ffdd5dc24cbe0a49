/*
 * Holds the fixed lists of operators and aggregate functions and the test for types without a
 * length.
 */
#include "dialects/interbase/IBFamilyProvider.h"

QStringList IBFamilyComparisonOperators()
{
    return {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
            QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!<"),
            QStringLiteral("!>"), QStringLiteral("<>"), QStringLiteral("!=")};
}

QStringList IBFamilyAggregateFunctions()
{
    return {QStringLiteral("Avg"), QStringLiteral("Count"), QStringLiteral("Max"), QStringLiteral("Min"),
            QStringLiteral("Sum")};
}

// Compares the whole name, ignoring case: "VarChar" gives false, while "varchar(10)" or "char
// varying" with two blanks equals no entry and gives true.
bool IBFamilyIsSizelessType(const QString &TypeName)
{
    static const char *const sized[] = {"char",          "character",          "nchar",
                                        "national char", "national character", "varchar",
                                        "char varying",  "character varying"};
    for (const char *name : sized)
        if (TypeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}
