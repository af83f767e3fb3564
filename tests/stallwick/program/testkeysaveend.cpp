// A new key's save ended at any moment: the program killed at each of its
// file steps (the operator's key renewal, a user created or updated with a
// new key), or closed while the server's answer waits. Each run of the
// program is a process of its own (this program started again with --run);
// the preloaded faultyio library kills it just before its n-th file step.
// After each end, every key file is the old key whole or the new one whole,
// the halves of each key match, and the next start signs in with the key the
// server holds, or names the files that hold a key the server may hold.

#include "keyrenewalkit.h"
#include "programdriver.h"
#include "programscript.h"

#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "userroadoutcome.h"

#include "stallwick/core/core.h"
#include "stallwick/core/startup.h"
#include "stallwick/core/storage/pendingkeys.h"

#include "panelry/abstractfieldview.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ProgramDriver;

namespace {

const char runArgument[] = "--run";
const char keyPassword[] = "demo-oper1";
// The seed's point whose users sign with capi: 1024-bit keys.
constexpr int CapiPoint = 1;
constexpr int RunWait = 120000;
// Where the renewal writes the operator's new key, and the port of the dealer
// server's control endpoint, for the runs of the program.
const char keyBaseVariable[] = "KEYSAVE_KEY_BASE";
const char controlPortVariable[] = "KEYSAVE_CONTROL_PORT";

UserView *userForm()
{
    auto *form = mainWindow() ? mainWindow()->findChild<UserView *>() : nullptr;
    return form && form->isVisible() ? form : nullptr;
}

bool mainWindowWithPoint()
{
    return mainWindowAtFirstPage() && rowOf(CapiPoint);
}

// One read of the dealer server's control endpoint.
QJsonObject askServer(const QString &pathAndQuery)
{
    QNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2")
                       .arg(qEnvironmentVariable(controlPortVariable), pathAndQuery));
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

// The one-time code the dealer server issued last to the operator.
QString serverCode(const QString &login)
{
    return askServer(QStringLiteral("/otp?login=") + login).value("code").toString();
}

// Whether a fault rule of the dealer server has caught a request: the
// request came whole.
bool faultFired()
{
    const QJsonArray rules = askServer(QStringLiteral("/faults")).value("faults").toArray();
    return std::any_of(rules.cbegin(), rules.cend(),
        [](const QJsonValue &rule) { return rule.toObject().value("fired").toInt() > 0; });
}

// The operator's steps to a new key of its own: "Create new key", the file
// chosen, the code typed; then the main window is closed.
void renewKey(ProgramScript &script)
{
    script.waitFor(
        QStringLiteral("the prefilled sign-in window"),
        [] { return editableSignIn(QStringLiteral("oper1")); },
        [] {
            QLineEdit *edit = LoginWindowDriver::passwordEdit(loginWindow());
            edit->setFocus();
            typeText(edit, QString::fromLatin1(keyPassword));
            QTest::mouseClick(LoginWindowDriver::createKeyButton(loginWindow()), Qt::LeftButton);
        });
    script.waitFor(
        QStringLiteral("the file dialog"),
        [] { return FrameDriver::visibleTopLevel<QFileDialog>() != nullptr; },
        [] {
            auto *dialog = FrameDriver::visibleTopLevel<QFileDialog>();
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(qEnvironmentVariable(keyBaseVariable));
            static_cast<QDialog *>(dialog)->accept();
        });
    script.waitFor(
        QStringLiteral("the code window"),
        [] { return FrameDriver::visibleTopLevel<VerificationCodeWindow>() != nullptr; },
        [] {
            auto *window = FrameDriver::visibleTopLevel<VerificationCodeWindow>();
            QLineEdit *edit = window->findChild<QLineEdit *>();
            edit->setFocus();
            typeText(edit, serverCode(QStringLiteral("oper1")));
            QTest::mouseClick(
                window->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
        });
}

// A user of the capi point with a new key and nothing else: a new one, or
// the one listed first with "Generate new keys".
void sendUserWithKey(ProgramScript &script, bool isNew)
{
    script.waitFor(QStringLiteral("the main window with the point"), mainWindowWithPoint, [isNew] {
        PointItemListView *row = rowOf(CapiPoint);
        if (isNew)
            QTest::mouseClick(
                row->userList()->findChild<QPushButton *>(QStringLiteral("pushButtonAddUser")),
                Qt::LeftButton);
        else
            emit row->openUserClicked(row->item(), row->item()->user(0));
    });
    script.waitFor(
        QStringLiteral("the user's form"), [] { return userForm() != nullptr; },
        [isNew] {
            UserView *form = userForm();
            const auto set = [form](const char *field, const QVariant &value) {
                form->findChild<AbstractFieldView *>(QLatin1String(field))->setValue(value);
            };
            if (isNew) {
                set("fieldLogin", QStringLiteral("op7"));
                set("fieldName", QStringLiteral("Анна Ли"));
                set("fieldSignatureType", QString::number(int(SignatureType::Capi)));
                set("fieldPassword", QStringLiteral("Secret-7x"));
                set("fieldConfig", false);
                set("fieldQrCode", false);
                set("fieldSmartCard", false);
            }
            set("fieldGenerateKey", true);
            emit form->buttonClicked();
        });
}

// Whether a key of a user waits under its ".unconfirmed" names.
bool userKeyWaits()
{
    QDirIterator found(DataFolder().keysFolderPath(),
        { QStringLiteral("*.unconfirmed.public.pem") }, QDir::Files, QDirIterator::Subdirectories);
    return found.hasNext();
}

// One run of the program in this process: "renewal", "create", "update" (the
// user road of a listed user), "create-close" (the main window closed while
// the answer to a created user waits).
int runProgram(int argc, char **argv)
{
    const QString scenario = QString::fromLatin1(argv[2]);
    Startup::setLibraryPaths();
    QApplication application(argc, argv);
    Startup::prepareApplication();
    DialogAnswerer saved(QStringLiteral("Save user info"));
    ProgramScript script;
    if (scenario == QLatin1String("renewal")) {
        renewKey(script);
        script.waitFor(QStringLiteral("the main window"), mainWindowAtFirstPage,
            [] { closeByWindowSystem(mainWindow()); });
    } else {
        script.waitFor(
            QStringLiteral("the prefilled sign-in window"),
            [] { return editableSignIn(QStringLiteral("oper1")); },
            [] { signIn(loginWindow(), QString::fromLatin1(keyPassword)); });
        sendUserWithKey(script, scenario != QLatin1String("update"));
        if (scenario == QLatin1String("create-close"))
            script.waitFor(
                QStringLiteral("the answer waited for"),
                [] {
                    return userForm() && userForm()->isWaitStateEnabled() && userKeyWaits()
                        && faultFired();
                },
                [] { closeByWindowSystem(mainWindow()); });
        else
            script.waitFor(
                QStringLiteral("the result"), [&saved] { return saved.answered == 1; },
                [] { closeByWindowSystem(mainWindow()); });
    }
    const int code = script.run();
    if (!script.failure.isEmpty())
        std::fprintf(stderr, "waited in vain for %s\n", qPrintable(script.failure));
    return code;
}

// The files of a folder that wait under a ".unconfirmed" name, the part of
// one that a write cut short left among them.
QStringList waitingFiles(const QString &folder)
{
    QStringList found;
    for (const QString &name :
        QDir(folder).entryList({ QStringLiteral("*.unconfirmed*") }, QDir::Files, QDir::Name))
        found.append(QDir(folder).absoluteFilePath(name));
    return found;
}

struct Run
{
    bool killed = false;
    int exitCode = -1;
    QByteArray output;
};

} // namespace

class TestKeySaveEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void renewalEndedAtEachStep();
    void userRoadEndedAtEachStep_data();
    void userRoadEndedAtEachStep();
    void programClosedWhileTheAnswerWaits_data();
    void programClosedWhileTheAnswerWaits();

private:
    // A run of the program; killAt > 0 ends it just before that file step.
    Run runProgramProcess(const QString &scenario, int killAt = 0);
    // The file steps of a whole run.
    int countSteps(const QString &scenario);
    // A fresh home with the seeded operator remembered, its key pair beside
    // it, and a fresh server; with a listed user made by a whole run first.
    bool prepare(bool withUser);
    void checkRenewalEnd(int step);
    void checkUserRoadEnd(bool isNew, const QMap<QString, QByteArray> &before, int mark, int step);
    // The next start in this process, signed in to the main window; the
    // messages it showed, by title.
    bool startAndSignIn(QMap<QString, QString> &messages);
    QString userFolder() const;
    QString keyBase() const { return home.homePath() + QStringLiteral("/agent_oper1"); }
    // The step a run was ended at, as the step log has it.
    QString lastStep;

