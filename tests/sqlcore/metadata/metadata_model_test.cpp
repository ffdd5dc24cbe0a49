// The model: qualified names for SQL output, fields lists, copies that keep their kind, synonyms.
#include "metadata_fixture.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Exercises the metadata model with no parser and no server, so names, field lists, clones and
// synonyms are tested on their own. The tests share a context that answers dialect questions from
// plain flags and an empty container built on it; gtest makes a new pair for each test, so nothing
// carries over. Objects go in from dotted text such as "db1.dbo.t", and names are read back as
// text with a link after "@". The container receives the address of the context, so the context is
// declared first and destroyed last.
class MetadataModel : public ::testing::Test
{
protected:
    TestMetadataContext Context;
    TvqMetadataContainer Container{nullptr, &Context};

    template <class T = TvqMetadataTable> T *Add(const QString &Dotted)
    {
        return AddObject<T>(&Container, Dotted);
    }
};

// A prefix is dropped only when the skip mode permits it and it equals the default. With defaults
// db1 and dbo, "db1.dbo.t" shrinks to "t" under opsSkipAll but to "dbo.t" under opsSkipDatabase.
// For db2 the schema stays too, although dbo is a default, since "dbo.u" would point into the
// wrong database.
TEST_F(MetadataModel, BuildQualifiedNameSkipsDefaultPrefixes)
{
    Container.SetDefaultDatabaseName(MakeName(&Context, QStringLiteral("db1")).get());
    Container.DefaultSchemas()->AddItem()->Assign(MakeIdent(&Context, QStringLiteral("dbo")).get());
    TvqMetadataObject *local = Add(QStringLiteral("db1.dbo.t"));
    TvqMetadataObject *other = Add(QStringLiteral("db2.dbo.u"));
    TvqMetadataObject *linked = Add(QStringLiteral("db1.dbo.v"));
    // The link makes the default prefixes significant: with the database requested the result is
    // "db1.dbo.v@far", nothing skipped. Without the database the link is left out as well, yet the
    // schema still stays, giving "dbo.v" where the unlinked object gives "t".
    linked->SetDBLink(MakeName(&Context, QStringLiteral("far")).get());
    TvqMetadataObject *bare = Add(QStringLiteral("dbo.w"));
    struct Case
    {
        // The three flags choose which parts are requested at all, and Skip then decides which of
        // those may be dropped as defaults. Asking for the database alone with opsSkipNone
        // therefore gives just "db1".
        TvqMetadataObject *Object;
        bool Database, Schema, Name;
        TvqObjectPrefixSkipping Skip;
        QString Expected;
    } cases[] = {
        {local, true, true, true, opsSkipAll, QStringLiteral("t")},
        {local, true, true, true, opsSkipDatabase, QStringLiteral("dbo.t")},
        {local, true, true, true, opsSkipNone, QStringLiteral("db1.dbo.t")},
        {local, false, true, true, opsSkipAll, QStringLiteral("t")},
        {local, false, true, true, opsSkipDatabase, QStringLiteral("dbo.t")},
        {local, true, false, false, opsSkipNone, QStringLiteral("db1")},
        {other, true, true, true, opsSkipAll, QStringLiteral("db2.dbo.u")},
        {linked, true, true, true, opsSkipAll, QStringLiteral("db1.dbo.v@far")},
        {linked, false, true, true, opsSkipAll, QStringLiteral("dbo.v")},
        {bare, true, true, true, opsSkipAll, QStringLiteral("w")},
    };
    for (const Case &c : cases) {
        auto name = c.Object->BuildQualifiedName(c.Database, c.Schema, c.Name, c.Skip);
        EXPECT_EQ(NameText(name.get()), c.Expected) << c.Expected.toStdString();
    }
}

