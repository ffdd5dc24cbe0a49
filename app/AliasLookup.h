#pragma once

#include <QChar>
#include <QString>

// The table that a one-letter alias stands for in an SQL text, as autocompletion finds it: the first
// occurrence of blank + alias + blank (else blank + alias + LF CR, else blank + alias + CR LF),
// case-sensitive; the table is the word before it, back to the previous blank or line break.
// Empty when the alias occurs in none of these forms. Works on texts of any length.
QString aliasTableName(const QString &text, QChar alias);
