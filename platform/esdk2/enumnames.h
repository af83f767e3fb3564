#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace ESDK2 {

// Key lookup and the two ways of shortening a key that the enumeration
// classes share.
namespace EnumNames {

QString key(const QMetaObject &meta, const QString &enumName, int value);
QString withoutText(const QString &key, const QString &text, bool fullName);
QString lastPart(const QString &key, bool fullName);
QStringList flagNames(
    uint flags, std::initializer_list<uint> bits, const std::function<QString(uint)> &nameOf);

} // namespace EnumNames
} // namespace ESDK2
