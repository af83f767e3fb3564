/*
 * Gives the Crypto helpers their results. MD5 is computed with QCryptographicHash. Every DES and
 * MAC entry returns an empty array. The three CBC entries clear both output arrays; the two
 * numbered ones do it by handing their arguments straight to DesCbc.
 */
#include "platform/esdk2/crypto.h"

#include <QCryptographicHash>

QByteArray Crypto::Des(const QByteArray &, const QByteArray &, bool) const
{
    return QByteArray();
}

QByteArray Crypto::Des2(const QByteArray &, const QByteArray &, bool) const
{
    return QByteArray();
}

QByteArray Crypto::Des3(const QByteArray &, const QByteArray &, bool) const
{
    return QByteArray();
}

void Crypto::DesCbc(const QByteArray &, const QByteArray &, const QByteArray &, bool,
    QByteArray &outData, QByteArray &outVector) const
{
    // Both outputs are emptied, so arrays that a caller reuses never keep data from an earlier
    // call.
    outData.clear();
    outVector.clear();
}

void Crypto::DesCbc2(const QByteArray &key, const QByteArray &data, const QByteArray &vector,
    bool encrypt, QByteArray &outData, QByteArray &outVector) const
{
    // Gives the same result as DesCbc for any arguments: both outputs come back empty.
    DesCbc(key, data, vector, encrypt, outData, outVector);
}

void Crypto::DesCbc3(const QByteArray &key, const QByteArray &data, const QByteArray &vector,
    bool encrypt, QByteArray &outData, QByteArray &outVector) const
{
    DesCbc(key, data, vector, encrypt, outData, outVector);
}

QByteArray Crypto::MD5(const QByteArray &data) const
{
    // Always a 16-byte digest, and an empty input gives one too.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray Crypto::Mac(const QByteArray &, const QByteArray &) const
{
    return QByteArray();
}

QByteArray Crypto::Mac2(const QByteArray &, const QByteArray &) const
{
    return QByteArray();
}

QByteArray Crypto::Mac3(const QByteArray &, const QByteArray &) const
{
    return QByteArray();
}

QByteArray Crypto::MacEx(const QByteArray &, const QByteArray &, const QByteArray &) const
{
    return QByteArray();
}

QByteArray Crypto::Mac2Ex(const QByteArray &, const QByteArray &, const QByteArray &) const
{
    return QByteArray();
}

QByteArray Crypto::Mac3Ex(const QByteArray &, const QByteArray &, const QByteArray &) const
{
    return QByteArray();
}
