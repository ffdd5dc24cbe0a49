/*
 * Tests the base class of the syntax providers and the choice of a provider class for a
 * connection, with no server behind either. A fake provider returns a number fixed at construction
 * as its server probe and supplies the test grammar's scanner and parser, so what the other tests
 * see comes from the base class. The detection tests fill a list with factories of such fakes, run
 * the detection over it and compare the name of the class it picks. The fakes share one counter of
 * live instances, so the check for zero holds only where no fake is kept in a variable.
 */
#include "TestGrammar.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <gtest/gtest.h>

namespace {

// A provider whose server probe gives a fixed answer; counts live instances so that the tests see
// every probe instance freed.
int gLiveFakes = 0;

class FakeProvider : public TvqBaseSyntaxProvider
{
public:
    explicit FakeProvider(int Answer) : FAnswer(Answer) { ++gLiveFakes; }
    ~FakeProvider() override { --gLiveFakes; }
    // Both arguments are ignored, which lets Detect pass null for the metadata provider and the
    // connection.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *, dac::Connection *) override { return FAnswer; }

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override
    {
        return std::make_unique<testlang::TestScanner>();
    }
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *) const override
    {
        return std::make_unique<testlang::TestParser>(Scanner);
    }

private:
    int FAnswer;
};

TvqSyntaxProvidersList Registry(std::initializer_list<int> Answers)
{
    TvqSyntaxProvidersList list;
    int i = 0;
    // Names follow the position, so {1, 0, 2} registers P0, P1 and P2 and the name found tells
    // which answer won. The factory takes its answer by value because it runs after the loop
    // variable is gone.
    for (int a : Answers)
        list.Register({QStringLiteral("P%1").arg(i++), [a] { return std::make_unique<FakeProvider>(a); }});
    return list;
}

QString Detect(std::initializer_list<int> Answers, bool CanExecSQL = true)
{
    // The list is a named local so that it outlives the pointer returned by the detection; the
    // name is copied out before the list goes.
    const TvqSyntaxProvidersList list = Registry(Answers);
    const TvqSyntaxProviderClass *c = DetectSyntaxProviderClass(nullptr, nullptr, CanExecSQL, list);
    return c ? c->Name : QStringLiteral("none");
}

} // namespace

