/*
 * Copies a QObject by creating another instance of its class through the meta-object and writing
 * its properties one by one. Clone does the work for both public functions; for a connection it
 * leaves out the properties named in IsClosingProperty and sets them to false once the rest are in
 * place. A null source gives a null result.
 */
#include "sqlcore/common/vqComponentClone.h"

#include "sqlcore/common/vqObject.h"

#include <QMetaProperty>
#include <QObject>
#include <memory>

namespace {
bool IsClosingProperty(const char *Name)
{
    const QLatin1String name(Name);
    return name.compare(QLatin1String("Connected"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("IsConnected"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("LoginPrompt"), Qt::CaseInsensitive) == 0;
}

QObject *NewInstance(const QObject *Component, QObject *Owner)
{
    const QMetaObject *meta = Component->metaObject();
    QObject *copy = meta->newInstance(Q_ARG(QObject *, Owner));
    if (copy)
        return copy;
    // A null from the first attempt means that no invokable constructor accepts an owner; the
    // default one does not know the owner, so the parent is set afterwards.
    copy = meta->newInstance();
    if (!copy)
        throw Exception(QStringLiteral("Cannot copy a %1: the class has no invokable constructor")
                            .arg(QLatin1String(meta->className())));
    copy->setParent(Owner);
    return copy;
}

QObject *Clone(const QObject *Component, QObject *Owner, bool Closed)
{
    if (!Component)
        return nullptr;
    QObject *copy = NewInstance(Component, Owner);
    // A setter that raises must not leave a half-made copy behind (with or without an owner).
    std::unique_ptr<QObject> guard(copy);
    const QMetaObject *meta = Component->metaObject();
    // The count includes inherited properties, so objectName is copied as well.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored() || !property.isWritable())
            continue;
        if (Closed && IsClosingProperty(property.name()))
            continue;
        property.write(copy, property.read(Component));
    }
    // Skipping alone would keep whatever value the constructor gave. This pass ignores isStored,
    // and a property of another type than bool is left as constructed.
    if (Closed)
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isWritable() && IsClosingProperty(property.name()) &&
                property.metaType().id() == QMetaType::Bool)
                property.write(copy, false);
        }
    guard.release();
    return copy;
}
} // namespace

QObject *CloneComponent(const QObject *Component, QObject *Owner)
{
    return Clone(Component, Owner, false);
}

QObject *CloneConnection(const QObject *Connection, QObject *Owner)
{
    return Clone(Connection, Owner, true);
}
