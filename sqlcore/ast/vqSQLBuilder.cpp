#include "sqlcore/ast/vqSQLBuilder.h"

#include "sqlcore/ast/vqWritingStop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace {
template <class T> void SetOption(TvqUpdatablePersistent *Owner, T &Field, T Value)
{
    if (Field != Value) {
        Field = Value;
        Owner->Changed();
    }
}
} // namespace

namespace {
// Texts up to this many units keep the builder's room for the next build.
constexpr qsizetype kKeptRoom = 64 * 1024;
// How much room beyond its length a text handed out in the builder's room may hold (at most as much as
// its own length, or this).
constexpr qsizetype kSharedSlack = 1024;
} // namespace

void TvqSimpleStringBuilder::AppendPiece(const QString &Piece)
{
    if (FSettled)
        Unsettle();
    if (FCount < 2 && FCount++ == 0)
        FFirst = Piece;
    const qsizetype Size = Piece.size();
    if (Size > 0) {
        if (FLength + Size > FRoom)
            Grow(FLength + Size);
        char16_t *Out = FData + FLength;
        const QChar *In = Piece.constData();
        // Pieces are mostly a word or a symbol: a plain loop beats a call for them.
        if (Size <= 16) {
            for (qsizetype I = 0; I < Size; ++I)
                Out[I] = In[I].unicode();
        } else {
            std::memcpy(Out, In, sizeof(char16_t) * static_cast<std::size_t>(Size));
        }
        FLength += Size;
    } else if (FLength == 0 && FFirstNonNull.isNull() && !Piece.isNull()) {
        FFirstNonNull = Piece;
    }
    // The first piece may be handed out as itself: the room opens with the second.
    FOpenRoom = FCount > 1 ? FRoom : 0;
}

void TvqSimpleStringBuilder::AppendUnitPiece(char16_t Unit)
{
    if (FSettled)
        Unsettle();
    if (FCount == 0) {
        AppendPiece(QString(QChar(Unit)));
        return;
    }
    if (FLength + 1 > FRoom)
        Grow(FLength + 1);
    FData[FLength++] = Unit;
    FCount = 2;
    FOpenRoom = FRoom;
}

void TvqSimpleStringBuilder::Grow(qsizetype Needed)
{
    // A string's resize leaves the new room as it comes from the heap: a text of megabytes touches only
    // what is written of it, and a large block is moved by the system rather than copied.
    FBuffer.resize(std::max(Needed, 2 * FRoom + 256));
    FRoom = FBuffer.size();
    FData = reinterpret_cast<char16_t *>(FBuffer.data());
}

void TvqSimpleStringBuilder::Unsettle()
{
    FSettled = false;
    // Writing on into the text handed out: a copy of it (the string's data() detaches from the reader's).
    FBuffer = std::move(FFirst);
    FFirst = QString();
    FLength = FBuffer.size();
    FRoom = FLength;
    FData = reinterpret_cast<char16_t *>(FBuffer.data());
}

void TvqSimpleStringBuilder::Clear()
{
    // The text keeps its room for the next build: a room handed out with the last text is written again
    // once its reader let it go, else the next build takes a new one.
    if (FSettled && !FBuffer.isNull()) {
        FFirst = QString();
        if (FBuffer.isDetached()) {
            FBuffer.resize(FRoom);
            FData = reinterpret_cast<char16_t *>(FBuffer.data());
        } else {
            FBuffer = QString();
            FRoom = 0;
            FData = nullptr;
        }
    }
    FSettled = false;
    FLength = 0;
    FOpenRoom = 0;
    FFirst = QString();
    FFirstNonNull = QString();
    FCount = 0;
}

QString TvqSimpleStringBuilder::GetText() const
{
    if (FCount == 0)
        return QString();
    if (FCount == 1 || FSettled)
        return FFirst;
    if (FLength == 0) {
        // Only empty pieces: the result is null only when they all were.
        QString Result;
        Result.reserve(0);
        Result.append(FFirstNonNull);
        return Result;
    }
    if (FRoom > kKeptRoom) {
        // The buffer itself becomes the text: cut to its length (in place) instead of copied.
        FBuffer.resize(FLength);
        FBuffer.squeeze();
        FFirst = std::move(FBuffer);
        FBuffer = QString();
        FSettled = true;
        FLength = 0;
        FRoom = 0;
        FOpenRoom = 0;
        FData = nullptr;
        return FFirst;
    }
    // A text that fills much of the room is handed out in it, shared, and the room is written again by the
    // next build when the reader has let it go (most let it go at once); one that fills little of it is
    // copied, so that a kept text does not hold the room of a long one written before.
    if (FRoom - FLength > std::max<qsizetype>(FLength, kSharedSlack))
        return QString(reinterpret_cast<const QChar *>(FData), FLength);
    FBuffer.resize(FLength);
    FFirst = FBuffer;
    FSettled = true;
    FOpenRoom = 0;
    return FFirst;
}

