#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The tokens of Text after the first, as kind⟨text⟩ at line:column (the column less Shift on the first
// line), and the first token's text.
struct TTokensAfterFirst
{
    QString First;
    QStringList Rest;
};

TTokensAfterFirst TokensAfterFirst(TvqBaseScanner &Scanner, const QString &Text, int Shift)
{
    Scanner.ScanText(Text);
    TTokensAfterFirst out;
    out.First = Scanner.GetToken(0)->Text;
    for (int i = 1; i < Scanner.TokenCount(); ++i) {
        const TvqToken *t = Scanner.GetToken(i);
        const int column = t->Line == 1 ? t->Column - Shift : t->Column;
        out.Rest << QStringLiteral("%1⟨%2⟩ at %3:%4").arg(t->Kind).arg(t->Text).arg(t->Line).arg(column);
    }
    return out;
}

} // namespace

TEST(DialectScanners, OneBlankAfterATokenReadsAsSeveralDo)
{
    // A token of one unit or a name steps over one blank after it within its own reading, where the unit
    // after the blank begins a token. Whatever follows the blank (a name in either case, a number,
    // punctuation, a string, a quoted name, a parameter, a comment), the tokens after it are those that
    // three blanks, skipped the long way, give, at the same lines and columns (less the two blanks), in
    // every dialect, with comments skipped or read as tokens.
    RegisterSyntaxProviders();
    // Names and numbers; punctuation and operators; strings, quoted names and parameters; comments.
    const QStringList followers = {
        QStringLiteral("y"),         QStringLiteral("Y"),     QStringLiteral("\u00e9t\u00e9"),
        QStringLiteral("1"),         QStringLiteral("1.5e3"), QStringLiteral(".5"),
        QStringLiteral("("),         QStringLiteral(")"),     QStringLiteral(","),
        QStringLiteral(";"),         QStringLiteral("*"),     QStringLiteral("<="),
        QStringLiteral("="),         QStringLiteral("|| z"),  QStringLiteral("~"),
        QStringLiteral("!= z"),      QStringLiteral("- z"),   QStringLiteral("/z"),
        QStringLiteral("\\"),        QStringLiteral("'s'"),   QStringLiteral("\"q\""),
        QStringLiteral("[b]"),       QStringLiteral("`b`"),   QStringLiteral("N'n'"),
        QStringLiteral("E'e'"),      QStringLiteral("X'1f'"), QStringLiteral("{d '2001-01-01'}"),
        QStringLiteral("$q$ s $q$"), QStringLiteral("$1"),    QStringLiteral("@v"),
        QStringLiteral(":p"),        QStringLiteral("?"),     QStringLiteral("&p"),
        QStringLiteral("-- c\nz"),   QStringLiteral("--z"),   QStringLiteral("/* c */ z"),
        QStringLiteral("# c\nz")};
    int compared = 0;
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqBaseScanner &scanner = *made.Scanner;
        for (const bool skipComments : {true, false}) {
            scanner.SetSkipComments(skipComments);
            QStringList leaders{QStringLiteral("x"), QStringLiteral("Xy_1")};
            for (char16_t c = 33; c < 127; ++c)
                leaders << QString(QChar(c));
            for (const QString &leader : leaders) {
                for (const QString &after : followers) {
                    const TTokensAfterFirst one = TokensAfterFirst(scanner, leader + u' ' + after, 0);
                    const TTokensAfterFirst three =
                        TokensAfterFirst(scanner, leader + QStringLiteral("   ") + after, 2);
                    // Only where the leader is a token of its own (a quote, for one, takes the blank in).
                    if (one.First != leader || three.First != leader)
                        continue;
                    ++compared;
                    EXPECT_EQ(one.Rest.join(u' ').toStdString(), three.Rest.join(u' ').toStdString())
                        << dialect.toStdString() << (skipComments ? "" : " (comments as tokens)") << ": "
                        << (leader + u' ' + after).toStdString();
                }
            }
        }
        scanner.SetSkipComments(true);
    }
    EXPECT_GT(compared, 10000);
}

