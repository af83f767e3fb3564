/*
 * Turns ACOS3 numbers into the key names of ModACOS's enumerations through Qt's meta-object data,
 * then shortens them. Some are shortened by cutting a fixed prefix, the rest by keeping what
 * follows the last underscore. A value with no key gives an empty name. The list methods walk a
 * fixed order of bits and return one name per set bit, so their output follows the bit list, not
 * the flags value.
 */
#include "platform/esdk2/modacos.h"

#include "platform/esdk2/enumnames.h"

namespace ESDK2 {

namespace {

// The enumeration names passed here must match the Q_ENUM types in modacos.h exactly, or every
// lookup comes back empty.
QString key(const char *enumName, uint value)
{
    return ModACOS::instance()->enumKey(QString::fromLatin1(enumName), int(value));
}

} // namespace

ModACOS::ModACOS(QObject *parent) : QObject(parent) { }

ModACOS *ModACOS::instance()
{
    // Made on first use; the private constructor leaves this as the only object.
    static ModACOS object;
    return &object;
}

QString ModACOS::enumKey(const QString &enumName, int value) const
{
    return EnumNames::key(staticMetaObject, enumName, value);
}

QString ModACOS::typeName(uint value, bool fullName)
{
    // Removes "TYPE_" wherever it occurs: 316 gives "ACOS_TYPE_3_16K", shortened to "ACOS_3_16K".
    return EnumNames::withoutText(key("EType", value), QStringLiteral("TYPE_"), fullName);
}

QString ModACOS::fidName(uint value, bool fullName)
{
    return EnumNames::withoutText(key("EFID", value), QStringLiteral("ACOS_FID_"), fullName);
}

QString ModACOS::manufacturerOptionName(uint value, bool fullName)
{
    return EnumNames::withoutText(
        key("EManufacturerOption", value), QStringLiteral("ACOS_MANOPT_"), fullName);
}

QString ModACOS::personOptionName(uint value, bool fullName)
{
    return EnumNames::withoutText(
        key("EPersonOptRegFlag", value), QStringLiteral("ACOS_PERSOPT_"), fullName);
}

QString ModACOS::secureOptionName(uint value, bool fullName)
{
    return EnumNames::withoutText(
        key("ESecureOptRegFlag", value), QStringLiteral("ACOS_SECOPT_"), fullName);
}

QString ModACOS::securityFileName(uint value, bool fullName)
{
    // Keeps the text after the last underscore: 12 gives "ACOS_SFN_CARD2", shortened to "CARD2".
    return EnumNames::lastPart(key("ESecurityFile", value), fullName);
}

QString ModACOS::fileOptionName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EFileOption", value), fullName);
}

QString ModACOS::transactionTypeName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("ETransactionType", value), fullName);
}

QString ModACOS::accessConditionName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EAccessCondition", value), fullName);
}

QString ModACOS::accountSecurityFileName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EAccountSecurityFile", value), fullName);
}

QString ModACOS::codeName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("ECode", value), fullName);
}

QString ModACOS::speedName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("ESpeed", value), fullName);
}

QString ModACOS::stageName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EStage", value), fullName);
}

QStringList ModACOS::manufacturerOptionNames(uint flags, bool fullName)
{
    // Example: flags 0xE0 gives "BLOW_FUSE", then "RECORD_NUMBERING", then "INQ_ACC_MAC",
    // following the order of this bit list.
    return EnumNames::flagNames(flags, { 0x80, 0x20, 0x40 },
        [fullName](uint bit) { return manufacturerOptionName(bit, fullName); });
}

QStringList ModACOS::personOptionNames(uint flags, bool fullName)
{
    return EnumNames::flagNames(flags, { 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80 },
        [fullName](uint bit) { return personOptionName(bit, fullName); });
}

QStringList ModACOS::secureOptionNames(uint flags, bool fullName)
{
    // Bit 0x01 has no key in ESecureOptRegFlag and is not looked at.
    return EnumNames::flagNames(flags, { 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80 },
        [fullName](uint bit) { return secureOptionName(bit, fullName); });
}

QStringList ModACOS::fileOptionNames(uint flags, bool fullName)
{
    return EnumNames::flagNames(flags, { 0x80, 0x40, 0x20 },
        [fullName](uint bit) { return fileOptionName(bit, fullName); });
}

QStringList ModACOS::accessConditionNames(uint flags, bool fullName)
{
    // NEVER outweighs every other bit: 0x41 gives just "NEVER".
    if (flags & ACOS_AC_NEVER)
        return { accessConditionName(ACOS_AC_NEVER, fullName) };
    // 0 is not a bit but the ALWAYS value, so it is named here, before the bit loops run.
    if (flags == 0)
        return { accessConditionName(ACOS_AC_ALWAYS, fullName) };
    QStringList names;
    for (uint bit : { 0x80u, 0x40u })
        if (flags & bit)
            names << accessConditionName(bit, fullName);
    // Only the lowest set bit from AC1 to AC5 is named. For example, 0x46 gives "PIN" and "AC1",
    // and 0x04 is dropped.
    for (uint bit : { 0x02u, 0x04u, 0x08u, 0x10u, 0x20u }) {
        if (flags & bit) {
            names << accessConditionName(bit, fullName);
            break;
        }
    }
    return names;
}

QByteArray ModACOS::defaultIssuerCode()
{
    return QByteArrayLiteral("ACOSTEST");
}

} // namespace ESDK2
