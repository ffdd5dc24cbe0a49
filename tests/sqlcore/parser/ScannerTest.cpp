#include "TestScanner.h"
#include "sqlcore/parser/vqKeywordTable.h"
#include "sqlcore/parser/vqSQLError.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

using namespace testlang;

namespace {

struct Tok
{
    int32_t Kind;
    QString Text;
    int Line;
    int Column;
    int Position;
};

std::vector<Tok> Scan(const QString &Text, bool Nested = false)
{
    TestScanner s(Nested);
    s.ScanText(Text);
    std::vector<Tok> out;
    for (int i = 0; i < s.TokenCount(); ++i) {
        const TvqToken *t = s.GetToken(i);
        out.push_back({t->Kind, t->Text, t->Line, t->Column, t->Position});
    }
    return out;
}

} // namespace

TEST(ScannerEngine, EmptyTextGivesOneEndToken)
{
    const auto toks = Scan(QString());
    ASSERT_EQ(toks.size(), 1u);
    EXPECT_EQ(toks[0].Kind, kEnd);
    EXPECT_EQ(toks[0].Text, "EOF");
    EXPECT_EQ(toks[0].Line, 1);
}

TEST(ScannerEngine, LineBreaksAreFoldedAndCounted)
{
    // text, expected line / column / position of the second letter
    struct Case
    {
        const char *Text;
        int Line, Column, Position;
    } cases[] = {
        {"a\r\nb", 2, 1, 3},
        {"a\nb", 2, 1, 2},
        {"a\rb", 2, 1, 2},
        {"a\r\n\r\n  b", 3, 3, 7},
        // Only CR LF is one break: LF CR, LF LF (a blank line written with LF only) and CR CR are two.
        {"a\n\rb", 3, 1, 3},
        {"a\n\nb", 3, 1, 3},
        {"a\r\rb", 3, 1, 3},
        {"a\n\r\n\n b", 4, 2, 6},
    };
    for (const Case &c : cases) {
        const auto toks = Scan(QString::fromUtf8(c.Text));
        ASSERT_EQ(toks.size(), 3u) << c.Text;
        EXPECT_EQ(toks[1].Text, "b");
        EXPECT_EQ(toks[1].Line, c.Line) << c.Text;
        EXPECT_EQ(toks[1].Column, c.Column) << c.Text;
        EXPECT_EQ(toks[1].Position, c.Position) << c.Text;
    }
}

TEST(ScannerEngine, CommentsKeepLinesAndColumnsExact)
{
    struct Case
    {
        const char *Text;
        int Line, Column, Position;
    } cases[] = {
        {"a -- note\r\n  b", 2, 3, 13},
        {"a /* one\ntwo\nthree */ b", 3, 10, 22},
        {"a /**/b", 1, 7, 6},
        {"a /* x **/ b", 1, 12, 11},
    };
    for (const Case &c : cases) {
        const auto toks = Scan(QString::fromUtf8(c.Text));
        ASSERT_EQ(toks.size(), 3u) << c.Text;
        EXPECT_EQ(toks[1].Text, "b") << c.Text;
        EXPECT_EQ(toks[1].Line, c.Line) << c.Text;
        EXPECT_EQ(toks[1].Column, c.Column) << c.Text;
        EXPECT_EQ(toks[1].Position, c.Position) << c.Text;
    }
}

TEST(ScannerEngine, FailedCommentProbeRestoresEverything)
{
    // "-" and "/" that start no comment, also right before a line break.
    const auto toks = Scan("a-b/c-\nd");
    std::vector<int32_t> kinds;
    for (const Tok &t : toks)
        kinds.push_back(t.Kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{kIdent, kMinus, kIdent, kSlash, kIdent, kMinus, kIdent, kEnd}));
    EXPECT_EQ(toks[6].Line, 2);
    EXPECT_EQ(toks[6].Column, 1);
    EXPECT_EQ(toks[6].Position, 7);
}

TEST(ScannerEngine, LineCommentToEndOfTextEndsTheText)
{
    const auto toks = Scan("a -- rest");
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[1].Kind, kEnd);
}

