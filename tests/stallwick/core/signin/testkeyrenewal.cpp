/*
 * Tests renewal of an operator's key from the sign-in window: a new key pair, a file dialog for
 * its name, a code window, and a PUT to me/publickey on a local DealerServer whose fault rules
 * refuse, cut, stall or reset requests. Each test seeds the old pair under base() with
 * startWithOldPair, clicks through askForANewKey, and lets a DialogDriver answer dialogs from
 * queued answers. Checks then read the folder's files byte for byte, the uploads the server
 * recorded since a mark, and which key file the server verifies. init empties the folder and the
 * pending keys folder between rows.
 */
#include "filesizelimit.h"
#include "framedriver.h"
#include "keyrenewalkit.h"
#include "loginwindowdriver.h"
#include "restclienttestsupport.h"
#include "signinfixture.h"
#include "testhome.h"
#include "windowlook.h"

#include "stallwick/core/storage/datafolder.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <tuple>

using namespace KeyRenewalKit;
using namespace LoginWindowDriver;
using RestClientTestSupport::errorAction;
using RestClientTestSupport::faultRule;

namespace {

// Timeout in milliseconds for the QTRY_*_WITH_TIMEOUT checks and the helpers' waits.
constexpr int Wait = 30000;
// Password of the seeded operator; cleanup fails if it or OtherPassword shows in a log line.
const QString Password = QStringLiteral("demo-oper1");
// A second operator of the same agent, asked for a code at sign-in.
const QString OtherLogin = QStringLiteral("smsoper");
// OtherLogin's password, typed when the window's login is changed to it.
const QString OtherPassword = QStringLiteral("demo-sms");
// Title of the question asked before key files that another operator's sign-in uses get replaced;
// putting it in driver->declined answers it with no.
const QString ReplaceQuestion = QStringLiteral("Key file of another operator");

// Includes hidden files, so leftovers starting with a dot would show; sorted by name, so the
// result compares directly with sorted lists.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The lines of a failed key save's message: the text, the file, the reason.
QStringList keyFileFailure(const QString &file, const QString &reason)
{
    // Tests split the message text on '\n' and compare the parts with this list.
    return { QStringLiteral("Can't write key to file"), file, reason };
}

// Typed over what the field holds, as the operator does.
void retype(QLineEdit *edit, const QString &text)
{
    // selectAll first, so the typed text replaces the login instead of being appended.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestKeyRenewal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newKeyIsWrittenAndAccepted();
    void fileDialogShowsItsWholeList();
    void baseNameOfTheChosenFile_data();
    void baseNameOfTheChosenFile();
    void failedUploadPutsTheOldKeyBack_data();
    void failedUploadPutsTheOldKeyBack();
    void retryNeedsNoDialog();
    void closingAfterAFailureLeavesTheOldFiles();
    void canceledOrUnwritableChoice_data();
    void canceledOrUnwritableChoice();
    void noRoomForTheNewKey_data();
    void noRoomForTheNewKey();
    void anotherOperatorAfterAFailedUpload_data();
    void anotherOperatorAfterAFailedUpload();
    void ownFilesNamedByAnotherSignIn_data();
    void ownFilesNamedByAnotherSignIn();
    void lostAnswerSettledByASignedRead_data();
    void lostAnswerSettledByASignedRead();
    void lostAnswerKeepsBothKeys_data();
    void lostAnswerKeepsBothKeys();
    void anotherOperatorAfterALostAnswer();
    void uploadLeftOpenSettledAtTheNextSignIn_data();
    void uploadLeftOpenSettledAtTheNextSignIn();
    void connectionResetAfterTheUploadWasTaken();

private:
    // The seeded operator's key pair at base, and a sign-in window for it,
    // which also remembers others.
    void startWithOldPair(const QList<Account> &others = {});
    // The seeded operator remembered with the key pair at base.
    Account oldAccount() const;
    void askForANewKey(const QString &password = Password);
    // A plain sign-in of the seeded operator with its remembered key, and a
    // signed request after it; whether the server verified the signature.
    bool oldAccountSignsVerifiably();
    // Whether the dealer server has the request that a fault rule holds back.
    bool uploadArrived();
    // Path without an ending; appending ".private.key" or ".public.key" gives the seeded pair.
    QString base() const { return folder.filePath(QStringLiteral("agent_oper1")); }

    TestHome home;
    // Emptied in init rather than recreated, so base() names the same path in every row.
    QTemporaryDir folder;
    DealerServer server;
    std::unique_ptr<SignInStandIn> core;
    // Recreated in init for login "oper1"; setCodeLogin switches it to another operator.
    std::unique_ptr<DialogDriver> driver;
    // Both halves of the seeded pair, set once in initTestCase and written anew by each
    // startWithOldPair.
    QByteArray oldPrivate;
    QByteArray oldPublic;
};

void TestKeyRenewal::initTestCase()
{
    QVERIFY(home.isValid());
    WindowLook::apply();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
    // std::tie unpacks the pair returned by seededKeyPair.
    std::tie(oldPrivate, oldPublic) = seededKeyPair();
    QVERIFY(!oldPrivate.isEmpty() && !oldPublic.isEmpty());
}

void TestKeyRenewal::init()
{
    server.control("POST", QStringLiteral("/reset"), QJsonObject());
    QVERIFY(folder.isValid());
    // Removes whatever an earlier row left but keeps the folder itself, so base() stays valid.
    for (const QString &name : filesIn(folder.path()))
        QVERIFY(QFile::remove(folder.filePath(name)));
    // Keys an earlier test left open are no business of this one.
    QVERIFY(QDir(DataFolder().pendingKeysFolderPath()).removeRecursively());
    core = std::make_unique<SignInStandIn>(server, WindowLook::russian());
    driver = std::make_unique<DialogDriver>(&server, QStringLiteral("oper1"));
}

void TestKeyRenewal::cleanup()
{
    // On failure only, prints what the driver saw and the log, to show how far the renewal got.
    if (QTest::currentTestFailed() && driver) {
        qInfo("file dialogs %d, code windows %d", driver->fileDialogs, int(driver->phones.size()));
        for (const auto &message : qAsConst(driver->messages))
            qInfo("message %s: %s", qPrintable(message.title), qPrintable(message.text));
        for (const QString &line : qAsConst(core->lines))
            qInfo("log %s", qPrintable(line));
    }
    // Runs on success too: no log line may contain either password.
    if (core) {
        for (const QString &line : qAsConst(core->lines))
            QVERIFY2(!line.contains(Password) && !line.contains(OtherPassword), qPrintable(line));
    }
    driver.reset();
    core.reset();
}

void TestKeyRenewal::startWithOldPair(const QList<Account> &others)
{
    for (const auto &file : { qMakePair(QStringLiteral(".private.key"), oldPrivate),
             qMakePair(QStringLiteral(".public.key"), oldPublic) }) {
        QFile out(base() + file.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Comparing the byte count catches a short write of the seed.
        QCOMPARE(out.write(file.second), qint64(file.second.size()));
    }
    // As the program writes a private key.
    QVERIFY(QFile::setPermissions(base() + QStringLiteral(".private.key"), ownerOnly()));
    const Account oper1 = oldAccount();
    // oper1 comes first and is the selected account; others are only remembered alongside it.
    core->startAuthorization(QList<Account> { oper1 } + others, &oper1);
}

Account TestKeyRenewal::oldAccount() const
{
    return seededAccount(base() + QStringLiteral(".private.key"));
}

void TestKeyRenewal::askForANewKey(const QString &password)
{
    NewLoginWindow *window = nullptr;
    // The window may be disabled or gone while an earlier attempt's message is handled, so this
    // polls for it enabled.
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    QTest::keyClicks(passwordEdit(window), password);
    QVERIFY(createKeyButton(window)->isEnabled());
    // Waits until the window is exposed, so the click lands on a shown button.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(createKeyButton(window), Qt::LeftButton);
    // The wait state starts at the click itself.
    QVERIFY(window->isWaitStateEnabled());
}

void TestKeyRenewal::newKeyIsWrittenAndAccepted()
{
    startWithOldPair();
    // The chosen name is the old pair's base, so the new key ends up under the old files' names.
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    const int mark = server.requestMark();
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    QVERIFY(driver->messages.isEmpty());

    const QString privatePath = base() + QStringLiteral(".private.key");
    const QString publicPath = base() + QStringLiteral(".public.key");
    QCOMPARE(core->signedIn.keyPath(), privatePath);
    // Only the two files: no ".unconfirmed" pair is left once the server took the key.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    QVERIFY(readFileBytes(privatePath) != oldPrivate);
    QCOMPARE(modeOf(privatePath), ownerOnly());
    // openssl reads the private file as a Microsoft key BLOB and checks the RSA key; exit code 0
    // and "RSA key ok" mean it is sound.
    const PeerResult check = runPeer(QStringLiteral("openssl"),
        { "rsa", "-inform", "MSBLOB", "-in", privatePath, "-check", "-noout" });
    QCOMPARE(check.exitCode, 0);
    QVERIFY(check.output.contains("RSA key ok"));
    // The second argument follows the file throughout: false for a private file, true for a public
    // one; equal moduli show the two files are one pair.
    const QByteArray modulus = opensslModulus(privatePath, false);
    QVERIFY(modulus.startsWith("Modulus="));
    QCOMPARE(opensslModulus(publicPath, true), modulus);

    // Exactly one upload, and its body is the public key file's bytes.
    const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(QByteArray::fromBase64(uploads.at(0).value("bodyBase64").toString().toLatin1()),
        readFileBytes(publicPath));

    // The next request is signed with the new key, which the server now knows.
    QVERIFY(nextRequestIsSigned(*core, server, Wait));
}

// The dialog for the new key's file opens at a size of its own, not at the
// sign-in window's, within its screen. Where the screen has room for it (not
// the offscreen platform's 800 x 600 screen; the test also runs under Xvfb)
// every column of its list shows whole.
void TestKeyRenewal::fileDialogShowsItsWholeList()
{
    startWithOldPair();
    QString cut = QStringLiteral("no file dialog");
    QRect dialogPlace;
    // Runs while the dialog is open, before the driver answers it.
    driver->onFileDialog = [this, &cut, &dialogPlace] {
        auto *dialog = FrameDriver::visibleTopLevel<QFileDialog>();
        // The folder of the old key pair.
        dialog->setDirectory(folder.path());
        // Empty when every column of the list shows whole; otherwise a description that serves as
        // the failure message.
        cut = cutOfFileList(dialog);
        dialogPlace = dialog->frameGeometry();
        WindowLook::saveScreenshot(
            dialog, QStringLiteral("signin_keyfiledialog_save_") + QGuiApplication::platformName());
    };
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->fileDialogs, 1, Wait);
    NewLoginWindow *window = core->loginWindow();
    const QRect screen = window->screen()->availableGeometry();
    // Most screens are 1280 pixels wide or wider.
    if (screen.width() >= 1280)
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // The dialog is wider than the sign-in window and lies within the screen's available area.
    QVERIFY(dialogPlace.width() > window->width());
    QVERIFY(screen.contains(dialogPlace));
}

void TestKeyRenewal::baseNameOfTheChosenFile_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("keyBase");

