/*
 * Runs the generic dialects' data files through scanner, recogniser and parser and compares the
 * outcome with what each entry expects. Recognition goes through RecognizeWith, which takes a list
 * of way points through the grammar and builds no tree, while tree checks go through ParseFrom and
 * a context. The grammar, tree and regeneration runs take the start symbol and the text from an
 * entry's first field. The last two also hand their nodes to ExpectMeaningKept, which writes a
 * node out, reads it back and compares the trees. The two ASSERT checks end a run; after a failed
 * EXPECT it goes on.
 */
#include "DialectTestSupport.h"

#include "CorpusFile.h"
#include "dialects/generic/GenericGrammar.h"
#include "fixtures/tree_dump.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilderPiped.h"
#include "sqlcore/nodes/sqlCompareTrees.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Recognition alone: the grammar tables need no syntax tree.
class Recognizer : public TvqGrammarParser
{
public:
    Recognizer(const TvqGrammar &Grammar, TvqBaseScanner *Scanner)
        : TvqGrammarParser(Grammar, Scanner, nullptr)
    {
    }
    // The build steps yield null because RecognizeWith calls Recognize and Expect and then looks
    // at the way points, not at nodes.
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

} // namespace

// Copies the text between pieces once and each piece Count times: "a{(}1{)}" with a Count of 3
// gives "a(((1)))". Pieces do not nest, since the first "}" after a "{" closes it.
QString Repeated(const QString &Pattern, int Count)
{
    QString out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = Pattern.indexOf(u'{', at);
        if (open < 0)
            break;
        const qsizetype close = Pattern.indexOf(u'}', open);
        if (close < 0)
            return QString();
        out += Pattern.mid(at, open - at) + Pattern.mid(open + 1, close - open - 1).repeated(Count);
        at = close + 1;
    }
    // A closed piece moves the position to 2 or more, so 0 here means that the pattern had none.
    return at == 0 ? QString() : out + Pattern.mid(at);
}

// The parser is made over the scanner and the context, so both must exist first. The members are
// declared in the same order, which destroys the parser before the two it was given.
ProviderParser::ProviderParser(TvqBaseSyntaxProvider &Provider)
    : Context(std::make_unique<TvqBaseSQLContext>())
{
    Context->SetSyntaxProvider(&Provider);
    Scanner = Provider.CreateScanner();
    Base = Provider.CreateParser(Scanner.get(), Context.get());
    // This is a second view of Base and owns nothing; it is valid as long as Base is.
    Parser = dynamic_cast<TvqGrammarParser *>(Base.get());
}

// Defined here because the header only declares the classes the members point to, and deleting
// them needs their full definitions.
ProviderParser::~ProviderParser() = default;

QString RenderTokens(const TvqBaseScanner &Scanner)
{
    QStringList out;
    for (int i = 0; i < Scanner.TokenCount(); ++i) {
        const TvqToken *t = Scanner.GetToken(i);
        // The token's text goes in last, so a "%1" inside it is not taken for a place to fill.
        out << QStringLiteral("%1⟨%2⟩").arg(t->Kind).arg(t->Text);
    }
    return out.join(u' ');
}

QString TokenPositions(const TvqBaseScanner &Scanner)
{
    QStringList out;
    for (int i = 0; i < Scanner.TokenCount(); ++i)
        out << QStringLiteral("%1:%2").arg(Scanner.GetToken(i)->Line).arg(Scanner.GetToken(i)->Column);
    return out.join(u' ');
}

TvqRule StartRuleOf(const GenericGrammarRules &g, const QString &Field)
{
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
    // Both names start from the same rule. What sets them apart is the strict flag, which
    // ExpectGrammarCorpus clears for "criterion".
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.TableReference;
    if (Field == u"name")
        return g.Name;
    return TvqRule{};
}