// ---------------------------------------------------------------------------------------------------

namespace {
// The builder whose writing a begin event stopped on this thread: one text is stopped at a time.
thread_local const TSQLBuilder *GStoppedBuilder = nullptr;
} // namespace

bool vqBeginNode(TSQLBuilder *Builder, TastNode *Node)
{
    if (!Builder->OnBeginBuildSQLForNode)
        return true;
    if (GStoppedBuilder == Builder)
        return false;
    Builder->BeginNode(Node);
    return GStoppedBuilder != Builder;
}

void vqStopWriting(const TSQLBuilder *Builder)
{
    GStoppedBuilder = Builder;
}

bool vqWritingStopped(const TSQLBuilder *Builder)
{
    return GStoppedBuilder == Builder;
}

TSQLBuilder::TSQLBuilder()
    : FExpressionsSubQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this)),
      FMainQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this)),
      FFromSubQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this)),
      FCTESubQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this))
{
    // Sub-queries inside expressions are written on one line unless the user changes it.
    TSQLBuilderSelectFormat *Sub = FExpressionsSubQueryFormat.get();
    Sub->SetMainPartsFromNewLine(false);
    Sub->FromClauseFormat()->SetNewLineAfterDatasource(false);
    Sub->FromClauseFormat()->SetNewLineAfterJoin(false);
    Sub->FromClauseFormat()->SetNewLineBeforeJoinExpression(false);
    Sub->FromClauseFormat()->SetNewLineBeforeComma(false);
}

TSQLBuilder::~TSQLBuilder()
{
    if (GStoppedBuilder == this)
        GStoppedBuilder = nullptr;
}

void TSQLBuilder::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TSQLBuilder *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        SetRightMargin(Src->FRightMargin);
        SetKeywordFormat(Src->FKeywordFormat);
        SetQuoteIdentifiers(Src->FQuoteIdentifiers);
        SetMainQueryFormat(Src->MainQueryFormat());
        SetExpressionsSubQueryFormat(Src->ExpressionsSubQueryFormat());
        SetFromSubQueryFormat(Src->FromSubQueryFormat());
        SetCTESubQueryFormat(Src->CTESubQueryFormat());
        SetObjectPrefixSkipping(Src->FObjectPrefixSkipping);
        SetUseAltNames(Src->FUseAltNames);
        SetExpandVirtualFields(Src->FExpandVirtualFields);
        SetExpandVirtualObjects(Src->FExpandVirtualObjects);
        SetParenthesizeANDGroups(Src->FParenthesizeANDGroups);
        SetParenthesizeSingleCriterion(Src->FParenthesizeSingleCriterion);
        // A copy that lost the keyword modes would write joins and aliases differently from its source.
        SetOuterKeywordInLinks(Src->FOuterKeywordInLinks);
        SetInnerKeywordInLinks(Src->FInnerKeywordInLinks);
        SetAsKeywordInExpressionAlias(Src->FAsKeywordInExpressionAlias);
        SetAsKeywordInObjectAlias(Src->FAsKeywordInObjectAlias);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TSQLBuilder::Reset()
{
    ClearOutput();
    if (GStoppedBuilder == this)
        GStoppedBuilder = nullptr;
    FIndentTop = -1;
    FAtLineStart = true;
    FSpacePending = false;
    FPendingKind = std::numeric_limits<int>::max();
    // Exactly these classes: a subclass of either may replace any layout step.
    FPlainOutput = typeid(*this) == typeid(TSQLBuilder) || typeid(*this) == typeid(TSQLBuilderFast);
    FPlainKeywords = FPlainOutput && FKeywordFormat == akfFirstUpper;
}

QString TSQLBuilder::CaseKeyword(const QString &Text) const
{
    switch (FKeywordFormat) {
    case akfUpperCase:
        return Text.toUpper();
    case akfLowerCase:
        return Text.toLower();
    case akfFirstUpper:
        break;
    }
    return Text;
}

// As FlushSpace, EmitSpace, an Emit step and the line start flag would do in the base builder. The usual
// text (short, into the kept room) is copied here with its space; the call saves no registers for it.
inline void TSQLBuilder::WritePlain(const QString &Text)
{
    if (FOutput.TryAppendShort(Text, FSpacePending && !FAtLineStart)) {
        FSpacePending = false;
        FAtLineStart = false;
        return;
    }
    WritePlainPiece(Text);
}

