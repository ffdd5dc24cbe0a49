#include "builder/vqMetadataLoadingThread.h"

#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "builder/vqQueryBuilderWidget.h"
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataFilter.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>

namespace {

const QEvent::Type SynchronizeEvent = QEvent::Type(QEvent::User + 40);
// How long one merge step may hold the user-interface thread (wall time, so that a busy machine makes
// the steps smaller, not longer). Short, because on a machine with more busy threads than cores the
// scheduler can stop a step halfway and run others before it ends: with 8 ms steps that stretched
// single stalls past 50 ms.
constexpr std::chrono::microseconds MergeStepTime{4000};
// Objects filed in one update bracket: the views' update at the bracket's end then counts in the
// step's time too, and a slice stays a small part of it.
constexpr size_t MergeSlice = 64;

// A new provider of Source's own class through the registries (the class factories); the copy gets
// the source's dialect settings. Raises for a class no registry knows: loading with a provider of
// another kind would load the wrong catalog.
std::unique_ptr<TvqBaseSyntaxProvider> CloneSyntaxProvider(const TvqBaseSyntaxProvider *Source)
{
    // The automatic provider is no dialect of the registry: the worker loads with a copy of the dialect
    // it has chosen, or with an automatic provider of its own that chooses on the worker's connection.
    if (const auto *Auto = dynamic_cast<const TvqAutoSyntaxProvider *>(Source)) {
        if (Auto->IsInnerProviderResolved())
            return CloneSyntaxProvider(Auto->GetInnerProvider());
        auto Copy = std::make_unique<TvqAutoSyntaxProvider>();
        Copy->Assign(Source);
        return Copy;
    }
    const TvqSyntaxProviderClass *Class = GetSyntaxProvidersList().FindByName(Source->ClassName());
    if (!Class)
        throw Exception(
            QStringLiteral("Syntax provider class \"%1\" is not registered").arg(Source->ClassName()));
    std::unique_ptr<TvqBaseSyntaxProvider> Copy = Class->Create();
    Copy->Assign(Source);
    return Copy;
}

std::unique_ptr<TvqBaseMetadataProvider> CloneMetadataProvider(const TvqBaseMetadataProvider *Source)
{
    if (typeid(*Source) == typeid(TvqUniDACMetadataProvider))
        return std::make_unique<TvqUniDACMetadataProvider>();
    TvqMetadataProvidersList &List = GetMetadataProvidersList();
    const QString Name = Source->ClassName();
    for (int I = 0; I < List.Count(); ++I)
        if (List.ClassName(I) == Name)
            return List.Create(I);
    throw Exception(QStringLiteral("Metadata provider class \"%1\" is not registered").arg(Name));
}

} // namespace

TvqMetadataLoadingThread::TvqMetadataLoadingThread(TvqQueryBuilderWidget *Builder,
                                                   const TSQLQualifiedName *DatabaseName,
                                                   const TvqMetadataFilter *Filter)
    : FBuilder(Builder), FFilter(std::make_unique<TvqMetadataFilter>()),
      FTargetContext(Builder->Builder()->Context())
{
    TvqQueryBuilder *Model = Builder->Builder();
    if (Filter)
        FFilter->Assign(*Filter);
    FSyntaxProviderCopy = CloneSyntaxProvider(Model->SyntaxProvider());
    FMetadataProviderCopy = CloneMetadataProvider(Model->MetadataProvider());
    FConnectionSettings = Model->MetadataProvider()->CreateConnectionCopy();
    if (!FConnectionSettings)
        Model->MetadataProvider()->CheckConnection();
    FContext = std::make_unique<TvqBaseSQLContext>();
    FContext->SetSyntaxProvider(FSyntaxProviderCopy.get());
    FContext->SetMetadataProvider(FMetadataProviderCopy.get());
    FContainer = std::make_unique<TvqMetadataContainer>(nullptr, FContext.get());
    FContext->SetMetadataContainer(FContainer.get());
    if (DatabaseName && DatabaseName->GetCount() > 0)
        FDatabaseName = astClone(*DatabaseName, FContext.get());
}

TvqMetadataLoadingThread::~TvqMetadataLoadingThread()
{
    if (FThread.joinable()) {
        Abort();
        WaitFor();
    }
    FContext->SetMetadataContainer(nullptr);
    FCopies.clear();
    FDefaultDatabaseName.reset();
    FDatabaseName.reset();
    FContainer.reset();
    FContext->SetMetadataProvider(nullptr);
    FContext->SetSyntaxProvider(nullptr);
    FContext.reset();
    FSyntaxProviderCopy.reset();
    FMetadataProviderCopy.reset();
}

void TvqMetadataLoadingThread::Start()
{
    FThread = std::thread([this] { Execute(); });
}

void TvqMetadataLoadingThread::Abort()
{
    FAbortRequested = true;
    FContainer->AbortLoading();
}

void TvqMetadataLoadingThread::WaitFor()
{
    using namespace std::chrono_literals;
    if (!FThread.joinable())
        return;
    std::unique_lock<std::mutex> Guard(FLock);
    while (!FFinished) {
        if (FPendingStep) {
            Guard.unlock();
            RunPendingStep();
            Guard.lock();
            continue;
        }
        // A load that starts after the abort resets the container's flag: set it again while waiting.
        if (FAbortRequested)
            FContainer->AbortLoading();
        FWake.wait_for(Guard, 5ms);
    }
    Guard.unlock();
    FThread.join();
}

void TvqMetadataLoadingThread::RunPendingStep()
{
    std::unique_lock<std::mutex> Guard(FLock);
    const std::function<void()> *Step = FPendingStep;
    if (!Step)
        return;
    FPendingStep = nullptr;
    Guard.unlock();
    std::exception_ptr Error;
    FInStep = true;
    try {
        (*Step)();
    } catch (...) {
        Error = std::current_exception();
    }
    FInStep = false;
    Guard.lock();
    FStepException = Error;
    FStepDone = true;
    FWake.notify_all();
}

