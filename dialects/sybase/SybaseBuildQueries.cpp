// Tree building for the statement, dotted names, the outer-join comparisons and the FROM clause of the
// Sybase grammar. FOR and OPTION clauses and table hints go into the Sybase extenders, join hints into
// the join kind: all are written back.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/sybase/SybaseGrammar.h"
#include "dialects/sybase/SybaseNodes.h"
#include "dialects/sybase/SybaseTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLError.h"

namespace {

constexpr int kListSpace = kTokenListSpace;
constexpr auto &Kw = ListKeyword;
constexpr auto &Sym = ListSymbol;
constexpr auto &Sp = ListSpace;

// ", " between the parts of a clause.
void Comma(TastNodeWithList &List)
{
    Sym(List, ",");
    Sp(List);
}

// The clauses the Sybase extenders hold cannot be written back without them, so the parse is refused
// rather than the clause dropped.
template <class Extender> Extender &ExtenderOf(TastNode &Node, const char *Clause)
{
    auto *extender = NodeCast<Extender>(Node.Extender());
    if (!extender)
        throw EvqSQLError::CreateFromText(
            QStringLiteral("%1 needs the Sybase syntax provider").arg(QLatin1String(Clause)),
            QLatin1String(Clause));
    return *extender;
}

} // namespace

// Replays the decisions recorded for select-statement in the grammar's order: an optional part
// gives 1 when present and 0 when absent, a loop gives 1 before each further item and 0 at its
// end, and Skip passes tokens that need no node. Each read must match the production in
// SybaseGrammar::DefineStatement; one read too many or too few shifts every later one. ExtenderOf
// raises when a FOR or OPTION clause is present and the statement has no Sybase extender.
std::unique_ptr<TSQLSelectStatement> SybaseTreeBuilder::SelectStatement()
{
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    if (R.Decision() == 1) {
        R.Enter(GS.WithClause);
        auto with = std::make_unique<TSQLWithClause>(C);
        R.Skip();
        auto item = [this, &with] {
            R.Enter(GS.CommonTableExpression);
            auto cte = std::make_unique<TSQLWithClauseItem>(C);
            cte->Name.reset(Name());
            // Passes AS and the opening bracket; the Skip after the subquery passes the closing
            // one.
            R.Skip(2);
            cte->Statement.reset(Subquery());
            R.Skip();
            R.Leave(GS.CommonTableExpression);
            with->Add(std::move(cte));
        };
        item();
        while (R.Decision() == 1) {
            R.Skip();
            item();
        }
        R.Leave(GS.WithClause);
        statement->With.reset(std::move(with));
    }
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> clause = ForClause();
        ExtenderOf<TSybaseSelectStatementExtender>(*statement, "FOR").ForClause.reset(std::move(clause));
    }
    if (R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> clause = OptionClause();
        ExtenderOf<TSybaseSelectStatementExtender>(*statement, "OPTION")
            .OptionClause.reset(std::move(clause));
    }
    // A closing semicolon is passed and leaves nothing in the tree.
    if (R.Decision() == 1)
        R.Skip();
    return statement;
}

// Builds the clause as a flat list of keywords, spaces and commas. FOR XML AUTO, ELEMENTS replays
// as 1 (XML), 1 (AUTO), 0 (no XMLDATA), 1 (ELEMENTS), 0 (no BINARY BASE64). The three options have
// a fixed order, so each has its own decision, read even when the option is absent.
std::unique_ptr<TastNodeWithList> SybaseTreeBuilder::ForClause()
{
    static const char *const modes[] = {"Raw", "Auto", "Explicit"};
    R.Enter(GS.ForClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip();
    Kw(*list, "For");
    Sp(*list);
    if (R.Decision() == 0) {
        R.Skip();
        Kw(*list, "Browse");
    } else {
        R.Skip();
        Kw(*list, "Xml");
        Sp(*list);
        // The decision is the index into modes, so that array must keep the order RAW, AUTO,
        // EXPLICIT of the for-clause rule. The decision comes before the word's token, which the
        // next Skip passes.
        Kw(*list, modes[R.Decision()]);
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip(2);
            Comma(*list);
            Kw(*list, "XmlData");
        }
        if (R.Decision() == 1) {
            R.Skip(2);
            Comma(*list);
            Kw(*list, "Elements");
        }
        if (R.Decision() == 1) {
            R.Skip(3);
            Comma(*list);
            Kw(*list, "Binary");
            Sp(*list);
            Kw(*list, "Base64");
        }
    }
    R.Leave(GS.ForClause);
    return list;
}

