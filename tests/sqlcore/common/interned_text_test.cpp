// Interned texts: one copy per text for the whole process, equal to what was asked for, and the same
// answer on every thread.
#include "sqlcore/common/vqInternedText.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(InternedText, OneCopyPerTextEqualToTheText)
{
    const QString words[] = {QStringLiteral("Select"),
                             QStringLiteral("select"),
                             QStringLiteral("a"),
                             QStringLiteral("Order Details"),
                             QStringLiteral("\u00e9t\u00e9"),
                             QString(kInternedTextMaxLength, QLatin1Char('x'))};
    for (const QString &w : words) {
        const QString first = InternedText(w);
        const QString again = InternedText(QString(w)); // another string with the same text
        EXPECT_EQ(first, w);
        EXPECT_EQ(first.constData(), again.constData()) << w.toStdString();
        // A copy that is changed gets its own characters; the interned text stays as it was.
        QString changed = first;
        changed[0] = QLatin1Char('#');
        EXPECT_EQ(InternedText(w), w);
        EXPECT_NE(changed.constData(), first.constData());
    }
    // Texts differing in case only are different texts.
    EXPECT_NE(InternedText(u"Select").constData(), InternedText(u"select").constData());
}

TEST(InternedText, EmptyAndLongTextsAreNotInterned)
{
    EXPECT_TRUE(InternedText(QStringView()).isNull());
    EXPECT_TRUE(InternedText(u"").isNull());
    EXPECT_TRUE(InternedText(QString(kInternedTextMaxLength + 1, QLatin1Char('y'))).isNull());
}

// Which strings can be copied and dropped without counting: the scanner copies those into its tokens in
// place, and reads a copy of any that may not end in a zero unit.
TEST(InternedText, StringsWithoutACountedBlock)
{
    static const QChar raw[] = {u'a', u'b', u'c'};
    const QString counted = QString(raw, 3);
    const struct
    {
        const char *Name;
        QString Text;
        bool Uncounted;
    } cases[] = {
        {"null", QString(), true},
        {"literal", QStringLiteral("abc"), true},
        {"raw data", QString::fromRawData(raw, 3), true},
        {"interned", InternedText(u"abc"), true},
        {"made from units", counted, false},
        {"copy of one made from units", QString(counted), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasNoCountedBlock(c.Text), c.Uncounted) << c.Name;
}

TEST(InternedText, ThreadsGetTheSameCopy)
{
    constexpr int kThreads = 4;
    constexpr int kWords = 500;
    // Each thread asks for the words in its own order; copies[t][i] is where word i lies for thread t.
    std::vector<std::vector<const QChar *>> copies(kThreads, std::vector<const QChar *>(kWords));
    std::vector<std::vector<bool>> equal(kThreads, std::vector<bool>(kWords));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &copies, &equal] {
            for (int n = 0; n < kWords; ++n) {
                const int i = (n * 7 + t * 101) % kWords;
                const QString word = QStringLiteral("thread_word_%1").arg(i);
                const QString interned = InternedText(word);
                copies[t][i] = interned.constData();
                equal[t][i] = interned == word;
            }
        });
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(equal[t], std::vector<bool>(kWords, true)) << "thread " << t;
        EXPECT_EQ(copies[t], copies[0]) << "thread " << t;
    }
}