TEST(ScannerEngine, UnclosedBlockCommentIsAnInvalidToken)
{
    // An unclosed comment must not end the text silently: it is an invalid token where it begins.
    for (bool nested : {false, true}) {
        const auto toks = Scan("select a\n  /* never closed\nselect", nested);
        ASSERT_EQ(toks.size(), 4u);
        EXPECT_EQ(toks[2].Kind, kNoSym);
        EXPECT_EQ(toks[2].Text, "/*");
        EXPECT_EQ(toks[2].Line, 2);
        EXPECT_EQ(toks[2].Column, 3);
        EXPECT_EQ(toks[2].Position, 11);
        EXPECT_EQ(toks[3].Kind, kEnd);
    }
    // Nested comments need every level closed.
    const auto nested = Scan("a /* x /* y */ b", true);
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[1].Kind, kNoSym);
    const auto flat = Scan("a /* x /* y */ b", false);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[1].Text, "b");
}

TEST(ScannerEngine, KeywordsMatchInAnyCaseAndKeepTheirText)
{
    const auto toks = Scan("SeLeCt x FROM t");
    EXPECT_EQ(toks[0].Kind, kSelect);
    EXPECT_EQ(toks[0].Text, "SeLeCt");
    EXPECT_EQ(toks[2].Kind, kFrom);
    EXPECT_EQ(toks[2].Text, "FROM");
    EXPECT_EQ(toks[1].Kind, kIdent);
}

TEST(ScannerEngine, NonAsciiIsLowerCasedForTheAutomatonOnly)
{
    const auto toks = Scan(QString::fromUtf8("ÄBC"));
    EXPECT_EQ(toks[0].Kind, kIdent);
    EXPECT_EQ(toks[0].Text, QString::fromUtf8("ÄBC"));
}

TEST(ScannerEngine, GetTokenOutsideTheListGivesTheEndToken)
{
    TestScanner s;
    s.ScanText("a b");
    EXPECT_EQ(s.TokenCount(), 3);
    EXPECT_EQ(s.GetToken(-1), s.GetToken(2));
    EXPECT_EQ(s.GetToken(s.TokenCount()), s.GetToken(2));
    EXPECT_EQ(s.GetToken(100)->Kind, kEnd);
}

TEST(ScannerEngine, AScannerThatScannedNothingAnswersTheEndToken)
{
    TestScanner s;
    EXPECT_EQ(s.TokenCount(), 0);
    EXPECT_EQ(s.GetToken(0)->Kind, kEnd);
    EXPECT_EQ(s.GetToken(0)->Text, "EOF");
}

TEST(ScannerEngine, SkipFlagsOffTurnBlanksAndCommentsIntoTokens)
{
    TestScanner s;
    s.SetSkipIgnoreChars(false);
    s.SetSkipComments(false);
    s.ScanText(" a");
    ASSERT_EQ(s.TokenCount(), 3);
    EXPECT_EQ(s.GetToken(0)->Kind, kNoSym);
    s.ScanText("/**/");
    EXPECT_EQ(s.GetToken(0)->Kind, kSlash);
}

TEST(ScannerEngine, ScanningTwiceReplacesTheTokens)
{
    TestScanner s;
    s.ScanText("a b c");
    s.ScanText("x");
    ASSERT_EQ(s.TokenCount(), 2);
    EXPECT_EQ(s.GetToken(0)->Text, "x");
}

// The tokens live in blocks of TvqBaseScanner::kTokenBlock: texts whose tokens end just before, at and
// after a block's end, read one after the other by one scanner (each reuses the last one's first block).
TEST(ScannerEngine, TokensOfTextsAcrossTokenBlocksAreAllKept)
{
    constexpr int block = TvqBaseScanner::kTokenBlock;
    TestScanner s;
    for (const int names : {block - 2, block - 1, block, 2 * block - 1, 3, 2 * block + 5, 0}) {
        QString text;
        for (int i = 0; i < names; ++i)
            text += QStringLiteral("n%1 ").arg(i % 10);
        s.ScanText(text);
        // The names, then the end token.
        ASSERT_EQ(s.TokenCount(), names + 1) << names;
        for (int i = 0; i < names; i += names / 7 + 1)
            EXPECT_EQ(s.GetToken(i)->Text, QStringLiteral("n%1").arg(i % 10)) << names << " at " << i;
        if (names > 0) {
            EXPECT_EQ(s.GetToken(names - 1)->Position, 3 * (names - 1)) << names;
            EXPECT_EQ(s.GetToken(names - 1)->Kind, kIdent) << names;
        }
        EXPECT_EQ(s.GetToken(names)->Kind, kEnd) << names;
        EXPECT_EQ(s.GetToken(names)->Text, "EOF") << names;
        EXPECT_EQ(s.GetToken(names)->Position, 3 * names) << names;
    }
}

