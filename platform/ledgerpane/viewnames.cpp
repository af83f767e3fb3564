#include "platform/ledgerpane/viewnames.h"

#include <QCoreApplication>
#include <QStringList>

namespace ViewNames {

const char *const NoPointTypes = QT_TRANSLATE_NOOP("PointListView", "No available point types");
const char *const NoSignatureTypes
    = QT_TRANSLATE_NOOP("PointListView", "No signature types available for this point type");
const char *const PointCreateError = QT_TRANSLATE_NOOP("PointListView", "Point create error");
const char *const PointEditError = QT_TRANSLATE_NOOP("PointListView", "Point edit error");
const char *const UserCreateError = QT_TRANSLATE_NOOP("PointListView", "User create error");
const char *const UserEditError = QT_TRANSLATE_NOOP("PointListView", "User edit error");
const char *const UserNotSent = QT_TRANSLATE_NOOP(
    "PointListView", "The user was not sent: its key files could not be written");
const char *const MaxUsers
    = QT_TRANSLATE_NOOP("PointListView", "The max number of users for this point type is equal to");
const char *const PointTypeNotSupported
    = QT_TRANSLATE_NOOP("PointListView", "This point type is not supported");

namespace {

QString objectText(const char *source)
{
    return source ? QCoreApplication::translate("QObject", source) : QString();
}

const char *signatureSource(SignatureType::Type type)
{
    switch (type) {
    case SignatureType::Capi:
        return QT_TRANSLATE_NOOP("QObject", "RSA keys with MD5");
    case SignatureType::RsaSha512:
        return QT_TRANSLATE_NOOP("QObject", "RSA keys with SHA-512");
    case SignatureType::Md5:
        return QT_TRANSLATE_NOOP("QObject", "MD5 with passphrase");
    case SignatureType::Sha512:
        return QT_TRANSLATE_NOOP("QObject", "SHA-512 with Passphrase");
    case SignatureType::Pwd:
        return QT_TRANSLATE_NOOP("QObject", "Login and password");
    default:
        return nullptr;
    }
}

const char *serialSource(PointSerialType type)
{
    switch (type) {
    case PointSerialType::Set:
        return QT_TRANSLATE_NOOP("QObject", "Set");
    case PointSerialType::Unset:
        return QT_TRANSLATE_NOOP("QObject", "Unset");
    case PointSerialType::Ignored:
        return QT_TRANSLATE_NOOP("QObject", "Ignored");
    default:
        return QT_TRANSLATE_NOOP("QObject", "Not set");
    }
}

} // namespace

QString listText(const char *source)
{
    return QCoreApplication::translate("PointListView", source);
}

QString pointTypeName(PointType::Type type)
{
    // 0 is no kind at all: nothing to show.
    return type == 0 ? QString() : objectText(PointType::nameOf(type));
}

QString signatureTypeName(SignatureType::Type type)
{
    return objectText(signatureSource(type));
}

QString serialTypeName(PointSerialType type)
{
    return objectText(serialSource(type));
}

bool isKeyKind(SignatureType::Type type)
{
    return type == SignatureType::Capi || type == SignatureType::RsaSha512;
}

bool isPassphraseKind(SignatureType::Type type)
{
    return type == SignatureType::Md5 || type == SignatureType::Sha512;
}

QString addressText(const AddressRecord &address)
{
    QStringList parts;
    if (address.region != address.locality)
        parts << address.region;
    parts << address.locality << address.street << address.house;
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

} // namespace ViewNames
