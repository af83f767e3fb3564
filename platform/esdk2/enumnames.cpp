/*
 * Turns enumeration values into the key names kept by Qt's meta-object system, and shortens or
 * collects those names for the enumeration classes.
 */
#include "platform/esdk2/enumnames.h"

#include <QMetaEnum>

namespace ESDK2 {
namespace EnumNames {

QString key(const QMetaObject &meta, const QString &enumName, int value)
{
    const int index = meta.indexOfEnumerator(enumName.toUtf8().constData());
    // An enumeration name that the meta-object does not know gives an empty string.
    if (index < 0)
        return QString();
    return QString::fromLatin1(meta.enumerator(index).valueToKey(value));
}

QString withoutText(const QString &key, const QString &text, bool fullName)
{
    if (fullName)
        return key;
    QString shortened = key;
    return shortened.remove(text, Qt::CaseSensitive);
}

QString lastPart(const QString &key, bool fullName)
{
    if (fullName)
        return key;
    return key.split(QLatin1Char('_')).last();
}

QStringList flagNames(
    uint flags, std::initializer_list<uint> bits, const std::function<QString(uint)> &nameOf)
{
    QStringList names;
    for (uint bit : bits) {
        // Bit 0 is named only when no flag is set at all. For example, flags 0x20 with bits {0,
        // 0x20} gives just the name of 0x20.
        const bool included = bit == 0 ? flags == 0 : (flags & bit) == bit;
        if (included)
            names << nameOf(bit);
    }
    return names;
}

} // namespace EnumNames
} // namespace ESDK2
