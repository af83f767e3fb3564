/*
 * Declares the ACOS3 enumerations and the static name lookups over them. Each enumeration is
 * registered with Q_ENUM so that enumKey can find it by its name as a string, which the lookups in
 * modacos.cpp do through the one instance(). The shortened names are cut from these keys, so
 * renaming a key changes the text that the lookups return.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ESDK2 {

// Names for the numbers of the ACOS3 card model: card types, internal files,
// option registers, security files, code numbers and access conditions.
class ModACOS : public QObject
{
    Q_OBJECT

public:
    // Card models; typeName gives their key names, and any value not listed here gives an empty
    // name.
    enum EType {
        ACOS_TYPE_NONE = 0,
        ACOS_TYPE_12 = 1,
        ACOS_TYPE_3_8K = 308,
        ACOS_TYPE_3_16K = 316,
        ACOS_TYPE_3_24K = 324,
        ACOS_TYPE_3_32K = 332,
        ACOS_TYPE_3_64K = 364,
        ACOS_TYPE_3_72K = 372,
        ACOS_TYPE_3_256K = 3256
    };
    // Registers EType with the meta-object; without this, typeName finds no enumerator and returns
    // an empty string.
    Q_ENUM(EType)

    enum EFID {
        ACOS_FID_MCUID = 0xFF00,
        ACOS_FID_MANUFACTURER = 0xFF01,
        ACOS_FID_PERSONALIZATION = 0xFF02,
        ACOS_FID_SECURITY = 0xFF03,
        ACOS_FID_USER_FILE_MANAGEMENT = 0xFF04,
        ACOS_FID_ACCOUNT = 0xFF05,
        ACOS_FID_ACCOUNT_SECURITY = 0xFF06,
        ACOS_FID_ATR = 0xFF07
    };
    Q_ENUM(EFID)

    enum ESpeed {
        ACOS_SPEED_9600 = 9600,
        ACOS_SPEED_13950 = 13950,
        ACOS_SPEED_27900 = 27900,
        ACOS_SPEED_55800 = 55800,
        ACOS_SPEED_111600 = 111600,
        ACOS_SPEED_223200 = 223200,
        // The largest value an int can hold, so this key stays within the int that enumKey takes.
        ACOS_SPEED_MAX = 0x7FFFFFFF
    };
    Q_ENUM(ESpeed)

    enum EStage {
        ACOS_STAGE_MANUFACTURING = 0,
        ACOS_STAGE_PERSONALIZATION = 1,
        ACOS_STAGE_USER = 2
    };
    Q_ENUM(EStage)

    enum EManufacturerOption {
        // Bits that manufacturerOptionNames reads; none of them is 0, so flags 0 gives an empty
        // list.
        ACOS_MANOPT_BLOW_FUSE = 0x80,
        ACOS_MANOPT_INQ_ACC_MAC = 0x40,
        ACOS_MANOPT_RECORD_NUMBERING = 0x20
    };
    Q_ENUM(EManufacturerOption)

    enum EPersonOptRegFlag {
        ACOS_PERSOPT_ACCOUNT = 0x01,
        ACOS_PERSOPT_3DES = 0x02,
        ACOS_PERSOPT_PIN_ALT = 0x04,
        ACOS_PERSOPT_DEB_MAC = 0x08,
        ACOS_PERSOPT_DEB_PIN = 0x10,
        ACOS_PERSOPT_REV_DEB = 0x20,
        ACOS_PERSOPT_TRNS_AUT = 0x40,
        ACOS_PERSOPT_INQ_AUT = 0x80
    };
    Q_ENUM(EPersonOptRegFlag)

    enum ESecureOptRegFlag {
        ACOS_SECOPT_AC1_DES = 0x02,
        ACOS_SECOPT_AC2_DES = 0x04,
        ACOS_SECOPT_AC3_DES = 0x08,
        ACOS_SECOPT_AC4_DES = 0x10,
        ACOS_SECOPT_AC5_DES = 0x20,
        ACOS_SECOPT_PIN_DES = 0x40,
        ACOS_SECOPT_IC_DES = 0x80
    };
    Q_ENUM(ESecureOptRegFlag)

    enum ESecurityFile {
        ACOS_SFN_IC = 0,
        ACOS_SFN_PIN = 1,
        ACOS_SFN_CARD = 2,
        // Values are not in key order; lookups go by value, so the order written here has no
        // effect on them.
        ACOS_SFN_CARD2 = 12,
        ACOS_SFN_TERM = 3,
        ACOS_SFN_TERM2 = 13,
        ACOS_SFN_RND = 4,
        ACOS_SFN_AC1 = 5,
        ACOS_SFN_AC2 = 6,
        ACOS_SFN_AC3 = 7,
        ACOS_SFN_AC4 = 8,
        ACOS_SFN_AC5 = 9
    };
    Q_ENUM(ESecurityFile)

    enum EAccountSecurityFile {
        ACOS_ASFN_DEBIT = 0,
        ACOS_ASFN_CREDIT = 1,
        ACOS_ASFN_INQUIRE = 2,
        ACOS_ASFN_REVOKE = 3
    };
    Q_ENUM(EAccountSecurityFile)

    enum ECode {
        ACOS_CODE_AC1 = 1,
        ACOS_CODE_AC2 = 2,
        ACOS_CODE_AC3 = 3,
        ACOS_CODE_AC4 = 4,
        ACOS_CODE_AC5 = 5,
        ACOS_CODE_PIN = 6,
        ACOS_CODE_IC = 7
    };
    Q_ENUM(ECode)

    enum EAccessCondition {
        // Bits as accessConditionNames reads them. ALWAYS is the value 0, not a bit, and NEVER
        // overrides all the others.
        ACOS_AC_IC = 0x80,
        ACOS_AC_PIN = 0x40,
        ACOS_AC_AC5 = 0x20,
        ACOS_AC_AC4 = 0x10,
        ACOS_AC_AC3 = 0x08,
        ACOS_AC_AC2 = 0x04,
        ACOS_AC_AC1 = 0x02,
        ACOS_AC_NEVER = 0x01,
        ACOS_AC_ALWAYS = 0
    };
    Q_ENUM(EAccessCondition)

    enum ETransactionType {
        ACOS_TRANSTYPE_DEBIT = 1,
        ACOS_TRANSTYPE_REVOKE_DEBIT = 2,
        ACOS_TRANSTYPE_CREDIT = 3
    };
    Q_ENUM(ETransactionType)

    enum EFileOption {
        // The bits that fileOptionNames checks, in this order.
        ACOS_FA_BINARY = 0x80,
        ACOS_FA_READ_SECURE = 0x40,
        ACOS_FA_WRITE_SECURE = 0x20
    };
    Q_ENUM(EFileOption)

    static ModACOS *instance();
    // Returns the key of value in the enumeration called enumName, or an empty string when either
    // one is unknown.
    QString enumKey(const QString &enumName, int value) const;

    // fullName true gives the whole key. False gives the shortened form, and an empty string for
    // any value without a key.
    static QString typeName(uint value, bool fullName = false);
    static QString fidName(uint value, bool fullName = false);
    static QString manufacturerOptionName(uint value, bool fullName = false);
    static QString personOptionName(uint value, bool fullName = false);
    static QString secureOptionName(uint value, bool fullName = false);
    static QString securityFileName(uint value, bool fullName = false);
    static QString fileOptionName(uint value, bool fullName = false);
    static QString transactionTypeName(uint value, bool fullName = false);
    static QString accessConditionName(uint value, bool fullName = false);
    static QString accountSecurityFileName(uint value, bool fullName = false);
    static QString codeName(uint value, bool fullName = false);
    static QString speedName(uint value, bool fullName = false);
    static QString stageName(uint value, bool fullName = false);

    // Each gives one name per set flag bit, in the fixed order that the method lists in
    // modacos.cpp.
    static QStringList manufacturerOptionNames(uint flags, bool fullName = false);
    static QStringList personOptionNames(uint flags, bool fullName = false);
    static QStringList secureOptionNames(uint flags, bool fullName = false);
    static QStringList fileOptionNames(uint flags, bool fullName = false);
    static QStringList accessConditionNames(uint flags, bool fullName = false);

    // The issuer code that a blank card accepts from its maker.
    static QByteArray defaultIssuerCode();

private:
    // Private, so instance() holds the only object.
    explicit ModACOS(QObject *parent = nullptr);
};

} // namespace ESDK2
