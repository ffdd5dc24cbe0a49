/*
 * Edits the MySQL parts of a SELECT block on three tabs: general clauses, INTO file and select
 * options. LoadFromObject finds the block's extender and fills the controls from its flags and
 * nodes, and ApplyToObject writes them back in much the same order, doing nothing if no extender
 * was found. File names and delimiters pass through LiteralBody on the way in and LiteralOf on the
 * way out, so the user edits the text without its outer quotes. The INTO tab is taken out while
 * the dialect denies the clause, and its presence in the tab widget is what applying looks at.
 * UpdateEnabled keeps dependent controls in step with their boxes.
 */
#include "builder/props/vqQueryPropsMYForm.h"

#include "builder/dialogs/vqQBLocalizerForm.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "dialects/mysql/MYSQLNodes.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One row of the option table: the object name and caption of a check box and the flag it sets, so
// that building, loading and applying can share one loop over the table.
struct TOptionBox
{
    const char *Name;
    const char *Caption;
    TMySQLSelectOption Bit;
};
// FOptions runs parallel to this table, and the loops over both count to 6, so adding or removing
// a row means changing those bounds and the size of the array.
const TOptionBox OptionBoxes[] = {
    {"cbHighPriority", "HIGH_PRIORITY", msoHighPriority},
    {"cbStraightJoin", "STRAIGHT_JOIN", msoStraightJoin},
    {"cbBigResult", "SQL_BIG_RESULT", msoBigResult},
    {"cbBufferResult", "SQL_BUFFER_RESULT", msoBufferResult},
    {"cbSmallResult", "SQL_SMALL_RESULT", msoSmallResult},
    {"cbCalcFoundRows", "SQL_CALC_FOUND_ROWS", msoCalcFoundRows},
};
// Index of the SQL_CALC_FOUND_ROWS row above; it has to follow if the rows are reordered.
constexpr int CalcFoundRowsBox = 5;

// The text between the quotes of a MySQL string literal, as the user types it: backslash escapes stay
// as written, a doubled quote becomes one.
QString LiteralBody(const TastTokenString *Token)
{
    // A clause that is absent has no token and shows as empty text.
    if (!Token)
        return QString();
    const QString &Text = Token->Text();
    // Text that is not in single quotes, or is too short to hold both of them, is returned
    // unchanged.
    if (!Text.startsWith(u'\'') || Text.size() < 2)
        return Text;
    QString Body;
    // Starts after the opening quote and stops before the closing one.
    for (qsizetype I = 1; I + 1 < Text.size(); ++I) {
        // An escape is copied as a pair, so that an escaped quote is not taken for half of a
        // doubled one. The bound I + 2 keeps the pair from swallowing the closing quote. For
        // 'a\'b', six characters long, the pair at 2 and 3 is copied whole and the result is a\'b.
        if (Text[I] == u'\\' && I + 2 < Text.size()) {
            Body += Text[I];
            Body += Text[++I];
        } else if (Text[I] == u'\'' && Text[I + 1] == u'\'' && I + 2 < Text.size()) {
            // One quote is added and the second is stepped over. In 'it''s' the quotes at 3 and 4
            // give a single one, the loop goes on at 5, and the result is it's.
            Body += Text[I++];
        } else {
            Body += Text[I];
        }
    }
    return Body;
}

// A string literal of Body, with backslash escapes kept and every quote that would end the literal
// doubled, so that whatever is typed stays one literal.
std::unique_ptr<TastTokenString> LiteralOf(TastContextBase *Context, const QString &Body)
{
    // The reverse of LiteralBody for single-quoted text: it's becomes 'it''s', while a\'b keeps
    // its escape and becomes 'a\'b'.
    QString Text(u'\'');
    for (qsizetype I = 0; I < Body.size(); ++I) {
        if (Body[I] == u'\\') {
            Text += u'\\';
            Text += I + 1 < Body.size() ? Body[++I] : QChar(u'\\');
        } else if (Body[I] == u'\'') {
            Text += QStringLiteral("''");
        } else {
            Text += Body[I];
        }
    }
    Text += u'\'';
    return TastToken::CreateWithText<TastTokenString>(Context, Text);
}

