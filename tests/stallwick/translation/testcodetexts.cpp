// The texts of the code against the keys of the Russian translation: lupdate
// reads every translatable text of the program and its libraries into a copy
// of the translation, where a text without a key (also one a byte off its
// key) turns up as a new unfinished message and a key that no code reaches
// as a vanished one.

#include "tsfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestCodeTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCodeTextHasKey();
    void everyCodeTextRead();
    void onlyUnreachableKeysUnused();

private:
    QTemporaryDir dir;
    TsFile updated;
    QString lupdateOutput;
};

void TestCodeTexts::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("ru.ts"));
    QVERIFY(QFile::copy(QStringLiteral(RU_TS_PATH), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));

    const ToolRun lupdate = runTool(QStringLiteral(LUPDATE_PATH),
        { QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
            QStringLiteral("."), QStringLiteral("client"), QStringLiteral("panelry"),
            QStringLiteral("platform"), QStringLiteral("stallwick"), QStringLiteral("-ts"), copy },
        QStringLiteral(SOURCE_ROOT));
    QVERIFY2(lupdate.succeeded, qPrintable(lupdate.output));
    lupdateOutput = lupdate.output;

    updated = readTsFile(copy);
    QVERIFY2(updated.error.isEmpty(), qPrintable(updated.error));
}

void TestCodeTexts::everyCodeTextHasKey()
{
    QStringList withoutKey;
    for (const TsMessage &message : qAsConst(updated.messages)) {
        if (message.type == QLatin1String("unfinished"))
            withoutKey << message.key();
    }
    QVERIFY2(withoutKey.isEmpty(), qPrintable(withoutKey.join(QLatin1Char('\n'))));
}

// lupdate warns, by file and line, about a text it cannot read (tr() with a
// variable) or whose context it cannot be sure of (a class without Q_OBJECT
// calling tr(), which at run time looks its text up in the base class).
void TestCodeTexts::everyCodeTextRead()
{
    const QRegularExpression warning(
        QStringLiteral("^\\S+:\\d+: .*$"), QRegularExpression::MultilineOption);
    QStringList warnings;
    auto it = warning.globalMatch(lupdateOutput);
    while (it.hasNext())
        warnings << it.next().captured();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Keys that no code reaches and that stay in the file: texts of the sign-in
// windows that are not shown, the key row's validator whose messages are
// given in "QObject", and the code caption that is built as text, blank and
// phone number.
void TestCodeTexts::onlyUnreachableKeysUnused()
{
    QStringList unused;
    for (const TsMessage &message : qAsConst(updated.messages)) {
        if (message.type == QLatin1String("vanished") || message.type == QLatin1String("obsolete"))
            unused << message.key();
    }
    unused.sort();
    const QStringList unreachable {
        QStringLiteral("NewLoginWindow: Create new operator keys"),
        QStringLiteral("NewLoginWindow: Path to operator key"),
        QStringLiteral("VerificationCodeWindow: Enter the one-time password sent to phone %1"),
        QStringLiteral("VerificationTypeFieldAdditionView: New key"),
        QStringLiteral("VerificationTypeFieldValidator: Key not found"),
        QStringLiteral("VerificationTypeFieldValidator: Key not selected"),
    };
    QCOMPARE(unused, unreachable);
}

QTEST_GUILESS_MAIN(TestCodeTexts)
#include "testcodetexts.moc"