    TestHome home;
    QTemporaryDir folder;
    DealerServer server;
    QScopedPointer<Core> core;
    QByteArray oldPrivate;
};

void TestKeySaveEnd::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(folder.isValid());
    Startup::prepareApplication();
    if (!QFile::exists(QStringLiteral(FAULTYIO_LIBRARY)))
        QSKIP("the preloaded library of file faults is not built");
    const QString seed = folder.filePath(QStringLiteral("seed.json"));
    QVERIFY(SessionTestSupport::writeSeed(seed, 4, { 5, 4 }));
    QVERIFY2(server.start({ QStringLiteral("--seed"), seed }), qPrintable(server.errorText()));
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    oldPrivate = readFileBytes(DealerServer::operatorKeyPath());
}

void TestKeySaveEnd::init()
{
    server.control("POST", QStringLiteral("/reset"));
}

void TestKeySaveEnd::cleanup()
{
    core.reset();
}

bool TestKeySaveEnd::prepare(bool withUser)
{
    server.control("POST", QStringLiteral("/reset"));
    if (!home.emptyHome() || !QDir(home.configPath()).removeRecursively())
        return false;
    pointAt(server);
    if (!rememberKeyOperator(home.homePath())
        || !QFile::copy(QString(DealerServer::operatorKeyPath()).replace(".private.", ".public."),
            keyBase() + QStringLiteral(".public.key")))
        return false;
    if (!withUser)
        return true;
    const Run created = runProgramProcess(QStringLiteral("create"));
    return !created.killed && created.exitCode == 0;
}