// FullName has to reflect each setter at once, so it is read again after every change. Null
// removes a part and the remaining ones close up: "db.s.t" without its schema is "db.t", with no
// empty place between the dots.
TEST_F(MetadataModel, FullNameFollowsItsParts)
{
    TvqMetadataObject *t = Add(QStringLiteral("db.s.t"));
    EXPECT_EQ(NameText(t->FullName()), QStringLiteral("db.s.t"));
    t->SetSchema(nullptr);
    EXPECT_EQ(NameText(t->FullName()), QStringLiteral("db.t"));
    t->SetDBLink(MakeName(&Context, QStringLiteral("l")).get());
    EXPECT_EQ(NameText(t->FullName()), QStringLiteral("db.t@l"));
    t->SetDatabase(nullptr);
    EXPECT_EQ(NameText(t->FullName()), QStringLiteral("t@l"));
}

TEST_F(MetadataModel, FieldLookupByText)
{
    // A plain base context is used here, so the lookups run with the default dialect answers and
    // not with the switchable ones of the test context.
    TastContextBase plain;
    TvqMetadataFieldsList fields(nullptr, &plain);
    fields.AddFieldByName(MakeName(&plain, QStringLiteral("Id")).get(), ftInteger, 0, true, false, {}, {},
                          {});
    fields.AddFieldByName(MakeName(&plain, QStringLiteral("t.Name")).get(), ftInteger, 0, true, false, {}, {},
                          {});
    // Text lookup takes the whole string as one unqualified name and ignores case, so "ID" finds
    // "Id". The field stored as "t.Name" is found neither by "name", which lacks the qualifier,
    // nor by the text "t.Name", which is not split at the dot. A real two-part name is needed for
    // that, and "T.NAME" then gives index 1.
    EXPECT_EQ(fields.IndexOfNameStr(QStringLiteral("ID")), 0);
    EXPECT_EQ(fields.IndexOfNameStr(QStringLiteral("name")), -1);
    EXPECT_EQ(fields.IndexOfNameStr(QStringLiteral("t.Name")), -1);
    EXPECT_EQ(fields.IndexOfName(MakeName(&plain, QStringLiteral("T.NAME")).get()), 1);
}

TEST_F(MetadataModel, FieldsListLoadedFlag)
{
    TvqMetadataObject *t = Add(QStringLiteral("t"));
    TvqMetadataFieldsList *fields = t->Fields();
    EXPECT_FALSE(fields->Loaded());
    fields->AddFieldByNameStr(QStringLiteral("a"));
    // Adding a field by hand marks the list as loaded, and Clear keeps the mark. An empty list can
    // therefore mean "loaded, no fields", which differs from a list nobody has filled yet.
    EXPECT_TRUE(fields->Loaded());
    fields->Clear();
    EXPECT_TRUE(fields->Loaded());
    // An empty name is refused by exception, and the count of 0 afterwards shows that the failed
    // call leaves no nameless field behind.
    EXPECT_THROW(fields->AddFieldByNameStr(QString()), Exception);
    EXPECT_EQ(fields->Count(), 0);
}

// The loaded flag travels with Assign between lists of one class only.
TEST_F(MetadataModel, LoadedFlagCopiesBetweenListsOfOneClass)
{
    TvqMetadataFieldsList loadedFields(nullptr, &Context), fields(nullptr, &Context);
    TvqMetadataParametersList loadedParameters(nullptr, &Context), parameters(nullptr, &Context);
    loadedFields.SetLoaded(true);
    loadedParameters.SetLoaded(true);
    fields.Assign(&loadedFields);
    parameters.Assign(&loadedParameters);
    EXPECT_TRUE(fields.Loaded());
    EXPECT_TRUE(parameters.Loaded());

    // Assigning a parameters list to a fields list is accepted, but the loaded flag does not cross
    // between the two classes. The target keeps its initial false although the source says true.
    TvqMetadataFieldsList other(nullptr, &Context);
    other.Assign(&loadedParameters);
    EXPECT_FALSE(other.Loaded());
    // Within one class the flag is copied in both directions: this list was loaded before, and
    // assigning an unloaded list resets it to false.
    fields.Assign(&other);
    EXPECT_FALSE(fields.Loaded());
}

