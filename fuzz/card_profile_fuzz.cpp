// Reads arbitrary bytes as an owner-only card profile. A profile that loads
// holds every role as exactly eight printable ASCII characters; one that does
// not says why and holds no code at all.

#include "stallwick/smartcard/cardprofile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString profilePath()
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        abort();
    return dir.filePath(QStringLiteral("cardprofile.conf"));
}

void writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        abort();
}

bool isCode(const QString &code)
{
    if (code.size() != CardProfile::codeLength)
        return false;
    for (QChar c : code)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = profilePath();
    writeOwnerOnly(path, QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
    CardProfile profile;
    const bool loaded = profile.load(path);
    if (loaded != profile.errorString().isEmpty())
        abort();
    for (int role = 0; role < CardProfile::roleCount; ++role) {
        const QString code = profile.code(CardProfile::Role(role));
        if (loaded ? !isCode(code) : !code.isEmpty())
            abort();
    }
    return 0;
}
