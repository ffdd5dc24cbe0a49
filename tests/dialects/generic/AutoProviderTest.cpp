// The automatic provider's choice with providers that answer the probe as told, on a live SQLite
// connection (the probes themselves run no SQL here).
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "platform/dac/Connection.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks when the automatic syntax provider probes the registered dialects, which one it then
// answers as, and what makes it choose again. Fixture wires an open in-memory SQLite connection, a
// metadata provider, a list holding the universal provider and two fakes, and a context around the
// provider under test. A test sets the fakes' answers first, then triggers a choice by handing
// over the metadata provider or making a catalog call. It reads the result from the dialect
// answers, the probe counters and this counter of change notifications.
struct ChangeCounter
{
    int Count = 0;
    void OnChange(TObject *) { ++Count; }
};

// What a fake dialect answers; shared by its instances so that a test can change it between probes.
struct FakeAnswers
{
    // Returned as the fake's claim on the server: 0 is no claim and 2 beats 1.
    int Probe = 0;
    int Probes = 0;
    bool ThrowInProbe = false;
};

// Its dialect answers differ from the universal provider's, such as a backtick for the opening
// quote, so an answer alone shows which provider is in charge. Two fakes differ only in the
// description, which carries the name.
class FakeProvider : public TvqUniversalSyntaxProvider
{
public:
    FakeProvider(QString Name, FakeAnswers *Answers) : FName(std::move(Name)), FAnswers(Answers) {}
    int IsSupportConnectedServer(TvqBaseMetadataProvider *, dac::Connection *) override
    {
        // Counted before the throw, so a failed probe counts too; the expected rounds for a failed
        // probe depend on this.
        ++FAnswers->Probes;
        if (FAnswers->ThrowInProbe)
            throw Exception(QStringLiteral("server went away"));
        return FAnswers->Probe;
    }
    QString GetDescription() const override { return FName; }
    QString GetQuoteBegin() const override { return QStringLiteral("`"); }
    bool AllowsOrderByAlias() const override { return false; }
    bool SupportsFullOuterJoin() const override { return false; }
    bool FromClauseRequired() const override { return true; }
    QString GetDummySubQuery() const override { return QStringLiteral("(SELECT NULL FROM DUAL)"); }
    QString FormatDateLiteral(const QDate &Value) const override
    {
        return QStringLiteral("DATE '%1'").arg(Value.toString(Qt::ISODate));
    }
    bool CanDetectServerVersion() const override { return true; }

private:
    QString FName;
    FakeAnswers *FAnswers;
};

struct Fixture
{
    // The settings are filled in by a lambda called on the spot, because the connection takes them
    // at construction. Declared first, the connection is destroyed last, after the metadata
    // provider that points to it.
    dac::Connection Connection{[] {
        dac::ConnectionSettings s;
        s.providerName = QStringLiteral("SQLite");
        s.database = QStringLiteral(":memory:");
        return s;
    }()};
    TvqUniDACMetadataProvider Metadata;
    TvqSyntaxProvidersList Providers;
    // Declared before Auto and so destroyed after it: the fakes keep raw pointers to these.
    FakeAnswers A, B;
    TvqAutoSyntaxProvider Auto;
    TvqBaseSQLContext Context;
    ChangeCounter Changes;

    Fixture()
    {
        Connection.connect();
        Metadata.SetConnection(&Connection);
        Providers.Register(
            {QStringLiteral("TvqUniversalSyntaxProvider"),
             [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqUniversalSyntaxProvider()); }});
        // The factories capture this, so a Fixture must stay where it was built. Registration
        // order matters as well: with equal claims A wins over B.
        Providers.Register({QStringLiteral("TvqASyntaxProvider"), [this] {
                                return std::unique_ptr<TvqBaseSyntaxProvider>(new FakeProvider("A", &A));
                            }});
        Providers.Register({QStringLiteral("TvqBSyntaxProvider"), [this] {
                                return std::unique_ptr<TvqBaseSyntaxProvider>(new FakeProvider("B", &B));
                            }});
        Auto.SetProvidersList(&Providers);
        Context.SetSyntaxProvider(&Auto);
        Context.SetMetadataProvider(&Metadata);
        // Subscribed last, so a notification raised by the setup calls above would not be counted.
        Auto.ChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&Changes);
    }
    // The body runs before the members are destroyed, so the metadata provider lets go of the
    // connection while both still exist.
    ~Fixture() { Metadata.SetConnection(nullptr); }
};

} // namespace

