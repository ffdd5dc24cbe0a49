/*
 * Runs fragments of Access SQL through the dialect's grammar and checks which are accepted and
 * where a refused one stops. The first field of a corpus entry holds the text and picks the start
 * rule, the Jet version and how strict conditions are; its other fields give the expected outcome.
 * A text is scanned first, and a recognizer that builds no tree then reads it from the scanner. A
 * second test limits how many parse paths stay alive at once on a long statement.
 */
#include "dialects/access/ACCESSGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/access/ACCESSScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <gtest/gtest.h>

namespace {

// Recognition alone, with the Jet generation the grammar's version gate reads.
class JetRecognizer : public TvqGrammarParser, public ACCESSParserSettings
{
public:
    // The version is an inherited member, so it is set in the body and not in the initializer
    // list. It must be in place before recognition starts.
    JetRecognizer(TvqBaseScanner *Scanner, int Version)
        : TvqGrammarParser(AccessGrammar().G, Scanner, nullptr)
    {
        ServerVersionCode = Version;
    }
    // These overrides return null because only acceptance is tested, so no caller may expect a
    // node from this parser.
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

// Two pairs of fields share a rule: select3 differs from select only in the version, and criterion
// from condition only in strictness, both set by the caller. An unknown field gives an empty rule.
TvqRule StartOf(const QString &Field)
{
    const ACCESSGrammar &g = AccessGrammar();
    if (Field == u"select" || Field == u"select3")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.Subquery;
    if (Field == u"object")
        return g.DatabaseObjectName;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.Condition;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.SimpleIdentifier;
    return TvqRule{};
}

} // namespace

TEST(ACCESSGrammar, AcceptsAndRejectsTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("access_grammar.txt"))) {
        // Only the first field is parsed, so an entry must begin with its SQL text and put ok or
        // error after it.
        const auto &[field, sql] = e.Fields.front();
        ACCESSScanner scanner;
        scanner.ScanText(sql);
        JetRecognizer parser(&scanner, field == u"select3" ? 3 : 4);
        parser.StrictConditions = field != u"criterion";
        const RecognizeResult r = RecognizeWith(parser, scanner, StartOf(field));
        if (e.Has(QStringLiteral("ok"))) {
            EXPECT_TRUE(r.Accepted) << e.Where.toStdString() << " fails at " << r.ErrorAt.toStdString();
        } else {
            EXPECT_FALSE(r.Accepted) << e.Where.toStdString();
            // A refusal alone is not enough: the parser has to stop at the very place the entry
            // names.
            EXPECT_EQ(r.ErrorAt.toStdString(), e.Value(QStringLiteral("error")).toStdString())
                << e.Where.toStdString();
        }
    }
}

TEST(ACCESSGrammar, LongExpressionsKeepFewPaths)
{
    // The shared long statement in this dialect's operators: "~" and "%" do not exist, "&" joins strings.
    QString text = LongExpressionStatement();
    // Mod is a word where "%" was a sign, so it stays a separate token only if the shared text has
    // blanks around it.
    text.replace(QStringLiteral("~"), QStringLiteral("-"))
        .replace(QStringLiteral("||"), QStringLiteral("&"))
        .replace(QStringLiteral("%"), QStringLiteral("Mod"));
    ACCESSScanner scanner;
    scanner.ScanText(text);
    JetRecognizer parser(&scanner, 4);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, AccessGrammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    // Nesting adds no paths, and no reading leaves a sum early: what may follow an expression never
    // begins another term (a TOP count, which the select list follows, is no sum).
    EXPECT_LE(peak, 2);
    // Stores the measured peak in the test report, so that a rise within the limit can be seen
    // too.
    RecordProperty("PeakLivePaths", peak);
}