std::unique_ptr<TastNodeWithList> SybaseTreeBuilder::OptionClause()
{
    R.Enter(GS.OptionClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    // Passes OPTION and the opening bracket together; the grammar requires at least one hint after
    // them.
    R.Skip(2);
    Kw(*list, "Option");
    Sp(*list);
    Sym(*list, "(");
    QueryHint(*list);
    while (R.Decision() == 1) {
        R.Skip();
        Comma(*list);
        QueryHint(*list);
    }
    R.Skip();
    Sym(*list, ")");
    R.Leave(GS.OptionClause);
    return list;
}

void SybaseTreeBuilder::QueryHint(TastNodeWithList &List)
{
    // Each alternative's words; a null second word is the integer that follows the first.
    struct THint
    {
        const char *First;
        const char *Second;
    };
    // The index is the alternative number of the query-hint rule, so a hint added or moved there
    // must be added or moved here too. Hash and Merge also have a null second word, but theirs is
    // a keyword picked by a further decision, not an integer.
    static const THint hints[] = {{"Hash", nullptr},  {"Order", "Group"},    {"Concat", "Union"},
                                  {"Merge", nullptr}, {"Loop", "Join"},      {"Fast", nullptr},
                                  {"Force", "Order"}, {"MaxDop", nullptr},   {"Robust", "Plan"},
                                  {"Keep", "Plan"},   {"KeepFixed", "Plan"}, {"Expand", "Views"}};
    static const char *const hashWords[] = {"Group", "Union", "Join"};
    static const char *const mergeWords[] = {"Union", "Join"};
    R.Enter(GS.QueryHint);
    const int hint = R.Decision();
    Kw(List, hints[hint].First);
    Sp(List);
    if (hint == 0 || hint == 3) {
        R.Skip();
        // HASH UNION gives decision 1 and MERGE UNION gives decision 0, as MERGE has no GROUP
        // form; hence the two separate word arrays.
        Kw(List, (hint == 0 ? hashWords : mergeWords)[R.Decision()]);
        R.Skip();
    } else if (hint == 5 || hint == 7) {
        R.Skip();
        // TokenText takes the integer's own token, so no Skip follows it, unlike in the other two
        // branches.
        List.AddNumber(R.TokenText(), false, kListSpace);
    } else {
        Kw(List, hints[hint].Second);
        R.Skip(2);
    }
    R.Leave(GS.QueryHint);
}

// Collects the hint words first and builds the list afterwards, so that commas stand only between
// hints that were written. The result starts with With even where the source had the brackets
// alone: (NoLock, , RowLock) becomes With (NoLock, RowLock). Returns null when no hint is left, so
// callers must test the result.
std::unique_ptr<TastNodeWithList> SybaseTreeBuilder::TableHints()
{
    static const char *const words[] = {"FastFirstRow",  "HoldLock",     "NoLock",          "PagLock",
                                        "ReadCommitted", "ReadPast",     "ReadUncommitted", "RepeatableRead",
                                        "RowLock",       "Serializable", "TabLock",         "TabLockX",
                                        "UpdLock",       "XLock"};
    R.Enter(GS.TableHints);
    if (R.Decision() == 1)
        R.Skip();
    R.Skip();
    // Empty hints ("With ()", "(NoLock, , RowLock)") say nothing and are left out.
    QStringList written;
    auto hint = [&] {
        R.Enter(GS.TableHint);
        if (R.Decision() == 1) {
            // The outer decision tells an empty hint (0) from a word (1); this second one is the
            // word's index, so words must keep the keyword order of the table-hint rule.
            written << StaticText(words[R.Decision()]);
            R.Skip();
        }
        R.Leave(GS.TableHint);
    };
    hint();
    while (R.Decision() == 1) {
        R.Skip();
        hint();
    }
    R.Skip();
    R.Leave(GS.TableHints);
    if (written.isEmpty())
        return nullptr;
    auto list = std::make_unique<TastNodeWithList>(C);
    Kw(*list, "With");
    Sp(*list);
    Sym(*list, "(");
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (i > 0)
            Comma(*list);
        list->AddKeyword(written[i], false, kListSpace);
    }
    Sym(*list, ")");
    return list;
}

// Adds the first query, then each further one with the operator that stands before it. The
// operator and ALL are therefore stored on the right-hand member, and the first member is given
// neither.
void SybaseTreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    static const char *const operators[] = {"Union", "Except", "Intersect"};
    Group.Add(QueryPrimary());
    while (R.Decision() == 1) {
        const int op = R.Decision();
        R.Skip();
        // Only UNION has an optional ALL in the grammar. The test of op must come first: for
        // EXCEPT or INTERSECT no such decision is recorded, and reading one would consume an event
        // of the next query.
        const bool all = op == 0 && R.Decision() == 1;
        if (all)
            R.Skip();
        std::unique_ptr<TSQLSubQueryExpression> member = QueryPrimary();
        member->UnionOperator = StaticText(operators[op]);
        member->All = all;
        Group.Add(std::move(member));
    }
}

