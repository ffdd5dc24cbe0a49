/*
 * Buffers SQL text as a queue of measured pieces and decides where lines wrap only once the line
 * is complete. The Emit methods, Indent and Unindent append to FElements, except that
 * EmitLineBreak, like DoFlush, runs LayOut. That drains the queue through WriteFirstElement and
 * turns chosen spaces or break marks into line breaks. Indent changes travel in the queue too, so
 * they take effect in text order, when written rather than when called.
 */
#include "sqlcore/ast/vqSQLBuilderPiped.h"

TSQLBuilderPiped::TSQLBuilderPiped() = default;

// A source of another class, or null, fails the cast and goes to the base Assign alone, leaving
// the two flags as they are.
void TSQLBuilderPiped::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TSQLBuilderPiped *>(Source);
    if (!Src) {
        TSQLBuilder::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        TSQLBuilder::Assign(Source);
        SetDynamicIndents(Src->FDynamicIndents);
        SetDynamicRightMargin(Src->FDynamicRightMargin);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TSQLBuilderPiped::SetDynamicIndents(bool Value)
{
    if (FDynamicIndents != Value) {
        FDynamicIndents = Value;
        Changed();
    }
}

void TSQLBuilderPiped::SetDynamicRightMargin(bool Value)
{
    if (FDynamicRightMargin != Value) {
        FDynamicRightMargin = Value;
        Changed();
    }
}

// For a positive level, less room scores higher while it stays at 10 or more, which favours fuller
// lines; below 10 the room counts for only a tenth. Level 2 gives 40 at room 30 and 79 at room 5
// (t = 10.5); level 0 gives 100 at either.
double TSQLBuilderPiped::BreakScore(int Level, double Room)
{
    const double T = Room >= 10 ? Room : Room / 10 + 10;
    return 100 - Level * T;
}

void TSQLBuilderPiped::Indent(double Width)
{
    TSQLBuilderElement E;
    E.Kind = TSQLBuilderElement::ekIndent;
    E.IndentWidth = Width;
    FElements.push_back(std::move(E));
}

void TSQLBuilderPiped::Unindent()
{
    TSQLBuilderElement E;
    E.Kind = TSQLBuilderElement::ekUnindent;
    FElements.push_back(std::move(E));
}

// Queued pieces must go too, or the next layout would write text from before the clear.
void TSQLBuilderPiped::ClearOutput()
{
    TSQLBuilder::ClearOutput();
    FElements.clear();
}

void TSQLBuilderPiped::DoFlush()
{
    LayOut();
}

// Kind becomes the level that LayOut scores; -1 marks a space where the line must not break.
void TSQLBuilderPiped::EmitSpace(int Kind)
{
    TSQLBuilderElement E;
    E.Kind = TSQLBuilderElement::ekSpace;
    E.Level = Kind;
    E.Text = QStringLiteral(" ");
    E.OutputText = E.Text;
    E.Width = TextWidth(E.Text);
    FElements.push_back(std::move(E));
}

void TSQLBuilderPiped::EmitLineBreak()
{
    LayOut();
    AppendOutput(FLineBreak);
}

void TSQLBuilderPiped::EmitBreakMark(int Kind)
{
    TSQLBuilderElement E;
    E.Kind = TSQLBuilderElement::ekBreakMark;
    E.Level = Kind;
    FElements.push_back(std::move(E));
}

void TSQLBuilderPiped::AddTextElement(const QString &Text)
{
    TSQLBuilderElement E;
    E.Kind = TSQLBuilderElement::ekText;
    E.Text = Text;
    E.OutputText = Text;
    E.Width = TextWidth(Text);
    FElements.push_back(std::move(E));
}

void TSQLBuilderPiped::EmitKeyword(const QString &Text)
{
    AddTextElement(Text);
}

void TSQLBuilderPiped::EmitBuiltin(const QString &Text)
{
    AddTextElement(Text);
}

void TSQLBuilderPiped::EmitIdentifier(const QString &Text)
{
    AddTextElement(Text);
}

void TSQLBuilderPiped::EmitSymbol(const QString &Text)
{
    AddTextElement(Text);
}

void TSQLBuilderPiped::EmitNumber(const QString &Text)
{
    AddTextElement(Text);
}

void TSQLBuilderPiped::EmitString(const QString &Text)
{
    AddTextElement(Text);
}

void TSQLBuilderPiped::WriteFirstElement(double &P)
{
    TSQLBuilderElement E = std::move(FElements.front());
    FElements.pop_front();
    switch (E.Kind) {
    case TSQLBuilderElement::ekText:
    case TSQLBuilderElement::ekSpace:
        AppendOutput(E.OutputText);
        P += E.Width;
        break;
    case TSQLBuilderElement::ekIndent:
        if (FDynamicIndents && E.IndentWidth > 0) {
            // The width is relative to the current indent: with P at 12 and an indent of 4 it is
            // 8, or 9 when a space comes next.
            double Width = P - CurrentIndent();
            // The new indent is the column after a space that follows the indent.
            if (!FElements.empty()) {
                for (const TSQLBuilderElement &Next : FElements) {
                    if (Next.Kind == TSQLBuilderElement::ekBreakMark ||
                        Next.Kind == TSQLBuilderElement::ekIndent ||
                        Next.Kind == TSQLBuilderElement::ekUnindent)
                        continue;
                    if (Next.Kind == TSQLBuilderElement::ekSpace)
                        Width += 1;
                    break;
                }
            }
            PushIndent(Width);
        } else {
            PushIndent(E.IndentWidth);
        }
        break;
    case TSQLBuilderElement::ekUnindent:
        PopIndent();
        break;
    case TSQLBuilderElement::ekBreakMark:
        break;
    }
}

void TSQLBuilderPiped::LayOut()
{
    // Each pass settles one output line and removes at least the candidate, so the loop ends.
    // Example: with margin 20 and no indent, texts of 8, 6 and 8 separated by one-wide spaces of
    // level 1 and 2 overflow at the third text; the spaces score 88 and 79, so the line breaks at
    // the first.
    while (!FElements.empty()) {
        // 1. Scan for the best break candidate before the first element that passes the margin.
        const double Offset = FDynamicRightMargin ? 0.0 : CurrentIndent();
        double W = 0;
        std::size_t Best = 0;
        bool HaveBest = false;
        double BestScore = 0;
        bool Overflow = false;
        for (std::size_t I = 0; I < FElements.size(); ++I) {
            const TSQLBuilderElement &E = FElements[I];
            const bool Candidate = (E.Kind == TSQLBuilderElement::ekSpace && E.Level != -1) ||
                                   E.Kind == TSQLBuilderElement::ekBreakMark;
            // Scored before the overflow test below, so a space that itself crosses the margin can
            // still become the break.
            if (Candidate) {
                const double Score = BreakScore(E.Level, Margin() - (W + Offset));
                if (!HaveBest || Score >= BestScore) {
                    HaveBest = true;
                    Best = I;
                    BestScore = Score;
                }
            }
            if (W + E.Width + Offset > Margin()) {
                Overflow = true;
                break;
            }
            W += E.Width;
        }
        // A line that fits is written whole, whatever candidates it holds.
        if (!Overflow)
            HaveBest = false;

        // 2. Write everything before the candidate (the whole buffer when there is none).
        double P = CurrentIndent();
        std::size_t ToWrite = HaveBest ? Best : FElements.size();
        while (ToWrite-- > 0)
            WriteFirstElement(P);

        // 3. The candidate becomes the line break.
        if (!HaveBest)
            return;
        // A chosen space is dropped, not written. Indent changes queued before it have been
        // applied by now, ahead of WriteIndent.
        FElements.pop_front();
        AppendOutput(FLineBreak);
        WriteIndent();
    }
}
