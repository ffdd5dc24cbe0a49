// VarIn: whether a value equals one value, or one element of a list of values.
#pragma once

#include <QVariant>

// When Candidates is a list (QVariantList), whether some element equals Value; otherwise whether
// Candidates is assigned and equals Value. A number and a text compare as numbers when the text is one.
bool VarIn(const QVariant &Value, const QVariant &Candidates);
// The comparison VarIn uses.
bool VarEquals(const QVariant &A, const QVariant &B);