// A scanner whose names other than "s" take a text over raw data (no counted block, as interned words),
// and whose "s" takes Shared's text, so that the test sees from Shared's count what the tokens still hold.
class SharingScanner : public TestScanner
{
public:
    explicit SharingScanner(const QString &Shared) : FShared(&Shared) {}

protected:
    void NextToken(TvqToken &Token) override
    {
        TestScanner::NextToken(Token);
        static const char16_t kName[] = u"n";
        if (Token.Kind != kIdent)
            return;
        Token.Text =
            Token.Text == u"s" ? *FShared : QString::fromRawData(reinterpret_cast<const QChar *>(kName), 1);
    }

private:
    const QString *FShared;
};

// The next text releases every text the last one's tokens held, wherever such a token stands among
// tokens holding none (texts of one to ten tokens besides the end, the shared one at each place, alone
// or beside another), in blocks across a block's end too.
TEST(ScannerEngine, TheNextTextReleasesTheTokensTexts)
{
    QString shared = QStringLiteral("s").repeated(40);
    shared.detach();
    SharingScanner s(shared);
    const auto textOf = [](int Names, int At, int Second) {
        QStringList names;
        for (int i = 0; i < Names; ++i)
            names << (i == At || i == Second ? QStringLiteral("s") : QStringLiteral("n"));
        return names.join(u' ');
    };
    for (int names = 1; names <= 10; ++names) {
        for (int at = 0; at < names; ++at) {
            for (const int second : {-1, names - 1, (at + 1) % names}) {
                s.ScanText(textOf(names, at, second));
                ASSERT_EQ(s.TokenCount(), names + 1);
                EXPECT_EQ(s.GetToken(at)->Text.size(), 40);
                EXPECT_FALSE(shared.isDetached()) << names << " at " << at;
                s.ScanText(QStringLiteral("n"));
                EXPECT_TRUE(shared.isDetached()) << names << " at " << at << " and " << second;
            }
        }
    }
    constexpr int block = TvqBaseScanner::kTokenBlock;
    for (const int at : {block - 3, block - 1, block, block + 1}) {
        s.ScanText(textOf(block + 2, at, 2 * block));
        EXPECT_FALSE(shared.isDetached()) << at;
        s.ScanText(QString());
        EXPECT_TRUE(shared.isDetached()) << at;
    }
}

// The default state answers for every character without a pair, ASCII or not, whether it is set before
// the pairs or after them, and again when it changes.
TEST(ScannerSupport, StartTableDefaultCoversTheCharactersWithoutAPair)
{
    struct Case
    {
        bool DefaultFirst;
        char16_t Char;
        int16_t State;
    };
    const Case cases[] = {
        {true, 'a', 3},  {true, 'b', 5},        {true, u'\u00e9', 5}, {true, 0, 5},          {false, 'a', 3},
        {false, 'b', 5}, {false, u'\u00e9', 5}, {false, 127, 5},      {false, u'\u0416', 4},
    };
    for (const Case &c : cases) {
        TvqStartTable t;
        if (c.DefaultFirst)
            t.SetDefaultState(5);
        t.Add('a', 3);
        t.Add(u'\u0416', 4);
        if (!c.DefaultFirst)
            t.SetDefaultState(5);
        EXPECT_EQ(t.DefaultState(), 5);
        EXPECT_EQ(t.GetState(c.Char), c.State) << int(c.Char) << (c.DefaultFirst ? " default first" : "");
        // A new default moves the characters without a pair only.
        t.SetDefaultState(6);
        EXPECT_EQ(t.GetState(c.Char), c.State == 5 ? 6 : c.State) << int(c.Char);
    }
}

