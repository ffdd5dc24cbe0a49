/*
 * Implements the expression nodes of the syntax tree: how they hold, copy and hand over their
 * operands, split a condition into subject and criterion, and write themselves as SQL. DoBuildSQL
 * writes the plain form; BuildConditionSQL passes depth and bracket state down through AND, OR and
 * bracket nodes and ends in BuildSQL at nodes without a condition form. Nodes with an Operand form
 * chains as deep as an operator chain is long, so freeing, copying and writing them loop over the
 * links instead of recursing. In lists, the Take methods leave an empty slot for SetItem to fill,
 * while the Extract methods remove the slot.
 */
#include "sqlcore/nodes/sqlExpressions.h"

#include "sqlcore/ast/astChildrenWithItems.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqWritingStop.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlValues.h"

#include <QVarLengthArray>

// The single children (Operand, Expression, Operator, Right) are named as fields here. The items
// of a list are not, which is why TSQLExpressionItemWithList has its own Assign, ExtractChild,
// GetChildren and ReplaceSubSelects.
AST_DEFINE_CLASS(TSQLExpressionItem)
AST_DEFINE_CLASS(TSQLExpressionItemWithList)
AST_DEFINE_CLASS(TSQLExpressionItemWithExpressionList)
AST_DEFINE_CLASS(TSQLExpressionLogicalCollection)
AST_DEFINE_CLASS(TSQLExpressionAnd)
AST_DEFINE_CLASS(TSQLExpressionOr)
AST_DEFINE_CLASS(TSQLExpressionExpressionItem, AST_FIELD(Operand))
AST_DEFINE_CLASS(TSQLExpressionBrackets)
AST_DEFINE_CLASS(TSQLExpressionNot)
AST_DEFINE_CLASS(TSQLExpressionOperation)
AST_DEFINE_CLASS(TSQLExpressionLogicalOperation)
AST_DEFINE_CLASS(TSQLExpressionOperationExpression, AST_FIELD(Expression))
AST_DEFINE_CLASS(TSQLOperator)
AST_DEFINE_CLASS(TSQLExpressionOperator, AST_FIELD(Operator))
AST_DEFINE_CLASS(TSQLExpressionOperatorPrefix)
AST_DEFINE_CLASS(TSQLExpressionOperatorPrefixWithSpace)
AST_DEFINE_CLASS(TSQLExpressionOperatorPostfix)
AST_DEFINE_CLASS(TSQLExpressionOperatorPostfixWithSpace)
AST_DEFINE_CLASS(TSQLExpressionOperatorBinary, AST_FIELD(Right))