RecognizeResult RecognizeTokens(const TvqGrammar &Grammar, TvqBaseScanner &Scanner, TvqRule Start,
                                bool Strict, bool LookaheadFilters, bool ReuseRuleResults)
{
    Recognizer parser(Grammar, &Scanner);
    parser.StrictConditions = Strict;
    parser.UseLookaheadFilters = LookaheadFilters;
    parser.ReuseRuleResults = ReuseRuleResults;
    return RecognizeWith(parser, Scanner, Start);
}

// Starts from a list holding one way point, lets the parser advance it through Start, and takes
// whatever is left after the end token as the accepted paths. An empty list means that the text
// was refused.
RecognizeResult RecognizeWith(TvqGrammarParser &parser, TvqBaseScanner &Scanner, TvqRule Start)
{
    // Every grammar corpus also checks the order reused rule results are grafted in.
    parser.CheckReusedOrder = true;
    // Given back to the pool even when the recogniser refuses the text by throwing.
    const std::unique_ptr<TvqWayPointsList, void (*)(TvqWayPointsList *)> held(
        TvqQBWayPointListsCache::Acquire(), &TvqQBWayPointListsCache::Release);
    TvqWayPointsList *list = held.get();
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(Start, *list);
    // Without this step a text that merely begins with something Start can read would count as
    // accepted.
    parser.Expect(*list, 0);
    RecognizeResult r;
    r.Accepted = !list->IsEmpty();
    r.Paths = list->Count();
    r.ReusedRuleEntries = parser.ReusedRuleEntries();
    // Only the first path's decisions are kept; Paths tells whether others were left beside it.
    if (r.Accepted)
        r.Decisions = WayPointDecisions(list->GetItem(0));
    if (!r.Accepted) {
        const int index = parser.ErrorTokenIndex();
        const QString text = Scanner.GetToken(index)->Text;
        // Counts the tokens up to and including the error token that have the same text. With the
        // tokens SELECT, a, FROM, FROM and the error at index 3, the count is 2 and the result is
        // "FROM#2". Texts are compared exactly, so "from" and "FROM" are counted apart.
        int occurrence = 0;
        for (int i = 0; i <= index && i < Scanner.TokenCount(); ++i)
            if (Scanner.GetToken(i)->Text == text)
                ++occurrence;
        r.ErrorAt = occurrence > 1 ? QStringLiteral("%1#%2").arg(text).arg(occurrence) : text;
    }
    return r;
}

void ExpectOneRecognitionAndTwoAlike(
    const std::vector<RecognitionCase> &Cases,
    const std::function<RecognizeResult(const QString &Text, TvqRule Start, bool TwoPasses)> &Recognize)
{
    for (const RecognitionCase &c : Cases) {
        const RecognizeResult one = Recognize(QString::fromUtf8(c.Sql), c.Start, false);
        const RecognizeResult two = Recognize(QString::fromUtf8(c.Sql), c.Start, true);
        for (const RecognizeResult *r : {&one, &two}) {
            const std::string what = std::string(c.Sql) + (r == &two ? ", two recognitions" : ", one");
            // An empty ErrorAt in the case means that the text must be read, so its first
            // character being the terminator is the expected acceptance.
            EXPECT_EQ(r->Accepted, !*c.ErrorAt) << what << " at " << r->ErrorAt.toStdString();
            if (*c.ErrorAt) {
                EXPECT_EQ(r->ErrorAt.toStdString(), c.ErrorAt) << what;
            }
        }
        // Paths left and reused rule entries are not compared, so the two ways may differ in
        // those.
        EXPECT_EQ(one.Decisions, two.Decisions) << c.Sql;
        EXPECT_EQ(one.ErrorAt, two.ErrorAt) << c.Sql;
    }
}

