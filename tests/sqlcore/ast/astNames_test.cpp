// Identifiers (quoting by dialect and mode), qualified names (parts order, prefix skipping, XML round
// trip, comparison) and name lists.
#include "astTestPrinters.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astNameSource.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <sstream>

namespace {

// A small dialect: plain identifiers are letters, digits and "_", a few reserved words, configurable
// case rule and quote characters, and a metadata container with default database and schemas.
class TDialectContext : public TastContextBase
{
public:
    // Read through GetIdentCaseSens at the moment of the question, so a test may change it on a
    // live context and names made earlier are then judged by the new rule.
    TvqIdentCaseSensitivity CaseSens = icsSensitiveUpperCase;
    QString QuoteBegin = QStringLiteral("\""), QuoteEnd = QStringLiteral("\"");
    bool Schemas = true, Databases = true;
    // Both defaults stay null until a test fills them, and the getters below hand out plain
    // pointers, so the context keeps the ownership.
    std::unique_ptr<TSQLQualifiedName> DefaultDatabase;
    std::unique_ptr<TSQLIdentifiersCollection> Defaults;

    bool HasSyntaxProvider() const override { return true; }
    bool HasMetadataContainer() const override { return true; }
    TvqIdentCaseSensitivity GetIdentCaseSens() const override { return CaseSens; }
    QString GetQuoteBegin() const override { return QuoteBegin; }
    QString GetQuoteEnd() const override { return QuoteEnd; }
    bool SupportsSchemas() const override { return Schemas; }
    bool SupportsMultipleDatabases() const override { return Databases; }
    const TSQLQualifiedName *DefaultDatabaseName() const override { return DefaultDatabase.get(); }
    const TSQLIdentifiersCollection *DefaultSchemas() const override { return Defaults.get(); }

    // The reserved words are held in lower case and the text is lowered before the lookup, so
    // "Order" and "ORDER" are refused as well. Empty text fails the pattern, which needs at least
    // one character.
    bool IsValidIdentifier(const QString &Text) override
    {
        static const QRegularExpression Plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        static const QStringList Reserved = {"select", "from", "where", "order"};
        return Plain.match(Text).hasMatch() && !Reserved.contains(Text.toLower());
    }
    std::unique_ptr<TastTokenIdentifier> MakeIdentifier(const QString &Text) override
    {
        // The quoted form is tried first. The length check matters where both quotes are the same
        // character: a lone quote both starts and ends with it, yet has no closing partner. A
        // quoted name is marked case sensitive, a plain one is not.
        if (Text.startsWith(QuoteBegin) && Text.endsWith(QuoteEnd) && Text.size() >= 2)
            return TastTokenIdentifier::CreateWithName(this, UnquoteIdentifier(Text, QuoteBegin, QuoteEnd),
                                                       true);
        if (IsValidIdentifier(Text))
            return TastTokenIdentifier::CreateWithName(this, Text, false);
        // Null tells the caller that the text is no single identifier, for example "not one",
        // which has a space and no quotes.
        return nullptr;
    }
};

QString Write(TastNode &Node, TvqIdentQuotation Mode, TvqObjectPrefixSkipping Skip = opsSkipAll)
{
    // A new builder for each call keeps the quoting mode and prefix option of one check from
    // reaching the next.
    TSQLBuilder Builder;
    Builder.SetQuoteIdentifiers(Mode);
    Builder.SetObjectPrefixSkipping(Skip);
    return Node.GetSQL(&Builder);
}

// A name from dotted raw parts, leftmost first in the text.
template <class T = TSQLQualifiedName>
std::unique_ptr<T> Name(TastContextBase *Context, const QString &Dotted)
{
    auto Result = std::make_unique<T>(Context);
    // AppendName adds on the right, so the parts go in as they are read. The case flag is false
    // for each of them, as for names typed without quotes. A part that holds a dot, or needs the
    // flag, has to be appended by the test itself.
    for (const QString &Part : Dotted.split(QLatin1Char('.')))
        Result->AppendName(Part, false);
    return Result;
}

std::string XmlText(const pugi::xml_document &Doc)
{
    std::ostringstream Out;
    // Raw format and no declaration give one line without indentation, so a test can compare the
    // whole document with a string literal.
    Doc.save(Out, "", pugi::format_raw | pugi::format_no_declaration);
    return Out.str();
}

} // namespace

TEST(AstIdentifier, QuotingFollowsTheModeTheDialectCaseAndTheName)
{
    struct Case
    {
        TvqIdentCaseSensitivity Sens;
        const char *Name;
        bool CaseSensitive;
        TvqIdentQuotation Mode;
        const char *Expected;
    };
    // Quotes and folding go together. A name that isn't case sensitive means its folded form, so
    // once quoted it has to be written folded: select becomes "SELECT" under the upper case rule,
    // but stays select in mode icNone, where no quotes fix its case. A case sensitive name keeps
    // its text, and goes without quotes only if folding would give that same text, as with ABC.
    // Under icsNonSensitive nothing is folded, so "my name" keeps its lower case inside the
    // quotes.
    const Case Cases[] = {
        {icsSensitiveUpperCase, "select", false, icIfNeed, "\"SELECT\""}, // a keyword is quoted when needed
        {icsSensitiveUpperCase, "select", false, icNone, "select"},
        {icsSensitiveUpperCase, "my name", false, icIfNeed, "\"MY NAME\""},
        {icsSensitiveUpperCase, "my name", true, icIfNeed, "\"my name\""},
        {icsSensitiveUpperCase, "ABC", true, icIfNeed, "ABC"},
        {icsSensitiveUpperCase, "Abc", true, icIfNeed, "\"Abc\""},
        {icsSensitiveUpperCase, "abc", false, icIfNeed, "abc"},
        {icsSensitiveUpperCase, "abc", false, icAll, "\"ABC\""},
        {icsSensitiveUpperCase, "a\"b", true, icIfNeed, "\"a\"\"b\""},
        {icsSensitiveLowerCase, "Abc", true, icIfNeed, "\"Abc\""},
        {icsSensitiveLowerCase, "abc", true, icIfNeed, "abc"},
        {icsSensitiveLowerCase, "My Name", false, icIfNeed, "\"my name\""},
        // A quoted name loses its quotes only where the dialect folds plain names to exactly it.
        {icsSensitiveUpperCase, "B", true, icIfNeed, "B"},
        {icsSensitiveLowerCase, "B", true, icIfNeed, "\"B\""},
        {icsSensitiveLowerCase, "b", true, icIfNeed, "b"},
        {icsNonSensitive, "Abc", true, icIfNeed, "\"Abc\""},
        {icsNonSensitive, "B", true, icIfNeed, "\"B\""},
        {icsNonSensitive, "Abc", false, icIfNeed, "Abc"},
        {icsNonSensitive, "my name", false, icAll, "\"my name\""},
    };
    TDialectContext Context;
    for (const Case &C : Cases) {
        // The rule is set before the identifier is made, so making and writing both happen under
        // the rule of the row.
        Context.CaseSens = C.Sens;
        auto Id = TastTokenIdentifier::CreateWithName(&Context, QString::fromUtf8(C.Name), C.CaseSensitive);
        EXPECT_EQ(Write(*Id, C.Mode), QString::fromUtf8(C.Expected)) << C.Name << " mode " << C.Mode;
    }
}