    // The chosen name minus a ".private.key", ".public.key" or ".key" ending, matched in any case,
    // becomes the base: "Oper.PRIVATE.KEY" gives "Oper", while other dots stay, as in
    // "agent_ivan.petrov".
    QTest::newRow("dotted name") << "agent_ivan.petrov"
                                 << "agent_ivan.petrov";
    QTest::newRow("private key ending") << "new.private.key"
                                        << "new";
    QTest::newRow("public key ending") << "new.public.key"
                                       << "new";
    QTest::newRow("key ending") << "agent_ivan.petrov.key"
                                << "agent_ivan.petrov";
    QTest::newRow("ending in capitals") << "Oper.PRIVATE.KEY"
                                        << "Oper";
}

void TestKeyRenewal::baseNameOfTheChosenFile()
{
    QFETCH(QString, chosen);
    QFETCH(QString, keyBase);

    startWithOldPair();
    driver->fileAnswers = QStringList { folder.filePath(chosen) };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);

    // The new private key sits at the base plus ".private.key".
    QCOMPARE(core->signedIn.keyPath(), folder.filePath(keyBase + QStringLiteral(".private.key")));
    // A different base, so the old pair stays beside the new one.
    QStringList expected { "agent_oper1.private.key", "agent_oper1.public.key",
        keyBase + ".private.key", keyBase + ".public.key" };
    expected.sort();
    QCOMPARE(filesIn(folder.path()), expected);
}

