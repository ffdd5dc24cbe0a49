#include "sqlcore/common/vqInternedText.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

// 64 chunks of 16 K units: 2 MB at most, about a hundred thousand words.
constexpr qsizetype kChunkUnits = 16 * 1024;
constexpr std::size_t kMaxChunks = 64;

struct TViewHash
{
    std::size_t operator()(QStringView Text) const noexcept { return qHash(Text); }
};

class TInternedTexts
{
public:
    QString Find(QStringView Text)
    {
        std::lock_guard<std::mutex> Guard(FLock);
        auto It = FTexts.find(Text);
        if (It != FTexts.end())
            return QString::fromRawData(It->data(), It->size());
        if (FChunks.empty() || FUsed + Text.size() > kChunkUnits) {
            if (FChunks.size() >= kMaxChunks)
                return QString();
            FChunks.push_back(std::make_unique<QChar[]>(static_cast<std::size_t>(kChunkUnits)));
            FUsed = 0;
        }
        QChar *Place = FChunks.back().get() + FUsed;
        std::copy(Text.begin(), Text.end(), Place);
        FUsed += Text.size();
        const QStringView Kept(Place, Text.size());
        FTexts.insert(Kept);
        return QString::fromRawData(Kept.data(), Kept.size());
    }

private:
    std::mutex FLock;
    // The chunks are never freed: interned strings may be held anywhere until the process ends.
    std::vector<std::unique_ptr<QChar[]>> FChunks;
    qsizetype FUsed = 0;
    std::unordered_set<QStringView, TViewHash> FTexts;
};

TInternedTexts &Texts()
{
    // Never destroyed, for the same reason.
    static TInternedTexts *Instance = new TInternedTexts;
    return *Instance;
}

} // namespace

QString InternedText(QStringView Text)
{
    if (Text.isEmpty() || Text.size() > kInternedTextMaxLength)
        return QString();
    return Texts().Find(Text);
}
