#include "TestScanner.h"

#include <QHash>

namespace testlang {

namespace {
enum State : int16_t { sIdent = 1, sDigit, sQuote, sSingle, sDoubleQuote };

bool IsIdentChar(int c)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c > 127;
}
} // namespace

void TestScanner::InitStartTable()
{
    for (int c = 1; c <= 32; ++c)
        IgnoreSet().Put(c, true);
    StartTable().DefaultState = sIdent; // letters outside ASCII start names
    for (char16_t c = 1; c <= 32; ++c)
        StartTable().SetState(c, 0); // a blank seen with ignoring off starts nothing
    for (char16_t c = u'a'; c <= u'z'; ++c)
        StartTable().SetState(c, sIdent);
    StartTable().SetState(u'_', sIdent);
    for (char16_t c = u'0'; c <= u'9'; ++c)
        StartTable().SetState(c, sDigit);
    StartTable().SetState(u'\'', sQuote);
    StartTable().SetState(u'"', sDoubleQuote);
    for (char16_t c : u"(),+*.=-/")
        if (c)
            StartTable().SetState(c, sSingle);
}

std::unique_ptr<TvqToken> TestScanner::NextToken()
{
    if (FSkipIgnoreChars)
        SkipIgnored();
    if (FSkipComments) {
        if (FCh == '-') {
            if (SkipLineComment() == TvqCommentProbe::Skipped)
                return NextToken();
        } else if (FCh == '/') {
            switch (SkipBlockComment(FNested)) {
            case TvqCommentProbe::Skipped:
                return NextToken();
            case TvqCommentProbe::Unclosed:
                return MakeUnclosedCommentToken(kNoSym);
            case TvqCommentProbe::NotComment:
                break;
            }
        }
    }
    std::unique_ptr<TvqToken> t = NewTokenHere();
    if (FCh < 0) {
        t->Kind = kEnd;
        return t;
    }
    TvqSimpleCharBuffer buf;
    buf.Clear();
    const int16_t state = GetState();
    const int first = FCh;
    buf.Append(FSourceCh);
    NextCh();
    switch (state) {
    case sIdent:
        while (FCh >= 0 && IsIdentChar(FCh)) {
            buf.Append(FSourceCh);
            NextCh();
        }
        t->Kind = kIdent;
        t->Text = buf.GetText();
        CheckLiteral(*t);
        return t;
    case sDigit:
        while (FCh >= '0' && FCh <= '9') {
            buf.Append(FSourceCh);
            NextCh();
        }
        t->Kind = kInt;
        break;
    case sQuote:
    case sDoubleQuote: {
        const int closing = state == sQuote ? '\'' : '"';
        t->Kind = kNoSym;
        while (FCh >= 0) {
            buf.Append(FSourceCh);
            const bool quote = FCh == closing;
            NextCh();
            if (quote) {
                if (FCh != closing) {
                    t->Kind = state == sQuote ? kString : kQuotedIdent;
                    break;
                }
                buf.Append(FSourceCh);
                NextCh();
            }
        }
        break;
    }
    case sSingle: {
        static const QHash<int, int32_t> kinds{{'(', kLParen}, {')', kRParen}, {',', kComma},
                                               {'+', kPlus},   {'*', kStar},   {'.', kDot},
                                               {'=', kEq},     {'-', kMinus},  {'/', kSlash}};
        t->Kind = kinds.value(first, kNoSym);
        break;
    }
    default:
        t->Kind = kNoSym;
        break;
    }
    t->Text = buf.GetText();
    return t;
}

void TestScanner::CheckLiteral(TvqToken &Token)
{
    static const QHash<QString, int32_t> words{{"select", kSelect}, {"from", kFrom}, {"as", kAs},
                                               {"and", kAnd},       {"or", kOr},     {"not", kNot},
                                               {"where", kWhere}};
    const QString lower = Token.Text.toLower();
    if (!FExtraKeyword.isEmpty() && lower == FExtraKeyword) {
        Token.Kind = kWhere;
        return;
    }
    const auto it = words.constFind(lower);
    if (it != words.constEnd())
        Token.Kind = it.value();
}

} // namespace testlang
