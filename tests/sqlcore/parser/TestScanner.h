// A small hand-written dialect scanner for the engine tests: names, integers, strings, a few
// keywords and operators, "--" and "/*" comments.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"

namespace testlang {

enum Kind : int32_t {
    kEnd = 0,
    kIdent = 1,
    kInt = 2,
    kString = 3,
    kQuotedIdent = 4,
    kSelect = 10,
    kFrom,
    kAs,
    kAnd,
    kOr,
    kNot,
    kWhere,
    kLParen = 30,
    kRParen,
    kComma,
    kPlus,
    kStar,
    kDot,
    kEq,
    kMinus,
    kSlash,
    kNoSym = 40,
    kMaxKind = 40,
};

class TestScanner : public TvqBaseScanner
{
public:
    // Block comments nest when Nested is set; ExtraKeyword (lower case) becomes a keyword of kind kWhere,
    // for tests that switch between two dialects.
    explicit TestScanner(bool Nested = false, QString ExtraKeyword = QString())
        : FNested(Nested), FExtraKeyword(std::move(ExtraKeyword))
    {
    }

protected:
    void InitStartTable() override;
    // Each token read by NextToken, through the table, so that a test's scanner may read some its own way.
    void ReadTokens() override
    {
        ReadTokensBy([this](TvqToken &Token) { NextToken(Token); });
    }
    // Reads the token at the current character into the fresh Token; the end of the text gives kind 0.
    virtual void NextToken(TvqToken &Token);
    void CheckLiteral(TvqToken &Token) override;

private:
    bool FNested;
    QString FExtraKeyword;
};

} // namespace testlang
