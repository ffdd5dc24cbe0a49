// A recogniser over an InterBase-family grammar for the tests: it runs the recognition pass only and
// carries the Firebird server-version code (which the InterBase grammar never reads).
#pragma once

#include "DialectTestSupport.h"
#include "dialects/interbase/FBGrammar.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"

class IBFamilyRecognizer : public TvqGrammarParser, public FBParserSettings
{
public:
    IBFamilyRecognizer(const IBFamilyGrammar &Grammar, TvqBaseScanner *Scanner)
        : TvqGrammarParser(Grammar.G, Scanner, nullptr)
    {
    }
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

// Scans Text with a Scanner and recognises it from Start of Grammar.
template <class Scanner>
RecognizeResult RecognizeIn(const IBFamilyGrammar &Grammar, const QString &Text, TvqRule Start, bool Strict,
                            int Version = 0, bool Filters = true)
{
    Scanner scanner;
    scanner.ScanText(Text);
    IBFamilyRecognizer parser(Grammar, &scanner);
    parser.StrictConditions = Strict;
    parser.ServerVersionCode = Version;
    parser.UseLookaheadFilters = Filters;
    return RecognizeWith(parser, scanner, Start);
}

// A SELECT of thousands of tokens, prefix operators and nested brackets in both dialects' syntax.
inline QString IBFamilyLongExpression()
{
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
    return text;
}
