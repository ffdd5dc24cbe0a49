#include "sqlcore/nodes/sqlConditionRoutines.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqWritingStop.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlValues.h"

// The bracket class is read from the node's record: callers unwrap every operand and column they look at.
TSQLExpressionItem *UnwrapBrackets(TSQLExpressionItem *E)
{
    while (auto *Brackets = NodeCast<TSQLExpressionBrackets>(E))
        E = Brackets->Operand.get();
    return E;
}

TSQLExpressionItem *DetachFromBrackets(TSQLExpressionItem *E)
{
    TSQLExpressionBrackets *Innermost = nullptr;
    while (auto *Brackets = NodeCast<TSQLExpressionBrackets>(E)) {
        Innermost = Brackets;
        E = Brackets->Operand.get();
    }
    if (Innermost)
        Innermost->Operand.release().release();
    return E;
}

TSQLExpressionOperatorBinary *UnwrapBinaryOperator(TSQLExpressionItem *E)
{
    return NodeCast<TSQLExpressionOperatorBinary>(UnwrapBrackets(E));
}

std::optional<QString> ExpressionComparisonText(TSQLExpressionItem *E)
{
    if (!E || !E->Context())
        return std::nullopt;
    return E->GetSQL(E->Context()->ExpandedSQLBuilder());
}

namespace {
// E written by Builder, or none as soon as the text is longer than Limit. Written text only grows, so
// the writing stops there: a short text compared with one holding a nesting would otherwise write the
// whole nesting, at every level of it. It is stopped, not thrown out of: an exception unwinding the
// frames of the nodes being written cost more than the short text it cut off.
std::optional<QString> WriteUpTo(TSQLExpressionItem *E, TSQLBuilder *Builder, qsizetype Limit)
{
    // The event reads all it needs through one pointer, which the event holds in place: a capture of
    // more took a block of its own for every text written. The builder's own event is set aside meanwhile.
    struct TStop
    {
        TSQLBuilder *Builder;
        qsizetype Limit;
        TvqOnBeginBuildSQLForNode Saved;
        ~TStop() { Builder->OnBeginBuildSQLForNode = std::move(Saved); }
    } Stop{Builder, Limit, std::move(Builder->OnBeginBuildSQLForNode)};
    Builder->OnBeginBuildSQLForNode = [State = &Stop](TObject *Sender, TastNode *Node) {
        if (State->Saved)
            State->Saved(Sender, Node);
        if (State->Builder->TextLength() > State->Limit)
            vqStopWriting(State->Builder);
    };
    QString Text = E->GetSQL(Builder);
    if (vqWritingStopped(Builder))
        return std::nullopt;
    return Text;
}
} // namespace

std::optional<QString> ExpressionComparisonTextUpTo(TSQLExpressionItem *E, qsizetype Limit)
{
    if (!E || !E->Context())
        return std::nullopt;
    return WriteUpTo(E, E->Context()->ExpandedSQLBuilder(), Limit);
}

bool SameExpressionSQL(TSQLExpressionItem *A, TSQLExpressionItem *B)
{
    if (!A || !B)
        return A == B;
    TastContextBase *Context = A->Context() ? A->Context() : B->Context();
    if (!Context)
        return false;
    TSQLBuilder *Builder = Context->ExpandedSQLBuilder();
    const QString TextA = A->GetSQL(Builder);
    const std::optional<QString> TextB = WriteUpTo(B, Builder, TextA.size());
    return TextB && *TextB == TextA;
}

