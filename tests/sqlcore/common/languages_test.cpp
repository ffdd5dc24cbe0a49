/*
 * Checks the translations shipped with the program, through the one manager that
 * GetQBLanguageManager returns. The first test compares each built-in language with the English
 * message table, key by key. The second switches the current language and reads messages through
 * the global lookup functions, which follow that selection. Because the manager is shared, a test
 * that selects a language has to select -1 again before it ends.
 */
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqWideStringMemIniFile.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList Placeholders(const QString &Text)
{
    // An optional argument index, width and precision come before the conversion letter, so
    // "%0:s", "%5d" and "%.2f" are all found, while the "% s" in "100% sure" is not.
    static const QRegularExpression pattern(R"(%(\d+:)?-?\d*(\.\d+)?[dusfgexnmp])");
    QStringList found;
    for (auto it = pattern.globalMatch(Text); it.hasNext();)
        found.append(it.next().captured());
    // A translation may use the arguments in another order, so the lists are compared sorted:
    // "%1:s before %0:s" and "%0:s before %1:s" give the same result.
    found.sort();
    return found;
}

// Every built-in language loads, in its place, and carries every message key with the English
// placeholders and line count: a translation can never lose an argument.
TEST(BuiltinLanguages, EachLoadsWithEveryKeyAndPlaceholder)
{
    TvqQBLanguageManager *manager = GetQBLanguageManager();
    // This is a lower bound because sources can be added to the shared manager at run time, after
    // the built-in ones.
    ASSERT_GE(manager->SourceCount(), BuiltinLanguageCount);
    EXPECT_EQ(manager->GetSource(6)->DisplayName(), "Portuguese(Brazil)");
    EXPECT_EQ(manager->GetSource(13)->DisplayName(), "Greek");
    for (int i = 0; i < BuiltinLanguageCount; ++i) {
        TvqQBLanguageSourceBase *source = manager->GetSource(i);
        SCOPED_TRACE(source->DisplayName().toStdString());
        EXPECT_EQ(source->DisplayName(), QString(BuiltinLanguages[i].DisplayName));
        EXPECT_FALSE(source->RightToLeft());
        for (const TvqMessageText &message : vqMessageTexts()) {
            // The message table separates lines with a lone "\r", while a language source joins
            // them with "\r\n".
            const QString english = QString(message.Default).replace("\r", "\r\n");
            const QString text = source->ReadString("Lumora", message.Key, QString());
            // The null default turns a missing key into an empty text, and the ASSERT then ends
            // the whole test at that key.
            ASSERT_FALSE(text.isEmpty()) << message.Key;
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << message.Key;
            EXPECT_EQ(text.count("\r\n"), english.count("\r\n")) << message.Key;
            EXPECT_EQ(text.startsWith(' '), english.startsWith(' ')) << message.Key;
            if (i == 0) {
                EXPECT_EQ(text, english) << "the English text is the built-in one";
            }
        }
    }
}

TEST(BuiltinLanguages, SelectingALanguageTranslatesMessagesAndMinusOneRestores)
{
    TvqQBLanguageManager *manager = GetQBLanguageManager();
    manager->Select(1);
    EXPECT_EQ(vqLocalizedMessage("vqQBCopy"), "Kopieren");
    EXPECT_EQ(vqLocalizedFormat("vqQBUnexpectedTokenAt", {"FROM", 2, 7}),
              " Unerwartetes Token \"FROM\" in Zeile 2, Position 7");
    // The parser's nesting error and the virtual-definition cycle errors are translated too.
    EXPECT_EQ(vqLocalizedMessage("vqQBStatementTooDeep"), "Die Anweisung ist zu tief verschachtelt.");
    EXPECT_EQ(vqLocalizedFormat("vqQBVirtualFieldRefersToItself", {"total"}),
              "Die Definition des virtuellen Felds \"total\" verweist auf sich selbst.");
    EXPECT_EQ(vqLocalizedFormat("vqQBVirtualObjectRefersToItself", {"v"}),
              "Die Definition des virtuellen Objekts \"v\" verweist auf sich selbst.");
    manager->Select(9);
    EXPECT_EQ(
        vqLocalizedMessage("vqQBErrorExecQuery"),
        "\u041e\u0448\u0438\u0431\u043a\u0430 \u0432\u044b\u043f\u043e\u043b\u043d\u0435\u043d\u0438\u044f "
        "\u0437\u0430\u043f\u0440\u043e\u0441\u0430:\r\n%0:s\r\n\u0421\u043e\u043e\u0431\u0449\u0435\u043d"
        "\u0438\u0435:\r\n%1:s");
    EXPECT_EQ(manager->GetSource(9)->CharSet(), 204);
    // Without this, index 9 would stay selected for whatever uses the shared manager next.
    manager->Select(-1);
    EXPECT_EQ(vqLocalizedMessage("vqQBCopy"), "Copy");
}

} // namespace
