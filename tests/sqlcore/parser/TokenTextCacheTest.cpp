// The scanners' word cache: every token gets the text at its place and, for a word, the kind its lookup
// gives, however many words meet in one place of the cache and however often they come back.
#include "sqlcore/common/vqInternedText.h"
#include "sqlcore/parser/vqToken.h"
#include "sqlcore/parser/vqTokenTextCache.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kWord = 7;
constexpr int32_t kKeyword = 8;
constexpr int32_t kOther = 9;

// Words starting with "k" are keywords.
int32_t LookupKind(const QChar *Chars, int Length)
{
    return Length > 0 && Chars[0] == u'k' ? kKeyword : kWord;
}

// Words of every length up to past the longest one kept, differing from each other in one unit anywhere
// (first, middle, last, and each place of a group of four), in letter case, and beyond ASCII.
QStringList Words()
{
    QStringList Words;
    for (int Length = 1; Length <= 40; ++Length) {
        const QString Base(Length, u'a');
        Words << Base;
        for (int At = 0; At < Length; ++At) {
            QString Changed = Base;
            Changed[At] = u'b';
            Words << Changed;
            Changed[At] = QChar(0x3B2);
            Words << Changed;
        }
        Words << QStringLiteral("k") + Base.left(Length - 1) << Base.toUpper();
    }
    for (int I = 0; I < 3000; ++I)
        Words << QStringLiteral("t%1").arg(I);
    return Words;
}

} // namespace

TEST(TokenTextCache, EveryWordKeepsItsTextAndKindOverManyWordsAndRounds)
{
    const QStringList List = Words();
    const QString Text = List.join(u' ');
    TvqTokenTextCache Cache;
    Cache.SetLookup(kWord, LookupKind);
    for (int Round = 0; Round < 3; ++Round) {
        int Position = 0;
        int Index = 0;
        for (const QString &Word : List) {
            // Every third word is read as another kind of token: it keeps that kind.
            const bool Other = Index++ % 3 == Round;
            TvqToken Token(Other ? kOther : kWord, Position, 1, 1);
            Cache.SetText(Token, Text, static_cast<int>(Word.size()));
            ASSERT_EQ(Token.Text, Word) << "round " << Round;
            const int32_t Expected = Other ? kOther : (Word.startsWith(u'k') ? kKeyword : kWord);
            ASSERT_EQ(Token.Kind, Expected) << Word.toStdString() << ", round " << Round;
            Position += static_cast<int>(Word.size()) + 1;
        }
    }
    // Texts outside the scanned text or of no length are copied as they are.
    TvqToken Past(kWord, static_cast<int>(Text.size()) - 2, 1, 1);
    Cache.SetText(Past, Text, 5);
    EXPECT_EQ(Past.Text, Text.mid(Text.size() - 2));
    TvqToken Empty(kWord, 0, 1, 1);
    Cache.SetText(Empty, Text, 0);
    EXPECT_TRUE(Empty.Text.isEmpty());
}

TEST(TokenTextCache, ANameTakesTheTextAndKindOfTheWordAtItsUnits)
{
    // Names read straight from their units, met first and again, among words of the text way that share
    // their places (every length, one unit beyond ASCII, past the longest kept).
    const QStringList List = Words();
    const QString Text = List.join(u' ');
    TvqTokenTextCache Cache;
    Cache.SetLookup(kWord, LookupKind);
    for (int Round = 0; Round < 3; ++Round) {
        int Position = 0;
        int Index = 0;
        for (const QString &Word : List) {
            const int Length = static_cast<int>(Word.size());
            TvqToken Token(0, Position, 1, 1);
            if (Index++ % 2 == Round % 2) {
                Token.Kind = kWord;
                Cache.SetText(Token, Text, Length);
            } else {
                Cache.SetNameText(Token, Text.constData() + Position, Length);
            }
            ASSERT_EQ(Token.Text, Word) << "round " << Round;
            ASSERT_EQ(Token.Kind, Word.startsWith(u'k') ? kKeyword : kWord)
                << Word.toStdString() << ", round " << Round;
            Position += Length + 1;
        }
    }
}

TEST(TokenTextCache, ATokenHoldingATextTakesTheWordsText)
{
    // A token comes fresh from the scanner, but one that already holds a text (its own copy, not a
    // shared one) must end with the word's text as well: met first, met again, and of one unit.
    const QString Text = QStringLiteral("kword word a");
    const struct
    {
        int Position;
        int Length;
        const char *Word;
        int32_t Kind;
    } Cases[] = {{0, 5, "kword", kKeyword},
                 {0, 5, "kword", kKeyword},
                 {6, 4, "word", kWord},
                 {6, 4, "word", kWord},
                 {11, 1, "a", kWord}};
    TvqTokenTextCache Cache;
    Cache.SetLookup(kWord, LookupKind);
    for (const auto &Case : Cases) {
        TvqToken Token(kWord, Case.Position, 1, 1, QString(40, u'x'));
        Cache.SetText(Token, Text, Case.Length);
        EXPECT_EQ(Token.Text, QLatin1String(Case.Word));
        EXPECT_EQ(Token.Kind, Case.Kind) << Case.Word;
    }
}

TEST(TokenTextCache, PunctuationTakesTheTextEveryTokenOfItsUnitGets)
{
    // Every ASCII unit, the zero unit and letters included: the same text as SetText gives a token of
    // that one unit, shared (the same units, no counted block), and the token keeps its kind.
    TvqTokenTextCache Cache;
    Cache.SetLookup(kWord, LookupKind);
    for (char16_t Unit = 0; Unit < 128; ++Unit) {
        const QString Text = QStringLiteral("x") + QChar(Unit) + QStringLiteral("y");
        TvqToken ByText(kOther, 1, 2, 1);
        Cache.SetText(ByText, Text, 1);
        for (int Round = 0; Round < 2; ++Round) {
            TvqToken Token(kOther, 1, 2, 1);
            Cache.SetPunctuationText(Token, Unit);
            ASSERT_EQ(Token.Text, QString(QChar(Unit))) << int(Unit);
            EXPECT_EQ(Token.Text.constData(), ByText.Text.constData()) << int(Unit);
            EXPECT_TRUE(HasNoCountedBlock(Token.Text)) << int(Unit);
            EXPECT_EQ(Token.Kind, kOther) << int(Unit);
        }
    }
}
