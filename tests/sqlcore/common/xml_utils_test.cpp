/*
 * Checks the helpers that write and read typed values as child elements, the lookups of children
 * by name or by attribute, and that attributes are written in the order they were appended. Each
 * test works on its own in-memory document, so the tests share no state.
 */
#include "sqlcore/common/vqXMLUtils.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(XMLUtils, CreateAndReadTypedValues)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("metadata");
    XMLCreateElement(root, "system", true);
    XMLCreateElement(root, "size", 42);
    XMLCreateElement(root, "name", QString("T\u00e4ble <1>"));
    EXPECT_EQ(XMLReadChildValue(root, "system").toString(), "1");
    EXPECT_EQ(XMLReadChildValue(root, "size").toString(), "42");
    EXPECT_EQ(XMLReadChildValue(root, "name").toString(), QString("T\u00e4ble <1>"));
    EXPECT_FALSE(XMLReadChildValue(root, "missing").isValid());
    EXPECT_EQ(XMLTypedValue(false), "0");
}

TEST(XMLUtils, FindChildrenByNameAndAttribute)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r><!--c--><SubQuery/><DataSource SQL='a' X='1'/>"
                                "<DataSource X='2'/><DataSource SQL='b' X='3'/><datasource SQL='b'/></r>"));
    const pugi::xml_node r = doc.child("r");
    EXPECT_TRUE(XMLFindChildNode("SubQuery", r));
    EXPECT_FALSE(XMLFindChildNode("subquery", r)) << "names are case-sensitive";
    EXPECT_FALSE(XMLFindChildElement("Missing", r));
    // X shows which element matched: the first DataSource has another SQL value, the second has
    // none, and the lower-case datasource differs by name, so 3 is left.
    EXPECT_STREQ(XMLFindChildByAttribute("DataSource", "SQL", "b", r).attribute("X").value(), "3");
    EXPECT_FALSE(XMLFindChildByAttribute("DataSource", "SQL", "B", r));
    EXPECT_FALSE(XMLFindChildByAttribute("DataSource", "SQL", "", r)) << "a missing attribute is skipped";
}

TEST(XMLUtils, AttributeOrderIsKeptOnWrite)
{
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("item");
    for (const char *name : {"zeta", "alpha", "mid"})
        e.append_attribute(name).set_value("v");
    std::ostringstream out;
    // Raw format without a declaration leaves no indentation or line breaks, so the whole output
    // can be compared as one string.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(out.str(), "<item zeta=\"v\" alpha=\"v\" mid=\"v\"/>");
}

} // namespace
