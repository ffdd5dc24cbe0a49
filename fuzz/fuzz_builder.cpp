// fuzz_builder: the query builder of one registered dialect, chosen by its short name in
// LUMORA_FUZZ_DIALECT ("universal" when unset). The input, read as UTF-8, is a select statement set on a
// headless builder and read back; what counts as a finding is in BuilderChecks.h.
#include "BuilderChecks.h"
#include "FuzzSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

TvqBaseSyntaxProvider *GProvider = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    RegisterSyntaxProviders();
    const QString dialect = FuzzEnvironment("LUMORA_FUZZ_DIALECT", QStringLiteral("universal"));
    std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
    if (!provider) {
        std::fprintf(stderr, "fuzz_builder: unknown dialect \"%s\"; registered: %s\n", qPrintable(dialect),
                     qPrintable(SyntaxProviderShortNames().join(QStringLiteral(", "))));
        std::exit(2);
    }
    GProvider = provider.release();
    // Build the dialect's grammar and the builder's first state before the first input's time limit runs.
    CheckBuilderText(GProvider, QStringLiteral("SELECT a FROM t WHERE a = 1"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const TSqlFuzzFinding finding = CheckBuilderText(GProvider, text);
    if (finding.Found())
        FuzzFinding(qPrintable(finding.What), finding.First, finding.Second);
    return 0;
}
