/*
 * Checks that SQL survives being parsed, written and parsed again. CheckSqlText parses the text
 * once and sends that one tree through CheckRoundTrip twice, first with the context's default
 * builder, then with a piped one. Failures travel as a TSqlFuzzFinding instead of an exception,
 * and the first one found ends the check.
 */
#include "SqlChecks.h"

#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderPiped.h"
#include "sqlcore/nodes/sqlCompareTrees.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <exception>
#include <memory>

namespace {

QString EntryName(TSqlFuzzEntry Entry)
{
    switch (Entry) {
    case TSqlFuzzEntry::Select:
        return QStringLiteral("select statement");
    case TSqlFuzzEntry::Expression:
        return QStringLiteral("expression");
    default:
        return QStringLiteral("search condition");
    }
}

// The tree of Text, or null when the entry refuses it; Finding is set when the refusal is not sound.
std::unique_ptr<TastNode> Parse(TvqBaseSQLContext &Context, TSqlFuzzEntry Entry, const QString &Text,
                                TSqlFuzzFinding &Finding)
{
    try {
        switch (Entry) {
        case TSqlFuzzEntry::Select:
            return Context.ParseSelectStatement(Text);
        case TSqlFuzzEntry::Expression:
            return Context.ParseExpression(Text);
        case TSqlFuzzEntry::Condition:
            return Context.ParseSearchCondition(Text);
        }
    } catch (const EvqSQLError &e) {
        // A position equal to the text's length is accepted, since an error can lie at the end of
        // input: for 8 characters, 0 to 8 pass while -1 and 9 are findings.
        if (e.TokenPosition() < 0 || e.TokenPosition() > Text.size())
            Finding = {QStringLiteral("parse error outside the text"), Text,
                       QStringLiteral("position %1: %2").arg(e.TokenPosition()).arg(e.Message())};
        else if (e.Message().isEmpty())
            Finding = {QStringLiteral("parse error without a message"), Text, QString()};
    } catch (const Exception &e) {
        Finding = {QStringLiteral("parse raised something other than EvqSQLError"), Text, e.Message()};
    } catch (const std::exception &e) {
        Finding = {QStringLiteral("parse raised a standard exception"), Text, QString::fromUtf8(e.what())};
    } catch (...) {
        Finding = {QStringLiteral("parse raised an unknown exception"), Text, QString()};
    }
    // Null is returned for a sound refusal and for a finding alike, so callers must look at
    // Finding to tell them apart.
    return nullptr;
}

bool Write(TastNode &Node, TSQLBuilder *Builder, const QString &Source, QString &Written,
           TSqlFuzzFinding &Finding)
{
    try {
        Written = Node.GetSQL(Builder);
        return true;
    } catch (const Exception &e) {
        Finding = {QStringLiteral("writing a parsed tree raised"), Source, e.Message()};
    } catch (...) {
        Finding = {QStringLiteral("writing a parsed tree raised an unknown exception"), Source, QString()};
    }
    return false;
}

// The difference and the text of the two nodes where the trees part.
QString DescribeDifference(TvqBaseSQLContext &Context, const TastTreeDifference &Difference)
{
    auto text = [&Context](const TastNodeBase *Node) {
        // The cast gives null both for a missing node and for one that is not a TastNode; either
        // is shown as "(nothing)".
        auto *written = dynamic_cast<TastNode *>(const_cast<TastNodeBase *>(Node));
        return written ? written->GetSQL(Context.PlainSQLBuilder()) : QStringLiteral("(nothing)");
    };
    // The three texts go into one arg call, so a "%1" inside the SQL is not taken for a
    // placeholder.
    return QStringLiteral("%1: read %2, written and read back %3")
        .arg(Difference.What, text(Difference.First), text(Difference.Second));
}

TSqlFuzzFinding CheckRoundTrip(TvqBaseSQLContext &Context, TSqlFuzzEntry Entry, TastNode &Node,
                               TSQLBuilder *Builder, const QString &Source)
{
    TSqlFuzzFinding finding;
    QString written, rewritten;
    if (!Write(Node, Builder, Source, written, finding))
        return finding;
    std::unique_ptr<TastNode> again = Parse(Context, Entry, written, finding);
    // Looked at before the null test, so that an unsound refusal keeps its own description instead
    // of being reported as text that does not parse.
    if (finding.Found())
        return finding;
    if (!again)
        return {QStringLiteral("written %1 does not parse").arg(EntryName(Entry)), Source, written};
    const TastTreeDifference difference = CompareSyntaxTrees(&Node, again.get());
    if (difference.Found())
        return {QStringLiteral("written %1 reads as another tree").arg(EntryName(Entry)), Source,
                written + u'\n' + DescribeDifference(Context, difference)};
    // From here the written text is the source: a failure now is shown by the text that was read
    // back, not by the original input.
    if (!Write(*again, Builder, written, rewritten, finding))
        return finding;
    // Equal trees can still be written differently, so the two texts are compared as well.
    if (rewritten != written)
        return {QStringLiteral("written %1 is not stable").arg(EntryName(Entry)), written, rewritten};
    return finding;
}

} // namespace

TSqlFuzzFinding CheckSqlText(TvqBaseSQLContext &Context, TSqlFuzzEntry Entry, const QString &Text)
{
    TSqlFuzzFinding finding;
    std::unique_ptr<TastNode> node = Parse(Context, Entry, Text, finding);
    // A text refused with a proper error ends here with an empty finding, which counts as a pass.
    if (!node || finding.Found())
        return finding;
    finding = CheckRoundTrip(Context, Entry, *node, Context.DefaultSQLBuilder(), Text);
    if (finding.Found())
        return finding;
    TSQLBuilderPiped piped;
    return CheckRoundTrip(Context, Entry, *node, &piped, Text);
}
