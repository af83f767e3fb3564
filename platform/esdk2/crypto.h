/*
 * Declares stateless cipher helpers. The class has no fields and every method is const, so results
 * depend only on the arguments. The CBC forms hand back two arrays through references instead of a
 * return value.
 */
#pragma once

#include <QByteArray>

// Cipher helpers. Only MD5 is carried out here; the DES family and the MACs
// built on it are not part of this kit and give empty results.
class Crypto
{
public:
    QByteArray Des(const QByteArray &key, const QByteArray &block, bool encrypt) const;
    QByteArray Des2(const QByteArray &key, const QByteArray &block, bool encrypt) const;
    QByteArray Des3(const QByteArray &key, const QByteArray &block, bool encrypt) const;
    // outData and outVector are overwritten, not appended to; here both are left empty.
    void DesCbc(const QByteArray &key, const QByteArray &data, const QByteArray &vector,
        bool encrypt, QByteArray &outData, QByteArray &outVector) const;
    void DesCbc2(const QByteArray &key, const QByteArray &data, const QByteArray &vector,
        bool encrypt, QByteArray &outData, QByteArray &outVector) const;
    void DesCbc3(const QByteArray &key, const QByteArray &data, const QByteArray &vector,
        bool encrypt, QByteArray &outData, QByteArray &outVector) const;
    // The one helper that gives a non-empty result: the 16-byte MD5 digest of data.
    QByteArray MD5(const QByteArray &data) const;
    QByteArray Mac(const QByteArray &key, const QByteArray &data) const;
    QByteArray Mac2(const QByteArray &key, const QByteArray &data) const;
    QByteArray Mac3(const QByteArray &key, const QByteArray &data) const;
    QByteArray MacEx(const QByteArray &key, const QByteArray &data, const QByteArray &vector) const;
    QByteArray Mac2Ex(
        const QByteArray &key, const QByteArray &data, const QByteArray &vector) const;
    QByteArray Mac3Ex(
        const QByteArray &key, const QByteArray &data, const QByteArray &vector) const;
};