TEST_F(MetadataModel, FieldDefaultsAndDatasetColumns)
{
    TvqMetadataObject *t = Add(QStringLiteral("t"));
    TvqMetadataField *field = t->Fields()->AddField();
    EXPECT_TRUE(field->Nullable());
    EXPECT_EQ(field->FieldType(), ftUnknown);
    TvqFieldDef def;
    def.Name = QStringLiteral("Amount");
    def.DataType = QMetaType::Double;
    def.Size = 8;
    // Required is the inverse of Nullable. A new field starts as nullable, so the later check can
    // only pass if AssignFieldDef turns the value over.
    def.Required = true;
    def.ReadOnly = true;
    field->AssignFieldDef(def);
    EXPECT_EQ(NameText(field->Name()), QStringLiteral("Amount"));
    EXPECT_EQ(field->FieldType(), ftFloat);
    EXPECT_FALSE(field->Nullable());
    EXPECT_TRUE(field->ReadOnly());
}

// A copy of a field made in its own context shares its name and alternate name until one of the two
// changes them: whichever changes gets its own, and the other keeps what it had. A copy made in another
// context has names of that context.
TEST_F(MetadataModel, CopiesOfAFieldChangeApart)
{
    struct Case
    {
        const char *What;
        // A std::function is needed because some of the changes capture the test's context and
        // others capture nothing, so the lambdas have different types.
        std::function<void(TvqMetadataField *)> Change;
    };
    const Case cases[] = {
        {"SetName",
         [&](TvqMetadataField *F) { F->SetName(MakeName(&Context, QStringLiteral("u.b")).get()); }},
        {"SetNameStr", [](TvqMetadataField *F) { F->SetNameStr(QStringLiteral("b")); }},
        {"SetNameStr empty", [](TvqMetadataField *F) { F->SetNameStr(QString()); }},
        {"SetNameFromIdentifier",
         [&](TvqMetadataField *F) {
             F->SetNameFromIdentifier(MakeIdent(&Context, QStringLiteral("b")).get());
         }},
        {"SetNameFromToken", [](TvqMetadataField *F) { F->SetNameFromToken(nullptr); }},
        {"SetAltName", [](TvqMetadataField *F) { F->SetAltName(QStringLiteral("other")); }},
        {"SetAltNameCaseSensitive", [](TvqMetadataField *F) { F->SetAltNameCaseSensitive(true); }},
    };
    // Puts everything the copies may share into one string, for example "t.a|alt|0", so a single
    // comparison notices a change in the name, the alternate name or its case flag.
    auto state = [](const TvqMetadataField *F) {
        return (NameText(F->Name()) + u'|' + F->AltName() + u'|' + QString::number(F->AltNameCaseSensitive()))
            .toStdString();
    };
    // Seven changes run in two directions make fourteen rounds. Both directions matter because a
    // setter could detach the copy correctly and still write through to it when called on the
    // original.
    for (const Case &c : cases)
        for (const bool changeTheCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.What) +
                         (changeTheCopy ? ", the copy changed" : ", the original changed"));
            // Fresh lists are built in each round, so a change made by an earlier round cannot
            // hide or cause a failure in this one.
            TvqMetadataFieldsList originals(nullptr, &Context);
            originals.AddFieldByName(MakeName(&Context, QStringLiteral("t.a")).get(), ftInteger, 0, true,
                                     false, {}, {}, QStringLiteral("alt"));
            TvqMetadataFieldsList copies(nullptr, &Context);
            copies.Assign(&originals);
            TvqMetadataField *changed = (changeTheCopy ? copies : originals).GetField(0);
            const TvqMetadataField *kept = (changeTheCopy ? originals : copies).GetField(0);
            EXPECT_EQ(state(changed), "t.a|alt|0");
            c.Change(changed);
            // Guards the check that follows: if the setter had no effect, the kept field would be
            // unchanged for the wrong reason.
            EXPECT_NE(state(changed), "t.a|alt|0");
            EXPECT_EQ(state(kept), "t.a|alt|0");
        }
    // This context is declared before the list that uses it, so it outlives that list when the
    // test ends.
    TestMetadataContext other;
    TvqMetadataFieldsList originals(nullptr, &Context);
    originals.AddFieldByNameStr(QStringLiteral("a"));
    TvqMetadataFieldsList elsewhere(nullptr, &other);
    elsewhere.Assign(&originals);
    EXPECT_EQ(NameText(elsewhere.GetField(0)->Name()), QStringLiteral("a"));
    // Equal text is not enough here: the name must belong to the target context, so the context
    // pointers are compared. Sharing the name would tie the copy to the lifetime of the first
    // context.
    EXPECT_EQ(elsewhere.GetField(0)->Name()->Context(), &other);
    EXPECT_EQ(elsewhere.GetField(0)->AltNameId()->Context(), &other);
}