namespace {
bool IsLogicalCollection(const TastNode *Node)
{
    return IsNodeOf<TSQLExpressionLogicalCollection>(Node);
}

bool IsBracketNode(const TastNode *Node)
{
    return IsNodeOf<TSQLExpressionBrackets>(Node);
}

// The class test comes first because a list may hold nodes that are no expressions; those answer
// false.
bool ItemBindsLooserThanAnd(const TastNode *Node)
{
    return IsNodeOf<TSQLExpressionItem>(Node) &&
           static_cast<const TSQLExpressionItem *>(Node)->BindsLooserThanAnd();
}

// Passes the condition state on to an expression; another kind of node has no use for it and is
// written plainly. An empty slot writes nothing.
void BuildItemCondition(TastNode *Item, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                        TSQLBuilderConditionFormat *ConditionFormat, int Depth, bool InParentheses)
{
    if (IsNodeOf<TSQLExpressionItem>(Item))
        static_cast<TSQLExpressionItem *>(Item)->BuildConditionSQL(Builder, Format, ConditionFormat, Depth,
                                                                   InParentheses);
    else if (Item)
        Item->BuildSQL(Builder, Format);
}

// One operand of an AND or OR list as a condition. Automatic brackets are written only where no
// enclosing bracket exists yet, except Always, which brackets regardless.
void BuildConditionItem(TastNode *Item, bool Needs, bool Always, TSQLBuilder *Builder,
                        TSQLBuilderSelectFormat *Format, TSQLBuilderConditionFormat *ConditionFormat,
                        int Depth, bool InParentheses)
{
    // Inside "(a And b)" an item with Needs set gets no second pair, as InParentheses is already
    // true; with Always set it gets one all the same.
    const bool Write = Always || (Needs && !InParentheses);
    // Brackets written here read back as a brackets node, which indents what it holds: these indent the
    // same, so the written text writes back unchanged.
    const int Width = Write ? ConditionFormat->IndentNestedConditions() : 0;
    if (Write)
        Builder->WriteSymbol(QStringLiteral("("));
    if (Width > 0)
        Builder->Indent(Width);
    // The builder outlives this call, so the indent has to be taken back when writing an item
    // raises, or all later text would stay indented.
    try {
        // Depth grows even when no bracket was written: the "topmost" line breaks belong to the
        // outermost list alone. From here on the item counts as bracketed if a pair was written
        // here or further out.
        BuildItemCondition(Item, Builder, Format, ConditionFormat, Depth + 1,
                           InParentheses || Needs || Always);
    } catch (...) {
        if (Width > 0)
            Builder->Unindent();
        throw;
    }
    if (Width > 0)
        Builder->Unindent();
    if (Write)
        Builder->WriteSymbol(QStringLiteral(")"));
}

// The criterion of a clone of Expression, in Context.
std::unique_ptr<TSQLExpressionItem> CloneExpression(const TSQLExpressionItem *Expression,
                                                    TastContextBase *Context)
{
    return Expression ? astClone(*Expression, Context) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TSQLExpressionItem>
TSQLExpressionItem::SplitCondition(std::unique_ptr<TSQLExpressionItem> Self, TSQLExpressionItem *&Subject)
{
    // Any expression without a split of its own is compared with True: "x" becomes "x = True" and
    // Subject points to x. The pointer stays good after the move because the returned comparison
    // owns that node.
    Subject = Self.get();
    auto True = std::make_unique<TSQLExpressionConstant>(Context());
    True->AddKeyword(QStringLiteral("True"));
    return TSQLExpressionOperatorBinary::CreateWithOperands(Context(), std::move(Self), QStringLiteral("="),
                                                            std::move(True));
}

// The default for expressions that have no condition form: the layout arguments are dropped.
void TSQLExpressionItem::BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                           TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                                           bool InParentheses)
{
    Q_UNUSED(ConditionFormat);
    Q_UNUSED(Depth);
    Q_UNUSED(InParentheses);
    BuildSQL(Builder, Format);
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionItemWithList::CheckIndex(int Index, int Limit) const
{
    // Limit itself is allowed. In a list of two, Insert passes 2 and so accepts 0 to 2, while the
    // other methods pass 1 and accept 0 to 1. For an empty list they pass -1, which refuses every
    // index.
    if (Index < 0 || Index > Limit)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// The list holds its first operand in place and moves to a block of two on the second (TastOwnedNodes).
int TSQLExpressionItemWithList::Add(std::unique_ptr<TastNode> Node)
{
    const int Index = GetCount();
    FItems.Append(std::move(Node));
    return Index;
}

// Index may equal the count, which appends.
void TSQLExpressionItemWithList::Insert(int Index, std::unique_ptr<TastNode> Node)
{
    CheckIndex(Index, GetCount());
    FItems.insert(FItems.begin() + Index, std::move(Node));
}

// Removes the slot too, so the items after it move down by one; a loop that extracts while it
// counts upwards would skip items.
std::unique_ptr<TastNode> TSQLExpressionItemWithList::ExtractAt(int Index)
{
    CheckIndex(Index, GetCount() - 1);
    std::unique_ptr<TastNode> Node = std::move(FItems[static_cast<std::size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return Node;
}

// Leaves the slot in place, empty, so no other item moves and the count stays. The caller is
// expected to fill it with SetItem or remove it with ExtractAt, as the routines over conditions
// do.
std::unique_ptr<TastNode> TSQLExpressionItemWithList::TakeAt(int Index)
{
    CheckIndex(Index, GetCount() - 1);
    return std::move(FItems[static_cast<std::size_t>(Index)]);
}

// Frees the item that stood there, unless TakeAt emptied the slot before. A null Node is accepted
// and leaves an empty slot.
void TSQLExpressionItemWithList::SetItem(int Index, std::unique_ptr<TastNode> Node)
{
    CheckIndex(Index, GetCount() - 1);
    FItems[static_cast<std::size_t>(Index)] = std::move(Node);
}

void TSQLExpressionItemWithList::Clear()
{
    FItems.clear();
}

// The list keeps the node; the result is null for an empty slot.
TastNode *TSQLExpressionItemWithList::GetItem(int Index) const
{
    CheckIndex(Index, GetCount() - 1);
    return FItems[static_cast<std::size_t>(Index)].get();
}

void TSQLExpressionItemWithList::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    const auto *Src = dynamic_cast<const TSQLExpressionItemWithList *>(Source);
    if (!Src || Src == this)
        return;
    // The copies are collected apart and moved in at the end, so the old items are still in place
    // if cloning one raises. Empty slots are copied as empty slots, which keeps the positions.
    TastOwnedNodes<TastNode> Copies;
    Copies.reserve(Src->FItems.size());
    for (const auto &Item : Src->FItems)
        Copies.push_back(Item ? astClone(*Item, Context()) : nullptr);
    FItems = std::move(Copies);
}

std::unique_ptr<TastNodeBase> TSQLExpressionItemWithList::ExtractChild(TastNodeBase *Child)
{
    for (auto It = FItems.begin(); It != FItems.end(); ++It)
        if (It->get() == Child) {
            // Released before the erase, which then destroys only an empty pointer and not the
            // node handed to the caller. The erase invalidates It, so the loop has to end here.
            std::unique_ptr<TastNodeBase> Taken(It->release());
            FItems.erase(It);
            return Taken;
        }
    return inherited::ExtractChild(Child);
}

void TSQLExpressionItemWithList::GetChildren(TastNodeList &List) const
{
    astAppendChildrenWithItems(*this, List, FItems, true);
}

void TSQLExpressionItemWithList::ReplaceSubSelects(TastSubSelectLoader *Loader,
                                                   const TastProxyClass &ProxyClass)
{
    inherited::ReplaceSubSelects(Loader, ProxyClass);
    if (!ProxyClass.SubSelectClass)
        return;
    // Only the items themselves are looked at, not what lies below them. The statement leaves its
    // slot, CreateProxy takes it over, and the proxy goes into the same slot, so the order of the
    // list does not change.
    for (auto &Item : FItems) {
        if (!Item || !Item->ClassType().InheritsFrom(*ProxyClass.SubSelectClass))
            continue;
        std::unique_ptr<TastNodeBase> Statement(Item.release());
        Item = ProxyClass.CreateProxy(Context(), Loader, this, std::move(Statement));
    }
}

void TSQLExpressionItemWithList::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    for (std::size_t I = 0; I < FItems.size(); ++I) {
        if (I > 0) {
            Builder->WriteSymbol(QStringLiteral(","));
            Builder->Space(3);
        }
        // Only the first item can get these brackets: items a and b are written as "(a)", a comma,
        // and b.
        const bool brackets = I == 0 && BracketFirstItem;
        if (brackets)
            Builder->WriteSymbol(QStringLiteral("("));
        BuildChildSQL(FItems[I].get(), Builder, Format, false);
        if (brackets)
            Builder->WriteSymbol(QStringLiteral(")"));
    }
}

// Null has two meanings here: the slot is empty, or its node is no expression. A wrong index
// raises in GetItem.
TSQLExpressionItem *TSQLExpressionItemWithExpressionList::GetExpression(int Index) const
{
    TastNode *Item = GetItem(Index);
    return IsNodeOf<TSQLExpressionItem>(Item) ? static_cast<TSQLExpressionItem *>(Item) : nullptr;
}

std::unique_ptr<TSQLExpressionItem> TSQLExpressionItemWithExpressionList::ExtractExpressionAt(int Index)
{
    std::unique_ptr<TastNode> Node = ExtractAt(Index);
    if (Node && !dynamic_cast<TSQLExpressionItem *>(Node.get()))
        throw EConvertError(QStringLiteral("Item %1 is not an expression").arg(Index));
    return std::unique_ptr<TSQLExpressionItem>(static_cast<TSQLExpressionItem *>(Node.release()));
}

namespace {
// An empty slot passes, so null may come out of the methods that rely on this check.
void CheckIsExpression(const TastNode *Node, int Index)
{
    if (Node && !dynamic_cast<const TSQLExpressionItem *>(Node))
        throw EConvertError(QStringLiteral("Item %1 is not an expression").arg(Index));
}
} // namespace

std::vector<std::unique_ptr<TSQLExpressionItem>> TSQLExpressionItemWithExpressionList::ExtractExpressions()
{
    // All items are checked before the first one leaves the list, so a raise here leaves the list
    // whole. The plain casts below rely on this check.
    for (int I = 0; I < GetCount(); ++I)
        CheckIsExpression(GetItem(I), I);
    TastOwnedNodes<TastNode> Items = ExtractAll();
    std::vector<std::unique_ptr<TSQLExpressionItem>> Expressions;
    Expressions.reserve(Items.size());
    for (std::unique_ptr<TastNode> &Item : Items)
        Expressions.emplace_back(static_cast<TSQLExpressionItem *>(Item.release()));
    return Expressions;
}

std::unique_ptr<TSQLExpressionItem> TSQLExpressionItemWithExpressionList::TakeExpressionAt(int Index)
{
    // Checked while the list still owns the node: if this raises, the item is still in its slot.
    CheckIsExpression(GetItem(Index), Index);
    return std::unique_ptr<TSQLExpressionItem>(static_cast<TSQLExpressionItem *>(TakeAt(Index).release()));
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionLogicalCollection::AddItemsFrom(TSQLExpressionLogicalCollection *Other, bool Negate)
{
    // A list added to itself would take its own items out and put them back, so nothing is done.
    if (!Other || Other == this)
        return;
    if (Extender() && Other->Extender())
        Extender()->Assign(Other->Extender());
    // Other is left empty and its items are added after those already here. With Negate each goes
    // under a NOT of its own: "a And b" added to an empty OR gives "Not a Or Not b". The change
    // from AND to OR is the caller's part, who makes this list of the other kind.
    for (std::unique_ptr<TastNode> &Item : Other->ExtractAll()) {
        if (Negate) {
            auto Not = std::make_unique<TSQLExpressionNot>(Context());
            auto *Expr = dynamic_cast<TSQLExpressionItem *>(Item.get());
            if (Expr) {
                // The slot gives up the node before the NOT takes it, so it never has two owners.
                Item.release();
                Not->Operand.reset(std::unique_ptr<TSQLExpressionItem>(Expr));
            }
            Add(std::move(Not));
        } else {
            Add(std::move(Item));
        }
    }
}

// The list keeps all its items; each removes the subject from itself. With subject x, "x > 5 And x
// < 9" is left with the criteria "> 5" and "< 9". Slots without an expression are passed over.
void TSQLExpressionLogicalCollection::RemoveSubject(TSQLExpressionItem *Expression)
{
    for (int I = 0; I < GetCount(); ++I)
        if (auto *Item = GetExpression(I))
            Item->RemoveSubject(Expression);
}

void TSQLExpressionLogicalCollection::RestoreSubject(TSQLExpressionItem *Expression)
{
    for (int I = 0; I < GetCount(); ++I)
        if (auto *Item = GetExpression(I))
            Item->RestoreSubject(Expression);
}

std::unique_ptr<TSQLExpressionItem>
TSQLExpressionLogicalCollection::SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                                TSQLExpressionItem *&Subject)
{
    // Set before the early return, so the caller gets null and not an old value when the list is
    // empty.
    Subject = nullptr;
    if (GetCount() == 0)
        return Self;
    // Only the first item is split, and its result goes back into slot 0 without moving the
    // others: a plain "a" before "And b" gives "a = True And b" with Subject a.
    std::unique_ptr<TSQLExpressionItem> First = TakeExpressionAt(0);
    // The object is read from First before the argument is moved out of it, as C++17 orders a
    // call, so the node can own itself through Self during its own method.
    if (First)
        First = First->SplitCondition(std::move(First), Subject);
    SetItem(0, std::move(First));
    return Self;
}

// The plain form joins the items as they stand and adds no brackets of its own; only
// BuildConditionSQL looks at what an item needs.
void TSQLExpressionAnd::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    for (int I = 0; I < GetCount(); ++I) {
        if (I > 0) {
            Builder->Space(1);
            Builder->WriteKeyword(QStringLiteral("And"));
            Builder->Space(1);
        }
        BuildChildSQL(GetItem(I), Builder, Format, false);
    }
}

void TSQLExpressionAnd::BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                          TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                                          bool InParentheses)
{
    // A single item at the top is written as if it were the whole condition. Depth stays 0, so an
    // OR held by it still gets its topmost line breaks.
    if (Depth == 0 && GetCount() == 1) {
        BuildItemCondition(GetItem(0), Builder, Format, ConditionFormat, 0, false);
        return;
    }
    // The line break replaces the space after the keyword: at every depth for nlAllLogical, only
    // in the outermost list for nlTopmostLogical.
    const TSQLBuilderConditionFormatNL NL = ConditionFormat->NewLineAfter();
    for (int I = 0; I < GetCount(); ++I) {
        TastNode *Item = GetItem(I);
        if (I > 0) {
            Builder->Space(1);
            Builder->WriteKeyword(QStringLiteral("And"));
            if (NL == nlAllLogical || (NL == nlTopmostLogical && Depth == 0))
                Builder->NewLine();
            else
                Builder->Space(1);
        }
        // A bracket node writes its own pair, so it must not get an automatic one as well.
        const bool Bracket = IsBracketNode(Item);
        const bool Needs = (Builder->ParenthesizeSingleCriterion() || IsLogicalCollection(Item)) && !Bracket;
        // An OR of several operands inside an AND changes meaning without its brackets, so it gets
        // them even inside an enclosing bracket; so does an operator that binds looser than AND.
        const auto *Or =
            IsNodeOf<TSQLExpressionOr>(Item) ? static_cast<const TSQLExpressionOr *>(Item) : nullptr;
        // In "a And (b Or c)" the OR has two items and gets its pair; an OR of one item writes
        // just that item and needs none. An operator looser than AND matters only when there is
        // another item beside it, hence the count.
        const bool Always =
            !Bracket && ((Or && Or->GetCount() > 1) || (GetCount() > 1 && ItemBindsLooserThanAnd(Item)));
        BuildConditionItem(Item, Needs, Always, Builder, Format, ConditionFormat, Depth, InParentheses);
    }
}

void TSQLExpressionOr::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    for (int I = 0; I < GetCount(); ++I) {
        if (I > 0) {
            Builder->Space(0);
            Builder->WriteKeyword(QStringLiteral("Or"));
            Builder->Space(0);
        }
        BuildChildSQL(GetItem(I), Builder, Format, false);
    }
}

