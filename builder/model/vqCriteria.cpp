// Criteria cells of the column grid: the criteria parser, loading WHERE and HAVING into rows and
// building them back.
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>

namespace {

// Number text as the grid takes it: a floating-point number with "." as decimal separator.
bool IsDecimalNumber(const QString &Text)
{
    bool Ok = false;
    Text.toDouble(&Ok);
    return Ok;
}

// The text with "'" around it, or the quoted text read back when it already has them, so a quote
// inside is always doubled exactly once.
QString RequoteValue(const QString &Text)
{
    const bool Quoted = Text.size() > 1 && Text.startsWith(u'\'') && Text.endsWith(u'\'');
    return SQLQuote(Quoted ? SQLUnquote(Text) : Text);
}

bool IsCollection(TSQLExpressionItem *E)
{
    return NodeCast<TSQLExpressionLogicalCollection>(E) != nullptr;
}

std::unique_ptr<TSQLExpressionItem> InBracketsIfCollection(std::unique_ptr<TSQLExpressionItem> E)
{
    if (!IsCollection(E.get()))
        return E;
    TastContextBase *Ctx = E->Context();
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(Ctx, std::move(E));
}

// Takes the operand out of a chain of brackets (the brackets freed).
std::unique_ptr<TSQLExpressionItem> WithoutBrackets(std::unique_ptr<TSQLExpressionItem> E)
{
    TSQLExpressionItem *Inner = DetachFromBrackets(E.get());
    if (Inner == E.get())
        return E;
    return std::unique_ptr<TSQLExpressionItem>(Inner);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Cells

namespace {
template <class TCells> auto FirstCellFrom(TCells &Cells, int Column)
{
    return std::lower_bound(Cells.begin(), Cells.end(), Column,
                            [](const auto &Cell, int At) { return Cell.Column < At; });
}
} // namespace

TSQLExpressionItem *TvqSelectItem::GetCriterion(int Index) const
{
    const auto Cell = FirstCellFrom(FCriteria, Index);
    return Cell != FCriteria.end() && Cell->Column == Index ? Cell->Condition.get() : nullptr;
}

std::unique_ptr<TSQLExpressionItem> &TvqSelectItem::CriterionCell(int Column)
{
    auto Cell = FirstCellFrom(FCriteria, Column);
    if (Cell == FCriteria.end() || Cell->Column != Column)
        Cell = FCriteria.insert(Cell, TCriterionCell{Column, nullptr});
    return Cell->Condition;
}

QString TvqSelectItem::GetCriterionText(int Index) const
{
    TSQLExpressionItem *C = GetCriterion(Index);
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    return C && Ctx ? C->GetSQL(Ctx->DefaultSQLBuilder()) : QString();
}

void TvqSelectItem::CompactCriteria()
{
    std::erase_if(FCriteria, [](const TCriterionCell &Cell) { return !Cell.Condition; });
}

void TvqSelectItem::SetCriterion(int Index, std::unique_ptr<TSQLExpressionItem> Node)
{
    if (Index < 0)
        return;
    if (!Node) {
        if (const auto Cell = FirstCellFrom(FCriteria, Index);
            Cell != FCriteria.end() && Cell->Column == Index)
            FCriteria.erase(Cell);
        return;
    }
    CriterionCell(Index) = std::move(Node);
}

void TvqSelectItem::AddCriterion(int Index, std::unique_ptr<TSQLExpressionItem> Node)
{
    if (!Node || Index < 0)
        return;
    if (TSQLExpressionItem *E = ExpressionItem())
        Node->RemoveSubject(E);
    std::unique_ptr<TSQLExpressionItem> &Cell = CriterionCell(Index);
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Cell) {
        FSelectList->LoadSubQueries(Node.get());
        Cell = std::move(Node);
    } else if (auto *And = NodeCast<TSQLExpressionAnd>(Cell.get())) {
        if (auto *NodeAnd = NodeCast<TSQLExpressionAnd>(Node.get())) {
            for (std::unique_ptr<TSQLExpressionItem> &Item : NodeAnd->ExtractExpressions()) {
                FSelectList->LoadSubQueries(Item.get());
                And->AddExpression(std::move(Item));
            }
        } else {
            FSelectList->LoadSubQueries(Node.get());
            And->AddExpression(InBracketsIfCollection(std::move(Node)));
        }
    } else {
        FSelectList->LoadSubQueries(Node.get());
        auto NewAnd = std::make_unique<TSQLExpressionAnd>(Ctx);
        NewAnd->AddExpression(InBracketsIfCollection(std::move(Cell)));
        NewAnd->AddExpression(InBracketsIfCollection(std::move(Node)));
        Cell = std::move(NewAnd);
    }
}

// ---------------------------------------------------------------------------------------------------
// The criteria parser

std::unique_ptr<TSQLExpressionItem> TvqSelectItem::MakeStringComparison(const QString &Operator,
                                                                        const QString &Value) const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    std::unique_ptr<TSQLExpressionItem> C;
    try {
        C = Ctx->ParseSearchCondition(Operator + u' ' + Value, false, false);
    } catch (const Exception &) {
    }
    if (C)
        return WithoutBrackets(NormalizeCondition(std::move(C)));
    auto Constant = std::make_unique<TSQLExpressionConstant>(Ctx);
    Constant->AddString(Value);
    return TSQLExpressionOperatorBinary::CreateWithOperands(Ctx, nullptr, Operator, std::move(Constant));
}

