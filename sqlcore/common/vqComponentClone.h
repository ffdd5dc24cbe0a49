// CloneComponent and CloneConnection: copies of QObject components made from their stored properties.
#pragma once

class QObject;

// A new instance of Component's own class, created through its Q_INVOKABLE constructor taking the
// owner (QObject *), or its Q_INVOKABLE default constructor, then given every stored, writable
// property of Component. With an Owner the copy becomes its child; without one the caller owns it.
// A class without an invokable constructor raises Exception. Properties holding sub-objects are copied
// through their setters, which by convention Assign rather than share.
QObject *CloneComponent(const QObject *Component, QObject *Owner);

// CloneComponent for a database connection, except that the properties "Connected", "IsConnected" and
// "LoginPrompt" (any case) are not copied but set to false: the copy is closed and never asks for a
// login; whoever uses it opens it.
QObject *CloneConnection(const QObject *Connection, QObject *Owner);

template <class T> T *CloneComponentAs(const T *Component, QObject *Owner)
{
    return static_cast<T *>(CloneComponent(Component, Owner));
}