TEST(AstIdentifier, BracketQuotesDoubleTheClosingBracketAndNoProviderNeverQuotes)
{
    TDialectContext Brackets;
    Brackets.QuoteBegin = QStringLiteral("[");
    Brackets.QuoteEnd = QStringLiteral("]");
    auto Id = TastTokenIdentifier::CreateWithName(&Brackets, QStringLiteral("a]b"), true);
    EXPECT_EQ(Write(*Id, icIfNeed), "[a]]b]");

    // The base context has no dialect to vouch for a name, so ValidUnquoted is false. Even so
    // icAll adds no quotes, because there is no provider to say which quotes to use.
    TastContextBase Plain;
    auto Raw = TastTokenIdentifier::CreateWithName(&Plain, QStringLiteral("my name"), false);
    EXPECT_FALSE(Raw->ValidUnquoted());
    EXPECT_EQ(Write(*Raw, icAll), "my name");
    // An empty name gives empty text even in mode icAll, not a pair of quotes with nothing between
    // them.
    auto Empty = TastTokenIdentifier::CreateWithName(&Brackets, QString(), false);
    EXPECT_EQ(Write(*Empty, icAll), "");
}

// Each closing quote inside a quoted name is doubled, wherever it stands and however many there are; an
// opening quote that differs from the closing one is not, and a closing quote of two characters doubles
// nothing.
TEST(AstIdentifier, QuotedNamesDoubleEveryClosingQuoteTheyHold)
{
    struct Case
    {
        // Traced for "]a]]" in brackets: the opening [, then ]] for the first bracket, a, ]]]] for
        // the last two, and the closing ], which gives []]a]]]]]. A name that is just one double
        // quote comes out as four: the outer pair and the doubled one inside.
        const char *Begin, *End, *Name, *Expected;
    } Cases[] = {
        {"[", "]", "a]b", "[a]]b]"},      {"[", "]", "]a]]", "[]]a]]]]]"},
        {"[", "]", "a[b", "[a[b]"},       {"`", "`", "a`b`", "`a``b```"},
        {"\"", "\"", "\"", "\"\"\"\""},   {"\"", "\"", "my name", "\"my name\""},
        {"<<", ">>", "a>>b", "<<a>>b>>"},
    };
    for (const Case &C : Cases) {
        TDialectContext Context;
        Context.QuoteBegin = QString::fromUtf8(C.Begin);
        Context.QuoteEnd = QString::fromUtf8(C.End);
        // Marked case sensitive so that no folding mixes with the doubling: the text between the
        // quotes differs from the name only by the added quotes.
        auto Id = TastTokenIdentifier::CreateWithName(&Context, QString::fromUtf8(C.Name), true);
        EXPECT_EQ(Write(*Id, icIfNeed), QString::fromUtf8(C.Expected))
            << C.Name << " in " << C.Begin << C.End;
    }
}

TEST(AstIdentifier, SetFromTextReadsQuotedAndPlainNamesAndKeepsUnreadableText)
{
    TDialectContext Context;
    TastTokenIdentifier Id(&Context);
    // The outer quotes go and each doubled quote inside becomes one, so the stored text is the
    // bare name. Having been quoted is remembered only as the case sensitive flag.
    Id.SetFromText(QStringLiteral("\"Mixed \"\"Case\"\"\""));
    EXPECT_EQ(Id.Text(), "Mixed \"Case\"");
    EXPECT_TRUE(Id.CaseSensitive());
    EXPECT_FALSE(Id.ValidUnquoted());
    // The same object is used again on purpose: the case flag and the quoting state left by the
    // quoted name have to be replaced, not merged.
    Id.SetFromText(QStringLiteral("plain"));
    EXPECT_EQ(Id.Text(), "plain");
    EXPECT_FALSE(Id.CaseSensitive());
    EXPECT_TRUE(Id.ValidUnquoted());
    // MakeIdentifier returns null for this text, as it has a space and no quotes. The text is kept
    // as it stands instead of being lost.
    Id.SetFromText(QStringLiteral("not one"));
    EXPECT_EQ(Id.Text(), "not one");
    Id.SetFromText(QString());
    EXPECT_TRUE(Id.IsEmpty());
}

