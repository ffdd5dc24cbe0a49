// Sleep mode: texts that are not queries are kept while the model stays empty; what wakes the builder,
// what does not, and what a failed parse, or another error of the text, leaves.
#include "ModelFixture.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

namespace {

// Drives the builder with texts and model edits, then checks that the Sleeping flag, the text from
// GetSQL and the model agree. The constructor hooks three callbacks that append a word to Events,
// and Log joins them, so "sleep,updated" checks both which callbacks ran and in what order. Tests
// clear Events after their setup when only the next step matters. A refused text throws
// EvqSQLError while OnSQLError is unset and is reported to that handler once it is set, so some
// tests switch the handler between calls.
class SleepMode : public ModelFixture
{
protected:
    SleepMode()
    {
        Builder->OnSleep = [this](TvqQueryBuilder *) { Events << QStringLiteral("sleep"); };
        Builder->OnWake = [this](TvqQueryBuilder *) { Events << QStringLiteral("wake"); };
        Builder->OnSQLUpdated = [this](TvqQueryBuilder *) { Events << QStringLiteral("updated"); };
    }
    ~SleepMode() override
    {
        // The handlers write to Events, which is destroyed before the base fixture that holds
        // Builder. Unhooking them here keeps a callback raised during the builder's destruction
        // from touching a dead list.
        Builder->OnSleep = nullptr;
        Builder->OnWake = nullptr;
        Builder->OnSQLUpdated = nullptr;
    }
    // A model edit as the design area makes one.
    void EditModel() { Builder->RootQuery()->AddUnionSubQuery(); }
    std::string Log() const { return Events.join(u',').toStdString(); }
    QStringList Events;
};

const QString Update = QStringLiteral("UPDATE t SET a = 1");

TEST_F(SleepMode, QueryTextTable)
{
    for (const TableEntry &E : ReadTable(QStringLiteral("querytext.txt"))) {
        SCOPED_TRACE("querytext.txt:" + std::to_string(E.Line) + " " + E.Sql.toStdString());
        // Only the exact value "yes" counts as a query; any other value in the table expects
        // false.
        EXPECT_EQ(Builder->IsQueryText(E.Sql), E.Value(QStringLiteral("query")) == u"yes");
    }
}

TEST_F(SleepMode, NonQueryIsKeptAsItIs)
{
    Builder->SetSQL(Update);
    EXPECT_TRUE(Builder->Sleeping());
    EXPECT_EQ(Builder->GetSQL(), Update);
    EXPECT_EQ(Log(), "sleep,updated");
    // The empty model of a sleeping builder still holds one union member, so code that reads the
    // first member keeps working.
    EXPECT_EQ(Builder->RootQuery()->UnionSubQueries().size(), 1);
    Events.clear();
    // Setting the text that is already kept changes nothing, so neither a sleep nor an update is
    // announced.
    Builder->SetSQL(Update);
    EXPECT_EQ(Log(), "");
}

TEST_F(SleepMode, WithoutSleepModeANonQueryIsAParseError)
{
    Builder->SetAllowSleepMode(false);
    EXPECT_THROW(Builder->SetSQL(Update), EvqSQLError);
    EXPECT_FALSE(Builder->Sleeping());
}

TEST_F(SleepMode, KeptTextSurvivesATextThatDoesNotParse)
{
    Builder->SetSQL(Update);
    // No handler is set yet, so the error arrives as an exception; the same text is tried again
    // below with a handler and must then return normally.
    EXPECT_THROW(Builder->SetSQL(QStringLiteral("SELECT FROM WHERE")), EvqSQLError);
    EXPECT_TRUE(Builder->Sleeping());
    EXPECT_EQ(Builder->GetSQL(), Update);
    QString Reported;
    Builder->OnSQLError = [&](TvqQueryBuilder *, const QString &, const QString &Error, const QString &,
                              TvqPos) { Reported = Error; };
    Builder->SetSQL(QStringLiteral("SELECT FROM WHERE"));
    EXPECT_FALSE(Reported.isEmpty());
    EXPECT_TRUE(Builder->Sleeping());
    EXPECT_EQ(Builder->GetSQL(), Update);
    // The lambda refers to the local Reported, and Builder outlives this function, so the handler
    // must go before the test ends.
    Builder->OnSQLError = nullptr;
}

TEST_F(SleepMode, AQueryThatParsesWakesTheBuilder)
{
    Builder->SetSQL(Update);
    Events.clear();
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_FALSE(Builder->Sleeping());
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select a From t");
    // Waking is announced before the update, and no second "sleep" appears although the builder
    // was sleeping when the text was set.
    EXPECT_EQ(Log(), "wake,updated");
}

TEST_F(SleepMode, EditingTheModelWakesAndDropsTheKeptText)
{
    Builder->SetSQL(Update);
    Events.clear();
    // The edit alone wakes the builder; SetSQL is not called, and the kept UPDATE is given up in
    // favour of the model.
    EditModel();
    EXPECT_FALSE(Builder->Sleeping());
    EXPECT_TRUE(Builder->SleepingSQL().isEmpty());
    EXPECT_EQ(Log(), "wake,updated");
}

TEST_F(SleepMode, RefusedWakeIsUndoneAfterTheCurrentMessage)
{
    Builder->SetSQL(Update);
    Builder->OnWakeQuery = [](TvqQueryBuilder *, bool &Allow) { Allow = false; };
    EditModel();
    EXPECT_TRUE(Builder->Sleeping());
    // The edit has gone through although waking was refused: the first member plus the added one
    // make two. The builder counts as sleeping all the while.
    EXPECT_EQ(Builder->RootQuery()->UnionSubQueries().size(), 2);
    // The undo is posted rather than done inside the edit, so the member count drops back from two
    // to one only once posted messages are delivered.
    FlushPosted();
    EXPECT_TRUE(Builder->Sleeping());
    EXPECT_EQ(Builder->GetSQL(), Update);
    EXPECT_EQ(Builder->RootQuery()->UnionSubQueries().size(), 1);
    Builder->OnWakeQuery = nullptr;
}

TEST_F(SleepMode, ParseErrorGoesToTheHandlerAndLeavesTheModel)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    QString Sql, Token;
    TvqPos Pos;
    Builder->OnSQLError = [&](TvqQueryBuilder *, const QString &S, const QString &, const QString &T,
                              TvqPos P) {
        Sql = S;
        Token = T;
        Pos = P;
    };
    Builder->SetSQL(QStringLiteral("SELECT a FROM t WHERE"));
    EXPECT_EQ(Sql.toStdString(), "SELECT a FROM t WHERE");
    // The text stops right after WHERE, so there is no offending word to name and the end of input
    // is reported as the token.
    EXPECT_EQ(Token.toStdString(), "EOF");
    EXPECT_EQ(Pos.Line, 1);
    // The model still writes the query set before the failed one, without the unfinished WHERE.
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select a From t");
    Builder->OnSQLError = nullptr;
}