TEST(DetectSyntaxProviderClass, AsksInRegistrationOrder)
{
    struct Case
    {
        // Answers of 0 and 3 choose nothing here: {0, 3, 0} ends without a class, and {3, 1}
        // passes over P0 and takes P1.
        std::initializer_list<int> Answers;
        const char *Expected;
    } cases[] = {
        {{}, "none"},         {{0, 3, 0}, "none"},
        {{0, 1, 1}, "P1"},    // two compatible, none exact: the first registered
        {{1, 0, 2, 2}, "P2"}, // a later exact answer beats an earlier compatible one
        {{2, 1}, "P0"},       {{3, 1}, "P1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Detect(c.Answers), c.Expected);
        EXPECT_EQ(gLiveFakes, 0) << "every probe instance is freed";
    }
    // When SQL may not be executed, an exact answer does not help either: {2} gives no class,
    // although {2, 1} gave P0 above.
    EXPECT_EQ(Detect({2}, false), "none");
}

TEST(DetectSyntaxProviderClass, GlobalRegistryKeepsOrder)
{
    TvqSyntaxProvidersList &global = GetSyntaxProvidersList();
    // The list is shared by the whole program and may already hold classes, so the new index is
    // compared with the earlier count, not with zero. The entry is not removed afterwards.
    const int before = global.Count();
    const int index = global.Register({"TestDialect", [] { return std::make_unique<FakeProvider>(1); }});
    EXPECT_EQ(index, before);
    EXPECT_EQ(global.GetItem(index).Name, "TestDialect");
    EXPECT_EQ(global.FindByName("TestDialect"), &global.GetItem(index));
}

TEST(SyntaxProviderBase, UnionOperatorImages)
{
    using I = TvqUnionOperatorImage;
    EXPECT_EQ(TvqBaseSyntaxProvider::GetUnionOperatorBitmap("minus"), I::Except);
    EXPECT_EQ(TvqBaseSyntaxProvider::GetUnionOperatorBitmap("Union All"), I::UnionAll);
    EXPECT_EQ(TvqBaseSyntaxProvider::GetUnionOperatorBitmap("intersect all"), I::IntersectAll);
    // Case is ignored but spacing is not: two blanks between the words match no operator.
    EXPECT_EQ(TvqBaseSyntaxProvider::GetUnionOperatorBitmap("union  all"), I::None);
}

TEST(SyntaxProviderBase, FieldsQueriesAreFilledBySubstitution)
{
    FakeProvider p(3);
    // An empty field list becomes "*", and the condition that is never true keeps the query from
    // returning rows.
    EXPECT_EQ(p.GetQueryToLoadFields("", "T"), "select * from T a where 0<>0");
    // Values are data: placeholders inside them stay as written.
    EXPECT_EQ(p.GetQueryToLoadFields("%1:s", "\"{0}%s\""), "select %1:s from \"{0}%s\" a where 0<>0");
    // A template may use {0} and {1} as well as %0:s and %1:s.
    p.SetQueryToLoadFieldsTemplate("select {0} from {1} where 1=0");
    EXPECT_TRUE(p.IsQueryToLoadFieldsTemplateStored());
    EXPECT_EQ(p.GetQueryToLoadFields("a, b", "s.t"), "select a, b from s.t where 1=0");
    // Setting the default text again makes the template count as not stored.
    p.SetQueryToLoadFieldsTemplate("select %0:s from %1:s a where 0<>0");
    EXPECT_FALSE(p.IsQueryToLoadFieldsTemplateStored());
    // Without limits the where clause is dropped and the rest of the query stays.
    p.SetAppendLimitsForFieldsQuery(false);
    EXPECT_EQ(p.GetQueryToLoadFields("", "T"), "select * from T a");
    EXPECT_EQ(p.GetQueryToLoadProcedureFields("", "proc", ""), "select * from proc() a");
}

TEST(SyntaxProviderBase, LiteralsAndTypes)
{
    FakeProvider p(3);
    // The time part decides the type: midnight gives a date, any other time, as below, a
    // timestamp.
    EXPECT_EQ(p.FormatDateTimeLiteral(QDateTime(QDate(2024, 2, 3), QTime(0, 0))),
              "cast('2024-02-03' as date)");
    EXPECT_EQ(p.FormatDateTimeLiteral(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6))),
              "cast('2024-02-03 04:05:06' as timestamp)");
    EXPECT_EQ(p.FormatTimeLiteral(QTime(13, 5, 6)), "cast('13:05:06' as time)");
    EXPECT_TRUE(p.IsDecimalType("NUMERIC"));
    EXPECT_FALSE(p.IsDecimalType("float"));
    EXPECT_FALSE(p.GetDetectServerVersion());
    p.SetDetectServerVersion(true); // cannot detect: stays off
    EXPECT_FALSE(p.GetDetectServerVersion());
    EXPECT_TRUE(p.IsDetectServerVersionStored());

    // A dialect that can detect its version does so unless told otherwise.
    struct Detecting : FakeProvider
    {
        Detecting() : FakeProvider(3) {}
        bool CanDetectServerVersion() const override { return true; }
    } d;
    EXPECT_TRUE(d.GetDetectServerVersion());
    // The version is not stored while detection is on, and is once detection is switched off
    // below.
    EXPECT_FALSE(d.IsServerVersionStored());
    d.SetDetectServerVersion(false);
    EXPECT_FALSE(d.GetDetectServerVersion());
    EXPECT_TRUE(d.IsServerVersionStored());
}

