/*
 * Turns the DB2-only clauses back into SQL text. Each clause's DoBuildSQL writes its own keywords
 * and passes the same builder and format on to its child nodes. The extenders' BuildNodeSQL works
 * around a node of the shared tree instead: the statement and FROM-object extenders append to its
 * text, the derived-table extender puts text before it, and the table-function extender takes over
 * the writing of a TSQLFromFunction altogether. Extender fields that are empty add neither text
 * nor spacing.
 */
#include "dialects/db2/DB2Nodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlFrom.h"

using namespace Qt::StringLiterals;

// No field is listed here because the columns after Of are the items of the TastNodeWithList base.
AST_DEFINE_CLASS(TDB2SQLForUpdateClause)
AST_DEFINE_CLASS(TDB2SQLForReadOnlyClause)
AST_DEFINE_CLASS(TDB2SQLForFetchOnlyClause)
AST_DEFINE_CLASS(TDB2SQLOptimizeForClause, AST_FIELD(RowCount))
AST_DEFINE_CLASS(TDB2SQLIsolationClause, AST_FIELD(IsolationLevel), AST_FIELD(LockKind))
AST_DEFINE_CLASS(TDB2SQLSelectStatementExtender, AST_FIELD(AccessClause), AST_FIELD(OptimizeFor),
                 AST_FIELD(Isolation))
AST_DEFINE_CLASS(TDB2SQLFromObjectExtender, AST_FIELD(TableSample))
AST_DEFINE_CLASS(TDB2SQLFromQueryExtender, AST_FIELD(LateralKeyword), AST_FIELD(ContinueHandler))
AST_DEFINE_CLASS(TDB2SQLFromFunctionExtender)

namespace {

// Puts a space between words but none before the first or after the last, so callers must add the
// outer spacing themselves.
void Keywords(TSQLBuilder *Builder, std::initializer_list<const char *> Words)
{
    bool first = true;
    for (const char *w : Words) {
        if (!first)
            Builder->Space(3);
        Builder->WriteKeyword(StaticText(w));
        first = false;
    }
}

} // namespace

void TDB2SQLForUpdateClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Keywords(Builder, {"For", "Update"});
    // An empty list means no column was named; stopping here keeps a dangling Of out of the text.
    // With columns a and b the result is "For Update Of a, b".
    if (GetCount() == 0)
        return;
    Builder->Space(3);
    Builder->WriteKeyword(u"Of"_s);
    Builder->Space(3);
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0) {
            Builder->WriteSymbol(u","_s);
            Builder->Space(3);
        }
        GetItem(i)->BuildSQL(Builder, Format);
    }
}

void TDB2SQLForReadOnlyClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *)
{
    Keywords(Builder, {"For", "Read", "Only"});
}

void TDB2SQLForFetchOnlyClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *)
{
    Keywords(Builder, {"For", "Fetch", "Only"});
}

void TDB2SQLOptimizeForClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Keywords(Builder, {"Optimize", "For"});
    Builder->Space(3);
    if (RowCount) {
        RowCount->BuildSQL(Builder, Format);
        Builder->Space(3);
        // Compares the token's text, not a number: "1" gives "Optimize For 1 Row", "10" gives
        // "Optimize For 10 Rows".
        Builder->WriteKeyword(RowCount->Text() == u"1" ? u"Row"_s : u"Rows"_s);
    } else {
        Builder->WriteKeyword(u"Rows"_s);
    }
}

void TDB2SQLIsolationClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->WriteKeyword(u"With"_s);
    Builder->Space(3);
    if (IsolationLevel)
        IsolationLevel->BuildSQL(Builder, Format);
    // The lock part is optional: level RS with lock kind Share gives "With RS Use And Keep Share
    // Locks", without it just "With RS".
    if (LockKind) {
        Builder->Space(3);
        Keywords(Builder, {"Use", "And", "Keep"});
        Builder->Space(3);
        LockKind->BuildSQL(Builder, Format);
        Builder->Space(3);
        Builder->WriteKeyword(u"Locks"_s);
    }
}

void TDB2SQLSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                  TSQLBuilderSelectFormat *Format)
{
    TastExtender::BuildNodeSQL(Node, Builder, Format);
    // The array order is the order in the SQL text. The casts bring the differently typed fields
    // to one pointer type, which the braced list needs.
    for (TastNode *clause : {AccessClause.get(), static_cast<TastNode *>(OptimizeFor.get()),
                             static_cast<TastNode *>(Isolation.get())}) {
        if (!clause)
            continue;
        // The separator goes before each clause that exists, so none trails after the last one.
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        clause->BuildSQL(Builder, Format);
    }
}

void TDB2SQLFromObjectExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                             TSQLBuilderSelectFormat *Format)
{
    TastExtender::BuildNodeSQL(Node, Builder, Format);
    if (TableSample) {
        Builder->Space(3);
        TableSample->BuildSQL(Builder, Format);
    }
}

void TDB2SQLFromQueryExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                            TSQLBuilderSelectFormat *Format)
{
    // Both prefixes must be written before the base call, and the keyword before the handler; each
    // brings its own trailing space.
    if (LateralKeyword) {
        LateralKeyword->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    if (ContinueHandler) {
        ContinueHandler->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    TastExtender::BuildNodeSQL(Node, Builder, Format);
}

void TDB2SQLFromFunctionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                               TSQLBuilderSelectFormat *Format)
{
    // A node of another type falls back to the default writing. For a table function the base is
    // not called, since source and alias are written here and would otherwise appear twice.
    auto *function = NodeCast<TSQLFromFunction>(Node);
    if (!function) {
        TastExtender::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    function->BuildSourceSQL(Builder, Format);
    function->BuildAliasSQL(Builder, Format);
}
