#include "sqlcore/parser/vqBaseScanner.h"

#include <QChar>
#include <algorithm>
#include <memory>

namespace {

inline int LowerUnit(int C)
{
    if (C < 128)
        return LowerAscii(C);
    return QChar(static_cast<char16_t>(C)).toLower().unicode();
}

inline bool IsDecimalDigit(int C)
{
    return C >= '0' && C <= '9';
}

// The counted block of a token's text, null for most (interned words, the units' texts, literals).
inline const void *CountedBlockOf(const TvqToken &Token)
{
    return const_cast<QString &>(Token.Text).data_ptr().d_ptr();
}

// Destroys the Count tokens at Tokens. Only a text with a counted block has anything to release, and
// most have none: eight tokens are passed with one test of their blocks together.
void DestroyTokens(TvqToken *Tokens, int Count)
{
    constexpr int kGroup = 8;
    int at = 0;
    for (; at + kGroup <= Count; at += kGroup) {
        uintptr_t blocks = 0;
#pragma GCC unroll 8
        for (int i = 0; i < kGroup; ++i)
            blocks |= reinterpret_cast<uintptr_t>(CountedBlockOf(Tokens[at + i]));
        if (blocks != 0) [[unlikely]]
            std::destroy_n(Tokens + at, kGroup);
    }
    std::destroy_n(Tokens + at, Count - at);
}

} // namespace

struct TvqBaseScanner::TSavedState
{
    int Line, LineStart, Pos, BufferPos, Ch;
    char16_t SourceCh;
};

TvqBaseScanner::TvqBaseScanner()
{
    FIgnoreSet.Put(32, true);
}

TvqBaseScanner::~TvqBaseScanner()
{
    ClearTokens(true);
}

TvqToken *TvqBaseScanner::EndOfNothing()
{
    thread_local TvqToken end(0, 0, 1, 1, QStringLiteral("EOF"));
    end = TvqToken(0, 0, 1, 1, QStringLiteral("EOF")); // callers may not change it for the next one
    return &end;
}

void TvqBaseScanner::ScanText(const QString &Text)
{
    if (!FInitialized) {
        InitStartTable();
        FInitialized = true;
    }
    if (FBeforeTokenStale)
        FillBeforeToken();
    FInput.SetText(Text);
    FPos = -1;
    FLine = 1;
    FLineStart = 0;
    FPendingLineBreaks = 0;
    FUnclosedPos = -1;
    NextCh();
    // The last text's first block serves again (a context scans with the same scanner for every parse);
    // the others go, so that a huge text does not keep its memory.
    ClearTokens(false);
    ReadTokens();
    FTokenCount = AppendedCount();
    TokenAt(FTokenCount - 1)->Text = QStringLiteral("EOF");
    ++FScanGeneration;
    // The scanner keeps no share of the text between scans.
    FInput.SetText(QString());
}

void TvqBaseScanner::FillBeforeToken()
{
    for (unsigned c = 0; c < kAsciiUnits; ++c) {
        // Ignored units are skipped before a comment is looked for, as SkipCommentsAndBlanks does.
        // Indexed by the unit as written too (StepOverBlank), so a letter stands for its lower case.
        const int unit = LowerAscii(static_cast<int>(c));
        if (FSkipIgnoreChars && FIgnoreSet.Contains(unit))
            FBeforeToken[c] = kSkippedUnit;
        else if (FSkipComments &&
                 (unit == '-' || unit == '/' || (FCommentStart != 0 && unit == FCommentStart)))
            FBeforeToken[c] = kCommentUnit;
        else
            FBeforeToken[c] = kTokenUnit;
        if (c <= 13 || FBeforeToken[c] == kCommentUnit)
            FWrittenBefore[c] = kWrittenOther;
        else if (FBeforeToken[c] == kSkippedUnit)
            FWrittenBefore[c] = kWrittenSkipped;
        else
            FWrittenBefore[c] = static_cast<uint16_t>(unit);
    }
    FBeforeTokenStale = false;
}