TEST(AutoProvider, AnswersAsUniversalBeforeTheChoice)
{
    TvqAutoSyntaxProvider automatic;
    EXPECT_FALSE(automatic.IsInnerProviderResolved());
    EXPECT_EQ(automatic.GetDescription().toStdString(), "Universal Syntax");
    // The opening quote tells two universal states apart: a bracket before a choice is made, a
    // double quote once the fallback for an unknown server has been chosen.
    EXPECT_EQ(automatic.GetQuoteBegin().toStdString(), "[");
    EXPECT_TRUE(automatic.AllowsOrderByAlias());
    EXPECT_EQ(automatic.GetDummySubQuery().toStdString(), "(SELECT NULL)");
    // The universal provider cannot detect versions, so the setting is not kept.
    automatic.SetDetectServerVersion(true);
    EXPECT_FALSE(automatic.GetDetectServerVersion());
}

TEST(AutoProvider, ChoosesAsSoonAsTheConnectionIsOpen)
{
    // Which class wins for the answers of A and B (registered in that order, after the universal one).
    struct Case
    {
        // The stronger claim wins, and the earlier registration on a tie: 1/2 gives B, 1/1 gives
        // A. A 3 does not count as stronger still: 3/0 ends at the universal provider.
        int A, B;
        const char *Chosen;
    } cases[] = {{2, 2, "A"}, {1, 2, "B"}, {1, 1, "A"}, {0, 1, "B"}, {3, 0, "Universal Syntax"}};
    for (const Case &c : cases) {
        Fixture f;
        f.A.Probe = c.A;
        f.B.Probe = c.B;
        // With the connection open, this call already runs the probes: DialectQuestionsNeverProbe
        // counts one before it asks a question.
        f.Auto.SetMetadataProvider(&f.Metadata);
        // No catalog call: the first dialect question makes the choice.
        EXPECT_EQ(f.Auto.GetDescription().toStdString(), c.Chosen) << c.A << "/" << c.B;
        EXPECT_TRUE(f.Auto.IsInnerProviderResolved());
        // One notification per choice, however many dialects were probed; settling on the
        // universal provider raises it too.
        EXPECT_EQ(f.Changes.Count, 1);
    }
}

TEST(AutoProvider, ForwardsEveryDialectAnswerOnceChosen)
{
    Fixture f;
    f.A.Probe = 2;
    f.Auto.SetMetadataProvider(&f.Metadata);
    EXPECT_FALSE(f.Auto.AllowsOrderByAlias());
    EXPECT_FALSE(f.Auto.SupportsFullOuterJoin());
    EXPECT_TRUE(f.Auto.FromClauseRequired());
    EXPECT_EQ(f.Auto.GetDummySubQuery().toStdString(), "(SELECT NULL FROM DUAL)");
    EXPECT_EQ(f.Auto.FormatDateLiteral(QDate(2001, 2, 3)).toStdString(), "DATE '2001-02-03'");
    EXPECT_EQ(f.Auto.GetQuoteBegin().toStdString(), "`");
    // The fake does not override this one, so the answer comes from the universal provider it
    // derives from.
    EXPECT_EQ(f.Auto.GetNameSeparator().toStdString(), ".");
}

TEST(AutoProvider, UnknownServerGetsUnknownQuoting)
{
    Fixture f;
    QStringList names;
    // Auto has not been given the metadata provider directly here; the context passed with the
    // catalog call is enough for a choice. Both fakes answer 0, so nobody claims the server.
    f.Auto.GetDatabasesList(&f.Context, nullptr, names);
    ASSERT_TRUE(f.Auto.IsFallback());
    // The fakes derive from this class as well, so the cast alone would not prove a fallback; the
    // IsFallback check above does. The assertion after it guards the pointer uses below.
    auto *inner = dynamic_cast<TvqUniversalSyntaxProvider *>(f.Auto.GetInnerProvider());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->PreferredServer(), ustUnknown);
    EXPECT_FALSE(inner->AutoDetectServer());
    EXPECT_EQ(f.Auto.GetQuoteBegin().toStdString(), "\"") << "not the MS SQL Server brackets";
    EXPECT_EQ(f.Auto.GetIdentCaseSens(), icsNonSensitive);
}