TEST(ScannerSupport, BufferAndStartTable)
{
    TvqBuffer b;
    b.SetText("abc");
    EXPECT_EQ(b.Read(), 'a');
    EXPECT_EQ(b.Peek(), 'b');
    b.SetPos(-5);
    EXPECT_EQ(b.Pos(), 0);
    b.SetPos(10);
    EXPECT_EQ(b.Pos(), 3);
    EXPECT_EQ(b.Read(), -1);
    EXPECT_EQ(b.Pos(), 3);
    b.SetText("$$body$$");
    EXPECT_EQ(b.GetString(2, 7), "body");
    // A null text is at its end at once, its zero unit after it; a text after it reads from its start.
    b.SetText(QString());
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.PeekUnit(), 0);
    EXPECT_EQ(b.Read(), -1);
    b.SetText("xy");
    EXPECT_EQ(b.Read(), 'x');
    EXPECT_EQ(b.Data()[2].unicode(), 0);

    TvqStartTable t;
    t.SetDefaultState(7);
    for (int i = 0; i < 40; ++i)
        t.Add(static_cast<char16_t>('A' + i), static_cast<int16_t>(i));
    EXPECT_EQ(t.GetState('A'), 0);
    EXPECT_EQ(t.GetState('A' + 39), 39);
    EXPECT_EQ(t.GetState('~' + 10), 7);
    t.SetState('B', 99);
    EXPECT_EQ(t.GetState('B'), 99);
    EXPECT_EQ(t.Count(), 40);
    // The first pair of a character answers, ASCII or not; SetState of a new character appends it.
    t.Add('C', 50);
    t.Add(u'\u00e9', 60);
    t.Add(u'\u00e9', 61);
    t.SetState('1', 70);
    t.SetState(u'\u0416', 80);
    EXPECT_EQ(t.GetState('C'), 2);
    EXPECT_EQ(t.GetState(u'\u00e9'), 60);
    EXPECT_EQ(t.GetState('1'), 70);
    EXPECT_EQ(t.GetState(u'\u0416'), 80);
    EXPECT_EQ(t.GetState('0'), 7);
    EXPECT_EQ(t.Count(), 45);

    TvqSimpleCharBuffer cb;
    cb.Clear();
    for (int i = 0; i < 100; ++i)
        cb.Append(u'x');
    cb.AppendString("yz");
    EXPECT_EQ(cb.GetText().size(), 102);
    EXPECT_TRUE(cb.GetText().endsWith("xyz"));
}

TEST(SQLError, MessagesCarryTheTokenPlace)
{
    TvqToken tok(5, 12, 3, 2, "fro%m");
    const EvqSQLError e = EvqSQLError::CreateFromToken("Invalid 100% SELECT statement.", &tok);
    EXPECT_EQ(e.Message(), "Invalid 100% SELECT statement.\r\n Unexpected token \"fro%m\" at line 2, pos 3");
    EXPECT_EQ(e.TokenPosition(), 12);
    EXPECT_EQ(e.TokenColumn(), 3);
    EXPECT_EQ(e.TokenLine(), 2);
    EXPECT_EQ(e.TokenText(), "fro%m");

    const EvqSQLError bare = EvqSQLError::CreateFromToken("Bad", nullptr);
    EXPECT_EQ(bare.Message(), "Bad");
    EXPECT_EQ(bare.TokenPosition(), -1);
    EXPECT_EQ(bare.TokenColumn(), -1);
    EXPECT_TRUE(bare.TokenText().isEmpty());

    const EvqSQLError t = EvqSQLError::CreateFromText("Bad", "%s");
    EXPECT_EQ(t.Message(), "Bad\r\n Unexpected token \"%s\"");
    EXPECT_EQ(t.TokenPosition(), -1);
}

TEST(KeywordTable, KindsFollowTheListAndSkipReservedNumbers)
{
    const TvqKeywordTable t({"absent", "end", "epoch", "zone"}, 107, {109});
    EXPECT_EQ(t.Find("ABSENT"), 107);
    EXPECT_EQ(t.Find("End"), 108);
    EXPECT_EQ(t.Find("epoch"), 110); // 109 is taken by another token
    EXPECT_EQ(t.Find("zone"), 111);
    EXPECT_EQ(t.Find("zones"), -1);
    EXPECT_EQ(t.Find(""), -1);
    TvqKeywordTable dup;
    dup.Add("x", 1);
    dup.Add("X", 2);
    EXPECT_EQ(dup.Find("x"), 1);
    // Words with other characters compare by their Unicode lower case: the Kelvin sign lower-cases to k.
    TvqKeywordTable k;
    k.Add(QStringLiteral("keep"), 1);
    k.Add(QString::fromUtf8("straße"), 2);
    EXPECT_EQ(k.Find(QString::fromUtf8("\u212AEEP")), 1);
    EXPECT_EQ(k.Find(QString::fromUtf8("STRAßE")), 2);
    EXPECT_EQ(k.Find(QString::fromUtf8("k\u00e9ep")), -1);
}

namespace {
// A dialect with "#" line comments, written with the engine's probe.
class HashCommentScanner : public TestScanner
{
protected:
    void NextToken(TvqToken &Token) override
    {
        SkipIgnored();
        if (FCh == '#' && SkipLineComment(0) == TvqCommentProbe::Skipped)
            NextToken(Token);
        else
            TestScanner::NextToken(Token);
    }
};
} // namespace

