#include "sqlcore/ast/astStaticText.h"

#include <unordered_map>

const QString &StaticText(const char *Literal)
{
    // Per thread, so that no lock is taken; the strings are shared with their copies as usual.
    thread_local std::unordered_map<const char *, QString> texts;
    auto it = texts.find(Literal);
    if (it == texts.end())
        it = texts.emplace(Literal, QString::fromLatin1(Literal)).first;
    return it->second;
}
