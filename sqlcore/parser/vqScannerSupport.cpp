#include "sqlcore/parser/vqScannerSupport.h"

#include "sqlcore/common/vqInternedText.h"

#include <algorithm>

void TvqCharSet::Put(int Char, bool Flag)
{
    const auto c = static_cast<uint16_t>(Char);
    if (c < 128) {
        const uint64_t bit = uint64_t(1) << (c & 63);
        if (Flag)
            FAscii[c >> 6] |= bit;
        else
            FAscii[c >> 6] &= ~bit;
        return;
    }
    const auto at = std::lower_bound(FOthers.begin(), FOthers.end(), c);
    const bool present = at != FOthers.end() && *at == c;
    if (Flag && !present)
        FOthers.insert(at, c);
    else if (!Flag && present)
        FOthers.erase(at);
}

bool TvqCharSet::ContainsOther(uint16_t Char) const
{
    return std::binary_search(FOthers.begin(), FOthers.end(), Char);
}

void TvqBuffer::SetText(const QString &Text)
{
    // A null text (the scanner letting go of the last one, mostly) needs no copy to end in a zero unit.
    if (Text.isNull()) {
        static constexpr QChar kZeroUnit[1] = {};
        FText = QString();
        FData = kZeroUnit;
        FLength = 0;
        FPos = 0;
        return;
    }
    FText = Text;
    // A string over raw data (no block of its own) need not end in a zero unit: read a copy that does.
    // Literals are copied too, which is rare and cheap.
    if (HasNoCountedBlock(FText))
        FText = QString(FText.constData(), FText.size());
    FData = FText.constData();
    FLength = static_cast<int>(FText.size());
    FPos = 0;
}

void TvqBuffer::SetPos(int P)
{
    if (P == FPos)
        return;
    if (P <= 0)
        FPos = 0;
    else if (P >= FLength)
        FPos = FLength;
    else
        FPos = P;
}

QString TvqBuffer::GetString(int A, int B) const
{
    const int count = B - A - 1;
    if (count <= 0 || A < 0 || A >= FLength)
        return QString();
    return FText.mid(A, count);
}

int TvqStartTable::Add(char16_t Char, int16_t State)
{
    // Grow by 32 entries at a time, as the table is small and filled once.
    if (FChars.size() == FChars.capacity()) {
        FChars.reserve(FChars.size() + 32);
        FStates.reserve(FStates.size() + 32);
    }
    FChars.push_back(Char);
    FStates.push_back(State);
    const int Index = static_cast<int>(FChars.size()) - 1;
    if (Char < AsciiCount && !Listed(Char)) {
        FAsciiStates[Char] = State;
        FAsciiListed[Char >> 6] |= uint64_t(1) << (Char & 63);
    }
    return Index;
}

void TvqStartTable::SetDefaultState(int16_t State)
{
    FDefaultState = State;
    for (char16_t c = 0; c < AsciiCount; ++c)
        if (!Listed(c))
            FAsciiStates[c] = State;
}

int TvqStartTable::IndexOf(char16_t Char) const
{
    for (std::size_t i = 0; i < FChars.size(); ++i)
        if (FChars[i] == Char)
            return static_cast<int>(i);
    return -1;
}

void TvqStartTable::SetState(char16_t Char, int16_t State)
{
    const int i = IndexOf(Char);
    if (i >= 0) {
        FStates[static_cast<std::size_t>(i)] = State;
        if (Char < AsciiCount)
            FAsciiStates[Char] = State;
    } else
        Add(Char, State);
}
