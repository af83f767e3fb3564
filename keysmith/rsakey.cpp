/*
 * Wraps one OpenSSL EVP_PKEY, kept only when it is RSA, and turns it into and out of bytes, files
 * and signatures. Loading reads a bounded regular file, picks Blob or PEM by the file's suffix,
 * and decodes it first as a private and then as a public key. The static helpers hand a memory BIO
 * to an OpenSSL encoder or decoder for the chosen format. Saving encodes the same way and hands
 * the bytes to writeWholeFile. Each operation that calls the library opens an ErrorQueueScope, so
 * failures reach the caller only as null, false or empty bytes.
 */
#include "keysmith/rsakey.h"

#include "keysmith/generationstop.h"
#include "keysmith/regularfile.h"
#include "keysmith/wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>

namespace Keysmith {
namespace {

// Key files are a few kilobytes; a larger file is not a key, whatever its name says.
constexpr qint64 maxKeyFileSize = 1024 * 1024;

// Leaves the thread's OpenSSL error queue as the caller had it: whatever one of our operations
// adds is dropped when it ends, so that other OpenSSL users on the thread (Qt's TLS code among
// them) never see our stale errors.
class ErrorQueueScope
{
public:
    ErrorQueueScope() { ERR_set_mark(); }
    ~ErrorQueueScope() { ERR_pop_to_mark(); }
    Q_DISABLE_COPY(ErrorQueueScope)
};

// Turns an OpenSSL free function into a unique_ptr deleter, so each handle below is freed on every
// early return.
template<typename T, void (*release)(T *)> struct Release
{
    void operator()(T *handle) const { release(handle); }
};

using Bio = std::unique_ptr<BIO, Release<BIO, BIO_free_all>>;
using DecoderContext
    = std::unique_ptr<OSSL_DECODER_CTX, Release<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Release<EVP_MD_CTX, EVP_MD_CTX_free>>;
using EncoderContext
    = std::unique_ptr<OSSL_ENCODER_CTX, Release<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Release<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

using KeyReader = EVP_PKEY *(*)(BIO *, RsaKey::Format);

const unsigned char *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Key files are never encrypted here: a pass phrase is neither supplied nor asked for.
int refusePassPhrase(char *, int, int, void *)
{
    return -1;
}

// Asked by the crypto library between the steps of a key generation; 0 ends the generation.
int continueUnlessStopped(EVP_PKEY_CTX *context)
{
    // The app data is the stop that generate attached before EVP_PKEY_generate; generate's
    // reference keeps it alive for the whole generation, and it is only read here.
    const auto *stop = static_cast<const GenerationStop *>(EVP_PKEY_CTX_get_app_data(context));
    return stop->isStopped() ? 0 : 1;
}

bool isRsa(const EVP_PKEY *pkey)
{
    return pkey && EVP_PKEY_is_a(pkey, "RSA");
}

int modulusBits(RsaKey::Size size)
{
    switch (size) {
    case RsaKey::Bits1024:
        return 1024;
    case RsaKey::Bits4096:
        return 4096;
    // DefaultBits lands here, so no length is set and the library's own default applies.
    default:
        return 0; // the crypto library's default length
    }
}

bool isKnown(RsaKey::Format format)
{
    return format == RsaKey::Blob || format == RsaKey::Pem;
}

bool encodeToBio(const EVP_PKEY *pkey, int selection, RsaKey::Format format, BIO *bio)
{
    if (!pkey || !isKnown(format))
        return false;
    const bool blob = format == RsaKey::Blob;
    // Blob asks for the MSBLOB encoder with no structure; PEM asks for the type-specific
    // structure, which for RSA is PKCS#1. A context that found no encoder for the key is refused
    // before anything is written.
    EncoderContext encoder(OSSL_ENCODER_CTX_new_for_pkey(
        pkey, selection, blob ? "MSBLOB" : "PEM", blob ? nullptr : "type-specific", nullptr));
    return encoder && OSSL_ENCODER_CTX_get_num_encoders(encoder.get()) > 0
        && OSSL_ENCODER_to_bio(encoder.get(), bio) == 1;
}

// Reads only RSA keys; the PEM reader takes any RSA structure it knows (PKCS#1, PKCS#8,
// SubjectPublicKeyInfo) but never an encrypted one.
EVP_PKEY *decodeFromBio(BIO *bio, int selection, RsaKey::Format format)
{
    if (!isKnown(format))
        return nullptr;
    EVP_PKEY *pkey = nullptr;
    DecoderContext decoder(OSSL_DECODER_CTX_new_for_pkey(&pkey,
        format == RsaKey::Blob ? "MSBLOB" : "PEM", nullptr, "RSA", selection, nullptr, nullptr));
    if (!decoder
        || OSSL_DECODER_CTX_set_pem_password_cb(decoder.get(), refusePassPhrase, nullptr) != 1
        || OSSL_DECODER_from_bio(decoder.get(), bio) != 1) {
        // The decoder may have set pkey before it failed, so it is freed here.
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    return pkey;
}

// The buffer is as large as the file: a key file of a few kilobytes must not cost a
// megabyte. A file that is larger than a key file may be, or that changes size while it is
// read, is not read.
QByteArray readKeyFile(const QString &path)
{
    // Only a regular file is a key file.
    QFile file;
    if (!openRegularFileToRead(path, file))
        return {};
    // An empty file gives an empty array, which load treats as no key.
    const qint64 size = file.size();
    if (size > maxKeyFileSize)
        return {};
    // One byte more than the size is asked for, so growth shows up: a 1200-byte file that grew
    // gives 1201 bytes and one that shrank gives fewer, and either mismatch gives an empty array.
    const QByteArray bytes = file.read(size + 1);
    return bytes.size() == size ? bytes : QByteArray();
}

EVP_PKEY *readRsaKey(const QByteArray &bytes, RsaKey::Format format, KeyReader reader)
{
    // The BIO reads straight from bytes, which the caller keeps alive until the BIO is freed on
    // return.
    Bio bio(BIO_new_mem_buf(bytes.constData(), bytes.size()));
    EVP_PKEY *pkey = bio ? reader(bio.get(), format) : nullptr;
    // Whatever the reader gives is checked again, and anything that is not RSA is released.
    if (isRsa(pkey))
        return pkey;
    EVP_PKEY_free(pkey);
    return nullptr;
}

} // namespace

RsaKey *RsaKey::generate(Size size)
{
    // A stop that is never set lets the generation run to its end; the temporary lives until the
    // call returns.
    return generate(size, GenerationStop());
}

RsaKey *RsaKey::generate(Size size, const GenerationStop &stop)
{
    ErrorQueueScope errors;
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0)
        return nullptr;
    // The context keeps only a pointer; const_cast is needed because app data is not const, and
    // continueUnlessStopped only reads it.
    EVP_PKEY_CTX_set_app_data(context.get(), const_cast<GenerationStop *>(&stop));
    EVP_PKEY_CTX_set_cb(context.get(), continueUnlessStopped);
    const int bits = modulusBits(size);
    if (bits > 0 && EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits) <= 0)
        return nullptr;
    EVP_PKEY *pkey = nullptr;
    if (EVP_PKEY_generate(context.get(), &pkey) != 1)
        return nullptr;
    // The new key owns pkey; being generated, it has its private half.
    return new RsaKey(pkey, false);
}