Run TestKeySaveEnd::runProgramProcess(const QString &scenario, int killAt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTYIO_LIBRARY));
    environment.insert(QStringLiteral("FAULTYIO_ROOT"), home.homePath());
    environment.insert(
        QStringLiteral("FAULTYIO_STEP_LOG"), folder.filePath(QStringLiteral("steps")));
    if (killAt > 0)
        environment.insert(QStringLiteral("FAULTYIO_KILL_AT"), QString::number(killAt));
    environment.insert(QLatin1String(keyBaseVariable), keyBase());
    const QJsonObject status = server.control("GET", QStringLiteral("/status")).toObject();
    environment.insert(
        QLatin1String(controlPortVariable), QString::number(status.value("controlPort").toInt()));
    QFile::remove(folder.filePath(QStringLiteral("steps")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(
        QCoreApplication::applicationFilePath(), { QString::fromLatin1(runArgument), scenario });
    Run run;
    if (!program.waitForFinished(RunWait)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.killed = program.exitStatus() == QProcess::CrashExit;
    run.exitCode = program.exitCode();
    run.output = program.readAll();
    const QList<QByteArray> steps
        = readFileBytes(folder.filePath(QStringLiteral("steps"))).trimmed().split('\n');
    lastStep = QString::fromUtf8(steps.last());
    return run;
}

int TestKeySaveEnd::countSteps(const QString &scenario)
{
    const Run whole = runProgramProcess(scenario);
    const int steps = readFileBytes(folder.filePath(QStringLiteral("steps"))).count('\n');
    if (whole.killed || whole.exitCode != 0 || steps == 0) {
        qWarning("exit code %d: %s", whole.exitCode, whole.output.right(4000).constData());
        return 0;
    }
    qInfo("%s: %d file steps", qPrintable(scenario), steps);
    return steps;
}

QString TestKeySaveEnd::userFolder() const
{
    return DataFolder().keysFolderPath() + QStringLiteral("/p1_Kiosk_1/uop7_Anna_Li");
}

bool TestKeySaveEnd::startAndSignIn(QMap<QString, QString> &messages)
{
    // Every message is read and closed, an unexpected one too: it would
    // otherwise hold the program in its loop.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&messages] {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *dialog = qobject_cast<NewDialogWidget *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            messages.insert(dialog->headerWidget()->title(), dialog->text());
            QTimer::singleShot(0, dialog, [dialog] { emit dialog->buttonClicked(); });
        }
    });
    answer.start(50);
    core.reset(new Core);
    core->start();
    const bool signedIn
        = QTest::qWaitFor([] { return editableSignIn(QStringLiteral("oper1")); }, AnswerWait)
        && signIn(loginWindow(), QString::fromLatin1(keyPassword))
        && QTest::qWaitFor(mainWindowAtFirstPage, AnswerWait);
    core.reset();
    return signedIn;
}

