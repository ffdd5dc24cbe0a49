// TvqWideStringMemIniFile: a language text held in memory as sections of name=value lines.
#pragma once

#include "sqlcore/common/vqWideStrings.h"

#include <QByteArray>
#include <memory>

class QIODevice;

// The INI form of a language text. Decoding: a UTF-16 LE mark (FF FE) selects UTF-16 for the rest,
// otherwise UTF-8 (after its mark, when present). Parsing: blank lines and lines starting with ";" are
// ignored; a trimmed "[name]" opens a section (a repeated name continues it); other lines belong to the
// open section as written; lines before the first section are ignored.
//
// Numbered keys: a multi-line value is stored as Key.0, Key.1, ...; a list as Key.Item0, Key.Item1, ...
// Line numbers above MaxLineNumber are ignored, so a stray "Key.2000000000" cannot ask for a huge value.
class TvqWideStringMemIniFile : public TObject
{
public:
    static constexpr int MaxLineNumber = 1000;

    TvqWideStringMemIniFile();
    ~TvqWideStringMemIniFile() override;

    // Decodes the bytes of a language text (see above).
    static QString DecodeText(const QByteArray &Bytes);

    // Reads the rest of Stream, from its current position, and parses it.
    void LoadFromStream(QIODevice &Stream);
    void LoadFromBytes(const QByteArray &Bytes);
    // Replaces the content by the parse of Text.
    void SetText(const QString &Text);
    void Clear();

    // The section's lines, or null.
    TvqWideStrings *FindSection(const QString &Section) const;
    TvqWideStrings *GetOrAddSection(const QString &Section);
    // Copies the section's lines into Lines (cleared first).
    void ReadSection(const QString &Section, TvqWideStrings &Lines) const;
    QStringList SectionNames() const;
    // Empties a section (it stays listed); DeleteSection removes it.
    void EraseSection(const QString &Section);
    void DeleteSection(const QString &Section);
    // Deletes every line named Key or Key "." digits (the lines of one value).
    void DeleteKey(const QString &Section, const QString &Key);
    // Deletes every line named Prefix followed by digits only (Key.Item0, Key.Item1, ... for "Key.Item").
    void DeleteNumbered(const QString &Section, const QString &Prefix);
    // Writes Key=Value, replacing the first line named Key or adding one.
    void WriteKey(const QString &Section, const QString &Key, const QString &Value);

    // The number of a line name: Prefix followed by one or more ASCII digits giving a number up to
    // MaxLineNumber; -1 when Name is not such a line.
    static int LineNumber(const QString &Name, const QString &Prefix);

private:
    TvqWideStrings FSections;
    std::vector<std::unique_ptr<TvqWideStrings>> FOwned;
};