std::unique_ptr<TSQLExpressionItem> TvqSelectItem::MakeValueCriterion(const QString &Text) const
{
    // A quoted Like pattern is read back and quoted again, so a quote inside it stays doubled.
    if (Text.contains(u'%'))
        return MakeStringComparison(QStringLiteral("Like"), RequoteValue(Text));
    return MakeStringComparison(QStringLiteral("="), RequoteValue(Text));
}

std::unique_ptr<TSQLExpressionItem> TvqSelectItem::MakeNumberCriterion(const QString &Text) const
{
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    auto Constant = std::make_unique<TSQLExpressionConstant>(Ctx);
    Constant->AddNumber(Text);
    return TSQLExpressionOperatorBinary::CreateWithOperands(Ctx, nullptr, QStringLiteral("="),
                                                            std::move(Constant));
}

std::unique_ptr<TSQLExpressionItem> TvqSelectItem::MakeLikeCriterion(const QString &Text) const
{
    return MakeStringComparison(QStringLiteral("Like"), RequoteValue(Text.mid(4).trimmed()));
}

std::unique_ptr<TSQLExpressionItem> TvqSelectItem::MakeOperatorCriterion(const QString &Operator,
                                                                         const QString &Text) const
{
    return MakeStringComparison(Operator, RequoteValue(Text.mid(Operator.size()).trimmed()));
}