TEST(DialectScanners, TheEndOfTheTextStandsWhereTheTextEndsAfterAnyToken)
{
    // Most texts end right after their last token, which the reading of the token itself meets: the
    // tokens are those that two blanks after it, skipped the long way, give, and the end token stands
    // at the text's length, on its line and column (the next line's start after a line break), in
    // every dialect, with comments skipped or read as tokens.
    RegisterSyntaxProviders();
    const QString zero(QChar(0));
    const QStringList forms = {
        QStringLiteral("y"),
        QStringLiteral("Y"),
        QStringLiteral("select"),
        QStringLiteral("a_rather_long_name_of_a_column"),
        QStringLiteral("\u00e9t\u00e9"),
        QStringLiteral("y\u00e9"),
        QStringLiteral("1"),
        QStringLiteral("42"),
        QStringLiteral("1.5e3"),
        QStringLiteral("1."),
        QStringLiteral("1e"),
        QStringLiteral(".5"),
        QStringLiteral("0x1f"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral(","),
        QStringLiteral(";"),
        QStringLiteral("."),
        QStringLiteral("*"),
        QStringLiteral("<="),
        QStringLiteral("<"),
        QStringLiteral("="),
        QStringLiteral("||"),
        QStringLiteral("|"),
        QStringLiteral("!="),
        QStringLiteral("-"),
        QStringLiteral("/"),
        QStringLiteral("\\"),
        QStringLiteral("'s'"),
        QStringLiteral("'a''b'"),
        QStringLiteral("'a rather long string, longer than any kept word'"),
        QStringLiteral("\"q\""),
        QStringLiteral("[b]"),
        QStringLiteral("`b`"),
        QStringLiteral("N'n'"),
        QStringLiteral("X'1f'"),
        QStringLiteral("$1"),
        QStringLiteral("@v"),
        QStringLiteral(":p"),
        QStringLiteral("?"),
        QStringLiteral("&p"),
        QStringLiteral("-- c"),
        QStringLiteral("/* c */"),
        QStringLiteral("/* c"),
        QStringLiteral("# c #"),
        zero,
        QStringLiteral("y") + zero,
        QStringLiteral(",") + zero,
    };
    int compared = 0;
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqBaseScanner &scanner = *made.Scanner;
        for (const bool skipComments : {true, false}) {
            scanner.SetSkipComments(skipComments);
            for (const QString &lead : {QString(), QStringLiteral("x "), QStringLiteral("x"),
                                        QStringLiteral("x\n"), QStringLiteral("(")}) {
                for (const QString &form : forms) {
                    const QString text = lead + form;
                    const std::string where = dialect.toStdString() +
                                              (skipComments ? "" : " (comments as tokens)") + ": " +
                                              ShowEscapes(text).toStdString();
                    const TTokensAfterFirst blanks =
                        TokensAfterFirst(scanner, text + QStringLiteral("  "), 0);
                    const TTokensAfterFirst ended = TokensAfterFirst(scanner, text, 0);
                    const TvqToken &end = *scanner.GetToken(scanner.TokenCount() - 1);
                    const int lastBreak = static_cast<int>(text.lastIndexOf(u'\n'));
                    const QString at =
                        QStringLiteral("%1 at %2:%3").arg(end.Position).arg(end.Line).arg(end.Column);
                    const QString expected = QStringLiteral("%1 at %2:%3")
                                                 .arg(text.size())
                                                 .arg(1 + text.count(u'\n'))
                                                 .arg(text.size() - lastBreak);
                    ++compared;
                    EXPECT_EQ(end.Kind, 0) << where;
                    EXPECT_EQ(at.toStdString(), expected.toStdString()) << where;
                    // Everything but the end token, which the blanks move on.
                    QStringList before = blanks.Rest;
                    QStringList after = ended.Rest;
                    if (!before.isEmpty())
                        before.removeLast();
                    if (!after.isEmpty())
                        after.removeLast();
                    EXPECT_EQ(ended.First.toStdString(), blanks.First.toStdString()) << where;
                    EXPECT_EQ(after.join(u' ').toStdString(), before.join(u' ').toStdString()) << where;
                }
            }
        }
        scanner.SetSkipComments(true);
    }
    EXPECT_GT(compared, 2000);
}

