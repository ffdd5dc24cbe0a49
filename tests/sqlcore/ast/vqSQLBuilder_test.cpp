// The text builders: spaces and their levels, new lines, indents, keyword case, the fast one-line
// form, right-margin wrapping of the piped form, and copying of options.
#include "astTestPrinters.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderPiped.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Records the level of every space the builder writes.
class TRecordingBuilder : public TSQLBuilder
{
public:
    // Nothing here clears the list, not even a new Build, so levels of several texts written by
    // one builder add up in it.
    std::vector<int> SpaceKinds;

protected:
    // Notes the level and then passes it on to the base class, so the text comes out the same as
    // from a plain TSQLBuilder.
    void EmitSpace(int Kind) override
    {
        SpaceKinds.push_back(Kind);
        TSQLBuilder::EmitSpace(Kind);
    }
};

// Resets the builder, lets Write fill it and returns the text. Reset drops the earlier text but
// not the options, which is why tests can set a margin once and build several times. Flush comes
// before GetText so that a line still held back for layout is part of the result.
QString Build(TSQLBuilder &Builder, const std::function<void(TSQLBuilder &)> &Write)
{
    Builder.Reset();
    Write(Builder);
    Builder.Flush();
    return Builder.GetText();
}

// A SELECT written the way the statement nodes write one: clause keywords from a new line, contents
// indented under them, break levels 2 after commas and operators, 1 around AND/OR and before joins.
void WriteStatement(TSQLBuilder &B)
{
    // Writes identifiers, each followed by a space of the given level. The value 99 means no space
    // at all: it is used before a comma and at the end of a clause, where the caller writes the
    // next piece itself.
    auto Words = [&](std::initializer_list<std::pair<const char *, int>> Items) {
        for (const auto &[Text, SpaceAfter] : Items) {
            B.WriteIdentifier(QString::fromUtf8(Text));
            if (SpaceAfter != 99)
                B.Space(SpaceAfter);
        }
    };
    B.WriteKeyword(QStringLiteral("Select"));
    B.Space(3);
    // The indent is set after the keyword is written, so it does not move the current line. It
    // shows only on lines started before the matching Unindent, such as those a wrapping builder
    // adds.
    B.Indent(2);
    Words({{"a.id", 99}});
    B.WriteSymbol(QStringLiteral(","));
    B.Space(2);
    Words({{"a.name", 99}});
    B.WriteSymbol(QStringLiteral(","));
    B.Space(2);
    Words({{"b.total_amount", 99}});
    // Unindent has to precede NewLine, or the next clause keyword would start two columns in.
    B.Unindent();
    B.NewLine();
    B.WriteKeyword(QStringLiteral("From"));
    B.Space(3);
    B.Indent(2);
    Words({{"accounts", 3}, {"a", 1}});
    B.WriteKeyword(QStringLiteral("Inner"));
    B.Space(3);
    B.WriteKeyword(QStringLiteral("Join"));
    B.Space(3);
    Words({{"balances", 3}, {"b", 1}});
    B.WriteKeyword(QStringLiteral("On"));
    B.Space(3);
    Words({{"a.id", 2}});
    B.WriteSymbol(QStringLiteral("="));
    B.Space(2);
    Words({{"b.account_id", 99}});
    B.Unindent();
    B.NewLine();
    B.WriteKeyword(QStringLiteral("Where"));
    B.Space(3);
    B.Indent(2);
    Words({{"b.total_amount", 2}});
    B.WriteSymbol(QStringLiteral(">"));
    B.Space(2);
    B.WriteNumber(QStringLiteral("100"));
    B.Space(1);
    B.WriteKeyword(QStringLiteral("And"));
    B.Space(3);
    Words({{"a.name", 3}});
    B.WriteKeyword(QStringLiteral("Like"));
    B.Space(3);
    B.WriteString(QStringLiteral("'A%'"));
    B.Space(1);
    B.WriteKeyword(QStringLiteral("Or"));
    // Or has level 1 on both sides, while And has 1 before it and 3 after it, so a break is as
    // welcome after Or as before it.
    B.Space(1);
    Words({{"a.flag", 2}});
    B.WriteSymbol(QStringLiteral("="));
    B.Space(2);
    B.WriteNumber(QStringLiteral("1"));
    B.Unindent();
}

} // namespace

