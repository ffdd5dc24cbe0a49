/*
 * Parses Oracle statements through a context tied to the Oracle provider and checks the trees that
 * come out. Corpus files cover tree shape and regenerated text, while the single tests look at
 * clause settings, cloning, error positions and the removal of a source. Oracle clauses hang on
 * extender objects attached to the ordinary nodes, so the helpers reach them by casting the
 * extender of a statement or of its first select block. One test drives the parser by hand to
 * measure how many readings it keeps alive.
 */
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/oracle/ORACLENodes.h"
#include "dialects/oracle/ORACLEParser.h"
#include "dialects/oracle/ORACLEScanner.h"
#include "dialects/oracle/ORACLETokens.h"
#include "dialects/oracle/vqOracleSynProvider.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqOracleSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(ORACLETrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("oracle_trees.txt"), f.Context);
}

TEST(ORACLETrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("oracle_regen.txt"), f.Context);
}

namespace {

std::unique_ptr<TSQLSelectStatement> Parse(Fixture &F, const char *Sql)
{
    return F.Context.ParseSelectStatement(QString::fromUtf8(Sql));
}

// The cast gives null for any other extender type, so call this only for a block read through the
// Oracle provider. The reference points into Statement and is valid only as long as that lives.
ToraSQLSubQueryExtender &BlockExtender(TSQLSelectStatement &Statement)
{
    return *dynamic_cast<ToraSQLSubQueryExtender *>(Statement.GetFirstSelectExpression()->Extender());
}

ToraSQLSelectStatementExtender &StatementExtender(TSQLSelectStatement &Statement)
{
    return *dynamic_cast<ToraSQLSelectStatementExtender *>(Statement.Extender());
}

} // namespace

TEST(ORACLETrees, ClauseSettingsAsWritten)
{
    Fixture f;
    auto forUpdate = Parse(f, "SELECT a FROM t FOR UPDATE OF a, t.b WAIT 10");
    // The statement owns the clause, so forUpdate has to stay alive while this pointer is used.
    ToraSQLForUpdateClause *clause = StatementExtender(*forUpdate).ForUpdateClause.get();
    ASSERT_TRUE(clause);
    EXPECT_EQ(clause->GetCount(), 2);
    // WAIT with a number gives mode 2 and fills WaitTime; NOWAIT, tried below, gives mode 1.
    EXPECT_EQ(clause->WaitMode, 2);
    EXPECT_EQ(clause->WaitTime, 10);
    // The parsed statement is a temporary that lives to the end of the whole expression, long
    // enough to read one number. A reference kept for later lines would dangle.
    EXPECT_EQ(StatementExtender(*Parse(f, "SELECT a FROM t FOR UPDATE NOWAIT")).ForUpdateClause->WaitMode, 1);

    auto restricted = Parse(f, "SELECT a FROM t WITH CHECK OPTION");
    // CHECK OPTION is kind 1 and READ ONLY kind 0. Constraint stays null when the text names none.
    EXPECT_EQ(StatementExtender(*restricted).RestrictionClause->Kind, 1);
    EXPECT_FALSE(StatementExtender(*restricted).RestrictionClause->Constraint);
    EXPECT_EQ(StatementExtender(*Parse(f, "SELECT a FROM t WITH READ ONLY")).RestrictionClause->Kind, 0);

    auto hierarchy = Parse(f, "SELECT a FROM t CONNECT BY NOCYCLE PRIOR a = b");
    ToraSQLHierarchicalQueryClause *h = BlockExtender(*hierarchy).HierarchicalClause.get();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->NoCycle);
    // CONNECT BY may stand without START WITH, so code that uses StartCondition has to expect
    // null.
    EXPECT_FALSE(h->StartCondition);
    EXPECT_EQ(&h->ClassType(), &ToraSQLHierarchicalQueryClause::StaticClass());

    auto sample = Parse(f, "SELECT * FROM t SAMPLE BLOCK (1.5) SEED (7)");
    auto *source = sample->GetFirstSelectExpression()->From->GetItem(0);
    auto *fromExtender = dynamic_cast<ToraSQLFromSourceExtender *>(source->Extender());
    ASSERT_TRUE(fromExtender && fromExtender->SampleClause);
    EXPECT_TRUE(fromExtender->SampleClause->Block);
    // Percentage and seed are kept as the text that was written, so 1.5 is neither rounded nor
    // reformatted.
    EXPECT_EQ(fromExtender->SampleClause->Percentage, QStringLiteral("1.5"));
    EXPECT_EQ(fromExtender->SampleClause->Seed, QStringLiteral("7"));

    auto model = Parse(f, "SELECT * FROM t MODEL IGNORE NAV UNIQUE SINGLE REFERENCE RETURN UPDATED ROWS "
                          "DIMENSION BY (d) MEASURES (m) RULES UPSERT ALL SEQUENTIAL ORDER ITERATE (10) "
                          "(UPDATE m[1] = 0)");
    ToraSQLModelClause *m = BlockExtender(*model).ModelClause.get();
    ASSERT_TRUE(m && m->CellReferenceOptions && m->ReturnRowsClause && m->MainModel);
    EXPECT_EQ(m->CellReferenceOptions->Navigation, 1);
    EXPECT_EQ(m->CellReferenceOptions->Uniqueness, 2);
    EXPECT_EQ(m->ReturnRowsClause->Rows, 1);
    auto *rules = dynamic_cast<ToraSQLModelRulesClause *>(m->MainModel->RulesClause.get());
    ASSERT_TRUE(rules);
    // The clause and its rules each carry a mode: UPSERT ALL gives 3 for the clause, while the
    // single rule written with UPDATE keeps its own 1.
    EXPECT_EQ(rules->RuleMode, 3);
    EXPECT_EQ(rules->EvaluationOrder, 2);
    EXPECT_EQ(rules->IterationCount->Text(), QStringLiteral("10"));
    EXPECT_EQ(dynamic_cast<ToraSQLModelRuleItem *>(rules->GetItem(0))->RuleMode, 1);
}