void TestKeyRenewal::failedUploadPutsTheOldKeyBack_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("logout");

    // The last column marks rows where a second message, "Logout", follows the error.
    QTest::newRow("server error") << "Internal" << 500 << "Internal server error" << false;
    QTest::newRow("session expired")
        << "SessionExpired" << 401 << "The session has expired" << true;
    // No fault: the server ends the sessions while the file dialog is open,
    // so the code request for the upload already fails.
    QTest::newRow("sessions expired before the upload")
        << "" << 0 << "The session has expired" << true;
}

void TestKeyRenewal::failedUploadPutsTheOldKeyBack()
{
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, logout);

    // No fault here: the server expires the sessions from within the file dialog, before the
    // upload's code request.
    if (code.isEmpty()) {
        driver->onFileDialog
            = [this] { server.control("POST", QStringLiteral("/sessions/expire"), QJsonObject()); };
    } else {
        server.addFault(faultRule("PUT", "me/publickey", errorAction(code, status)));
    }
    startWithOldPair();
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    QStringList filesAtMessage;
    bool oldPairAtMessage = false;
    // Only the first message is looked at: by the time the error shows, the old pair must already
    // be in place and alone.
    driver->onMessage = [&](NewDialogWidget *) {
        if (!filesAtMessage.isEmpty())
            return;
        filesAtMessage = filesIn(folder.path());
        oldPairAtMessage = readFileBytes(base() + ".private.key") == oldPrivate
            && readFileBytes(base() + ".public.key") == oldPublic;
    };
    askForANewKey();

    // Two messages when the failure also logs the operator out.
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), logout ? 2 : 1, Wait);
    QCOMPARE(driver->messages.at(0).title, QStringLiteral("Error create a new keys"));
    QCOMPARE(driver->messages.at(0).text, text);
    if (logout)
        QCOMPARE(driver->messages.at(1).title, QStringLiteral("Logout"));
    QCOMPARE(filesAtMessage, QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    QVERIFY(oldPairAtMessage);
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    // The window still signs with the old private file.
    QCOMPARE(window->keyPath(), base() + QStringLiteral(".private.key"));
    QCOMPARE(core->finished, 0);
}

void TestKeyRenewal::retryNeedsNoDialog()
{
    // "times" 1: the fault acts on the first upload only, so the retry gets through.
    QJsonObject once = faultRule("PUT", "me/publickey", errorAction("InvalidRequest", 400));
    once.insert("times", 1);
    server.addFault(once);
    startWithOldPair();
    driver->fileAnswers = QStringList { base() };
    // One code per attempt.
    driver->codeAnswers = QStringList { DialogDriver::serverCode(), DialogDriver::serverCode() };
    const int mark = server.requestMark();
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);

    // The retry uses the same window without a new sign-in.
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    // Still one file dialog: the retry keeps the name chosen the first time.
    QCOMPARE(driver->fileDialogs, 1);
    const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
    QCOMPARE(uploads.size(), 2);
    QCOMPARE(uploads.at(0).value("status").toInt(), 400);
    QCOMPARE(uploads.at(1).value("status").toInt(), 200);
    // Equal digests: the retry sends the same key, not a newly generated one.
    QCOMPARE(uploads.at(1).value("bodyDigest"), uploads.at(0).value("bodyDigest"));
    QCOMPARE(QByteArray::fromBase64(uploads.at(1).value("bodyBase64").toString().toLatin1()),
        readFileBytes(base() + QStringLiteral(".public.key")));
    // After the retry only the two files remain, now holding the new key.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
}

void TestKeyRenewal::closingAfterAFailureLeavesTheOldFiles()
{
    // No "times", so every upload fails.
    server.addFault(faultRule("PUT", "me/publickey", errorAction("InvalidRequest", 400)));
    startWithOldPair();
    const QString newBase = folder.filePath(QStringLiteral("renewed"));
    driver->fileAnswers = QStringList { newBase };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);

    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    // Closing the window after the failure cancels the sign-in.
    QTest::mouseClick(
        window->findChild<QToolButton *>(QStringLiteral("toolButtonClose")), Qt::LeftButton);
    QCOMPARE(core->canceled, 1);
    QTRY_VERIFY(!core->process);
    // Nothing under the "renewed" name is left, and the old private file is unchanged.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    QCOMPARE(readFileBytes(base() + ".private.key"), oldPrivate);
}

void TestKeyRenewal::canceledOrUnwritableChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("messages");

    // An empty answer gives no message; a path in a missing folder gives one.
    QTest::newRow("dialog canceled") << "" << 0;
    QTest::newRow("folder that does not exist") << "missing/agent_oper1" << 1;
}

void TestKeyRenewal::canceledOrUnwritableChoice()
{
    QFETCH(QString, chosen);
    QFETCH(int, messages);

    startWithOldPair();
    // The second answer, base(), serves the attempt after it.
    driver->fileAnswers
        = QStringList { chosen.isEmpty() ? QString() : folder.filePath(chosen), base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    const int mark = server.requestMark();
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->fileDialogs, 1, Wait);
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    QCOMPARE(driver->messages.size(), messages);
    if (messages > 0) {
        QCOMPARE(driver->messages.at(0).title, QStringLiteral("Error create a new keys"));
        // The file named carries ".unconfirmed" beside the chosen base: the new key is written
        // under that name first, and this write already fails.
        QCOMPARE(driver->messages.at(0).text.split('\n'),
            keyFileFailure(folder.filePath("missing/agent_oper1.unconfirmed.private.key"),
                "The folder does not exist."));
    }
    // The failure comes before any upload.
    QVERIFY(keyUploads(server.requestsSince(mark)).isEmpty());
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));

    // The next attempt asks again where to write.
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    // Two dialogs: a failed or canceled choice is not remembered.
    QCOMPARE(driver->fileDialogs, 2);
}