TEST(SQLBuilder, SpacesNewLinesAndIndents)
{
    struct Case
    {
        const char *Name;
        std::function<void(TSQLBuilder &)> Write;
        const char *Expected;
    };
    auto W = [](TSQLBuilder &B, const char *Text) { B.WriteIdentifier(QString::fromUtf8(Text)); };
    // Each case writes through the comma operator, which runs the calls from left to right. The
    // expected texts show that spaces and new lines are requests: they reach the output only when
    // a further text follows them on the proper side.
    const Case Cases[] = {
        {"one space between texts", [&](TSQLBuilder &B) { W(B, "a"), B.Space(3), B.Space(1), W(B, "b"); },
         "a b"},
        {"space then new line leaves no trailing space",
         [&](TSQLBuilder &B) { W(B, "a"), B.Space(3), B.NewLine(), W(B, "b"); }, "a\r\nb"},
        {"new line at the start writes nothing", [&](TSQLBuilder &B) { B.NewLine(), W(B, "a"); }, "a"},
        {"no empty lines", [&](TSQLBuilder &B) { W(B, "a"), B.NewLine(), B.NewLine(), W(B, "b"); }, "a\r\nb"},
        {"trailing space request writes nothing", [&](TSQLBuilder &B) { W(B, "a"), B.Space(3); }, "a"},
        {"no space before the first text of a line",
         [&](TSQLBuilder &B) { B.Space(3), W(B, "a"), B.Indent(2), B.NewLine(), B.Space(3), W(B, "b"); },
         "a\r\n  b"},
        {"indent after new line",
         [&](TSQLBuilder &B) {
             // Indent and Unindent both come before the NewLine they are meant for: b gets two
             // columns, and c is back at column zero.
             W(B, "a"), B.Indent(2), B.NewLine(), W(B, "b"), B.Unindent(), B.NewLine(), W(B, "c");
         },
         "a\r\n  b\r\nc"},
        {"indents add up",
         [&](TSQLBuilder &B) {
             // The two indents make 2 + 3 = 5 columns for b. One Unindent takes back only the last
             // one, so c still has 2.
             W(B, "a"), B.Indent(2), B.Indent(3), B.NewLine(), W(B, "b"), B.Unindent(), B.NewLine(),
                 W(B, "c");
         },
         "a\r\n     b\r\n  c"},
        {"new line or space",
         [&](TSQLBuilder &B) {
             // The first argument chooses: false asks for a space of the given level, true for a
             // new line, in which case the level does not show.
             W(B, "a"), B.NewLineOrSpace(false, 3), W(B, "b"), B.NewLineOrSpace(true, 3), W(B, "c");
         },
         "a b\r\nc"},
        {"keyword with space", [&](TSQLBuilder &B) { B.WriteKeywordSpace("Select", 3), W(B, "x"); },
         "Select x"},
    };
    for (const Case &C : Cases) {
        // A new builder for each case keeps indents left open by one case, as in "indents add up",
        // out of the next.
        TSQLBuilder Builder;
        EXPECT_EQ(Build(Builder, C.Write), QString::fromUtf8(C.Expected)) << C.Name;
    }
}

TEST(SQLBuilder, PendingSpacesKeepTheSmallestLevel)
{
    TRecordingBuilder Builder;
    Build(Builder, [](TSQLBuilder &B) {
        // Requests made before the next text merge into one space with the lowest level: 3, 1, 2
        // become 1, and -1, 4 become -1. EmitSpace therefore runs twice, not five times.
        B.WriteIdentifier("a"), B.Space(3), B.Space(1), B.Space(2), B.WriteIdentifier("b");
        B.Space(-1), B.Space(4), B.WriteIdentifier("c");
    });
    EXPECT_EQ(Builder.SpaceKinds, (std::vector<int>{1, -1}));
}

