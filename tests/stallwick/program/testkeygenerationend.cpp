// The program ended while it generates a 4096-bit user key: by closing the
// main window, or by a session expiry followed by closing the sign-in window.
// Each run is a process of its own (this program started again with --run),
// because what breaks shows when the process ends: it must end with exit code
// 0, whatever the generation was doing.

#include "programdriver.h"
#include "programscript.h"

#include "restclienttestsupport.h"
#include "sessiontestsupport.h"

#include "panelry/abstractfieldview.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"

#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace ProgramDriver;

namespace {

const char runArgument[] = "--run";
const char keyPassword[] = "demo-oper1";
// The seed's point whose users sign with rsa_sha512: their keys have 4096 bits.
constexpr int RsaPoint = 2;
// Runs of each kind; the closes fall at different moments of the generation.
constexpr int Runs = 20;
constexpr int RunWait = 180000;

UserView *userForm()
{
    auto *form = mainWindow() ? mainWindow()->findChild<UserView *>() : nullptr;
    return form && form->isVisible() ? form : nullptr;
}

void addUser(int pointId)
{
    PointItemListView *row = rowOf(pointId);
    QTest::mouseClick(
        row->userList()->findChild<QPushButton *>(QStringLiteral("pushButtonAddUser")),
        Qt::LeftButton);
}

// A new user of the point with a generated key and nothing else.
void sendUserWithKey(UserView *form, const QString &login)
{
    const auto set = [form](const char *field, const QVariant &value) {
        form->findChild<AbstractFieldView *>(QLatin1String(field))->setValue(value);
    };
    set("fieldLogin", login);
    set("fieldName", QStringLiteral("Анна Ли"));
    set("fieldSignatureType", QString::number(int(SignatureType::RsaSha512)));
    set("fieldPassword", QStringLiteral("Secret-7x"));
    set("fieldGenerateKey", true);
    set("fieldConfig", false);
    set("fieldQrCode", false);
    set("fieldSmartCard", false);
    emit form->buttonClicked();
}

// One run of the program in this process: sign-in, a new user with a key, and
// during the generation the end asked for ("quit" or "expire"). Run number n
// closes n * 50 ms (modulo 300) after the generation began.
int runProgram(int argc, char **argv)
{
    const QString end = QString::fromLatin1(argv[2]);
    const int run = QByteArray(argv[3]).toInt();
    Startup::setLibraryPaths();
    QApplication application(argc, argv);
    Startup::prepareApplication();
    DialogAnswerer logout(QStringLiteral("Logout"));
    ProgramScript script;
    script.waitFor(QStringLiteral("the prefilled sign-in window"),
        [] { return editableSignIn(QStringLiteral("oper1")); },
        [] { signIn(loginWindow(), QString::fromLatin1(keyPassword)); });
    script.waitFor(QStringLiteral("the main window at its first page"),
        [] { return mainWindowAtFirstPage() && rowOf(RsaPoint); }, [] { addUser(RsaPoint); });
    script.waitFor(QStringLiteral("the new user's form"), [] { return userForm() != nullptr; },
        [run] { sendUserWithKey(userForm(), QStringLiteral("gen%1").arg(run)); });
    script.waitFor(QStringLiteral("the key generation"),
        [] { return userForm() && userForm()->isWaitStateEnabled(); },
        [end, run] {
            QTimer::singleShot(run * 50 % 300, [end] {
                if (end == QLatin1String("quit"))
                    closeByWindowSystem(mainWindow());
                else
                    emit paginatorOf(mainWindow())->pageClicked(1);
            });
        });
    if (end != QLatin1String("quit")) {
        script.waitFor(QStringLiteral("the sign-in window after the Logout message"),
            [&logout] { return logout.answered == 1 && editableSignIn(QStringLiteral("oper1")); },
            [] { emit loginWindow()->closeClicked(); });
    }
    const int code = script.run();
    if (!script.failure.isEmpty())
        std::fprintf(stderr, "waited in vain for %s\n", qPrintable(script.failure));
    return code;
}

} // namespace

class TestKeyGenerationEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programEndsCleanly_data();
    void programEndsCleanly();

private:
    TestHome home;
    QTemporaryDir folder;
    DealerServer server;
};

void TestKeyGenerationEnd::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(folder.isValid());
    const QString seed = folder.filePath(QStringLiteral("seed.json"));
    QVERIFY(SessionTestSupport::writeSeed(seed, 4, { 5, 4 }));
    QVERIFY2(server.start({ QStringLiteral("--seed"), seed }), qPrintable(server.errorText()));
    pointAt(server);
    QVERIFY(rememberKeyOperator(home.homePath()));
}

void TestKeyGenerationEnd::programEndsCleanly_data()
{
    QTest::addColumn<QString>("end");

    QTest::newRow("main window closed") << "quit";
    QTest::newRow("session expired, then the sign-in window closed") << "expire";
}

void TestKeyGenerationEnd::programEndsCleanly()
{
    QFETCH(QString, end);

    for (int run = 0; run < Runs; ++run) {
        server.clearFaults();
        if (end == QLatin1String("expire")) {
            // The first page comes; the next one finds the session expired.
            QJsonObject fault = RestClientTestSupport::faultRule(
                "GET", "points", RestClientTestSupport::errorAction("SessionExpired", 401));
            fault.insert("after", 1);
            server.addFault(fault);
        }
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(runArgument), end, QString::number(run) });
        QVERIFY(program.waitForFinished(RunWait));
        const QByteArray output = program.readAll();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
            qPrintable(QStringLiteral("run %1: %2 with %3\n%4")
                           .arg(run)
                           .arg(program.exitStatus() == QProcess::NormalExit
                                   ? QStringLiteral("exit code")
                                   : QStringLiteral("crash"))
                           .arg(program.exitCode())
                           .arg(QString::fromLocal8Bit(output.right(4000)))));
    }
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], runArgument) == 0)
        return runProgram(argc, argv);
    QCoreApplication application(argc, argv);
    TestKeyGenerationEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "testkeygenerationend.moc"
