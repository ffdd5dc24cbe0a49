// vqFormat: fills "%s", "%0:s", "%1:d" style placeholders with arguments, treating arguments as plain data.
#pragma once

#include <QString>
#include <QVariantList>

// Fills the placeholders of Pattern with Args and returns the text.
//
// A placeholder is "%" [index ":"] ["-"] [width] ["." precision] type, type one of d u x e f g n m p s
// (either case); "%%" is one "%". Without an index a placeholder takes the argument after the one used
// last. Arguments are inserted as they are and never scanned for placeholders, so user data and
// translated texts can never act as a format. A "%" that starts no valid placeholder, and a placeholder
// whose argument is missing, are kept as written: a broken translation still shows its text.
//
// vqFormat("Unexpected token \"%0:s\" at line %1:d", {Token, Line})
QString vqFormat(const QString &Pattern, const QVariantList &Args);
