// fuzz_sql: the SQL readers of one registered dialect, chosen by its short name in LUMORA_FUZZ_DIALECT
// ("universal" when unset). The input's first byte picks the parse entry (select statement, expression,
// search condition), the rest is the text, read as UTF-8. What counts as a finding is in SqlChecks.h.
#include "FuzzSupport.h"
#include "SqlChecks.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct State
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    TvqBaseSQLContext Context;
};
State *GState = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RegisterSyntaxProviders();
    const QString dialect = FuzzEnvironment("LUMORA_FUZZ_DIALECT", QStringLiteral("universal"));
    auto *state = new State;
    state->Provider = CreateSyntaxProviderByName(dialect);
    if (!state->Provider) {
        std::fprintf(stderr, "fuzz_sql: unknown dialect \"%s\"; registered (aliases in brackets): %s\n",
                     qPrintable(dialect), qPrintable(SyntaxProviderNamesHelp()));
        std::exit(2);
    }
    state->Context.SetSyntaxProvider(state->Provider.get());
    // The dialect's grammar is built on its first parse, seconds under the sanitizers on a busy machine:
    // build it here, so that the first input's time limit measures the input, not the setup.
    for (const TSqlFuzzEntry entry :
         {TSqlFuzzEntry::Select, TSqlFuzzEntry::Expression, TSqlFuzzEntry::Condition})
        CheckSqlText(state->Context, entry, QStringLiteral("SELECT a FROM t WHERE a = 1"));
    GState = state;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const auto entry = TSqlFuzzEntry(Data[0] % 3);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data) + 1, qsizetype(Size - 1));
    const TSqlFuzzFinding finding = CheckSqlText(GState->Context, entry, text);
    if (finding.Found())
        FuzzFinding(qPrintable(finding.What), finding.First, finding.Second);
    return 0;
}