TEST(ORACLETrees, CopiesKeepTheOracleClauses)
{
    Fixture f;
    auto statement =
        Parse(f, "SELECT a FROM t PARTITION (p) SAMPLE (3) CONNECT BY NOCYCLE PRIOR a = b "
                 "MODEL DIMENSION BY (d) MEASURES (m) RULES UPSERT (m[1] = 0) FOR UPDATE WAIT 3");
    // The text of the original is the yardstick for the clone: a clause that cloning forgets is
    // missing from the copy's text.
    const QString text = statement->GetSQL(f.Context.DefaultSQLBuilder());
    std::unique_ptr<TSQLSelectStatement> copy = astClone(*statement, &f.Context);
    EXPECT_EQ(copy->GetSQL(f.Context.DefaultSQLBuilder()).toStdString(), text.toStdString());
}

TEST(ORACLETrees, AWaitBeyondThirtyTwoBitsIsAnErrorAtItsToken)
{
    Fixture f;
    try {
        // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. The reported
        // position counts characters from 0, and 32 is where the number begins.
        Parse(f, "SELECT a FROM t FOR UPDATE WAIT 2147483648");
        FAIL() << "no error";
    } catch (const EvqSQLError &e) {
        EXPECT_EQ(e.TokenPosition(), 32);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'2147483648' is not a valid integer value")))
            << e.Message().toStdString();
    }
}

TEST(ORACLETrees, RemovingASourceKeepsTheHierarchicalConditions)
{
    Fixture f;
    auto statement = Parse(f, "SELECT a FROM t, u CONNECT BY PRIOR t.a = u.b START WITH u.b IS NULL");
    TSQLSubQuerySelectExpression *block = statement->GetFirstSelectExpression();
    // Item 1 is u, as items count from 0. The hierarchical conditions mention u.b and still have
    // to survive the removal of u.
    block->RemoveSourceReferencesDeep(block->From->GetItem(1));
    const QString text = statement->GetSQL(f.Context.DefaultSQLBuilder());
    EXPECT_TRUE(text.contains(QStringLiteral("Connect By Prior t.a = u.b Start With u.b Is Null")))
        << text.toStdString();
}

TEST(ORACLETrees, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- + (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c) - t.c%1 - ").arg(j);
    }
    text += QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") / -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    ORACLEScanner scanner;
    scanner.ScanText(text);
    ASSERT_GT(scanner.TokenCount(), 4000);
    // The context is null because this test only recognises the text and builds no nodes from it.
    ORACLEParser parser(&scanner, nullptr);
    // The list is borrowed from a cache and has to be given back with Release. It starts with a
    // single path at token 0; Recognize carries the paths through the grammar, and Expect keeps
    // those that have reached the end token.
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(OracleGrammar().SelectStatement, *list);
    parser.Expect(*list, oracle::kEnd);
    EXPECT_GE(list->Count(), 1);
    TvqQBWayPointListsCache::Release(list);
    // Each open bracket keeps its bracketed and its row reading (62 paths at 40 levels): the count grows
    // with the depth, not with its powers.
    EXPECT_LE(parser.PeakListSize(), 100);
    RecordProperty("PeakLivePaths", parser.PeakListSize());
}

TEST(ORACLETrees, OnlyADifferenceTakesAnIntervalQualifier)
{
    Fixture f;
    // The qualifier needs a subtraction directly inside one pair of brackets: a second pair hides
    // it, and a sum does not count. DAY alone still fits after the expression, so the error falls
    // on TO.
    for (const char *sql : {"SELECT ((a - b)) DAY TO SECOND FROM t", "SELECT (a + b) DAY TO SECOND FROM t"}) {
        try {
            Parse(f, sql);
            ADD_FAILURE() << "no error: " << sql;
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toStdString(), "TO") << sql;
            // find returns the space before TO counted from 0. One step leads to the T and one
            // more turns the index into a position counted from 1: in the first text, 20 becomes
            // 22.
            EXPECT_EQ(e.Message().toStdString(), "Unexpected token \"TO\" at line 1, pos " +
                                                     std::to_string(std::string(sql).find(" TO ") + 2))
                << sql;
        }
    }
}

TEST(ORACLETrees, EveryAcceptedTextBuildsAndReadsBack)
{
    // The builders follow the recogniser on every text the grammar corpus accepts, and what they build
    // is written back stably.
    Fixture f;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("oracle_grammar.txt"))) {
        if (!e.Has(QStringLiteral("ok")))
            continue;
        const auto &[start, sql] = e.Fields.front();
        std::unique_ptr<TastNode> node;
        // A text that fails to parse is reported with its place in the corpus, and the loop goes
        // on with the next entry.
        try {
            node = ParseFrom(f.Context, start, sql);
        } catch (const std::exception &x) {
            ADD_FAILURE() << e.Where.toStdString() << ": " << x.what();
            continue;
        }
        ASSERT_TRUE(node) << e.Where.toStdString();
        // Writing out may change letter case and spacing, so the output is not compared with the
        // source. It is parsed and written once more, and that second text has to equal the first.
        const QString out = Regenerate(f.Context, node.get());
        std::unique_ptr<TastNode> again = ParseFrom(f.Context, start, out);
        EXPECT_EQ(Regenerate(f.Context, again.get()).toStdString(), out.toStdString())
            << e.Where.toStdString();
    }
}
