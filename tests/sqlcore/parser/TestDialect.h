// The test language as a dialect with a syntax provider, for the parse-context tests.
#pragma once

#include "TestGrammar.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace testlang {

// The test language as a dialect: identifiers and dotted names build real tree nodes; the other
// entries only recognise (their failures are what these tests look at).
class DialectParser : public TestParser
{
public:
    DialectParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context) : TestParser(Scanner, Context) {}

    // A condition as a constant of its tokens' texts: enough to see which texts the entry accepts.
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override
    {
        TvqReplay r = Replay(TheGrammar().Condition);
        auto constant = std::make_unique<TSQLExpressionConstant>(Context());
        for (const TvqReplay::TEvent &e : r.Events())
            if (e.Kind == TvqReplay::evToken)
                constant->AddSymbol(Scanner()->GetToken(e.Value)->Text, constant->GetCount() > 0);
        return constant;
    }

    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override
    {
        TvqReplay r = Replay(TheGrammar().Ident);
        r.Enter(TheGrammar().Ident);
        const int d = r.Decision();
        const QString text = r.TokenText();
        r.Leave(TheGrammar().Ident);
        if (d == 0)
            return TastTokenIdentifier::CreateWithName(Context(), text, false);
        return TastTokenIdentifier::CreateWithName(Context(), UnquoteIdentifier(text, "\"", "\""), true);
    }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override
    {
        TvqReplay r = Replay(TheGrammar().Name);
        auto name = std::make_unique<TSQLQualifiedName>(Context());
        r.Enter(TheGrammar().Name);
        if (r.Decision() == 1) {
            name->AppendName(r.TokenText(), false);
            r.Skip();
        }
        name->AppendName(r.TokenText(), false);
        r.Leave(TheGrammar().Name);
        return name;
    }
};

// ExtraKeyword: a word that is reserved in this dialect only.
class TestProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TestProvider(QString ExtraKeyword = QString()) : FExtraKeyword(std::move(ExtraKeyword)) {}

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override
    {
        return std::make_unique<TestScanner>(false, FExtraKeyword);
    }
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override
    {
        return std::make_unique<DialectParser>(Scanner, Context);
    }

private:
    QString FExtraKeyword;
};

} // namespace testlang
