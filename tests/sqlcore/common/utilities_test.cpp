/*
 * Tests three independent helpers: the maps between type names, type codes and field types, the
 * comparison of a variant with one value or a list, and a dictionary keyed by object address. The
 * maps are checked as tables of input and expected result, with unknown inputs among them. The
 * dictionary test counts living objects to see exactly when owned ones are freed.
 */
#include "sqlcore/common/vqDictionary.h"
#include "sqlcore/common/vqFieldTypes.h"
#include "sqlcore/common/vqVariantUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldTypes, NameAndCodeMaps)
{
    const std::pair<const char *, TFieldType> names[] = {
        {"Int32", ftInteger},  {"ANSISTRING", ftString}, {"string", ftWideString},
        {"Binary", ftBlob},    {"Guid", ftGuid},         {"AnsiStringFixedLength", ftFixedChar},
        {"Int64", ftLargeint}, {"Object", ftUnknown},    {"Xml", ftUnknown},
        {"", ftUnknown},
    };
    // Names match without regard to case, and unknown or empty ones give ftUnknown instead of an
    // error.
    for (const auto &[name, type] : names)
        EXPECT_EQ(DbTypeNameToFieldType(name), type) << name;

    const std::pair<int, TFieldType> codes[] = {
        {12, ftString},    {-9, ftWideString}, {4, ftInteger}, {3, ftBCD},        {93, ftTimeStamp},
        {2005, ftOraClob}, {2011, ftOraClob},  {-2, ftBytes},  {-3, ftVarBytes},  {-5, ftLargeint},
        {8, ftFloat},      {70, ftDataSet},    {0, ftUnknown}, {9999, ftUnknown},
    };
    // Several codes may share a type, as 2005 and 2011 do, so a code cannot be recovered from its
    // field type.
    for (const auto &[code, type] : codes)
        EXPECT_EQ(SQLTypeCodeToFieldType(code), type) << code;

    // The first member is an int so that 38 and -1, which have no name, can be passed; both must
    // give an empty text.
    const std::pair<int, const char *> typeNames[] = {
        {ftUnknown, ""},
        {ftString, "String"},
        {ftInteger, "Integer"},
        {ftADT, "ATD"},
        {ftOraBlob, "Blob"},
        {ftOraClob, "Clob"},
        {ftFMTBcd, "FmtBcd"},
        {38, ""},
        {-1, ""},
    };
    for (const auto &[type, name] : typeNames)
        EXPECT_EQ(FieldTypeToName(type), QString(name)) << type;
}

TEST(Variant, VarIn)
{
    const QVariantList types{QString("TABLE"), QString("BASE TABLE")};
    // With a list, one equal element is enough; a plain variant is compared as a single value.
    EXPECT_TRUE(VarIn(QString("BASE TABLE"), types));
    EXPECT_FALSE(VarIn(QString("VIEW"), types));
    EXPECT_TRUE(VarIn(1, QVariant(1)));
    EXPECT_TRUE(VarIn(QString("1"), QVariant(1))) << "a number and a numeric text compare as numbers";
    EXPECT_FALSE(VarIn(QString("x"), QVariant(1)));
    EXPECT_FALSE(VarIn(QVariant(), QVariant())) << "an unassigned setting matches nothing";
    EXPECT_FALSE(VarIn(1, QVariantList{}));
}

// Keeps the number of living instances in a static counter, which is back at 0 only when every
// object has been freed exactly once.
struct Counted
{
    static int Alive;
    Counted() { ++Alive; }
    ~Counted() { --Alive; }
};
int Counted::Alive = 0;

TEST(Dictionary, IdentityKeysAndOwnership)
{
    {
        TvqDictionary<Counted, Counted> dict(false, true);
        // Declared after dict and so destroyed before it; the dictionary then holds stale key
        // addresses, which it must not follow when it frees its values.
        Counted k1, k2;
        auto *v1 = new Counted;
        EXPECT_EQ(dict.Add(&k1, v1), 0);
        EXPECT_EQ(dict.Add(&k2, new Counted), 1);
        EXPECT_EQ(dict.Find(&k1), v1);
        Counted absent;
        EXPECT_EQ(dict.Find(&absent), nullptr);
        EXPECT_EQ(dict.IndexOf(&absent), -1);
        // Find and IndexOf report an absent key with nullptr and -1, while GetValue raises.
        EXPECT_THROW(dict.GetValue(&absent), EListError);
        EXPECT_EQ(dict.GetKeys(), (QList<Counted *>{&k1, &k2}));
        // Three local objects, k1, k2 and absent, plus the two values on the heap.
        EXPECT_EQ(Counted::Alive, 5);
        dict.Delete(0); // frees the value only: the keys are not owned
        EXPECT_EQ(Counted::Alive, 4);
        EXPECT_EQ(dict.Count(), 1);
        EXPECT_THROW(dict.Delete(5), EListError);
    }
    EXPECT_EQ(Counted::Alive, 0) << "destruction frees the remaining owned value";
    {
        // Here the keys are owned too, so Clear alone has to free both objects, before the
        // dictionary itself is destroyed.
        TvqDictionary<Counted, Counted> owning(true, true);
        owning.Add(new Counted, new Counted);
        owning.Clear();
        EXPECT_EQ(Counted::Alive, 0);
    }
}

} // namespace