namespace {
// Takes the bracket chain E apart: the first node inside it, the chain freed.
std::unique_ptr<TSQLExpressionItem> StripBrackets(std::unique_ptr<TSQLExpressionItem> E)
{
    TSQLExpressionItem *Inner = DetachFromBrackets(E.get());
    if (Inner == E.get())
        return E;
    E.reset();
    return std::unique_ptr<TSQLExpressionItem>(Inner);
}

// A constant of exactly one keyword token; its text, else an empty text.
QString SingleKeywordText(TSQLExpressionItem *E)
{
    auto *Constant = NodeCast<TSQLExpressionConstant>(E);
    if (!Constant || Constant->GetCount() != 1)
        return {};
    auto *Keyword = dynamic_cast<TastTokenKeyword *>(Constant->GetItem(0));
    return Keyword ? Keyword->Text() : QString();
}

std::unique_ptr<TSQLExpressionLogicalCollection> AsCollection(std::unique_ptr<TSQLExpressionItem> &E)
{
    if (!NodeCast<TSQLExpressionLogicalCollection>(E.get()))
        return nullptr;
    return std::unique_ptr<TSQLExpressionLogicalCollection>(
        static_cast<TSQLExpressionLogicalCollection *>(E.release()));
}

// An item whose brackets its list drops (any item of an OR, an AND inside an AND) is read as an item of
// that list from then on: a list in those brackets is normalized now. Left as it was read, its NOT over a
// list or double NOT was normalized only on the next load, and the text changed again. An OR inside an AND
// keeps its brackets and stays as it was read.
std::unique_ptr<TSQLExpressionItem> NormalizeListInDroppedBrackets(std::unique_ptr<TSQLExpressionItem> Item,
                                                                   bool InOr)
{
    TSQLExpressionItem *Bare = UnwrapBrackets(Item.get());
    if (Bare == Item.get() || !NodeCast<TSQLExpressionLogicalCollection>(Bare) ||
        (!InOr && NodeCast<TSQLExpressionOr>(Bare)))
        return Item;
    auto *Innermost = static_cast<TSQLExpressionBrackets *>(Item.get());
    while (Innermost->Operand.get() != Bare)
        Innermost = static_cast<TSQLExpressionBrackets *>(Innermost->Operand.get());
    Innermost->Operand.reset(NormalizeCondition(Innermost->Operand.release()));
    if (!Innermost->Operand)
        return nullptr;
    return Item;
}

// Items of an AND: brackets go except around an OR, and an OR of several items gets a bracket node
// if it has none, so the grouping is in the tree and not left to the writer.
void NormalizeAndItems(TSQLExpressionAnd *And)
{
    for (int I = 0; I < And->GetCount(); ++I) {
        TSQLExpressionItem *Item = And->GetExpression(I);
        auto *Or = NodeCast<TSQLExpressionOr>(UnwrapBrackets(Item));
        if (!Or) {
            if (Item != UnwrapBrackets(Item))
                And->SetItem(I, StripBrackets(And->TakeExpressionAt(I)));
        } else if (Item == Or && Or->GetCount() > 1) {
            std::unique_ptr<TSQLExpressionItem> Taken = And->TakeExpressionAt(I);
            And->SetItem(I, TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(
                                And->Context(), std::move(Taken)));
        }
    }
}
} // namespace

std::unique_ptr<TSQLExpressionItem> SimplifyBooleanComparisons(std::unique_ptr<TSQLExpressionItem> E)
{
    if (auto *Collection = NodeCast<TSQLExpressionLogicalCollection>(E.get())) {
        // Each item is simplified in its place: none of the others moves.
        for (int I = Collection->GetCount() - 1; I >= 0; --I) {
            std::unique_ptr<TSQLExpressionItem> Simple =
                SimplifyBooleanComparisons(Collection->TakeExpressionAt(I));
            if (Simple)
                Collection->SetItem(I, std::move(Simple));
            else
                Collection->ExtractAt(I);
        }
        return E;
    }
    if (NodeCast<TSQLExpressionNot>(E.get()) || NodeCast<TSQLExpressionBrackets>(E.get())) {
        auto *Holder = static_cast<TSQLExpressionExpressionItem *>(E.get());
        if (Holder->Operand)
            Holder->Operand.reset(SimplifyBooleanComparisons(Holder->Operand.release()));
        return E;
    }
    auto *Binary = NodeCast<TSQLExpressionOperatorBinary>(E.get());
    if (!Binary || !Binary->Operand || !Binary->Operand->IsCondition() ||
        Binary->OperatorText() != QLatin1String("="))
        return E;
    const QString Keyword = SingleKeywordText(Binary->Right).toUpper();
    if (Keyword != QLatin1String("TRUE") && Keyword != QLatin1String("FALSE"))
        return E;
    // The condition may compare a condition with TRUE or FALSE in its turn ("((x = 1) = True) = True"):
    // it is simplified too, so that the text reaches its final form at once, not one level a trip.
    std::unique_ptr<TSQLExpressionItem> Left = SimplifyBooleanComparisons(Binary->Operand.release());
    TastContextBase *Context = E->Context();
    E.reset();
    if (Keyword == QLatin1String("TRUE"))
        return Left;
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(Context, std::move(Left));
}

