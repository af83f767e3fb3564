/*
 * Table-driven checks of the name functions of ModACOS and WinsCard. Each name function takes a
 * value and a fullName flag and returns a short name, or the name with its prefix when fullName is
 * true; each list function turns a flag word into the names a row expects, in that row's order. A
 * row pairs a function pointer with its input and expected text, so one slot body serves every
 * function of the same shape. enumKey is checked directly for an unknown enum name and for a known
 * key.
 */
#include "platform/esdk2/modacos.h"
#include "platform/esdk2/winscard.h"

#include <QtTest>

using ESDK2::ModACOS;
using ESDK2::WinsCard;

using NameFunction = QString (*)(uint, bool);
using NamesFunction = QStringList (*)(uint, bool);
// Registering both pointer types lets them serve as QTest columns and be read back with QFETCH.
Q_DECLARE_METATYPE(NameFunction)
Q_DECLARE_METATYPE(NamesFunction)

class TestEnumNames : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void flagLists_data();
    void flagLists();
    void enumKeyOfUnknownEnum();
};

void TestEnumNames::names_data()
{
    QTest::addColumn<NameFunction>("function");
    QTest::addColumn<uint>("value");
    QTest::addColumn<bool>("fullName");
    QTest::addColumn<QString>("expected");

    // Keeps each row on one line and turns the expected text into a QString.
    auto row = [](const char *tag, NameFunction function, uint value, bool fullName,
                   const char *expected) {
        QTest::newRow(tag) << function << value << fullName << QString::fromLatin1(expected);
    };
    // Card type names keep their ACOS_ part even with fullName false.
    row("type keeps ACOS_", &ModACOS::typeName, ModACOS::ACOS_TYPE_3_8K, false, "ACOS_3_8K");
    row("type 256K", &ModACOS::typeName, ModACOS::ACOS_TYPE_3_256K, false, "ACOS_3_256K");
    row("fid", &ModACOS::fidName, 0xFF04, false, "USER_FILE_MANAGEMENT");
    row("person option", &ModACOS::personOptionName, 0x02, false, "3DES");
    row("secure option", &ModACOS::secureOptionName, 0x80, false, "IC_DES");
    row("security file CARD2", &ModACOS::securityFileName, 12, false, "CARD2");
    // A security file number with no name gives an empty string rather than a fallback text.
    row("security file without key", &ModACOS::securityFileName, 10, false, "");
    row("security file full", &ModACOS::securityFileName, 1, true, "ACOS_SFN_PIN");
    // Two different bits give the same name, so a name alone does not tell which bit was asked
    // for.
    row("read secure", &ModACOS::fileOptionName, 0x40, false, "SECURE");
    row("write secure", &ModACOS::fileOptionName, 0x20, false, "SECURE");
    row("debit", &ModACOS::transactionTypeName, 1, false, "DEBIT");
    // Values 1 and 2 both give DEBIT.
    row("revoke debit", &ModACOS::transactionTypeName, 2, false, "DEBIT");
    row("access always", &ModACOS::accessConditionName, 0, false, "ALWAYS");
    row("account revoke", &ModACOS::accountSecurityFileName, 3, false, "REVOKE");
    row("code IC", &ModACOS::codeName, 7, false, "IC");
    row("speed max", &ModACOS::speedName, 0x7FFFFFFF, false, "MAX");
    row("stage", &ModACOS::stageName, 2, false, "USER");
    row("card type", &WinsCard::cardTypeName, WinsCard::CT_MCU_Auto, false, "MCU_Auto");
    row("disposition", &WinsCard::dispositionName, 0, false, "LEAVE_CARD");
    row("error no smartcard", &WinsCard::errorCodeName, WinsCard::SCARD_E_NO_SMARTCARD, false,
        "E_NO_SMARTCARD");
    // Passed as a raw number rather than a WinsCard constant; the short name still keeps its W_
    // part.
    row("error removed card", &WinsCard::errorCodeName, 0x80100069, false, "W_REMOVED_CARD");
    // With fullName true the SCARD_ prefix is kept.
    row("error full", &WinsCard::errorCodeName, 0x8010001E, true, "SCARD_E_SERVICE_STOPPED");
    row("share mode", &WinsCard::shareModeName, 2, false, "SHARED");
    row("scope", &WinsCard::scopeName, 2, false, "SYSTEM");
    row("protocol default", &WinsCard::protocolName, 0x80000000, false, "DEFAULT");
    row("status change", &WinsCard::statusChangeName, 0x400, false, "UNPOWERED");
    row("card status", &WinsCard::cardStatusName, 6, false, "SPECIFIC");
}

void TestEnumNames::names()
{
    QFETCH(NameFunction, function);
    QFETCH(uint, value);
    QFETCH(bool, fullName);
    QFETCH(QString, expected);
    QCOMPARE(function(value, fullName), expected);
}

void TestEnumNames::flagLists_data()
{
    QTest::addColumn<NamesFunction>("function");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QStringList>("expected");

    // With the NEVER bit set among others, the list holds NEVER alone.
    QTest::newRow("never wins") << NamesFunction(&ModACOS::accessConditionNames) << 0x41u
                                << QStringList { "NEVER" };
    QTest::newRow("always") << NamesFunction(&ModACOS::accessConditionNames) << 0u
                            << QStringList { "ALWAYS" };
    QTest::newRow("first AC only") << NamesFunction(&ModACOS::accessConditionNames) << 0xC6u
                                   << QStringList { "IC", "PIN", "AC1" };
    QTest::newRow("manufacturer order")
        << NamesFunction(&ModACOS::manufacturerOptionNames) << 0xE0u
        << QStringList { "BLOW_FUSE", "RECORD_NUMBERING", "INQ_ACC_MAC" };
    QTest::newRow("person options") << NamesFunction(&ModACOS::personOptionNames) << 0x81u
                                    << QStringList { "ACCOUNT", "INQ_AUT" };
    // A zero flag word gives an empty list here, while access conditions and status changes name
    // their zero value.
    QTest::newRow("secure none") << NamesFunction(&ModACOS::secureOptionNames) << 0u
                                 << QStringList();
    QTest::newRow("file options") << NamesFunction(&ModACOS::fileOptionNames) << 0xA0u
                                  << QStringList { "BINARY", "SECURE" };
    QTest::newRow("unaware") << NamesFunction(&WinsCard::statusChangeNames) << 0u
                             << QStringList { "UNAWARE" };
    QTest::newRow("changed present") << NamesFunction(&WinsCard::statusChangeNames) << 0x22u
                                     << QStringList { "CHANGED", "PRESENT" };
    QTest::newRow("T0 T1") << NamesFunction(&WinsCard::protocolNames) << 3u
                           << QStringList { "T0", "T1" };
}

void TestEnumNames::flagLists()
{
    QFETCH(NamesFunction, function);
    QFETCH(uint, flags);
    QFETCH(QStringList, expected);
    // Every list row is checked with fullName false.
    QCOMPARE(function(flags, false), expected);
}

void TestEnumNames::enumKeyOfUnknownEnum()
{
    // An unknown enum name gives an empty string; a known one gives the full key with its SCARD_
    // prefix.
    QCOMPARE(ModACOS::instance()->enumKey(QStringLiteral("ENoSuchEnum"), 0), QString());
    QCOMPARE(WinsCard::instance()->enumKey(QStringLiteral("EShareMode"), 1),
        QStringLiteral("SCARD_SHARE_EXCLUSIVE"));
}

QTEST_GUILESS_MAIN(TestEnumNames)
#include "testenumnames.moc"
