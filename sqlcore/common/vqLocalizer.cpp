/*
 * Links an object that shows texts to the language manager, which calls Localize when the
 * selection changes. A localizer registers itself on construction and unregisters on destruction;
 * in between, its lookups go to its own section of the selected source, or give back the default
 * when none is selected. One bound to a form also needs a call to Loaded, which records the
 * original texts first.
 */
#include "sqlcore/common/vqLocalizer.h"

#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"

TvqQBLocalizerBase::TvqQBLocalizerBase(TvqQBLanguageManager *Manager)
    : FManager(Manager ? Manager : GetQBLanguageManager())
{
    // Runs before the derived part exists. That works because registering only stores the pointer
    // and calls nothing on the localizer.
    FManager->RegisterLocalizer(this);
}

TvqQBLocalizerBase::~TvqQBLocalizerBase()
{
    if (FManager)
        FManager->UnregisterLocalizer(this);
}

QString TvqQBLocalizerBase::Translate(const QString &Key, const QString &Default) const
{
    // The source is fetched anew on each call, so a lookup follows the current selection without
    // any cache to refresh.
    TvqQBLanguageSourceBase *source = FManager ? FManager->CurrentSource() : nullptr;
    return source ? source->ReadString(GetSectionName(), Key, Default) : Default;
}

bool TvqQBLocalizerBase::HasLanguage() const
{
    return FManager && FManager->CurrentSource();
}

QByteArray TvqQBLocalizerBase::TranslateAnsi(const QString &Key, const QByteArray &Default) const
{
    TvqQBLanguageSourceBase *source = FManager ? FManager->CurrentSource() : nullptr;
    // With no source selected the default comes back byte for byte, without the trip through a
    // code page.
    return source ? source->ReadStringAnsi(GetSectionName(), Key, Default) : Default;
}

void TvqQBLocalizerBase::TranslateStrings(const QString &Key, QStringList &Target,
                                          const QStringList &Defaults) const
{
    TvqQBLanguageSourceBase *source = FManager ? FManager->CurrentSource() : nullptr;
    if (source)
        source->ReadStrings(GetSectionName(), Key, Target, Defaults);
    else
        Target = Defaults;
}

void TvqQBLocalizerBase::Localize()
{
    // A selection made before Loaded has run is skipped here; it is not lost, as Loaded calls
    // Localize itself.
    if (IsFormBound() && !FDefaultsStored)
        return;
    // The object's own update comes first, then the registered handlers, and FOnLocalize last.
    DoLocalize();
    FLocalizeHandlers.Notify(this);
    if (FOnLocalize)
        FOnLocalize(this);
}

void TvqQBLocalizerBase::AddLocalizeHandler(TvqMethod Handler)
{
    FLocalizeHandlers.Add(Handler);
}

void TvqQBLocalizerBase::RemoveLocalizeHandler(TvqMethod Handler)
{
    FLocalizeHandlers.Remove(Handler);
}

int TvqQBLocalizerBase::LocalizeHandlerCount() const
{
    int live = 0;
    // Entries with a null Code are not counted, so the result can be smaller than Count().
    for (int i = 0; i < FLocalizeHandlers.Count(); ++i)
        if (FLocalizeHandlers.Handler(i).Code)
            ++live;
    return live;
}

void TvqQBLocalizerBase::Loaded()
{
    // The order matters: the defaults are stored before localizing can replace the texts, and the
    // flag is set before Localize, which would otherwise return at once for a form-bound
    // localizer.
    StoreDefaults();
    FDefaultsStored = true;
    Localize();
}

void TvqQBLocalizerBase::StoreDefaultAnsi(const QString &Path, const QByteArray &Value)
{
    // The upper-case path makes lookups ignore case, and storing the same path again replaces the
    // value. Each kind of text has its own container, so one path can hold a default of each kind.
    FAnsiDefaults.insert(Path.toUpper(), Value);
}

void TvqQBLocalizerBase::StoreDefaultWide(const QString &Path, const QString &Value)
{
    FWideDefaults.insert(Path.toUpper(), Value);
}

void TvqQBLocalizerBase::StoreDefaultStrings(const QString &Path, const QStringList &Value)
{
    FStringsDefaults.insert(Path.toUpper(), Value);
}

QByteArray TvqQBLocalizerBase::DefaultAnsi(const QString &Path) const
{
    // A path that was never stored yields an empty value, the same as a stored empty one.
    return FAnsiDefaults.value(Path.toUpper());
}

QString TvqQBLocalizerBase::DefaultWide(const QString &Path) const
{
    return FWideDefaults.value(Path.toUpper());
}

QStringList TvqQBLocalizerBase::DefaultStrings(const QString &Path) const
{
    return FStringsDefaults.value(Path.toUpper());
}

// The base constructor registers before FSectionName is set, so the section name must not be
// needed during registration.
TvqQBLocalizerStandalone::TvqQBLocalizerStandalone(const QString &SectionName, TvqQBLanguageManager *Manager)
    : TvqQBLocalizerBase(Manager), FSectionName(SectionName)
{
}

TvqQBLocalizerStandalone *GetQBLocalizer()
{
    // Never destroyed, like the manager it registers with.
    static TvqQBLocalizerStandalone *localizer = new TvqQBLocalizerStandalone(QStringLiteral("Lumora"));
    return localizer;
}