TEST(SQLBuilder, KeywordFormatCasesKeywordsOnly)
{
    // The keyword is passed as "Select" each time and only its case changes; the identifier must
    // keep its inner capital in all three formats.
    const std::pair<TvqKeywordFormat, const char *> Cases[] = {{akfFirstUpper, "Select MixedName"},
                                                               {akfUpperCase, "SELECT MixedName"},
                                                               {akfLowerCase, "select MixedName"}};
    for (const auto &[Format, Expected] : Cases) {
        TSQLBuilder Builder;
        Builder.SetKeywordFormat(Format);
        EXPECT_EQ(
            Build(Builder,
                  [](TSQLBuilder &B) { B.WriteKeywordSpace("Select", 3), B.WriteIdentifier("MixedName"); }),
            QString::fromUtf8(Expected));
    }
}

TEST(SQLBuilder, FastBuilderWritesOneLineWithoutIndentation)
{
    TSQLBuilderFast Fast;
    // The NewLine calls of WriteStatement come out as single spaces here, as between
    // b.total_amount and From, so the clauses do not run together.
    EXPECT_EQ(Build(Fast, WriteStatement),
              "Select a.id, a.name, b.total_amount From accounts a Inner Join balances b "
              "On a.id = b.account_id Where b.total_amount > 100 And a.name Like 'A%' Or "
              "a.flag = 1");
}

TEST(SQLBuilder, PlainBuilderNeverWraps)
{
    TSQLBuilder Plain;
    // The margin is only stored by this class: the lines below are far longer than 20 and still
    // break just where WriteStatement calls NewLine.
    Plain.SetRightMargin(20);
    EXPECT_EQ(Build(Plain, WriteStatement), "Select a.id, a.name, b.total_amount\r\nFrom accounts a Inner "
                                            "Join balances b On a.id = b.account_id\r\n"
                                            "Where b.total_amount > 100 And a.name Like 'A%' Or a.flag = 1");
}

TEST(SQLBuilder, OutputKeepsEveryPieceOverLongTextsAndReadsBetweenWrites)
{
    // Words and spaces in turn, starting with a space (never written at a line start), a word or an empty
    // text; long enough for the builder to hand out its text instead of keeping room for it.
    struct Case
    {
        const char *Name;
        bool SpaceFirst;
        // An empty first text still counts as a text: the space after it is written, so First ""
        // with three words gives " w w", beginning with a space. A space asked for before First is
        // dropped in any case.
        QString First;
        // Counts First as well, so the loop below starts at 1. With one-unit words, 40000 of them
        // make 40000 + 39999 = 79999 units.
        int Words;
        QString Word = QStringLiteral("w");
    };
    const Case Cases[] = {
        {"one word", false, QStringLiteral("w"), 1},
        {"space before the first word", true, QStringLiteral("w"), 3},
        {"an empty first text", false, QStringLiteral(""), 3},
        {"a long text", false, QStringLiteral("w"), 40000},
        {"a long text after a space", true, QStringLiteral("w"), 40000},
        {"words of 2 units", false, QStringLiteral("w"), 300, QStringLiteral("ab")},
        {"words of 3 units", false, QStringLiteral("w"), 300, QStringLiteral("abc")},
        {"words of 5 units", false, QStringLiteral("w"), 300, QStringLiteral("abcde")},
        {"words of 8 units", false, QStringLiteral("w"), 300, QStringLiteral("abcdefgh")},
        {"words of 11 units", false, QStringLiteral("w"), 300, QStringLiteral("abcdefghijk")},
        {"words of 16 units", false, QStringLiteral("w"), 5000, QStringLiteral("abcdefghijklmnop")},
        {"words of 17 units", false, QStringLiteral("w"), 5000, QStringLiteral("abcdefghijklmnopq")},
    };
    // One builder serves all cases and both rounds, so short texts are also built right after long
    // ones and whatever room it keeps between texts is put to the test.
    TSQLBuilderFast Builder;
    for (int Round = 0; Round < 2; ++Round) {
        for (const Case &C : Cases) {
            // Expected grows inside the lambda passed to Build, next to the calls it mirrors, so
            // it is complete only once Build has returned.
            QString Expected = C.First;
            const QString Text = Build(Builder, [&](TSQLBuilder &B) {
                if (C.SpaceFirst)
                    B.Space(3);
                B.WriteIdentifier(C.First);
                for (int I = 1; I < C.Words; ++I) {
                    B.Space(3);
                    B.WriteIdentifier(C.Word);
                    Expected += u' ' + C.Word;
                }
            });
            EXPECT_EQ(Text, Expected) << C.Name << ", round " << Round;
            // Writing on after a read continues the same text.
            Builder.Space(2);
            // No Reset and no Flush here: the space and the symbol must be added to the text
            // already read, and GetText must show them at once.
            Builder.WriteSymbol(QStringLiteral(";"));
            EXPECT_EQ(Builder.GetText(), Expected + QStringLiteral(" ;")) << C.Name << ", round " << Round;
        }
    }
}