void TestKeyRenewal::noRoomForTheNewKey_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("failedFile");

    // The private key BLOB of a 1024-bit key has 596 bytes; the record of
    // the save in the journal a few hundred.
    QTest::newRow("no room: not even for the record") << 0 << "";
    // 400 bytes is less than the 596-byte BLOB, so the private file is cut off midway; with 0 even
    // the journal record fails, and the file named lies in the pending keys folder.
    QTest::newRow("room for part of the private key")
        << 400 << "agent_oper1.unconfirmed.private.key";
}

// Files larger than the room left fail as on a full disk: nothing is sent,
// the operator reads why, and the old key files stay byte for byte, so that
// the next sign-in signs with the key the server knows.
void TestKeyRenewal::noRoomForTheNewKey()
{
    QFETCH(int, room);
    QFETCH(QString, failedFile);

    startWithOldPair();
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    const int mark = server.requestMark();
    {
        // The limit object lives only inside this block, which covers the attempt up to its
        // message.
        const FileSizeLimit limit { rlim_t(room) };
        QVERIFY(limit.isActive());
        askForANewKey();
        QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
    }
    QCOMPARE(driver->messages.at(0).title, QStringLiteral("Error create a new keys"));
    const QStringList lines = driver->messages.at(0).text.split('\n');
    QCOMPARE(lines.size(), 3);
    if (failedFile.isEmpty())
        QVERIFY2(
            lines.at(1).startsWith(DataFolder().pendingKeysFolderPath()), qPrintable(lines.at(1)));
    else
        QCOMPARE(lines.at(1), folder.filePath(failedFile));
    QCOMPARE(
        lines, keyFileFailure(lines.at(1), "The file would be larger than the system allows."));
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    QCOMPARE(core->finished, 0);
    QVERIFY(keyUploads(server.requestsSince(mark)).isEmpty());
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    QCOMPARE(readFileBytes(base() + ".private.key"), oldPrivate);
    QCOMPARE(readFileBytes(base() + ".public.key"), oldPublic);
    // Proves the kept files are still the key the server knows.
    QVERIFY(oldAccountSignsVerifiably());
}

bool TestKeyRenewal::oldAccountSignsVerifiably()
{
    // Deletes the process left by the failed renewal before a new sign-in starts.
    delete core->process;
    // The new sign-in must raise finished by exactly one from here.
    const int finished = core->finished;
    const Account oper1 = oldAccount();
    core->startAuthorization({ oper1 }, &oper1);
    NewLoginWindow *window = nullptr;
    // qWaitFor's default timeout; a bool return instead of QVERIFY, since the caller wraps the
    // helper in QVERIFY.
    if (!QTest::qWaitFor([&] { return (window = core->loginWindow()) && window->isEnabled(); }))
        return false;
    QTest::keyClicks(passwordEdit(window), Password);
    QTest::mouseClick(enterButton(window), Qt::LeftButton);
    // Besides finishing, the sign-in must have used the old private file.
    if (!QTest::qWaitFor([&] { return core->finished == finished + 1; }, Wait)
        || core->signedIn.keyPath() != base() + QStringLiteral(".private.key"))
        return false;
    return nextRequestIsSigned(*core, server, Wait);
}

void TestKeyRenewal::anotherOperatorAfterAFailedUpload_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replace");

    // The first column is the second operator's chosen base; the others say whether the replace
    // question comes and whether it is accepted.
    QTest::newRow("a file of its own") << "agent_smsoper" << false << false;
    QTest::newRow("the files of the first, kept") << "agent_oper1" << true << false;
    QTest::newRow("the files of the first, replaced on request") << "agent_oper1" << true << true;
}

// The upload of one operator fails; the login in the same window changes to
// another operator, who asks for a new key: a new key, a file dialog, and a
// question before the key files of the first operator are replaced.
void TestKeyRenewal::anotherOperatorAfterAFailedUpload()
{
    QFETCH(QString, chosen);
    QFETCH(bool, asked);
    QFETCH(bool, replace);

    QJsonObject once = faultRule("PUT", "me/publickey", errorAction("InvalidRequest", 400));
    once.insert("times", 1);
    server.addFault(once);
    startWithOldPair();
    const QString otherBase = folder.filePath(chosen);
    // The first answer is for oper1's attempt, the second for the other operator's.
    driver->fileAnswers = QStringList { base(), otherBase };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    // Declining makes the driver answer the replace question with no.
    if (!replace)
        driver->declined = QStringList { ReplaceQuestion };
    driver->onMessage = [](NewDialogWidget *message) {
        if (message->headerWidget()->title() == ReplaceQuestion)
            WindowLook::saveScreenshot(message, QStringLiteral("signin_replace_key_question"));
    };
    const int mark = server.requestMark();
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
    QCOMPARE(driver->messages.at(0).title, QStringLiteral("Error create a new keys"));

    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    // The login is changed in the same window; setCodeLogin makes the driver read that operator's
    // codes.
    retype(loginEdit(window), OtherLogin);
    driver->setCodeLogin(OtherLogin);
    // The other operator needs a code at sign-in and another for the upload.
    driver->codeAnswers = QStringList { DialogDriver::serverCode(), DialogDriver::serverCode() };
    askForANewKey(OtherPassword);
    // Renewal goes ahead unless the question came and was declined.
    const bool renewed = !asked || replace;
    if (renewed) {
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    } else {
        // Declined: the question is the second message, and the window returns with nothing
        // finished.
        QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 2, Wait);
        QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
        QCOMPARE(core->finished, 0);
    }
    // The other operator gets a file dialog of its own; the name oper1 chose is not reused.
    QCOMPARE(driver->fileDialogs, 2);
    QCOMPARE(driver->messages.size(), asked ? 2 : 1);
    if (asked) {
        QCOMPARE(driver->messages.at(1).title, ReplaceQuestion);
        QCOMPARE(driver->messages.at(1).format, Qt::PlainText);
        // The question names the first operator's private file and its login.
        QVERIFY(driver->messages.at(1).text.contains(base() + QStringLiteral(".private.key")));
        QVERIFY(driver->messages.at(1).text.contains(QStringLiteral("oper1")));
    }

    const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
    QCOMPARE(uploads.size(), renewed ? 2 : 1);
    QCOMPARE(uploads.at(0).value("status").toInt(), 400);
    const QString privatePath = base() + QStringLiteral(".private.key");
    const QString publicPath = base() + QStringLiteral(".public.key");
    if (renewed) {
        QCOMPARE(uploads.at(1).value("status").toInt(), 200);
        // The second upload is a key different from the one that failed.
        QVERIFY(uploadedKey(uploads.at(1)) != uploadedKey(uploads.at(0)));
        QCOMPARE(uploadedKey(uploads.at(1)), readFileBytes(otherBase + ".public.key"));
        QCOMPARE(core->signedIn.login(), OtherLogin);
        QCOMPARE(core->signedIn.keyPath(), otherBase + QStringLiteral(".private.key"));
        QCOMPARE(opensslModulus(otherBase + ".private.key", false),
            opensslModulus(otherBase + ".public.key", true));
    }
    // Replacing: the other operator's pair now sits under the first operator's names, so only two
    // files remain.
    if (replace) {
        QCOMPARE(filesIn(folder.path()),
            QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
        return;
    }
    // The first operator's files byte for byte, and its remembered sign-in
    // still signs requests that the server verifies.
    QCOMPARE(readFileBytes(privatePath), oldPrivate);
    QCOMPARE(readFileBytes(publicPath), oldPublic);
    QStringList expected { "agent_oper1.private.key", "agent_oper1.public.key" };
    // Renewed into a file of its own: that pair is added beside the first operator's.
    if (renewed)
        expected << chosen + ".private.key" << chosen + ".public.key";
    expected.sort();
    QCOMPARE(filesIn(folder.path()), expected);
    QVERIFY(oldAccountSignsVerifiably());
}