TEST(AstIdentifier, AssignRechecksQuotingInAnotherContext)
{
    TDialectContext Dialect;
    TastContextBase Plain;
    auto Source = TastTokenIdentifier::CreateWithName(&Dialect, QStringLiteral("abc"), false);
    ASSERT_TRUE(Source->ValidUnquoted());
    // Whether a name can stand without quotes depends on the context, so a clone works it out
    // again. The plain context can't confirm abc and answers false. Cloning that copy back gives
    // true, which a flag merely carried over from the copy would not.
    auto Copy = astClone(*Source, &Plain);
    EXPECT_FALSE(Copy->ValidUnquoted());
    auto Back = astClone(*Copy, &Dialect);
    EXPECT_TRUE(Back->ValidUnquoted());
}

// A change of dialect that reserves more words reaches names made before it, whether their context
// tells them (registry slots) or they check again when read (none): each is written as a name made
// after the change, also when copied within the context.
TEST(AstIdentifier, QuotingFollowsAChangeOfReservedWordsInNamesMadeBefore)
{
    class TChangingContext : public TDialectContext
    {
    public:
        // The choice is made while the context is built, before it has any nodes, so the names of
        // one run are all made under the same setting.
        explicit TChangingContext(bool Register) { SetNodesRegister(Register); }
        QStringList More;
        bool IsValidIdentifier(const QString &Text) override
        {
            // The text is lowered before the lookup, so the words given to Reserve have to be in
            // lower case; an entry such as "Top" would match nothing.
            return TDialectContext::IsValidIdentifier(Text) && !More.contains(Text.toLower());
        }
        void Reserve(const QStringList &Words)
        {
            // The new words have to be in place before the notification, since a name that checks
            // itself again on being told asks IsValidIdentifier, which reads this list.
            More = Words;
            NotifyNodesSyntaxProviderChanged();
        }
    };
    const QStringList Names = {"limit", "Top", "abc"};
    // The words grow, vanish and are then replaced, so names have to lose their quotes as well as
    // gain them. With "top" reserved, the name Top is written "TOP", and after the next, empty
    // step it is Top again.
    const QStringList Steps[] = {{}, {"limit"}, {"limit", "top"}, {}, {"abc"}};
    for (const bool Register : {true, false}) {
        SCOPED_TRACE(Register ? "nodes with registry slots" : "nodes without");
        TChangingContext Context(Register);
        std::vector<std::unique_ptr<TastTokenIdentifier>> Before, Known;
        for (const QString &Name : Names) {
            Before.push_back(TastTokenIdentifier::CreateWithName(&Context, Name, false));
            // Here the caller states that the name needs no quotes, which is true at this point.
            // The statement must not outlive a later change: once "limit" is reserved, this name
            // needs quotes like the others.
            Known.push_back(TastTokenIdentifier::CreateWithKnownQuoting(&Context, Name, true));
        }
        for (const QStringList &Words : Steps) {
            SCOPED_TRACE(Words.join(u' ').toStdString());
            Context.Reserve(Words);
            for (std::size_t I = 0; I < Before.size(); ++I) {
                // A name made after the change is the yardstick. The expected text comes from the
                // code under test, so the loop checks that old and new names agree, not what the
                // quoting looks like.
                auto After =
                    TastTokenIdentifier::CreateWithName(&Context, Names[static_cast<qsizetype>(I)], false);
                const QString Expected = Write(*After, icIfNeed);
                EXPECT_EQ(Write(*Before[I], icIfNeed), Expected);
                EXPECT_EQ(Write(*Known[I], icIfNeed), Expected);
                EXPECT_EQ(Write(*astClone(*Before[I], &Context), icIfNeed), Expected);
                EXPECT_EQ(Before[I]->ValidUnquoted(), After->ValidUnquoted());
            }
        }
    }
}

TEST(AstQualifiedName, PartsAreStoredRightmostFirstAndWrittenLeftToRight)
{
    TDialectContext Context;
    auto N = Name(&Context, QStringLiteral("db.sch.t"));
    ASSERT_EQ(N->GetCount(), 3);
    EXPECT_EQ(N->GetItem(0)->Text(), "t");
    EXPECT_EQ(N->GetItem(2)->Text(), "db");
    // The link is a name of its own beside the parts. It isn't reached through the part index and
    // is written last, after the @ sign.
    N->DBLink.reset(Name(&Context, QStringLiteral("remote")));
    EXPECT_EQ(Write(*N, icIfNeed), "db.sch.t@remote");
    EXPECT_EQ(N->GetNameStr(), "db.sch.t@remote");

    TastTokenPtrList Parts;
    // GetParts runs from left to right, the reverse of the index order, and puts the link first
    // although it is written last.
    N->GetParts(Parts);
    QStringList Texts;
    for (TastToken *P : Parts)
        Texts << P->Text();
    EXPECT_EQ(Texts, QStringList({"remote", "db", "sch", "t"}));

    auto Prefix = Name(&Context, QStringLiteral("DB.sch"));
    // The prefix is matched from the left and by the dialect's case rule, so DB fits db. A longer
    // name can't be the start of a shorter one, hence the false answer the other way round.
    EXPECT_TRUE(N->StartsWith(*Prefix));
    EXPECT_FALSE(Prefix->StartsWith(*N));

    // Both calls work on the written order: append adds after t and prepend before db, while the
    // link stays at the end. ExtractLastPart then takes c2, DeleteFirstPart drops srv and
    // DeleteLastPart drops c1, which leaves the name as it began.
    N->AppendQualifiedName(*Name(&Context, QStringLiteral("c1.c2")));
    N->PrependQualifiedName(*Name(&Context, QStringLiteral("srv")));
    EXPECT_EQ(Write(*N, icNone), "srv.db.sch.t.c1.c2@remote");
    EXPECT_EQ(N->ExtractLastPart()->Text(), "c2");
    N->DeleteFirstPart();
    N->DeleteLastPart();
    EXPECT_EQ(Write(*N, icNone), "db.sch.t@remote");
    N->Clear();
    EXPECT_TRUE(IsEmptyQualifiedName(N.get()));
}

