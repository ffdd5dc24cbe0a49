#pragma once

#include <QString>
#include <QStringList>

namespace dac {

// The ":NAME" parameters of an SQL text. Markers inside string literals, quoted identifiers and
// comments are not parameters, nor are "::" (a PostgreSQL cast) and ":=" (an assignment).
// A name is a letter or "_" followed by letters, digits, "_" and "$"; a quoted form ":"x y"" is
// also accepted.
struct SqlParameters
{
    QString positionalSql;          // the text with every marker replaced by "?", ready to prepare
    QString numberedSql;            // the same with "$1", "$2" ... (PostgreSQL's own markers) for "?"
    QStringList occurrences;        // the name of each marker in text order (one per "?")
    QStringList names;              // distinct names in order of first appearance, compared without case
    bool severalStatements = false; // something besides blanks and comments follows a ";"

    // mysqlSyntax: a backslash escapes the next character in string literals and "#" starts a
    // comment, as on MySQL and MariaDB.
    static SqlParameters parse(const QString &sql, bool mysqlSyntax = false);
};

} // namespace dac