// Reads one qualifier part and the dot after it. An empty part, as in db..t, is kept as an
// identifier with an empty name so that the parts around it hold their positions. Each part goes
// in at index 0, so a name is stored last part first: a.b.c becomes c, b, a.
void SybaseTreeBuilder::NamePart(TSQLQualifiedName &Target)
{
    if (R.Decision() == 0)
        Target.Insert(0, Name());
    else
        Target.Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
    R.Skip();
}

// The grammar nests the optional levels, so all their decisions come before the first part, and
// the recursion unwinds to read the parts from left to right. For the qualifiers of a.b.c with
// Levels 3, the decisions 1, 1, 0 come first, then a, then b. At Levels 0 no decision is read,
// because the innermost level has no optional part inside it.
void SybaseTreeBuilder::QualifierParts(TSQLQualifiedName &Target, int Levels)
{
    if (Levels > 0 && R.Decision() == 1) {
        QualifierParts(Target, Levels - 1);
        NamePart(Target);
    }
}

// Reads a name that begins with a dot: the empty first part, then up to two more parts. The second
// optional part is nested in the first, so its decision exists only when the first was taken. For
// .a.t the calls leave an empty part and then a, to which the caller adds t.
void SybaseTreeBuilder::LeadingEmptyParts(TSQLQualifiedName &Target)
{
    R.Skip();
    Target.Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
    if (R.Decision() == 1) {
        NamePart(Target);
        if (R.Decision() == 1)
            NamePart(Target);
    }
}

namespace {

// The events of an object name of one plain part up to its token: the name's first form, no qualifier
// level and the part's plain decision (the part's rule is inline). Made once.
struct TPlainObjectRuns
{
    uint32_t Start[3];
};

const TPlainObjectRuns &PlainObjectRuns()
{
    static const TPlainObjectRuns runs = [] {
        const uint32_t d0 = TvqReplay::DecisionWord(0);
        return TPlainObjectRuns{{d0, d0, d0}};
    }();
    return runs;
}

} // namespace

std::unique_ptr<TSQLDatabaseObject> SybaseTreeBuilder::ObjectName()
{
    // A name of one plain part, the commonest: one run to its token.
    const TPlainObjectRuns &runs = PlainObjectRuns();
    // The run is taken only when all three decisions match; otherwise nothing is consumed and the
    // general path below reads the same decisions from the start. A bracketed name such as [t]
    // gives 0, 0, 1 and so goes that way.
    if (R.TakeWords(runs.Start)) {
        auto name = std::make_unique<TSQLDatabaseObject>(C);
        name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
        return name;
    }
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    if (R.Decision() == 0)
        QualifierParts(*name, 3);
    else
        LeadingEmptyParts(*name);
    name->Insert(0, Name());
    return name;
}

namespace {

// The events of a column of a plain qualifier and a name (a.b), the commonest qualified column: up to
// the qualifier's token, the column's first form, its table level taken, no deeper level and the
// name's plain decision; after the dot, the column's name alternative and the name's plain decision. Made
// once.
struct TQualifiedColumnRuns
{
    uint32_t Qualifier[4];
    uint32_t Last[2];
};

const TQualifiedColumnRuns &QualifiedColumnRuns()
{
    static const TQualifiedColumnRuns runs = [] {
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
        return TQualifiedColumnRuns{{d0, d1, d0, d0}, {d0, d0}};
    }();
    return runs;
}

} // namespace

// Builds a column with the column itself at index 0 and its table and further qualifiers behind
// it. The common form a.b is read in two runs, and other forms go through the general path, which
// gives the same order of parts.
std::unique_ptr<TSQLObjectColumn> SybaseTreeBuilder::ColumnReference()
{
    const TQualifiedColumnRuns &runs = QualifiedColumnRuns();
    if (R.TakeWords(runs.Qualifier)) {
        auto name = std::make_unique<TSQLObjectColumn>(C);
        name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
        R.Skip();
        if (R.TakeWords(runs.Last)) {
            name->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
        } else {
            // The qualifier and its dot are already consumed here, and only the column part is
            // read in full, as for a.[b] or a.IDENTITYCOL.
            ColumnPart(*name);
        }
        return name;
    }
    auto name = std::make_unique<TSQLObjectColumn>(C);
    // A column that starts with a dot must have a table name, so that form records no decision for
    // it and the flag stays true. Only the first form asks whether a table part is there.
    bool table = true;
    if (R.Decision() == 0) {
        table = R.Decision() == 1;
        if (table)
            QualifierParts(*name, 3);
    } else {
        LeadingEmptyParts(*name);
    }
    if (table) {
        name->Insert(0, Name());
        R.Skip();
    }
    ColumnPart(*name);
    return name;
}