namespace {
// Writes an identifier in angle brackets, as a dialect may write its own names.
class TAngleNameExtender : public TastExtender
{
    AST_CLASS(TAngleNameExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // The node's own writing runs between the two symbols, so quotes and folding end up inside the
    // brackets: order becomes <"ORDER">.
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override
    {
        Builder->WriteSymbol(QStringLiteral("<"));
        Node->DoBuildSQL(Builder, Format);
        Builder->WriteSymbol(QStringLiteral(">"));
    }
};

// The small dialect, with that extender for identifiers when switched on.
class TExtendingDialectContext : public TDialectContext
{
public:
    bool Angles = false;
    // Class descriptors are compared by address, so only TastTokenIdentifier itself gets the
    // extender, not a class derived from it. Null means the node writes itself without one.
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
    {
        return Angles && &NodeClass == &TastTokenIdentifier::StaticClass()
                   ? &TAngleNameExtender::StaticClass()
                   : nullptr;
    }
    void SwitchAngles(bool On)
    {
        // The flag changes before the notification, so nodes that look up their extender again get
        // the new answer from FindExtenderClass.
        Angles = On;
        NotifyNodesSyntaxProviderChanged();
    }
};
} // namespace

AST_DEFINE_CLASS(TAngleNameExtender)

// The parts of a name and an alias are written as their own nodes write them: through the dialect's
// extender when it has one (also after the parts were written without one), each part seen by the node
// events when the builder has them, quoted (and folded) where they need it.
TEST(AstQualifiedName, NamePartsAreWrittenAsTheirNodesWriteThem)
{
    TExtendingDialectContext Context;
    auto N = Name(&Context, QStringLiteral("db.order.t"));
    TSQLAliasObjectAlias Alias(&Context);
    // Case sensitive with mixed case: the upper case rule would fold a plain Al to AL, so the
    // alias has to keep its quotes.
    Alias.Name.reset(TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("Al"), true));
    // One builder writes both texts, and the Reset between them keeps the name out of the alias
    // text. The alias name is built by a direct call, not through GetSQL, so the alias object
    // around it causes no event of its own.
    auto WriteAll = [&](TSQLBuilder &Builder) {
        QString Text = N->GetSQL(&Builder) + u' ';
        Builder.Reset();
        Alias.BuildAliasNameSQL(&Builder, Builder.MainQueryFormat());
        Builder.Flush();
        return Text + Builder.GetText();
    };
    // The last row repeats the first after the brackets were on, so the same nodes must also
    // notice that the extender is gone.
    const struct
    {
        bool Angles;
        bool Events;
        QString Expected;
    } Cases[] = {
        {false, false, "db.\"ORDER\".t \"Al\""},        {false, true, "db.\"ORDER\".t \"Al\""},
        {true, false, "<db>.<\"ORDER\">.<t> <\"Al\">"}, {true, true, "<db>.<\"ORDER\">.<t> <\"Al\">"},
        {false, false, "db.\"ORDER\".t \"Al\""},
    };
    for (const auto &C : Cases) {
        // Switching only on a change means the second row of each pair writes again without a
        // notification in between, from whatever the nodes kept after the first.
        if (Context.Angles != C.Angles)
            Context.SwitchAngles(C.Angles);
        TSQLBuilder Builder;
        QStringList Begun, Ended;
        if (C.Events) {
            Builder.OnBeginBuildSQLForNode = [&](TObject *, TastNode *Node) {
                auto *Part = dynamic_cast<TastToken *>(Node);
                // Events for nodes that aren't tokens are logged as "node"; here that is the
                // qualified name around its parts.
                Begun << (Part ? Part->Text() : QStringLiteral("node"));
            };
            Builder.OnEndBuildSQLForNode = [&](TObject *, TastNode *Node) {
                auto *Part = dynamic_cast<TastToken *>(Node);
                Ended << (Part ? Part->Text() : QStringLiteral("node"));
            };
        }
        EXPECT_EQ(WriteAll(Builder), C.Expected) << C.Angles << C.Events;
        // The name begins before its parts and ends after them, so "node" comes first in one list
        // and fourth in the other. "Al" stands alone at the end of both.
        const QStringList Begins = C.Events ? QStringList{"node", "db", "order", "t", "Al"} : QStringList{};
        const QStringList Ends = C.Events ? QStringList{"db", "order", "t", "node", "Al"} : QStringList{};
        EXPECT_EQ(Begun, Begins);
        EXPECT_EQ(Ended, Ends);
    }
}

TEST(AstQualifiedName, XmlRoundTripKeepsPartsOrderCaseAndLink)
{
    TDialectContext Context;
    auto N = Name(&Context, QStringLiteral("db.sch"));
    // Added last, so it is the rightmost part with index 0, and the only one with the case flag
    // set.
    N->AppendName(QStringLiteral("Mixed Name"), true);
    N->DBLink.reset(Name(&Context, QStringLiteral("link")));

    pugi::xml_document Doc;
    N->SaveToXML(Doc, QStringLiteral("object"), QStringLiteral("part"));
    // The link is saved first, then the parts by index, so the rightmost comes first and the file
    // reads in the reverse of db.sch."Mixed Name". The text is stored without quotes, and
    // case_sens carries what they meant.
    EXPECT_EQ(XmlText(Doc), "<object><dblink><part name=\"link\" case_sens=\"0\"/></dblink>"
                            "<part name=\"Mixed Name\" case_sens=\"1\"/><part name=\"sch\" case_sens=\"0\"/>"
                            "<part name=\"db\" case_sens=\"0\"/></object>");

    TSQLQualifiedName Loaded(&Context);
    // Loading has to replace what the name held, so this part must not show up in the result.
    Loaded.AppendName(QStringLiteral("stale"), false);
    Loaded.LoadFromXML(Doc.child("object"), QStringLiteral("part"));
    EXPECT_EQ(Write(Loaded, icIfNeed), "db.sch.\"Mixed Name\"@link");
    // SameNames leaves links out, so it can't show that the link was loaded; the written text
    // above does that.
    EXPECT_TRUE(Context.SameNames(&Loaded, N.get()));
    EXPECT_TRUE(static_cast<TastTokenIdentifier *>(Loaded.GetItem(0))->CaseSensitive());

    // Unknown children and parts without a name are dropped; loading goes on.
    pugi::xml_document Bad;
    Bad.load_string("<o><part case_sens=\"1\"/><other name=\"x\"/><part name=\"t\"/></o>");
    // The link from the earlier load has to go too, since this element has no dblink child. The
    // part t has no case_sens attribute and is still accepted.
    Loaded.LoadFromXML(Bad.child("o"), QStringLiteral("part"));
    EXPECT_EQ(Write(Loaded, icNone), "t");
}