void SetString(TastField<TastTokenString> &Field, bool Checked, TastContextBase *Context, const QString &Body)
{
    // The box, not the text, decides whether the clause exists. A checked box with empty text
    // writes the empty literal '', which differs from having no clause.
    if (Checked)
        Field.reset(LiteralOf(Context, Body));
    else
        Field.reset();
}

// The MySQL provider in use, also behind an automatic provider that has made its choice.
TvqMYSQLSyntaxProvider *MySQLProvider(TvqBaseSyntaxProvider *Provider)
{
    // An automatic provider that has not settled yet gives null, and the cast below passes null
    // on, so callers must expect no provider.
    if (auto *Auto = dynamic_cast<TvqAutoSyntaxProvider *>(Provider))
        Provider = Auto->IsInnerProviderResolved() ? Auto->GetInnerProvider() : nullptr;
    return dynamic_cast<TvqMYSQLSyntaxProvider *>(Provider);
}

} // namespace

TvqQueryPropsMYForm::TvqQueryPropsMYForm(QWidget *Parent) : TvqQBPropertiesForm(Parent)
{
    setWindowTitle(QStringLiteral("Query Properties"));
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcMain"));

    auto *General = new QWidget(FPages);
    General->setObjectName(QStringLiteral("tsOptions"));
    auto *GeneralLayout = new QVBoxLayout(General);
    GeneralLayout->addWidget(vqCreateSelectTypePanel(General, QStringLiteral("SELECT"), FSelectType));
    auto *GroupBy = new QGroupBox(QStringLiteral("GROUP BY"), General);
    GroupBy->setObjectName(QStringLiteral("gbGroupBy"));
    FWithRollup = vqNewCheckBox(GroupBy, "cbGroupByWithRollup", "WITH ROLLUP");
    (new QVBoxLayout(GroupBy))->addWidget(FWithRollup);
    GeneralLayout->addWidget(GroupBy);
    GeneralLayout->addWidget(vqCreateLimitPanel(General, FLimits));
    auto *LockGroup = new QGroupBox(General);
    LockGroup->setObjectName(QStringLiteral("gbLock"));
    auto *LockLayout = new QHBoxLayout(LockGroup);
    static const char *const LockNames[3] = {"cbLock", "rbLockForUpdate", "rbLockInShareMode"};
    static const char *const LockCaptions[3] = {"LOCK", "FOR UPDATE", "IN SHARE MODE"};
    const TvqOptionChoice Lock = vqNewOptionChoice(LockGroup, LockLayout, LockNames, LockCaptions);
    FLock = Lock.Box;
    FLockForUpdate = Lock.First;
    FLockInShareMode = Lock.Second;
    GeneralLayout->addWidget(LockGroup);
    FPages->addTab(General, QStringLiteral("General"));

    FIntoPage = new QWidget(FPages);
    FIntoPage->setObjectName(QStringLiteral("tsSelectInto"));
    auto *IntoLayout = new QGridLayout(FIntoPage);
    FInto = vqNewCheckBox(FIntoPage, "cbInto", "INTO");
    FFileName = vqNewLineEdit(FIntoPage, "eFileName", QStringLiteral("filename.dat"));
    FDumpFile = vqNewRadioButton(FIntoPage, "rbDumpFile", "DUMPFILE");
    FOutFile = vqNewRadioButton(FIntoPage, "rbOutFile", "OUTFILE");
    // Gives the pair of buttons a choice from the start; applying treats anything but OUTFILE as
    // DUMPFILE.
    FOutFile->setChecked(true);
    IntoLayout->addWidget(FInto, 0, 0);
    IntoLayout->addWidget(FFileName, 0, 1, 1, 2);
    IntoLayout->addWidget(FDumpFile, 1, 1);
    IntoLayout->addWidget(FOutFile, 1, 2);
    auto *Fields = new QGroupBox(QStringLiteral("FIELDS"), FIntoPage);
    Fields->setObjectName(QStringLiteral("gbFields"));
    auto *FieldsLayout = new QGridLayout(Fields);
    // Puts a check box and its edit in one grid line and returns them as a pair, so that later
    // code can treat the five delimiters alike.
    auto Row = [](QWidget *Parent, QGridLayout *Layout, int At, const char *Box, const char *Caption,
                  const char *Edit, const QString &Text) {
        TStringRow R{vqNewCheckBox(Parent, Box, Caption), vqNewLineEdit(Parent, Edit, Text)};
        Layout->addWidget(R.Box, At, 0);
        Layout->addWidget(R.Edit, At, 1);
        return R;
    };
    // The edits hold SQL escape sequences, not the characters they stand for: this default is a
    // backslash and a t, two characters, and not a tab.
    FFieldsTerminated =
        Row(Fields, FieldsLayout, 0, "cbFTerminated", "TERMINATED BY", "eFTerm", QStringLiteral("\\t"));
    FFieldsEnclosed = Row(Fields, FieldsLayout, 1, "cbFEnclosed", "ENCLOSED BY", "eFEnc", QString());
    FFieldsEnclosedOptionally = vqNewCheckBox(Fields, "cbFEnclosedOpt", "OPTIONALLY");
    FieldsLayout->addWidget(FFieldsEnclosedOptionally, 1, 2);
    // The default shown is two backslashes, which is how a string literal spells one.
    FFieldsEscaped =
        Row(Fields, FieldsLayout, 2, "cbFEscaped", "ESCAPED BY", "eFEsc", QStringLiteral("\\\\"));
    IntoLayout->addWidget(Fields, 2, 0, 1, 3);
    auto *Lines = new QGroupBox(QStringLiteral("LINES"), FIntoPage);
    Lines->setObjectName(QStringLiteral("gbLines"));
    auto *LinesLayout = new QGridLayout(Lines);
    FLinesStarting = Row(Lines, LinesLayout, 0, "cbRStarting", "STARTING BY", "eRStart", QString());
    FLinesTerminated =
        Row(Lines, LinesLayout, 1, "cbRTerminated", "TERMINATED BY", "eRTerm", QStringLiteral("\\n"));
    IntoLayout->addWidget(Lines, 3, 0, 1, 3);
    FPages->addTab(FIntoPage, FIntoCaption);

    auto *OptionsPage = new QWidget(FPages);
    OptionsPage->setObjectName(QStringLiteral("tsLock"));
    auto *OptionsGroup = new QGroupBox(QStringLiteral("Options"), OptionsPage);
    OptionsGroup->setObjectName(QStringLiteral("gbOptions"));
    (new QVBoxLayout(OptionsPage))->addWidget(OptionsGroup);
    auto *OptionsLayout = new QVBoxLayout(OptionsGroup);
    // The order of the table is also the order of the boxes on the page.
    for (int I = 0; I < 6; ++I) {
        FOptions[I] = vqNewCheckBox(OptionsGroup, OptionBoxes[I].Name, OptionBoxes[I].Caption);
        OptionsLayout->addWidget(FOptions[I]);
    }
    static const char *const CacheNames[3] = {"cbCacheOp", "rbCache", "rbNoCache"};
    static const char *const CacheCaptions[3] = {"Cache Option:", "SQL_CACHE", "SQL_NO_CACHE"};
    const TvqOptionChoice Cache = vqNewOptionChoice(OptionsGroup, OptionsLayout, CacheNames, CacheCaptions);
    FCacheOption = Cache.Box;
    FCache = Cache.First;
    FNoCache = Cache.Second;
    FPages->addTab(OptionsPage, QStringLiteral("Options"));
    AddPanel(FPages, 1);
    for (const char *Path :
         {"pcMain.tsOptions.Caption", "pcMain.tsOptions.pSelectType.gbSelectType.rbNone.Caption",
          "pcMain.tsSelectInto.Caption", "pcMain.tsLock.Caption", "pcMain.tsLock.gbOptions.Caption",
          "pcMain.tsLock.gbOptions.cbCacheOp.Caption"})
        Localizer()->AddProperty(QString::fromLatin1(Path));

    // All of these have controls that depend on them. OUTFILE and DUMPFILE are here because FIELDS
    // and LINES can be used with the first alone.
    for (QAbstractButton *Button : std::initializer_list<QAbstractButton *>{
             FCacheOption, FInto, FOutFile, FDumpFile, FFieldsTerminated.Box, FFieldsEnclosed.Box,
             FFieldsEscaped.Box, FLinesStarting.Box, FLinesTerminated.Box, FLimits.Limit, FLimits.Offset,
             FLock})
        connect(Button, &QAbstractButton::toggled, this, &TvqQueryPropsMYForm::UpdateEnabled);
    UpdateEnabled();
}

