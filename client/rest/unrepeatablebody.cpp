/*
 * Serves a fixed byte array as a read-only, sequential device. Its read position, taken, only
 * moves forward.
 */
#include "client/rest/unrepeatablebody.h"

#include <cstring>

namespace Rest {

UnrepeatableBody::UnrepeatableBody(const QByteArray &bytes, QObject *parent)
    : QIODevice(parent), bytes(bytes)
{
    // Opened at construction so it can be read at once; writeData refuses every write.
    open(QIODevice::ReadOnly);
}

bool UnrepeatableBody::isSequential() const
{
    return true;
}

bool UnrepeatableBody::reset()
{
    return false;
}

bool UnrepeatableBody::atEnd() const
{
    // QIODevice may hold bytes it read ahead in its own buffer, so both the unread rest of the
    // array and that buffer count.
    return left() == 0 && QIODevice::bytesAvailable() == 0;
}

qint64 UnrepeatableBody::bytesAvailable() const
{
    return left() + QIODevice::bytesAvailable();
}

qint64 UnrepeatableBody::size() const
{
    return bytes.size();
}

qint64 UnrepeatableBody::readData(char *data, qint64 maximumSize)
{
    const qint64 count = qMin(maximumSize, left());
    std::memcpy(data, bytes.constData() + taken, size_t(count));
    taken += count;
    return count;
}

qint64 UnrepeatableBody::writeData(const char *, qint64)
{
    return -1;
}

qint64 UnrepeatableBody::left() const
{
    return bytes.size() - taken;
}

} // namespace Rest