bool TvqMetadataLoadingThread::event(QEvent *Event)
{
    // The worker posts under FLock; taking it here orders the event's construction before this read
    // for the sanitizer, which cannot see the toolkit's own queue lock.
    {
        std::lock_guard<std::mutex> Guard(FLock);
    }
    if (Event->type() != SynchronizeEvent)
        return QObject::event(Event);
    RunPendingStep();
    return true;
}

void TvqMetadataLoadingThread::Synchronize(const std::function<void()> &Step)
{
    std::unique_lock<std::mutex> Guard(FLock);
    FPendingStep = &Step;
    FStepDone = false;
    FStepException = nullptr;
    QCoreApplication::postEvent(this, new QEvent(SynchronizeEvent));
    FWake.notify_all();
    FWake.wait(Guard, [this] { return FStepDone; });
    if (std::exception_ptr Error = std::exchange(FStepException, nullptr))
        std::rethrow_exception(Error);
}

void TvqMetadataLoadingThread::Execute()
{
    std::unique_ptr<dac::Connection> Connection;
    try {
        Synchronize([this] { ShowLoading(); });
        try {
            if (!FAbortRequested) {
                if (FConnectionSettings) {
                    Connection = std::make_unique<dac::Connection>(*FConnectionSettings);
                    FMetadataProviderCopy->SetConnection(Connection.get());
                }
                FMetadataProviderCopy->OpenConnection(Connection.get());
                FContainer->LoadMetadata(FFilter.get(), FDatabaseName.get());
            }
        } catch (...) {
            Synchronize([this] { HideLoading(); });
            throw;
        }
        Synchronize([this] { HideLoading(); });
        // Node registration in a context is safe from several threads, so the copies for the builder
        // are made here and the user interface only files them; the worker's own objects go here too.
        FLoaded = FContainer->Loaded();
        if (!IsEmptyQualifiedName(FContainer->DefaultDatabaseName()))
            FDefaultDatabaseName = astClone(*FContainer->DefaultDatabaseName(), FTargetContext);
        TSQLIdentifiersCollection *Schemas = FContainer->DefaultSchemas();
        for (int I = 0; I < Schemas->GetCount(); ++I)
            FDefaultSchemas << Schemas->GetItem(I)->GetSQL(FContext->ExpandedSQLBuilder());
        FCopies.reserve(size_t(FContainer->GetCount()));
        for (int I = 0; I < FContainer->GetCount(); ++I)
            FCopies.push_back(CloneFor(FContainer->GetItem(I), nullptr, FTargetContext));
        FContainer->Clear();
        // A large load is filed in steps of bounded time, so the user interface handles its events
        // between them instead of stalling for the whole merge.
        size_t Next = 0;
        do
            Synchronize([this, &Next] { Next = MergeMetadata(Next); });
        while (Next < FCopies.size());
        Synchronize([this] { FinishMerge(); });
    } catch (...) {
        FLoadException = std::current_exception();
        try {
            Synchronize([this] { HandOverException(); });
        } catch (...) {
        }
    }
    // The connection belongs to this thread: it is closed and freed here.
    FMetadataProviderCopy->SetConnection(nullptr);
    try {
        Connection.reset();
    } catch (...) {
    }
    std::lock_guard<std::mutex> Guard(FLock);
    FFinished = true;
    FWake.notify_all();
}

void TvqMetadataLoadingThread::ShowLoading()
{
    if (IvqMetadataLoadingView *View = FBuilder->MetadataLoadingView())
        View->ShowLoadingNode();
}

void TvqMetadataLoadingThread::HideLoading()
{
    if (IvqMetadataLoadingView *View = FBuilder->MetadataLoadingView())
        View->HideLoadingNode();
}

size_t TvqMetadataLoadingThread::MergeMetadata(size_t Begin)
{
    const auto Deadline = std::chrono::steady_clock::now() + MergeStepTime;
    TvqMetadataContainer *Target = FBuilder->Builder()->MetadataContainer();
    size_t Next = Begin;
    // At least one slice a step, so that the merge ends however slow the machine.
    do {
        vqInUpdate(Target, [&] {
            if (Next == 0) {
                Target->SetCapacity(Target->GetCount() + int(FCopies.size()));
                if (FDefaultDatabaseName)
                    Target->SetDefaultDatabaseName(FDefaultDatabaseName.get());
                for (const QString &Schema : FDefaultSchemas)
                    if (!Target->DefaultSchemas()->ContainsText(Schema))
                        Target->DefaultSchemas()->AddText(Schema);
            }
            // The builder's object filter decides here as it does for objects fetched in the
            // foreground; a namesake of an object already held replaces it, so a refresh does not
            // duplicate.
            for (const size_t End = std::min(FCopies.size(), Next + MergeSlice); Next < End; ++Next)
                if (Target->IsMetadataObjectVisible(FCopies[Next].get()))
                    Target->AddObject(std::move(FCopies[Next]));
        });
    } while (Next < FCopies.size() && std::chrono::steady_clock::now() < Deadline);
    return Next;
}

void TvqMetadataLoadingThread::FinishMerge()
{
    FCopies.clear();
    TvqQueryBuilder *Model = FBuilder->Builder();
    if (FLoaded)
        Model->MetadataContainer()->SetLoaded(true);
    FBuilder->DoMetadataLoaded();
    FBuilder->RefreshDatasourcesMetadata(Model->RootQuery());
}

void TvqMetadataLoadingThread::HandOverException()
{
    FBuilder->Builder()->PostThreadException(FLoadException);
}