void TvqBaseScanner::BeginTokenBlock()
{
    const auto block = static_cast<std::size_t>(FBlocksBegun++);
    if (block == FTokenBlocks.size())
        FTokenBlocks.push_back(static_cast<TvqToken *>(astAllocateTable(kTokenBlock * sizeof(TvqToken))));
    FNextToken = FTokenBlocks[block];
    FBlockEnd = FNextToken + kTokenBlock;
}

int TvqBaseScanner::AppendedCount() const
{
    if (FBlocksBegun == 0)
        return 0;
    const auto last = static_cast<std::size_t>(FBlocksBegun - 1);
    return (FBlocksBegun - 1) * kTokenBlock + static_cast<int>(FNextToken - FTokenBlocks[last]);
}

void TvqBaseScanner::ClearTokens(bool All)
{
    // What was appended, whether or not the reading got to count it.
    const int count = AppendedCount();
    for (int from = 0; from < count; from += kTokenBlock)
        DestroyTokens(TokenAt(from), std::min(kTokenBlock, count - from));
    FTokenCount = 0;
    FBlocksBegun = 0;
    FNextToken = nullptr;
    FBlockEnd = nullptr;
    const std::size_t kept = All ? 0 : 1;
    while (FTokenBlocks.size() > kept) {
        astFreeTable(FTokenBlocks.back(), kTokenBlock * sizeof(TvqToken));
        FTokenBlocks.pop_back();
    }
}

void TvqBaseScanner::TakeUpTo(const QChar *At)
{
    const int at = static_cast<int>(At - FInput.Data());
    FInput.SetPosWithin(at);
    FTokenEnd = at;
    if (at == FInput.Length()) {
        // The end of the text, as NextChSlow leaves it there.
        FPos = at;
        FCh = -1;
        FSourceCh = 0xFFFF;
        return;
    }
    FPos = at - 1;
    NextCh();
}

void TvqBaseScanner::NextChSlow()
{
    if (FPendingLineBreaks > 0) {
        FCh = 13;
        --FPendingLineBreaks;
        FSourceCh = 13;
        return;
    }
    // At the end the scanner stays there: a probe that reads on (a line comment ending the text) must
    // not put the end token past the text.
    if (FCh < 0 && FPos >= 0)
        return;
    FCh = FInput.Read();
    ++FPos;
    // CR LF is one line break, read as one CR; any other CR or LF is one of its own (so LF LF, a blank
    // line, is two).
    if (FCh == 13 || FCh == 10) {
        if (FCh == 13 && FInput.Peek() == 10) {
            FInput.Read();
            ++FPos;
        }
        FCh = 13;
        ++FLine;
        FLineStart = FPos + 1;
    }
    FSourceCh = static_cast<char16_t>(FCh);
    if (FCh >= 0)
        FCh = LowerUnit(FCh);
}

TvqBaseScanner::TSavedState TvqBaseScanner::Save() const
{
    return TSavedState{FLine, FLineStart, FPos, FInput.Pos(), FCh, FSourceCh};
}

void TvqBaseScanner::Restore(const TSavedState &State)
{
    FLine = State.Line;
    FLineStart = State.LineStart;
    FPos = State.Pos;
    FInput.SetPos(State.BufferPos);
    FCh = State.Ch;
    FSourceCh = State.SourceCh;
}

TvqCommentProbe TvqBaseScanner::SkipLineComment(int Second)
{
    const TSavedState saved = Save();
    NextCh();
    if (Second != 0 && FCh != Second) {
        Restore(saved);
        return TvqCommentProbe::NotComment;
    }
    const int startLine = saved.Line;
    while (FCh >= 0 && FCh != 13)
        NextCh();
    // The line break that ends the comment belongs to it; it comes back as one pending CR.
    FPendingLineBreaks = FLine - startLine;
    NextCh();
    return TvqCommentProbe::Skipped;
}

