#pragma once

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ESDK2 {

// Names for the numbers of the PC/SC model: reader card types, scopes, card
// states, reader-state bits, share modes, dispositions, results and protocols.
// The values are those of the Windows PC/SC interface; the pcsc-lite backend
// translates where pcsc-lite differs.
class WinsCard : public QObject
{
    Q_OBJECT

public:
    enum ECardTypes {
        CT_MCU = 0,
        CT_IIC_Auto = 1,
        CT_IIC_1K = 2,
        CT_IIC_2K = 3,
        CT_IIC_4K = 4,
        CT_IIC_8K = 5,
        CT_IIC_16K = 6,
        CT_IIC_32K = 7,
        CT_IIC_64K = 8,
        CT_IIC_128K = 9,
        CT_IIC_256K = 10,
        CT_IIC_512K = 11,
        CT_IIC_1024K = 12,
        CT_AT88SC153 = 13,
        CT_AT88SC1608 = 14,
        CT_SLE4418 = 15,
        CT_SLE4428 = 16,
        CT_SLE4432 = 17,
        CT_SLE4442 = 18,
        CT_SLE4406 = 19,
        CT_SLE4436 = 20,
        CT_SLE5536 = 21,
        CT_MCUT0 = 22,
        CT_MCUT1 = 23,
        CT_MCU_Auto = 24
    };
    Q_ENUM(ECardTypes)

    enum EScopes { SCARD_SCOPE_USER = 0, SCARD_SCOPE_TERMINAL = 1, SCARD_SCOPE_SYSTEM = 2 };
    Q_ENUM(EScopes)

    enum ESCardStatus {
        SCARD_UNKNOWN = 0,
        SCARD_ABSENT = 1,
        SCARD_PRESENT = 2,
        SCARD_SWALLOWED = 3,
        SCARD_POWERED = 4,
        SCARD_NEGOTIABLE = 5,
        SCARD_SPECIFIC = 6
    };
    Q_ENUM(ESCardStatus)

    enum ESCardGetStatusChange {
        SCARD_STATE_UNAWARE = 0,
        SCARD_STATE_IGNORE = 0x1,
        SCARD_STATE_CHANGED = 0x2,
        SCARD_STATE_UNKNOWN = 0x4,
        SCARD_STATE_UNAVAILABLE = 0x8,
        SCARD_STATE_EMPTY = 0x10,
        SCARD_STATE_PRESENT = 0x20,
        SCARD_STATE_ATRMATCH = 0x40,
        SCARD_STATE_EXCLUSIVE = 0x80,
        SCARD_STATE_INUSE = 0x100,
        SCARD_STATE_MUTE = 0x200,
        SCARD_STATE_UNPOWERED = 0x400
    };
    Q_ENUM(ESCardGetStatusChange)

    enum EShareMode { SCARD_SHARE_EXCLUSIVE = 1, SCARD_SHARE_SHARED = 2, SCARD_SHARE_DIRECT = 3 };
    Q_ENUM(EShareMode)

    enum EDisposition {
        SCARD_LEAVE_CARD = 0,
        SCARD_RESET_CARD = 1,
        SCARD_UNPOWER_CARD = 2,
        SCARD_EJECT_CARD = 3
    };
    Q_ENUM(EDisposition)

    enum EErrorCode : quint32 {
        SCARD_S_SUCCESS = 0,
        SCARD_F_INTERNAL_ERROR = 0x80100001,
        SCARD_E_CANCELLED,
        SCARD_E_INVALID_HANDLE,
        SCARD_E_INVALID_PARAMETER,
        SCARD_E_INVALID_TARGET,
        SCARD_E_NO_MEMORY,
        SCARD_F_WAITED_TOO_LONG,
        SCARD_E_INSUFFICIENT_BUFFER,
        SCARD_E_UNKNOWN_READER,
        SCARD_E_TIMEOUT,
        SCARD_E_SHARING_VIOLATION,
        SCARD_E_NO_SMARTCARD,
        SCARD_E_UNKNOWN_CARD,
        SCARD_E_CANT_DISPOSE,
        SCARD_E_PROTO_MISMATCH,
        SCARD_E_NOT_READY,
        SCARD_E_INVALID_VALUE,
        SCARD_E_SYSTEM_CANCELLED,
        SCARD_F_COMM_ERROR,
        SCARD_F_UNKNOWN_ERROR,
        SCARD_E_INVALID_ATR,
        SCARD_E_NOT_TRANSACTED,
        SCARD_E_READER_UNAVAILABLE,
        SCARD_P_SHUTDOWN,
        SCARD_E_PCI_TOO_SMALL,
        SCARD_E_READER_UNSUPPORTED,
        SCARD_E_DUPLICATE_READER,
        SCARD_E_CARD_UNSUPPORTED,
        SCARD_E_NO_SERVICE,
        SCARD_E_SERVICE_STOPPED,
        SCARD_W_UNSUPPORTED_CARD = 0x80100065,
        SCARD_W_UNRESPONSIVE_CARD,
        SCARD_W_UNPOWERED_CARD,
        SCARD_W_RESET_CARD,
        SCARD_W_REMOVED_CARD
    };
    Q_ENUM(EErrorCode)

    enum EProtocol : quint32 {
        SCARD_PROTOCOL_UNDEFINED = 0,
        SCARD_PROTOCOL_T0 = 0x1,
        SCARD_PROTOCOL_T1 = 0x2,
        SCARD_PROTOCOL_RAW = 0x10000,
        SCARD_PROTOCOL_DEFAULT = 0x80000000
    };
    Q_ENUM(EProtocol)
    Q_DECLARE_FLAGS(EProtocols, EProtocol)

    static WinsCard *instance();
    QString enumKey(const QString &enumName, int value) const;

    static QString cardTypeName(uint value, bool fullName = false);
    static QString dispositionName(uint value, bool fullName = false);
    static QString errorCodeName(uint value, bool fullName = false);
    static QString shareModeName(uint value, bool fullName = false);
    static QString scopeName(uint value, bool fullName = false);
    static QString protocolName(uint value, bool fullName = false);
    static QString statusChangeName(uint value, bool fullName = false);
    static QString cardStatusName(uint value, bool fullName = false);

    static QStringList statusChangeNames(uint flags, bool fullName = false);
    static QStringList protocolNames(uint flags, bool fullName = false);

private:
    explicit WinsCard(QObject *parent = nullptr);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WinsCard::EProtocols)

} // namespace ESDK2
