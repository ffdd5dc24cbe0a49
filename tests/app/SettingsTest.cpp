/*
 * Checks where the account store's settings come from and how the store treats its provider, its
 * saved queries and its database file. The first test writes keys through QSettings and reads them
 * back with fromConfig(), clearing the group before and after. The others build an AccountStore
 * and call it directly. A test that needs a real file declares its SqliteStore before the store,
 * so that it is destroyed after it.
 */
#include "AppTestSupport.h"
#include "app/AccountStore.h"
#include "app/AppErrors.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The settings file may point the store elsewhere; what it leaves out keeps its default.
TEST(AccountStoreSettings, ComeFromTheSettingsFileWithDefaults)
{
    // The group is removed first, so that keys left by an earlier run cannot pass for defaults.
    QSettings config;
    config.remove(QStringLiteral("AccountStore"));
    config.sync();

    const AccountStoreSettings defaults = AccountStoreSettings::fromConfig();
    EXPECT_EQ(defaults.providerName, QStringLiteral("SQLite"));
    EXPECT_EQ(defaults.database, AccountStoreSettings::defaultSqliteFile());
    EXPECT_TRUE(
        defaults.database.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    EXPECT_TRUE(defaults.user.isEmpty());
    EXPECT_TRUE(defaults.password.isEmpty());

    config.setValue(QStringLiteral("AccountStore/Provider"), QStringLiteral("PostgreSQL"));
    config.setValue(QStringLiteral("AccountStore/Server"), QStringLiteral("db.example"));
    config.setValue(QStringLiteral("AccountStore/Port"), 6543);
    config.setValue(QStringLiteral("AccountStore/Database"), QStringLiteral("contas"));
    config.setValue(QStringLiteral("AccountStore/User"), QStringLiteral("vqb"));
    config.setValue(QStringLiteral("AccountStore/Password"), QStringLiteral("pw"));
    config.sync();
    const AccountStoreSettings server = AccountStoreSettings::fromConfig();
    EXPECT_EQ(server.providerName, QStringLiteral("PostgreSQL"));
    EXPECT_EQ(server.server, QStringLiteral("db.example"));
    EXPECT_EQ(server.port, 6543);
    EXPECT_EQ(server.database, QStringLiteral("contas"));
    EXPECT_EQ(server.user, QStringLiteral("vqb"));
    EXPECT_EQ(server.password, QStringLiteral("pw"));

    // Settings outlive the test: a later fromConfig() would otherwise get PostgreSQL.
    config.remove(QStringLiteral("AccountStore"));
}

TEST(AccountStoreSettings, AnUnknownProviderIsRefusedClearly)
{
    AccountStoreSettings s;
    s.providerName = QStringLiteral("MongoDB");
    // Construction stands outside the try block, so it must not throw; the refusal is expected
    // from loginExists().
    AccountStore store(s);
    try {
        store.loginExists(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(exceptionMessage(e),
                  QStringLiteral("O Cadastro de Contas Não Pode Usar o Provedor \"MongoDB\"..."));
    }
}

TEST(SavedQueries, OneRowPerExactNameAndTextsKeptWhole)
{
    apptest::SqliteStore files;
    AccountStore store(files.settings());
    apptest::checkSavedQueries(store, QStringLiteral("consultas@example.com"));
}

// Saved SQL, server and user names are private: the store's file is its owner's alone, also when
// an older one was made readable by everybody.
TEST(AccountStoreFile, IsReadableByItsOwnerOnly)
{
    apptest::SqliteStore files;
    {
        AccountStore store(files.settings());
        store.accountInsert(QStringLiteral("dono@example.com"), QStringLiteral("senha-do-dono"));
    }
    // Qt reports the running user's access beside the owner's, hence both pairs. Equality also
    // rules out group, other and execute bits.
    EXPECT_EQ(QFile::permissions(files.file()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);

    QFile::setPermissions(files.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    {
        // Opening the widened file again must narrow it. The check makes the store use the file,
        // and a result above 0.0 shows that the account survived.
        AccountStore store(files.settings());
        EXPECT_GT(store.accountCheck(QStringLiteral("dono@example.com"), QStringLiteral("senha-do-dono")),
                  0.0);
    }
    EXPECT_FALSE(QFile::permissions(files.file()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

} // namespace
