/*
 * Tests StageValue<T>, which holds a stored value and a possible pending edit: setNewValue makes
 * an edit that isChanged reports, newValue and changedValue give the edit or else the stored
 * value, commit turns the edit into the stored value, and setValue replaces the stored value and
 * leaves no edit behind. One lifecycle helper runs over eight value types picked by a data column.
 * Further slots cover a field filled with setValue, emptying a StageUser's password and key after
 * processing, and commit with no edit.
 */
#include "platform/data/stagevalue.h"

#include "platform/data/stageuser.h"

#include "client/addressrecord.h"
#include "client/pointserialtype.h"
#include "client/pointtype.h"
#include "client/signaturetype.h"

#include <QtTest>

namespace {

// Result of a lifecycle run: ok, or the first expectation that failed, which QVERIFY2 prints.
struct Check
{
    bool ok;
    QString what;
};

// Walks one field through its life: untouched, edited, committed, and an
// edit back to the stored value, which is no change.
template<typename T> Check editAndCommit(const T &stored, const T &edited)
{
    StageValue<T> field(stored);
    // Comparisons are written as !(a == b), so each T only needs operator==.
    if (field.isChanged() || !(field.newValue() == stored) || !(field.changedValue() == stored))
        return { false, "an untouched field gives its stored value and is not changed" };

    field.setNewValue(edited);
    if (!field.isChanged() || !(field.value() == stored))
        return { false, "an edit is a change and keeps the stored value" };
    if (!(field.newValue() == edited) || !(field.changedValue() == edited))
        return { false, "an edit is what newValue and changedValue give" };

    // Copied before commit so the check below compares against the edit itself.
    const T committed = field.newValue();
    field.commit();
    if (field.isChanged() || !(field.value() == committed) || !(field.newValue() == committed))
        return { false, "commit makes the edit the stored value" };

    // Setting the edit back to the stored value must count as no change.
    field.setNewValue(committed);
    if (field.isChanged())
        return { false, "an edit equal to the stored value is no change" };
    return { true, QString() };
}

Check editAndCommit(const QString &kind)
{
    // Maps a row's kind to a stored and an edited value of one type; any kind not named above,
    // which among the rows is only signature kind, reaches the last pair.
    if (kind == "int")
        return editAndCommit(17, 18);
    if (kind == "bool")
        return editAndCommit(false, true);
    if (kind == "text")
        return editAndCommit(QStringLiteral("Kiosk"), QStringLiteral("Kiosk 2"));
    if (kind == "key bytes")
        return editAndCommit(QByteArray(), QByteArray("\x06\x02\x00\x00", 4));
    if (kind == "address")
        return editAndCommit(AddressRecord { "1", "R", "L", "S", "H", "2" },
            AddressRecord { "1", "R", "L", "S", "H", "3" });
    if (kind == "device link")
        return editAndCommit(PointSerialType::Set, PointSerialType::Unset);
    if (kind == "point kind")
        return editAndCommit(PointType::Gate, PointType::Pos);
    return editAndCommit(SignatureType::Capi, SignatureType::RsaSha512);
}

} // namespace

class TestStageValue : public QObject
{
    Q_OBJECT

private slots:
    void editAndCommit_data();
    void editAndCommit();
    void untouchedFieldFollowsItsStoredValue();
    void clearingAfterProcessingLeavesNothingToSend_data();
    void clearingAfterProcessingLeavesNothingToSend();
    void commitWithoutEditKeepsTheValue();
};

void TestStageValue::editAndCommit_data()
{
    QTest::addColumn<QString>("kind");

    for (const char *kind : { "int", "bool", "text", "key bytes", "address", "device link",
             "point kind", "signature kind" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestStageValue::editAndCommit()
{
    QFETCH(QString, kind);

    // The leading :: calls the helper in the anonymous namespace, not this slot of the same name.
    const Check check = ::editAndCommit(kind);
    QVERIFY2(check.ok, qPrintable(check.what));
}

void TestStageValue::untouchedFieldFollowsItsStoredValue()
{
    // What a created user looks like once the server's answer is stored.
    StageValue<QString> login;
    // With no setNewValue, the stored value alone decides what newValue and changedValue give.
    login.setValue(QStringLiteral("op1"));

    QCOMPARE(login.newValue(), QStringLiteral("op1"));
    QCOMPARE(login.changedValue(), QStringLiteral("op1"));
    QVERIFY(!login.isChanged());
}

void TestStageValue::clearingAfterProcessingLeavesNothingToSend_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("accepted");

    // New users get their secrets through setValue, updates through setNewValue; only accepted
    // rows commit them.
    QTest::newRow("new user") << true << true;
    QTest::newRow("update accepted") << false << true;
    QTest::newRow("update refused") << false << false;
}

// Once a user has been processed, the program empties its password and key
// with setValue, whatever the server answered; neither may still be there to
// be read or sent again by a later update of the same user.
void TestStageValue::clearingAfterProcessingLeavesNothingToSend()
{
    QFETCH(bool, isNew);
    QFETCH(bool, accepted);

    StageUser user;
    const QString password = QStringLiteral("Secret-5");
    const QByteArray key("\x06\x02\x00\x00RSA1", 8);
    if (isNew) {
        user.password()->setValue(password);
        user.publicKey()->setValue(key);
    } else {
        user.password()->setNewValue(password);
        user.publicKey()->setNewValue(key);
    }
    if (accepted) {
        user.password()->commit();
        user.publicKey()->commit();
    }

    // setValue with empty values must also drop the edit a refused update leaves pending.
    user.password()->setValue(QString());
    user.publicKey()->setValue(QByteArray());

    QVERIFY(!user.password()->isChanged());
    QVERIFY(user.password()->newValue().isEmpty());
    QVERIFY(user.password()->changedValue().isEmpty());
    QVERIFY(!user.publicKey()->isChanged());
    QVERIFY(user.publicKey()->newValue().isEmpty());
    QVERIFY(user.publicKey()->changedValue().isEmpty());
}

void TestStageValue::commitWithoutEditKeepsTheValue()
{
    StageValue<QByteArray> key(QByteArray("key"));
    // commit with no pending edit must leave the stored value as it was.
    key.commit();

    QCOMPARE(key.value(), QByteArray("key"));
    QVERIFY(!key.isChanged());
}

QTEST_GUILESS_MAIN(TestStageValue)

#include "teststagevalue.moc"
