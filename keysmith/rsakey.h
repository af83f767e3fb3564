#ifndef KEYSMITH_RSAKEY_H
#define KEYSMITH_RSAKEY_H

#include "keysmith/keysmith_export.h"

#include <QByteArray>
#include <QString>

typedef struct bio_st BIO;
typedef struct evp_md_st EVP_MD;
typedef struct evp_pkey_st EVP_PKEY;

namespace Keysmith {

class GenerationStop;

// One RSA key pair, or one RSA public key. Keys are made by the factories, belong to the
// caller and never change after construction. Failures come back as a null key, false or an
// empty byte array; nothing here throws, logs or asks the user anything.
class KEYSMITH_EXPORT RsaKey
{
public:
    enum Size : int {
        DefaultBits = 1,
        Bits1024 = 2,
        Bits4096 = 3,
    };

    enum Format : int {
        Blob = 0, // Microsoft CryptoAPI PUBLICKEYBLOB / PRIVATEKEYBLOB
        Pem = 1, // PKCS#1 RSAPublicKey / RSAPrivateKey in PEM
    };

    enum Hash : int {
        Md5 = 0,
        Sha256 = 1,
        Sha512 = 2, // so is every value other than 0 and 1
    };

    static RsaKey *generate(Size size);
    // The same, given up without a key within moments of stop being set (from any thread).
    static RsaKey *generate(Size size, const GenerationStop &stop);
    // Frees what the crypto library keeps for the calling thread. A worker thread that made keys
    // calls it as its last act, so that nothing of the library still runs on that thread once it
    // has been waited for (the program's exit-time clean-up of the library may follow at once).
    static void releaseThreadState();
    static RsaKey *load(const QString &path);

    RsaKey();
    // Takes ownership of the handle; a key of another algorithm is released at once and leaves
    // the object empty.
    RsaKey(EVP_PKEY *pkey, bool publicOnly);
    ~RsaKey();

    bool savePublicKey(Format format, const QString &path) const;
    bool savePrivateKey(Format format, const QString &path) const;
    bool saveKey(Format format, const QString &path, bool isPublic) const;

    QByteArray publicKeyData(Format format) const;
    QByteArray privateKeyData(Format format) const;

    QByteArray sign(const QByteArray &data, Hash hash) const;
    QByteArray signWithSwap(const QByteArray &data, Hash hash) const;
    bool verify(const QByteArray &data, const QByteArray &signature, Hash hash) const;

    Size size() const;
    bool isEmpty() const;

private:
    Q_DISABLE_COPY(RsaKey)

    static Format formatFromFile(const QString &path);
    static const EVP_MD *hashToEvpMd(Hash hash);
    static QByteArray readBio(BIO *bio);
    static bool writePublicKeyToBio(const EVP_PKEY *pkey, BIO *bio, Format format);
    static bool writePrivateKeyToBio(const EVP_PKEY *pkey, BIO *bio, Format format);
    static EVP_PKEY *readPublicKeyFromBio(BIO *bio, Format format);
    static EVP_PKEY *readPrivateKeyFromBio(BIO *bio, Format format);

    QByteArray encode(Format format, bool isPublic) const;

    EVP_PKEY *pkey;
    bool publicOnly;
};

} // namespace Keysmith

#endif // KEYSMITH_RSAKEY_H
