// TSQLBuilder and TSQLBuilderFast: the SQL text builders the syntax-tree nodes write through.
#pragma once

#include "sqlcore/ast/vqSQLBuilderFormats.h"

#include <QString>
#include <QStringList>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class TastNode;

// The output buffer: pieces are copied into one text that keeps its room from build to build.
class TvqSimpleStringBuilder
{
public:
    // Inline for the usual piece (a word or a symbol after the first, into the kept room).
    void Append(const QString &Piece)
    {
        if (!TryAppendShort(Piece, false))
            AppendPiece(Piece);
    }
    // A space (when Space) and Piece, when Piece is short and both fit the kept room of a text that has
    // pieces already; else nothing is written and the answer is false. Inline: most words and symbols
    // are written so, after a space or not, and a call for each would cost more than the copy.
    bool TryAppendShort(const QString &Piece, bool Space)
    {
        const qsizetype Size = Piece.size();
        const qsizetype End = FLength + static_cast<qsizetype>(Space) + Size;
        // End <= FOpenRoom, and End > 0: an empty piece at the start of the text decides its null-ness,
        // which AppendPiece looks after.
        if (Size > 16 || static_cast<std::size_t>(End - 1) >= static_cast<std::size_t>(FOpenRoom))
            return false;
        char16_t *Out = FData + FLength;
        if (Space)
            *Out++ = u' ';
        // The raw pointer: null for a null piece, which copies nothing.
        CopyShort(Out, reinterpret_cast<const QChar *>(Piece.data_ptr().data()), Size);
        FLength = End;
        return true;
    }
    // One unit, as Append of a one-unit text: spaces are most pieces after words, and need no string.
    void AppendUnit(char16_t Unit)
    {
        if (FLength < FOpenRoom) {
            FData[FLength++] = Unit;
            return;
        }
        AppendUnitPiece(Unit);
    }
    void Clear();
    // One piece gives that piece itself; no piece a null text.
    QString GetText() const;
    // GetText's length, without making the text.
    qsizetype Length() const { return FCount == 1 || FSettled ? FFirst.size() : FLength; }

private:
    // Copies Size (at most 16) units as at most two blocks of a fixed size, overlapping where Size is not
    // the block's: a word costs the same few moves whatever its length, where a loop takes one per unit.
    static void CopyShort(char16_t *Out, const QChar *In, qsizetype Size)
    {
        if (Size >= 4) {
            if (Size >= 8) {
                std::memcpy(Out, In, 16);
                std::memcpy(Out + Size - 8, In + Size - 8, 16);
            } else {
                std::memcpy(Out, In, 8);
                std::memcpy(Out + Size - 4, In + Size - 4, 8);
            }
        } else if (Size >= 2) {
            std::memcpy(Out, In, 4);
            std::memcpy(Out + Size - 2, In + Size - 2, 4);
        } else if (Size == 1) {
            Out[0] = In[0].unicode();
        }
    }
    void AppendPiece(const QString &Piece);
    void AppendUnitPiece(char16_t Unit);
    void Grow(qsizetype Needed);
    void Unsettle();

    // The text is written in place into FBuffer, whose whole size is room (FRoom units at FData, the first
    // FLength of them written): it grows without filling its new room, and a long text is handed out as
    // that string itself, not a copy of it.
    //
    // A long text is handed out as a string that the builder shares from then on, instead of keeping
    // its room as well (a statement of megabytes would keep twice its text per builder): FSettled says
    // that FFirst holds the whole text and FBuffer is empty. Mutable: GetText settles.
    mutable QString FBuffer;
    mutable char16_t *FData = nullptr;
    mutable qsizetype FRoom = 0;
    mutable qsizetype FLength = 0;
    // FRoom while the text holds more than one piece and is not handed out, else 0: the inline appends
    // check only it, and need not count the pieces (the count matters only up to two).
    mutable qsizetype FOpenRoom = 0;
    mutable QString FFirst;
    mutable bool FSettled = false;
    // While every piece so far is empty: the first that is not null (it decides the null-ness of an
    // empty result, as joining the pieces one by one would).
    QString FFirstNonNull;
    // The pieces written: 0, 1, or 2 for more than one.
    int FCount = 0;
};

using TvqOnBeginBuildSQLForNode = std::function<void(TObject *ASender, TastNode *ANode)>;
using TvqOnEndBuildSQLForNode = std::function<void(TObject *ASender, TastNode *ANode)>;

