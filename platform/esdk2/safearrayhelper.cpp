#include "platform/esdk2/safearrayhelper.h"

uint SafeArrayHelper::littleEndian(const QByteArray &bytes, int size)
{
    uint value = 0;
    for (int i = qMin(size, bytes.size()) - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

QByteArray SafeArrayHelper::littleEndianBytes(uint value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The text ends before the first zero byte.
QString SafeArrayHelper::ByteArray2StrA(const QByteArray &bytes) const
{
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

QString SafeArrayHelper::ByteArray2StrW(const QByteArray &bytes) const
{
    QString text;
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const QChar character(ushort(littleEndian(bytes.mid(i, 2), 2)));
        if (character.isNull())
            break;
        text += character;
    }
    return text;
}

QString SafeArrayHelper::ByteArray2HexStr(const QByteArray &bytes) const
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

uint SafeArrayHelper::ByteArray2UI1(const QByteArray &bytes) const
{
    return littleEndian(bytes, 1);
}

uint SafeArrayHelper::ByteArray2UI2(const QByteArray &bytes) const
{
    return littleEndian(bytes, 2);
}

uint SafeArrayHelper::ByteArray2UI4(const QByteArray &bytes) const
{
    return littleEndian(bytes, 4);
}

uint SafeArrayHelper::ByteArraySize(const QByteArray &bytes) const
{
    return uint(bytes.size());
}

bool SafeArrayHelper::ByteArrayCompare(const QByteArray &first, const QByteArray &second) const
{
    return first == second;
}

QByteArray SafeArrayHelper::ByteArrayConcat(const QByteArray &first, const QByteArray &second) const
{
    return first + second;
}

QByteArray SafeArrayHelper::ByteArrayCreate(uint size, uint fill) const
{
    return QByteArray(int(size), char(fill & 0xFF));
}

QByteArray SafeArrayHelper::ByteArrayMid(const QByteArray &bytes, uint start, uint length) const
{
    return bytes.mid(int(start), int(length));
}

void SafeArrayHelper::ByteArrayFill(QByteArray &bytes, uint fill) const
{
    bytes.fill(char(fill & 0xFF));
}

int SafeArrayHelper::ByteArrayFindByte(const QByteArray &bytes, uint value, uint start) const
{
    return bytes.indexOf(char(value & 0xFF), int(start));
}

QByteArray SafeArrayHelper::HexStr2ByteArray(const QString &hex) const
{
    return QByteArray::fromHex(hex.toLatin1());
}

QByteArray SafeArrayHelper::Str2ByteArrayA(const QString &text) const
{
    return text.toLatin1();
}

QByteArray SafeArrayHelper::Str2ByteArrayW(const QString &text) const
{
    QByteArray bytes;
    for (const QChar character : text)
        bytes += littleEndianBytes(character.unicode(), 2);
    return bytes;
}

QByteArray SafeArrayHelper::UI1_2ByteArray(uint value) const
{
    return littleEndianBytes(value, 1);
}

QByteArray SafeArrayHelper::UI2_2ByteArray(uint value) const
{
    return littleEndianBytes(value, 2);
}

QByteArray SafeArrayHelper::UI4_2ByteArray(uint value) const
{
    return littleEndianBytes(value, 4);
}
