#include "client/signaturetype.h"

namespace {

struct KnownWord
{
    SignatureType::Type type;
    const char *word;
};

const KnownWord knownWords[] = {
    { SignatureType::Capi, "capi" },
    { SignatureType::RsaSha512, "rsa_sha512" },
    { SignatureType::Md5, "md5" },
    { SignatureType::Sha512, "sha512" },
    { SignatureType::Pwd, "pwd" },
};

} // namespace

SignatureType::Type SignatureType::fromServerWord(const QString &word)
{
    const QString normalized = word.trimmed().toLower();
    for (const KnownWord &known : knownWords) {
        if (normalized == QLatin1String(known.word))
            return known.type;
    }
    return Unknow;
}

QString SignatureType::toServerWord(Type type)
{
    for (const KnownWord &known : knownWords) {
        if (known.type == type)
            return QString::fromLatin1(known.word);
    }
    return QString();
}
