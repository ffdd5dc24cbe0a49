// The metadata XML: golden round trip, the format's edge cases and failed loads that keep the content.
#include "metadata_fixture.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqMetadataContainer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks how a metadata container is written to XML and read back, by comparing saved text with
// expected text and by asking the loaded objects for their values. Small documents are built by
// wrapping a body in the root element, and the fixture class loads them into a fresh container
// that works offline. Larger checks start from a prepared container or from the golden file on
// disk, which must stay in step with each other. The later tests load into a container that
// already has content, to pin down what a load replaces, what it keeps and what a failure must
// leave untouched.
const QString kRoot = QStringLiteral("<metadata xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                     "xsi:noNamespaceSchemaLocation=\"lumora-metadata.xsd\">");

// Body goes in verbatim, so it must already be well-formed XML. The root's text is also what
// SaveToXML is expected to write, so the same helper builds both inputs and expected outputs.
QString Doc(const QString &Body)
{
    return kRoot + Body + QStringLiteral("</metadata>");
}

class MetadataXml : public ::testing::Test
{
protected:
    TestMetadataContext Context;
    // The returned container holds a pointer to the fixture's Context, so it must not outlive the
    // test. An exception from LoadFromXML passes straight through to the caller.
    std::unique_ptr<TvqMetadataContainer> Load(const QString &Text)
    {
        auto container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        container->SetWorkOffline(true);
        container->LoadFromXML(Text);
        return container;
    }
};

