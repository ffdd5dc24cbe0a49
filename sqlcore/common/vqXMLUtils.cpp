/*
 * Carries values between Qt types and pugixml nodes, with text converted to UTF-8 on the way in
 * and back on the way out. The searches convert their names once, then scan only the direct
 * children in document order. An empty node stands for "not found" and can be tested like a
 * Boolean.
 */
#include "sqlcore/common/vqXMLUtils.h"

std::string XMLString(const QString &Text)
{
    return Text.toStdString();
}

QString XMLToQString(const char *Text)
{
    return QString::fromUtf8(Text);
}

QString XMLTypedValue(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back the same double, though 0.1 is then
        // written as 0.10000000000000001.
        return QString::number(Value.toDouble(), 'g', 17);
    default:
        return Value.toString();
    }
}

pugi::xml_node XMLCreateElement(pugi::xml_node Parent, const QString &Name, const QVariant &Value)
{
    pugi::xml_node element = Parent.append_child(XMLString(Name).c_str());
    const QString text = XMLTypedValue(Value);
    // An empty or unassigned value leaves the element without a text node.
    if (!text.isEmpty())
        element.text().set(XMLString(text).c_str());
    return element;
}

pugi::xml_node XMLFindChildNode(const QString &Name, pugi::xml_node Parent)
{
    const std::string name = XMLString(Name);
    // The node type is not checked, so a processing instruction with this name matches too;
    // XMLFindChildElement accepts elements only.
    for (pugi::xml_node child : Parent.children())
        if (name == child.name())
            return child;
    return pugi::xml_node();
}

pugi::xml_node XMLFindChildElement(const QString &Name, pugi::xml_node Parent)
{
    const std::string name = XMLString(Name);
    for (pugi::xml_node child : Parent.children())
        if (child.type() == pugi::node_element && name == child.name())
            return child;
    return pugi::xml_node();
}

QVariant XMLReadChildValue(pugi::xml_node Parent, const QString &Name)
{
    const pugi::xml_node element = XMLFindChildElement(Name, Parent);
    // An absent element gives an invalid QVariant, while one without text gives an empty string,
    // so callers can tell the two apart.
    if (!element)
        return QVariant();
    return XMLToQString(element.text().get());
}

pugi::xml_node XMLFindChildByAttribute(const QString &Name, const QString &AttributeName,
                                       const QString &Value, pugi::xml_node Parent)
{
    const std::string name = XMLString(Name);
    const std::string attributeName = XMLString(AttributeName);
    const std::string value = XMLString(Value);
    for (pugi::xml_node child : Parent.children()) {
        if (child.type() != pugi::node_element || name != child.name())
            continue;
        const pugi::xml_attribute attribute = child.attribute(attributeName.c_str());
        // A missing attribute reads as an empty text, so without the first test it would match an
        // empty Value.
        if (attribute && value == attribute.value())
            return child;
    }
    return pugi::xml_node();
}