void TSQLExpressionOr::BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                         TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                                         bool InParentheses)
{
    if (GetCount() == 0)
        return;
    // An OR of one item is transparent at any depth: the item gets the Depth and InParentheses of
    // the OR itself, not one level more.
    if (GetCount() == 1) {
        BuildItemCondition(GetItem(0), Builder, Format, ConditionFormat, Depth, InParentheses);
        return;
    }
    const TSQLBuilderConditionFormatNL NL = ConditionFormat->NewLineAfter();
    for (int I = 0; I < GetCount(); ++I) {
        TastNode *Item = GetItem(I);
        if (I > 0) {
            Builder->Space(1);
            Builder->WriteKeyword(QStringLiteral("Or"));
            // Under nlTopmostOr only the OR breaks lines; the AND above ignores that setting.
            if (NL == nlAllLogical || ((NL == nlTopmostOr || NL == nlTopmostLogical) && Depth == 0))
                Builder->NewLine();
            else
                Builder->Space(1);
        }
        const bool Collection = IsLogicalCollection(Item);
        // These brackets are a matter of style, as AND binds tighter than OR, so Always is false
        // below. With ParenthesizeANDGroups "a And b Or c" is written "(a And b) Or c"; with
        // ParenthesizeSingleCriterion it is the c that gets a pair.
        const bool Needs = ((Builder->ParenthesizeANDGroups() && Collection) ||
                            (Builder->ParenthesizeSingleCriterion() && !Collection)) &&
                           !IsBracketNode(Item);
        BuildConditionItem(Item, Needs, false, Builder, Format, ConditionFormat, Depth, InParentheses);
    }
}