// Writes SQL text with keyword casing, pending spaces, new lines and an indentation stack, and
// carries the formatting options the nodes consult while they write.
//
// Spaces carry break levels: 0 before FROM and WHERE, around OR written as a value and between CASE
// branches; 1 before other clauses, around AND written as a value and around AND/OR in conditions; 2
// after commas and binary operators; 3 for ordinary spaces; 4 after NOT; -1 never breaks. Of several
// spaces requested between two texts only one is written, with the smallest level; none is written
// before the first text of a line. Lines end in CR LF.
//
// A build is: Reset, the root node's BuildSQL, Flush, GetText.
class TSQLBuilder : public TvqUpdatablePersistent
{
public:
    TSQLBuilder();
    ~TSQLBuilder() override;

    // Copies every formatting option (keyword modes included); not the node events.
    void Assign(const TPersistent *Source) override;

    // Writing operations (the only ones the nodes call).
    void Reset();
    void WriteKeyword(const QString &Text);
    void WriteKeywordSpace(const QString &Text, int Kind);
    void WriteBuiltin(const QString &Text);
    void WriteIdentifier(const QString &Text);
    // WriteIdentifier (Begin + Body + End) without making that text, for quoted names. Body is written as
    // given: doubling closing quotes inside it is the caller's.
    void WriteQuotedIdentifier(const QString &Begin, const QString &Body, const QString &End);
    void WriteSymbol(const QString &Text);
    void WriteNumber(const QString &Text);
    void WriteString(const QString &Text);
    // Requests one space of level Kind before the next text; the smaller level wins. Inline: most texts
    // written ask one.
    void Space(int Kind)
    {
        if (!FSpacePending || Kind < FPendingKind)
            FPendingKind = Kind;
        FSpacePending = true;
    }
    // A line break unless at line start (no empty lines); drops a pending space.
    virtual void NewLine();
    void NewLineOrSpace(bool Flag, int Kind)
    {
        if (Flag)
            NewLine();
        else
            Space(Kind);
    }
    // A zero-width place where the piped builder may break.
    void BreakMark(int Kind);
    virtual void Indent(double Width);
    virtual void Unindent();
    // Every node written calls both: the events are read in place.
    void BeginNode(TastNode *Node)
    {
        if (OnBeginBuildSQLForNode)
            OnBeginBuildSQLForNode(this, Node);
    }
    void EndNode(TastNode *Node)
    {
        if (OnEndBuildSQLForNode)
            OnEndBuildSQLForNode(this, Node);
    }
    void Flush();
    QString GetText() const;
    // GetText's length: a writer that stops at a length asks it at every node, where making the text each
    // time copied all of it.
    qsizetype TextLength() const { return FOutput.Length(); }

    // The options.
    int RightMargin() const { return FRightMargin; }
    // 0 or less: no wrapping.
    void SetRightMargin(int Value);
    TvqKeywordFormat KeywordFormat() const { return FKeywordFormat; }
    void SetKeywordFormat(TvqKeywordFormat Value);
    TvqIdentQuotation QuoteIdentifiers() const { return FQuoteIdentifiers; }
    void SetQuoteIdentifiers(TvqIdentQuotation Value);
    TvqObjectPrefixSkipping ObjectPrefixSkipping() const { return FObjectPrefixSkipping; }
    void SetObjectPrefixSkipping(TvqObjectPrefixSkipping Value);
    bool UseAltNames() const { return FUseAltNames; }
    void SetUseAltNames(bool Value);
    bool ExpandVirtualFields() const { return FExpandVirtualFields; }
    void SetExpandVirtualFields(bool Value);
    bool ExpandVirtualObjects() const { return FExpandVirtualObjects; }
    void SetExpandVirtualObjects(bool Value);
    TvqSkipKeywordMode OuterKeywordInLinks() const { return FOuterKeywordInLinks; }
    void SetOuterKeywordInLinks(TvqSkipKeywordMode Value);
    TvqSkipKeywordMode InnerKeywordInLinks() const { return FInnerKeywordInLinks; }
    void SetInnerKeywordInLinks(TvqSkipKeywordMode Value);
    TvqSkipKeywordMode AsKeywordInExpressionAlias() const { return FAsKeywordInExpressionAlias; }
    void SetAsKeywordInExpressionAlias(TvqSkipKeywordMode Value);
    TvqSkipKeywordMode AsKeywordInObjectAlias() const { return FAsKeywordInObjectAlias; }
    void SetAsKeywordInObjectAlias(TvqSkipKeywordMode Value);
    bool ParenthesizeANDGroups() const { return FParenthesizeANDGroups; }
    void SetParenthesizeANDGroups(bool Value);
    bool ParenthesizeSingleCriterion() const { return FParenthesizeSingleCriterion; }
    void SetParenthesizeSingleCriterion(bool Value);