TEST(AstQualifiedName, ObjectPrefixesAreSkippedAsTheOptionAllows)
{
    TDialectContext Context;
    Context.DefaultDatabase = Name(&Context, QStringLiteral("db"));
    Context.Defaults = std::make_unique<TSQLIdentifiersCollection>(&Context);
    Context.Defaults->AddText(QStringLiteral("dbo"));
    struct Case
    {
        const char *Name;
        TvqObjectPrefixSkipping Skip;
        const char *Expected;
    };
    // Prefixes fall from the left, and the schema goes only once the database has gone. In
    // db.sales.t the default db is dropped and sales stays, as it isn't a default schema. In
    // other.dbo.t the database isn't the default, so dbo stays too, although it is one: without it
    // the name would read other.t.
    const Case Cases[] = {
        {"db.dbo.t", opsSkipAll, "t"},
        {"db.sales.t", opsSkipAll, "sales.t"},
        {"other.dbo.t", opsSkipAll, "other.dbo.t"},
        {"DB.DBO.t", opsSkipAll, "t"},
        {"db.dbo.t", opsSkipDatabase, "dbo.t"},
        {"db.dbo.t", opsSkipNone, "db.dbo.t"},
        {"db.sales.t", opsSkipNone, "db.sales.t"},
        {"other.dbo.t", opsSkipNone, "other.dbo.t"},
        {"dbo.t", opsSkipAll, "dbo.t"}, // no prefix beyond what the dialect needs: written as is
    };
    for (const Case &C : Cases) {
        auto N = Name<TSQLDatabaseObject>(&Context, QString::fromUtf8(C.Name));
        EXPECT_EQ(Write(*N, icIfNeed, C.Skip), QString::fromUtf8(C.Expected)) << C.Name << " skip " << C.Skip;
    }

    // A dialect with schemas only: a two-part name has a prefix, the schema.
    Context.Databases = false;
    auto Schema = Name<TSQLDatabaseObject>(&Context, QStringLiteral("dbo.t"));
    EXPECT_EQ(Write(*Schema, icIfNeed, opsSkipAll), "t");
    // There is no database part to drop here, and opsSkipDatabase doesn't touch the schema.
    EXPECT_EQ(Write(*Schema, icIfNeed, opsSkipDatabase), "dbo.t");
}

TEST(AstQualifiedName, CompareOrdersLinksThenPartCountThenTextFromTheLeft)
{
    // The base context is enough for this order: the comparison ignores case without a dialect, as
    // the equal a.a and A.A show.
    TastContextBase Context;
    auto B = Name(&Context, QStringLiteral("b"));
    auto AA = Name(&Context, QStringLiteral("a.a"));
    auto AB = Name(&Context, QStringLiteral("a.B"));
    auto BA = Name(&Context, QStringLiteral("B.a"));
    auto BLinked = Name(&Context, QStringLiteral("b"));
    BLinked->DBLink.reset(Name(&Context, QStringLiteral("l")));
    // The part count outweighs the text: b comes before a.a because it has one part against two.
    EXPECT_LT(CompareQualifiedNames(B.get(), AA.get()), 0);
    EXPECT_LT(CompareQualifiedNames(B.get(), BLinked.get()), 0);
    EXPECT_GT(CompareQualifiedNames(BLinked.get(), B.get()), 0);
    // By character codes B would come before a, so the order holds only because case is ignored.
    EXPECT_LT(CompareQualifiedNames(AA.get(), AB.get()), 0);
    // The leftmost parts decide, a before B. Comparing in storage order, from the rightmost part,
    // would turn the result round.
    EXPECT_LT(CompareQualifiedNames(AB.get(), BA.get()), 0);
    EXPECT_EQ(CompareQualifiedNames(AA.get(), Name(&Context, QStringLiteral("A.A")).get()), 0);
    EXPECT_TRUE(IsEmptyQualifiedName(nullptr));
    EXPECT_FALSE(IsEmptyQualifiedName(BLinked.get()));
}