// ---------------------------------------------------------------------------------------------------

namespace {
// Node when it is an operand-carrying expression with an operand: the next link of an operand chain.
const TSQLExpressionExpressionItem *ChainLink(const TSQLExpressionItem *Node)
{
    if (!IsNodeOf<TSQLExpressionExpressionItem>(Node))
        return nullptr;
    const auto *Link = static_cast<const TSQLExpressionExpressionItem *>(Node);
    return Link->Operand ? Link : nullptr;
}
} // namespace

// Freed by its members alone, a long chain would need a nested destructor call for every link and
// could exhaust the stack. Only the Operand side is taken apart here; a right side is freed as an
// ordinary member.
TSQLExpressionExpressionItem::~TSQLExpressionExpressionItem()
{
    // Each link is freed after its operand was taken from it, so none frees the rest of the chain.
    std::unique_ptr<TSQLExpressionItem> Next = Operand.release();
    // The right side is evaluated first: the operand leaves its link, and only then does the
    // assignment free that link, which now has nothing below it.
    while (ChainLink(Next.get()))
        Next = static_cast<TSQLExpressionExpressionItem *>(Next.get())->Operand.release();
}

void TSQLExpressionExpressionItem::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TSQLExpressionExpressionItem *>(Source);
    const TSQLExpressionItem *Below = Src && Src != this ? Src->Operand.get() : nullptr;
    // The ordinary copy does when no chain lies below. It is also taken by the clones made in the
    // loop further down: their operand is marked as left out, so they copy one link and do not
    // start the walk again.
    if (!ChainLink(Below) || LeftOutChild() == Below) {
        inherited::Assign(Source);
        return;
    }
    // The links below are copied one by one without their operands and joined from the bottom up;
    // everything is copied before this node lets go of its own children.
    QVarLengthArray<const TSQLExpressionExpressionItem *, 16> Links;
    for (const TSQLExpressionExpressionItem *Link = ChainLink(Below); Link; Link = ChainLink(Link->Operand))
        Links.push_back(Link);
    // Copying "a + b + c + d" from its last operator, Links holds the node of "a + b + c" and then
    // that of "a + b". Copy starts as a, the innermost operand, and grows to "a + b" and "a + b +
    // c" in the loop.
    std::unique_ptr<TSQLExpressionItem> Copy = CloneExpression(Links.back()->Operand, Context());
    for (auto It = Links.rbegin(); It != Links.rend(); ++It) {
        std::unique_ptr<TSQLExpressionExpressionItem> Link;
        {
            // The mark must end with this block: it holds for the clone of this one link, whose
            // operand is joined on afterwards.
            TLeaveOutChild LeaveOut((*It)->Operand);
            Link = astClone(**It, Context());
        }
        Link->Operand.reset(std::move(Copy));
        Copy = std::move(Link);
    }
    {
        // The rest of this node is copied with the operand left out, since the chain already
        // copied takes that place right after.
        TLeaveOutChild LeaveOut(Below);
        inherited::Assign(Source);
    }
    Operand.reset(std::move(Copy));
}

