// The form localizer: a language text relabels a dialog by component path, and the built-in texts come
// back when no language is selected.
#include "DialogsFixture.h"
#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/props/vqQueryPropsForm.h"
#include "sqlcore/common/vqLanguageManager.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Selects a language added from Text for the life of the object, then the built-in texts again.
class LanguageScope
{
public:
    explicit LanguageScope(const QString &Text)
    {
        GetQBLanguageManager()->Select(GetQBLanguageManager()->AddFromString(QStringLiteral("Test"), Text));
    }
    ~LanguageScope() { GetQBLanguageManager()->Select(-1); }
};

using FormLocalizerTest = DialogsFixture;

TEST_F(FormLocalizerTest, LanguageTextRelabelsTheDialogAndSwitchesBack)
{
    TvqQueryPropsForm Form;
    Form.Loaded();
    auto Texts = [&] {
        return QStringList{
            Form.windowTitle(),          Form.OkButton()->text(),
            Form.CancelButton()->text(), Form.findChild<QGroupBox *>(QStringLiteral("gbSelectType"))->title(),
            Form.NoneButton()->text(),   Form.DistinctButton()->text()}
            .join(u'|')
            .toStdString();
    };
    const std::string BuiltIn = "Query Properties|OK|Cancel|SELECT|Default|DISTINCT";
    EXPECT_EQ(Texts(), BuiltIn);
    {
        // Unicode from the text to the widget; a key missing from the language keeps the built-in text.
        LanguageScope Language(QStringLiteral("[General Settings]\r\nCharSet=RUSSIAN_CHARSET\r\n"
                                              "[TvqQueryPropsForm]\r\n"
                                              "Caption=Свойства запроса\r\n"
                                              "pButtons.bCancel.Caption=Отмена\r\n"
                                              "pSelectType.gbSelectType.rbNone.Caption=По умолчанию\r\n"
                                              "pSelectType.gbSelectType.Caption=ВЫБОР\r\n"));
        EXPECT_EQ(Texts(), "Свойства запроса|OK|Отмена|ВЫБОР|По умолчанию|DISTINCT");
        EXPECT_EQ(Form.layoutDirection(), Qt::LeftToRight);
    }
    EXPECT_EQ(Texts(), BuiltIn);
}

TEST_F(FormLocalizerTest, RightToLeftLanguageTurnsTheForm)
{
    TvqQueryPropsForm Form;
    Form.Loaded();
    {
        LanguageScope Language(QStringLiteral("[General Settings]\nCharSet=HEBREW_CHARSET\n"
                                              "[TvqQueryPropsForm]\nCaption=מאפייני שאילתה\n"));
        EXPECT_EQ(Form.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("מאפייני שאילתה"));
    }
    EXPECT_EQ(Form.layoutDirection(), Qt::LeftToRight);
}

// Paths reach tab pages inside a tab widget and list items; a shorter translated list keeps the
// built-in items at the remaining positions.
TEST_F(FormLocalizerTest, PathsReachTabsAndListItems)
{
    QWidget Form;
    auto *Tabs = new QTabWidget(&Form);
    Tabs->setObjectName(QStringLiteral("pcObjects"));
    auto *Page = new QWidget;
    Page->setObjectName(QStringLiteral("tsTables"));
    Tabs->addTab(Page, QStringLiteral("Tables"));
    auto *Combo = new QComboBox(Page);
    Combo->setObjectName(QStringLiteral("cbKind"));
    Combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    Combo->setCurrentIndex(1);
    TvqQBLocalizerForm Localizer(&Form);
    Localizer.SetProperties({QStringLiteral("pcObjects.tsTables.Caption"),
                             QStringLiteral("pcObjects.tsTables.cbKind.Items"),
                             QStringLiteral("nothing.Caption")});
    Localizer.Loaded();
    {
        LanguageScope Language(QStringLiteral("[QWidget]\npcObjects.tsTables.Caption=Tabellen\n"
                                              "pcObjects.tsTables.cbKind.Items.Item0=Eins\n"));
        EXPECT_EQ(Tabs->tabText(0).toStdString(), "Tabellen");
        EXPECT_EQ(Combo->itemText(0).toStdString(), "Eins");
        EXPECT_EQ(Combo->itemText(1).toStdString(), "Two");
        EXPECT_EQ(Combo->currentIndex(), 1);
    }
    EXPECT_EQ(Tabs->tabText(0).toStdString(), "Tables");
    EXPECT_EQ(Combo->itemText(0).toStdString(), "One");
}

} // namespace
