/*
 * Checks the clone functions on small QObject classes whose properties and constructors are
 * visible to Qt's meta-object system. The tests set up a source, clone it, then compare the copy's
 * fields, parent and class with it. A counter of openings shows whether a connection copy was ever
 * opened, even if it was closed again afterwards.
 */
#include "sqlcore/common/vqComponentClone.h"
#include "sqlcore/common/vqObject.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

// Stand-in components with the shape of the providers and connections that get copied.
class TTestConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Server MEMBER FServer)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(bool LoginPrompt MEMBER FLoginPrompt)
    Q_PROPERTY(int OpenCount MEMBER FOpenCount STORED false)

public:
    // Q_INVOKABLE lists the constructor in the meta-object; TNoFactory lacks this, and cloning it
    // throws.
    Q_INVOKABLE explicit TTestConnection(QObject *Owner = nullptr) : QObject(Owner) {}
    bool Connected() const { return FConnected; }
    void SetConnected(bool Value)
    {
        // Counts only the change from closed to open: setting true twice gives 1, and closing
        // later leaves the 1.
        if (Value && !FConnected)
            ++FOpenCount;
        FConnected = Value;
    }
    QString FServer;
    bool FConnected = false;
    bool FLoginPrompt = true;
    int FOpenCount = 0;
};

class TNoFactory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

namespace {

TEST(ComponentClone, CopiesStoredPropertiesIntoANewInstanceOfTheSameClass)
{
    QObject owner;
    TTestConnection source;
    source.FServer = "db1";
    source.setObjectName("conn");
    source.FOpenCount = 5;
    // The copy becomes a child of owner, which deletes it at the end of the test.
    auto *copy = CloneComponentAs(&source, &owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->metaObject(), &TTestConnection::staticMetaObject);
    EXPECT_EQ(copy->parent(), &owner);
    EXPECT_EQ(copy->FServer, "db1");
    EXPECT_EQ(copy->objectName(), "conn");
    EXPECT_EQ(copy->FOpenCount, 0) << "properties not stored are not copied";
}

TEST(ComponentClone, ConnectionCopyIsClosedAndNeverPrompts)
{
    TTestConnection source;
    source.FServer = "db1";
    source.SetConnected(true);
    // With a null owner no parent deletes the copy, so the unique_ptr does.
    std::unique_ptr<QObject> copy(CloneConnection(&source, nullptr));
    auto *connection = qobject_cast<TTestConnection *>(copy.get());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(connection->FOpenCount, 0) << "the copy never opened on the way";
    EXPECT_FALSE(connection->FLoginPrompt);
    EXPECT_EQ(connection->FServer, "db1");
    EXPECT_TRUE(source.Connected());
}

TEST(ComponentClone, ClassWithoutInvokableConstructorRaises)
{
    TNoFactory source;
    EXPECT_THROW(CloneComponent(&source, nullptr), Exception);
}

} // namespace

#include "component_clone_test.moc"