[[gnu::noinline]] void TSQLBuilder::WritePlainPiece(const QString &Text)
{
    if (FSpacePending) {
        FSpacePending = false;
        if (!FAtLineStart)
            FOutput.AppendUnit(u' ');
    }
    FOutput.Append(Text);
    FAtLineStart = false;
}

// Out of line: the writes that inline the plain copy then keep no frame for it.
[[gnu::noinline]] void TSQLBuilder::WriteVia(void (TSQLBuilder::*Emit)(const QString &), const QString &Text)
{
    FlushSpace();
    (this->*Emit)(Text);
    FAtLineStart = false;
}

void TSQLBuilder::WriteKeyword(const QString &Text)
{
    if (FPlainKeywords)
        WritePlain(Text);
    else
        WriteKeywordVia(Text);
}

[[gnu::noinline]] void TSQLBuilder::WriteKeywordVia(const QString &Text)
{
    // Keywords are written as given in the default format, without a copy.
    if (FKeywordFormat != akfFirstUpper)
        WriteVia(&TSQLBuilder::EmitKeyword, CaseKeyword(Text));
    else if (FPlainOutput)
        WritePlain(Text);
    else
        WriteVia(&TSQLBuilder::EmitKeyword, Text);
}

void TSQLBuilder::WriteKeywordSpace(const QString &Text, int Kind)
{
    WriteKeyword(Text);
    Space(Kind);
}

void TSQLBuilder::WriteBuiltin(const QString &Text)
{
    if (FPlainOutput)
        WritePlain(Text);
    else
        WriteVia(&TSQLBuilder::EmitBuiltin, Text);
}

void TSQLBuilder::WriteIdentifier(const QString &Text)
{
    if (FPlainOutput)
        WritePlain(Text);
    else
        WriteVia(&TSQLBuilder::EmitIdentifier, Text);
}

void TSQLBuilder::WriteQuotedIdentifier(const QString &Begin, const QString &Body, const QString &End)
{
    if (!FPlainOutput) {
        WriteVia(&TSQLBuilder::EmitIdentifier, Begin + Body + End);
        return;
    }
    WritePlain(Begin);
    FOutput.Append(Body);
    FOutput.Append(End);
}

void TSQLBuilder::WriteSymbol(const QString &Text)
{
    if (FPlainOutput)
        WritePlain(Text);
    else
        WriteVia(&TSQLBuilder::EmitSymbol, Text);
}

void TSQLBuilder::WriteNumber(const QString &Text)
{
    if (FPlainOutput)
        WritePlain(Text);
    else
        WriteVia(&TSQLBuilder::EmitNumber, Text);
}

void TSQLBuilder::WriteString(const QString &Text)
{
    if (FPlainOutput)
        WritePlain(Text);
    else
        WriteVia(&TSQLBuilder::EmitString, Text);
}

void TSQLBuilder::NewLine()
{
    // The pending space is dropped first: a line never ends in a space.
    FSpacePending = false;
    if (!FAtLineStart) {
        EmitLineBreak();
        WriteIndent();
    }
    FAtLineStart = true;
    FSpacePending = false;
}

void TSQLBuilder::BreakMark(int Kind)
{
    EmitBreakMark(Kind);
}

void TSQLBuilder::Indent(double Width)
{
    PushIndent(Width);
}

void TSQLBuilder::Unindent()
{
    PopIndent();
}

void TSQLBuilder::Flush()
{
    DoFlush();
}

QString TSQLBuilder::GetText() const
{
    return FOutput.GetText();
}

void TSQLBuilder::FlushPendingSpace()
{
    FSpacePending = false;
    // A space separates two texts: none is written before the first text of a line (a node that asks for
    // one before its own text, as a prefix operator does, may stand first).
    if (!FAtLineStart)
        EmitSpace(FPendingKind);
}

double TSQLBuilder::CurrentIndent() const
{
    return FIndentTop >= 0 ? FIndents[static_cast<std::size_t>(FIndentTop)] : 0.0;
}

void TSQLBuilder::WriteIndent()
{
    const double Indent = CurrentIndent();
    if (Indent > 0) {
        const auto Count = static_cast<qsizetype>(std::ceil(Indent / TextWidth(QStringLiteral(" "))));
        FOutput.Append(QString(Count, QLatin1Char(' ')));
    }
}

double TSQLBuilder::TextWidth(const QString &Text) const
{
    return static_cast<double>(Text.size());
}