TEST(DialectScanners, AWordBeginningBeyondAsciiReadsWholeWhereverItStands)
{
    // Where letters beyond ASCII continue a name (z followed by them is one name), they begin one too: a
    // word of them is one name, of the kind of a plain one, at the start of the text, after blanks,
    // after a line break of either kind and after a comment, in every dialect.
    RegisterSyntaxProviders();
    const QStringList words = {
        QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u00dfe"),      QStringLiteral("\u00f6l"),
        QStringLiteral("\u00c5r"),       QStringLiteral("\u03b1\u03b2"), QStringLiteral("\u0416\u0438"),
        QStringLiteral("\u540d\u524d"),  QStringLiteral("\uac00\ub098"), QStringLiteral("\u05d0b"),
        QStringLiteral("\u0e01x"),       QStringLiteral("\u3042\u3044"), QStringLiteral("\u4e00z"),
        QStringLiteral("\u7acb\u5834"),  QStringLiteral("\u9f8dq"),      QStringLiteral("\ud55c\uae00"),
        QStringLiteral("\u0101\u0103"),  QStringLiteral("\u1e00a"),      QStringLiteral("\u2c00b"),
        QStringLiteral("\ua000c"),       QStringLiteral("\uff41\uff42")};
    const QStringList before = {QString(),
                                QStringLiteral("  "),
                                QStringLiteral("\n"),
                                QStringLiteral("\r\n"),
                                QStringLiteral("/* c */"),
                                QStringLiteral("/* c\n */ "),
                                QStringLiteral("x\n"),
                                QStringLiteral("x "),
                                QStringLiteral("x -- c\n")};
    int compared = 0;
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqBaseScanner &scanner = *made.Scanner;
        for (const QString &word : words) {
            scanner.ScanText(QStringLiteral("z") + word);
            if (scanner.TokenCount() != 2)
                continue;
            const int32_t name = scanner.GetToken(0)->Kind;
            for (const QString &lead : before) {
                const QString text = lead + word + QStringLiteral(" ,");
                scanner.ScanText(text);
                const int index = lead.startsWith(u'x') ? 1 : 0;
                const TvqToken *t = scanner.GetToken(index);
                ++compared;
                EXPECT_EQ(QStringLiteral("%1⟨%2⟩ %3")
                              .arg(t->Kind)
                              .arg(t->Text, scanner.GetToken(index + 1)->Text)
                              .toStdString(),
                          QStringLiteral("%1⟨%2⟩ ,").arg(name).arg(word).toStdString())
                    << dialect.toStdString() << ": " << text.toStdString();
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(DialectScanners, EveryLineBreakCountsItsLineInErrorPositions)
{
    // LF alone and CR alone are one line break each, CR LF is one; so a blank line written with LF only
    // (LF LF), CR CR and LF CR are two. The token a parse error names stands on its true line and column
    // after each, after a comment ending in one or holding them, in every dialect.
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Sql;
        const char *Token;
        int Line, Column;
    } cases[] = {
        {"SELECT a,\n  , b FROM t", ",", 2, 3},          {"SELECT a,\r\n  , b FROM t", ",", 2, 3},
        {"SELECT a,\r  , b FROM t", ",", 2, 3},          {"SELECT a,\n\n  , b FROM t", ",", 3, 3},
        {"SELECT a,\r\r  , b FROM t", ",", 3, 3},        {"SELECT a,\n\r  , b FROM t", ",", 3, 3},
        {"SELECT a,\r\n\r\n  , b FROM t", ",", 3, 3},    {"SELECT a,\r\n\n\r\r\n\t, b FROM t", ",", 5, 2},
        {"SELECT a,\n \n\n, b FROM t", ",", 4, 1},       {"SELECT a, -- c\n\n  , b FROM t", ",", 3, 3},
        {"SELECT a, /* c\n\n */ , b FROM t", ",", 3, 5}, {"SELECT a\n\nFROM t\n\nWHERE a =", "EOF", 5, 10},
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        for (const Case &c : cases) {
            const std::string where =
                dialect.toStdString() + ": " + ShowEscapes(QString::fromUtf8(c.Sql)).toStdString();
            try {
                made.Context->ParseSelectStatement(QString::fromUtf8(c.Sql));
                ADD_FAILURE() << where << " parsed";
            } catch (const EvqSQLError &e) {
                EXPECT_EQ(e.TokenText().toStdString(), c.Token) << where;
                EXPECT_EQ(e.TokenLine(), c.Line) << where;
                EXPECT_EQ(e.TokenColumn(), c.Column) << where;
            }
        }
    }
}
