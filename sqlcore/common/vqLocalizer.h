// Localizers: TvqQBLocalizerBase (translation, localize handlers, stored defaults) and the standalone one.
#pragma once

#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqUpdatablePersistent.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TvqQBLanguageManager;

// A localizer applies the selected language of its manager. It registers with the manager when
// created and unregisters when destroyed; Select on the manager runs Localize on it.
class TvqQBLocalizerBase : public TObject
{
public:
    // Manager null: the global manager (GetQBLanguageManager).
    explicit TvqQBLocalizerBase(TvqQBLanguageManager *Manager = nullptr);
    ~TvqQBLocalizerBase() override;

    TvqQBLanguageManager *Manager() const { return FManager; }

    virtual QString GetSectionName() const = 0;
    virtual bool IsFormBound() const { return false; }

    // The text of Key in the selected language, or Default without one (or when the language lacks it).
    QString Translate(const QString &Key, const QString &Default) const;
    // Whether a language is selected: without one every text is its default, and a caller that has its
    // default at hand can skip making the key and the default to look up.
    bool HasLanguage() const;
    QByteArray TranslateAnsi(const QString &Key, const QByteArray &Default) const;
    // The items of a list key in the selected language, the defaults filling the rest; Defaults
    // themselves without a language.
    void TranslateStrings(const QString &Key, QStringList &Target, const QStringList &Defaults) const;

    // DoLocalize, then every localize handler (sender: this localizer), then OnLocalize. A form-bound
    // localizer whose defaults are not stored yet does nothing.
    void Localize();
    // Handlers are identified by code and subscriber together, so two windows that subscribe the same
    // method each remove exactly their own entry.
    void AddLocalizeHandler(TvqMethod Handler);
    void RemoveLocalizeHandler(TvqMethod Handler);
    template <auto Member, class T> void AddLocalizeHandler(T *Object)
    {
        AddLocalizeHandler(TvqNotificationEvent::Method<Member>(Object));
    }
    template <auto Member, class T> void RemoveLocalizeHandler(T *Object)
    {
        RemoveLocalizeHandler(TvqNotificationEvent::Method<Member>(Object));
    }
    int LocalizeHandlerCount() const;

    const TNotifyEvent &OnLocalize() const { return FOnLocalize; }
    void SetOnLocalize(TNotifyEvent Handler) { FOnLocalize = std::move(Handler); }

    // Called once the owner is fully set up: stores the defaults, then localizes.
    void Loaded();
    bool DefaultsStored() const { return FDefaultsStored; }

    // The values of translated properties before any translation, by path (compared ignoring case);
    // a later record of the same path replaces the earlier one.
    void StoreDefaultAnsi(const QString &Path, const QByteArray &Value);
    void StoreDefaultWide(const QString &Path, const QString &Value);
    void StoreDefaultStrings(const QString &Path, const QStringList &Value);
    QByteArray DefaultAnsi(const QString &Path) const;
    QString DefaultWide(const QString &Path) const;
    QStringList DefaultStrings(const QString &Path) const;

    // The manager calls this when it goes first; the localizer then works with the built-in texts.
    void ManagerDestroyed() { FManager = nullptr; }

protected:
    virtual void StoreDefaults() {}
    virtual void DoLocalize() {}

private:
    TvqQBLanguageManager *FManager;
    QHash<QString, QByteArray> FAnsiDefaults;
    QHash<QString, QString> FWideDefaults;
    QHash<QString, QStringList> FStringsDefaults;
    TNotifyEvent FOnLocalize;
    TvqNotificationEvent FLocalizeHandlers;
    bool FDefaultsStored = false;
};

// A localizer for code: it translates message keys of one section.
class TvqQBLocalizerStandalone : public TvqQBLocalizerBase
{
public:
    explicit TvqQBLocalizerStandalone(const QString &SectionName = QString(),
                                      TvqQBLanguageManager *Manager = nullptr);

    QString GetSectionName() const override { return FSectionName; }
    const QString &SectionName() const { return FSectionName; }
    void SetSectionName(const QString &Name) { FSectionName = Name; }

private:
    QString FSectionName;
};

// The global standalone localizer of the "[Lumora]" message texts, created on first use.
TvqQBLocalizerStandalone *GetQBLocalizer();
