/*
 * Loads the key and signs a fixed probe; a failed load or an empty signature means the file is
 * unusable.
 */
#include "stallwick/core/storage/signingkeyfile.h"

#include "keysmith/rsakey.h"

#include <memory>

bool canSignWithKeyFile(const QString &path)
{
    const std::unique_ptr<Keysmith::RsaKey> key(Keysmith::RsaKey::load(path));
    return key && !key->signWithSwap(QByteArrayLiteral("probe"), Keysmith::RsaKey::Md5).isEmpty();
}