TEST(ScannerEngine, ASingleCharacterLineCommentKeepsLinesExact)
{
    HashCommentScanner s;
    s.ScanText("a # note\n#\n  b");
    ASSERT_EQ(s.TokenCount(), 3);
    EXPECT_EQ(s.GetToken(1)->Text, "b");
    EXPECT_EQ(s.GetToken(1)->Line, 3);
    EXPECT_EQ(s.GetToken(1)->Column, 3);
}

// The ignore set answers for every UTF-16 unit: ASCII and other units, put, taken back and put twice.
TEST(ScannerSupport, CharSetMembershipOverAllUnits)
{
    TvqCharSet set;
    const int members[] = {0, 9, 13, 32, 63, 64, 127, 128, 0xA0, 0x2028, 0xFEFF, 0xFFFF};
    for (int c : members) {
        set.Put(c, true);
        set.Put(c, true);
    }
    set.Put(64, false);
    set.Put(0x2028, false);
    set.Put(0x3000, false);
    for (int c = 0; c <= 0xFFFF; ++c) {
        const bool expected = std::find(std::begin(members), std::end(members), c) != std::end(members) &&
                              c != 64 && c != 0x2028;
        ASSERT_EQ(set.Contains(c), expected) << c;
    }
    // Values outside the unit range are taken as their low 16 bits, as the scanner passes them.
    EXPECT_TRUE(set.Contains(0x10000 + 32));
}

