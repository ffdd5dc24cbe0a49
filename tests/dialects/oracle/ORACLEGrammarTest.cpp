#include "dialects/oracle/ORACLEGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/SQL92Parser.h"
#include "dialects/oracle/ORACLEParser.h"
#include "dialects/oracle/ORACLEScanner.h"
#include "dialects/oracle/ORACLETokens.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Recognition under the server-version code Code (7, 8, 9 or 10).
RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, int Code = 10)
{
    ORACLEScanner scanner;
    scanner.ScanText(Text);
    ORACLEParser parser(&scanner, nullptr, Code);
    parser.StrictConditions = Strict;
    return RecognizeWith(parser, scanner, Start);
}

TvqRule StartOf(const QString &Field)
{
    const ORACLEGrammar &g = OracleGrammar();
    if (Field == u"select")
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
        return g.FromPrimary;
    if (Field == u"name")
        return g.Identifier;
    return TvqRule{};
}

} // namespace

TEST(ORACLEGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("oracle_grammar.txt"), StartOf,
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(ORACLEGrammar, VersionGates)
{
    // The first code that reads the text; it fails under the codes below, at the given token under the
    // code just below.
    struct Case
    {
        const char *Sql;
        int Since;
        const char *ErrorAt;
    } cases[] = {
        {"WITH q AS (SELECT 1 FROM dual) SELECT * FROM q", 9, "WITH"},
        {"SELECT a FROM t START WITH a IS NULL CONNECT BY PRIOR id = a", 9, "START"},
        {"SELECT a FROM t CONNECT BY PRIOR id = a", 9, "CONNECT"},
        {"SELECT a FROM t CONNECT BY NOCYCLE PRIOR id = a", 10, "NOCYCLE"},
        {"SELECT a FROM t FOR UPDATE WAIT 10", 9, "WAIT"},
        {"SELECT a FROM t FOR UPDATE NOWAIT", 7, ""},
        {"SELECT a FROM t JOIN u ON t.a = u.a", 9, "JOIN"},
        {"SELECT a FROM t CROSS JOIN u", 9, "CROSS"},
        {"SELECT a FROM t LEFT OUTER JOIN u ON t.a = u.a", 9, "LEFT"},
        // SEED is also a name: below 10 it reads as the alias, and the bracket after it fails.
        {"SELECT a FROM t SAMPLE (10) SEED (3)", 10, "(#2"},
        {"SELECT a FROM t SAMPLE BLOCK (10)", 7, ""},
    };
    for (const Case &c : cases) {
        for (int code : {7, 8, 9, 10}) {
            const RecognizeResult r =
                Recognize(QString::fromUtf8(c.Sql), OracleGrammar().SelectStatement, true, code);
            EXPECT_EQ(r.Accepted, code >= c.Since) << c.Sql << " under " << code;
            if (code == c.Since - 1) {
                EXPECT_EQ(r.ErrorAt.toStdString(), c.ErrorAt) << c.Sql << " under " << code;
            }
        }
    }
}

TEST(ORACLEGrammar, VersionCodeOfEachParserClass)
{
    // The code is read where each parser class holds the settings: parsers of classes that hold them at
    // other places (here before the parser's own part), or not at all, read their own, in turn on one
    // thread.
    struct TSettingsFirst : ORACLEParserSettings, SQL92Parser
    {
        TSettingsFirst(TvqBaseScanner *Scanner, int Code) : SQL92Parser(Scanner, nullptr)
        {
            ServerVersionCode = Code;
        }
    };
    ORACLEScanner scanner;
    const ORACLEParser eight(&scanner, nullptr, 8);
    const ORACLEParser seven(&scanner, nullptr, 7);
    const TSettingsFirst nine(&scanner, 9);
    const SQL92Parser other(&scanner, nullptr);
    struct Case
    {
        const TvqBaseParser *Parser;
        int Code;
    } cases[] = {{&eight, 8}, {&nine, 9}, {&other, 10}, {&seven, 7}, {&eight, 8}, {&other, 10}, {&nine, 9}};
    for (const Case &c : cases)
        EXPECT_EQ(OracleServerVersionCode(*c.Parser), c.Code) << "case " << (&c - cases);
}

TEST(ORACLEGrammar, ReservedWordsNeedQuotes)
{
    // The 64 keyword identifiers stand as column names; every other keyword but the literals and ROWNUM
    // fails there, and any keyword is accepted in double quotes.
    QSet<int32_t> asName(std::begin(kOracleKeywordIdentifiers), std::end(kOracleKeywordIdentifiers));
    for (int i = 0; i < oracle::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(oracle::KeywordText(i));
        const int32_t kind = oracle::KeywordKind(i);
        const RecognizeResult bare = Recognize(QStringLiteral("SELECT x FROM t WHERE t.%1 = 1").arg(word),
                                               OracleGrammar().SelectStatement, true);
        EXPECT_EQ(bare.Accepted, asName.contains(kind) || kind == oracle::kwROWNUM) << word.toStdString();
        EXPECT_TRUE(
            Recognize(QStringLiteral("SELECT \"%1\" FROM t").arg(word), OracleGrammar().SelectStatement, true)
                .Accepted)
            << word.toStdString();
    }
}

TEST(ORACLEGrammar, ANameBeforeABracketReadsAlikeWithOneRecognitionAndTwo)
{
    // A name before "(" is read as a column only in its "(+)" in a first recognition: where that leaves
    // no reading (a column's level ending before a bracketed query), the text is recognised again. One
    // recognition and two read every text alike and refuse the others at the same token.
    const ORACLEGrammar &g = OracleGrammar();
    ExpectOneRecognitionAndTwoAlike(
        {
            {"a(+)", g.SelectItem, ""},
            {"a (+)", g.SelectItem, ""},
            {"f(x)", g.SelectItem, ""},
            {"f(+1)", g.SelectItem, ""},
            {"f()", g.SelectItem, ""},
            {"f(x", g.SelectItem, "EOF"},
            {"a(+", g.SelectItem, "EOF"},
            {"a(+ 1)", g.SelectItem, ""},
            {"a(+) (+)", g.SelectItem, "(#2"},
            {"SELECT a FROM t, u WHERE t.x = x(+) AND f(x) = y(+)", g.SelectStatement, ""},
            {"WITH r AS (SELECT 1 FROM dual) CYCLE a SET c TO 1 DEFAULT d (SELECT * FROM r)",
             g.SelectStatement, ""},
            {"WITH r AS (SELECT 1 FROM dual) CYCLE a SET c TO 1 DEFAULT d (SELECT * FROM r",
             g.SelectStatement, "EOF"},
        },
        RecognizeStrictly<ORACLEScanner, ORACLEParser, nullptr, 10>);
}