void TvqQueryPropsMYForm::UpdateEnabled()
{
    FCache->setEnabled(FCacheOption->isChecked());
    FNoCache->setEnabled(FCacheOption->isChecked());
    const bool Into = FInto->isChecked();
    FOutFile->setEnabled(Into);
    FDumpFile->setEnabled(Into);
    FFileName->setEnabled(Into);
    // FIELDS and LINES belong to OUTFILE only.
    const bool OutFile = Into && FOutFile->isChecked();
    // The list copies the rows, but a row only holds pointers, so the calls reach the real
    // widgets.
    for (const TStringRow &R :
         {FFieldsTerminated, FFieldsEnclosed, FFieldsEscaped, FLinesStarting, FLinesTerminated}) {
        R.Box->setEnabled(OutFile);
        R.Edit->setEnabled(OutFile && R.Box->isChecked());
    }
    FFieldsEnclosedOptionally->setEnabled(OutFile && FFieldsEnclosed.Box->isChecked());
    FLimits.LimitEdit->setEnabled(FLimits.Limit->isChecked());
    // SKIP-like use without a count is not offered: the offset box needs LIMIT checked, and its
    // edit needs both boxes checked.
    FLimits.Offset->setEnabled(FLimits.Limit->isChecked());
    FLimits.OffsetEdit->setEnabled(FLimits.Limit->isChecked() && FLimits.Offset->isChecked());
    FLockForUpdate->setEnabled(FLock->isChecked());
    FLockInShareMode->setEnabled(FLock->isChecked());
}

