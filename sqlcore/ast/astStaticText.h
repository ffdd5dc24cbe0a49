// Keyword and symbol texts that node writers pass as C string literals, made into a QString once per
// thread and literal instead of at every write.
#pragma once

#include <QString>

// Literal must be a string literal (or another text that lives, unchanged, as long as the process):
// the answer is remembered under its address.
const QString &StaticText(const char *Literal);
