#include "keysmithtest/keysmithtest.h"

#include "keysmith/rsakey.h"
#include "keysmith/wholefile.h"

#include <QFile>

using Keysmith::RsaKey;

namespace {

struct HalfFile
{
    RsaKey::Format format;
    bool isPublic;
    const char *suffix;
    const char *saved;
    const char *failed;
};

const HalfFile blobFiles[] = {
    { RsaKey::Blob, false, "private.key", "BLOB private key save to %1",
        "Error save BLOB priavte key" },
    { RsaKey::Blob, true, "public.key", "BLOB public key save to %1",
        "Error save BLOB public key" },
};

const HalfFile pemFiles[] = {
    { RsaKey::Pem, false, "private.pem", "PEM private key save to %1",
        "Error save PEM private key" },
    { RsaKey::Pem, true, "public.pem", "PEM public key save to %1", "Error save PEM public key" },
};

// Saves one half of the key to prefix + its file name; the line to log.
QString saveHalf(const RsaKey *key, const HalfFile &half, const QString &prefix)
{
    const QString path = prefix + QLatin1String(half.suffix);
    const bool saved = half.isPublic ? key->savePublicKey(half.format, path)
                                     : key->savePrivateKey(half.format, path);
    return saved ? QString::fromLatin1(half.saved).arg(path) : QString::fromLatin1(half.failed);
}

QByteArray readWhole(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

KeysmithTest::KeysmithTest(QObject *parent) : QObject(parent) { }

KeysmithTest::~KeysmithTest()
{
    qDeleteAll(keys);
}

void KeysmithTest::generate()
{
    RsaKey *key = RsaKey::generate(RsaKey::Bits1024);
    if (!key) {
        emit log(QStringLiteral("Error generate key"));
        return;
    }
    emit log(QStringLiteral("Generated key id: %1").arg(store(key)));
}

void KeysmithTest::load(QString fileName)
{
    RsaKey *key = RsaKey::load(fileName);
    if (!key) {
        emit log(QStringLiteral("Error load key"));
        return;
    }
    emit log(QStringLiteral("Loaded key id: %1").arg(store(key)));
}

void KeysmithTest::unload(int keyId)
{
    RsaKey *key = keyFor(keyId);
    if (!key)
        return;
    keys.remove(keyId);
    delete key;
    emit log(QStringLiteral("Unloaded key id: %1").arg(keyId));
}

void KeysmithTest::save(QString fileName, int keyId, int format)
{
    const RsaKey *key = keyFor(keyId);
    if (!key)
        return;
    if (format == 0 || format == 1) {
        for (const HalfFile &half : blobFiles)
            emit log(saveHalf(key, half, fileName));
    }
    if (format == 0 || format == 2) {
        for (const HalfFile &half : pemFiles)
            emit log(saveHalf(key, half, fileName));
    }
}

void KeysmithTest::sign(QString message, QString fileName, int keyId)
{
    const RsaKey *key = keyFor(keyId);
    if (!key)
        return;
    const QByteArray signature = key->sign(message.toUtf8(), RsaKey::Sha512);
    if (signature.isEmpty()) {
        emit log(QStringLiteral("Error sign"));
        return;
    }
    if (Keysmith::writeWholeFile(fileName, signature, Keysmith::FileAccess::AsUmaskAllows))
        emit log(QStringLiteral("Sign save to file %1").arg(fileName));
    else
        emit log(QStringLiteral("Error save sign to file %1").arg(fileName));
}

void KeysmithTest::verify(QString message, QString fileName, int keyId)
{
    const RsaKey *key = keyFor(keyId);
    if (!key)
        return;
    const bool valid = key->verify(message.toUtf8(), readWhole(fileName), RsaKey::Sha512);
    emit log(valid ? QStringLiteral("Success verify") : QStringLiteral("No verify"));
}

void KeysmithTest::printPublicKey(int keyId)
{
    if (const RsaKey *key = keyFor(keyId))
        emit log(QString::fromUtf8(key->publicKeyData(RsaKey::Pem)));
}

void KeysmithTest::printPrivateKey(int keyId)
{
    if (const RsaKey *key = keyFor(keyId))
        emit log(QString::fromUtf8(key->privateKeyData(RsaKey::Pem)));
}

// The key with the id, or null after logging that there is none.
RsaKey *KeysmithTest::keyFor(int keyId)
{
    RsaKey *key = keys.value(keyId);
    if (!key)
        emit log(QStringLiteral("Key with id %1 not found").arg(keyId));
    return key;
}

int KeysmithTest::store(RsaKey *key)
{
    keys.insert(++lastId, key);
    return lastId;
}
