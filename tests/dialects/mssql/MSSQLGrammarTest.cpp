// The MS SQL Server grammar without a server: accept/reject with the error token, at the server-version
// code an entry names.
#include "dialects/mssql/MSSQLGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/mssql/MSSQLScanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <gtest/gtest.h>

namespace {

// Recognition alone, at a server-version code of its own.
class Recognizer : public TvqGrammarParser, public MSSQLParserSettings
{
public:
    explicit Recognizer(TvqBaseScanner *Scanner) : TvqGrammarParser(MsSqlGrammar().G, Scanner, nullptr) {}
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

TvqRule StartOf(const QString &Field)
{
    const MSSQLGrammar &g = MsSqlGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
    if (Field == u"object")
        return g.ObjectName;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    return TvqRule();
}

} // namespace

// "version: N" reads the text at server-version code N (12 otherwise); "truth:" makes a criterion's
// left-out operand a condition.
TEST(MSSQLGrammar, AcceptsAndRejectsTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("mssql_grammar.txt"))) {
        const QString field = e.Fields.front().first;
        const TvqRule start = StartOf(field);
        ASSERT_TRUE(start.IsValid()) << e.Where.toStdString() << ": unknown start " << field.toStdString();
        const QString sql = e.Fields.front().second;
        MSSQLScanner scanner;
        scanner.ScanText(sql);
        Recognizer parser(&scanner);
        parser.StrictConditions = field != u"criterion";
        parser.ConditionOperand = e.Has(QStringLiteral("truth"));
        if (e.Has(QStringLiteral("version")))
            parser.MSSQLParserSettings::ServerVersionCode = e.Value(QStringLiteral("version")).toInt();
        const RecognizeResult r = RecognizeWith(parser, scanner, start);
        if (e.Has(QStringLiteral("ok"))) {
            EXPECT_TRUE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString() << " rejected at "
                                    << r.ErrorAt.toStdString();
        } else {
            EXPECT_FALSE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString();
            EXPECT_EQ(r.ErrorAt.toStdString(), e.Value(QStringLiteral("error")).toStdString())
                << e.Where.toStdString() << ": " << sql.toStdString();
        }
    }
}

TEST(MSSQLGrammar, CastBeforeABracketReadsAlikeWithOneRecognitionAndTwo)
{
    // CAST before "(" is no call in a first recognition: where that leaves no reading (a call CAST(x)), the
    // text is recognised again. Likewise a type of one name before "(" is no "::" cast but before its
    // length or MAX. One recognition and two read every text alike and refuse the others at the same
    // token.
    const MSSQLGrammar &g = MsSqlGrammar();
    ExpectOneRecognitionAndTwoAlike(
        {
            {"CAST(x AS int)", g.SelectItem, ""},
            {"CAST(x)", g.SelectItem, ""},
            {"cast (x, y) + 1", g.SelectItem, ""},
            {"CAST(x AS int) + CAST(y)", g.SelectItem, ""},
            {"dbo.CAST(x)", g.SelectItem, ""},
            {"CAST", g.SelectItem, ""},
            {"CAST(x AS int", g.SelectItem, "EOF"},
            {"CAST(x", g.SelectItem, "EOF"},
            {"CAST(x AS)", g.SelectItem, ")"},
            {"SELECT CAST(a AS varchar(10)), Sum(b), CAST(c) FROM t GROUP BY a", g.SelectStatement, ""},
            {"Sum(x) + count(*) + char(10)", g.SelectItem, ""},
            {"varchar(10)::x + varchar(max)::y + geography::Point(1, 2)", g.SelectItem, ""},
            {"varchar(10)::", g.SelectItem, "EOF"},
            {"Sum(x", g.SelectItem, "EOF"},
            {"Sum(::x)", g.SelectItem, "::"},
        },
        RecognizeStrictly<MSSQLScanner, Recognizer>);
}