// Besides returning null it can let an EvqSQLError through. Callers that must go on after a
// refusal, or that expect one, catch it themselves.
std::unique_ptr<TastNode> ParseFrom(TvqBaseSQLContext &Context, const QString &Start, const QString &Text)
{
    if (Start == u"select")
        return Context.ParseSelectStatement(Text);
    if (Start == u"expression")
        return Context.ParseExpression(Text);
    // The flag is the counterpart of the strict setting in recognition: true for "condition",
    // false for "criterion".
    if (Start == u"condition")
        return Context.ParseSearchCondition(Text, true);
    if (Start == u"criterion")
        return Context.ParseSearchCondition(Text, false);
    if (Start == u"item")
        return Context.ParseSelectItem(Text);
    if (Start == u"from")
        return Context.ParseFromObject(Text);
    if (Start == u"name")
        return Context.ParseIdentifier(Text);
    if (Start == u"object")
        return Context.ParseQualifiedName(Text);
    ADD_FAILURE() << "unknown start symbol " << Start.toStdString();
    return nullptr;
}

QString Regenerate(TvqBaseSQLContext &Context, TastNode *Node)
{
    return Node ? Node->GetSQL(Context.DefaultSQLBuilder()) : QStringLiteral("<null>");
}

void ExpectIdentifiersQuotedAsContext(TvqBaseSQLContext &Context, const QStringList &Files,
                                      const QStringList &Names)
{
    std::vector<std::pair<QString, QString>> texts;
    for (const QString &file : Files)
        for (const CorpusEntry &e : ReadCorpus(file))
            texts.push_back(e.Fields.front());
    for (const QString &name : Names)
        texts.emplace_back(QStringLiteral("expression"), name);
    int checked = 0;
    for (const auto &[start, sql] : texts) {
        std::unique_ptr<TastNode> node = ParseFrom(Context, start, sql);
        if (!node)
            continue;
        // The root is put into the list by hand so that it is checked along with its descendants.
        TastNodeList all{node.get()};
        node->GetAllChildren(all);
        for (TastNodeBase *n : all)
            if (auto *id = dynamic_cast<TastTokenIdentifier *>(n)) {
                EXPECT_EQ(id->ValidUnquoted(), Context.IsValidIdentifier(id->Text()))
                    << sql.toStdString() << ": " << id->Text().toStdString();
                ++checked;
            }
    }
    // Texts that do not parse are skipped above, so without this floor the check could pass having
    // compared next to nothing.
    EXPECT_GT(checked, 100);
}

// For each of the two builders: writes Node, parses the text from the same start symbol, compares
// the two trees, then writes the second tree and compares the texts. A failure with one builder
// does not keep the other from being tried.
void ExpectMeaningKept(TvqBaseSQLContext &Context, const QString &Start, TastNode *Node, const QString &Where)
{
    if (!Node)
        return;
    TSQLBuilderPiped piped;
    // A bracketed FROM group leaves its brackets to the clause or group that holds it.
    const bool group = &Node->ClassType() == &TSQLFromGroup::StaticClass();
    for (TSQLBuilder *builder : {Context.DefaultSQLBuilder(), static_cast<TSQLBuilder *>(&piped)}) {
        const char *name = builder == &piped ? "piped" : "default";
        const QString text = Node->GetSQL(builder);
        // Only the text to be parsed gets the brackets. A group written as "a JOIN b" is read back
        // from "(a JOIN b)", and the stability check below compares the forms without brackets.
        const QString written = group ? u'(' + text + u')' : text;
        std::unique_ptr<TastNode> again;
        QString error;
        try {
            again = ParseFrom(Context, Start, written);
        } catch (const EvqSQLError &e) {
            error = e.Message();
        }
        // Reached both when the parser threw and when it returned null; in the second case the
        // error text is empty.
        if (!again) {
            ADD_FAILURE() << Where.toStdString() << ": the " << name
                          << " builder's text does not parse: " << ShowEscapes(written).toStdString() << " "
                          << error.toStdString();
            continue;
        }
        const TastTreeDifference difference = CompareSyntaxTrees(Node, again.get());
        // Gives the plain text of the node where the trees part, or a placeholder when one side
        // has no node there or one that is not a TastNode.
        auto sql = [&Context](const TastNodeBase *N) {
            auto *node = dynamic_cast<TastNode *>(const_cast<TastNodeBase *>(N));
            return node ? node->GetSQL(Context.PlainSQLBuilder()).toStdString() : std::string("(nothing)");
        };
        EXPECT_FALSE(difference.Found())
            << Where.toStdString() << ": the " << name << " builder's text "
            << ShowEscapes(written).toStdString()
            << " reads as another tree: " << difference.What.toStdString() << "; read "
            << sql(difference.First) << ", written and read back " << sql(difference.Second);
        // Equal trees do not settle this: the text must also come out the same the second time.
        EXPECT_EQ(ShowEscapes(again->GetSQL(builder)).toStdString(), ShowEscapes(text).toStdString())
            << Where.toStdString() << ": the " << name << " builder's text is not stable";
    }
}