// Names are ordered as their keys are (the text as written when quoted, else folded to the dialect's
// case), however they are compared: plain ASCII ones without the keys being made, the others through
// them; texts that fold to other lengths (ß to SS) and units beyond ASCII after an equal ASCII start
// included. A name looked up among many (TIdentifierMatch) matches where the comparison answers 0.
TEST(AstContext, IdentifierComparisonOrdersNamesAsTheirKeys)
{
    const struct
    {
        const char16_t *Text;
        bool Quoted;
    } Names[] = {{u"abc", false},     {u"ABC", true},    {u"abc", true},     {u"Abd", false},
                 {u"ab", false},      {u"abcd", false},  {u"c0", false},     {u"C0", true},
                 {u"c10", false},     {u"", false},      {u"straße", false}, {u"STRASSE", true},
                 {u"strasse", false}, {u"straßE", true}, {u"éte", false},    {u"ÉTE", true},
                 {u"abé", false},     {u"abÉ", true},    {u"ab_1", false},   {u"ΣΑ", false},
                 {u"σα", true},       {u"İx", false},    {u"ix", false},     {u"a\u0130", false}};
    // Only the direction of a comparison has meaning, so both results are reduced to -1, 0 or 1
    // before they are compared.
    const auto Sign = [](int Value) { return (Value > 0) - (Value < 0); };
    for (const TvqIdentCaseSensitivity Rule :
         {icsSensitiveUpperCase, icsSensitiveLowerCase, icsNonSensitive}) {
        TDialectContext Context;
        Context.CaseSens = Rule;
        std::vector<std::unique_ptr<TastTokenIdentifier>> Ids;
        for (const auto &Name : Names)
            Ids.push_back(
                TastTokenIdentifier::CreateWithName(&Context, QString::fromUtf16(Name.Text), Name.Quoted));
        for (const auto &A : Ids)
            for (const auto &B : Ids) {
                // The keys are the reference. Each name meets each other one in both directions
                // and itself too, 24 by 24 pairs for each rule, so a one-sided answer would show.
                // Under the upper case rule, for example, plain straße has the key STRASSE and
                // equals the quoted STRASSE.
                const int Keys = Sign(Context.IdentifierKey(*A).compare(Context.IdentifierKey(*B)));
                EXPECT_EQ(Sign(Context.CompareIdentifiers(*A, *B)), Keys)
                    << Rule << ": " << A->Text().toStdString() << " / " << B->Text().toStdString();
                EXPECT_EQ(TastContextBase::TIdentifierMatch(Context, *A)(*B), Keys == 0)
                    << Rule << ": " << A->Text().toStdString() << " / " << B->Text().toStdString();
            }
    }
}

TEST(AstContext, NameComparisonFollowsTheDialectsCaseRule)
{
    TDialectContext Context;
    auto Unquoted = TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("abc"), false);
    auto QuotedUpper = TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("ABC"), true);
    auto QuotedLower = TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("abc"), true);
    // Plain abc folds to ABC and so equals the quoted ABC, while the quoted abc stays in lower
    // case and differs.
    EXPECT_TRUE(Context.SameIdentifiers(Unquoted.get(), QuotedUpper.get()));
    EXPECT_FALSE(Context.SameIdentifiers(Unquoted.get(), QuotedLower.get()));
    Context.CaseSens = icsNonSensitive;
    EXPECT_TRUE(Context.SameIdentifiers(Unquoted.get(), QuotedLower.get()));

    auto Linked = Name(&Context, QStringLiteral("t"));
    Linked->DBLink.reset(Name(&Context, QStringLiteral("x")));
    auto OtherLink = Name(&Context, QStringLiteral("T"));
    OtherLink->DBLink.reset(Name(&Context, QStringLiteral("y")));
    EXPECT_TRUE(Context.SameNames(Linked.get(), OtherLink.get())); // links are not compared
    TSQLQualifiedName Empty(&Context);
    // A missing name and a name without parts count as the same, so callers may pass null for no
    // name.
    EXPECT_TRUE(Context.SameNames(nullptr, &Empty));
    EXPECT_FALSE(Context.SameNames(nullptr, Linked.get()));
    // The last parts agree, but the number of parts has to agree as well.
    EXPECT_FALSE(Context.SameNames(Name(&Context, QStringLiteral("a.t")).get(), Linked.get()));
}

TEST(AstNamesList, IndexSortAndXmlRoundTrip)
{
    TDialectContext Context;
    TSQLQualifiedNamesList List(&Context, true);
    List.AddName(QStringLiteral("Sum"), false);
    List.AddBuiltin(QStringLiteral("Count"));
    List.Add(Name(&Context, QStringLiteral("db.Avg")));
    // The probe matches Sum by the case rule, not by its exact text. The next one fails because
    // the part counts have to agree: avg alone doesn't find db.Avg.
    EXPECT_EQ(List.IndexOfName(Name(&Context, QStringLiteral("sum")).get()), 0);
    EXPECT_EQ(List.IndexOfName(Name(&Context, QStringLiteral("avg")).get()), -1);
    EXPECT_EQ(List.IndexOfName(Name(&Context, QStringLiteral("DB.avg")).get()), 2);

    List.Sort();
    // Names with fewer parts come first, so db.Avg ends up behind Sum although A sorts before S.
    // Indexes found before the sort no longer hold.
    EXPECT_EQ(List.GetItem(0)->GetNameStrNotQuoted(), "Count");
    EXPECT_EQ(List.GetItem(2)->GetNameStrNotQuoted(), "db.Avg");

    pugi::xml_document Doc;
    List.SaveToXML(Doc, QStringLiteral("functions"), QStringLiteral("function"));
    TSQLQualifiedNamesList Loaded(&Context, false);
    Loaded.LoadFromXML(Doc.child("functions"), QStringLiteral("function"));
    ASSERT_EQ(Loaded.Count(), 3);
    // Compared position by position, so the order has to survive the file as well as the names.
    for (int I = 0; I < 3; ++I)
        EXPECT_TRUE(Context.SameNames(Loaded.GetItem(I), List.GetItem(I)));

    TSQLQualifiedNamesList Copy(&Context, false);
    Copy.Assign(List);
    // The copy is read after its source was emptied, so Assign must not leave it leaning on the
    // names of List.
    List.Clear();
    EXPECT_EQ(Copy.GetItem(2)->GetNameStrNotQuoted(), "db.Avg");

    TSQLQualifiedNamesList NotOwning(&Context, false);
    // Add hands over the ownership of the name, which a list made as not owning can't take, so it
    // throws.
    EXPECT_THROW(NotOwning.Add(Name(&Context, QStringLiteral("x"))), EConvertError);
}