void TestKeyRenewal::ownFilesNamedByAnotherSignIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("verification");
    QTest::addColumn<bool>("asked");

    // Rows vary the other remembered sign-in's login and verification type; only the second row
    // expects the question.
    QTest::newRow("another operator confirmed by a code")
        << OtherLogin << int(Account::Sms) << false;
    QTest::newRow("another operator signing with the key") << OtherLogin << int(Account::Key)
                                                           << true;
    QTest::newRow("a sign-in of the agent without a login") << QString() << int(Account::Key)
                                                            << false;
    QTest::newRow("the same operator in capitals") << "OPER1" << int(Account::Key) << false;
}

// The seeded operator renews its key into its own files, which another
// remembered sign-in also names: only a sign-in of another operator that
// signs with that key makes the program ask before replacing them.
void TestKeyRenewal::ownFilesNamedByAnotherSignIn()
{
    QFETCH(QString, login);
    QFETCH(int, verification);
    QFETCH(bool, asked);

    // The other remembered sign-in names the same private file as oper1.
    Account other = oldAccount();
    other.setLogin(login);
    other.setVerificationType(verification);
    startWithOldPair({ other });
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    // If the question comes, it is answered no.
    driver->declined = QStringList { ReplaceQuestion };
    askForANewKey();

    // Without the question the renewal finishes and the shared file gets the new key.
    if (!asked) {
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
        QVERIFY(driver->messages.isEmpty());
        QVERIFY(readFileBytes(base() + QStringLiteral(".private.key")) != oldPrivate);
        return;
    }
    // Asked and declined: the question names the other login, and the shared file keeps the old
    // key.
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
    QCOMPARE(driver->messages.at(0).title, ReplaceQuestion);
    QVERIFY(driver->messages.at(0).text.contains(OtherLogin));
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    QCOMPARE(core->finished, 0);
    QCOMPARE(readFileBytes(base() + QStringLiteral(".private.key")), oldPrivate);
}

void TestKeyRenewal::lostAnswerSettledByASignedRead_data()
{
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<int>("deadline");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("text");

    // Two lines of the client's network error text.
    const QString networkError
        = QStringLiteral("Network error\nCheck internet connection or proxy settings");
    // done matches each row's taken column: true where the server took the upload before answering
    // with the error.
    const auto serverError = [](bool done) {
        QJsonObject action = errorAction("Internal", 500, QStringLiteral("Internal server error"));
        action.insert("done", done);
        return action;
    };
    // A deadline of 0 keeps the client's own timeout; the stall row sets 2000 ms so the upload
    // times out.
    QTest::newRow("taken, then the answer cut")
        << QJsonObject { { "type", "truncate" } } << 0 << true << "";
    QTest::newRow("taken, then no answer until the deadline")
        << QJsonObject { { "type", "stall" }, { "done", true } } << 2000 << true << "";
    QTest::newRow("the connection reset before it was taken")
        << QJsonObject { { "type", "reset" } } << 0 << false << networkError;
    QTest::newRow("taken, then a server error") << serverError(true) << 0 << true << "";
    QTest::newRow("a server error before it was taken")
        << serverError(false) << 0 << false << "Internal server error";
}

void TestKeyRenewal::lostAnswerSettledByASignedRead()
{
    QFETCH(QJsonObject, action);
    QFETCH(int, deadline);
    QFETCH(bool, taken);
    QFETCH(QString, text);

    server.addFault(faultRule("PUT", "me/publickey", action));
    // Only the stall row shortens the request timeout.
    if (deadline)
        core->client.setRequestTimeout(deadline);
    startWithOldPair();
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    const int mark = server.requestMark();
    askForANewKey();
    const QString privatePath = base() + QStringLiteral(".private.key");
    const QString publicPath = base() + QStringLiteral(".public.key");
    // Taken: the renewal ends signed in with the new key despite the lost answer. Not taken: the
    // error shows and both old files stay.
    if (taken) {
        QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
        QVERIFY(driver->messages.isEmpty());
        QCOMPARE(core->signedIn.keyPath(), privatePath);
        QVERIFY(readFileBytes(privatePath) != oldPrivate);
        QCOMPARE(opensslModulus(privatePath, false), opensslModulus(publicPath, true));
        QCOMPARE(modeOf(privatePath), ownerOnly());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
        QCOMPARE(driver->messages.at(0).title, QStringLiteral("Error create a new keys"));
        QCOMPARE(driver->messages.at(0).text, text);
        NewLoginWindow *window = nullptr;
        QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
        QCOMPARE(window->keyPath(), privatePath);
        QCOMPARE(core->finished, 0);
        QCOMPARE(readFileBytes(privatePath), oldPrivate);
        QCOMPARE(readFileBytes(publicPath), oldPublic);
    }
    // Either way only two files remain: the new key under the old names, or the old key.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    // Asked once, with a read that the new key signed.
    const QList<QJsonObject> requests = server.requestsSince(mark);
    // Counts the GET entries among the requests recorded since the mark.
    const auto reads
        = std::count_if(requests.cbegin(), requests.cend(), [](const QJsonObject &entry) {
              return entry.value("method").toString() == QLatin1String("GET");
          });
    QCOMPARE(int(reads), 1);
    // The key file kept is the one the server verifies.
    QVERIFY(serverAcceptsKeyFile(server, privatePath));
}

