// fuzz_metadata_xml: the metadata XML reader. The input, read as UTF-8, is loaded into a container that
// holds the test fixture's objects.
//
// Findings: a crash or an exception other than Exception; a refusal without a reason; a refused load that
// changed the container; a loaded document whose saved form does not load again to the same saved form.
#include "FuzzSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

struct State
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
    QString Fixture;
    QString FixtureSaved;
};
State *GState = nullptr;

std::unique_ptr<TvqMetadataContainer> NewContainer()
{
    auto container = std::make_unique<TvqMetadataContainer>(nullptr, &GState->Context);
    container->SetWorkOffline(true);
    return container;
}

// Loads Text into Container; false with the reason when the reader refuses it.
bool Load(TvqMetadataContainer &Container, const QString &Text, QString &Reason)
{
    try {
        Container.LoadFromXML(Text);
        return true;
    } catch (const Exception &e) {
        Reason = e.Message();
    } catch (const std::exception &e) {
        FuzzFinding("the metadata reader raised a standard exception", Text, QString::fromUtf8(e.what()));
    } catch (...) {
        FuzzFinding("the metadata reader raised an unknown exception", Text);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RegisterSyntaxProviders();
    auto *state = new State;
    GState = state;
    state->Provider = CreateSyntaxProviderByName(QStringLiteral("universal"));
    state->Context.SetSyntaxProvider(state->Provider.get());
    QFile fixture(QStringLiteral(LUMORA_SOURCE_DIR "/tests/sqlcore/metadata/data/fixture_metadata.xml"));
    if (!fixture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_metadata_xml: cannot read %s\n", qPrintable(fixture.fileName()));
        std::exit(2);
    }
    state->Fixture = QString::fromUtf8(fixture.readAll());
    state->Container = NewContainer();
    QString reason;
    if (!Load(*state->Container, state->Fixture, reason)) {
        std::fprintf(stderr, "fuzz_metadata_xml: the fixture does not load: %s\n", qPrintable(reason));
        std::exit(2);
    }
    state->FixtureSaved = state->Container->SaveToXML();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TvqMetadataContainer &container = *GState->Container;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QString reason;
    if (!Load(container, text, reason)) {
        if (reason.trimmed().isEmpty())
            FuzzFinding("a refused metadata document gives no reason", text);
        const QString after = container.SaveToXML();
        if (after != GState->FixtureSaved)
            FuzzFinding("a refused metadata document changed the container", GState->FixtureSaved, after);
        return 0;
    }
    const QString saved = container.SaveToXML();
    std::unique_ptr<TvqMetadataContainer> copy = NewContainer();
    if (!Load(*copy, saved, reason))
        FuzzFinding("the saved form of a loaded document does not load", saved, reason);
    const QString savedAgain = copy->SaveToXML();
    if (savedAgain != saved)
        FuzzFinding("the saved form of a loaded document does not load to itself", saved, savedAgain);
    // Back to the fixture, so that every input starts from the same content.
    if (!Load(container, GState->Fixture, reason))
        FuzzFinding("the fixture no longer loads", reason);
    return 0;
}