// A text read from the builder stays as it was read while its reader keeps it: when the builder writes on
// without a Reset, and when it builds the next texts (which may reuse the room the kept one was written in,
// once its reader let it go). Texts of every size: in a room they fill, in a room they fill little (after
// a longer one), and too long to keep room for.
TEST(SQLBuilder, TextsReadStayAsTheyWereWhileTheBuilderWritesOn)
{
    struct Case
    {
        const char *Name;
        // With two-unit words, a count of n gives 3n - 1 units: 3 words make 8, 150 make 449 and
        // 40000 make 119999.
        int Words;
    };
    const Case Cases[] = {
        {"a short text", 3},    {"a text of a few hundred units", 150}, {"a short text after a long one", 2},
        {"a long text", 40000}, {"a short text after that", 4},         {"one of a thousand units", 500},
    };
    // Builds the expected text without the builder, so that an error in the builder cannot show up
    // on both sides of a comparison.
    auto Words = [](int Count, const QString &Word) {
        QString Text = Word;
        for (int I = 1; I < Count; ++I)
            Text += u' ' + Word;
        return Text;
    };
    auto Write = [](TSQLBuilder &B, int Count, const QString &Word) {
        B.WriteIdentifier(Word);
        for (int I = 1; I < Count; ++I) {
            B.Space(3);
            B.WriteIdentifier(Word);
        }
    };
    TSQLBuilderFast Builder;
    // In the first pass the texts are kept until the pass ends, so their storage stays in use. In
    // the second they are let go after each case, which leaves the builder free to take the room
    // again.
    for (const bool Keep : {true, false}) {
        // Declared inside the loop so that the kept texts of the first pass are released before
        // the second one starts.
        std::vector<QString> Kept;
        std::vector<QString> Expected;
        for (const Case &C : Cases) {
            const QString Text =
                Build(Builder, [&](TSQLBuilder &B) { Write(B, C.Words, QStringLiteral("ab")); });
            EXPECT_EQ(Text, Words(C.Words, QStringLiteral("ab"))) << C.Name;
            // Writing on changes the builder's text, not the one read.
            Builder.Space(3);
            Builder.WriteIdentifier(QStringLiteral("cd"));
            EXPECT_EQ(Builder.GetText(), Words(C.Words, QStringLiteral("ab")) + QStringLiteral(" cd"))
                << C.Name;
            // A QString copy shares its data with the original, so a builder that wrote on in the
            // same storage would change Text as well. This second comparison, after the write,
            // would show it.
            EXPECT_EQ(Text, Words(C.Words, QStringLiteral("ab"))) << C.Name;
            if (Keep) {
                // This copy shares storage with Text and keeps it alive after Text goes out of
                // scope at the end of the case.
                Kept.push_back(Text);
                Expected.push_back(Words(C.Words, QStringLiteral("ab")));
            }
            // The next build, read and let go at once, over the room of the texts kept or let go.
            const QString Next =
                Build(Builder, [&](TSQLBuilder &B) { Write(B, C.Words, QStringLiteral("xy")); });
            EXPECT_EQ(Next, Words(C.Words, QStringLiteral("xy"))) << C.Name;
            // Checks all texts kept so far, not only the latest, since a later build could
            // overwrite the room of a much earlier one. When Keep is false the list is empty and
            // the loop does nothing.
            for (std::size_t I = 0; I < Kept.size(); ++I)
                EXPECT_EQ(Kept[I], Expected[I]) << C.Name << ", kept text " << I;
        }
    }
}

