// Value helpers of the metadata XML: value elements as text, Booleans as "1"/"0", strict integers.
#pragma once

#include <QString>
#include <pugixml.hpp>

namespace vqxml {

inline QString ToQ(const pugi::char_t *Text)
{
    return QString::fromUtf8(Text);
}
inline QByteArray ToUtf8(const QString &Text)
{
    return Text.toUtf8();
}

// The first child element named Name, or an empty node.
inline pugi::xml_node Child(const pugi::xml_node &Parent, const char *Name)
{
    return Parent.child(Name);
}

pugi::xml_node AppendElement(pugi::xml_node Parent, const QString &Name);
void AppendText(pugi::xml_node Parent, const char *Name, const QString &Value);
void AppendInt(pugi::xml_node Parent, const char *Name, int Value);
void AppendBool(pugi::xml_node Parent, const char *Name, bool Value);

QString Text(const pugi::xml_node &Element);
// A decimal integer; raises when the text is not one.
int ToInt(const QString &Text);
// "1"/"0", any integer (non-zero is true), true/false in any letter case; raises otherwise.
bool ToBool(const QString &Text);

// Child values with the reader's default for a missing element.
QString ReadText(const pugi::xml_node &Parent, const char *Name, const QString &Default = QString());
int ReadInt(const pugi::xml_node &Parent, const char *Name, int Default);
bool ReadBool(const pugi::xml_node &Parent, const char *Name, bool Default);

} // namespace vqxml