// Writes the operand without recursing along the chain. It walks down the links that begin with
// their own operand, writes the innermost expression, then adds what each link writes after its
// operand on the way back up. For "a + b + c" the outer node finds one link, "a + b": a is
// written, then the "+ b" of the link, and the caller adds "+ c".
void TSQLExpressionExpressionItem::BuildOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Short chains, the usual ones, need no allocation.
    QVarLengthArray<TSQLExpressionExpressionItem *, 16> Links;
    TSQLExpressionItem *Innermost = Operand;
    while (IsNodeOf<TSQLExpressionExpressionItem>(Innermost)) {
        auto *Link = static_cast<TSQLExpressionExpressionItem *>(Innermost);
        // A dialect extender writes its node its own way; that node is written by its BuildSQL.
        if (!Link->WritesOperandFirst() || Link->Extender())
            break;
        Links.push_back(Link);
        Innermost = Link->Operand;
    }
    // The number of links begun and not yet ended. Each of them must get its EndNode, on the
    // normal way out as well as on the way through the handler.
    qsizetype Open = 0;
    try {
        // When a link is refused, neither it nor anything below it is begun, and the innermost
        // expression is not written. The links already open are still finished and ended.
        for (; Open < Links.size(); ++Open)
            if (!vqBeginNode(Builder, Links[Open]))
                break;
        if (Open == Links.size())
            BuildChildSQL(Innermost, Builder, Format, false);
        while (Open > 0) {
            TSQLExpressionExpressionItem *Link = Links[Open - 1];
            Link->BuildAfterOperandSQL(Builder, Format);
            // Counted down before EndNode: if EndNode raises, the handler must not end this link a
            // second time. If BuildAfterOperandSQL raises, the link still counts as open and the
            // handler ends it.
            --Open;
            Builder->EndNode(Link);
        }
    } catch (...) {
        while (Open > 0)
            Builder->EndNode(Links[--Open]);
        throw;
    }
}

void TSQLExpressionExpressionItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
}

// Finds the node whose text comes first: a for "a + b + c", and the node itself when it does not
// begin with its operand. The loop stops on the same conditions as BuildOperandSQL, and the two
// have to stay in step.
const TSQLExpressionItem *TSQLExpressionExpressionItem::FirstWritten() const
{
    const TSQLExpressionItem *Node = this;
    while (IsNodeOf<TSQLExpressionExpressionItem>(Node)) {
        const auto *Link = static_cast<const TSQLExpressionExpressionItem *>(Node);
        if (!Link->WritesOperandFirst() || Link->Extender() || !Link->Operand)
            break;
        Node = Link->Operand;
    }
    return Node;
}

// Brackets are a condition exactly when what they hold is one; empty brackets are not.
bool TSQLExpressionBrackets::IsCondition() const
{
    return Operand && Operand->IsCondition();
}

void TSQLExpressionBrackets::RemoveSubject(TSQLExpressionItem *Expression)
{
    if (Operand)
        Operand->RemoveSubject(Expression);
}

void TSQLExpressionBrackets::RestoreSubject(TSQLExpressionItem *Expression)
{
    if (Operand)
        Operand->RestoreSubject(Expression);
}

std::unique_ptr<TSQLExpressionItem>
TSQLExpressionBrackets::SplitCondition(std::unique_ptr<TSQLExpressionItem> Self, TSQLExpressionItem *&Subject)
{
    Subject = nullptr;
    if (Operand) {
        // The operand is handed over whole, and what comes back, perhaps another node, goes inside
        // the same brackets: "(x)" becomes "(x = True)" with Subject x.
        std::unique_ptr<TSQLExpressionItem> Inner = Operand.release();
        Operand.reset(Inner->SplitCondition(std::move(Inner), Subject));
    }
    return Self;
}

