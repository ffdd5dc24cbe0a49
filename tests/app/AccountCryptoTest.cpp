/*
 * Checks password hashing and the sealing of texts under a key derived from a password and a salt.
 * Hashes are made and verified through free functions, while a ProfileKey must derive its key
 * before it can encrypt or decrypt. decrypt reports failure by returning false, whereas derive
 * with a damaged salt and encrypt without a key throw EAppError.
 */
#include "app/AccountCrypto.h"

#include "app/AppErrors.h"

#include <functional>
#include <gtest/gtest.h>

using namespace AccountCrypto;

TEST(AccountCrypto, HashesAreSaltedAndVerifyOnlyTheirPassword)
{
    // The same password is hashed twice: the texts must differ, yet both must verify, so hashes
    // can't be compared with each other to check a password.
    const QString first = hashPassword(QStringLiteral("çãé-senha"));
    const QString second = hashPassword(QStringLiteral("çãé-senha"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(verifyPassword(first, QStringLiteral("çãé-senha")));
    EXPECT_TRUE(verifyPassword(second, QStringLiteral("çãé-senha")));
    for (const QString &wrong :
         {QStringLiteral("cae-senha"), QStringLiteral(""), QStringLiteral("çãé-senhA")})
        EXPECT_FALSE(verifyPassword(first, wrong)) << wrong.toStdString();
    // What an old store or a careless hand might have put there is never a match.
    for (const QString &bad : {QString(), QStringLiteral("çãé-senha"), QStringLiteral("$argon2id$v=19$x")})
        EXPECT_FALSE(verifyPassword(bad, QStringLiteral("çãé-senha"))) << bad.toStdString();
}

TEST(AccountCrypto, SealedTextsOpenOnlyWithTheirKeyAndUnaltered)
{
    const QString salt = newKeySalt();
    ProfileKey key;
    key.derive(QStringLiteral("conta"), salt);
    const QString sealed = key.encrypt(QStringLiteral("senha do servidor ñ"));
    EXPECT_NE(sealed, key.encrypt(QStringLiteral("senha do servidor ñ"))); // fresh nonce each time

    QString plain;
    ASSERT_TRUE(key.decrypt(sealed, plain));
    EXPECT_EQ(plain, QStringLiteral("senha do servidor ñ"));

    ProfileKey sameAgain;
    sameAgain.derive(QStringLiteral("conta"), salt);
    ASSERT_TRUE(sameAgain.decrypt(sealed, plain));

    ProfileKey otherPassword, otherSalt;
    otherPassword.derive(QStringLiteral("outra"), salt);
    otherSalt.derive(QStringLiteral("conta"), newKeySalt());
    EXPECT_FALSE(otherPassword.decrypt(sealed, plain));
    EXPECT_FALSE(otherSalt.decrypt(sealed, plain));
    // plain still held the text opened by sameAgain, so this shows that a refused decrypt empties
    // its output.
    EXPECT_TRUE(plain.isEmpty());

    // Decoding first keeps the altered text valid Base64, so the refusal comes from the changed
    // content. XOR with 1 flips one bit and therefore always changes the byte.
    QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    EXPECT_FALSE(key.decrypt(QString::fromLatin1(bytes.toBase64()), plain));
    EXPECT_FALSE(key.decrypt(QStringLiteral("curto"), plain));

    // The same object opened this text above; after clear() it must refuse it.
    key.clear();
    EXPECT_FALSE(key.decrypt(sealed, plain));
}

TEST(AccountCrypto, RefusalsAreInPortuguese)
{
    const struct
    {
        const char *what;
        std::function<void()> act;
        const char *message;
    } cases[] = {
        {"a damaged salt", [] { ProfileKey().derive(QStringLiteral("conta"), QStringLiteral("estragado")); },
         "A Chave da Conta Está Danificada no Cadastro..."},
        {"sealing without a key", [] { ProfileKey().encrypt(QStringLiteral("segredo")); },
         "Nenhuma Conta Está Conectada..."},
    };
    // ADD_FAILURE is reached when act returns normally. An exception of another type leaves the
    // loop and fails the test.
    for (const auto &c : cases) {
        try {
            c.act();
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const EAppError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.what;
        }
    }
}