// A quoted name written in its three pieces gives what writing the whole quoted text gives, in every
// builder (the plain ones append the pieces, the others lay out the whole): at a line start after a space,
// after a word, alone, with quotes of two units or none, and long enough to wrap.
TEST(SQLBuilder, QuotedIdentifierPiecesWriteAsTheWholeName)
{
    // Begin and End may be empty, as for x, and then the body alone must come out. The two flags
    // choose what is written before the name: a space, a word with a space, both or neither.
    const struct
    {
        QString Begin, Body, End;
        bool SpaceFirst;
        bool WordFirst;
    } Cases[] = {
        {"\"", "Order", "\"", true, false},
        {"`", "my table", "`", false, true},
        {"[", "a long column name of more than sixteen units", "]", false, true},
        {"", "x", "", true, true},
        {"\"", "a", "\"", false, false},
    };
    std::vector<std::function<std::unique_ptr<TSQLBuilder>()>> Makers = {
        [] { return std::make_unique<TSQLBuilder>(); },
        [] { return std::make_unique<TSQLBuilderFast>(); },
        [] { return std::make_unique<TRecordingBuilder>(); },
        [] {
            // The margin of 20 is narrower than the bracketed name, so the pieces have to be
            // measured as one text for the breaks to match.
            auto Piped = std::make_unique<TSQLBuilderPiped>();
            Piped->SetRightMargin(20);
            return Piped;
        },
    };
    for (const auto &Make : Makers) {
        for (const auto &C : Cases) {
            auto Write = [&](bool Pieces) {
                // Pieces is captured by value because it is a parameter of the outer lambda and is
                // gone when the returned one runs. The case is captured by reference and outlives
                // both.
                return [&, Pieces](TSQLBuilder &B) {
                    // Three rounds also place a name directly after the previous one. With both
                    // flags false, the quoted a is written three times with nothing between.
                    for (int Round = 0; Round < 3; ++Round) {
                        if (C.SpaceFirst)
                            B.Space(3);
                        if (C.WordFirst) {
                            B.WriteIdentifier(QStringLiteral("word"));
                            B.Space(2);
                        }
                        if (Pieces)
                            B.WriteQuotedIdentifier(C.Begin, C.Body, C.End);
                        else
                            B.WriteIdentifier(C.Begin + C.Body + C.End);
                    }
                };
            };
            // Two separate builders of the same kind are compared, so neither text can depend on
            // what the other way of writing left behind.
            std::unique_ptr<TSQLBuilder> Whole = Make();
            std::unique_ptr<TSQLBuilder> Pieces = Make();
            EXPECT_EQ(Build(*Pieces, Write(true)), Build(*Whole, Write(false))) << C.Body.toStdString();
            // A name written alone is the whole text.
            EXPECT_EQ(
                Build(*Pieces, [&](TSQLBuilder &B) { B.WriteQuotedIdentifier(C.Begin, C.Body, C.End); }),
                C.Begin + C.Body + C.End);
        }
    }
}