void ExpectScannerCorpus(const QString &File,
                         const std::function<std::unique_ptr<TvqBaseScanner>()> &NewScanner)
{
    for (const CorpusEntry &e : ReadCorpus(File)) {
        // A new scanner for each entry keeps the state of one text from reaching the next.
        std::unique_ptr<TvqBaseScanner> scanner = NewScanner();
        scanner->ScanText(e.Value(QStringLiteral("sql")));
        // The expected value was unescaped when the file was read. Both sides are escaped again so
        // that a failure shows a line break as {LF}.
        EXPECT_EQ(ShowEscapes(RenderTokens(*scanner)).toStdString(),
                  ShowEscapes(e.Value(QStringLiteral("tokens"))).toStdString())
            << e.Where.toStdString();
        if (e.Has(QStringLiteral("at"))) {
            EXPECT_EQ(TokenPositions(*scanner).toStdString(), e.Value(QStringLiteral("at")).toStdString())
                << e.Where.toStdString();
        }
    }
}

void ExpectGrammarCorpus(
    const QString &File, const GenericGrammarRules &Grammar,
    const std::function<RecognizeResult(const QString &Text, TvqRule Start, bool Strict)> &Recognize)
{
    // The lambda holds Grammar by reference, which is enough because the start rules are looked up
    // during this call.
    ExpectGrammarCorpus(
        File, [&Grammar](const QString &Field) { return StartRuleOf(Grammar, Field); }, Recognize);
}

