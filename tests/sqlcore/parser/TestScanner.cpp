/*
 * Splits text into the tokens of a small SELECT language, one token per call of NextToken.
 * InitStartTable ties a token's first character to a state; NextToken passes over blanks and
 * comments, takes that state and reads on by its rule. A finished word then goes through
 * CheckLiteral, which may turn a name into a keyword. Choices are made on FCh, while the text is
 * collected from FSourceCh.
 */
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
    StartTable().SetDefaultState(sIdent); // letters outside ASCII start names
    for (char16_t c = 1; c <= 32; ++c)
        StartTable().SetState(c, 0); // a blank seen with ignoring off starts nothing
    for (char16_t c = u'a'; c <= u'z'; ++c)
        StartTable().SetState(c, sIdent);
    StartTable().SetState(u'_', sIdent);
    for (char16_t c = u'0'; c <= u'9'; ++c)
        StartTable().SetState(c, sDigit);
    StartTable().SetState(u'\'', sQuote);
    StartTable().SetState(u'"', sDoubleQuote);
    // The loop also meets the literal's closing zero unit, which the test on c keeps out of the
    // table.
    for (char16_t c : u"(),+*.=-/")
        if (c)
            StartTable().SetState(c, sSingle);
}

void TestScanner::NextToken(TvqToken &Token)
{
    if (FSkipIgnoreChars)
        SkipIgnored();
    if (FSkipComments) {
        if (FCh == '-') {
            if (SkipLineComment() == TvqCommentProbe::Skipped) {
                // Starting over handles blanks or another comment right after this one. A lone "-"
                // falls through and is read as kMinus.
                NextToken(Token);
                return;
            }
        } else if (FCh == '/') {
            switch (SkipBlockComment(FNested)) {
            case TvqCommentProbe::Skipped:
                NextToken(Token);
                return;
            case TvqCommentProbe::Unclosed:
                MakeUnclosedCommentToken(Token, kNoSym);
                return;
            case TvqCommentProbe::NotComment:
                break;
            }
        }
    }
    StartTokenHere(Token);
    if (FCh < 0) {
        Token.Kind = kEnd;
        return;
    }
    TvqSimpleCharBuffer buf;
    buf.Clear();
    // Both are taken before NextCh moves past the first character.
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
        Token.Kind = kIdent;
        Token.Text = buf.GetText();
        // Needs Text already set, and kIdent stays when the word is no keyword.
        CheckLiteral(Token);
        return;
    case sDigit:
        // Only digits join, so "1.5" gives kInt, kDot, kInt.
        while (FCh >= '0' && FCh <= '9') {
            buf.Append(FSourceCh);
            NextCh();
        }
        Token.Kind = kInt;
        break;
    case sQuote:
    case sDoubleQuote: {
        const int closing = state == sQuote ? '\'' : '"';
        // Stays kNoSym if the text ends before a closing quote. A doubled quote does not close:
        // 'a''b' is one kString, its text keeping all four quotes.
        Token.Kind = kNoSym;
        while (FCh >= 0) {
            buf.Append(FSourceCh);
            const bool quote = FCh == closing;
            NextCh();
            if (quote) {
                if (FCh != closing) {
                    Token.Kind = state == sQuote ? kString : kQuotedIdent;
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
        Token.Kind = kinds.value(first, kNoSym);
        break;
    }
    default:
        // State 0 lands here, so a blank read with ignoring off becomes a one-character kNoSym
        // token.
        Token.Kind = kNoSym;
        break;
    }
    Token.Text = buf.GetText();
}

void TestScanner::CheckLiteral(TvqToken &Token)
{
    static const QHash<QString, int32_t> words{{"select", kSelect}, {"from", kFrom}, {"as", kAs},
                                               {"and", kAnd},       {"or", kOr},     {"not", kNot},
                                               {"where", kWhere}};
    const QString lower = Token.Text.toLower();
    // Checked before the table, so an extra keyword that is also listed there gets kWhere.
    if (!FExtraKeyword.isEmpty() && lower == FExtraKeyword) {
        Token.Kind = kWhere;
        return;
    }
    const auto it = words.constFind(lower);
    if (it != words.constEnd())
        Token.Kind = it.value();
}

} // namespace testlang
