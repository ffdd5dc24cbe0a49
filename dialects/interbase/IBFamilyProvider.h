// Answers the InterBase and Firebird providers give alike.
#pragma once

#include <QStringList>

// "=", "<", ">", "<=", ">=", "!<", "!>", "<>", "!=", in this order.
QStringList IBFamilyComparisonOperators();
// "Avg", "Count", "Max", "Min", "Sum".
QStringList IBFamilyAggregateFunctions();
// False for the character types, which take a length; True for every other name.
bool IBFamilyIsSizelessType(const QString &TypeName);
