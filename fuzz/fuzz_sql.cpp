// fuzz_sql: the SQL readers of one registered dialect, chosen by its short name in LUMORA_FUZZ_DIALECT
// ("universal" when unset). The input's first byte picks the parse entry (select statement, expression,
// search condition), the rest is the text, read as UTF-8.
//
// Findings: any exception but EvqSQLError; an EvqSQLError whose position lies outside the text; a parsed
// text whose written form, with either SQL builder, does not parse again or does not write back to
// itself.
#include "FuzzSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderPiped.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

enum class Entry { Select, Expression, Condition };

struct State
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    TvqBaseSQLContext Context;
    TSQLBuilderPiped Piped;
};
State *GState = nullptr;

const char *EntryName(Entry Kind)
{
    switch (Kind) {
    case Entry::Select:
        return "select statement";
    case Entry::Expression:
        return "expression";
    default:
        return "search condition";
    }
}

// The tree of Text, or null when the entry does not accept it. A refusal must be an EvqSQLError that
// points into the text; anything else thrown is a finding.
std::unique_ptr<TastNode> Parse(Entry Kind, const QString &Text)
{
    TvqBaseSQLContext &context = GState->Context;
    try {
        std::unique_ptr<TastNode> node;
        switch (Kind) {
        case Entry::Select:
            node = context.ParseSelectStatement(Text);
            break;
        case Entry::Expression:
            node = context.ParseExpression(Text);
            break;
        case Entry::Condition:
            node = context.ParseSearchCondition(Text);
            break;
        }
        return node;
    } catch (const EvqSQLError &e) {
        if (e.TokenPosition() < 0 || e.TokenPosition() > Text.size())
            FuzzFinding("parse error outside the text", Text,
                        QStringLiteral("position %1: %2").arg(e.TokenPosition()).arg(e.Message()));
        if (e.Message().isEmpty())
            FuzzFinding("parse error without a message", Text);
    } catch (const Exception &e) {
        FuzzFinding("parse raised something other than EvqSQLError", Text, e.Message());
    } catch (const std::exception &e) {
        FuzzFinding("parse raised a standard exception", Text, QString::fromUtf8(e.what()));
    } catch (...) {
        FuzzFinding("parse raised an unknown exception", Text);
    }
    return nullptr;
}

QString Write(TastNode &Node, TSQLBuilder *Builder, const QString &Source)
{
    try {
        return Node.GetSQL(Builder);
    } catch (const Exception &e) {
        FuzzFinding("writing a parsed tree raised", Source, e.Message());
    } catch (...) {
        FuzzFinding("writing a parsed tree raised an unknown exception", Source);
    }
}

// What a builder writes must parse with the same entry and write back to itself.
void CheckRoundTrip(Entry Kind, TastNode &Node, TSQLBuilder *Builder, const QString &Source)
{
    const QString written = Write(Node, Builder, Source);
    std::unique_ptr<TastNode> again = Parse(Kind, written);
    if (!again)
        FuzzFinding(
            qPrintable(QStringLiteral("written %1 does not parse").arg(QLatin1String(EntryName(Kind)))),
            Source, written);
    const QString rewritten = Write(*again, Builder, written);
    if (rewritten != written)
        FuzzFinding(
            qPrintable(QStringLiteral("written %1 is not stable").arg(QLatin1String(EntryName(Kind)))),
            written, rewritten);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RegisterSyntaxProviders();
    const QString dialect = FuzzEnvironment("LUMORA_FUZZ_DIALECT", QStringLiteral("universal"));
    auto *state = new State;
    state->Provider = CreateSyntaxProviderByName(dialect);
    if (!state->Provider) {
        std::fprintf(stderr, "fuzz_sql: unknown dialect \"%s\"; registered: %s\n", qPrintable(dialect),
                     qPrintable(SyntaxProviderShortNames().join(QStringLiteral(", "))));
        std::exit(2);
    }
    state->Context.SetSyntaxProvider(state->Provider.get());
    GState = state;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const Entry kind = Entry(Data[0] % 3);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data) + 1, qsizetype(Size - 1));
    std::unique_ptr<TastNode> node = Parse(kind, text);
    if (!node)
        return 0;
    CheckRoundTrip(kind, *node, GState->Context.DefaultSQLBuilder(), text);
    CheckRoundTrip(kind, *node, &GState->Piped, text);
    return 0;
}