void TSQLBuilder::PushIndent(double Width)
{
    ++FIndentTop;
    if (FIndents.size() <= static_cast<std::size_t>(FIndentTop))
        FIndents.resize(static_cast<std::size_t>(FIndentTop) + 10, 0.0);
    FIndents[static_cast<std::size_t>(FIndentTop)] =
        FIndentTop == 0 ? Width : FIndents[static_cast<std::size_t>(FIndentTop - 1)] + Width;
}

void TSQLBuilder::PopIndent()
{
    // An unmatched Unindent is a caller error; keeping the stack empty is the safe answer to it.
    if (FIndentTop < 0)
        return;
    FIndents[static_cast<std::size_t>(FIndentTop)] = 0.0;
    --FIndentTop;
}

void TSQLBuilder::ClearOutput()
{
    FOutput.Clear();
}

void TSQLBuilder::EmitSpace(int Kind)
{
    Q_UNUSED(Kind);
    // Written straight to the output, as WriteSymbol would at this point (no space pending, not at a line
    // start); a builder that lays out its symbols itself replaces this as well.
    FOutput.AppendUnit(u' ');
}

void TSQLBuilder::EmitLineBreak()
{
    WriteSymbol(FLineBreak);
}

void TSQLBuilder::EmitKeyword(const QString &Text)
{
    FOutput.Append(Text);
}

void TSQLBuilder::EmitBuiltin(const QString &Text)
{
    FOutput.Append(Text);
}

void TSQLBuilder::EmitIdentifier(const QString &Text)
{
    FOutput.Append(Text);
}

void TSQLBuilder::EmitSymbol(const QString &Text)
{
    FOutput.Append(Text);
}

void TSQLBuilder::EmitNumber(const QString &Text)
{
    FOutput.Append(Text);
}

void TSQLBuilder::EmitString(const QString &Text)
{
    FOutput.Append(Text);
}

void TSQLBuilder::SetRightMargin(int Value)
{
    if (FRightMargin != Value) {
        FRightMargin = Value;
        FMargin = Value <= 0 ? 2147483647.0 : static_cast<double>(Value);
        Changed();
    }
}

void TSQLBuilder::SetKeywordFormat(TvqKeywordFormat Value)
{
    SetOption(this, FKeywordFormat, Value);
    // A change within a build holds from the next keyword on, as it did when every write asked it.
    FPlainKeywords = FPlainOutput && FKeywordFormat == akfFirstUpper;
}

void TSQLBuilder::SetQuoteIdentifiers(TvqIdentQuotation Value)
{
    SetOption(this, FQuoteIdentifiers, Value);
}

void TSQLBuilder::SetObjectPrefixSkipping(TvqObjectPrefixSkipping Value)
{
    SetOption(this, FObjectPrefixSkipping, Value);
}

void TSQLBuilder::SetUseAltNames(bool Value)
{
    SetOption(this, FUseAltNames, Value);
}

void TSQLBuilder::SetExpandVirtualFields(bool Value)
{
    SetOption(this, FExpandVirtualFields, Value);
}

void TSQLBuilder::SetExpandVirtualObjects(bool Value)
{
    SetOption(this, FExpandVirtualObjects, Value);
}

void TSQLBuilder::SetOuterKeywordInLinks(TvqSkipKeywordMode Value)
{
    SetOption(this, FOuterKeywordInLinks, Value);
}

void TSQLBuilder::SetInnerKeywordInLinks(TvqSkipKeywordMode Value)
{
    SetOption(this, FInnerKeywordInLinks, Value);
}

void TSQLBuilder::SetAsKeywordInExpressionAlias(TvqSkipKeywordMode Value)
{
    SetOption(this, FAsKeywordInExpressionAlias, Value);
}

void TSQLBuilder::SetAsKeywordInObjectAlias(TvqSkipKeywordMode Value)
{
    SetOption(this, FAsKeywordInObjectAlias, Value);
}

void TSQLBuilder::SetParenthesizeANDGroups(bool Value)
{
    SetOption(this, FParenthesizeANDGroups, Value);
}

void TSQLBuilder::SetParenthesizeSingleCriterion(bool Value)
{
    SetOption(this, FParenthesizeSingleCriterion, Value);
}

// ---------------------------------------------------------------------------------------------------

TSQLBuilderFast::TSQLBuilderFast()
{
    FLineBreak = QStringLiteral(" ");
}

void TSQLBuilderFast::NewLine()
{
    Space(3);
}

void TSQLBuilderFast::PushIndent(double Width)
{
    Q_UNUSED(Width);
}

void TSQLBuilderFast::PopIndent() {}