// Dataset columns and provider-loaded fields share one map; unsigned 16-bit values are words.
TEST(FieldDefType, ValueTypesMapToFieldTypes)
{
    // Narrow types widen to the nearest listed one, so SChar becomes ftSmallint and UChar becomes
    // ftWord. A type with no counterpart, such as QVariantMap, gives ftUnknown just as UnknownType
    // does, and no exception is raised.
    const struct
    {
        QMetaType::Type DataType;
        TFieldType Expected;
    } cases[] = {
        {QMetaType::QString, ftWideString},  {QMetaType::Short, ftSmallint},
        {QMetaType::SChar, ftSmallint},      {QMetaType::UShort, ftWord},
        {QMetaType::UChar, ftWord},          {QMetaType::UInt, ftInteger},
        {QMetaType::Long, ftLargeint},       {QMetaType::ULongLong, ftLargeint},
        {QMetaType::Bool, ftBoolean},        {QMetaType::Float, ftFloat},
        {QMetaType::QDateTime, ftDateTime},  {QMetaType::QByteArray, ftBlob},
        {QMetaType::QUuid, ftGuid},          {QMetaType::QVariantMap, ftUnknown},
        {QMetaType::UnknownType, ftUnknown},
    };
    for (const auto &c : cases) {
        TvqFieldDef def;
        def.DataType = c.DataType;
        EXPECT_EQ(def.FieldType(), c.Expected) << QMetaType(c.DataType).name();
    }
}

TEST_F(MetadataModel, NewRelationCardinalities)
{
    // Nothing is set on the relation before it is read, so these values are the defaults that code
    // calling AddRelation starts from.
    TvqMetadataRelation *relation = Add(QStringLiteral("t"))->Relations()->AddRelation();
    EXPECT_EQ(relation->KeyCardinality(), 1);
    EXPECT_EQ(relation->ChildCardinality(), 2);
    EXPECT_FALSE(relation->IsForeignKey());
}

TEST_F(MetadataModel, ClonesKeepTheirKind)
{
    auto fixture = BuildFixtureContainer(&Context);
    for (int i = 0; i < fixture->Count(); ++i) {
        const TvqMetadataObject *source = fixture->GetItem(i);
        // The clone is made through a base class pointer and for a different container, so
        // comparing ClassName shows whether the derived kind survived. The result is not added to
        // the container; the local variable owns it for one turn of the loop.
        auto copy = CloneFor(source, &Container, &Context);
        EXPECT_EQ(copy->ClassName(), source->ClassName());
        EXPECT_EQ(copy->GetFields()->Count(), source->GetFields()->Count());
        EXPECT_EQ(copy->GetRelations()->Count(), source->GetRelations()->Count());
        EXPECT_EQ(NameText(copy->FullName()), NameText(source->FullName()));
        EXPECT_EQ(copy->GetAltName(), source->GetAltName());
    }
    // The lookup result is cast because Parameters belongs to the procedure class. A failed lookup
    // and an object of another kind both end as null, and the assertion stops the test before the
    // pointer is used.
    const auto *procedure = dynamic_cast<const TvqMetadataProcedure *>(
        fixture->FindProcedure(MakeName(&Context, QStringLiteral("get_orders")).get()));
    ASSERT_NE(procedure, nullptr);
    auto copy = CloneFor(procedure, &Container, &Context);
    EXPECT_EQ(copy->Parameters()->Count(), 1);
    // The loaded flag has to come along with the parameter, otherwise the clone would look as if
    // its parameters had still to be fetched.
    EXPECT_TRUE(copy->Parameters()->Loaded());
}