void TvqSelectItem::SetCriterionText(int Index, const QString &Text)
{
    if (FSelectList->GridRefreshing())
        return;
    TvqBaseSQLContext *Ctx = FSelectList->Context();
    if (!Ctx || !Ctx->SyntaxProvider())
        throw Exception(QStringLiteral("Syntax provider is not specified"));
    TvqBaseSyntaxProvider *Provider = Ctx->SyntaxProvider();
    QString T = Text.trimmed();
    std::unique_ptr<TSQLExpressionItem> C;
    if (T.isEmpty()) {
        SetCriterion(Index, nullptr);
    } else if (IsDecimalNumber(T)) {
        SetCriterion(Index, MakeNumberCriterion(T));
    } else {
        if (Ctx->IsValidIdentifier(T)) {
            // A field name of one of the block's sources compares with that column, any other name
            // with the name as string.
            std::unique_ptr<TSQLExpressionItem> Name = Ctx->ParseExpression(T);
            FSelectList->BindNode(Name.get());
            auto *Column = NodeCast<TSQLExpressionColumn>(Name.get());
            if (Column && Column->Column && Column->Column->Source())
                C = TSQLExpressionOperatorBinary::CreateWithOperands(Ctx, nullptr, QStringLiteral("="),
                                                                     std::move(Name));
            else
                C = MakeValueCriterion(Text);
        } else {
            static const QStringList IsNull = {QStringLiteral("Null"), QStringLiteral("=Null"),
                                               QStringLiteral("= Null")};
            static const QStringList NotNull = {QStringLiteral("Not Null"), QStringLiteral("<>Null"),
                                                QStringLiteral("<> Null"), QStringLiteral("!=Null"),
                                                QStringLiteral("!= Null")};
            if (IsNull.contains(T, Qt::CaseInsensitive))
                T = QStringLiteral("Is Null");
            else if (NotNull.contains(T, Qt::CaseInsensitive))
                T = QStringLiteral("Is Not Null");
            TSQLExpressionItem *Own = ExpressionItem();
            try {
                C = Ctx->ParseSearchCondition(T, false, Own && Own->IsCondition());
            } catch (const Exception &) {
            }
            if (C) {
                C = WithoutBrackets(NormalizeCondition(std::move(C)));
            } else {
                // A plain value ('a%', a + 1) is no condition of its own; it is compared below.
                try {
                    C = Ctx->ParseExpression(T);
                } catch (const Exception &) {
                }
            }
            if (C) {
                auto *Binary = NodeCast<TSQLExpressionOperatorBinary>(C.get());
                const bool Whole = Binary && Binary->Operand;
                if (!C->IsCondition() || Whole) {
                    // A whole condition keeps its brackets, or "a = x > 5" would read back otherwise.
                    if (C->IsCondition())
                        C = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(
                            Ctx, std::move(C));
                    C = TSQLExpressionOperatorBinary::CreateWithOperands(Ctx, nullptr, QStringLiteral("="),
                                                                         std::move(C));
                }
            } else if (T.size() > 4 && T.at(4) == u' ' && WideStartsText(QStringLiteral("Like"), T)) {
                C = MakeLikeCriterion(T);
            } else {
                QStringList Operators;
                Provider->GetComparisonOperators(Operators);
                for (qsizetype I = Operators.size() - 1; I >= 0 && !C; --I)
                    if (!Operators[I].isEmpty() && WideStartsText(Operators[I], T))
                        C = MakeOperatorCriterion(Operators[I], T);
                if (!C)
                    C = MakeValueCriterion(Text);
            }
        }
        if (C) {
            FSelectList->BindNode(C.get());
            if (TSQLExpressionItem *E = ExpressionItem())
                C->RemoveSubject(E);
            FSelectList->LoadSubQueries(C.get());
            SetCriterion(Index, std::move(C));
        }
    }
    CompactCriteria();
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// WHERE and HAVING

int TvqSelectList::GetCriteriaColumnCountFor(int Types)
{
    int Count = 0;
    for (const auto &Row : FItems)
        if (Types & (1 << Row->ConditionType())) {
            Row->CompactCriteria();
            Count = std::max(Count, Row->GetCriteriaCount());
        }
    return Count;
}

QList<TvqSelectItem *> TvqSelectList::GetRowsWithCriterion(int Index, int Types) const
{
    QList<TvqSelectItem *> List;
    for (const auto &Row : FItems)
        if ((Types & (1 << Row->ConditionType())) && Row->GetCriterion(Index))
            List.append(Row.get());
    return List;
}

namespace {

// Marks the cell of a value that was used as a condition by itself (its cell reads "= True").
void *BareValueTag()
{
    static char Tag;
    return &Tag;
}

// Whether splitting E finds its subject in a value used as a condition by itself: the first operand of
// an AND or OR, down through brackets and NOT, is no condition ("(x Or y = 1)" splits into "x = True").
bool SplitsAtABareValue(TSQLExpressionItem *E)
{
    while (E) {
        if (auto *List = NodeCast<TSQLExpressionLogicalCollection>(E))
            E = List->GetCount() > 0 ? NodeCast<TSQLExpressionItem>(List->GetItem(0)) : nullptr;
        else if (auto *Not = NodeCast<TSQLExpressionNot>(E))
            E = Not->Operand.get();
        else if (auto *Brackets = NodeCast<TSQLExpressionBrackets>(E))
            E = Brackets->Operand.get();
        else
            return !E->IsCondition();
    }
    return false;
}

// Puts Subject into the first place where RestoreSubject would put a copy of it (Subject is then null);
// True when there was one.
bool PlaceSubject(TSQLExpressionItem *Node, std::unique_ptr<TSQLExpressionItem> &Subject)
{
    if (!Node || !Subject)
        return false;
    if (auto *List = NodeCast<TSQLExpressionLogicalCollection>(Node)) {
        for (int I = 0; I < List->GetCount(); ++I)
            if (PlaceSubject(List->GetExpression(I), Subject))
                return true;
        return false;
    }
    if (NodeCast<TSQLExpressionBrackets>(Node) || NodeCast<TSQLExpressionNot>(Node))
        return PlaceSubject(static_cast<TSQLExpressionExpressionItem *>(Node)->Operand.get(), Subject);
    auto *Operation = NodeCast<TSQLExpressionOperation>(Node);
    if (!Operation)
        return false;
    if (!Operation->Operand) {
        Operation->Operand.reset(std::move(Subject));
        return true;
    }
    auto *Binary = NodeCast<TSQLExpressionOperatorBinary>(Node);
    return Binary && PlaceSubject(Binary->Right.get(), Subject);
}

// Takes Subject out of Criterion, where SplitCondition left it: the left operand of the operation that
// the first operands of brackets, NOT and AND/OR lists lead to. Null when it is not found there.
std::unique_ptr<TSQLExpressionItem> TakeSubject(TSQLExpressionItem *Criterion, TSQLExpressionItem *Subject)
{
    for (TSQLExpressionItem *N = Criterion; N;) {
        if (auto *List = NodeCast<TSQLExpressionLogicalCollection>(N)) {
            N = List->GetCount() > 0 ? List->GetExpression(0) : nullptr;
            continue;
        }
        auto *Item = NodeCast<TSQLExpressionExpressionItem>(N);
        if (!Item)
            return nullptr;
        if (Item->Operand.get() == Subject)
            return Item->Operand.release();
        N = Item->Operand.get();
    }
    return nullptr;
}

} // namespace

void TvqSelectList::LoadCriteria(std::unique_ptr<TSQLExpressionItem> Condition, int ConditionType)
{
    if (!Condition)
        return;
    vqInUpdate(this, [&] {
        // Comparisons of a condition with TRUE or FALSE are simplified here as BuildCriteria simplifies
        // them: "(x = 1) = True" held as the row "(x = 1)" was written "(x = 1)", which loads as "x = 1".
        std::unique_ptr<TSQLExpressionItem> C =
            UnwrapAndNormalizeCondition(SimplifyBooleanComparisons(std::move(Condition)));
        TRowLookup Rows(*this);
        TReadList Read;
        if (auto *Or = NodeCast<TSQLExpressionOr>(C.get())) {
            int I = 0;
            for (std::unique_ptr<TSQLExpressionItem> &Item : Or->ExtractExpressions()) {
                LoadConjunction(Rows, Read, I++, std::move(Item), ConditionType);
                KeepRead(Read);
            }
        } else if (C) {
            LoadConjunction(Rows, Read, 0, std::move(C), ConditionType);
            KeepRead(Read);
        }
        KeepTrailingEmptyRow();
        Changed();
    });
}

void TvqSelectList::LoadConjunction(TRowLookup &Rows, TReadList &Read, int Index,
                                    std::unique_ptr<TSQLExpressionItem> Node, int Type)
{
    Node = WithoutBrackets(std::move(Node));
    // A bracketed AND inside the AND is read item by item too: held as a row of its own, it was
    // written without its brackets and read back otherwise, so the text moved on every load.
    if (auto *And = NodeCast<TSQLExpressionAnd>(Node.get())) {
        for (std::unique_ptr<TSQLExpressionItem> &Item : And->ExtractExpressions())
            LoadConjunction(Rows, Read, Index, std::move(Item), Type);
    } else {
        LoadCriterionPart(Rows, Read, Index, std::move(Node), Type);
    }
}

void TvqSelectList::LoadCriterionPart(TRowLookup &Rows, TReadList &Read, int Index,
                                      std::unique_ptr<TSQLExpressionItem> Node, int Type)
{
    Node = WithoutBrackets(std::move(Node));
    TSQLExpressionItem *Subject = nullptr;
    // A value used as a condition (WHERE x, WHERE 1, WHERE Not x) holds as it stands: "x = True" would
    // ask another thing where x is no boolean (1 = True is false in MS Access). Its cell says so.
    auto *Not = NodeCast<TSQLExpressionNot>(Node.get());
    TSQLExpressionItem *Negated = Not ? UnwrapBrackets(Not->Operand.get()) : nullptr;
    const bool Bare = !Node->IsCondition() || (Negated && !Negated->IsCondition());
    // A list that would split at such a value holds as a whole, a row of its own.
    const bool Whole =
        !Bare && NodeCast<TSQLExpressionLogicalCollection>(Node.get()) && SplitsAtABareValue(Node.get());
    std::unique_ptr<TSQLExpressionItem> Criterion =
        Bare || Whole ? Node->TSQLExpressionItem::SplitCondition(std::move(Node), Subject)
                      : Node->SplitCondition(std::move(Node), Subject);
    if (!Criterion)
        return;
    if (Bare)
        Criterion->SetTag(BareValueTag());
    // A condition without a left operand of its own ((a, b) Overlaps (c, d)) is a row of its own that
    // must hold, like any other condition that is no operation.
    if (!Subject)
        Criterion = Criterion->TSQLExpressionItem::SplitCondition(std::move(Criterion), Subject);
    const int Types = 1 | (1 << Type);
    // Of equal rows, the one the column's cells are written in the order read from: the row of the item
    // before, or the first after it.
    TvqSelectItem *Row =
        Subject
            ? Rows.SameAfter(Subject, Read.Rows.empty() ? nullptr : Read.Rows.back(),
                             [Types](TvqSelectItem *R) { return (Types & (1 << R->ConditionType())) != 0; })
            : nullptr;
    // A row that stands before the row found for a condition read before it in the column (or is that row,
    // when a row placed for the column follows it) would write the column in another order: the condition
    // gets a row of its own, which goes after those.
    if (Row) {
        const qsizetype At = Rows.At(Row);
        if (At < Read.LastFoundAt || (At == Read.LastFoundAt && Read.Placed.back()))
            Row = nullptr;
        else
            Read.LastFoundAt = At;
    }
    const bool Placed = !Row;
    if (Row) {
        if (Row->ConditionType() == 0)
            Row->FConditionType = static_cast<std::uint8_t>(Type);
    } else if (Subject) {
        // The new row is made of the subject itself: a copy, then compared by its text with the row to
        // take it out of the criterion, costs the whole subject twice, at every level of a nesting.
        std::unique_ptr<TSQLExpressionItem> Taken = TakeSubject(Criterion.get(), Subject);
        Row = PlaceExpression(Taken ? std::unique_ptr<TastNode>(std::move(Taken))
                                    : astClone(*Subject, Context()),
                              Type, &Rows.Filled);
        Rows.Add(Row);
    } else {
        return;
    }
    Read.Add(Row, Placed);
    Row->AddCriterion(Index, std::move(Criterion));
}

std::unique_ptr<TSQLExpressionItem> TvqSelectList::BuildCriteria(int Types)
{
    const int N = GetCriteriaColumnCountFor(Types);
    if (N == 0)
        return nullptr;
    // The rows of each criteria column in grid order, from one pass over the rows' cells: asking every
    // row for every column went over the whole grid once for each item of an OR chain.
    std::vector<std::vector<TvqSelectItem *>> RowsOfColumn(static_cast<size_t>(N));
    for (const auto &Row : FItems)
        if (Types & (1 << Row->ConditionType()))
            for (const TvqSelectItem::TCriterionCell &Cell : Row->FCriteria)
                if (Cell.Condition)
                    RowsOfColumn[static_cast<size_t>(Cell.Column)].push_back(Row.get());
    auto Or = std::make_unique<TSQLExpressionOr>(Context());
    for (int I = 0; I < N; ++I) {
        auto And = std::make_unique<TSQLExpressionAnd>(Context());
        for (TvqSelectItem *Row : RowsOfColumn[static_cast<size_t>(I)]) {
            std::unique_ptr<TSQLExpressionItem> Copy = astClone(*Row->GetCriterion(I), Context());
            if (NodeCast<TSQLExpressionOr>(Copy.get()))
                Copy = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(
                    Context(), std::move(Copy));
            // The row's expression goes into the first place the criterion left for it and is copied
            // into any other: a copy of it even where one place is all there is costs a subquery copied
            // again at every level of a nesting.
            std::unique_ptr<TSQLExpressionItem> Subject = Row->BuildExpression();
            TSQLExpressionItem *Source = Subject.get();
            PlaceSubject(Copy.get(), Subject);
            Copy->RestoreSubject(Source);
            auto Add = [&](std::unique_ptr<TSQLExpressionItem> Item) {
                if (Item->Tag() == BareValueTag()) {
                    auto *Taken = NodeCast<TSQLExpressionExpressionItem>(Item.get());
                    if (!Subject && Taken && Taken->Operand.get() == Source)
                        Item = Taken->Operand.release();
                    else
                        Item = astClone(*Source, Context());
                }
                And->AddExpression(std::move(Item));
            };
            if (auto *CopyAnd = NodeCast<TSQLExpressionAnd>(Copy.get())) {
                for (std::unique_ptr<TSQLExpressionItem> &Item : CopyAnd->ExtractExpressions())
                    Add(std::move(Item));
            } else {
                Add(std::move(Copy));
            }
        }
        if (And->GetCount() > 0)
            Or->AddExpression(std::move(And));
    }
    return SimplifyBooleanComparisons(std::move(Or));
}
