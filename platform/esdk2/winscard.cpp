#include "platform/esdk2/winscard.h"

#include "platform/esdk2/enumnames.h"

namespace ESDK2 {

namespace {

QString key(const char *enumName, uint value)
{
    return WinsCard::instance()->enumKey(QString::fromLatin1(enumName), int(value));
}

} // namespace

WinsCard::WinsCard(QObject *parent) : QObject(parent) { }

WinsCard *WinsCard::instance()
{
    static WinsCard object;
    return &object;
}

QString WinsCard::enumKey(const QString &enumName, int value) const
{
    return EnumNames::key(staticMetaObject, enumName, value);
}

QString WinsCard::cardTypeName(uint value, bool fullName)
{
    return EnumNames::withoutText(key("ECardTypes", value), QStringLiteral("CT_"), fullName);
}

QString WinsCard::dispositionName(uint value, bool fullName)
{
    return EnumNames::withoutText(key("EDisposition", value), QStringLiteral("SCARD_"), fullName);
}

QString WinsCard::errorCodeName(uint value, bool fullName)
{
    return EnumNames::withoutText(key("EErrorCode", value), QStringLiteral("SCARD_"), fullName);
}

QString WinsCard::shareModeName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EShareMode", value), fullName);
}

QString WinsCard::scopeName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EScopes", value), fullName);
}

QString WinsCard::protocolName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("EProtocol", value), fullName);
}

QString WinsCard::statusChangeName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("ESCardGetStatusChange", value), fullName);
}

QString WinsCard::cardStatusName(uint value, bool fullName)
{
    return EnumNames::lastPart(key("ESCardStatus", value), fullName);
}

QStringList WinsCard::statusChangeNames(uint flags, bool fullName)
{
    return EnumNames::flagNames(flags,
        { 0, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400 },
        [fullName](uint bit) { return statusChangeName(bit, fullName); });
}

QStringList WinsCard::protocolNames(uint flags, bool fullName)
{
    return EnumNames::flagNames(flags, { 0, 0x1, 0x2, 0x10000, 0x80000000 },
        [fullName](uint bit) { return protocolName(bit, fullName); });
}

} // namespace ESDK2