TEST(SyntaxProviderBase, PlainNamesDoNotStartWithAQuote)
{
    FakeProvider p(3);
    // A null name passes, and so does a leading guillemet, which is not among the quotes refused.
    const struct
    {
        QString Text;
        bool Acceptable;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("a"), true},
        {QStringLiteral("[a]"), false},
        {QStringLiteral("[a"), false},
        {QStringLiteral("\"a"), false},
        {QStringLiteral("`a`"), false},
        {QStringLiteral("a[b]"), true}, // only the first character counts
        {QStringLiteral("a\""), true},
        {QStringLiteral(" [a"), true},
        {QStringLiteral("\u00ab"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.IsIdentifierAcceptable(c.Text), c.Acceptable) << c.Text.toStdString();
}

TEST(SyntaxProviderBase, ExtendersAreFoundByNearestAncestor)
{
    FakeProvider p(3);
    p.RegisterExtender(TastNode::StaticClass(), TastTokenKeyword::StaticClass());
    p.RegisterExtender(TastToken::StaticClass(), TastTokenSymbol::StaticClass());
    // The identifier class has no extender of its own. The search climbs to TastToken before
    // TastNode, so it gives the symbol class and not the keyword class; without the climb, as in
    // the next check, it finds nothing.
    EXPECT_EQ(p.FindExtenderClass(TastTokenIdentifier::StaticClass(), true), &TastTokenSymbol::StaticClass());
    EXPECT_EQ(p.FindExtenderClass(TastTokenIdentifier::StaticClass(), false), nullptr);
    EXPECT_EQ(p.FindExtenderClass(TastToken::StaticClass(), false), &TastTokenSymbol::StaticClass());
    try {
        p.RegisterExtender(TastToken::StaticClass(), TastTokenKeyword::StaticClass());
        // Reached only if the second registration did not throw, so a duplicate that is silently
        // accepted fails the test.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Extender for \"TastToken\" already registered!");
    }
}

TEST(SyntaxProviderBase, ChangesAndFreeingAreAnnounced)
{
    struct Counter
    {
        int Changes = 0;
        int Frees = 0;
        void OnChange(TObject *) { ++Changes; }
        void OnFree(TObject *) { ++Frees; }
    } counter;
    // Declared after the counter and so destroyed before it, because the events hold the counter's
    // address.
    auto p = std::make_unique<FakeProvider>(3);
    p->ChangeEvent()->AddMethod<&Counter::OnChange>(&counter);
    p->FreeEvent()->AddMethod<&Counter::OnFree>(&counter);
    // Setting this value on a new provider announces nothing; the different value set next
    // announces one change.
    p->SetIdentCaseSens(icsSensitiveUpperCase);
    EXPECT_EQ(counter.Changes, 0);
    p->SetIdentCaseSens(icsNonSensitive);
    EXPECT_EQ(counter.Changes, 1);
    FakeProvider copy(3);
    copy.Assign(p.get());
    EXPECT_EQ(copy.GetIdentCaseSens(), icsNonSensitive);
    // Freed here and not at the end of the scope, so that the count can still be read.
    p.reset();
    EXPECT_EQ(counter.Frees, 1);
}

TEST(SyntaxProviderBase, CastLiteralsAreReadBack)
{
    TastContextBase context;
    // (Cast(('2024-02-03') As <type>)) for a one-word standard type.
    auto makeCast = [&](const QString &TypeWord, const QString &Literal, int Tokens) {
        auto constant = std::make_unique<TSQLExpressionConstant>(&context);
        // The count of tokens lets a test build a constant of more than one string, which is not
        // read back as a literal.
        for (int i = 0; i < Tokens; ++i)
            constant->AddString(Literal);
        auto cast = std::make_unique<TSQLExpressionCast>(&context);
        cast->Operand.reset(TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(
            &context, std::move(constant)));
        auto type = std::make_unique<TSQLTypeStandard>(&context);
        type->Tokens.reset(std::make_unique<TastNodeWithList>(&context));
        type->Tokens->AddKeyword(TypeWord);
        cast->Type.reset(std::move(type));
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(&context,
                                                                                       std::move(cast));
    };
    FakeProvider p(3);
    // The tree is a temporary that lives until the end of the full expression, so the raw pointer
    // stays valid during the call. The result comes without its quotes.
    EXPECT_EQ(p.ParseDateLiteral(makeCast("date", "'2024-02-03'", 1).get()), "2024-02-03");
    EXPECT_EQ(p.ParseDateTimeLiteral(makeCast("TIMESTAMP", "'2024-02-03 04:05:06'", 1).get()),
              "2024-02-03 04:05:06");
    // The type of the cast must fit the literal asked for: a time inside a date cast gives an
    // empty string.
    EXPECT_EQ(p.ParseTimeLiteral(makeCast("date", "'04:05:06'", 1).get()), "");
    EXPECT_EQ(p.ParseDateLiteral(makeCast("date", "'x'", 2).get()), "");
    EXPECT_EQ(p.ParseDateLiteral(nullptr), "");
}