void ExpectGrammarCorpus(
    const QString &File, const std::function<TvqRule(const QString &Field)> &StartOf,
    const std::function<RecognizeResult(const QString &Text, TvqRule Start, bool Strict)> &Recognize)
{
    for (const CorpusEntry &e : ReadCorpus(File)) {
        const QString field = e.Fields.front().first;
        const TvqRule start = StartOf(field);
        // An unknown start name ends the whole run, so the entries after it are not checked.
        ASSERT_TRUE(start.IsValid()) << e.Where.toStdString() << ": unknown start " << field.toStdString();
        const QString sql = e.Fields.front().second;
        const RecognizeResult r = Recognize(sql, start, field != u"criterion");
        // The value of "ok:" is not read; its presence decides. An entry without it must be
        // refused, at the token that "error:" names.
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

void ExpectTreeCorpus(const QString &File, TvqBaseSQLContext &Context)
{
    for (const CorpusEntry &e : ReadCorpus(File)) {
        const auto &[start, sql] = e.Fields.front();
        std::unique_ptr<TastNode> node = ParseFrom(Context, start, sql);
        ASSERT_TRUE(node) << e.Where.toStdString() << ": " << sql.toStdString();
        // Trimming both sides keeps line breaks at the ends of the dump or of the data value from
        // counting; those inside still do.
        EXPECT_EQ(DumpTree(node.get()).trimmed().toStdString(),
                  e.Value(QStringLiteral("tree")).trimmed().toStdString())
            << e.Where.toStdString() << ": " << sql.toStdString();
        ExpectMeaningKept(Context, start, node.get(), e.Where);
    }
}

// Parses each text, compares the regenerated text with "out:", and then regenerates once more from
// that text, which must change nothing. Entries with "error:" take a separate way and skip all of
// this.
void ExpectRegeneratedCorpus(const QString &File, TvqBaseSQLContext &Context)
{
    for (const CorpusEntry &e : ReadCorpus(File)) {
        const auto &[start, sql] = e.Fields.front();
        if (e.Has(QStringLiteral("error"))) {
            // A text that cannot be written back to mean the same is refused at the token given.
            try {
                // The refusal has to arrive as an exception. Any return, null included, is
                // reported as accepted.
                ParseFrom(Context, start, sql);
                ADD_FAILURE() << e.Where.toStdString() << ": accepted " << sql.toStdString();
            } catch (const EvqSQLError &error) {
                EXPECT_EQ(error.TokenText().toStdString(), e.Value(QStringLiteral("error")).toStdString())
                    << e.Where.toStdString() << ": " << error.Message().toStdString();
            }
            continue;
        }
        std::unique_ptr<TastNode> node = ParseFrom(Context, start, sql);
        const QString out = Regenerate(Context, node.get());
        EXPECT_EQ(ShowEscapes(out).toStdString(), ShowEscapes(e.Value(QStringLiteral("out"))).toStdString())
            << e.Where.toStdString() << ": " << sql.toStdString();
        std::unique_ptr<TastNode> again = ParseFrom(Context, start, out);
        EXPECT_EQ(ShowEscapes(Regenerate(Context, again.get())).toStdString(), ShowEscapes(out).toStdString())
            << e.Where.toStdString() << ": not stable";
        ExpectMeaningKept(Context, start, node.get(), e.Where);
        // The EXPECT checks above do not stop the run, so the node may still be null here.
        if (e.Has(QStringLiteral("quoted")) && node) {
            // Under the preset that quotes every name, the text is the one given and reads back the same.
            const QString quoted = node->GetSQL(Context.QuotedSQLBuilder());
            EXPECT_EQ(ShowEscapes(quoted).toStdString(),
                      ShowEscapes(e.Value(QStringLiteral("quoted"))).toStdString())
                << e.Where.toStdString() << ": quoted";
            // Declared outside the try so that a refused text is reported once and the stability
            // check is then skipped.
            std::unique_ptr<TastNode> read;
            try {
                read = ParseFrom(Context, start, quoted);
            } catch (const EvqSQLError &error) {
                ADD_FAILURE() << e.Where.toStdString()
                              << ": the quoted text does not parse: " << error.Message().toStdString();
            }
            if (read) {
                EXPECT_EQ(ShowEscapes(read->GetSQL(Context.QuotedSQLBuilder())).toStdString(),
                          ShowEscapes(quoted).toStdString())
                    << e.Where.toStdString() << ": the quoted text is not stable";
            }
        }
    }
}

// Builds the text from repeated openings and matching closings. Each of the 40 rounds in the
// select list writes 4 tokens and 15 terms of 9, which is 139 a round and 5560 in all, counting
// "||" as one token. The 40 brackets opened there and the 40 in WHERE are closed by loops of the
// same count, so change the bounds in pairs.
QString LongExpressionStatement()
{
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- ~ + (");
        // Each term ends in a minus and a space, and the next one begins with a minus. The space
        // matters, because "--" would start a comment.
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c) - ").arg(j);
    }
    // Gives the last minus its operand before the brackets close.
    text += QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") % -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND ").arg(i);
    // Completes the AND that the last round leaves open.
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    return text;
}

// Takes the same steps as RecognizeWith but leaves CheckReusedOrder as the caller set it.
// OnePathLeft is false both for a refused text, with no path left, and for one that ends with
// several.
int PeakLivePaths(TvqGrammarParser &Parser, TvqRule Start, bool &OnePathLeft)
{
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    Parser.Recognize(Start, *list);
    Parser.Expect(*list, 0);
    OnePathLeft = list->Count() == 1;
    TvqQBWayPointListsCache::Release(list);
    return Parser.PeakListSize();
}
