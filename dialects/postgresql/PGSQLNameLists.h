// The PostgreSQL provider's name lists and type answers, as data: aggregates, built-in functions,
// union operators and the types that take a length.
#pragma once

#include <QStringList>

// "Count": the aggregates written name(*).
QStringList PgSQLAsteriskAggregateFunctions();
// The 12 aggregates of the dialect, in order.
QStringList PgSQLAggregateFunctions();
// The 13 statistical and string aggregates, in order.
QStringList PgSQLOtherAggregateFunctions();
// The 348 built-in function names, in order.
QStringList PgSQLBuiltinFunctionNames();
// Union, Union All, Except, Except All, Intersect, Intersect All.
QStringList PgSQLUnionOperators();
// False for the types written with a length (char, character, varchar, character varying, bit, varbit,
// bit varying, in any letter case); true for every other name.
bool PgSQLIsSizelessType(const QString &TypeName);
