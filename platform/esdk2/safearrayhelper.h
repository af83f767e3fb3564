#pragma once

#include <QByteArray>
#include <QString>

// Conversions between byte arrays, numbers and texts. Single-byte texts use
// Latin-1, one character per byte, the same mapping the card layer writes
// with; numbers are little-endian.
class SafeArrayHelper
{
public:
    QString ByteArray2StrA(const QByteArray &bytes) const;
    QString ByteArray2StrW(const QByteArray &bytes) const;
    QString ByteArray2HexStr(const QByteArray &bytes) const;
    uint ByteArray2UI1(const QByteArray &bytes) const;
    uint ByteArray2UI2(const QByteArray &bytes) const;
    uint ByteArray2UI4(const QByteArray &bytes) const;
    uint ByteArraySize(const QByteArray &bytes) const;
    bool ByteArrayCompare(const QByteArray &first, const QByteArray &second) const;
    QByteArray ByteArrayConcat(const QByteArray &first, const QByteArray &second) const;
    QByteArray ByteArrayCreate(uint size, uint fill) const;
    QByteArray ByteArrayMid(const QByteArray &bytes, uint start, uint length) const;
    void ByteArrayFill(QByteArray &bytes, uint fill) const;
    int ByteArrayFindByte(const QByteArray &bytes, uint value, uint start) const;
    QByteArray HexStr2ByteArray(const QString &hex) const;
    QByteArray Str2ByteArrayA(const QString &text) const;
    QByteArray Str2ByteArrayW(const QString &text) const;
    QByteArray UI1_2ByteArray(uint value) const;
    QByteArray UI2_2ByteArray(uint value) const;
    QByteArray UI4_2ByteArray(uint value) const;

private:
    static uint littleEndian(const QByteArray &bytes, int size);
    static QByteArray littleEndianBytes(uint value, int size);
};
