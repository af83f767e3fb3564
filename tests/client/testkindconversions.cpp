/*
 * Table-driven checks of the conversions between server identifiers or words and the client's
 * PointType, SignatureType and PointSerialType kinds. Each _data function lists inputs with the
 * expected result, and the test function with the same name converts each input and compares. The
 * tables include edge inputs such as zero, negative numbers, the int limits, empty strings, words
 * with capitals and blanks, and words the client does not know, each of which must map to the
 * kind's unknown or empty value.
 */
#include "client/pointserialtype.h"
#include "client/pointtype.h"
#include "client/signaturetype.h"

#include <QtTest>

#include <limits>

class TestKindConversions : public QObject
{
    Q_OBJECT

private slots:
    void pointTypeFromServerId_data();
    void pointTypeFromServerId();
    void pointTypeToServerId_data();
    void pointTypeToServerId();
    void knownPointKindsSurviveTheRoundTrip();
    void signatureTypeFromServerWord_data();
    void signatureTypeFromServerWord();
    void signatureTypeToServerWord_data();
    void signatureTypeToServerWord();
    void pointSerialTypeFromServerWord_data();
    void pointSerialTypeFromServerWord();
};

// The first two ids swap: server id 1 gives kind 2, and server id 2 gives kind 1, which these rows
// call unknown; ids 3 through 18 map to themselves.
void TestKindConversions::pointTypeFromServerId_data()
{
    QTest::addColumn<int>("serverId");
    // Kinds are stored as ints so that a row can hold values no enumerator names.
    QTest::addColumn<int>("type");

    QTest::newRow("server 1 is kind 2") << 1 << 2;
    QTest::newRow("server 2 is unknown") << 2 << 1;
    QTest::newRow("3 stays") << 3 << 3;
    QTest::newRow("12 stays") << 12 << 12;
    QTest::newRow("18 stays") << 18 << 18;
    QTest::newRow("0 is unknown") << 0 << 1;
    QTest::newRow("19 is unknown") << 19 << 1;
    QTest::newRow("-1 is unknown") << -1 << 1;
    // Both int limits must also give kind 1, like every other id outside 1 to 18.
    QTest::newRow("largest int is unknown") << std::numeric_limits<int>::max() << 1;
    QTest::newRow("smallest int is unknown") << std::numeric_limits<int>::min() << 1;
}

void TestKindConversions::pointTypeFromServerId()
{
    QFETCH(int, serverId);
    QFETCH(int, type);

    QCOMPARE(static_cast<int>(PointType::fromServerId(serverId)), type);
}

void TestKindConversions::pointTypeToServerId_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("serverId");

    QTest::newRow("kind 2 is server 1") << 2 << 1;
    // The unknown kind 1 and any value outside 2 to 18 give -1, meaning no server id.
    QTest::newRow("unknown has no server id") << 1 << -1;
    QTest::newRow("3 stays") << 3 << 3;
    QTest::newRow("18 stays") << 18 << 18;
    QTest::newRow("no kind") << 0 << -1;
    QTest::newRow("beyond the kinds") << 19 << -1;
    QTest::newRow("negative") << -7 << -1;
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << -1;
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << -1;
}

void TestKindConversions::pointTypeToServerId()
{
    QFETCH(int, type);
    QFETCH(int, serverId);

    // The cast lets ints that name no kind, such as -7 or the smallest int, reach toServerId.
    QCOMPARE(PointType::toServerId(static_cast<PointType::Type>(type)), serverId);
}

void TestKindConversions::knownPointKindsSurviveTheRoundTrip()
{
    // Every kind from FenClient to VirtualClientV2 must come back unchanged after toServerId and
    // then fromServerId; for example kind 2 goes to server id 1 and back to 2.
    for (int kind = PointType::FenClient; kind <= PointType::VirtualClientV2; ++kind) {
        const auto type = static_cast<PointType::Type>(kind);
        QCOMPARE(PointType::fromServerId(PointType::toServerId(type)), type);
    }
}

void TestKindConversions::signatureTypeFromServerWord_data()
{
    QTest::addColumn<QString>("word");
    // Storing the enum itself in a column requires SignatureType::Type to be declared as a Qt meta
    // type.
    QTest::addColumn<SignatureType::Type>("type");

    QTest::newRow("capi") << "capi" << SignatureType::Capi;
    // These rows show the word is trimmed and compared without regard to case: " CAPI  " gives
    // Capi, "Rsa_Sha512" gives RsaSha512 and "pwd" with a newline gives Pwd.
    QTest::newRow("capitals and blanks") << " CAPI  " << SignatureType::Capi;
    QTest::newRow("rsa_sha512") << "Rsa_Sha512" << SignatureType::RsaSha512;
    QTest::newRow("md5") << "md5" << SignatureType::Md5;
    QTest::newRow("sha512") << "sha512" << SignatureType::Sha512;
    QTest::newRow("pwd") << "pwd\n" << SignatureType::Pwd;
    QTest::newRow("empty") << "" << SignatureType::Unknow;
    QTest::newRow("unknown word") << "gost" << SignatureType::Unknow;
    // None is a kind of its own, but the word "none" is not accepted from the server and gives
    // Unknow like any other unknown word.
    QTest::newRow("none is not a server word") << "none" << SignatureType::Unknow;
}

void TestKindConversions::signatureTypeFromServerWord()
{
    QFETCH(QString, word);
    QFETCH(SignatureType::Type, type);

    QCOMPARE(SignatureType::fromServerWord(word), type);
}

void TestKindConversions::signatureTypeToServerWord_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");

    QTest::newRow("capi") << int(SignatureType::Capi) << "capi";
    QTest::newRow("rsa_sha512") << int(SignatureType::RsaSha512) << "rsa_sha512";
    QTest::newRow("md5") << int(SignatureType::Md5) << "md5";
    QTest::newRow("sha512") << int(SignatureType::Sha512) << "sha512";
    QTest::newRow("pwd") << int(SignatureType::Pwd) << "pwd";
    // None, Unknow and ints that name no kind all give an empty word.
    QTest::newRow("none") << int(SignatureType::None) << "";
    QTest::newRow("unknown") << int(SignatureType::Unknow) << "";
    QTest::newRow("beyond the kinds") << 42 << "";
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << "";
}

void TestKindConversions::signatureTypeToServerWord()
{
    QFETCH(int, type);
    QFETCH(QString, word);

    QCOMPARE(SignatureType::toServerWord(static_cast<SignatureType::Type>(type)), word);
}

void TestKindConversions::pointSerialTypeFromServerWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<PointSerialType>("serial");

    QTest::newRow("set") << "set" << PointSerialType::Set;
    // Trimming and case folding apply here too, while "settled" gives Other although it starts
    // with "set", so the whole word must match.
    QTest::newRow("set, capitals and blanks") << "  SeT " << PointSerialType::Set;
    QTest::newRow("unset") << "UNSET" << PointSerialType::Unset;
    QTest::newRow("ignored") << "ignored" << PointSerialType::Ignored;
    QTest::newRow("empty") << "" << PointSerialType::Other;
    QTest::newRow("other word") << "settled" << PointSerialType::Other;
}

void TestKindConversions::pointSerialTypeFromServerWord()
{
    QFETCH(QString, word);
    QFETCH(PointSerialType, serial);

    // The global-scope qualifier is needed because this class has a slot with the same name, which
    // unqualified lookup inside the member function would find first.
    QCOMPARE(::pointSerialTypeFromServerWord(word), serial);
}

QTEST_GUILESS_MAIN(TestKindConversions)

#include "testkindconversions.moc"