TEST(SQLBuilderPiped, GoldenStatementAtMargins80And20)
{
    TSQLBuilderPiped Piped;
    // The longest line, the Where clause, has 61 units and fits the default margin of 80, so the
    // result equals that of the plain builder.
    EXPECT_EQ(Build(Piped, WriteStatement), "Select a.id, a.name, b.total_amount\r\nFrom accounts a Inner "
                                            "Join balances b On a.id = b.account_id\r\n"
                                            "Where b.total_amount > 100 And a.name Like 'A%' Or a.flag = 1");

    Piped.SetRightMargin(20);
    // A line of exactly 20 units still fits, as "Select a.id, a.name," and the last line show.
    // "Inner Join balances" would take 21 with its indent, so it breaks after Join. Wrapped lines
    // take the indent of 2 that is open in their clause, while From and Where stay at column zero.
    EXPECT_EQ(Build(Piped, WriteStatement), "Select a.id, a.name,\r\n"
                                            "  b.total_amount\r\n"
                                            "From accounts a\r\n"
                                            "  Inner Join\r\n"
                                            "  balances b\r\n"
                                            "  On a.id =\r\n"
                                            "  b.account_id\r\n"
                                            "Where b.total_amount\r\n"
                                            "  > 100\r\n"
                                            "  And a.name Like\r\n"
                                            "  'A%' Or a.flag = 1");
}

TEST(SQLBuilderPiped, WrappingEdgeCases)
{
    TSQLBuilderPiped Piped;
    Piped.SetRightMargin(20);
    // A text longer than the margin with no candidate before it stays on its line, and so does the
    // rest of that line: the overflow is found at the first element.
    EXPECT_EQ(Build(Piped,
                    [](TSQLBuilder &B) {
                        B.WriteIdentifier("a_very_long_identifier_name"), B.Space(3), B.WriteIdentifier("x");
                    }),
              "a_very_long_identifier_name x");
    // A line that fits is not broken; a space of level -1 is never a break.
    EXPECT_EQ(Build(Piped,
                    [](TSQLBuilder &B) {
                        B.WriteIdentifier("12345678901"), B.Space(-1), B.WriteIdentifier("123456789");
                    }),
              "12345678901 123456789");
    EXPECT_EQ(Build(Piped,
                    [](TSQLBuilder &B) {
                        // The line has 12 + 1 + 9 = 22 units and passes the margin of 20, but its
                        // only space has level -1, so it stays whole.
                        B.WriteIdentifier("123456789012"), B.Space(-1), B.WriteIdentifier("123456789");
                    }),
              "123456789012 123456789");
    // A zero-width break mark is a candidate too.
    EXPECT_EQ(Build(Piped,
                    [](TSQLBuilder &B) {
                        // The two texts make 11 + 11 = 22 units, too many for 20. The mark itself
                        // writes no character, so nothing is lost or added at the break.
                        B.WriteIdentifier("1234567890("), B.BreakMark(0), B.WriteIdentifier("1234567890)");
                    }),
              "1234567890(\r\n1234567890)");
    // A lower level wins over a later higher one.
    EXPECT_EQ(Build(Piped,
                    [](TSQLBuilder &B) {
                        // The whole line would have 4 + 1 + 10 + 1 + 8 = 24 units. Breaking at the
                        // level 3 space would fill the first line better, but level 0 wins; the
                        // remaining 19 units then fit.
                        B.WriteIdentifier("aaaa"), B.Space(0), B.WriteIdentifier("bbbbbbbbbb"), B.Space(3),
                            B.WriteIdentifier("cccccccc");
                    }),
              "aaaa\r\nbbbbbbbbbb cccccccc");

    Piped.SetRightMargin(0); // no wrapping
    EXPECT_EQ(Build(Piped, WriteStatement), "Select a.id, a.name, b.total_amount\r\nFrom accounts a Inner "
                                            "Join balances b On a.id = b.account_id\r\n"
                                            "Where b.total_amount > 100 And a.name Like 'A%' Or a.flag = 1");
}

