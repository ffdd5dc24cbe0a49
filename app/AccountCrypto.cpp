/*
 * Turns account passwords into Argon2id hash strings and, separately, into a key that seals texts
 * with libsodium's secretbox. The hash and the key come from different salts, so the stored hash
 * does not give the key. A ProfileKey needs derive before encrypt or decrypt; that call also
 * initialises the library, on which both rely. Until then, and after clear, encrypt throws and
 * decrypt returns false.
 */
#include "app/AccountCrypto.h"

#include "app/AppErrors.h"

#include <cstring>
#include <sodium.h>

namespace AccountCrypto {
namespace {

void ensureSodium()
{
    // sodium_init returns 0 the first time and 1 when already initialised, so only a negative
    // result is a failure.
    if (sodium_init() < 0)
        throw EAppError(QStringLiteral("Não Foi Possível Iniciar a Biblioteca de Criptografia..."));
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EAppError(QStringLiteral("Memória Insuficiente para Proteger a Senha..."));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    // The limit leaves room for the terminating zero: 127 characters pass, 128 are refused.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString newKeySalt()
{
    ensureSodium();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(salt), sizeof salt).toBase64());
}

ProfileKey::~ProfileKey()
{
    clear();
}

void ProfileKey::derive(const QString &password, const QString &saltBase64)
{
    ensureSodium();
    // A throw further down must leave no earlier key in place.
    clear();
    const QByteArray salt = QByteArray::fromBase64(saltBase64.toLatin1());
    if (salt.size() != crypto_pwhash_SALTBYTES)
        throw EAppError(QStringLiteral("A Chave da Conta Está Danificada no Cadastro..."));
    const QByteArray utf8 = password.toUtf8();
    // The cost limits are not stored with the salt: changing them gives another key and makes
    // texts already sealed unreadable.
    if (crypto_pwhash(m_key, sizeof m_key, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EAppError(QStringLiteral("Memória Insuficiente para Gerar a Chave da Conta..."));
    m_set = true;
}

void ProfileKey::clear()
{
    // Unlike a plain memset, this wipe is not optimised away when the object is about to die.
    sodium_memzero(m_key, sizeof m_key);
    m_set = false;
}

QString ProfileKey::encrypt(const QString &plain) const
{
    if (!m_set)
        throw EAppError(QStringLiteral("Nenhuma Conta Está Conectada..."));
    const QByteArray message = plain.toUtf8();
    // 24 bytes of nonce, 16 of authentication tag, then the text: 10 bytes of text make 50 bytes,
    // or 68 base64 characters.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    // A nonce must not repeat under one key, so each call draws a new one.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), out, m_key);
    return QString::fromLatin1(sealed.toBase64());
}

bool ProfileKey::decrypt(const QString &sealed, QString &plain) const
{
    plain.clear();
    if (!m_set)
        return false;
    const QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
    // Fewer than 40 bytes would make the unsigned sizes below wrap around; exactly 40 is a sealed
    // empty text.
    if (bytes.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return false;
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto cipherSize = static_cast<unsigned long long>(bytes.size() - crypto_secretbox_NONCEBYTES);
    QByteArray message(int(cipherSize - crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   in + crypto_secretbox_NONCEBYTES, cipherSize, in, m_key) != 0)
        return false;
    plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return true;
}

} // namespace AccountCrypto
