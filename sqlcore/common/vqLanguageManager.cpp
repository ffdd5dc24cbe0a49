/*
 * Keeps the language sources in a list whose positions are the language indexes, and tells the
 * registered localizers when another one is selected. The manager owns its sources and only ever
 * appends to them, so an index or source pointer stays good as long as the manager lives.
 * Localizers are not owned: they are plain pointers, which must be unregistered before the
 * localizer goes away.
 */
#include "sqlcore/common/vqLanguageManager.h"

#include "sqlcore/common/vqLanguageSource.h"
#include "sqlcore/common/vqLocalizer.h"

#include <QtGlobal>
#include <algorithm>

// The resources live in this static library; naming the initialiser keeps the linker from dropping them.
static void InitLanguageResources()
{
    // The macro declares a function and so cannot be used inside a namespace, which is why this
    // wrapper stands at file level.
    Q_INIT_RESOURCE(vqLanguages);
}

// The position in this table becomes the language index, so reordering entries changes what an
// index selects. BuiltinLanguageCount must match: with too few entries the rest would hold null
// names.
const TvqBuiltinLanguage BuiltinLanguages[BuiltinLanguageCount] = {
    {"English", "ENGLISH.LNG"},
    {"German", "GERMAN.LNG"},
    {"Spanish", "SPANISH.LNG"},
    {"Italian", "ITALIAN.LNG"},
    {"Chinese", "CHINESE.LNG"},
    {"Czech", "CZECH.LNG"},
    {"Portuguese(Brazil)", "PORTUGUESE_BRAZIL.LNG"},
    {"Turkish", "TURKISH.LNG"},
    {"Japanese", "JAPANESE.LNG"},
    {"Russian", "RUSSIAN.LNG"},
    {"Swedish", "SWEDISH.LNG"},
    {"French", "FRENCH.LNG"},
    {"Bulgarian", "BULGARIAN.LNG"},
    {"Greek", "GREEK.LNG"},
};

TvqQBLanguageManager::TvqQBLanguageManager() = default;

TvqQBLanguageManager::~TvqQBLanguageManager()
{
    // Localizers that outlive the manager must not reach back into it.
    for (TvqQBLocalizerBase *localizer : FLocalizers)
        localizer->ManagerDestroyed();
}

int TvqQBLanguageManager::AddFromResource(const QString &Name, const QString &ResourceName,
                                          const QString &ResourceType, bool Default)
{
    // The constructor loads the resource at once, so a missing one raises before the list has
    // changed.
    auto source = std::make_unique<TvqQBLanguageSourceResource>(ResourceName, ResourceType);
    source->SetDisplayName(Name);
    return AddSource(std::move(source), Default);
}

int TvqQBLanguageManager::AddFromString(const QString &Name, const QString &Text, bool Default)
{
    auto source = std::make_unique<TvqQBLanguageSourceString>(Text);
    source->SetDisplayName(Name);
    return AddSource(std::move(source), Default);
}

int TvqQBLanguageManager::AddSource(std::unique_ptr<TvqQBLanguageSourceBase> Source, bool Default)
{
    // The pointer must be taken before the move empties Source. It stays valid when the vector
    // grows, because only the owning pointers are relocated.
    if (Default)
        FDefaultSource = Source.get();
    FSources.push_back(std::move(Source));
    return SourceCount() - 1;
}

void TvqQBLanguageManager::AddBuiltinLanguages()
{
    // Has to come first, since each source opens its resource file while it is being constructed.
    InitLanguageResources();
    for (const TvqBuiltinLanguage &language : BuiltinLanguages)
        AddFromResource(QString::fromLatin1(language.DisplayName), QString::fromLatin1(language.ResourceName),
                        QStringLiteral("LANGUAGE"));
}

TvqQBLanguageSourceBase *TvqQBLanguageManager::GetSource(int Index) const
{
    if (Index < 0 || Index >= SourceCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FSources[static_cast<std::size_t>(Index)].get();
}

void TvqQBLanguageManager::Select(int Index)
{
    if (Index == FCurrentIndex)
        return;
    // GetSource may raise, so it runs before either field is assigned; index and source therefore
    // change together or not at all. Of the negative values only -1 is accepted; -2 raises.
    TvqQBLanguageSourceBase *source = Index == -1 ? nullptr : GetSource(Index);
    FCurrentIndex = Index;
    FCurrentSource = source;
    // A localizer may unregister (or register another) while it localizes: walk a copy and skip the
    // ones that have gone.
    const std::vector<TvqQBLocalizerBase *> localizers = FLocalizers;
    // The live list is searched by pointer value alone, so a localizer that has gone is never
    // dereferenced. One registered during the walk is not in the copy and is not called by this
    // loop.
    for (TvqQBLocalizerBase *localizer : localizers)
        if (std::find(FLocalizers.begin(), FLocalizers.end(), localizer) != FLocalizers.end())
            localizer->Localize();
}

void TvqQBLanguageManager::RegisterLocalizer(TvqQBLocalizerBase *Localizer)
{
    // Registering twice keeps one entry, so each localizer is refreshed once per selection and one
    // unregistration is enough.
    if (std::find(FLocalizers.begin(), FLocalizers.end(), Localizer) == FLocalizers.end())
        FLocalizers.push_back(Localizer);
}

void TvqQBLanguageManager::UnregisterLocalizer(TvqQBLocalizerBase *Localizer)
{
    FLocalizers.erase(std::remove(FLocalizers.begin(), FLocalizers.end(), Localizer), FLocalizers.end());
}

TvqQBLanguageManager *GetQBLanguageManager()
{
    // The initialiser of a local static runs under the language's own guard, so concurrent first
    // calls wait until the built-in languages are in place.
    static TvqQBLanguageManager *manager = [] {
        // Never destroyed: localizers of static lifetime may still unregister during exit.
        auto *created = new TvqQBLanguageManager;
        created->AddBuiltinLanguages();
        return created;
    }();
    return manager;
}
