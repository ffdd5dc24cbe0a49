// Metadata container speed: XML load and save of many objects, and name lookups whose cost must not
// grow with the number of objects (the hash index compares only one bucket).
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// A context without parser; names compare without regard to case.
class BenchContext : public TastContextBase
{
public:
    bool HasSyntaxProvider() const override { return true; }
    TvqIdentCaseSensitivity GetIdentCaseSens() const override { return icsNonSensitive; }
};

BenchContext &Context()
{
    static BenchContext context;
    return context;
}

std::unique_ptr<TvqMetadataContainer> BuildContainer(int Objects, int Fields)
{
    TastContextBase *context = &Context();
    auto container = std::make_unique<TvqMetadataContainer>(nullptr, context);
    container->SetWorkOffline(true);
    container->SetCapacity(Objects);
    TvqUpdateBracket bracket(container.get());
    for (int i = 0; i < Objects; ++i) {
        auto table = std::make_unique<TvqMetadataTable>(container.get(), context);
        table->SetSchema(
            TastTokenIdentifier::CreateWithName(context, QStringLiteral("s%1").arg(i % 10), false).get());
        table->SetName(
            TastTokenIdentifier::CreateWithName(context, QStringLiteral("table_%1").arg(i), false).get());
        for (int f = 0; f < Fields; ++f) {
            TSQLQualifiedName name(context);
            name.AppendName(QStringLiteral("column_%1").arg(f), false);
            TvqMetadataField *field = table->Fields()->AddFieldByName(&name, ftInteger, 4, f != 0, false,
                                                                      QString(), QString(), QString());
            field->SetPrimaryKey(f == 0);
        }
        container->AddObject(std::move(table));
    }
    return container;
}

const QString &Xml20k()
{
    static const QString xml = BuildContainer(20000, 10)->SaveToXML();
    return xml;
}

std::vector<std::unique_ptr<TSQLQualifiedName>> LookupNames(int Objects, int Count)
{
    std::vector<std::unique_ptr<TSQLQualifiedName>> names;
    for (int i = 0; i < Count; ++i) {
        const int n = int((uint64_t(i) * 7919u) % uint64_t(Objects));
        auto name = std::make_unique<TSQLQualifiedName>(&Context());
        name->AppendName(QStringLiteral("S%1").arg(n % 10), false);
        name->AppendName(QStringLiteral("TABLE_%1").arg(n), false);
        names.push_back(std::move(name));
    }
    return names;
}

void BM_LoadFromXML_20k(benchmark::State &State)
{
    const QString &xml = Xml20k();
    for (auto _ : State) {
        TvqMetadataContainer container(nullptr, &Context());
        container.SetWorkOffline(true);
        container.LoadFromXML(xml);
        benchmark::DoNotOptimize(container.Count());
    }
    State.counters["bytes"] = double(xml.toUtf8().size());
}
BENCHMARK(BM_LoadFromXML_20k)->Unit(benchmark::kMillisecond);

void BM_SaveToXML_20k(benchmark::State &State)
{
    TvqMetadataContainer container(nullptr, &Context());
    container.SetWorkOffline(true);
    container.LoadFromXML(Xml20k());
    for (auto _ : State)
        benchmark::DoNotOptimize(container.SaveToXML());
}
BENCHMARK(BM_SaveToXML_20k)->Unit(benchmark::kMillisecond);

// 100,000 lookups of two-part names (each completed with the default names) in containers of
// growing size: the work per lookup stays flat (about 1.5 name comparisons and the same instruction
// count at 1,000 and 20,000 objects); what still grows is the cost of reading the found object, which
// in a large container is rarely in the processor's cache.
void BM_FindObject_100k(benchmark::State &State)
{
    const int objects = int(State.range(0));
    auto container = BuildContainer(objects, 1);
    const auto names = LookupNames(objects, 100000);
    int found = 0;
    for (auto _ : State) {
        found = 0;
        for (const auto &name : names)
            found += container->FindObject(name.get()) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    State.counters["found"] = found;
    State.counters["per_lookup_ns"] = benchmark::Counter(
        double(names.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindObject_100k)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