namespace {

// How NameRunScanner reads a name: its first character taken, then TakeWhile by the predicate alone or
// with its ASCII set; or both at once with TakeThenWhile, or with TakeThenWhile for a name that ends its
// token, which also steps over one blank after the name; or that, and every other unit read by TakeLast,
// which steps over one blank after the unit too.
enum class TNameRead { Predicate, Set, FirstThenSet, NameThenBlank, UnitsThenBlank };

// Names (a letter, '_' or any non-ASCII unit first, then those and digits) read as Read says; every
// other character is a token of its own.
class NameRunScanner : public TvqBaseScanner
{
public:
    explicit NameRunScanner(TNameRead Read) : FRead(Read) {}

protected:
    void InitStartTable() override
    {
        for (int c = 1; c <= 32; ++c)
            IgnoreSet().Put(c, true);
    }
    void CheckLiteral(TvqToken &Token) override { Q_UNUSED(Token); }
    void ReadTokens() override
    {
        ReadTokensBy([this](TvqToken &Token) { ReadToken(Token); });
    }
    void ReadToken(TvqToken &Token)
    {
        if (SkipBlanksAndComments(Token, false, kNoSym))
            return;
        StartTokenHere(Token);
        if (FCh < 0)
            return;
        const bool name = IsNameChar(FCh) && !(FCh >= '0' && FCh <= '9');
        if (name && FRead == TNameRead::FirstThenSet) {
            TakeThenWhile(kNameAscii, IsNameChar);
        } else if (name && (FRead == TNameRead::NameThenBlank || FRead == TNameRead::UnitsThenBlank)) {
            TakeThenWhile<TvqTaken::EndsToken>(kNameAscii, IsNameChar);
        } else if (FRead == TNameRead::UnitsThenBlank) {
            TakeLast();
        } else {
            Take();
            if (name && FRead == TNameRead::Set)
                TakeWhile(kNameAscii, IsNameChar);
            else if (name)
                TakeWhile(IsNameChar);
        }
        Token.Kind = name ? kIdent : kNoSym;
        Token.Text = FInput.Text().mid(Token.Position, FTokenEnd - Token.Position);
    }

private:
    static bool IsNameChar(int C)
    {
        return C >= 128 || C == '_' || (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z');
    }
    inline static const TvqAsciiSet kNameAscii = TvqAsciiSet::Of(IsNameChar);
    TNameRead FRead;
};

} // namespace

// A name read a run at a time (after its first character, or with it) ends, and the tokens after it
// start, where reading one character at a time puts them: runs stop at line breaks, non-ASCII units and
// pending line breaks of comments, and go on after.
TEST(ScannerEngine, NamesReadByRunsEndWhereTheirCharactersEnd)
{
    struct Case
    {
        const char *Text;
        // Each token but the end one: text, line, column, position.
        std::vector<Tok> Tokens;
    } cases[] = {
        {"abc DEF", {{kIdent, "abc", 1, 1, 0}, {kIdent, "DEF", 1, 5, 4}}},
        {"SeLeCt_1x+y", {{kIdent, "SeLeCt_1x", 1, 1, 0}, {kNoSym, "+", 1, 10, 9}, {kIdent, "y", 1, 11, 10}}},
        {"aÄbÖ c", {{kIdent, "aÄbÖ", 1, 1, 0}, {kIdent, "c", 1, 6, 5}}},
        {"ab\r\ncd\nef", {{kIdent, "ab", 1, 1, 0}, {kIdent, "cd", 2, 1, 4}, {kIdent, "ef", 3, 1, 7}}},
        {"x/*\n*/yz", {{kIdent, "x", 1, 1, 0}, {kIdent, "yz", 2, 3, 6}}},
        {"-- c\nab1", {{kIdent, "ab1", 2, 1, 5}}},
        {"n1.n2", {{kIdent, "n1", 1, 1, 0}, {kNoSym, ".", 1, 3, 2}, {kIdent, "n2", 1, 4, 3}}},
        {"a\tb", {{kIdent, "a", 1, 1, 0}, {kIdent, "b", 1, 3, 2}}},
        {"a\r\nb", {{kIdent, "a", 1, 1, 0}, {kIdent, "b", 2, 1, 3}}},
        {"Ä1+x", {{kIdent, "Ä1", 1, 1, 0}, {kNoSym, "+", 1, 3, 2}, {kIdent, "x", 1, 4, 3}}},
        {"q", {{kIdent, "q", 1, 1, 0}}},
        // One blank after a name, and what may follow it.
        {"ab )c", {{kIdent, "ab", 1, 1, 0}, {kNoSym, ")", 1, 4, 3}, {kIdent, "c", 1, 5, 4}}},
        {"abcde  f", {{kIdent, "abcde", 1, 1, 0}, {kIdent, "f", 1, 8, 7}}},
        {"ab \tc", {{kIdent, "ab", 1, 1, 0}, {kIdent, "c", 1, 5, 4}}},
        {"ab \r\nc", {{kIdent, "ab", 1, 1, 0}, {kIdent, "c", 2, 1, 5}}},
        {"ab Äc", {{kIdent, "ab", 1, 1, 0}, {kIdent, "Äc", 1, 4, 3}}},
        {"ab -- c\nd", {{kIdent, "ab", 1, 1, 0}, {kIdent, "d", 2, 1, 8}}},
        {"ab /x", {{kIdent, "ab", 1, 1, 0}, {kNoSym, "/", 1, 4, 3}, {kIdent, "x", 1, 5, 4}}},
        {"ab ", {{kIdent, "ab", 1, 1, 0}}},
        {"abcd e", {{kIdent, "abcd", 1, 1, 0}, {kIdent, "e", 1, 6, 5}}},
        {"a\u00a0b", {{kIdent, "a\u00a0b", 1, 1, 0}}},
        {"x/*\n*/y z", {{kIdent, "x", 1, 1, 0}, {kIdent, "y", 2, 3, 6}, {kIdent, "z", 2, 5, 8}}},
        // One blank after a unit of its own, and what may follow it.
        {"a, b", {{kIdent, "a", 1, 1, 0}, {kNoSym, ",", 1, 2, 1}, {kIdent, "b", 1, 4, 3}}},
        {"( )", {{kNoSym, "(", 1, 1, 0}, {kNoSym, ")", 1, 3, 2}}},
        {"+  x", {{kNoSym, "+", 1, 1, 0}, {kIdent, "x", 1, 4, 3}}},
        {", \tb", {{kNoSym, ",", 1, 1, 0}, {kIdent, "b", 1, 4, 3}}},
        {",\tb", {{kNoSym, ",", 1, 1, 0}, {kIdent, "b", 1, 3, 2}}},
        {", \r\nb", {{kNoSym, ",", 1, 1, 0}, {kIdent, "b", 2, 1, 4}}},
        {";\nb", {{kNoSym, ";", 1, 1, 0}, {kIdent, "b", 2, 1, 2}}},
        {", Äb", {{kNoSym, ",", 1, 1, 0}, {kIdent, "Äb", 1, 3, 2}}},
        {", -- c\nd", {{kNoSym, ",", 1, 1, 0}, {kIdent, "d", 2, 1, 7}}},
        {", /* c */ d", {{kNoSym, ",", 1, 1, 0}, {kIdent, "d", 1, 11, 10}}},
        {", /x", {{kNoSym, ",", 1, 1, 0}, {kNoSym, "/", 1, 3, 2}, {kIdent, "x", 1, 4, 3}}},
        {"Ä, b", {{kIdent, "Ä", 1, 1, 0}, {kNoSym, ",", 1, 2, 1}, {kIdent, "b", 1, 4, 3}}},
        {"x; ", {{kIdent, "x", 1, 1, 0}, {kNoSym, ";", 1, 2, 1}}},
        {"(", {{kNoSym, "(", 1, 1, 0}}},
        {"/* a\nb */; c", {{kNoSym, ";", 2, 5, 9}, {kIdent, "c", 2, 7, 11}}},
    };
    for (const TNameRead read : {TNameRead::Predicate, TNameRead::Set, TNameRead::FirstThenSet,
                                 TNameRead::NameThenBlank, TNameRead::UnitsThenBlank}) {
        const int mode = static_cast<int>(read);
        for (const Case &c : cases) {
            const QString text = QString::fromUtf8(c.Text);
            NameRunScanner s(read);
            s.ScanText(text);
            ASSERT_EQ(s.TokenCount(), static_cast<int>(c.Tokens.size()) + 1) << c.Text << " read " << mode;
            for (std::size_t i = 0; i < c.Tokens.size(); ++i) {
                const TvqToken *t = s.GetToken(static_cast<int>(i));
                const Tok &e = c.Tokens[i];
                EXPECT_EQ(t->Kind, e.Kind) << c.Text << " token " << i << " read " << mode;
                EXPECT_EQ(t->Text, e.Text) << c.Text << " token " << i;
                EXPECT_EQ(t->Line, e.Line) << c.Text << " token " << i << " read " << mode;
                EXPECT_EQ(t->Column, e.Column) << c.Text << " token " << i << " read " << mode;
                EXPECT_EQ(t->Position, e.Position) << c.Text << " token " << i << " read " << mode;
            }
            EXPECT_EQ(s.GetToken(s.TokenCount() - 1)->Position, text.size()) << c.Text;
        }
    }
}

// Runs of name units end at the end of the text also when the text is a view over a longer buffer of
// raw data (no zero unit after it), and a zero unit inside the text ends a run as any other unit the
// class refuses, without ending the text.
TEST(ScannerEngine, NamesReadByRunsEndAtTheEndOfATextOverRawData)
{
    static const char16_t buffer[] = u"abcdefghij+k";
    static const char16_t withZero[] = {u'a', u'b', 0, u'c', u'd', u'e', u'f', u'g'};
    const QString zero(QChar(0));
    struct Case
    {
        const char16_t *Units;
        int Length;
        std::vector<Tok> Tokens;
    } cases[] = {
        {buffer, 1, {{kIdent, "a", 1, 1, 0}}},
        {buffer, 2, {{kIdent, "ab", 1, 1, 0}}},
        {buffer, 3, {{kIdent, "abc", 1, 1, 0}}},
        {buffer, 4, {{kIdent, "abcd", 1, 1, 0}}},
        {buffer, 5, {{kIdent, "abcde", 1, 1, 0}}},
        {buffer, 9, {{kIdent, "abcdefghi", 1, 1, 0}}},
        {buffer + 2, 4, {{kIdent, "cdef", 1, 1, 0}}},
        {withZero, 8, {{kIdent, "ab", 1, 1, 0}, {kNoSym, zero, 1, 3, 2}, {kIdent, "cdefg", 1, 4, 3}}},
        {withZero, 5, {{kIdent, "ab", 1, 1, 0}, {kNoSym, zero, 1, 3, 2}, {kIdent, "cd", 1, 4, 3}}},
    };
    for (const TNameRead read :
         {TNameRead::Predicate, TNameRead::Set, TNameRead::FirstThenSet, TNameRead::UnitsThenBlank}) {
        const int mode = static_cast<int>(read);
        for (const Case &c : cases) {
            const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(c.Units), c.Length);
            NameRunScanner s(read);
            s.ScanText(text);
            ASSERT_EQ(s.TokenCount(), static_cast<int>(c.Tokens.size()) + 1)
                << text.toStdString() << " read " << mode;
            for (std::size_t i = 0; i < c.Tokens.size(); ++i) {
                const TvqToken *t = s.GetToken(static_cast<int>(i));
                const Tok &e = c.Tokens[i];
                EXPECT_EQ(t->Kind, e.Kind) << text.toStdString() << " token " << i << " read " << mode;
                EXPECT_EQ(t->Text, e.Text) << text.toStdString() << " token " << i << " read " << mode;
                EXPECT_EQ(t->Column, e.Column) << text.toStdString() << " token " << i << " read " << mode;
                EXPECT_EQ(t->Position, e.Position)
                    << text.toStdString() << " token " << i << " read " << mode;
            }
            EXPECT_EQ(s.GetToken(s.TokenCount() - 1)->Position, c.Length) << text.toStdString();
        }
    }
}

