// Language sources: TvqQBLanguageSourceBase and its INI-text forms (resource, string).
#pragma once

#include "sqlcore/common/vqObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TvqWideStringMemIniFile;

// One language text: its display name, reading direction and character set, and its sections of
// translated texts.
class TvqQBLanguageSourceBase : public TObject
{
public:
    TvqQBLanguageSourceBase();
    ~TvqQBLanguageSourceBase() override;

    const QString &DisplayName() const { return FDisplayName; }
    void SetDisplayName(const QString &Name) { FDisplayName = Name; }
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool Value) { FRightToLeft = Value; }
    int CharSet() const { return FCharSet; }
    void SetCharSet(int Value) { FCharSet = Value; }

    virtual void EraseSection(const QString &Section) = 0;
    virtual void DeleteSection(const QString &Section) = 0;
    // 8-bit texts in the code page of the source's character set.
    virtual QByteArray ReadStringAnsi(const QString &Section, const QString &Key, const QByteArray &Default);
    virtual void WriteStringAnsi(const QString &Section, const QString &Key, const QByteArray &Value);
    virtual void DeleteKeyAnsi(const QString &Section, const QString &Key);
    // The value of Key: a line named Key, or the numbered lines Key.0, Key.1, ... joined with CR LF (a
    // missing number gives an empty line); Default when there is none.
    virtual QString ReadString(const QString &Section, const QString &Key, const QString &Default) = 0;
    // Deletes the key's lines, then writes Key=Value, or Key.0, Key.1, ... for a value of several lines.
    virtual void WriteString(const QString &Section, const QString &Key, const QString &Value) = 0;
    // Deletes the lines named Key or Key "." digits.
    virtual void DeleteKey(const QString &Section, const QString &Key) = 0;
    // Target receives one item per item of Defaults: the found Key.ItemN values in order of N, then the
    // defaults at the positions left.
    virtual void ReadStrings(const QString &Section, const QString &Key, QStringList &Target,
                             const QStringList &Defaults);
    virtual void WriteStrings(const QString &Section, const QString &Key, const QStringList &Items);
    // Deletes the Key.ItemN lines.
    virtual void DeleteStrings(const QString &Section, const QString &Key);

protected:
    // Reads CharSet and BiDiMode from "[General Settings]".
    void ReadGeneralSettings();

private:
    QString FDisplayName;
    bool FRightToLeft = false;
    int FCharSet;
};

// A language source over an INI text held in memory.
class TvqQBLanguageSourceIniFile : public TvqQBLanguageSourceBase
{
public:
    TvqQBLanguageSourceIniFile();
    ~TvqQBLanguageSourceIniFile() override;

    TvqWideStringMemIniFile &IniFile() const { return *FIniFile; }

    void EraseSection(const QString &Section) override;
    void DeleteSection(const QString &Section) override;
    QString ReadString(const QString &Section, const QString &Key, const QString &Default) override;
    void WriteString(const QString &Section, const QString &Key, const QString &Value) override;
    void DeleteKey(const QString &Section, const QString &Key) override;
    void ReadStrings(const QString &Section, const QString &Key, QStringList &Target,
                     const QStringList &Defaults) override;
    void WriteStrings(const QString &Section, const QString &Key, const QStringList &Items) override;
    void DeleteStrings(const QString &Section, const QString &Key) override;

private:
    std::unique_ptr<TvqWideStringMemIniFile> FIniFile;
};

// A language text read from the program's resources: the file ResourceName under the resource prefix
// ResourceType (":/LANGUAGE/ENGLISH.LNG"). A missing resource raises Exception.
class TvqQBLanguageSourceResource : public TvqQBLanguageSourceIniFile
{
public:
    TvqQBLanguageSourceResource(const QString &ResourceName, const QString &ResourceType);
    static QString ResourcePath(const QString &ResourceName, const QString &ResourceType);
};

// A language text given as a string.
class TvqQBLanguageSourceString : public TvqQBLanguageSourceIniFile
{
public:
    explicit TvqQBLanguageSourceString(const QString &Text);
};
