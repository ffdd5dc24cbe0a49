// What the PostgreSQL dialect's tests share: their data files.
#pragma once

#include "CorpusFile.h"

// Reads tests/dialects/postgresql/data/<Name>.
inline std::vector<CorpusEntry> PgCorpus(const char *Name)
{
    return ReadCorpusFrom(QStringLiteral(LUMORA_PG_TEST_DATA), QString::fromLatin1(Name));
}
