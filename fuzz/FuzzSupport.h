// Helpers shared by the libFuzzer targets: reporting a finding so that libFuzzer keeps the input.
#pragma once

#include <QString>

// Prints What and the texts involved (escaped, so that invisible characters show), then aborts: the
// fuzzer keeps the input that led here as a finding.
[[noreturn]] void FuzzFinding(const char *What, const QString &First = QString(),
                              const QString &Second = QString());

// The text with CR, LF, TAB and other control characters written as {CR}, {LF}, {TAB}, {U+XXXX}.
QString FuzzShowText(const QString &Text);

// The value of an environment variable, or Default when it is unset or empty.
QString FuzzEnvironment(const char *Name, const QString &Default);