void RsaKey::releaseThreadState()
{
    OPENSSL_thread_stop();
}

RsaKey *RsaKey::load(const QString &path)
{
    ErrorQueueScope errors;
    const QByteArray bytes = readKeyFile(path);
    if (bytes.isEmpty())
        return nullptr;
    // The format comes from the suffix alone: "pem" exactly (so not "PEM") reads as PEM, and any
    // other name, one without a suffix included, reads as Blob.
    const Format format = formatFromFile(path);
    // The private reading comes first, so a file that holds a pair keeps its private half. Only
    // when it fails is the file read as a public key, which is then marked publicOnly and cannot
    // sign or give private data.
    if (EVP_PKEY *pkey = readRsaKey(bytes, format, readPrivateKeyFromBio))
        return new RsaKey(pkey, false);
    if (EVP_PKEY *pkey = readRsaKey(bytes, format, readPublicKeyFromBio))
        return new RsaKey(pkey, true);
    return nullptr;
}

RsaKey::RsaKey() : pkey(nullptr), publicOnly(false) { }

// The check uses the parameter, not the member, so a handle of another algorithm is freed here;
// freeing a null handle does nothing.
RsaKey::RsaKey(EVP_PKEY *pkey, bool publicOnly)
    : pkey(isRsa(pkey) ? pkey : nullptr), publicOnly(publicOnly)
{
    if (!this->pkey)
        EVP_PKEY_free(pkey);
}

RsaKey::~RsaKey()
{
    EVP_PKEY_free(pkey);
}

bool RsaKey::savePublicKey(Format format, const QString &path) const
{
    return saveKey(format, path, true);
}

bool RsaKey::savePrivateKey(Format format, const QString &path) const
{
    return !publicOnly && saveKey(format, path, false);
}

bool RsaKey::saveKey(Format format, const QString &path, bool isPublic) const
{
    // Private bytes go to a file only the owner may read, public ones to one the umask allows;
    // empty bytes, from an empty key or an unknown format, write nothing and give false.
    const QByteArray bytes = isPublic ? publicKeyData(format) : privateKeyData(format);
    return !bytes.isEmpty()
        && writeWholeFile(
            path, bytes, isPublic ? FileAccess::AsUmaskAllows : FileAccess::OwnerOnly);
}