void TestKeyRenewal::lostAnswerKeepsBothKeys_data()
{
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("language");

    // Columns: the upload's fault type, the chosen base, what follows the failure (close, retry or
    // refused) and the language.
    QTest::newRow("taken; the program closed") << "truncate"
                                               << "agent_oper1"
                                               << "close"
                                               << "en";
    QTest::newRow("not taken; the program closed") << "reset"
                                                   << "agent_oper1"
                                                   << "close"
                                                   << "ru";
    QTest::newRow("taken, into a file of its own; the program closed") << "truncate"
                                                                       << "renewed"
                                                                       << "close"
                                                                       << "en";
    QTest::newRow("taken; the next attempt settles it") << "truncate"
                                                        << "agent_oper1"
                                                        << "retry"
                                                        << "en";
    QTest::newRow("not taken; the next attempt settles it") << "reset"
                                                            << "agent_oper1"
                                                            << "retry"
                                                            << "en";
    QTest::newRow("taken; the next attempt refused") << "truncate"
                                                     << "agent_oper1"
                                                     << "refused"
                                                     << "en";
}

// Neither the upload nor the read that would tell which key the server
// holds gets an answer: the files of both keys stay, the message names
// them, and the next attempt sends the same key again.
void TestKeyRenewal::lostAnswerKeepsBothKeys()
{
    QFETCH(QString, upload);
    QFETCH(QString, chosen);
    QFETCH(QString, next);
    QFETCH(QString, language);

    core->loadLanguage(language);
    // truncate means the server took the upload; reset means it did not.
    const bool taken = upload == QLatin1String("truncate");
    server.addFault(faultRule("PUT", "me/publickey", QJsonObject { { "type", upload } }));
    // The read that would settle it also stalls, and 2000 ms lets it time out.
    server.addFault(faultRule("GET", "me", QJsonObject { { "type", "stall" } }));
    core->client.setRequestTimeout(2000);
    startWithOldPair();
    const QString newBase = folder.filePath(chosen);
    driver->fileAnswers = QStringList { newBase };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    // Screenshot of the first message in the close rows only.
    driver->onMessage = [&](NewDialogWidget *message) {
        if (driver->messages.size() == 1 && next == QLatin1String("close"))
            WindowLook::saveScreenshot(
                message, QStringLiteral("signin_lost_answer_both_keys_kept_") + language);
    };
    const int mark = server.requestMark();
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);

    // Translated in the "AuthorizationProcess" context, so the expected lines match whichever
    // language was loaded.
    const auto translated = [](const char *text) {
        return QCoreApplication::translate("AuthorizationProcess", text);
    };
    // The old key is never touched before the server settles it; the new
    // one waits beside the name chosen for it.
    const QString oldPath = base() + QStringLiteral(".private.key");
    const QString newPath = newBase + QStringLiteral(".private.key");
    const QString waitingPath = newBase + QStringLiteral(".unconfirmed.private.key");
    QCOMPARE(driver->messages.at(0).title, translated("Error create a new keys"));
    QCOMPARE(driver->messages.at(0).format, Qt::PlainText);
    const QStringList lines = driver->messages.at(0).text.split('\n');
    QVERIFY(lines.contains(translated("new key: %1").arg(waitingPath)));
    QVERIFY(lines.contains(translated("previous key: %1").arg(oldPath)));
    QCOMPARE(lines.last(),
        translated("Use \"Create new key\" again: the server is asked again with the same new "
                   "key, and its answer settles which key stays."));
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    // The window keeps signing with the old private file.
    QCOMPARE(window->keyPath(), oldPath);
    const QByteArray newPrivate = readFileBytes(waitingPath);
    QCOMPARE(readFileBytes(oldPath), oldPrivate);
    QCOMPARE(opensslModulus(waitingPath, false),
        opensslModulus(newBase + ".unconfirmed.public.key", true));
    QCOMPARE(modeOf(waitingPath), ownerOnly());
    QCOMPARE(modeOf(oldPath), ownerOnly());
    // Both pairs, sorted as filesIn returns them.
    QStringList both { "agent_oper1.private.key", "agent_oper1.public.key",
        QFileInfo(waitingPath).fileName(),
        QFileInfo(newBase + ".unconfirmed.public.key").fileName() };
    both.sort();

    if (next == QLatin1String("close")) {
        QTest::mouseClick(
            window->findChild<QToolButton *>(QStringLiteral("toolButtonClose")), Qt::LeftButton);
        QCOMPARE(core->canceled, 1);
        QTRY_VERIFY(!core->process);
        QCOMPARE(filesIn(folder.path()), both);
        QCOMPARE(readFileBytes(waitingPath), newPrivate);
        QCOMPARE(readFileBytes(oldPath), oldPrivate);
        // Whichever key the server took, a file that holds it is kept.
        server.clearFaults();
        // With truncate the waiting file holds the server's key, with reset the old file does, so
        // exactly one of them is accepted.
        QCOMPARE(serverAcceptsKeyFile(server, waitingPath), taken);
        QCOMPARE(serverAcceptsKeyFile(server, oldPath), !taken);
        return;
    }

    // Faults cleared; the refused row then refuses the next upload with a 400.
    server.clearFaults();
    if (next == QLatin1String("refused"))
        server.addFault(faultRule("PUT", "me/publickey", errorAction("InvalidRequest", 400)));
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    askForANewKey();
    // Refused: the second message still names the waiting file, both pairs stay, and the server
    // still holds the key that truncate let through.
    if (next == QLatin1String("refused")) {
        QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 2, Wait);
        QVERIFY(driver->messages.at(1).text.split('\n').contains(
            translated("new key: %1").arg(waitingPath)));
        QCOMPARE(filesIn(folder.path()), both);
        QVERIFY(serverAcceptsKeyFile(server, waitingPath));
        return;
    }
    // Settled: no new file dialog, and the waiting key has moved to the chosen name with the same
    // bytes.
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    QCOMPARE(driver->fileDialogs, 1);
    QCOMPARE(core->signedIn.keyPath(), newPath);
    // The same key again; a connection reset may have made the network
    // library send the first attempt more than once.
    const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
    QCOMPARE(uploads.last().value("status").toInt(), 200);
    for (const QJsonObject &sent : uploads)
        QCOMPARE(sent.value("bodyDigest"), uploads.last().value("bodyDigest"));
    // Two code windows, one per attempt.
    QCOMPARE(driver->phones.size(), 2);
    // These rows chose "agent_oper1", so the new key now sits under the old names and no
    // ".unconfirmed" file is left.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key" }));
    QCOMPARE(readFileBytes(newPath), newPrivate);
    QVERIFY(serverAcceptsKeyFile(server, newPath));
}