// The text holds one "null" for each parameter, joined by commas without spaces, so two parameters
// give "null,null". It follows the current list: after Clear it is empty again.
TEST_F(MetadataModel, ProcedureArgumentsText)
{
    auto *procedure = Add<TvqMetadataProcedure>(QStringLiteral("p"));
    EXPECT_EQ(procedure->ArgumentsText(), QString());
    procedure->Parameters()->AddParameter();
    procedure->Parameters()->AddParameter();
    EXPECT_EQ(procedure->ArgumentsText(), QStringLiteral("null,null"));
    procedure->Parameters()->Clear();
    EXPECT_EQ(procedure->ArgumentsText(), QString());
}

TEST_F(MetadataModel, SynonymAnswersWithItsReferencedObject)
{
    auto *synonym = Add<TvqMetadataSynonym>(QStringLiteral("s.syn"));
    synonym->SetRefSchema(MakeIdent(&Context, QStringLiteral("s")).get());
    synonym->SetRefName(MakeIdent(&Context, QStringLiteral("base")).get());
    // The referenced object does not exist yet, so the synonym falls back to its own list. The
    // reference is resolved by name when asked, which is why adding "s.base" later is enough and
    // the synonym need not be touched again.
    EXPECT_EQ(synonym->GetFields(), synonym->Fields());
    TvqMetadataObject *base = Add(QStringLiteral("s.base"));
    base->Fields()->AddFieldByNameStr(QStringLiteral("a"));
    EXPECT_EQ(synonym->GetReferencedObject(), base);
    // The pointers are compared, not the contents: the synonym hands out the list of the base
    // object itself, so a change made through it changes the base.
    EXPECT_EQ(synonym->GetFields(), base->Fields());
    EXPECT_EQ(synonym->GetFields()->Count(), 1);
    // A synonym naming itself answers with its own lists instead of recursing.
    auto *loop = Add<TvqMetadataSynonym>(QStringLiteral("s.loop"));
    loop->SetRefSchema(MakeIdent(&Context, QStringLiteral("s")).get());
    loop->SetRefName(MakeIdent(&Context, QStringLiteral("loop")).get());
    EXPECT_EQ(loop->GetFields(), loop->Fields());
}

// The expression of an object must be parsed to be accepted. With no parser in this context the
// setter throws, and the object has to stay an ordinary one with an empty expression.
TEST_F(MetadataModel, VirtualObjectExpressionNeedsAParser)
{
    TvqMetadataObject *t = Add(QStringLiteral("t"));
    EXPECT_THROW(t->SetExpression(QStringLiteral("(select 1 as a)")), Exception);
    EXPECT_FALSE(t->IsVirtualObject());
    EXPECT_TRUE(t->Expression().isEmpty());
}

// Unlike the expression of an object, that of a field may fail to parse without an exception. The
// text "a +" is kept as written, but the field does not count as calculated.
TEST_F(MetadataModel, UnparsedFieldExpressionIsKeptAsText)
{
    TvqMetadataField *field = Add(QStringLiteral("t"))->Fields()->AddField();
    field->SetExpression(QStringLiteral("a +"));
    EXPECT_EQ(field->Expression(), QStringLiteral("a +"));
    EXPECT_FALSE(field->IsVirtualCalculatedField());
}

} // namespace
