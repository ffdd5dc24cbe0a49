#pragma once

#include <QByteArray>
#include <QString>

// Secrets of the account store: account passwords are kept only as salted Argon2id hashes, and the
// server passwords of connection profiles are sealed under a key derived from the account password.
namespace AccountCrypto {

// A self-describing Argon2id hash string (salt and cost included).
QString hashPassword(const QString &password);
// True when the password matches a string made by hashPassword; false for any malformed hash.
bool verifyPassword(const QString &hash, const QString &password);

// A new random salt for deriving an account's profile key, as base64.
QString newKeySalt();

// The key that seals one account's server passwords, derived from its password and salt.
// It lives only in memory while the account is logged in and is wiped when dropped.
class ProfileKey
{
public:
    ProfileKey() = default;
    ~ProfileKey();
    ProfileKey(const ProfileKey &) = delete;
    ProfileKey &operator=(const ProfileKey &) = delete;

    // Derives the key; throws EAppError when the salt is malformed or memory runs out.
    void derive(const QString &password, const QString &saltBase64);
    // Wipes the key.
    void clear();
    bool isSet() const { return m_set; }

    // Seals a text: base64 of a random nonce followed by the authenticated cipher text.
    QString encrypt(const QString &plain) const;
    // Opens a sealed text; returns false (and leaves plain empty) when it was not sealed by this key
    // or has been altered.
    bool decrypt(const QString &sealed, QString &plain) const;

private:
    unsigned char m_key[32] = {};
    bool m_set = false;
};

} // namespace AccountCrypto
