// fuzz_layout_xml: the layout document reader. The input, read as UTF-8, is loaded into a builder that
// holds a fixture query with placed boxes.
//
// Findings: a crash or an exception that leaves LoadLayoutFromXML; a refusal without a reason; a document
// refused before its SQL was read that changed the query or a box; a loaded document whose saved form
// does not load into a fresh builder to the same saved form.
#include "FuzzSupport.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char *const FixtureSQL =
    "SELECT t.a, x.b FROM t INNER JOIN u ON t.k = u.k, (SELECT b FROM v UNION SELECT c FROM w) x";

struct State
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    std::unique_ptr<TvqQueryBuilder> Builder;
    QString FixtureSaved;
};
State *GState = nullptr;

std::unique_ptr<TvqQueryBuilder> NewBuilder()
{
    auto builder = std::make_unique<TvqQueryBuilder>();
    builder->SetSyntaxProvider(GState->Provider.get());
    builder->SetWorkOffline(true);
    // Parse errors are reported through the layout status; nothing is shown.
    builder->OnSQLError = [](TvqQueryBuilder *, const QString &, const QString &, const QString &, TvqPos) {};
    return builder;
}

void PlaceFixture(TvqQueryBuilder &Builder)
{
    Builder.SetSQL(QString::fromUtf8(FixtureSQL));
    int i = 0;
    for (int q = 0; q < Builder.SubQueries().GetCount(); ++q)
        for (TvqUnionSubQuery *block : Builder.SubQueries().GetItem(q)->UnionSubQueries()) {
            QList<TvqDatasource *> boxes;
            block->DatasourceGroup()->CollectDatasources(boxes);
            for (TvqDatasource *box : boxes) {
                box->SetLeft(10 + 100 * i);
                box->SetTop(20 + 30 * i);
                box->SetWidth(120 + i);
                box->SetHeight(i == 1 ? 0 : 90 + i);
                ++i;
            }
        }
}

// Loads Text; a finding when anything leaves the loader.
void Load(TvqQueryBuilder &Builder, const QString &Text)
{
    try {
        Builder.LoadLayoutFromXML(Text);
    } catch (const std::exception &e) {
        FuzzFinding("the layout reader let an exception out", Text, QString::fromUtf8(e.what()));
    } catch (...) {
        FuzzFinding("the layout reader let an unknown exception out", Text);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    RegisterSyntaxProviders();
    auto *state = new State;
    GState = state;
    state->Provider = CreateSyntaxProviderByName(QStringLiteral("universal"));
    state->Builder = NewBuilder();
    PlaceFixture(*state->Builder);
    state->FixtureSaved = state->Builder->SaveLayoutToXML();
    if (state->FixtureSaved.isEmpty()) {
        std::fprintf(stderr, "fuzz_layout_xml: the fixture does not save: %s\n",
                     qPrintable(state->Builder->LayoutXMLError()));
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TvqQueryBuilder &builder = *GState->Builder;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    Load(builder, text);
    const QString error = builder.LayoutXMLError();
    const QString saved = builder.SaveLayoutToXML();
    if (saved.isEmpty())
        FuzzFinding("a builder that read a layout does not save one", text, builder.LayoutXMLError());
    // Refusals before the SQL was set, or of SQL that does not parse, leave everything as it was.
    if (error.startsWith(QStringLiteral("the layout is not XML")) ||
        error.startsWith(QStringLiteral("the layout has no")) ||
        error.startsWith(QStringLiteral("the layout's SQL does not parse"))) {
        if (saved != GState->FixtureSaved)
            FuzzFinding("a refused layout changed the builder", GState->FixtureSaved, saved);
    } else if (error.isEmpty() && !text.trimmed().isEmpty()) {
        std::unique_ptr<TvqQueryBuilder> copy = NewBuilder();
        Load(*copy, saved);
        if (!copy->LayoutXMLError().isEmpty())
            FuzzFinding("the saved form of a loaded layout is refused", saved, copy->LayoutXMLError());
        const QString savedAgain = copy->SaveLayoutToXML();
        if (savedAgain != saved)
            FuzzFinding("the saved form of a loaded layout does not load to itself", saved, savedAgain);
    }
    if (!error.isEmpty() && error.trimmed().isEmpty())
        FuzzFinding("a refused layout gives no reason", text);
    // Back to the fixture, so that every input starts from the same design.
    if (saved != GState->FixtureSaved) {
        GState->Builder = NewBuilder();
        PlaceFixture(*GState->Builder);
    }
    return 0;
}