TEST_F(SleepMode, UnknownObjectsAreErrorsWhenAsked)
{
    Builder->SetParsingErrorOnUnknownObjects(true);
    try {
        Builder->SetSQL(QStringLiteral("SELECT a FROM nowhere"));
        FAIL() << "no error";
    } catch (const EvqSQLError &E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Unknown object name: \"nowhere\"")))
            << E.Message().toStdString();
        EXPECT_EQ(E.TokenText().toStdString(), "nowhere");
        // The error names the unknown object but carries no place in the text, so a caller must be
        // ready for -1 here.
        EXPECT_EQ(E.TokenPosition(), -1);
    }
}

// A text that parses but whose names cannot be bound or written (a definition in the metadata that
// refers to itself) is refused like a text that does not parse: through OnSQLError, or as an EvqSQLError
// without a handler, the model and a kept text as they were. Another exception left SetSQL.
TEST_F(SleepMode, ErrorsOfBindingAndWritingGoWhereParseErrorsGo)
{
    TvqMetadataContainer *Container = Builder->MetadataContainer();
    Container->SetWorkOffline(true);
    auto AddObject = [&](const char *Name) {
        auto Object = std::make_unique<TvqMetadataTable>(Container, Builder->Context());
        Object->SetName(Builder->Context()->MakeIdentifier(QLatin1String(Name)).get());
        // The plain pointer has to be taken before the move, which leaves Object null; the
        // container owns the object from then on.
        TvqMetadataObject *Raw = Object.get();
        Container->AddObject(std::move(Object));
        return Raw;
    };
    TvqMetadataObject *T = AddObject("t");
    T->Fields()->AddFieldByNameStr(QStringLiteral("a"));
    // Expanding "again" yields "again + 1", which contains "again" once more, so the expansion
    // would never end. The object v below is defined as itself in the same way.
    T->Fields()->AddFieldByNameStr(QStringLiteral("again"))->SetExpression(QStringLiteral("again + 1"));
    AddObject("v")->SetExpression(QStringLiteral("v"));
    struct Case
    {
        const char *SQL;
        const char *Error;
    };
    const Case Cases[] = {
        {"SELECT again FROM t", "The definition of the virtual field \"again\" refers to itself."},
        {"SELECT * FROM v", "The definition of the virtual object \"v\" refers to itself."},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.SQL);
        const QString Text = QString::fromLatin1(C.SQL);
        // On the second pass the handler of the first is still set. It would swallow the exception
        // expected below, and it refers to Reported and Pos of a finished pass.
        Builder->OnSQLError = nullptr;
        // Gives the failed text a working query to leave in place; on the second pass it also
        // wakes the builder from the UPDATE kept at the end of the first.
        Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
        try {
            Builder->SetSQL(Text);
            ADD_FAILURE() << "accepted";
        } catch (const EvqSQLError &E) {
            EXPECT_EQ(E.Message().toStdString(), C.Error);
        } catch (const std::exception &E) {
            ADD_FAILURE() << "not an SQL error: " << E.what();
        }
        EXPECT_EQ(Builder->GetSQL().toStdString(), "Select t.a From t");

        QStringList Reported;
        // Starts at zero so that the -1 values checked below can only have come from the handler.
        TvqPos Pos{0, 0, 0};
        Builder->OnSQLError = [&](TvqQueryBuilder *, const QString &S, const QString &Error, const QString &T,
                                  TvqPos P) {
            Reported << S << Error << T;
            Pos = P;
        };
        EXPECT_NO_THROW(Builder->SetSQL(Text));
        // The trailing bar stands before an empty token: these errors concern a definition in the
        // metadata, not a word of the text.
        EXPECT_EQ(Reported.join(u'|').toStdString(), std::string(C.SQL) + "|" + C.Error + "|");
        EXPECT_EQ(Pos.Pos, -1);
        EXPECT_EQ(Pos.Line, -1);
        EXPECT_EQ(Builder->GetSQL().toStdString(), "Select t.a From t");

        // The same refused text is now tried from sleep, with the handler still set: the error
        // must not wake the builder or replace the kept UPDATE.
        Builder->SetSQL(Update);
        EXPECT_NO_THROW(Builder->SetSQL(Text));
        EXPECT_TRUE(Builder->Sleeping());
        EXPECT_EQ(Builder->GetSQL(), Update);
    }
    // The last pass leaves a handler that refers to locals of the loop body, which no longer exist
    // here.
    Builder->OnSQLError = nullptr;
}

TEST_F(SleepMode, NoSyntaxProviderRaises)
{
    Builder->SetSyntaxProvider(nullptr);
    // Even a text that would merely be kept needs a provider, so sleep mode does not hide a
    // missing one.
    EXPECT_THROW(Builder->SetSQL(Update), Exception);
    EXPECT_THROW(Builder->SetSQL(QStringLiteral("SELECT 1")), Exception);
}

TEST_F(SleepMode, QueryNamesSkipAliasesInUse)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Builder->GenerateQueryNameText().toStdString(), "Query1");
    // Here Query1 is taken as the alias of t, so the generated number moves on to 2.
    Builder->SetSQL(QStringLiteral("SELECT Query1.a FROM t Query1"));
    EXPECT_EQ(Builder->GenerateQueryNameText().toStdString(), "Query2");
}

} // namespace