std::unique_ptr<TSQLExpressionItem> NormalizeCondition(std::unique_ptr<TSQLExpressionItem> E)
{
    if (!E)
        return E;
    auto Bare = [&E] { return UnwrapBrackets(E.get()); };
    if (!NodeCast<TSQLExpressionNot>(Bare()) && !NodeCast<TSQLExpressionLogicalCollection>(Bare()))
        return E;

    // Not Not x is x; x without its brackets, so that a list there is normalized as one.
    for (;;) {
        auto *Outer = NodeCast<TSQLExpressionNot>(Bare());
        auto *Inner = Outer ? NodeCast<TSQLExpressionNot>(UnwrapBrackets(Outer->Operand)) : nullptr;
        if (!Inner)
            break;
        std::unique_ptr<TSQLExpressionItem> Operand = StripBrackets(Inner->Operand.release());
        E = std::move(Operand);
        if (!E)
            return nullptr;
    }

    // De Morgan: Not (a And b) is Not a Or Not b, and the other way round.
    if (auto *Not = NodeCast<TSQLExpressionNot>(Bare())) {
        if (auto *C = NodeCast<TSQLExpressionLogicalCollection>(UnwrapBrackets(Not->Operand))) {
            std::unique_ptr<TSQLExpressionLogicalCollection> Other;
            if (NodeCast<TSQLExpressionAnd>(C))
                Other = std::make_unique<TSQLExpressionOr>(C->Context());
            else
                Other = std::make_unique<TSQLExpressionAnd>(C->Context());
            Other->AddItemsFrom(C, true);
            E = std::move(Other);
        }
    }

    std::unique_ptr<TSQLExpressionLogicalCollection> Collection = AsCollection(E);
    if (!Collection)
        return E;

    // The items are normalized last to first, then the list is made again from them in one pass, a list
    // of the same kind or of one item giving its items in its place: inserted one by one where each item
    // stood, they moved all the items after them.
    const bool IsOr = NodeCast<TSQLExpressionOr>(Collection.get()) != nullptr;
    std::vector<std::unique_ptr<TSQLExpressionItem>> Items = Collection->ExtractExpressions();
    for (auto Item = Items.rbegin(); Item != Items.rend(); ++Item)
        *Item = NormalizeListInDroppedBrackets(NormalizeCondition(std::move(*Item)), IsOr);
    for (std::unique_ptr<TSQLExpressionItem> &Item : Items) {
        if (!Item)
            continue;
        auto *Sub = NodeCast<TSQLExpressionLogicalCollection>(Item.get());
        if (Sub && (&Sub->ClassType() == &Collection->ClassType() || Sub->GetCount() <= 1)) {
            for (std::unique_ptr<TastNode> &Part : Sub->ExtractAll())
                Collection->Add(std::move(Part));
            continue;
        }
        Collection->Add(std::move(Item));
    }
    if (Collection->GetCount() == 0)
        return nullptr;

    if (IsOr) {
        for (int I = 0; I < Collection->GetCount(); ++I) {
            Collection->SetItem(I, StripBrackets(Collection->TakeExpressionAt(I)));
            if (auto *And = NodeCast<TSQLExpressionAnd>(Collection->GetItem(I)))
                NormalizeAndItems(And);
        }
    } else if (auto *And = NodeCast<TSQLExpressionAnd>(Collection.get())) {
        NormalizeAndItems(And);
    }
    return Collection;
}

std::unique_ptr<TSQLExpressionItem> UnwrapAndNormalizeCondition(std::unique_ptr<TSQLExpressionItem> E)
{
    return NormalizeCondition(StripBrackets(std::move(E)));
}
