// The message keys of the "[Lumora]" language section with their built-in English texts, and lookups.
#pragma once

#include <QString>
#include <QVariantList>
#include <span>

// One message: its key and built-in English text (placeholders "%s", "%0:s" are filled by vqFormat).
struct TvqMessageText
{
    const char *Key;
    const char *Default;
};

// Every message key in the order of the English language text (110 keys).
std::span<const TvqMessageText> vqMessageTexts();
// The built-in English text of Key; an empty text for an unknown key.
QString vqMessageDefault(const char *Key);

// The text of Key in the selected language through the global standalone localizer, falling back to
// the built-in English text.
QString vqLocalizedMessage(const char *Key);
// vqLocalizedMessage filled with Args by vqFormat: the translated text is the pattern, Args are only
// ever inserted, so a "%" in a token or name cannot break the message.
QString vqLocalizedFormat(const char *Key, const QVariantList &Args);