TEST(SQLBuilderPiped, DynamicIndentsLineUpWithTheOpeningColumn)
{
    TSQLBuilderPiped Piped;
    Piped.SetRightMargin(20);
    // With this option on, Indent takes the column reached so far as its base instead of adding
    // its argument to the outer indent.
    Piped.SetDynamicIndents(true);
    auto Write = [](TSQLBuilder &B) {
        B.WriteKeyword("Where");
        B.Space(3);
        // At this point "Where " fills six columns, so wrapped lines start at column 6 and not at
        // 2. The request must follow the space for the words to line up with alpha.
        B.Indent(2);
        for (const char *Word : {"alpha", "And", "beta", "And", "gamma", "And", "delta"}) {
            B.WriteIdentifier(QString::fromUtf8(Word));
            // All breaks between the words have the same level, so position alone decides. "Where
            // alpha And beta" has exactly 20 units and stays; the second line stops at 19, since
            // delta would bring it to 25. The space after delta is dropped by the NewLine.
            B.Space(1);
        }
        B.Unindent();
        B.NewLine();
        B.WriteIdentifier("end");
    };
    EXPECT_EQ(Build(Piped, Write), "Where alpha And beta\r\n      And gamma And\r\n      delta\r\nend");
}

TEST(SQLBuilderPiped, BreakScoreFormula)
{
    // The level multiplies a penalty taken from 100, so level 0 scores 100 whatever the position.
    // At level 2 the second argument 15 costs 2 * 15 = 30, while 5 costs 2 * 10.5 = 21: the
    // penalty does not grow in proportion to it.
    EXPECT_DOUBLE_EQ(TSQLBuilderPiped::BreakScore(0, 3), 100);
    EXPECT_DOUBLE_EQ(TSQLBuilderPiped::BreakScore(2, 15), 70);
    EXPECT_DOUBLE_EQ(TSQLBuilderPiped::BreakScore(2, 5), 100 - 2 * 10.5);
}