void TSQLExpressionBrackets::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteSymbol(QStringLiteral("("));
    BuildOperandSQL(Builder, Format);
    Builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionBrackets::BuildConditionSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                               TSQLBuilderConditionFormat *ConditionFormat, int Depth,
                                               bool InParentheses)
{
    // This pair is written whatever encloses it. The operand is then told that it stands in
    // parentheses, so a list in it adds no second pair around items that merely need one.
    Q_UNUSED(InParentheses);
    Builder->WriteSymbol(QStringLiteral("("));
    const int Width = ConditionFormat->IndentNestedConditions();
    if (Width > 0)
        Builder->Indent(Width);
    try {
        if (Operand)
            Operand->BuildConditionSQL(Builder, Format, ConditionFormat, Depth + 1, true);
    } catch (...) {
        if (Width > 0)
            Builder->Unindent();
        throw;
    }
    // Taken back before the closing bracket, which so belongs to the outer indent again.
    if (Width > 0)
        Builder->Unindent();
    Builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionNot::RemoveSubject(TSQLExpressionItem *Expression)
{
    if (Operand)
        Operand->RemoveSubject(Expression);
}

void TSQLExpressionNot::RestoreSubject(TSQLExpressionItem *Expression)
{
    if (Operand)
        Operand->RestoreSubject(Expression);
}

std::unique_ptr<TSQLExpressionItem>
TSQLExpressionNot::SplitCondition(std::unique_ptr<TSQLExpressionItem> Self, TSQLExpressionItem *&Subject)
{
    Subject = nullptr;
    // A NOT without operand is returned as it is, with Subject null.
    if (!Operand)
        return Self;
    // Kept to find out what the split did with the operand. It is only compared, not followed,
    // since the split may have freed that node.
    TSQLExpressionItem *Old = Operand.get();
    std::unique_ptr<TSQLExpressionItem> Inner = Operand.release();
    Operand.reset(Inner->SplitCondition(std::move(Inner), Subject));
    // The operand was split in place, as a comparison or a list is, so the NOT still says what it
    // said and stays.
    if (Operand.get() == Old)
        return Self;
    auto *Comparison = dynamic_cast<TSQLExpressionOperatorBinary *>(Operand.get());
    // Only a comparison that the split has just put around the operand may be turned round. For
    // "Not Not x" the inner NOT gives "x = False", whose left side is x and not the inner NOT, so
    // the outer NOT stays.
    if (!Comparison || Comparison->OperatorText() != QLatin1String("=") || Comparison->Operand.get() != Old)
        return Self;
    auto *Constant = dynamic_cast<TSQLExpressionConstant *>(Comparison->Right.get());
    if (!Constant || Constant->GetCount() != 1)
        return Self;
    auto *Keyword = dynamic_cast<TastTokenKeyword *>(Constant->GetItem(0));
    // The spelling is compared exactly: it is the one TSQLExpressionItem::SplitCondition writes.
    if (!Keyword || Keyword->Text() != QLatin1String("True"))
        return Self;
    // "Not x" has become a NOT over "x = True" and now turns into "x = False". Subject still
    // points to x inside the comparison.
    Keyword->SetText(QStringLiteral("False"));
    // Taken out before Self goes, or the comparison would be freed with the NOT. No member may be
    // used once Self is gone.
    std::unique_ptr<TSQLExpressionItem> Result = Operand.release();
    return Result; // Self (this NOT) is freed here
}

void TSQLExpressionNot::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(QStringLiteral("Not"));
    Builder->Space(4);
    BuildOperandSQL(Builder, Format);
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionOperation::RemoveSubject(TSQLExpressionItem *Expression)
{
    // Compared by the text both are written as, not by address, so a separate copy of the subject
    // is found too. The operation stays behind without its left side.
    if (Operand && SameExpressionSQL(Operand, Expression))
        Operand.reset();
}

void TSQLExpressionOperation::RestoreSubject(TSQLExpressionItem *Expression)
{
    // Fills only a missing operand, and with a clone, so each criterion of a list gets its own
    // copy and the caller keeps Expression.
    if (!Operand && Expression)
        Operand.reset(CloneExpression(Expression, Context()));
}

std::unique_ptr<TSQLExpressionItem>
TSQLExpressionOperation::SplitCondition(std::unique_ptr<TSQLExpressionItem> Self,
                                        TSQLExpressionItem *&Subject)
{
    // An operation already has a subject and a criterion: "x > 5" stays as it is and Subject is x,
    // or null when the operand was removed.
    Subject = Operand.get();
    return Self;
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TSQLOperator> TSQLOperator::CreateWithText(TastContextBase *Context, QString Text)
{
    auto Node = std::make_unique<TSQLOperator>(Context);
    Node->Text = std::move(Text);
    return Node;
}

void TSQLOperator::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLOperator *>(Source))
        Text = Src->Text;
}

