/*
 * Checks Reply's constructors and its copying. A default Reply and Reply(false) both fail with no
 * text, Reply(true) succeeds, and Reply(false, text) keeps the text. A copy keeps its own success
 * flag and text after the original is changed.
 */
#include "client/reply.h"

#include <QtTest>

class TestReply : public QObject
{
    Q_OBJECT

private slots:
    void constructors_data();
    void constructors();
    void copiesKeepTheirOwnValues();
};

void TestReply::constructors_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("isOk");
    QTest::addColumn<QString>("textError");

    QTest::newRow("default") << Reply() << false << QString();
    QTest::newRow("success") << Reply(true) << true << QString();
    QTest::newRow("failure flag only") << Reply(false) << false << QString();
    QTest::newRow("failure with text") << Reply(false, "Network error") << false << "Network error";
}

void TestReply::constructors()
{
    QFETCH(Reply, reply);
    QFETCH(bool, isOk);
    QFETCH(QString, textError);

    QCOMPARE(reply.isOk(), isOk);
    QCOMPARE(reply.textError(), textError);
}

void TestReply::copiesKeepTheirOwnValues()
{
    Reply original(false, "Session expired");
    const Reply copy = original;
    original.setIsOk(true);
    original.setTextError(QString());

    QCOMPARE(copy.isOk(), false);
    QCOMPARE(copy.textError(), QStringLiteral("Session expired"));
    QCOMPARE(original.isOk(), true);
    QVERIFY(original.textError().isEmpty());
}

QTEST_GUILESS_MAIN(TestReply)

#include "testreply.moc"