TEST(AutoProvider, AFailedProbeDoesNotFixTheDialect)
{
    Fixture f;
    f.A.ThrowInProbe = true;
    // The winning answer is already in place, so the exception is all that keeps A from being
    // chosen.
    f.A.Probe = 2;
    // The probe's exception must not escape from here: the test does not catch it, and expects a
    // usable fallback instead.
    f.Auto.SetMetadataProvider(&f.Metadata);
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "Universal Syntax");
    EXPECT_TRUE(f.Auto.IsFallback());
    // The server answers again: the next catalog call tries once more and finds it.
    f.A.ThrowInProbe = false;
    QStringList names;
    f.Auto.GetDatabasesList(&f.Context, nullptr, names);
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "A");
    EXPECT_FALSE(f.Auto.IsFallback());
    // A real choice stays until the connection changes: no further probe.
    const int probes = f.A.Probes;
    f.Auto.GetDatabasesList(&f.Context, nullptr, names);
    f.Auto.GetQuoteBegin();
    EXPECT_EQ(f.A.Probes, probes);
}

TEST(AutoProvider, ChoosesAgainAfterAReconnect)
{
    Fixture f;
    f.A.Probe = 2;
    f.Auto.SetMetadataProvider(&f.Metadata);
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "A");
    f.A.Probe = 0;
    f.B.Probe = 2;
    f.Metadata.CloseConnection(&f.Connection);
    if (f.Metadata.OnAfterDisconnect)
        f.Metadata.OnAfterDisconnect(&f.Metadata);
    // Dialect questions do not probe, so for the next line to see B the new choice has to be made
    // by the time this returns.
    f.Metadata.Connect();
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "B");
}

TEST(AutoProvider, WithoutSQLTheFallbackIsChosenAtTheFirstCatalogCall)
{
    // Without SQL there is nothing to probe with, and no provider list is set either. The first
    // catalog call must still settle on the universal provider for an unknown server.
    struct NoSQL : TvqUniDACMetadataProvider
    {
        bool CanExecSQL() const override { return false; }
    } metadata;
    TvqAutoSyntaxProvider automatic;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&automatic);
    context.SetMetadataProvider(&metadata);
    QStringList names;
    try {
        automatic.GetDatabasesList(&context, nullptr, names);
    } catch (const Exception &) {
        // The metadata provider itself may refuse; the choice is made before.
    }
    // Has to hold whether or not the call above threw.
    EXPECT_TRUE(automatic.IsInnerProviderResolved());
    auto *inner = dynamic_cast<TvqUniversalSyntaxProvider *>(automatic.GetInnerProvider());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->PreferredServer(), ustUnknown);
}

TEST(AutoProvider, EachProviderHasItsOwnUniversalProvider)
{
    // Two windows: a setting written through one never reaches the other.
    TvqAutoSyntaxProvider one, two;
    ChangeCounter twoChanges;
    two.ChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&twoChanges);
    // Both are still unresolved, so these are their universal providers. One shared instance would
    // carry the setting written below from one to the other.
    EXPECT_NE(one.GetInnerProvider(), two.GetInnerProvider());
    one.SetIdentCaseSens(icsSensitiveLowerCase);
    EXPECT_EQ(twoChanges.Count, 0);
    EXPECT_EQ(two.GetIdentCaseSens(), icsNonSensitive);
}

TEST(AutoProvider, FieldsQueriesCarryAppendLimits)
{
    Fixture f;
    f.A.Probe = 2;
    f.Auto.SetMetadataProvider(&f.Metadata);
    // Written on the automatic provider after A was chosen, the setting must still show in the
    // query text. Switched on, it adds a condition that is false for every row, so the query
    // yields the columns without data.
    f.Auto.SetAppendLimitsForFieldsQuery(false);
    EXPECT_EQ(f.Auto.GetQueryToLoadFields(QStringLiteral("*"), QStringLiteral("t")).toStdString(),
              "select * from t a");
    f.Auto.SetAppendLimitsForFieldsQuery(true);
    EXPECT_EQ(f.Auto.GetQueryToLoadFields(QStringLiteral("*"), QStringLiteral("t")).toStdString(),
              "select * from t a where 0<>0");
}

TEST(AutoProvider, ParsesWithTheChosenDialect)
{
    Fixture f;
    // Neither fake claims the server, so the fallback reads the text. It quotes with double quotes
    // itself, yet must accept a bracketed name with a space in it.
    f.Auto.SetMetadataProvider(&f.Metadata);
    std::unique_ptr<TSQLSelectStatement> s =
        f.Context.ParseSelectStatement(QStringLiteral("SELECT [a b] FROM t"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(f.Auto.IsFallback());
}

TEST(AutoProvider, AnotherConnectionObjectMeansAnotherChoice)
{
    Fixture f;
    f.A.Probe = 2;
    f.Auto.SetMetadataProvider(&f.Metadata);
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "A");
    dac::ConnectionSettings settings;
    settings.providerName = QStringLiteral("SQLite");
    settings.database = QStringLiteral(":memory:");
    dac::Connection other(settings);
    other.connect();
    f.A.Probe = 0;
    f.B.Probe = 2;
    // Unlike a reconnect, swapping the connection object leaves the old choice answering until a
    // catalog call.
    f.Metadata.SetConnection(&other);
    // A dialect question answers with the choice made; the next catalog call makes it again.
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "A");
    QStringList names;
    f.Auto.GetDatabasesList(&f.Context, nullptr, names);
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "B");
    // The local connection is destroyed before the fixture, so the metadata provider must stop
    // pointing to it here.
    f.Metadata.SetConnection(&f.Connection);
}