// The fallback text matches none of the messages the tests expect, so an action that does not
// throw fails the comparison. Only Exception is caught; another type would escape to the test
// framework.
QString ExceptionMessage(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

TEST_F(MetadataXml, FixtureWritesTheGoldenFile)
{
    auto container = BuildFixtureContainer(&Context);
    const QString written = container->SaveToXML();
    // The file is read before the optional rewrite below, so a run that updates it still compares
    // against the old text. After a real change that run fails and the next one passes.
    const QString golden = ReadDataFile(QStringLiteral("fixture_metadata.xml"));
    if (qEnvironmentVariableIsSet("LUMORA_UPDATE_GOLDEN")) {
        QFile file(DataFilePath(QStringLiteral("fixture_metadata.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written.toUtf8());
    }
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(written.toStdString(), golden.toStdString());
}

TEST_F(MetadataXml, GoldenFileLoadsAndSavesToTheSameBytes)
{
    const QString golden = ReadDataFile(QStringLiteral("fixture_metadata.xml"));
    ASSERT_FALSE(golden.isEmpty());
    auto container = Load(golden);
    EXPECT_EQ(container->Count(), 7);
    // Compares the UTF-8 bytes, so a difference in escaping, element order or line ends counts
    // even where the loaded values would be equal.
    EXPECT_EQ(container->SaveToXML().toUtf8(), golden.toUtf8());
    // What was read answers lookups like the original.
    auto name = MakeName(&Context, QStringLiteral("customers"));
    TvqMetadataObject *customers = container->FindObject(name.get());
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(NameText(customers->FullName()), QStringLiteral("db1.dbo.customers"));
    // XML parsers turn a literal CR LF into a plain LF, so this value survives only if the
    // carriage return is written as a character reference.
    EXPECT_EQ(customers->LongDescription(),
              QStringLiteral("Line one\r\nLine two & <three> \"quoted\" 'single'"));
    EXPECT_EQ(customers->Fields()->GetField(1)->AltName(), QStringLiteral("Customer \"name\"\nsecond line"));
    EXPECT_EQ(container->CustomAggregateFunctions()->Count(), 2);
    // A literal line break in an attribute value is read back as a space under XML's normalization
    // rules. The writer therefore has to emit the reference, and the field name checked below
    // depends on it.
    EXPECT_TRUE(golden.contains(QStringLiteral("name=\"two&#10;lines\"")));
    TvqMetadataObject *mixed =
        container->FindObject(MakeName(&Context, QStringLiteral("\"MixedCase\"")).get());
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->Fields()->GetField(1)->Name()->GetItem(0)->Text(), QStringLiteral("two\nlines"));
}

TEST_F(MetadataXml, EmptyContainerWritesOnlyTheRoot)
{
    TvqMetadataContainer container(nullptr, &Context);
    QString root = kRoot;
    // Inserting before the last character turns the closing ">" into "/>", the self-closing form
    // expected when there is nothing to write inside the root.
    root.insert(root.size() - 1, QLatin1Char('/'));
    EXPECT_EQ(container.SaveToXML(), root);
}

TEST_F(MetadataXml, ObjectWithoutLinkCarriesAnEmptyDblink)
{
    TvqMetadataContainer container(nullptr, &Context);
    container.SetWorkOffline(true);
    auto table = std::make_unique<TvqMetadataTable>(&container, &Context);
    SetObjectName(table.get(), QStringLiteral("t"));
    // Ownership moves to the container here, so the name is set first, while the local pointer is
    // still valid.
    container.AddObject(std::move(table));
    EXPECT_EQ(container.SaveToXML(),
              Doc(QStringLiteral("<table><dblink/><name name=\"t\" case_sens=\"0\"/><system>0</system>"
                                 "<visible>1</visible></table>")));
    // Loads the text just saved: the empty element must come back as an empty link, not as a name
    // with one blank part.
    auto loaded = Load(container.SaveToXML());
    EXPECT_TRUE(IsEmptyQualifiedName(loaded->GetItem(0)->DBLink()));
}

TEST_F(MetadataXml, DblinkWithNameAttributeIsOneIdentifier)
{
    auto loaded =
        Load(Doc(QStringLiteral("<table><dblink name=\"Far.Away\" case_sens=\"1\"/><name name=\"t\"/>"
                                "</table>")));
    const TSQLQualifiedName *link = loaded->GetItem(0)->DBLink();
    // One part is the point of the test: the dot in "Far.Away" belongs to the identifier and must
    // not split it in two. The assertion also guards the GetItem(0) below.
    ASSERT_EQ(link->GetCount(), 1);
    EXPECT_EQ(link->GetItem(0)->Text(), QStringLiteral("Far.Away"));
    EXPECT_EQ(NameText(loaded->GetItem(0)->FullName()), QStringLiteral("t@Far.Away"));
}

TEST_F(MetadataXml, DefaultFieldWritesNameAndTypeOnly)
{
    // The field has a name and nothing else, so the values checked next are the defaults a reader
    // must supply for absent elements.
    auto loaded = Load(Doc(QStringLiteral("<table><name name=\"t\"/><fields><field><name><item name=\"c\"/>"
                                          "</name></field></fields></table>")));
    TvqMetadataField *field = loaded->GetItem(0)->Fields()->GetField(0);
    EXPECT_TRUE(field->Nullable());
    EXPECT_FALSE(field->PrimaryKey());
    EXPECT_FALSE(field->ReadOnly());
    EXPECT_EQ(field->Size(), 0);
    EXPECT_TRUE(loaded->GetItem(0)->Fields()->Loaded());
    // Values equal to their defaults are left out on saving, while case_sens and the type are
    // written even though the input had neither.
    EXPECT_TRUE(loaded->SaveToXML().contains(
        QStringLiteral("<fields><field><name><item name=\"c\" case_sens=\"0\"/></name>"
                       "<type platform=\"delphi\">0</type></field></fields>")));
}

TEST_F(MetadataXml, FieldTypeForms)
{
    // Without a platform, both numbers and type names are accepted, and names ignore case. The
    // platform decides how a number is read: -5 is ftLargeint for java but ftUnknown for delphi.
    // An unrecognized platform still gives a type, as 5 under "other" gives ftBoolean. Text or
    // numbers that cannot be mapped give ftUnknown and do not fail the load.
    struct Case
    {
        const char *Type;
        TFieldType Expected;
    } cases[] = {
        {"<type>3</type>", ftInteger},
        {"<type>Int32</type>", ftInteger},
        {"<type>int64</type>", ftLargeint},
        {"<type></type>", ftUnknown},
        {"<type>-1</type>", ftUnknown},
        {"<type>99</type>", ftUnknown},
        {"<type platform=\"Delphi\">24</type>", ftWideString},
        {"<type platform=\"delphi\">abc</type>", ftUnknown},
        {"<type platform=\"delphi\">38</type>", ftUnknown},
        {"<type platform=\"delphi\">-5</type>", ftUnknown},
        {"<type platform=\"net\">Boolean</type>", ftBoolean},
        {"<type platform=\"java\">4</type>", ftInteger},
        {"<type platform=\"java\">-5</type>", ftLargeint},
        {"<type platform=\"java\">x</type>", ftUnknown},
        {"<type platform=\"other\">5</type>", ftBoolean},
    };
    for (const Case &c : cases) {
        auto loaded =
            Load(Doc(QStringLiteral("<table><name name=\"t\"/><fields><field><name><item name=\"c\"/>"
                                    "</name>%1</field></fields></table>")
                         .arg(QString::fromUtf8(c.Type))));
        // The type text is appended to the failure message because the cases share one assertion.
        EXPECT_EQ(loaded->GetItem(0)->Fields()->GetField(0)->FieldType(), c.Expected) << c.Type;
    }
}

TEST_F(MetadataXml, Cardinalities)
{
    // An absent element keeps the defaults, 1 for the key and 2 for the child, and so does an
    // element holding only a child element. An empty element gives 0 instead. The text is a
    // symbol, not the stored number: "*" gives 2, " 1 " is trimmed to 1, and both "n" and "2" give
    // 0.
    struct Case
    {
        const char *Elements;
        int Key;
        int Child;
    } cases[] = {
        {"", 1, 2},
        {"<key_cardinality/><child_cardinality/>", 0, 0},
        {"<key_cardinality>*</key_cardinality><child_cardinality> 1 </child_cardinality>", 2, 1},
        {"<key_cardinality>n</key_cardinality><child_cardinality>2</child_cardinality>", 0, 0},
        {"<key_cardinality><x/></key_cardinality><child_cardinality><x/></child_cardinality>", 1, 2},
    };
    for (const Case &c : cases) {
        auto loaded = Load(Doc(QStringLiteral("<table><name name=\"t\"/><relations><relation type=\"FK\">"
                                              "<child_name name=\"u\"/>%1</relation></relations></table>")
                                   .arg(QString::fromUtf8(c.Elements))));
        TvqMetadataRelation *relation = loaded->GetItem(0)->Relations()->GetRelation(0);
        EXPECT_TRUE(relation->IsForeignKey());
        EXPECT_EQ(relation->KeyCardinality(), c.Key) << c.Elements;
        EXPECT_EQ(relation->ChildCardinality(), c.Child) << c.Elements;
    }
}

TEST_F(MetadataXml, FieldsLoadedOnlyWhenAFieldWasRead)
{
    // An empty fields element counts the same as a missing one: neither marks the list as loaded.
    // The procedure shows that its parameter list follows this rule too.
    auto loaded = Load(Doc(QStringLiteral("<table><name name=\"a\"/><fields/></table>"
                                          "<table><name name=\"b\"/></table>"
                                          "<procedure><name name=\"p\"/></procedure>")));
    EXPECT_FALSE(loaded->GetItem(0)->Fields()->Loaded());
    EXPECT_FALSE(loaded->GetItem(1)->Fields()->Loaded());
    auto *procedure = dynamic_cast<TvqMetadataProcedure *>(loaded->GetItem(2));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->Parameters()->Count(), 0);
    EXPECT_FALSE(procedure->Parameters()->Loaded());
}

TEST_F(MetadataXml, BooleanForms)
{
    // A nonzero number such as 2 is true, and the words are accepted in either case. Other words
    // make the load fail, as the "maybe" case in FailedLoadKeepsThePreviousContent shows.
    struct Case
    {
        const char *Text;
        bool Expected;
    } cases[] = {{"1", true}, {"0", false}, {"2", true}, {"TRUE", true}, {"false", false}};
    for (const Case &c : cases) {
        auto loaded = Load(Doc(QStringLiteral("<table><name name=\"t\"/><system>%1</system></table>")
                                   .arg(QString::fromUtf8(c.Text))));
        EXPECT_EQ(loaded->GetItem(0)->System(), c.Expected) << c.Text;
    }
}

TEST_F(MetadataXml, WhitespaceBetweenElementsIsIgnored)
{
    // The indentation and the line break after the root must not become objects or text. The root
    // here has no schema attributes, so a load does not depend on them.
    auto loaded = Load(QStringLiteral("<metadata>\n  <table>\n    <name name=\"t\"/>\n    <descr>d</descr>\n"
                                      "  </table>\n</metadata>\n"));
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(loaded->GetItem(0)->ShortDescription(), QStringLiteral("d"));
}

// A failed load leaves the previous metadata as it was and reports why.
TEST_F(MetadataXml, FailedLoadKeepsThePreviousContent)
{
    // The cases fail at different depths: malformed or empty text, a wrong root, then bad values
    // inside objects. In the fourth, table x is complete before table y fails, so a loader that
    // added objects as it read them would be caught. Its table-level size "x" raises no error; the
    // reported one is the field's "big".
    struct Case
    {
        QString Text;
        QString Message;
    } cases[] = {
        {QStringLiteral("<metadata><table>"), QStringLiteral("Error parsing XML: ")},
        {QString(), QStringLiteral("Error parsing XML: ")},
        {QStringLiteral("<meta/>"), QStringLiteral("Bad XML file: tag \"metadata\" not found.")},
        {Doc(QStringLiteral("<table><name name=\"x\"/></table><table><name name=\"y\"/><size>x</size>"
                            "<fields><field><name><item name=\"c\"/></name><size>big</size></field></fields>"
                            "</table>")),
         QStringLiteral("'big' is not a valid integer value")},
        {Doc(QStringLiteral("<table><name name=\"x\"/><system>maybe</system></table>")),
         QStringLiteral("'maybe' is not a valid boolean value")},
    };
    for (const Case &c : cases) {
        // Counted from before the container: its destructor reports the emptying too.
        int changes = 0;
        auto container = BuildFixtureContainer(&Context);
        const QString before = container->SaveToXML();
        // Attached only after the container is built, so the changes made while filling it are not
        // counted.
        container->SetOnChange([&](TObject *) { ++changes; });
        const QString message = ExceptionMessage([&] { container->LoadFromXML(c.Text); });
        // Only the start is compared, because the parser's own detail follows the "Error parsing
        // XML: " prefix.
        EXPECT_TRUE(message.startsWith(c.Message)) << message.toStdString();
        EXPECT_EQ(container->SaveToXML(), before) << c.Text.toStdString();
        EXPECT_EQ(changes, 0);
        // Equal saved text does not prove that lookup still works, so a name search is checked
        // separately.
        EXPECT_TRUE(container->FindObject(MakeName(&Context, QStringLiteral("customers")).get()) != nullptr);
    }
}

TEST_F(MetadataXml, LoadedOnlyAfterASuccessfulLoad)
{
    TvqMetadataContainer container(nullptr, &Context);
    EXPECT_THROW(container.LoadFromXML(QStringLiteral("<nope/>")), Exception);
    EXPECT_FALSE(container.Loaded());
    // A root with no content is still a successful load, so Loaded turns true although the
    // container holds no objects.
    container.LoadFromXML(Doc(QString()));
    EXPECT_TRUE(container.Loaded());
}

TEST_F(MetadataXml, LoadingTwiceReplacesTheContent)
{
    const QString golden = ReadDataFile(QStringLiteral("fixture_metadata.xml"));
    int changes = 0;
    auto container = Load(golden);
    // Set after the first load, so only the second is counted. Replacing seven objects must report
    // one change, not one per object, and the count must stay 7 and not grow to 14.
    container->SetOnChange([&](TObject *) { ++changes; });
    container->LoadFromXML(golden);
    EXPECT_EQ(container->Count(), 7);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(container->SaveToXML(), golden);
}

TEST_F(MetadataXml, CustomAggregatesSurviveADocumentWithoutThem)
{
    auto container = BuildFixtureContainer(&Context);
    // The document mentions neither aggregates nor a default database. The two functions stay and
    // the objects are replaced by the single table, while the default database name is empty
    // afterwards.
    container->LoadFromXML(Doc(QStringLiteral("<table><name name=\"t\"/></table>")));
    EXPECT_EQ(container->Count(), 1);
    EXPECT_EQ(container->CustomAggregateFunctions()->Count(), 2);
    EXPECT_TRUE(IsEmptyQualifiedName(container->DefaultDatabaseName()));
}

} // namespace
