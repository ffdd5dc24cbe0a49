// TSQLBuilderPiped: the text builder that wraps lines at a right margin, choosing among break candidates.
#pragma once

#include "sqlcore/ast/vqSQLBuilder.h"

#include <deque>

// One buffered piece of a line.
struct TSQLBuilderElement
{
    enum TKind : unsigned char { ekText = 0, ekSpace = 1, ekBreakMark = 2, ekIndent = 3, ekUnindent = 4 };
    TKind Kind = ekText;
    int Level = 0;
    double IndentWidth = 0;
    double Width = 0;
    QString Text;
    QString OutputText;
};

// Buffers the pieces of a line and lays the line out at the next hard line break (and at Flush):
// where it would pass the right margin it breaks at the best candidate (a space of level >= 0 or a
// break mark) before the overflow. Lower levels are better places; among equal scores the later
// candidate wins. A text that does not fit and has no candidate before it stays on its line.
class TSQLBuilderPiped : public TSQLBuilder
{
public:
    TSQLBuilderPiped();
    void Assign(const TPersistent *Source) override;

    void Indent(double Width) override;
    void Unindent() override;

    // An indent opened inside a line lines up with the column where it was opened.
    bool DynamicIndents() const { return FDynamicIndents; }
    void SetDynamicIndents(bool Value);
    // Break positions are measured from the start of the text instead of from the current indent.
    bool DynamicRightMargin() const { return FDynamicRightMargin; }
    void SetDynamicRightMargin(bool Value);

    // 100 - Level x t, where t is Room, or Room / 10 + 10 when Room is below 10.
    static double BreakScore(int Level, double Room);

protected:
    void ClearOutput() override;
    void DoFlush() override;
    void EmitSpace(int Kind) override;
    void EmitLineBreak() override;
    void EmitBreakMark(int Kind) override;
    void EmitKeyword(const QString &Text) override;
    void EmitBuiltin(const QString &Text) override;
    void EmitIdentifier(const QString &Text) override;
    void EmitSymbol(const QString &Text) override;
    void EmitNumber(const QString &Text) override;
    void EmitString(const QString &Text) override;

private:
    void AddTextElement(const QString &Text);
    void LayOut();
    // Writes (and removes) the first element of the buffer; P is the current column.
    void WriteFirstElement(double &P);

    std::deque<TSQLBuilderElement> FElements;
    bool FDynamicIndents = false;
    bool FDynamicRightMargin = false;
};