TEST(AstNamesList, IndexOfNameFindsNamesWhoseCaseMappingChangesTheirLengthOrInitial)
{
    TDialectContext Context;
    TSQLQualifiedNamesList List(&Context, true);
    List.AddName(QStringLiteral("Sum"), false);         // 0
    List.AddBuiltin(QStringLiteral("Count"));           // 1
    List.Add(Name(&Context, QStringLiteral("db.Avg"))); // 2
    List.AddName(QString(QChar(0xFB00)) + u'x', false); // 3: the "ff" ligature, "FF" in upper case
    List.AddName(QString(QChar(0x130)) + u'y', false);  // 4: dotted I, "i" and a dot in lower case
    List.AddName(QStringLiteral("STRASSE"), true);      // 5
    List.AddName(QStringLiteral("zeta"), true);         // 6
    struct Case
    {
        QString Probe;
        bool CaseSensitive;
        int Upper, Lower, NotSensitive; // the index found under each case rule
    };
    const Case Cases[] = {
        {QStringLiteral("SUM"), false, 0, 0, 0},
        {QStringLiteral("count"), false, 1, 1, 1}, // a built-in name compares without regard to case
        {QStringLiteral("avg"), false, -1, -1, -1},
        {QStringLiteral("FFX"), false, 3, -1, 3},
        {QStringLiteral("i") + QChar(0x307) + u'y', false, -1, 4, -1},
        {QStringLiteral("strasse"), false, 5, -1, 5},
        {QStringLiteral("stra") + QChar(0xDF) + QStringLiteral("e"), false, 5, -1, 5},
        {QStringLiteral("Zeta"), false, -1, 6, 6},
        {QStringLiteral("zeta"), true, 6, 6, 6},
        {QStringLiteral("Zeta"), true, -1, -1, 6}, // where case never counts, quoted names too
    };
    for (const Case &C : Cases) {
        TSQLQualifiedName Probe(&Context);
        Probe.AppendName(C.Probe, C.CaseSensitive);
        const std::pair<TvqIdentCaseSensitivity, int> Rules[] = {{icsSensitiveUpperCase, C.Upper},
                                                                 {icsSensitiveLowerCase, C.Lower},
                                                                 {icsNonSensitive, C.NotSensitive}};
        for (const auto &[Rule, Expected] : Rules) {
            // The list and the probe are kept while the rule changes under them, so the lookup
            // must not rely on folded text kept from the rule before.
            Context.CaseSens = Rule;
            EXPECT_EQ(List.IndexOfName(&Probe), Expected)
                << C.Probe.toStdString() << " under case rule " << int(Rule);
        }
    }
    // The loop above leaves the context at icsNonSensitive, so these last two lookups run under
    // that rule.
    auto Dotted = Name(&Context, QStringLiteral("DB.avg"));
    EXPECT_EQ(List.IndexOfName(Dotted.get()), 2);
    EXPECT_EQ(List.IndexOfName(Name(&Context, QStringLiteral("x.db.Avg")).get()), -1);
}

TEST(AstIdentifiersCollection, XmlRoundTripAndContains)
{
    TDialectContext Context;
    TSQLIdentifiersCollection Schemas(&Context);
    Schemas.AddText(QStringLiteral("dbo"));
    // AddText reads its text as SQL: the quotes go and set the case flag, as the saved case_sens
    // of 1 shows below.
    Schemas.AddText(QStringLiteral("\"Sales\""));
    EXPECT_TRUE(Schemas.ContainsText(QStringLiteral("DBO")));
    EXPECT_TRUE(Schemas.ContainsText(QStringLiteral("\"Sales\"")));
    EXPECT_FALSE(Schemas.ContainsText(QStringLiteral("sales"))); // folded to SALES, the quoted one is exact

    pugi::xml_document Doc;
    Schemas.SaveToXML(Doc, QStringLiteral("schemas"), QStringLiteral("schema"));
    EXPECT_EQ(XmlText(Doc),
              "<schemas><schema name=\"dbo\" case_sens=\"0\"/><schema name=\"Sales\" case_sens=\"1\"/>"
              "</schemas>");
    TSQLIdentifiersCollection Loaded(&Context);
    Loaded.LoadFromXML(Doc.child("schemas"), QStringLiteral("schema"));
    ASSERT_EQ(Loaded.GetCount(), 2);
    EXPECT_TRUE(Loaded.GetItem(1)->CaseSensitive());
    EXPECT_EQ(Loaded.GetItem(1)->Text(), "Sales");
}

TEST(AstQualifiedName, FunctionNameVariantsCompleteDatabaseAndSchema)
{
    TDialectContext Context;
    Context.DefaultDatabase = Name(&Context, QStringLiteral("db"));
    Context.Defaults = std::make_unique<TSQLIdentifiersCollection>(&Context);
    Context.Defaults->AddText(QStringLiteral("dbo"));
    Context.Defaults->AddText(QStringLiteral("pub"));
    auto Texts = [&](const QString &Dotted) {
        QStringList Result;
        // The name passed in is a temporary that is gone after this statement, so the variants
        // read below must not refer to it.
        auto Variants = GetQualifiedNameVariants(*Name(&Context, Dotted));
        for (int I = 0; I < Variants->Count(); ++I)
            Result << Variants->GetItem(I)->GetNameStrNotQuoted();
        return Result;
    };
    // The name as given comes first, then one completed variant for each default schema, in the
    // order they were added.
    EXPECT_EQ(Texts("f"), QStringList({"f", "db.dbo.f", "db.pub.f"}));
    EXPECT_EQ(Texts("s.f"), QStringList({"s.f", "db.s.f"}));
    // With nothing left to complete, the full name is still listed twice, so callers can't count
    // on the entries being distinct.
    EXPECT_EQ(Texts("x.s.f"), QStringList({"x.s.f", "x.s.f"}));
    Context.Schemas = false;
    // Without schemas there is only the database to add, and the two default schemas play no part.
    // Two parts are then already a full name.
    EXPECT_EQ(Texts("f"), QStringList({"f", "db.f"}));
    EXPECT_EQ(Texts("x.f"), QStringList({"x.f", "x.f"}));

    TastContextBase NoProvider;
    try {
        GetQualifiedNameVariants(*Name(&NoProvider, QStringLiteral("f")));
        // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
        // because the message is checked too.
        ADD_FAILURE() << "no error without a syntax provider";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "Syntax provider is not specified");
    }
}

