#include "dialects/generic/UNIVERSALGrammar.h"

#include "CorpusFile.h"
#include "dialects/generic/UNIVERSALScanner.h"
#include "dialects/generic/UNIVERSALTokens.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Recognition alone: the grammar tables need no syntax tree.
class Recognizer : public TvqGrammarParser
{
public:
    explicit Recognizer(TvqBaseScanner *Scanner) : TvqGrammarParser(UniversalGrammar().G, Scanner, nullptr) {}
    void RecognizeSelectStatement(TvqWayPointsList &) override {}
    void RecognizeSubSelect(TvqWayPointsList &) override {}
    void RecognizeObjectName(TvqWayPointsList &) override {}
    void RecognizeExpression(TvqWayPointsList &) override {}
    void RecognizeSelectItem(TvqWayPointsList &) override {}
    void RecognizeSearchCondition(TvqWayPointsList &) override {}
    void RecognizeFromObject(TvqWayPointsList &) override {}
    void RecognizeIdentifier(TvqWayPointsList &) override {}
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

struct Result
{
    bool Accepted = false;
    // The error token's text, with "#N" when it is not the first token of that text.
    QString ErrorAt;
    int Paths = 0;
};

TvqRule StartRule(const QString &Field)
{
    const UNIVERSALGrammar &g = UniversalGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.Subquery;
    if (Field == u"object")
        return g.ObjectName;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.TableReference;
    if (Field == u"name")
        return g.Name;
    return TvqRule{};
}

Result Recognize(const QString &Text, TvqRule Start, bool Strict)
{
    UNIVERSALScanner scanner;
    scanner.ScanText(Text);
    Recognizer parser(&scanner);
    parser.StrictConditions = Strict;
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(Start, *list);
    parser.Expect(*list, universal::kEnd);
    Result r;
    r.Accepted = !list->IsEmpty();
    r.Paths = list->Count();
    TvqQBWayPointListsCache::Release(list);
    if (!r.Accepted) {
        const int index = parser.ErrorTokenIndex();
        const QString text = scanner.GetToken(index)->Text;
        int occurrence = 0;
        for (int i = 0; i <= index && i < scanner.TokenCount(); ++i)
            if (scanner.GetToken(i)->Text == text)
                ++occurrence;
        r.ErrorAt = occurrence > 1 ? QStringLiteral("%1#%2").arg(text).arg(occurrence) : text;
    }
    return r;
}

} // namespace

TEST(UniversalGrammar, AcceptsAndRejectsTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("universal_grammar.txt"))) {
        const QString field = e.Fields.front().first;
        const TvqRule start = StartRule(field);
        ASSERT_TRUE(start.IsValid()) << e.Where.toStdString() << ": unknown start " << field.toStdString();
        const QString sql = e.Fields.front().second;
        const Result r = Recognize(sql, start, field != u"criterion");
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

TEST(UniversalGrammar, ReservedWordsOfNoProductionNeedQuotes)
{
    // Every keyword of the scanner that no production uses fails where it stands as a column name.
    const QSet<int32_t> used = [] {
        QSet<int32_t> s;
        const TvqGrammar &g = UniversalGrammar().G;
        for (int i = 0; i < g.ElementCount(); ++i)
            if (g.Element(i).Kind == TvqGrammarExpr::Token)
                s.insert(g.Element(i).Value);
        return s;
    }();
    EXPECT_EQ(used.size(), 100 + 11 + 23) << "100 keywords, 11 token classes, 23 operators";
    for (int i = 0; i < universal::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(universal::KeywordText(i));
        if (used.contains(universal::KeywordKind(i)))
            continue;
        const Result r =
            Recognize(QStringLiteral("SELECT %1 FROM t").arg(word), UniversalGrammar().SelectStatement, true);
        EXPECT_FALSE(r.Accepted) << word.toStdString();
        const Result quoted = Recognize(QStringLiteral("SELECT [%1] FROM t").arg(word),
                                        UniversalGrammar().SelectStatement, true);
        EXPECT_TRUE(quoted.Accepted) << word.toStdString();
    }
}

TEST(UniversalGrammar, FiltersChangeNothing)
{
    // The lookahead filters only save work: the same texts pass with them switched off.
    const char *texts[] = {"SELECT a.b, COUNT(DISTINCT c) x FROM t JOIN u JOIN v ON u.k = v.k ON t.k = u.k "
                           "WHERE a IN (SELECT b FROM w) AND NOT c LIKE 'x%' GROUP BY a.b ORDER BY 1 DESC",
                           "SELECT * FROM a, b WHERE a.x = (SELECT MAX(y) FROM c) UNION SELECT 1"};
    for (const char *t : texts) {
        for (bool filters : {true, false}) {
            UNIVERSALScanner scanner;
            scanner.ScanText(QString::fromUtf8(t));
            Recognizer parser(&scanner);
            parser.UseLookaheadFilters = filters;
            TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
            list->Add(NewWayPoint(nullptr, 0));
            parser.Recognize(UniversalGrammar().SelectStatement, *list);
            parser.Expect(*list, universal::kEnd);
            EXPECT_EQ(list->Count(), 1) << t << (filters ? " with filters" : " without filters");
            TvqQBWayPointListsCache::Release(list);
        }
    }
}

TEST(UniversalGrammar, NoDotFollowsADottedName)
{
    // Dotted names skip a level only when no dot stands where that level's last dot would: exact only
    // while no dot can follow the whole name.
    const UNIVERSALGrammar &g = UniversalGrammar();
    for (TvqRule r : {g.ColumnReference, g.ObjectName})
        EXPECT_FALSE(g.G.FollowOf(r).Contains(universal::kDot)) << g.G.GetRule(r).Name.toStdString();
}