void TestKeyRenewal::anotherOperatorAfterALostAnswer()
{
    // Both faults act once: oper1's upload is taken with its answer cut, and its read stalls.
    QJsonObject lost = faultRule("PUT", "me/publickey", QJsonObject { { "type", "truncate" } });
    lost.insert("times", 1);
    server.addFault(lost);
    QJsonObject unanswered = faultRule("GET", "me", QJsonObject { { "type", "stall" } });
    unanswered.insert("times", 1);
    server.addFault(unanswered);
    core->client.setRequestTimeout(2000);
    startWithOldPair();
    const QString otherBase = folder.filePath(QStringLiteral("agent_smsoper"));
    // First answer for oper1, second for the other operator.
    driver->fileAnswers = QStringList { base(), otherBase };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    const int mark = server.requestMark();
    askForANewKey();
    QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
    // Kept to show the other operator's renewal leaves this waiting file untouched.
    const QByteArray firstNewKey = readFileBytes(base() + ".unconfirmed.private.key");

    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    retype(loginEdit(window), OtherLogin);
    driver->setCodeLogin(OtherLogin);
    driver->codeAnswers = QStringList { DialogDriver::serverCode(), DialogDriver::serverCode() };
    askForANewKey(OtherPassword);
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);

    QCOMPARE(driver->fileDialogs, 2);
    QCOMPARE(core->signedIn.keyPath(), otherBase + QStringLiteral(".private.key"));
    const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
    QCOMPARE(uploads.size(), 2);
    // The second upload carries the other operator's public key.
    QCOMPARE(uploadedKey(uploads.at(1)), readFileBytes(otherBase + ".public.key"));
    QCOMPARE(opensslModulus(otherBase + ".private.key", false),
        opensslModulus(otherBase + ".public.key", true));
    // oper1's unconfirmed pair stays beside both settled pairs.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key",
            "agent_oper1.unconfirmed.private.key", "agent_oper1.unconfirmed.public.key",
            "agent_smsoper.private.key", "agent_smsoper.public.key" }));
    QCOMPARE(readFileBytes(base() + ".unconfirmed.private.key"), firstNewKey);
    QCOMPARE(readFileBytes(base() + ".private.key"), oldPrivate);
    // truncate let the server take oper1's first new key, so the waiting file holds a key it
    // accepts.
    QVERIFY(serverAcceptsKeyFile(server, base() + ".unconfirmed.private.key"));
}

void TestKeyRenewal::uploadLeftOpenSettledAtTheNextSignIn_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("checkAnswered");
    QTest::addColumn<QString>("language");

    // Each row sets whether the held upload was taken, which button starts the next sign-in,
    // whether the read that settles it is answered, and the language.
    QTest::newRow("taken; Enter") << true << "enter" << true << "en";
    QTest::newRow("not taken; Enter") << false << "enter" << true << "ru";
    QTest::newRow("taken; Create new key") << true << "create" << true << "ru";
    QTest::newRow("not taken; Create new key") << false << "create" << true << "en";
    QTest::newRow("the check unanswered; Enter") << true << "enter" << false << "";
}