TEST(AutoProvider, AnUnknownServerIsProbedAgainOnlyAfterSomethingChanged)
{
    // Nobody recognises the server: the fallback stays until there is a reason to ask again. Rounds:
    // the probing rounds from the change through two catalog calls after it (A counts them).
    dac::ConnectionSettings settings;
    settings.providerName = QStringLiteral("SQLite");
    settings.database = QStringLiteral(":memory:");
    dac::Connection other(settings);
    other.connect();
    struct Case
    {
        const char *Change;
        int Rounds;
        std::function<void(Fixture &)> Make;
    } cases[] = {
        {"none", 0, [](Fixture &) {}},
        // The failed round, then one more at the next call.
        {"a probe failed", 2,
         [](Fixture &f) {
             f.A.ThrowInProbe = true;
             // Without this the next call would not probe, as nothing has changed. Trace of A's
             // counter: 1 from the start, 2 after the throwing round, 3 at the first call after
             // the change, still 3 at the second, which is 1 + 2.
             f.Auto.Unresolve();
             QStringList names;
             f.Auto.GetDatabasesList(&f.Context, nullptr, names);
             f.A.ThrowInProbe = false;
         }},
        {"reconnect", 1,
         [](Fixture &f) {
             f.Metadata.CloseConnection(&f.Connection);
             if (f.Metadata.OnAfterDisconnect)
                 f.Metadata.OnAfterDisconnect(&f.Metadata);
             f.Metadata.Connect();
         }},
        {"another connection", 1, [&other](Fixture &f) { f.Metadata.SetConnection(&other); }},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each change starts the probe counters at zero.
        Fixture f;
        QStringList names;
        f.Auto.GetDatabasesList(&f.Context, nullptr, names);
        ASSERT_TRUE(f.Auto.IsFallback());
        EXPECT_EQ(f.A.Probes, 1) << c.Change;
        // One table load: its catalog calls do not probe.
        f.Auto.GetDatabasesList(&f.Context, nullptr, names);
        f.Auto.GetDefaultSchemaNames(&f.Context, nullptr, names);
        f.Auto.GetDatabasesList(&f.Context, nullptr, names);
        EXPECT_EQ(f.A.Probes, 1) << c.Change;
        c.Make(f);
        f.Auto.GetDatabasesList(&f.Context, nullptr, names);
        f.Auto.GetDatabasesList(&f.Context, nullptr, names);
        EXPECT_EQ(f.A.Probes, 1 + c.Rounds) << c.Change;
        EXPECT_TRUE(f.Auto.IsFallback()) << c.Change;
        f.Metadata.SetConnection(&f.Connection);
    }
}

TEST(AutoProvider, DialectQuestionsNeverProbe)
{
    // They are asked under locks (a parse context holds its own while it checks an identifier): a probe
    // there, and the change notification after it, would run inside that lock.
    Fixture f;
    f.A.Probe = 2;
    f.Auto.SetMetadataProvider(&f.Metadata);
    ASSERT_EQ(f.A.Probes, 1);
    // The choice is withdrawn and the disconnect reported, but no catalog call or connect follows.
    // A therefore keeps answering, both directly and through the context's identifier check and
    // parser.
    f.Auto.Unresolve();
    if (f.Metadata.OnAfterDisconnect)
        f.Metadata.OnAfterDisconnect(&f.Metadata);
    EXPECT_EQ(f.Auto.GetQuoteBegin().toStdString(), "`");
    EXPECT_EQ(f.Auto.GetDescription().toStdString(), "A");
    EXPECT_TRUE(f.Context.IsValidIdentifier(QStringLiteral("abc")));
    EXPECT_TRUE(f.Context.ParseSelectStatement(QStringLiteral("SELECT a FROM t")));
    EXPECT_EQ(f.A.Probes, 1);
    // Withdrawing the choice raises no notification by itself; the one counted is from the first
    // choice.
    EXPECT_EQ(f.Changes.Count, 1);
}