// The operator's renewal ended at each file step: before the next start the
// key files under the chosen name are the old pair or the new pair, whole;
// the next start signs in with the key the server holds and leaves one key,
// the server's, under the chosen name.
void TestKeySaveEnd::renewalEndedAtEachStep()
{
    QVERIFY(prepare(false));
    const int steps = countSteps(QStringLiteral("renewal"));
    QVERIFY(steps > 0);
    for (int step = 1; step <= steps; ++step) {
        QVERIFY(prepare(false));
        const Run run = runProgramProcess(QStringLiteral("renewal"), step);
        QVERIFY2(run.killed,
            qPrintable(QStringLiteral("step %1 of %2: %3")
                           .arg(step)
                           .arg(steps)
                           .arg(QString::fromUtf8(run.output.right(2000)))));
        checkRenewalEnd(step);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestKeySaveEnd::checkRenewalEnd(int step)
{
    const QString privatePath = keyBase() + QStringLiteral(".private.key");
    const QString publicPath = keyBase() + QStringLiteral(".public.key");
    const QString where = QStringLiteral("killed at step %1: %2").arg(step).arg(lastStep);
    // Each file is a key, whole.
    const QByteArray privateModulus = KeyRenewalKit::opensslModulus(privatePath, false);
    QVERIFY2(privateModulus.startsWith("Modulus="), qPrintable(where));
    QVERIFY2(
        KeyRenewalKit::opensslModulus(publicPath, true).startsWith("Modulus="), qPrintable(where));

    QMap<QString, QString> messages;
    QVERIFY2(startAndSignIn(messages),
        qPrintable(
            where + QStringLiteral(", messages: ") + QStringList(messages.keys()).join(", ")));
    // One key under the chosen name, its halves matching, the server's.
    QCOMPARE(KeyRenewalKit::opensslModulus(privatePath, false),
        KeyRenewalKit::opensslModulus(publicPath, true));
    QVERIFY2(KeyRenewalKit::serverAcceptsKeyFile(server, privatePath), qPrintable(where));
    QVERIFY2(waitingFiles(home.homePath()).isEmpty(), qPrintable(where));
    QCOMPARE(QDir(DataFolder().pendingKeysFolderPath()).entryList({ "*.json" }, QDir::Files),
        QStringList());
    // A key the server took while the program had not learnt it is named.
    if (messages.contains("Operator key"))
        QVERIFY2(messages.value("Operator key").contains(QDir::toNativeSeparators(privatePath))
                || messages.value("Operator key").contains(QStringLiteral(".unconfirmed.")),
            qPrintable(where));
}

void TestKeySaveEnd::userRoadEndedAtEachStep_data()
{
    QTest::addColumn<bool>("isNew");

    QTest::newRow("a new user") << true;
    QTest::newRow("a listed user given a new key") << false;
}

// A user's road ended at each file step: the user's key files under their own
// names hold one key, whole, the old one or the new one; the next start puts
// a key the server took in place, or names the files that hold a key the
// server may hold, and leaves no other waiting file.
void TestKeySaveEnd::userRoadEndedAtEachStep()
{
    QFETCH(bool, isNew);

    const QString scenario = isNew ? QStringLiteral("create") : QStringLiteral("update");
    QVERIFY(prepare(!isNew));
    const int steps = countSteps(scenario);
    QVERIFY(steps > 0);
    for (int step = 1; step <= steps; ++step) {
        QVERIFY(prepare(!isNew));
        const QMap<QString, QByteArray> before = UserRoadOutcome::contentsOf(userFolder());
        const int mark = server.requestMark();
        const Run run = runProgramProcess(scenario, step);
        QVERIFY2(run.killed, qPrintable(QStringLiteral("step %1 of %2").arg(step).arg(steps)));
        checkUserRoadEnd(isNew, before, mark, step);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestKeySaveEnd::checkUserRoadEnd(
    bool isNew, const QMap<QString, QByteArray> &before, int mark, int step)
{
    const QString where = QStringLiteral("killed at step %1: %2").arg(step).arg(lastStep);
    const QString base = userFolder() + QStringLiteral("/uop7_Anna_Li");
    // The key the server holds: the one the request carried once the server
    // answered it, else the one of before.
    QByteArray serverKey = before.value(QStringLiteral("uop7_Anna_Li.public.key"));
    for (const QJsonObject &request : UserRoadOutcome::userRequests(server, mark)) {
        if (request.value("status").toInt() == 200)
            serverKey = UserRoadOutcome::sentPublicKey(request);
    }
    const QList<PendingKeys::KeptKey> kept = PendingKeys().recover();

    // The four key files under the user's names: one key, whole, or none
    // yet for a new user.
    const bool inPlace = QFile::exists(base + QStringLiteral(".private.key"));
    if (inPlace || !isNew) {
        QVERIFY2(UserRoadOutcome::keyFilesHoldOneKey(base), qPrintable(where));
    } else {
        for (const char *ending : { ".public.key", ".private.pem", ".public.pem" })
            QVERIFY2(!QFile::exists(base + QLatin1String(ending)), qPrintable(where));
    }
    const QStringList waiting = waitingFiles(userFolder());
    QStringList named = kept.isEmpty() ? QStringList() : kept.first().files;
    named.sort();
    // Nothing waits but what the operator is told of.
    QVERIFY2(kept.size() <= 1, qPrintable(where));
    QCOMPARE(waiting, named);
    QCOMPARE(QDir(DataFolder().pendingKeysFolderPath()).entryList({ "*.json" }, QDir::Files),
        QStringList());
    if (serverKey.isEmpty())
        return;
    // Whichever key the server holds, a file holds it: in place, or waiting
    // and named.
    if (readFileBytes(base + QStringLiteral(".public.key")) == serverKey)
        return;
    QVERIFY2(!kept.isEmpty(), qPrintable(where));
    const QString waitingBase = base + QStringLiteral(".unconfirmed");
    QVERIFY2(UserRoadOutcome::keyFilesHoldOneKey(waitingBase), qPrintable(where));
    QCOMPARE(readFileBytes(waitingBase + QStringLiteral(".public.key")), serverKey);
}

void TestKeySaveEnd::programClosedWhileTheAnswerWaits_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("language");

    QTest::newRow("taken") << true << "en";
    QTest::newRow("not taken") << false << "ru";
}

// The main window is closed while the answer to a user created with a new key
// waits: the program ends as usual, keeps the key's files, and the next start
// names them; the server's key, if it took one, is in them.
void TestKeySaveEnd::programClosedWhileTheAnswerWaits()
{
    QFETCH(bool, taken);
    QFETCH(QString, language);

    QVERIFY(prepare(false));
    {
        QScopedPointer<QSettings> store(newStore());
        store->setValue(QStringLiteral("language"), language);
    }
    server.addFault(RestClientTestSupport::faultRule(
        "POST", "points/*/users", QJsonObject { { "type", "stall" }, { "done", taken } }));
    const int mark = server.requestMark();
    const Run run = runProgramProcess(QStringLiteral("create-close"));
    QVERIFY2(!run.killed && run.exitCode == 0, run.output.right(4000).constData());
    server.clearFaults();

    const QString title = language == QLatin1String("ru")
        ? QStringLiteral("Новые ключи пользователей сохранены")
        : QStringLiteral("New user keys kept");
    DialogAnswerer told(title, QStringLiteral("keys_kept_at_start_%1.png").arg(language));
    core.reset(new Core);
    core->start();
    QVERIFY(QTest::qWaitFor([&told] { return told.answered == 1; }, AnswerWait));
    QCOMPARE(told.format, Qt::PlainText);
    const QString waitingBase = userFolder() + QStringLiteral("/uop7_Anna_Li.unconfirmed");
    QVERIFY2(told.text.contains(QDir::toNativeSeparators(userFolder())), qPrintable(told.text));
    for (const char *ending : { ".private.key", ".public.key", ".private.pem", ".public.pem" })
        QVERIFY2(
            told.text.contains(QStringLiteral("uop7_Anna_Li.unconfirmed") + QLatin1String(ending)),
            qPrintable(told.text));
    QVERIFY2(told.text.contains(QStringLiteral("op7 (Анна Ли)")), qPrintable(told.text));
    QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(waitingBase));
    const QList<QJsonObject> requests = UserRoadOutcome::userRequests(server, mark);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(UserRoadOutcome::sentPublicKey(requests.first()),
        readFileBytes(waitingBase + QStringLiteral(".public.key")));
    QVERIFY(!QFile::exists(userFolder() + QStringLiteral("/uop7_Anna_Li.private.key")));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], runArgument) == 0)
        return runProgram(argc, argv);
    QApplication application(argc, argv);
    TestKeySaveEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "testkeysaveend.moc"
