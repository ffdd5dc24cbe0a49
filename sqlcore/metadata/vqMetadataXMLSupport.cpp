/*
 * Writes scalar values as child elements of a pugixml node and reads them back. Integers and
 * Booleans pass through AppendText, which stores UTF-8 text in a new element. The readers take the
 * first child of the given name and use the caller's default only when it is missing; a value that
 * is present but malformed raises.
 */
#include "sqlcore/metadata/vqMetadataXMLSupport.h"

#include "sqlcore/common/vqObject.h"

namespace vqxml {

pugi::xml_node AppendElement(pugi::xml_node Parent, const QString &Name)
{
    return Parent.append_child(Name.toUtf8().constData());
}

void AppendText(pugi::xml_node Parent, const char *Name, const QString &Value)
{
    pugi::xml_node element = Parent.append_child(Name);
    // An empty value still leaves an empty element, which counts as present: ReadText gives an
    // empty string for it, while ReadInt and ReadBool raise.
    if (!Value.isEmpty())
        element.text().set(Value.toUtf8().constData());
}

void AppendInt(pugi::xml_node Parent, const char *Name, int Value)
{
    AppendText(Parent, Name, QString::number(Value));
}

void AppendBool(pugi::xml_node Parent, const char *Name, bool Value)
{
    AppendText(Parent, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Text(const pugi::xml_node &Element)
{
    return ToQ(Element.text().get());
}

int ToInt(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return value;
}

bool ToBool(const QString &Text)
{
    const QString t = Text.trimmed();
    bool ok = false;
    // Numbers are tried first, so -1 and 2 are true and 00 is false; only other text is compared
    // with the two words.
    const long long number = t.toLongLong(&ok, 10);
    if (ok)
        return number != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw Exception(QStringLiteral("'%1' is not a valid boolean value").arg(Text));
}

QString ReadText(const pugi::xml_node &Parent, const char *Name, const QString &Default)
{
    const pugi::xml_node element = Parent.child(Name);
    return element ? Text(element) : Default;
}

int ReadInt(const pugi::xml_node &Parent, const char *Name, int Default)
{
    const pugi::xml_node element = Parent.child(Name);
    return element ? ToInt(Text(element)) : Default;
}

bool ReadBool(const pugi::xml_node &Parent, const char *Name, bool Default)
{
    const pugi::xml_node element = Parent.child(Name);
    return element ? ToBool(Text(element)) : Default;
}

} // namespace vqxml
