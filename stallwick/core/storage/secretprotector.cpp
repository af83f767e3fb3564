/*
 * Seals a secret with AES-256-GCM under a 32-byte key kept in a file and turns the result into
 * Base64 text, and opens such text again. protect needs a key and makes one when the file has none
 * that fits. unprotect only reads the key, so it never writes the file. Every failure, from
 * OpenSSL, the random source or the key file, comes out as an empty value and not as an error.
 */
#include "stallwick/core/storage/secretprotector.h"

#include "stallwick/core/storage/ownerfiles.h"

#include "keysmith/regularfile.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// The sizes in bytes of the AES-256 key, of the 12-byte GCM nonce, and of the authentication tag
// appended after the ciphertext.
const int keySize = 32;
const int nonceSize = 12;
const int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A null context, when allocation fails, makes encrypt and decrypt return empty instead of calling
// OpenSSL with it.
CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// The OpenSSL calls take unsigned bytes, and these casts let them read or write a QByteArray's
// buffer in place.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Empty when the random generator fails, which the callers take as "no key" or "no nonce".
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    if (RAND_bytes(bytes(data), size) != 1)
        return QByteArray();
    return data;
}

// Returns the ciphertext followed by the 16-byte tag, or empty on any failed step.
QByteArray encrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &plain)
{
    CipherContext context = newContext();
    // GCM adds no padding, so a buffer as long as the plain text holds all of the ciphertext.
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(tagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const bool ok = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce))
            == 1
        && EVP_EncryptUpdate(context.get(), bytes(cipher), &length, bytes(plain), plain.size()) == 1
        && EVP_EncryptFinal_ex(context.get(), bytes(cipher) + length, &finalLength) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, bytes(tag)) == 1;
    if (!ok)
        return QByteArray();
    // Example: a 5-byte plain text gives 5 cipher bytes plus 16 tag bytes, 21 in all.
    return cipher.left(length + finalLength) + tag;
}

// The tag must be set before the final step, which fails on a wrong key, nonce or changed bytes,
// so the result is then empty.
QByteArray decrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &sealed)
{
    // Callers pass at least tagSize bytes, and the last tagSize bytes are the tag.
    QByteArray cipher = sealed.left(sealed.size() - tagSize);
    QByteArray tag = sealed.right(tagSize);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    CipherContext context = newContext();
    int length = 0;
    int finalLength = 0;
    const bool ok = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce))
            == 1
        && EVP_DecryptUpdate(context.get(), bytes(plain), &length, bytes(cipher), cipher.size())
            == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytes(tag)) == 1
        && EVP_DecryptFinal_ex(context.get(), bytes(plain) + length, &finalLength) == 1;
    if (!ok)
        return QByteArray();
    return plain.left(length + finalLength);
}

}

SecretProtector::SecretProtector(const QString &keyFilePath) : keyFilePath(keyFilePath) { }

// A fresh random nonce is drawn for each call, so the same secret protected twice gives different
// texts.
QByteArray SecretProtector::protect(const QString &secret) const
{
    if (secret.isEmpty())
        return QByteArray();
    const QByteArray key = readOrCreateKey();
    const QByteArray nonce = randomBytes(nonceSize);
    if (key.isEmpty() || nonce.isEmpty())
        return QByteArray();
    const QByteArray sealed = encrypt(key, nonce, secret.toUtf8());
    if (sealed.isEmpty())
        return QByteArray();
    // Example: a 5-byte secret gives 12 + 5 + 16 = 33 bytes, which become 44 Base64 characters.
    return (nonce + sealed).toBase64();
}

// Text shorter than a nonce and a tag, or a missing key file, reads as empty before any decryption
// is tried.
QString SecretProtector::unprotect(const QByteArray &protectedValue) const
{
    const QByteArray data = QByteArray::fromBase64(protectedValue);
    const QByteArray key = readKey();
    if (data.size() < nonceSize + tagSize || key.isEmpty())
        return QString();
    return QString::fromUtf8(decrypt(key, data.left(nonceSize), data.mid(nonceSize)));
}

QByteArray SecretProtector::readKey() const
{
    QFile file;
    if (!Keysmith::openRegularFileToRead(keyFilePath, file))
        return QByteArray();
    // Reading one byte past the key size lets a file that is longer than a key be refused as well
    // as one that is shorter.
    const QByteArray key = file.read(keySize + 1);
    return key.size() == keySize ? key : QByteArray();
}

// A key file that is missing or unusable is replaced by a new key; what was
// protected with the old one could not be read anyway.
QByteArray SecretProtector::readOrCreateKey() const
{
    const QByteArray existing = readKey();
    if (!existing.isEmpty())
        return existing;
    const QByteArray key = randomBytes(keySize);
    if (key.isEmpty() || !writeOwnerOnlyFile(keyFilePath, key))
        return QByteArray();
    return key;
}