QByteArray RsaKey::publicKeyData(Format format) const
{
    return encode(format, true);
}

QByteArray RsaKey::privateKeyData(Format format) const
{
    return publicOnly ? QByteArray() : encode(format, false);
}

QByteArray RsaKey::sign(const QByteArray &data, Hash hash) const
{
    // Signing needs the private half.
    if (publicOnly || !pkey)
        return {};
    ErrorQueueScope errors;
    DigestContext context(EVP_MD_CTX_new());
    size_t length = 0;
    // With a null buffer EVP_DigestSign only reports the largest length a signature may take; the
    // second call fills the buffer and sets the length it wrote, which the resize keeps.
    if (!context
        || EVP_DigestSignInit(context.get(), nullptr, hashToEvpMd(hash), nullptr, pkey) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, bytesOf(data), size_t(data.size())) != 1)
        return {};
    QByteArray signature(int(length), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(signature.data());
    if (EVP_DigestSign(context.get(), out, &length, bytesOf(data), size_t(data.size())) != 1)
        return {};
    signature.resize(int(length));
    return signature;
}

QByteArray RsaKey::signWithSwap(const QByteArray &data, Hash hash) const
{
    QByteArray signature = sign(data, hash);
    // Reverses the byte order of the whole signature, so bytes 01 02 03 become 03 02 01; a failed
    // signing stays empty.
    std::reverse(signature.begin(), signature.end());
    return signature;
}

bool RsaKey::verify(const QByteArray &data, const QByteArray &signature, Hash hash) const
{
    // A public-only key can verify, since only the public half is used.
    if (!pkey)
        return false;
    ErrorQueueScope errors;
    DigestContext context(EVP_MD_CTX_new());
    // A bad signature and a library failure both give false.
    return context
        && EVP_DigestVerifyInit(context.get(), nullptr, hashToEvpMd(hash), nullptr, pkey) == 1
        && EVP_DigestVerify(context.get(), bytesOf(signature), size_t(signature.size()),
               bytesOf(data), size_t(data.size()))
        == 1;
}

RsaKey::Size RsaKey::size() const
{
    // Only exactly 1024 and 4096 bits have their own values; any other length, such as 2048,
    // reports DefaultBits, as does an empty key.
    switch (pkey ? EVP_PKEY_get_bits(pkey) : 0) {
    case 1024:
        return Bits1024;
    case 4096:
        return Bits4096;
    default:
        return DefaultBits;
    }
}

bool RsaKey::isEmpty() const
{
    return !pkey;
}

QByteArray RsaKey::encode(Format format, bool isPublic) const
{
    ErrorQueueScope errors;
    // A memory BIO collects the encoder's output, and readBio copies it out before the BIO is
    // freed.
    Bio bio(BIO_new(BIO_s_mem()));
    const bool written = bio
        && (isPublic ? writePublicKeyToBio(pkey, bio.get(), format)
                     : writePrivateKeyToBio(pkey, bio.get(), format));
    if (!written)
        return {};
    return readBio(bio.get());
}

RsaKey::Format RsaKey::formatFromFile(const QString &path)
{
    return QFileInfo(path).suffix() == QLatin1String("pem") ? Pem : Blob;
}

const EVP_MD *RsaKey::hashToEvpMd(Hash hash)
{
    switch (hash) {
    case Md5:
        return EVP_md5();
    case Sha256:
        return EVP_sha256();
    default:
        // Sha512 and every value other than Md5 and Sha256 choose SHA-512.
        return EVP_sha512();
    }
}

QByteArray RsaKey::readBio(BIO *bio)
{
    char *bytes = nullptr;
    const long length = BIO_get_mem_data(bio, &bytes);
    // A BIO with nothing in it gives an empty array, which callers read as failure.
    return length > 0 ? QByteArray(bytes, int(length)) : QByteArray();
}

bool RsaKey::writePublicKeyToBio(const EVP_PKEY *pkey, BIO *bio, Format format)
{
    return encodeToBio(pkey, EVP_PKEY_PUBLIC_KEY, format, bio);
}

bool RsaKey::writePrivateKeyToBio(const EVP_PKEY *pkey, BIO *bio, Format format)
{
    // EVP_PKEY_KEYPAIR writes the private and public parts together.
    return encodeToBio(pkey, EVP_PKEY_KEYPAIR, format, bio);
}

EVP_PKEY *RsaKey::readPublicKeyFromBio(BIO *bio, Format format)
{
    return decodeFromBio(bio, EVP_PKEY_PUBLIC_KEY, format);
}

EVP_PKEY *RsaKey::readPrivateKeyFromBio(BIO *bio, Format format)
{
    // Asks the decoder for private key material; load falls back to the public reader when this
    // gives nothing.
    return decodeFromBio(bio, EVP_PKEY_PRIVATE_KEY, format);
}

} // namespace Keysmith