TvqCommentProbe TvqBaseScanner::SkipBlockComment(bool Nested)
{
    const TSavedState saved = Save();
    NextCh();
    if (FCh != '*') {
        Restore(saved);
        return TvqCommentProbe::NotComment;
    }
    const int startLine = saved.Line;
    int depth = 1;
    NextCh();
    while (FCh >= 0) {
        if (FCh == '*') {
            NextCh();
            if (FCh == '/') {
                if (--depth == 0)
                    break;
                NextCh();
            }
            continue;
        }
        if (Nested && FCh == '/') {
            NextCh();
            if (FCh == '*') {
                ++depth;
                NextCh();
            }
            continue;
        }
        NextCh();
    }
    if (FCh < 0) {
        // Unclosed: remember where it began for the invalid token; the rest of the text is gone.
        FUnclosedPos = saved.Pos;
        FUnclosedLine = saved.Line;
        FUnclosedColumn = saved.Pos - saved.LineStart + 1;
        FPendingLineBreaks = 0;
        return TvqCommentProbe::Unclosed;
    }
    FPendingLineBreaks = FLine - startLine;
    NextCh();
    return TvqCommentProbe::Skipped;
}

void TvqBaseScanner::MakeUnclosedCommentToken(TvqToken &Token, int32_t NoSymKind) const
{
    Token = TvqToken(NoSymKind, FUnclosedPos, FUnclosedColumn, FUnclosedLine, QStringLiteral("/*"));
}

int32_t TvqBaseScanner::ScanDecimalNumber(int32_t Integer, int32_t Real, int32_t NoSym)
{
    TakeWhile(IsDecimalDigit);
    if (FCh == '.') {
        Take();
        return ScanDecimalFraction(Real, NoSym);
    }
    if (FCh == 'e')
        return ScanDecimalExponent(Real, NoSym);
    return Integer;
}

int32_t TvqBaseScanner::ScanDecimalFraction(int32_t Real, int32_t NoSym)
{
    TakeWhile(IsDecimalDigit);
    if (FCh == 'e')
        return ScanDecimalExponent(Real, NoSym);
    return Real;
}

int32_t TvqBaseScanner::ScanDecimalExponent(int32_t Real, int32_t NoSym)
{
    Take();
    if (FCh == '+' || FCh == '-')
        Take();
    if (!(FCh >= '0' && FCh <= '9'))
        return NoSym;
    TakeWhile(IsDecimalDigit);
    return Real;
}

bool TvqBaseScanner::SkipCommentsAndBlanks(TvqToken &Token, bool NestedBlockComments, int32_t NoSymKind)
{
    for (;;) {
        if (FSkipIgnoreChars)
            SkipIgnored();
        if (!FSkipComments)
            return false;
        if (FCh == '-') {
            if (SkipLineComment('-') == TvqCommentProbe::Skipped)
                continue;
        } else if (FCh == '/') {
            const TvqCommentProbe probe = SkipBlockComment(NestedBlockComments);
            if (probe == TvqCommentProbe::Skipped)
                continue;
            if (probe == TvqCommentProbe::Unclosed) {
                MakeUnclosedCommentToken(Token, NoSymKind);
                return true;
            }
        }
        return false;
    }
}

bool TvqBaseScanner::ScanQuotedBody(char16_t Quote)
{
    for (;;) {
        // Up to the next quote a run at a time (no quote character is a letter, so the lower-cased
        // current character is the quote exactly where the written one is).
        TakeWhile([Quote](int C) { return C != Quote; });
        if (FCh < 0)
            return false;
        Take();
        if (FSourceCh != Quote || FCh < 0)
            return true;
        Take();
    }
}

bool TvqBaseScanner::ScanDateTimeEscapeBody()
{
    auto blank = [this] { return FCh == 9 || FCh == 10 || FCh == 13 || FCh == 32; };
    if (blank())
        Take();
    if (FCh == 'd') {
        Take();
    } else if (FCh == 't') {
        Take();
        if (FCh == 's')
            Take();
    } else {
        return false;
    }
    if (blank())
        Take();
    if (FCh == 'n')
        Take();
    if (FCh != '\'')
        return false;
    Take();
    if (!ScanQuotedBody(u'\''))
        return false;
    if (blank())
        Take();
    if (FCh != '}')
        return false;
    Take();
    return true;
}
