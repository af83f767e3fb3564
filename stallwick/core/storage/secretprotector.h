#pragma once

#include <QByteArray>
#include <QString>

// Keeps a secret such as the proxy password out of the settings in plain text:
// AES-256-GCM with a random key of its own in an owner-only key file, created
// on first use. A protected value is the Base64 text of nonce, ciphertext and
// tag; one that fails to decrypt (another key, a changed value) reads as empty.
class SecretProtector
{
public:
    explicit SecretProtector(const QString &keyFilePath);

    // Empty for an empty secret, and when no key could be made.
    QByteArray protect(const QString &secret) const;
    QString unprotect(const QByteArray &protectedValue) const;

private:
    QByteArray readKey() const;
    QByteArray readOrCreateKey() const;

    QString keyFilePath;
};
