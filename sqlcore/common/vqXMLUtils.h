// XML helpers over pugixml DOM nodes: typed element values and child look-ups by name or attribute.
#pragma once

#include <QString>
#include <QVariant>
#include <pugixml.hpp>

// QString <-> pugixml (UTF-8) text.
std::string XMLString(const QString &Text);
QString XMLToQString(const char *Text);

// The text a value is stored as: a Boolean is "1" or "0", numbers use "." for decimals.
QString XMLTypedValue(const QVariant &Value);

// A new element named Name, holding Value as its text, appended to Parent (pugixml creates nodes in
// place, so the element is appended here rather than by the caller).
pugi::xml_node XMLCreateElement(pugi::xml_node Parent, const QString &Name, const QVariant &Value);

// The first child node of Parent named Name exactly; an empty node when there is none.
pugi::xml_node XMLFindChildNode(const QString &Name, pugi::xml_node Parent);
// The first child element of Parent named Name exactly; an empty node when there is none.
pugi::xml_node XMLFindChildElement(const QString &Name, pugi::xml_node Parent);
// The text of the first child element named Name, or a null QVariant when there is none.
QVariant XMLReadChildValue(pugi::xml_node Parent, const QString &Name);
// The first child element named Name whose attribute AttributeName equals Value (case-sensitive);
// elements without the attribute are skipped. An empty node when there is none.
pugi::xml_node XMLFindChildByAttribute(const QString &Name, const QString &AttributeName,
                                       const QString &Value, pugi::xml_node Parent);
