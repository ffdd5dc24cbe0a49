// TvqQBLanguageManager: the available language texts, the selected one, and the localizers to refresh.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <memory>
#include <vector>

class TvqQBLanguageSourceBase;
class TvqQBLocalizerBase;

class TvqQBLanguageManager : public TObject
{
public:
    TvqQBLanguageManager();
    ~TvqQBLanguageManager() override;

    // A source read from the resource ResourceName of type ResourceType, named Name.
    int AddFromResource(const QString &Name, const QString &ResourceName, const QString &ResourceType,
                        bool Default = false);
    // A source parsed from Text, named Name.
    int AddFromString(const QString &Name, const QString &Text, bool Default = false);
    // Appends Source (owned from now on) and returns its index; with Default it is also recorded as the
    // default source, which nothing else reads.
    int AddSource(std::unique_ptr<TvqQBLanguageSourceBase> Source, bool Default = false);
    // Registers the 14 built-in languages (indexes 0 to 13), none selected. Called once by
    // GetQBLanguageManager; the application's own texts follow them.
    void AddBuiltinLanguages();

    int SourceCount() const { return static_cast<int>(FSources.size()); }
    // The source at Index; an index outside the list raises EListError.
    TvqQBLanguageSourceBase *GetSource(int Index) const;
    TvqQBLanguageSourceBase *DefaultSource() const { return FDefaultSource; }
    // The selected source, or null when the built-in English texts are in force.
    TvqQBLanguageSourceBase *CurrentSource() const { return FCurrentSource; }
    int CurrentIndex() const { return FCurrentIndex; }

    // Selects the source at Index (-1: the built-in texts) and re-localizes every registered
    // localizer. Selecting the current index does nothing; an invalid index raises EListError and
    // changes nothing.
    void Select(int Index);

    void RegisterLocalizer(TvqQBLocalizerBase *Localizer);
    void UnregisterLocalizer(TvqQBLocalizerBase *Localizer);
    int LocalizerCount() const { return static_cast<int>(FLocalizers.size()); }

private:
    std::vector<std::unique_ptr<TvqQBLanguageSourceBase>> FSources;
    TvqQBLanguageSourceBase *FDefaultSource = nullptr;
    TvqQBLanguageSourceBase *FCurrentSource = nullptr;
    int FCurrentIndex = -1;
    std::vector<TvqQBLocalizerBase *> FLocalizers;
};

// The global language manager, created with the 14 built-in languages on first use.
TvqQBLanguageManager *GetQBLanguageManager();

// The display and resource names of the built-in languages, in index order.
struct TvqBuiltinLanguage
{
    const char *DisplayName;
    const char *ResourceName;
};
constexpr int BuiltinLanguageCount = 14;
extern const TvqBuiltinLanguage BuiltinLanguages[BuiltinLanguageCount];