// Puts the last part at index 0, in front of the qualifiers already read. IDENTITYCOL and
// ROWGUIDCOL go in as keywords, not as identifiers.
void SybaseTreeBuilder::ColumnPart(TSQLObjectColumn &Column)
{
    switch (R.Decision()) {
    case 0:
        Column.Insert(0, Name());
        break;
    case 1:
        R.Skip();
        Column.InsertKeyword(0, QStringLiteral("IdentityCol"));
        break;
    default:
        R.Skip();
        Column.InsertKeyword(0, QStringLiteral("RowGUIDCol"));
        break;
    }
}

std::unique_ptr<TSQLOperator> SybaseTreeBuilder::ComparisonOperator()
{
    std::unique_ptr<TSQLOperator> op;
    switch (R.Decision()) {
    case 0:
        // The decision only tells which operator matched; its value is dropped because the token's
        // text is used, but it must still be read to reach the token.
        R.Decision();
        op = TSQLOperator::CreateWithText(C, R.TokenText());
        break;
    case 1:
        // The outer-join operator is two tokens, stored as one text, so a space written between
        // them is not kept.
        R.Skip(2);
        op = TSQLOperator::CreateWithText(C, QStringLiteral("*="));
        break;
    default:
        R.Skip(2);
        op = TSQLOperator::CreateWithText(C, QStringLiteral("=*"));
        break;
    }
    return op;
}

// Decision is the alternative of table-reference that the caller has already read. Bracketed
// groups and plain table functions (0 and 1) go to the shared builder; this method builds a named
// object (2) and a function after @@ (3).
std::unique_ptr<TSQLFromSource> SybaseTreeBuilder::TableReferenceForm(int Decision)
{
    if (Decision < 2)
        return UNIVERSALTreeBuilder::TableReferenceForm(Decision);
    std::unique_ptr<TSQLFromSource> source;
    if (Decision == 2) {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(ObjectName());
        source = std::move(object);
    } else {
        R.Skip();
        auto function = std::make_unique<TSQLFromSystemFunction>(C);
        function->Name.reset(ObjectName());
        R.Skip();
        function->Arguments.reset(ArgumentList());
        R.Skip();
        source = std::move(function);
    }
    if (R.Decision() == 1)
        source->Alias.reset(Correlation());
    // Only a named object can carry hints in the grammar, so the form is tested before the
    // decision is read; for a function there is no such decision.
    if (Decision == 2 && R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> hints = TableHints();
        // Hints that were all empty give null, and then the extender is not asked for, so such a
        // table raises no error even without one.
        if (hints)
            ExtenderOf<TSybaseFromObjectExtender>(*source, "WITH").Hints.reset(std::move(hints));
    }
    return source;
}

// Reads one further member of a FROM list and returns its source with the join kind set on it;
// after a comma no kind is set here. JOIN without ON is case 1, while JOIN with ON reaches the
// default case and becomes an inner join.
std::unique_ptr<TSQLFromSource> SybaseTreeBuilder::JoinPart()
{
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        source = TableReference();
        break;
    case 1:
        // Kept as a join: written back as a comma it would read as a cross product.
        R.Skip();
        source = TableReference();
        source->JoinKind.reset(std::make_unique<TSybaseJoinKindWithoutOn>(C));
        break;
    case 2:
        R.Skip(2);
        source = TableReference();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        break;
    default: {
        // The join type stands before the table in the text, so it is read first and held here
        // until the source exists.
        std::unique_ptr<TSQLJoinKind> kind;
        if (R.Decision() == 0) {
            kind = WrittenJoinKind(R, C);
            if (R.Decision() == 1)
                ReadJoinHint(R, GS.JoinHint, *kind);
        } else {
            kind = std::make_unique<TSQLJoinKindInner>(C);
        }
        R.Skip();
        // Joins may stand between the table and its ON, as in a JOIN b JOIN c ON x ON y, where c
        // takes x and b takes y. The callback reads those inner joins through this same method.
        // Kind and condition are then set on the source that WithNestedJoins returns.
        source = WithNestedJoins(R, C, TableReference(), [this] { return JoinPart(); });
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(SearchCondition());
        break;
    }
    }
    return source;
}
