// Loads arbitrary bytes as an operator's key file, once under a key BLOB name
// and once under a PEM name, and drives every operation of the key found.
// Whatever the loader accepts, its public half written out must read back as
// the same public key.

#include "keysmith/rsakey.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

using Keysmith::RsaKey;

namespace {

const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        abort();
    return dir;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        abort();
}

void publicHalfReadsBack(const RsaKey &key, RsaKey::Format format, const QString &name)
{
    const QByteArray written = key.publicKeyData(format);
    if (written.isEmpty())
        return;
    const QString path = folder().filePath(name);
    writeFile(path, written);
    const std::unique_ptr<RsaKey> again(RsaKey::load(path));
    if (!again || again->publicKeyData(format) != written)
        abort();
}

void useKey(const RsaKey &key)
{
    const QByteArray data("POST\n/api/v2/Points\n{}");
    key.size();
    key.privateKeyData(RsaKey::Blob);
    key.privateKeyData(RsaKey::Pem);
    const QByteArray signature = key.sign(data, RsaKey::Sha256);
    key.verify(data, signature, RsaKey::Sha256);
    key.signWithSwap(data, RsaKey::Md5);
    publicHalfReadsBack(key, RsaKey::Blob, QStringLiteral("again.public.key"));
    publicHalfReadsBack(key, RsaKey::Pem, QStringLiteral("again.public.pem"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    for (const char *name : { "fuzz.private.key", "fuzz.private.pem" }) {
        const QString path = folder().filePath(QLatin1String(name));
        writeFile(path, bytes);
        const std::unique_ptr<RsaKey> key(RsaKey::load(path));
        if (key)
            useKey(*key);
    }
    return 0;
}