TEST(AstIdentifier, AssignedFromAnotherTokenKindRechecksQuoting)
{
    TDialectContext Context;
    auto Keyword = TastToken::CreateWithText<TastTokenKeyword>(&Context, QStringLiteral("select"));
    auto Id = TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("plain"), false);
    ASSERT_TRUE(Id->ValidUnquoted());
    // The name could stand bare before, and that answer would be wrong for the new text: select is
    // reserved, so a stale flag would write it without quotes.
    Id->Assign(Keyword.get());
    EXPECT_EQ(Id->Text(), "select");
    EXPECT_FALSE(Id->ValidUnquoted());
    EXPECT_EQ(Write(*Id, icIfNeed), "\"SELECT\"");
}

namespace {
// A FROM source as the FROM family would answer for it: an alias, or a metadata object's name. A
// name can only be bound to a live source object, so a bare one stands in and the answers are looked
// up by its address.
struct TFakeSource
{
    QString Alias;
    std::unique_ptr<TSQLQualifiedName> MetadataName;
};
// The map owns nothing: both the keys and the values point to objects local to the test, which has
// to clear it before they go.
std::map<const TSQLFromSource *, TFakeSource *> GFakeSources;
TFakeSource *AsFake(TSQLFromSource *Source)
{
    // An address that wasn't entered makes at() throw, so a wrong source shows up at once.
    return GFakeSources.at(Source);
}
TastNameSourceOps FakeOps()
{
    TastNameSourceOps Ops;
    Ops.OwnsName = [](TSQLFromSource *, const TSQLDatabaseObject *) { return false; };
    // False means there is no alias to write, and the writer then falls back on MetadataName.
    Ops.BuildReference = [](TSQLFromSource *S, TSQLBuilder *B, TSQLBuilderSelectFormat *) {
        if (AsFake(S)->Alias.isEmpty())
            return false;
        B->WriteIdentifier(AsFake(S)->Alias);
        return true;
    };
    Ops.BuildReferenceSuffix = [](TSQLFromSource *, TSQLBuilder *, TSQLBuilderSelectFormat *) {};
    // A clone is returned because the caller takes ownership, while the fake has to keep its own
    // name for later calls. Null means the source has no such name.
    Ops.MetadataName = [](TSQLFromSource *S, TvqObjectPrefixSkipping) -> std::unique_ptr<TSQLQualifiedName> {
        auto *Name = AsFake(S)->MetadataName.get();
        return Name ? astClone(*Name, Name->Context()) : nullptr;
    };
    Ops.GetReferenceParts = [](TSQLFromSource *, TastTokenPtrList &) {};
    // The alias becomes the qualifier on the left, so once unbound the name still tells which
    // source it came from.
    Ops.UnbindName = [](TSQLFromSource *S, TSQLDatabaseObject *Name) {
        Name->AddQualifier(TastTokenIdentifier::CreateWithName(Name->Context(), AsFake(S)->Alias, false));
    };
    Ops.CollectStats = [](TSQLFromSource *, TSQLDatabaseObject *) { return 0; };
    return Ops;
}
} // namespace

TEST(AstQualifiedName, BoundNamesAreWrittenThroughTheirSource)
{
    TDialectContext Context;
    TSQLFromSource Stand(&Context); // the FROM family installs its answers with its first source
    // Order matters: making the source above installs the real answers, so they are saved after
    // that and replaced last. A source made later as the first one could put its own answers over
    // the fake ones.
    const TastNameSourceOps Saved = astNameSourceOps();
    astSetNameSourceOps(FakeOps());
    TFakeSource Source;
    TSQLFromSource *SourcePtr = &Stand;
    GFakeSources[SourcePtr] = &Source;
    // While the name is bound, its own part isn't written. It is seen again only after the
    // unbinding at the end.
    auto Column = Name<TSQLDatabaseObject>(&Context, QStringLiteral("ignored"));
    Column->SetSource(SourcePtr);
    TSQLBuilder Builder;
    // The builder is shared with the GetSQL check below, so each call resets it first to read only
    // its own text.
    auto NameText = [&] {
        Builder.Reset();
        Column->BuildNameSQL(&Builder, Builder.MainQueryFormat());
        return Builder.GetText();
    };

    Source.Alias = QStringLiteral("x");
    EXPECT_EQ(Column->GetSQL(&Builder), "x");
    Source.Alias.clear();
    Source.MetadataName = Name(&Context, QStringLiteral("sch.t"));
    EXPECT_EQ(NameText(), "sch.t");
    // Only a DB link left besides the object part: no leading separator.
    Source.MetadataName = Name(&Context, QStringLiteral("t"));
    Source.MetadataName->DBLink.reset(Name(&Context, QStringLiteral("lnk")));
    EXPECT_EQ(NameText(), "t@lnk");

    // Copies share the binding; unbinding puts the alias in as the qualifier.
    Source.Alias = QStringLiteral("x");
    auto Copy = astClone(*Column, &Context);
    EXPECT_EQ(Copy->Source(), SourcePtr);
    TastSourceList Refs;
    Copy->CollectSourceReferences(Refs);
    EXPECT_EQ(Refs, TastSourceList({SourcePtr}));
    // Only the copy is unbound. Its own part comes back with the alias in front, which gives
    // x.ignored.
    Copy->Unbind();
    EXPECT_EQ(Copy->Source(), nullptr);
    EXPECT_EQ(Write(*Copy, icNone), "x.ignored");
    // The answers are global, so later tests in the same process would otherwise ask the fakes and
    // find their sources missing from the map.
    astSetNameSourceOps(Saved);
    GFakeSources.clear();
}