// Other must be of the same class, which CompareSyntaxTrees checks before it calls this. Letter
// case does not count: "like" and "LIKE" are the same operator.
bool TSQLOperator::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLOperator &>(Other);
    return inherited::SameValues(Other) && Text.compare(O.Text, Qt::CaseInsensitive) == 0;
}

void TSQLOperator::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Builder->WriteSymbol(Text);
}

// Without an operator node the text is empty, so the tests for "=" fail without a null check at
// the caller.
QString TSQLExpressionOperator::OperatorText() const
{
    return Operator ? Operator->Text : QString();
}

void TSQLExpressionOperatorPrefix::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Operator) {
        Builder->Space(3);
        Operator->BuildSQL(Builder, Format);
        // An operator that the dialect's scanner reads as the start of a name when a letter or a digit
        // follows ("~a" is one identifier in some) is kept apart from its operand.
        TastContextBase *Ctx = Context();
        const QString &Text = Operator->Text;
        // Both a letter and a digit are tried, as a dialect may accept only one of them after the
        // operator. If neither makes a name, nothing is put between operator and operand; without
        // a syntax provider the question cannot be asked.
        if (Ctx && Ctx->HasSyntaxProvider() && !Text.isEmpty() &&
            (Ctx->IsValidIdentifier(Text + u'a') || Ctx->IsValidIdentifier(Text + u'0')))
            Builder->Space(-1);
    }
    BuildOperandSQL(Builder, Format);
}

void TSQLExpressionOperatorPrefixWithSpace::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Here the operator is set apart from its operand in every dialect, so no identifier test is
    // needed.
    if (Operator) {
        Builder->Space(3);
        Operator->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    BuildOperandSQL(Builder, Format);
}

void TSQLExpressionOperatorPostfix::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    BuildAfterOperandSQL(Builder, Format);
}

// Kept apart from DoBuildSQL so that BuildOperandSQL of a node further up can write this link's
// end by itself, after the shared innermost operand.
void TSQLExpressionOperatorPostfix::BuildAfterOperandSQL(TSQLBuilder *Builder,
                                                         TSQLBuilderSelectFormat *Format)
{
    BuildChildSQL(Operator, Builder, Format, false);
}

void TSQLExpressionOperatorPostfixWithSpace::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    BuildChildSQL(Operator, Builder, Format, false);
}

// Takes ownership of all three parts; Left becomes the Operand, the side along which chains are
// walked.
std::unique_ptr<TSQLExpressionOperatorBinary> TSQLExpressionOperatorBinary::CreateWithOperands(
    TastContextBase *Context, std::unique_ptr<TSQLExpressionItem> Left,
    std::unique_ptr<TSQLOperator> Operator, std::unique_ptr<TSQLExpressionItem> Right)
{
    auto Node =
        CreateWithOperator<TSQLExpressionOperatorBinary>(Context, std::move(Left), std::move(Operator));
    Node->Right.reset(std::move(Right));
    return Node;
}

std::unique_ptr<TSQLExpressionOperatorBinary> TSQLExpressionOperatorBinary::CreateWithOperands(
    TastContextBase *Context, std::unique_ptr<TSQLExpressionItem> Left, const QString &OperatorText,
    std::unique_ptr<TSQLExpressionItem> Right)
{
    return CreateWithOperands(Context, std::move(Left), TSQLOperator::CreateWithText(Context, OperatorText),
                              std::move(Right));
}

bool TSQLExpressionOperatorBinary::IsCondition() const
{
    // The dialect decides which operators compare. SimplifyBooleanComparisons relies on this for
    // the left side: where "=" is a comparison operator, "(x = 1) = TRUE" is reduced, while "x =
    // TRUE" on a plain column stays.
    return Operator && NodeDialect(Context()).IsComparisonOperator(Operator->Text);
}

void TSQLExpressionOperatorBinary::RestoreSubject(TSQLExpressionItem *Expression)
{
    inherited::RestoreSubject(Expression);
    // The right side may hold operations that lack their operand too, and they get their own
    // copies.
    if (Right)
        Right->RestoreSubject(Expression);
}

void TSQLExpressionOperatorBinary::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    BuildAfterOperandSQL(Builder, Format);
}

// Used for the outermost operator by DoBuildSQL and for the links below it by BuildOperandSQL, so
// both ways give the same text. The right side is written through an ordinary nested call: the
// depth of calls grows with nesting on the right, not with the length of the chain.
void TSQLExpressionOperatorBinary::BuildAfterOperandSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->Space(3);
    BuildChildSQL(Operator, Builder, Format, false);
    Builder->Space(2);
    BuildChildSQL(Right, Builder, Format, false);
}