TEST(SQLBuilder, AssignCopiesEveryOptionWithOneChangeReport)
{
    TSQLBuilderPiped Source;
    // An option left at its default would look copied even if Assign skipped it, so a value such
    // as 40 instead of 80 is needed. An option added to the builder needs a line here and a check
    // below.
    Source.SetRightMargin(40);
    Source.SetKeywordFormat(akfLowerCase);
    Source.SetQuoteIdentifiers(icAll);
    Source.SetObjectPrefixSkipping(opsSkipNone);
    Source.SetUseAltNames(false);
    Source.SetExpandVirtualFields(true);
    Source.SetExpandVirtualObjects(true);
    Source.SetParenthesizeANDGroups(false);
    Source.SetParenthesizeSingleCriterion(true);
    Source.SetOuterKeywordInLinks(skPrintAlways);
    Source.SetInnerKeywordInLinks(skSkipIfPossible);
    Source.SetAsKeywordInExpressionAlias(skPrintAlways);
    Source.SetAsKeywordInObjectAlias(skSkipIfPossible);
    Source.SetDynamicIndents(true);
    Source.SetDynamicRightMargin(true);
    // The nested formats are changed in three different query formats and at different depths, so
    // a copy that stops at the top level or mixes up the formats is noticed.
    Source.MainQueryFormat()->SetIndentGlobal(4);
    Source.MainQueryFormat()->FromClauseFormat()->JoinConditionFormat()->SetNewLineAfter(nlAllLogical);
    Source.CTESubQueryFormat()->OrderByFormat()->SetNewLineBeforeComma(true);
    Source.ExpressionsSubQueryFormat()->SetMainPartsFromNewLine(true);

    TSQLBuilderPiped Target;
    int Changes = 0;
    // The handler is set before Assign and counts through a reference. Many options change in that
    // one call, yet listeners must hear of it once, after which they can read a consistent set.
    Target.SetOnChange([&](TObject *) { ++Changes; });
    Target.Assign(&Source);
    EXPECT_EQ(Changes, 1);

    EXPECT_EQ(Target.RightMargin(), 40);
    EXPECT_EQ(Target.KeywordFormat(), akfLowerCase);
    EXPECT_EQ(Target.QuoteIdentifiers(), icAll);
    EXPECT_EQ(Target.ObjectPrefixSkipping(), opsSkipNone);
    EXPECT_FALSE(Target.UseAltNames());
    EXPECT_TRUE(Target.ExpandVirtualFields());
    EXPECT_TRUE(Target.ExpandVirtualObjects());
    EXPECT_FALSE(Target.ParenthesizeANDGroups());
    EXPECT_TRUE(Target.ParenthesizeSingleCriterion());
    EXPECT_EQ(Target.OuterKeywordInLinks(), skPrintAlways);
    EXPECT_EQ(Target.InnerKeywordInLinks(), skSkipIfPossible);
    EXPECT_EQ(Target.AsKeywordInExpressionAlias(), skPrintAlways);
    EXPECT_EQ(Target.AsKeywordInObjectAlias(), skSkipIfPossible);
    EXPECT_TRUE(Target.DynamicIndents());
    EXPECT_TRUE(Target.DynamicRightMargin());
    EXPECT_EQ(Target.MainQueryFormat()->IndentGlobal(), 4);
    EXPECT_EQ(Target.MainQueryFormat()->FromClauseFormat()->JoinConditionFormat()->NewLineAfter(),
              nlAllLogical);
    EXPECT_TRUE(Target.CTESubQueryFormat()->OrderByFormat()->NewLineBeforeComma());
    EXPECT_TRUE(Target.ExpressionsSubQueryFormat()->MainPartsFromNewLine());

    Changes = 0;
    // Assign has to compare values and not just copy them, or this second call would raise the
    // count to 1.
    Target.Assign(&Source); // nothing differs: nothing to report
    EXPECT_EQ(Changes, 0);
}

TEST(SQLBuilder, DefaultsAndChangesOfNestedFormatsReachTheBuilder)
{
    TSQLBuilder Builder;
    EXPECT_EQ(Builder.RightMargin(), 80);
    EXPECT_EQ(Builder.QuoteIdentifiers(), icIfNeed);
    EXPECT_TRUE(Builder.MainQueryFormat()->MainPartsFromNewLine());
    EXPECT_TRUE(Builder.MainQueryFormat()->FromClauseFormat()->NewLineAfterDatasource());
    // Subquery formats start with other defaults than the main query: their clauses and data
    // sources stay on one line, where the main query puts them on new lines.
    TSQLBuilderSelectFormat *Sub = Builder.ExpressionsSubQueryFormat();
    EXPECT_FALSE(Sub->MainPartsFromNewLine());
    EXPECT_FALSE(Sub->FromClauseFormat()->NewLineAfterDatasource());
    EXPECT_EQ(Sub->WhereFormat()->NewLineAfter(), nlTopmostOr);
    EXPECT_EQ(Sub->IndentInPart(), 2);

    int Changes = 0;
    Builder.SetOnChange([&](TObject *) { ++Changes; });
    // The change is made three formats below the builder and must pass up through each owner to
    // reach the handler set on the builder itself.
    Builder.FromSubQueryFormat()->FromClauseFormat()->JoinConditionFormat()->SetIndentNestedConditions(4);
    EXPECT_EQ(Changes, 1);
    // Setting the value it already has is not a change, so the count stays at 1.
    Builder.FromSubQueryFormat()->FromClauseFormat()->JoinConditionFormat()->SetIndentNestedConditions(4);
    EXPECT_EQ(Changes, 1);
}
