#include "sqlcore/ast/astStaticText.h"

#include <cstdint>
#include <unordered_map>

namespace {

// A direct-mapped table in front of the map: the writers pass a few dozen literals, and most calls find
// theirs at the first place looked at. Trivial, so that a thread reaches it without a guard.
constexpr std::size_t kRecentSize = 512;
struct TRecentTexts
{
    const char *Literals[kRecentSize];
    const QString *Texts[kRecentSize];
};
thread_local TRecentTexts GRecent{};

} // namespace

const QString &StaticText(const char *Literal)
{
    const auto Address = reinterpret_cast<std::uintptr_t>(Literal);
    const std::size_t Place = ((Address >> 3) ^ (Address >> 12)) % kRecentSize;
    TRecentTexts &Recent = GRecent;
    if (Recent.Literals[Place] == Literal)
        return *Recent.Texts[Place];
    // Per thread, so that no lock is taken; the strings are shared with their copies as usual. The map
    // keeps its elements in place, so the table may point at them.
    thread_local std::unordered_map<const char *, QString> texts;
    auto it = texts.find(Literal);
    if (it == texts.end())
        it = texts.emplace(Literal, QString::fromLatin1(Literal)).first;
    Recent.Literals[Place] = Literal;
    Recent.Texts[Place] = &it->second;
    return it->second;
}