void TvqQueryPropsMYForm::LoadFromObject()
{
    TvqQBPropertiesForm::LoadFromObject();
    // The provider is needed only for the server version further down and may be null.
    TvqMYSQLSyntaxProvider *Provider = MySQLProvider(SQLContext()->SyntaxProvider());
    auto *Union = dynamic_cast<TvqUnionSubQuery *>(ModelObject());
    FSelect = Union ? Union->GetSelectExpression() : nullptr;
    FExtender =
        FSelect ? dynamic_cast<TMYSQLSubQuerySelectExpressionExtender *>(FSelect->Extender()) : nullptr;
    TSQLGroupByList *GroupBy = Union ? Union->SelectList()->GroupByNode() : nullptr;
    FGroupByExtender = GroupBy ? dynamic_cast<TMYSQLGroupByListExtender *>(GroupBy->Extender()) : nullptr;
    // Nothing can be edited without a MySQL extender. ApplyToObject leaves at the same test, so
    // the controls then have no effect on the block.
    if (!FSelect || !FExtender)
        return;

    // DISTINCTROW is DISTINCT in MySQL.
    vqLoadSelectMode(FSelect, FSelectType);
    // Runs after the general loader, so this choice has the last word for the DISTINCTROW node.
    if (dynamic_cast<TSQLSubQuerySelectModeDistinctRow *>(FSelect->SelectMode.get()))
        FSelectType.Distinct->setChecked(true);
    for (int I = 0; I < 6; ++I)
        FOptions[I]->setChecked(FExtender->HasOption(OptionBoxes[I].Bit));
    // The version must be above 40000, and an unknown provider disables the box too. Disabling
    // keeps the check mark, and applying reads only the mark, so an option already in the query is
    // retained.
    FOptions[CalcFoundRowsBox]->setEnabled(Provider && Provider->ServerVersionNumber() > 40000);
    // Two flags are shown as one box with two radio buttons. If both flags are set, SQL_CACHE is
    // the one shown.
    FCacheOption->setChecked(FExtender->HasOption(msoCache) || FExtender->HasOption(msoNoCache));
    if (FCacheOption->isChecked())
        (FExtender->HasOption(msoCache) ? FCache : FNoCache)->setChecked(true);

    const bool DenyInto = SQLContext()->SyntaxProvider() && SQLContext()->SyntaxProvider()->DenyIntoClause();
    const int IntoAt = FPages->indexOf(FIntoPage);
    // The page goes back under the caption it had, which may be a translated one.
    if (DenyInto && IntoAt >= 0) {
        FIntoCaption = FPages->tabText(IntoAt);
        // Removing a tab does not delete its page, so FIntoPage and its controls stay valid and
        // can be inserted again.
        FPages->removeTab(IntoAt);
    }
    // The page may be missing because an earlier load removed it. Index 1 puts it back between the
    // General and Options tabs.
    if (!DenyInto) {
        if (IntoAt < 0)
            FPages->insertTab(1, FIntoPage, FIntoCaption);
        TMYSQLSelectIntoFile *Into = FExtender->IntoClause.get();
        FInto->setChecked(Into);
        if (auto *Out = dynamic_cast<TMYSQLSelectIntoOutfile *>(Into)) {
            FOutFile->setChecked(true);
            // Pairs the controls of each delimiter with its token, so that one loop fills all
            // five. A null token clears the box and empties the edit.
            const std::pair<const TStringRow *, TastTokenString *> Strings[] = {
                {&FFieldsTerminated, Out->FieldsTerminatedBy},
                {&FFieldsEnclosed, Out->FieldsEnclosedBy},
                {&FFieldsEscaped, Out->FieldsEscapedBy},
                {&FLinesStarting, Out->LinesStartingBy},
                {&FLinesTerminated, Out->LinesTerminatedBy}};
            for (const auto &[R, Token] : Strings) {
                R->Box->setChecked(Token);
                R->Edit->setText(LiteralBody(Token));
            }
            // The loop has just emptied this edit, so the default is put back, ready for the user
            // to check the box.
            if (!Out->FieldsEscapedBy)
                FFieldsEscaped.Edit->setText(QStringLiteral("\\\\"));
            FFieldsEnclosedOptionally->setChecked(Out->FieldsEnclosedOptionally);
        } else if (Into) {
            FDumpFile->setChecked(true);
        }
        // Both file forms carry the name in their common base, so it is read once for either.
        if (Into)
            FFileName->setText(LiteralBody(Into->FileName));
    }
    if (FGroupByExtender)
        FWithRollup->setChecked(FGroupByExtender->WithRollup);

    TastNode *Limit = FExtender->LimitClause.get();
    FLimits.Limit->setChecked(Limit);
    // The offset forms derive from TSQLLimit, so the count is read the same way for all of them,
    // and the second cast tells whether there is an offset. For "limit 10, 5" the count is 5 and
    // the offset 10.
    if (auto *Count = dynamic_cast<TSQLLimit *>(Limit)) {
        FLimits.LimitEdit->setText(QString::number(Count->Count));
        auto *Offset = dynamic_cast<TSQLOffsetLimit *>(Limit);
        FLimits.Offset->setChecked(Offset);
        if (Offset)
            FLimits.OffsetEdit->setText(QString::number(Offset->Offset));
    }
    // A lock mode of 0 means no lock clause and 1 means FOR UPDATE; other values show as IN SHARE
    // MODE.
    FLock->setChecked(FExtender->LockMode != 0);
    if (FExtender->LockMode != 0)
        (FExtender->LockMode == 1 ? FLockForUpdate : FLockInShareMode)->setChecked(true);
    // Some of the state may have been set without a toggled signal, so the enabled states are
    // worked out once more.
    UpdateEnabled();
    FPages->setCurrentIndex(0);
    adjustSize();
}