// The program ends (the sign-in window is closed, the process goes) while the
// upload of a new key waits for its answer: both keys' files stay, and that
// operator's next sign-in, with either button, asks the server with a read
// signed by the new key which one it holds. The key files kept are then the
// server's key at the name chosen for it; without an answer both stay and the
// message says which file holds which.
void TestKeyRenewal::uploadLeftOpenSettledAtTheNextSignIn()
{
    QFETCH(bool, taken);
    QFETCH(QString, button);
    QFETCH(bool, checkAnswered);
    QFETCH(QString, language);

    // The upload is held open; done says whether the server has taken it.
    server.addFault(
        faultRule("PUT", "me/publickey", QJsonObject { { "type", "stall" }, { "done", taken } }));
    startWithOldPair();
    driver->fileAnswers = QStringList { base() };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    askForANewKey();
    // Polls until the held request has reached the server.
    QTRY_VERIFY_WITH_TIMEOUT(uploadArrived(), Wait);
    const QString privatePath = base() + QStringLiteral(".private.key");
    const QString waitingPath = base() + QStringLiteral(".unconfirmed.private.key");
    const QByteArray newPrivate = readFileBytes(waitingPath);
    QVERIFY(!newPrivate.isEmpty());
    // The program ends with the answer still out.
    driver.reset();
    core.reset();
    // Both pairs are on disk after the end, the old one unchanged.
    QCOMPARE(filesIn(folder.path()),
        QStringList({ "agent_oper1.private.key", "agent_oper1.public.key",
            "agent_oper1.unconfirmed.private.key", "agent_oper1.unconfirmed.public.key" }));
    QCOMPARE(readFileBytes(privatePath), oldPrivate);
    server.clearFaults();
    // In that row the settling read stalls too.
    if (!checkAnswered) {
        server.addFault(faultRule("GET", "me", QJsonObject { { "type", "stall" } }));
    }

    core = std::make_unique<SignInStandIn>(server, WindowLook::russian());
    core->loadLanguage(language.isEmpty() ? QStringLiteral("en") : language);
    if (!checkAnswered)
        core->client.setRequestTimeout(2000);
    driver = std::make_unique<DialogDriver>(&server, QStringLiteral("oper1"));
    // Used only if a new file dialog opens, that is when the key was not taken and "Create new
    // key" is clicked.
    driver->fileAnswers = QStringList { folder.filePath(QStringLiteral("agent_oper1_next")) };
    driver->codeAnswers = QStringList { DialogDriver::serverCode() };
    driver->onMessage = [&](NewDialogWidget *message) {
        if (!language.isEmpty() && driver->messages.size() == 1)
            WindowLook::saveScreenshot(message,
                QStringLiteral("signin_key_settled_%1_%2").arg(taken ? "taken" : "kept", language));
    };
    const Account oper1 = oldAccount();
    core->startAuthorization({ oper1 }, &oper1);
    // Taken after startAuthorization, so the list holds only the sign-in's requests.
    const int mark = server.requestMark();
    NewLoginWindow *window = nullptr;
    QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
    QTest::keyClicks(passwordEdit(window), Password);
    if (button == QLatin1String("enter"))
        QTest::mouseClick(enterButton(window), Qt::LeftButton);
    else
        QTest::mouseClick(createKeyButton(window), Qt::LeftButton);

    const auto translated = [](const char *text) {
        return QCoreApplication::translate("AuthorizationProcess", text);
    };
    // No answer: both keys stay, the message names each file, and the server still accepts the
    // waiting one, since this row's upload was taken.
    if (!checkAnswered) {
        QTRY_COMPARE_WITH_TIMEOUT(driver->messages.size(), 1, Wait);
        const QStringList lines = driver->messages.at(0).text.split('\n');
        QVERIFY(lines.contains(translated("new key: %1").arg(waitingPath)));
        QVERIFY(lines.contains(translated("previous key: %1").arg(privatePath)));
        QTRY_VERIFY((window = core->loginWindow()) && window->isEnabled());
        QCOMPARE(core->finished, 0);
        QCOMPARE(window->keyPath(), privatePath);
        QCOMPARE(readFileBytes(waitingPath), newPrivate);
        QCOMPARE(readFileBytes(privatePath), oldPrivate);
        server.clearFaults();
        QVERIFY(serverAcceptsKeyFile(server, waitingPath));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(core->finished, 1, Wait);
    QCOMPARE(driver->messages.size(), 1);
    // The "Operator key" message names privatePath when the key was taken and waitingPath when it
    // was not.
    QCOMPARE(driver->messages.at(0).title, translated("Operator key"));
    QVERIFY2(driver->messages.at(0).text.contains(taken ? privatePath : waitingPath),
        qPrintable(driver->messages.at(0).text));
    // One read, signed with the new key, asked the server.
    const QList<QJsonObject> requests = server.requestsSince(mark);
    // The second request is the settling read; the server's check of the new key's signature reads
    // ok or bad as it holds that key or not.
    QCOMPARE(requests.at(1).value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(requests.at(1).value("signature").toString(),
        taken ? QStringLiteral("ok") : QStringLiteral("bad"));
    // Not taken and "Create new key": after settling, renewal goes on with a file dialog for
    // "agent_oper1_next".
    const bool renewedAgain = !taken && button == QLatin1String("create");
    QCOMPARE(driver->fileDialogs, renewedAgain ? 1 : 0);
    const QString signedWith = renewedAgain
        ? folder.filePath(QStringLiteral("agent_oper1_next.private.key"))
        : privatePath;
    QCOMPARE(core->signedIn.keyPath(), signedWith);
    // The private file holds the new key if taken, else the old one; the waiting file is gone
    // either way.
    QCOMPARE(readFileBytes(privatePath), taken ? newPrivate : oldPrivate);
    QVERIFY(!QFile::exists(waitingPath));
    QCOMPARE(opensslModulus(privatePath, false), opensslModulus(base() + ".public.key", true));
    QVERIFY(serverAcceptsKeyFile(server, signedWith));
    QVERIFY(nextRequestIsSigned(*core, server, Wait));
    // No .json record remains in the pending keys folder once settled.
    QCOMPARE(QDir(DataFolder().pendingKeysFolderPath()).entryList({ "*.json" }, QDir::Files),
        QStringList());
}

bool TestKeyRenewal::uploadArrived()
{
    // The server's fault listing; any rule that has fired means the held upload arrived, since
    // this is only called while the upload rule is the sole one.
    const QJsonArray rules
        = server.control("GET", QStringLiteral("/faults")).toObject().value("faults").toArray();
    for (const QJsonValue &rule : rules) {
        if (rule.toObject().value("fired").toInt() > 0)
            return true;
    }
    return false;
}

// The server takes the upload and resets the connection before its answer, once. The upload
// is not sent again with its used code, so no second code window comes; the read signed by the
// new key finds that the server holds it, and the renewal ends with the file of that key.
void TestKeyRenewal::connectionResetAfterTheUploadWasTaken()
{
    // The server takes the upload, then resets the connection, only once.
    QJsonObject lost = faultRule(
        "PUT", "me/publickey", QJsonObject { { "type", "reset" }, { "done", true } });
    lost.insert("times", 1);
    server.addFault(lost);
    startWithOldPair();
    driver->fileAnswers = QStringList { base() };
    // A second code is queued, so a second code window would be answered and counted in phones.
    driver->codeAnswers = QStringList { DialogDriver::serverCode(), DialogDriver::serverCode() };
    const int mark = server.requestMark();
    askForANewKey();
    // Waits on the sum, so either a finish or a message ends the wait; the checks below tell
    // which.
    QTRY_COMPARE_WITH_TIMEOUT(core->finished + driver->messages.size(), 1, Wait);

    QCOMPARE(driver->phones.size(), 1);
    QCOMPARE(driver->messages.size(), 0);
    QCOMPARE(core->finished, 1);
    const QList<QJsonObject> uploads = keyUploads(server.requestsSince(mark));
    QCOMPARE(uploads.size(), 1);
    // The public file is found by replacing ".private." with ".public.": base()+".private.key"
    // gives base()+".public.key".
    const QString kept = core->signedIn.keyPath();
    QCOMPARE(opensslModulus(kept, false),
        opensslModulus(QString(kept).replace(".private.", ".public."), true));
    QCOMPARE(uploadedKey(uploads.at(0)),
        readFileBytes(QString(kept).replace(".private.", ".public.")));
    QVERIFY(serverAcceptsKeyFile(server, kept));
}

QTEST_MAIN(TestKeyRenewal)
#include "testkeyrenewal.moc"