// Blanks and comments before a token are skipped as the switches say, also when they change between the
// texts of one scanner: every token stands where a reading unit by unit puts it.
TEST(ScannerEngine, BlanksAndCommentsAreSkippedAsTheSwitchesOfEachTextSay)
{
    struct Case
    {
        bool SkipIgnored, SkipComments;
        const char *Text;
        // Each token but the end one: text, line, column, position.
        std::vector<Tok> Tokens;
    } cases[] = {
        {true,
         true,
         "a b  c\tD",
         {{kIdent, "a", 1, 1, 0}, {kIdent, "b", 1, 3, 2}, {kIdent, "c", 1, 6, 5}, {kIdent, "D", 1, 8, 7}}},
        {false, true, "a b", {{kIdent, "a", 1, 1, 0}, {kNoSym, " ", 1, 2, 1}, {kIdent, "b", 1, 3, 2}}},
        {true,
         false,
         "a -- b",
         {{kIdent, "a", 1, 1, 0}, {kNoSym, "-", 1, 3, 2}, {kNoSym, "-", 1, 4, 3}, {kIdent, "b", 1, 6, 5}}},
        {true,
         true,
         "a -- b\n c /* d */e / f",
         {{kIdent, "a", 1, 1, 0},
          {kIdent, "c", 2, 2, 8},
          {kIdent, "e", 2, 11, 17},
          {kNoSym, "/", 2, 13, 19},
          {kIdent, "f", 2, 15, 21}}},
        {false,
         false,
         "a --c",
         {{kIdent, "a", 1, 1, 0},
          {kNoSym, " ", 1, 2, 1},
          {kNoSym, "-", 1, 3, 2},
          {kNoSym, "-", 1, 4, 3},
          {kIdent, "c", 1, 5, 4}}},
        {true,
         true,
         "a Äb \r\nC ",
         {{kIdent, "a", 1, 1, 0}, {kIdent, "Äb", 1, 3, 2}, {kIdent, "C", 2, 1, 7}}},
    };
    // One scanner for all: what it made for the switches of one text must not stay for the next.
    for (const TNameRead read : {TNameRead::FirstThenSet, TNameRead::NameThenBlank}) {
        NameRunScanner s(read);
        for (const Case &c : cases) {
            const QString text = QString::fromUtf8(c.Text);
            s.SetSkipIgnoreChars(c.SkipIgnored);
            s.SetSkipComments(c.SkipComments);
            s.ScanText(text);
            ASSERT_EQ(s.TokenCount(), static_cast<int>(c.Tokens.size()) + 1)
                << c.Text << " read " << static_cast<int>(read);
            for (std::size_t i = 0; i < c.Tokens.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << c.Text << " token " << i << " read " << static_cast<int>(read));
                const TvqToken *t = s.GetToken(static_cast<int>(i));
                const Tok &e = c.Tokens[i];
                EXPECT_EQ(t->Kind, e.Kind);
                EXPECT_EQ(t->Text, e.Text);
                EXPECT_EQ(t->Line, e.Line);
                EXPECT_EQ(t->Column, e.Column);
                EXPECT_EQ(t->Position, e.Position);
            }
            EXPECT_EQ(s.GetToken(s.TokenCount() - 1)->Position, text.size()) << c.Text;
        }
    }
}

// The ASCII set of a class holds the units the class takes lower-cased, and no line break or unit below 14.
TEST(ScannerSupport, AsciiSetHoldsTheUnitsItsClassTakesLowerCased)
{
    const TvqAsciiSet set =
        TvqAsciiSet::Of([](int C) { return C <= 13 || C == '_' || (C >= 'a' && C <= 'c'); });
    for (int c = 0; c < 128; ++c) {
        const bool expected = c == '_' || (c >= 'a' && c <= 'c') || (c >= 'A' && c <= 'C');
        EXPECT_EQ(set.Contains(c), expected) << c;
    }
}