    TSQLBuilderSelectFormat *MainQueryFormat() const { return FMainQueryFormat.get(); }
    TSQLBuilderSelectFormat *ExpressionsSubQueryFormat() const { return FExpressionsSubQueryFormat.get(); }
    TSQLBuilderSelectFormat *FromSubQueryFormat() const { return FFromSubQueryFormat.get(); }
    TSQLBuilderSelectFormat *CTESubQueryFormat() const { return FCTESubQueryFormat.get(); }
    void SetMainQueryFormat(const TSQLBuilderSelectFormat *Value) { FMainQueryFormat->Assign(Value); }
    void SetExpressionsSubQueryFormat(const TSQLBuilderSelectFormat *Value)
    {
        FExpressionsSubQueryFormat->Assign(Value);
    }
    void SetFromSubQueryFormat(const TSQLBuilderSelectFormat *Value) { FFromSubQueryFormat->Assign(Value); }
    void SetCTESubQueryFormat(const TSQLBuilderSelectFormat *Value) { FCTESubQueryFormat->Assign(Value); }

    TvqOnBeginBuildSQLForNode OnBeginBuildSQLForNode;
    TvqOnEndBuildSQLForNode OnEndBuildSQLForNode;

protected:
    // The layout steps; the fast and piped builders replace some of them.
    virtual double TextWidth(const QString &Text) const;
    virtual void PushIndent(double Width);
    virtual void PopIndent();
    virtual void ClearOutput();
    virtual void DoFlush() {}
    virtual void EmitSpace(int Kind);
    virtual void EmitLineBreak();
    virtual void EmitBreakMark(int Kind) { Q_UNUSED(Kind); }
    virtual void EmitKeyword(const QString &Text);
    virtual void EmitBuiltin(const QString &Text);
    virtual void EmitIdentifier(const QString &Text);
    virtual void EmitSymbol(const QString &Text);
    virtual void EmitNumber(const QString &Text);
    virtual void EmitString(const QString &Text);

    void FlushSpace()
    {
        if (FSpacePending)
            FlushPendingSpace();
    }
    double CurrentIndent() const;
    // Writes the current indentation straight to the output.
    void WriteIndent();
    void AppendOutput(const QString &Text) { FOutput.Append(Text); }
    double Margin() const { return FMargin; }

    QString FLineBreak = QStringLiteral("\r\n");

private:
    QString CaseKeyword(const QString &Text) const;
    void FlushPendingSpace();
    // The writes of a builder whose layout steps are the base's (see FPlainOutput), straight to the output;
    // WritePlainPiece takes the texts that do not fit the inline copy.
    void WritePlain(const QString &Text);
    void WritePlainPiece(const QString &Text);
    // WriteKeyword for a builder that cases its keywords or lays them out itself.
    void WriteKeywordVia(const QString &Text);
    // A write through the layout steps, for the builders that replace them.
    void WriteVia(void (TSQLBuilder::*Emit)(const QString &), const QString &Text);

    // Set by Reset where the builder is one of the two classes known to keep every Emit step and
    // EmitSpace as the base writes them: the writes then go to the output without the virtual steps.
    bool FPlainOutput = false;
    // FPlainOutput and keywords written as given: WriteKeyword then asks only this.
    bool FPlainKeywords = false;

    bool FAtLineStart = true;
    bool FSpacePending = false;
    int FPendingKind = 0x7fffffff;
    int FRightMargin = 80;
    std::unique_ptr<TSQLBuilderSelectFormat> FExpressionsSubQueryFormat;
    std::unique_ptr<TSQLBuilderSelectFormat> FMainQueryFormat;
    std::vector<double> FIndents;
    int FIndentTop = -1;
    TvqKeywordFormat FKeywordFormat = akfFirstUpper;
    std::unique_ptr<TSQLBuilderSelectFormat> FFromSubQueryFormat;
    std::unique_ptr<TSQLBuilderSelectFormat> FCTESubQueryFormat;
    TvqIdentQuotation FQuoteIdentifiers = icIfNeed;
    TvqObjectPrefixSkipping FObjectPrefixSkipping = opsSkipAll;
    bool FUseAltNames = true;
    bool FExpandVirtualFields = false;
    bool FExpandVirtualObjects = false;
    TvqSimpleStringBuilder FOutput;
    double FMargin = 80.0;
    TvqSkipKeywordMode FOuterKeywordInLinks = skDontCare;
    TvqSkipKeywordMode FInnerKeywordInLinks = skDontCare;
    TvqSkipKeywordMode FAsKeywordInExpressionAlias = skDontCare;
    TvqSkipKeywordMode FAsKeywordInObjectAlias = skDontCare;
    bool FParenthesizeANDGroups = true;
    bool FParenthesizeSingleCriterion = false;
};

// One-line output for internal texts: a new line becomes an ordinary space, indentation is ignored.
class TSQLBuilderFast : public TSQLBuilder
{
public:
    TSQLBuilderFast();
    void NewLine() override;

protected:
    void PushIndent(double Width) override;
    void PopIndent() override;
};