void TvqQueryPropsMYForm::ValidateInput()
{
    TvqQBPropertiesForm::ValidateInput();
    if (!FLimits.Limit->isChecked())
        return;
    // The results are dropped here; ApplyToObject converts the same texts again when it stores
    // them.
    vqRowCountValue(*this, FLimits.LimitEdit->text());
    if (FLimits.Offset->isChecked())
        vqRowCountValue(*this, FLimits.OffsetEdit->text());
}

void TvqQueryPropsMYForm::ApplyToObject()
{
    TvqQBPropertiesForm::ApplyToObject();
    // The same test as in LoadFromObject, so controls that were not filled are not written either.
    if (!FSelect || !FExtender)
        return;
    TvqBaseSQLContext *Context = SQLContext();
    vqApplySelectMode(FSelect, Context, FSelectType);
    for (int I = 0; I < 6; ++I)
        FExtender->SetOption(OptionBoxes[I].Bit, FOptions[I]->isChecked());
    // Both flags are written each time, so clearing the box removes whichever was set, and
    // changing the choice clears the old flag.
    FExtender->SetOption(msoCache, FCacheOption->isChecked() && FCache->isChecked());
    FExtender->SetOption(msoNoCache, FCacheOption->isChecked() && FNoCache->isChecked());

    // The clause is built anew from the controls, not updated. Clearing it first also covers an
    // unchecked INTO and a dialect that denies the clause.
    FExtender->IntoClause.reset();
    // indexOf gives -1 for a removed page, and then the state of its controls is ignored.
    if (FPages->indexOf(FIntoPage) >= 0 && FInto->isChecked()) {
        std::unique_ptr<TMYSQLSelectIntoFile> Into;
        if (FOutFile->isChecked()) {
            auto Out = std::make_unique<TMYSQLSelectIntoOutfile>(Context);
            SetString(Out->FieldsTerminatedBy, FFieldsTerminated.Box->isChecked(), Context,
                      FFieldsTerminated.Edit->text());
            SetString(Out->FieldsEnclosedBy, FFieldsEnclosed.Box->isChecked(), Context,
                      FFieldsEnclosed.Edit->text());
            SetString(Out->FieldsEscapedBy, FFieldsEscaped.Box->isChecked(), Context,
                      FFieldsEscaped.Edit->text());
            SetString(Out->LinesStartingBy, FLinesStarting.Box->isChecked(), Context,
                      FLinesStarting.Edit->text());
            SetString(Out->LinesTerminatedBy, FLinesTerminated.Box->isChecked(), Context,
                      FLinesTerminated.Edit->text());
            Out->FieldsEnclosedOptionally = FFieldsEnclosedOptionally->isChecked();
            Into = std::move(Out);
        } else {
            // DUMPFILE takes no FIELDS or LINES, so delimiters still entered on the page are left
            // out.
            Into = std::make_unique<TMYSQLSelectIntoDumpFile>(Context);
        }
        // Set after the branch because both forms need it; the typed name is turned into a quoted
        // literal here.
        Into->FileName.reset(LiteralOf(Context, FFileName->text()));
        FExtender->IntoClause.reset(std::move(Into));
    }
    // Null when the block has no GROUP BY node of this dialect, and WITH ROLLUP then has nowhere
    // to be stored.
    if (FGroupByExtender)
        FGroupByExtender->WithRollup = FWithRollup->isChecked();

    if (!FLimits.Limit->isChecked()) {
        FExtender->LimitClause.reset();
    } else {
        TastNode *Node = FExtender->LimitClause.get();
        // Decides which node class is needed. An offset node is a TSQLLimit as well, so the plain
        // form compares the exact class: unchecking the offset of "limit 10, 5" replaces the node
        // by a TSQLLimit with count 5.
        const bool Offset = FLimits.Offset->isChecked();
        // An offset form read as "limit 10, 5" keeps its comma form.
        if (Offset && !dynamic_cast<TSQLOffsetLimit *>(Node))
            FExtender->LimitClause.reset(std::make_unique<TSQLLimitOffset>(Context));
        else if (!Offset && !(Node && &Node->ClassType() == &TSQLLimit::StaticClass()))
            FExtender->LimitClause.reset(std::make_unique<TSQLLimit>(Context));
        // The branches above leave a node of a fitting class here, which is what makes this cast
        // and the one for the offset valid.
        auto *Limit = static_cast<TSQLLimit *>(FExtender->LimitClause.get());
        Limit->Count = vqRowCountValue(*this, FLimits.LimitEdit->text());
        if (Offset)
            static_cast<TSQLOffsetLimit *>(Limit)->Offset =
                vqRowCountValue(*this, FLimits.OffsetEdit->text());
    }
    // Uses the codes LoadFromObject reads: 0 without a lock, 1 for FOR UPDATE and 2 for IN SHARE
    // MODE.
    FExtender->LockMode = !FLock->isChecked() ? 0 : FLockForUpdate->isChecked() ? 1 : 2;
}
