/*
 * Drives a session's user road end to end against a test server: a signed-in REST client and a
 * CoreStandIn open the main window, a test opens a user form on a point's row, fills it and
 * presses save, then checks what the server logged since a request mark, the key, settings and QR
 * files written under the test home, their modes, the dialogs seen and the smart card window.
 * Fault rules on the server cut, stall, reset or refuse requests, a file size limit makes writes
 * fail, and some tests end the session while a key is generated or its answer waits. Each test
 * runs on a reset server, an emptied home and a fresh session from init. Cleanup drops the core
 * before the client it was built on, then expects no live point list and no open dialog.
 */
#include "dealerserver.h"
#include "filesizelimit.h"
#include "framedriver.h"
#include "restclienttestsupport.h"
#include "sessiontestsupport.h"
#include "testhome.h"
#include "userroadoutcome.h"
#include "windowlook.h"

#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/session/session.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/keymanager.h"
#include "stallwick/core/storage/pendingkeyrecord.h"
#include "stallwick/core/storage/pendingkeys.h"
#include "stallwick/core/storage/userqrcode.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include "panelry/abstractfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/newbasewidget.h"
#include "panelry/newdialogwidget.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/userlistview.h"
#include "platform/ledgerpane/userview.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextEdit>
#include <QTranslator>

#include <memory>

using namespace RestClientTestSupport;
using namespace SessionTestSupport;
using UserRoadOutcome::contentsOf;
using UserRoadOutcome::filesIn;

namespace {

// Generous: a 4096-bit key takes seconds on a loaded machine.
constexpr int KeyWait = 120000;

// Point 1 allows capi and pwd (1024-bit keys), point 2 rsa_sha512 and pwd
// (4096-bit keys).
constexpr int CapiPoint = 1;
constexpr int RsaPoint = 2;

// What a save is asked to produce, in the order key, settings file, QR image, smart card; rows
// build it positionally, so Options { true, false, true } asks for a key and a QR image and
// nothing else.
struct Options
{
    bool key = false;
    bool config = false;
    bool qr = false;
    bool card = false;
    // Hands the four flags in the same order to UserOptions, used where a test emits userCreated
    // itself instead of pressing the form's button.
    UserOptions toUserOptions() const { return UserOptions(key, config, qr, card); }
};

// Counts the entries under /proc/self/task, one per thread of the process on Linux; tests compare
// it before and after a save to see the key worker thread start and go away.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

// The first link of a rich text.
QString firstHref(const QString &html)
{
    // Lets Qt parse the HTML so anchors are found as character formats rather than by searching
    // the text.
    QTextDocument document;
    document.setHtml(html);
    // Walks blocks and then fragments in document order, so the first anchor met is the first link
    // of the text.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isAnchor())
                return fragment.fragment().charFormat().anchorHref();
        }
    }
    // No anchor: the empty string, which the dialog answers in userRoad read as "press the button
    // instead".
    return QString();
}

// Asks openssl to read the file as a Microsoft private key BLOB, check it and print it; userRoad
// expects the first line of that text, e.g. "Private-Key: (1024 bit, 2 primes)".
QString keyBits(const QString &privateKeyPath)
{
    const PeerResult result = runPeer(QStringLiteral("openssl"),
        { "rsa", "-inform", "MSBLOB", "-in", privateKeyPath, "-check", "-noout", "-text" });
    // Any failure or a missing check line gives a fixed text that never equals the expected first
    // line, so the comparison fails with a readable value.
    if (result.exitCode != 0 || !result.output.contains("RSA key ok"))
        return QStringLiteral("not a valid key");
    const QByteArray first = result.output.left(result.output.indexOf('\n'));
    return QString::fromLatin1(first);
}

// With a language, the program's look and, for "ru", its Russian, while the
// pictures of a test are taken; the test's icons and English come back at
// the end.
class PictureLook
{
public:
    // The icons folder is stored so the destructor can put the test icons back.
    PictureLook(const QString &language, const QString &testIcons)
        : language(language), testIcons(testIcons)
    {
        // An empty language changes nothing, and the destructor then does nothing either.
        if (language.isEmpty())
            return;
        StallwickResources::applyLook();
        // The Russian translator is installed only for "ru" and only when its file loads; "en"
        // runs with the look alone.
        if (language == QLatin1String("ru") && russian.load(WindowLook::russian()))
            QCoreApplication::installTranslator(&russian);
    }
    // Undoes the constructor for the next test: translator out, style sheet cleared, the test
    // icons installed again.
    ~PictureLook()
    {
        if (language.isEmpty())
            return;
        QCoreApplication::removeTranslator(&russian);
        qApp->setStyleSheet(QString());
        installTestIcons(testIcons);
    }

private:
    QString language;
    QString testIcons;
    // Kept as a member because an installed translator must stay alive until it is removed in the
    // destructor.
    QTranslator russian;
};

// Opens links the way the desktop would, noting each.
class LinkOpener : public QObject
{
    Q_OBJECT

public:
    // Routes QDesktopServices::openUrl of "file" URLs to the slot named "open" instead of the
    // desktop; the slot is found by that name, so it must stay a slot.
    LinkOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unset on destruction so a later open of a file URL does not reach a deleted object.
    ~LinkOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Each URL in the order it was opened; userRoad expects exactly one, the user's folder.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Needed for Options to be a QTest data column read by QFETCH.
Q_DECLARE_METATYPE(Options)

class TestSessionUserRoad : public QObject, private ServerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void userRoad_data();
    void userRoad();
    void cardPageOfTheUser_data();
    void cardPageOfTheUser();
    void refusedCreate_data();
    void refusedCreate();
    void failedKeyUpdateKeepsTheOldKeys_data();
    void failedKeyUpdateKeepsTheOldKeys();
    void lostAnswerKeepsTheNewKey_data();
    void lostAnswerKeepsTheNewKey();
    void keysFolderRefused();
    void roomRunsOut_data();
    void roomRunsOut();
    void expiryAfterKeyGeneration();
    void deletedDuringGeneration();
    void sessionEndsDuringGeneration_data();
    void sessionEndsDuringGeneration();
    void sessionEndsWhileTheAnswerWaits_data();
    void sessionEndsWhileTheAnswerWaits();
    void confirmedSaveClearsKeptKeys();
    void createResetAfterTheServerTookIt();

private:
    // Signs in a client, starts the core on it and waits until the main window shows and one point
    // list is loaded; false on any failure.
    bool openSession();
    // Opens the form of a new user on the point's row.
    UserView *openNewUserForm(int pointId);
    // Opens the form of the user at that index of the point's row, as a click on that user would.
    UserView *openUserForm(int pointId, int userIndex);
    // The row showing the point with that id, or null.
    PointItemListView *rowOf(int pointId) const;
    // Sets the form's fields by object name, as a user filling the form would.
    static void fill(UserView *form, const QString &login, const QString &name,
        SignatureType::Type kind, const QString &password, const Options &options);
    // The folder the point's user folders are made in under the test home.
    QString pointFolder(int pointId) const;
    // The user requests the server logged since the given mark.
    QList<QJsonObject> userRequests(int mark);
    // Until the view has the result of the form's request: the form closes
    // on success and shows its error otherwise.
    static bool waitForResult(QSignalSpy &announced, UserView *form);

    // Emptied in init, so each test starts with no key files and no pending key record.
    TestHome home;
    // Holds the test icons and the server seed for the whole run.
    QTemporaryDir folder;
    QString seed;
    // Owns the signed-in client; the core holds only a raw pointer to it, so the core must go
    // first.
    std::unique_ptr<RestClient> client;
    // Reset by some tests to end the session as the program does on quitting; may therefore be
    // null by cleanup.
    std::unique_ptr<CoreStandIn> core;
    // The point lists still alive, as counted by watchLists: one once the session has loaded, none
    // after the session ends.
    std::shared_ptr<QSet<IPointList *>> lists;
};

// Starts one server for all tests from a seed file written here, and makes every SSL connection
// trust that server's certificate.
void TestSessionUserRoad::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(folder.isValid());
    installTestIcons(folder.filePath(QStringLiteral("icons")));
    seed = folder.filePath(QStringLiteral("seed.json"));
    QVERIFY(writeSeed(seed, 4, { 5, 4 }));
    QVERIFY(server.start({ QStringLiteral("--seed"), seed }));
    QSslConfiguration::setDefaultConfiguration(server.trustingConfiguration());
}

// A failure in any step fails the test before its body runs.
void TestSessionUserRoad::init()
{
    resetServer();
    QVERIFY(home.emptyHome());
    QVERIFY(openSession());
}

// Order matters: the core was built on client.get(), so it is reset before the client; then each
// point list and dialog must be gone.
void TestSessionUserRoad::cleanup()
{
    core.reset();
    client.reset();
    QCOMPARE(lists->size(), 0);
    QCOMPARE(DialogWatch::openDialogs(), 0);
}

// A null client means sign-in failed and the test stops in init.
bool TestSessionUserRoad::openSession()
{
    client = signedIn();
    if (!client)
        return false;
    // The list watch is attached before the core starts so the first point list is counted.
    lists = watchLists(client.get());
    core = std::make_unique<CoreStandIn>(client.get());
    core->start();
    // Visible and enabled alone is not enough: the rows used by the tests exist only once the
    // point list has loaded.
    return waitUntil([this] {
        NewMainWindow *window = core->mainWindow();
        return window && window->isVisible() && window->isEnabled() && lists->size() == 1;
    });
}

// Rows without an item are skipped; null when no row has the point, which callers turn into a
// failed QVERIFY.
PointItemListView *TestSessionUserRoad::rowOf(int pointId) const
{
    const auto rows = core->view()->pointRows();
    for (PointItemListView *row : rows) {
        if (row->item() && row->item()->point()->id()->value() == pointId)
            return row;
    }
    return nullptr;
}

UserView *TestSessionUserRoad::openNewUserForm(int pointId)
{
    // The spy is made before the click so it records the viewChanged the click causes.
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    PointItemListView *row = rowOf(pointId);
    if (!row)
        return nullptr;
    auto *add = row->userList()->findChild<QPushButton *>(QStringLiteral("pushButtonAddUser"));
    QTest::mouseClick(add, Qt::LeftButton);
    // The last announced view is the form; null if no row matched or nothing was announced, or if
    // that view is not a UserView.
    return announced.isEmpty() ? nullptr
                               : dynamic_cast<UserView *>(announced.last().at(0).value<IView *>());
}

// Same announcement pattern as openNewUserForm, but the row's signal is emitted directly with the
// chosen user.
UserView *TestSessionUserRoad::openUserForm(int pointId, int userIndex)
{
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    PointItemListView *row = rowOf(pointId);
    // Null when the row is missing or holds no user at that index.
    if (!row || !row->item()->user(userIndex))
        return nullptr;
    emit row->openUserClicked(row->item(), row->item()->user(userIndex));
    return announced.isEmpty() ? nullptr
                               : dynamic_cast<UserView *>(announced.last().at(0).value<IView *>());
}

// Values go through the field views, not the stage user, so the form's own conversion runs; the
// signature type is passed as the decimal text of its enum value.
void TestSessionUserRoad::fill(UserView *form, const QString &login, const QString &name,
    SignatureType::Type kind, const QString &password, const Options &options)
{
    const auto set = [form](const char *field, const QVariant &value) {
        form->findChild<AbstractFieldView *>(QLatin1String(field))->setValue(value);
    };
    set("fieldLogin", login);
    set("fieldName", name);
    set("fieldSignatureType", QString::number(int(kind)));
    set("fieldPassword", password);
    set("fieldGenerateKey", options.key);
    set("fieldConfig", options.config);
    set("fieldQrCode", options.qr);
    set("fieldSmartCard", options.card);
}

// Point 1 maps to <home>/Stallwick/keys/p1_Kiosk_1 and any other id to p<id>_Tochka_2; the titles
// must match the ones the program uses for these points.
QString TestSessionUserRoad::pointFolder(int pointId) const
{
    const QString title
        = pointId == CapiPoint ? QStringLiteral("Kiosk_1") : QStringLiteral("Tochka_2");
    return QStringLiteral("%1/Stallwick/keys/p%2_%3").arg(home.homePath()).arg(pointId).arg(title);
}

QList<QJsonObject> TestSessionUserRoad::userRequests(int mark)
{
    return UserRoadOutcome::userRequests(server, mark);
}

// Done when the view announces a null view (the form closed after success), when the form is
// deleted, or when it shows an error; waits up to KeyWait for slow key generation.
bool TestSessionUserRoad::waitForResult(QSignalSpy &announced, UserView *form)
{
    // The form may be deleted while waiting; the QPointer reads null then instead of dangling.
    const QPointer<UserView> guarded(form);
    return waitUntil(
        [&] {
            // Every recorded announcement is checked, not just the last, so a null one followed by
            // another view still counts.
            for (const QList<QVariant> &arguments : qAsConst(announced)) {
                if (!arguments.at(0).value<IView *>())
                    return true;
            }
            return !guarded || !guarded->errorText().isEmpty();
        },
        KeyWait);
}

// One row per combination of signature kind and requested outputs; bits 0 means no key, an empty
// dialog means none, "saved" a success dialog and any other text an error dialog.
void TestSessionUserRoad::userRoad_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Options>("options");
    QTest::addColumn<bool>("byForm");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("dialog");

    // %1 is replaced by the row's login, so a login with a quote and ampersand ends up in file
    // names too.
    const QStringList keys { "u%1_Anna_Li.private.key", "u%1_Anna_Li.private.pem",
        "u%1_Anna_Li.public.key", "u%1_Anna_Li.public.pem" };
    const QString qr = QStringLiteral("u%1_Anna_Li_QR.png");
    QTest::newRow("none (pwd)") << CapiPoint << int(SignatureType::Pwd) << Options {} << true
                                << "op7" << QStringList() << 0 << "";
    QTest::newRow("key (capi), a login with quote and ampersand")
        << CapiPoint << int(SignatureType::Capi) << Options { true } << true << "o'neil&co" << keys
        << 1024 << "saved";
    QTest::newRow("key, settings file and QR image (capi)")
        << CapiPoint << int(SignatureType::Capi) << Options { true, true, true } << true << "op7"
        << keys + QStringList { "settings.ini", qr } << 1024 << "saved";
    // The rsa_sha512 row goes through the signal path and expects the key files but no QR image,
    // with an error dialog.
    QTest::newRow("key and QR image (rsa_sha512): no QR")
        << RsaPoint << int(SignatureType::RsaSha512) << Options { true, false, true } << false
        << "op7" << keys << 4096 << "QR not written";
    QTest::newRow("settings file only (pwd)")
        << CapiPoint << int(SignatureType::Pwd) << Options { false, true } << true << "op7"
        << QStringList { "settings.ini" } << 0 << "saved";
    // A QR image without a key produces no file and no dialog.
    QTest::newRow("QR image only (pwd): nothing")
        << CapiPoint << int(SignatureType::Pwd) << Options { false, false, true } << false << "op7"
        << QStringList() << 0 << "";
    QTest::newRow("key and smart card (capi)")
        << CapiPoint << int(SignatureType::Capi) << Options { true, false, false, true } << true
        << "op7" << keys << 1024 << "saved";
}

void TestSessionUserRoad::userRoad()
{
    QFETCH(int, point);
    QFETCH(int, kind);
    QFETCH(Options, options);
    QFETCH(bool, byForm);
    QFETCH(QString, login);
    QFETCH(QStringList, files);
    QFETCH(int, bits);
    QFETCH(QString, dialog);

    // The names of the key files and the QR image hold the login.
    for (QString &file : files)
        file.replace(QStringLiteral("%1"), login);
    // Sorted because lists compare in order and the listing of the folder is compared sorted.
    files.sort();
    // For login op7 at point 1 this is .../p1_Kiosk_1/uop7_Anna_Li.
    const QString userFolder = pointFolder(point) + QStringLiteral("/u%1_Anna_Li").arg(login);
    const QString password = QStringLiteral("Secret-7x");
    UserView *form = openNewUserForm(point);
    QVERIFY(form);
    IStageUser *user = form->user();
    // What the stage user holds when the view hears the result.
    QString passwordAtResult = QStringLiteral("unset");
    QByteArray keyAtResult = "unset";
    // Records the stage user's password and key at the moment the view announces a null view, the
    // result of the save.
    connect(core->view()->signaler, &LedgerpaneSignaler::viewChanged, this, [&](IView *view) {
        if (!view) {
            passwordAtResult = user->password()->value();
            keyAtResult = user->publicKey()->value();
        }
    });
    LinkOpener links;
    DialogWatch dialogs;
    // Follows the first link of a dialog's text, so LinkOpener sees the folder link, and presses
    // the button when the text has none.
    dialogs.answer = [](NewDialogWidget *shown) {
        auto *label = shown->findChild<QLabel *>(QStringLiteral("labelText"));
        const QString href = firstHref(label->text());
        if (href.isEmpty())
            emit shown->buttonClicked();
        else
            emit label->linkActivated(href);
    };
    // Taken before the save so only this road's requests are counted.
    const int mark = server.requestMark();
    if (byForm) {
        fill(form, login, QStringLiteral("Анна Ли"), SignatureType::Type(kind), password, options);
        emit form->buttonClicked();
    } else {
        user->login()->setValue(login);
        user->name()->setValue(QStringLiteral("Анна Ли"));
        user->signatureType()->setValue(SignatureType::Type(kind));
        user->password()->setValue(password);
        // The signal path: the view is told of the new user directly, as the form would do, with
        // the options converted.
        emit core->view()->signaler->userCreated(user, options.toUserOptions());
    }
    if (byForm) {
        // The password stops being the sentinel only once the null view was announced.
        QVERIFY(waitUntil([&] { return passwordAtResult != QLatin1String("unset"); }, KeyWait));
    } else {
        // The view did not send this request and leaves the form as it is.
        QVERIFY(waitUntil(
            [&] { return !userRequests(mark).isEmpty() && !form->isWaitStateEnabled(); }, KeyWait));
        // Read at once, because on this path nothing is announced to the spy's handler.
        passwordAtResult = user->password()->value();
        keyAtResult = user->publicKey()->value();
    }

    const QList<QJsonObject> requests = userRequests(mark);
    // One request, answered 200: the create was sent once and taken.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value("status").toInt(), 200);
    // After the result the stage user holds neither the password nor the key.
    QCOMPARE(passwordAtResult, QString());
    QCOMPARE(keyAtResult, QByteArray());
    QCOMPARE(filesIn(userFolder), files);
    // The folder exists exactly when some file is expected, so no empty folder is left behind.
    QCOMPARE(QDir(userFolder).exists(), !files.isEmpty());
    // The key sent is read from the Signature object of the logged request body.
    const QJsonObject sent
        = QJsonDocument::fromJson(requests.at(0).value("body").toString().toUtf8())
              .object()
              .value("Signature")
              .toObject();
    // With a key, checks its size, that the folder and private files are owner-only, and that the
    // key sent is the Base64 of the public key file's bytes.
    if (bits) {
        const QString base = QStringLiteral("%1/u%2_Anna_Li").arg(userFolder, login);
        QCOMPARE(keyBits(base + ".private.key"),
            QStringLiteral("Private-Key: (%1 bit, 2 primes)").arg(bits));
        QCOMPARE(modeOf(userFolder), ownerOnlyFolder());
        QCOMPARE(modeOf(base + ".private.key"), ownerOnly());
        QCOMPARE(modeOf(base + ".private.pem"), ownerOnly());
        QCOMPARE(sent.value("PublicKey").toString().toLatin1(),
            readFileBytes(base + ".public.key").toBase64());
    } else {
        // Without a key the request carries an empty public key.
        QCOMPARE(sent.value("PublicKey").toString(), QString());
    }
    if (files.contains("settings.ini")) {
        // The settings file is owner-only, holds the name in Windows-1251, and the password and
        // private key file name in UTF-8.
        const QByteArray ini = readFileBytes(userFolder + "/settings.ini");
        QCOMPARE(modeOf(userFolder + "/settings.ini"), ownerOnly());
        QVERIFY(ini.contains(
            QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("name=Анна Ли"))));
        QVERIFY(ini.contains(("password=" + password).toUtf8()));
        QVERIFY(
            ini.contains(QStringLiteral("keyPrivate=u%1_Anna_Li.private.key").arg(login).toUtf8()));
    }
    const QString qrPath = QStringLiteral("%1/u%2_Anna_Li_QR.png").arg(userFolder, login);
    if (files.contains(QFileInfo(qrPath).fileName())) {
        // Decodes the QR image as raw binary and compares it with the payload built from login,
        // point and the private key file's bytes.
        const PeerResult decoded
            = runPeer(QStringLiteral("zbarimg"), { "--raw", "-q", "-Sbinary", qrPath });
        QCOMPARE(decoded.exitCode, 0);
        const QByteArray privateKey
            = readFileBytes(QStringLiteral("%1/u%2_Anna_Li.private.key").arg(userFolder, login));
        QCOMPARE(decoded.output, userQrPayload(login, point, privateKey));
    }

    // At most one dialog; the rows with an empty dialog expect none.
    QCOMPARE(dialogs.seen.size(), dialog.isEmpty() ? 0 : 1);
    if (!dialog.isEmpty()) {
        const SeenDialog &seen = dialogs.seen.at(0);
        QCOMPARE(seen.title, QStringLiteral("Save user info"));
        // Any dialog other than "saved" is an error dialog that lists the files not written, among
        // them the QR image's path escaped for HTML.
        QCOMPARE(seen.isError, dialog != QLatin1String("saved"));
        QVERIFY(seen.text.contains(QStringLiteral("Files for this user saved to folder")));
        // The folder link in the dialog was followed once, to the user's folder.
        QCOMPARE(links.opened.size(), 1);
        QCOMPARE(links.opened.at(0).toLocalFile(), userFolder);
        if (seen.isError) {
            QVERIFY(seen.text.contains(QStringLiteral("These files could not be written:")));
            QVERIFY(seen.text.contains(qrPath.toHtmlEscaped()));
        }
    }
    // The card window is shown exactly when the card was asked for; in write mode it carries the
    // point id, login, password and the public key file's text.
    auto *card = core->mainWindow()->findChild<NewSmartCardWindow *>();
    const bool cardShown = card && card->isVisible();
    QCOMPARE(cardShown, options.card);
    if (options.card) {
        QVERIFY(card->isWriteMode());
        QCOMPARE(card->userData().pointId, QString::number(point));
        QCOMPARE(card->userData().login, login);
        QCOMPARE(card->userData().password, password);
        QCOMPARE(card->userData().key,
            QString::fromUtf8(
                readFileBytes(QStringLiteral("%1/u%2_Anna_Li.public.key").arg(userFolder, login))));
    }
}

// keyNote is the last line of the card window's log; empty for pwd, where no key note is expected.
void TestSessionUserRoad::cardPageOfTheUser_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("keyNote");

    QTest::newRow("rsa_sha512 edited without a new key")
        << RsaPoint << int(SignatureType::RsaSha512) << true
        << "The key will not be written: no new key was made for this user.";
    QTest::newRow("capi made with a new key")
        << CapiPoint << int(SignatureType::Capi) << false
        << "The key will not be written: the key has 148 bytes, the card's key record holds 32.";
    QTest::newRow("pwd, no key") << CapiPoint << int(SignatureType::Pwd) << false << "";
}

// The card page opens with the keyboard in its PIN field and tells, before
// anything is written, whether the card will carry the user's key.
void TestSessionUserRoad::cardPageOfTheUser()
{
    QFETCH(int, point);
    QFETCH(int, kind);
    QFETCH(bool, edited);
    QFETCH(QString, keyNote);

    // A key is asked for only for kinds other than pwd.
    const bool keyKind = kind != int(SignatureType::Pwd);
    DialogWatch dialogs;
    UserView *form = openNewUserForm(point);
    QVERIFY(form);
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    // The card is asked for on the create unless the row is "edited", where it is asked for on the
    // later edit instead.
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Type(kind),
        QStringLiteral("Secret-7x"), Options { keyKind, false, false, !edited });
    emit form->buttonClicked();
    QVERIFY(waitForResult(announced, form));
    if (edited) {
        form = openUserForm(point, 0);
        QVERIFY(form);
        // Cleared so the earlier create's null announcement does not end the next wait at once.
        announced.clear();
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldPassword"))
            ->setValue(QStringLiteral("Secret-8y"));
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldSmartCard"))->setValue(true);
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
    }

    auto *card = core->mainWindow()->findChild<NewSmartCardWindow *>();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    QVERIFY(card->isWriteMode());
    const QString log = card->findChild<QTextEdit *>()->toPlainText();
    // Only the text after the log's last newline is compared.
    QCOMPARE(log.mid(log.lastIndexOf(QLatin1Char('\n')) + 1), keyNote);
    auto *pinEditor = card->findChild<LineEditInputFieldView *>()->findChild<QLineEdit *>();
    // QTRY waits for focus to reach the PIN line editor inside the card window.
    QTRY_COMPARE(core->mainWindow()->focusWidget(), pinEditor);
}

// "login taken" reuses user1, which the test itself creates first; the server error's text holds
// markup and an ampersand to check it is shown as plain text.
void TestSessionUserRoad::refusedCreate_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("text");

    QTest::newRow("login taken") << "user1" << false << "The request is invalid";
    QTest::newRow("server error") << "op7" << true << "<b>Сбой</b> & отказ";
}

// A refused create after key generation leaves no key file, no settings
// file and no result dialog; the password and key are cleared.
void TestSessionUserRoad::refusedCreate()
{
    QFETCH(QString, login);
    QFETCH(bool, serverFails);
    QFETCH(QString, text);

    // A pwd user with login user1 is created first so that a second create with that login is
    // refused.
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    fill(form, QStringLiteral("user1"), QStringLiteral("Анна Ли"), SignatureType::Pwd,
        QStringLiteral("Secret-7x"), Options {});
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    emit form->buttonClicked();
    QVERIFY(waitForResult(announced, form));
    form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    // Cleared so the first create's null announcement does not satisfy the next wait.
    announced.clear();
    if (serverFails)
        server.addFault(faultRule("POST", "points/*/users", errorAction("InvalidRequest", 400, text)));
    DialogWatch dialogs;
    fill(form, login, QStringLiteral("Анна Ли"), SignatureType::Capi, QStringLiteral("Secret-7x"),
        Options { true, true, true });
    emit form->buttonClicked();
    QVERIFY(waitForResult(announced, form));

    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.at(0).title, QStringLiteral("Error create a user"));
    QVERIFY(dialogs.seen.at(0).text.contains(text));
    // Plain text, so markup in the server's text is shown as written.
    QCOMPARE(dialogs.seen.at(0).format, Qt::PlainText);
    QVERIFY(dialogs.seen.at(0).isError);
    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/u%1_Anna_Li").arg(login);
    // No file in the user's folder, and the stage user's password and key are cleared.
    QCOMPARE(filesIn(userFolder), QStringList());
    QCOMPARE(form->user()->password()->value(), QString());
    QCOMPARE(form->user()->publicKey()->value(), QByteArray());
}

void TestSessionUserRoad::failedKeyUpdateKeepsTheOldKeys_data()
{
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<bool>("expires");

    QTest::newRow("the update fails") << errorAction("InvalidRequest", 400) << false;
    // The session goes inside the client's signal, and the key manager
    // with it, before the answer reaches it: the new key's files stay apart.
    QTest::newRow("the session expires on the update")
        << errorAction("SessionExpired", 401) << true;
}

// A changed user whose key is regenerated, and whose key update fails or
// ends the session, keeps the key files of the first road byte for byte. A
// session that ends before the answer reaches it cannot tell that the server
// refused the key: its files stay apart, with their record, for the next
// start to name.
void TestSessionUserRoad::failedKeyUpdateKeepsTheOldKeys()
{
    QFETCH(QJsonObject, action);
    QFETCH(bool, expires);

    // The first road: a capi user with a key, whose four key files are kept byte for byte to
    // compare later.
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    DialogWatch dialogs;
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true });
    emit form->buttonClicked();
    QVERIFY(waitForResult(announced, form));
    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li");
    QMap<QString, QByteArray> before;
    for (const QString &name : filesIn(userFolder))
        before.insert(name, readFileBytes(userFolder + '/' + name));
    // Four files: the private and public key, each as BLOB and PEM.
    QCOMPARE(before.size(), 4);

    // Only the key update is made to fail, after the first road has succeeded.
    server.addFault(faultRule("PUT", "points/*/users/*/key", action));
    form = openUserForm(CapiPoint, 0);
    QVERIFY(form);
    announced.clear();
    // Marked after the first road so only the update's requests count.
    const int mark = server.requestMark();
    form->findChild<AbstractFieldView *>(QStringLiteral("fieldGenerateKey"))->setValue(true);
    emit form->buttonClicked();
    // On expiry no error dialog follows: the one dialog seen is the first road's saved dialog.
    if (expires) {
        QVERIFY(waitUntil([this] { return core->disconnected == 1; }, KeyWait));
        QVERIFY(!core->session());
        QCOMPARE(dialogs.seen.size(), 1);
    } else {
        QVERIFY(waitForResult(announced, form));
        // Otherwise the first road's dialog and the update's error dialog.
        QCOMPARE(dialogs.seen.size(), 2);
        QCOMPARE(dialogs.seen.at(1).title, QStringLiteral("Error update a user"));
    }

    const QList<QJsonObject> requests = userRequests(mark);
    // Only the key request went out.
    QCOMPARE(methodsAndPaths(requests), QStringList { "PUT Points/1/Users/op7/Key" });
    QMap<QString, QByteArray> after;
    for (const QString &name : filesIn(userFolder))
        after.insert(name, readFileBytes(userFolder + '/' + name));
    // take removes each old file from the map, so what remains afterwards is only what the update
    // added.
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        QCOMPARE(after.take(file.key()), file.value());
    // A refused update adds no file.
    if (!expires) {
        QVERIFY(after.isEmpty());
        return;
    }
    // On expiry the new key's four files stay under the .unconfirmed name, hold one key, match the
    // key sent, and one pending record names them.
    const QString waiting = userFolder + QStringLiteral("/uop7_Anna_Li.unconfirmed");
    QCOMPARE(after.keys().size(), 4);
    QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(waiting));
    QCOMPARE(
        UserRoadOutcome::sentPublicKey(requests.first()), readFileBytes(waiting + ".public.key"));
    const QList<PendingKeys::KeptKey> kept = PendingKeys().recover();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().files.size(), 4);
}

void TestSessionUserRoad::lostAnswerKeepsTheNewKey_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("lostPath");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("language");

    // truncate cuts the answer; stall withholds it, with done telling the server to carry out the
    // request first.
    const QJsonObject cut { { "type", "truncate" } };
    const QJsonObject withheld { { "type", "stall" }, { "done", true } };
    // A 500 answer; done true when the server takes the user or key before failing, false when it
    // does not.
    const auto serverError = [](bool done) {
        QJsonObject action = errorAction("Internal", 500, QStringLiteral("Internal server error"));
        action.insert("done", done);
        return action;
    };
    // Rows with a language also save a screenshot of the first dialog in that look.
    QTest::newRow("create, the answer cut") << true << "points/*/users" << cut << 1 << true << "ru";
    QTest::newRow("create, no answer until the deadline")
        << true << "points/*/users" << withheld << 1 << true << "";
    QTest::newRow("key update, the answer cut")
        << false << "points/*/users/*/key" << cut << 1 << true << "en";
    QTest::newRow("key update, no answer until the deadline")
        << false << "points/*/users/*/key" << withheld << 1 << true << "";
    QTest::newRow("key update, the answer cut twice")
        << false << "points/*/users/*/key" << cut << 2 << true << "";
    // Here the password request's answer is cut, so the key request never goes out and no key is
    // kept.
    QTest::newRow("update, the password's answer cut before the key went out")
        << false << "points/*/users/*/password" << cut << 1 << false << "";
    QTest::newRow("create, a server error after it took the user")
        << true << "points/*/users" << serverError(true) << 1 << true << "";
    QTest::newRow("create, a server error before it took the user")
        << true << "points/*/users" << serverError(false) << 1 << true << "";
    QTest::newRow("key update, a server error after it took the key")
        << false << "points/*/users/*/key" << serverError(true) << 1 << true << "";
    QTest::newRow("key update, a server error before it took the key")
        << false << "points/*/users/*/key" << serverError(false) << 1 << true << "";
}

// A create or a key update whose answer never comes whole: the server may
// hold the new key, so its files stay, under names of their own beside the
// key files of before, and the message names them. Where the key request
// never went out, the new key files go as after a refusal.
void TestSessionUserRoad::lostAnswerKeepsTheNewKey()
{
    QFETCH(bool, isNew);
    QFETCH(QString, lostPath);
    QFETCH(QJsonObject, action);
    QFETCH(int, attempts);
    QFETCH(bool, kept);
    QFETCH(QString, language);

    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li");
    const QString base = userFolder + QStringLiteral("/uop7_Anna_Li");
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    QMap<QString, QByteArray> before;
    // An update needs a user with a key first; its four files are the "before" that must survive.
    if (!isNew) {
        DialogWatch created;
        UserView *form = openNewUserForm(CapiPoint);
        QVERIFY(form);
        fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
            QStringLiteral("Secret-7x"), Options { true });
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
        before = contentsOf(userFolder);
        QCOMPARE(before.size(), 4);
    }
    // Installed after the first road so only the dialogs of the failing road are taken in that
    // look.
    const PictureLook look(language, folder.filePath(QStringLiteral("icons")));
    // Translated after the look is installed, so with "ru" they match the Russian dialog.
    const QString title = QCoreApplication::translate(
        "Session", isNew ? "Error create a user" : "Error update a user");
    const QString keptIn = QCoreApplication::translate(
        "Session", "The new key is kept in the folder %1, in the files %2.");
    server.addFault(faultRule(isNew ? "POST" : "PUT", lostPath, action));
    // When the server does the work and then stalls, the client's timeout is cut to 2000 ms so the
    // answer's absence ends within the test.
    if (action.value("done").toBool())
        client->setRequestTimeout(2000);
    DialogWatch dialogs;
    // Only the first dialog of the failing road is pictured.
    dialogs.answer = [&](NewDialogWidget *shown) {
        if (!language.isEmpty() && dialogs.seen.size() == 1)
            WindowLook::saveScreenshot(shown, QStringLiteral("session_lost_answer_") + language);
        emit shown->buttonClicked();
    };
    const int mark = server.requestMark();
    UserView *form = isNew ? openNewUserForm(CapiPoint) : openUserForm(CapiPoint, 0);
    QVERIFY(form);
    if (isNew)
        fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
            QStringLiteral("Secret-7x"), Options { true });
    // The form stays open with its values after each failure.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        announced.clear();
        // A new key is asked for on each attempt; the password row also changes the password so
        // its request goes out before the key.
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldGenerateKey"))->setValue(true);
        if (lostPath.endsWith(QLatin1String("password")))
            form->findChild<AbstractFieldView *>(QStringLiteral("fieldPassword"))
                ->setValue(QStringLiteral("Secret-8y"));
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
        // Each failure clears the stage user's password and key.
        QCOMPARE(form->user()->password()->value(), QString());
        QCOMPARE(form->user()->publicKey()->value(), QByteArray());
    }

    // One error dialog per attempt, all titled as the last.
    QCOMPARE(dialogs.seen.size(), attempts);
    const SeenDialog &seen = dialogs.seen.last();
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.format, Qt::PlainText);
    const QStringList requests = methodsAndPaths(userRequests(mark));
    // No key kept: only the password request went out, the message has no text from before %1 of
    // the kept message, and the folder is as before.
    if (!kept) {
        QCOMPARE(requests, QStringList { "PUT Points/1/Users/op7/Password" });
        QVERIFY(!seen.text.contains(keptIn.section(QStringLiteral("%1"), 0, 0)));
        QCOMPARE(contentsOf(userFolder), before);
        return;
    }
    // Each attempt's key is kept apart, the key files of before stay as they
    // were: whichever key the server holds, a file holds it.
    QMap<QString, QByteArray> after = contentsOf(userFolder);
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        QCOMPARE(after.take(file.key()), file.value());
    // Four files per attempt, each attempt's key under its own name.
    QCOMPARE(after.size(), 4 * attempts);
    const QList<QJsonObject> sent = userRequests(mark);
    QCOMPARE(sent.size(), attempts);
    // The server logs 500 for error actions and 200 for cut or stalled answers.
    const int status = action.value("type") == QLatin1String("error") ? 500 : 200;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Attempt 0 uses .unconfirmed and attempt 1 .unconfirmed2, so two cut answers leave both
        // sets.
        const QString unconfirmed = base + QStringLiteral(".unconfirmed")
            + (attempt ? QString::number(attempt + 1) : QString());
        QCOMPARE(sent.at(attempt).value("status").toInt(), status);
        QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(unconfirmed));
        QCOMPARE(UserRoadOutcome::sentPublicKey(sent.at(attempt)),
            readFileBytes(unconfirmed + ".public.key"));
        QCOMPARE(modeOf(unconfirmed + ".private.key"), ownerOnly());
        QCOMPARE(modeOf(unconfirmed + ".private.pem"), ownerOnly());
    }
    // The message names the last set: with 2 attempts .unconfirmed2, with 1 .unconfirmed.
    const QString last = base + QStringLiteral(".unconfirmed")
        + (attempts > 1 ? QString::number(attempts) : QString());
    const QString lastName = QFileInfo(last).fileName();
    const QStringList names { lastName + ".private.key", lastName + ".public.key",
        lastName + ".private.pem", lastName + ".public.pem" };
    // The last line of the dialog is the kept message with the folder and the names joined by ", "
    // in the order private.key, public.key, private.pem, public.pem.
    QVERIFY2(seen.text.split(QLatin1Char('\n')).endsWith(
                 keptIn.arg(userFolder, names.join(QStringLiteral(", ")))),
        qPrintable(seen.text));
}

// The user folder cannot be made: the road ends before any key is made,
// reported from the event loop, and nothing is sent.
void TestSessionUserRoad::keysFolderRefused()
{
    // A plain file named keys where the keys folder would be makes creating the user folder fail.
    QVERIFY(QDir().mkpath(home.homePath() + QStringLiteral("/Stallwick")));
    QFile blocker(home.homePath() + QStringLiteral("/Stallwick/keys"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    DialogWatch dialogs;
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    const int mark = server.requestMark();
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true });
    emit form->buttonClicked();
    // Nothing is shown during the click itself; the report comes from the event loop.
    QCOMPARE(dialogs.seen.size(), 0);
    QVERIFY(waitForResult(announced, form));
    QCOMPARE(dialogs.seen.at(0).title, QStringLiteral("Error create a new keys"));
    // Three lines: the error, the folder that could not be made, the reason.
    QCOMPARE(dialogs.seen.at(0).text.split('\n'),
        QStringList({ "Can't write key to file", pointFolder(CapiPoint) + "/uop7_Anna_Li",
            "A part of the path is a file, not a folder." }));
    // The form stays open and says nothing was sent; the server logged no request.
    QVERIFY(form->isVisible());
    QCOMPARE(form->errorText(),
        QStringLiteral("The user was not sent: its key files could not be written"));
    QCOMPARE(userRequests(mark).size(), 0);
}

void TestSessionUserRoad::roomRunsOut_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("keysWritten");
    QTest::addColumn<QString>("failedFile");
    QTest::addColumn<QString>("language");

    // A 1024-bit key: 596 bytes in the private key BLOB, about 890 in the
    // private PEM; the record of the save a few hundred; the QR image is
    // larger than 1 KiB.
    QTest::newRow("create, no room") << false << 0 << false << ""
                                     << "ru";
    // 700 bytes hold the 596-byte private BLOB but not the about 890-byte private PEM, so the
    // failure names the unconfirmed private PEM.
    QTest::newRow("create, room for the key BLOBs only")
        << false << 700 << false << "uop7_Anna_Li.unconfirmed.private.pem"
        << "en";
    // 1024 bytes hold every key file but not the QR image.
    QTest::newRow("create, room for the keys, not the QR image") << false << 1024 << true << ""
                                                                 << "";
    QTest::newRow("edit, no room") << true << 0 << false << ""
                                   << "";
    QTest::newRow("edit, room for the key BLOBs only")
        << true << 700 << false << "uop7_Anna_Li.unconfirmed.private.pem"
        << "ru";
    QTest::newRow("edit, room for the keys, not the QR image") << true << 1024 << true << ""
                                                               << "";
}

// Files larger than the room left fail as on a full disk. A key that could
// not be written whole is never sent, the files of an earlier key stay byte
// for byte, the message names the file and why, the form says that nothing
// was sent, and no folder made for the files is left empty; a QR image that
// could not be written is named in the result, never reported saved.
void TestSessionUserRoad::roomRunsOut()
{
    QFETCH(bool, edit);
    QFETCH(int, room);
    QFETCH(bool, keysWritten);
    QFETCH(QString, failedFile);
    QFETCH(QString, language);

    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li");
    const QString base = userFolder + QStringLiteral("/uop7_Anna_Li");
    const QString qrPath = base + QStringLiteral("_QR.png");
    DialogWatch dialogs;
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true, false, true });
    QMap<QString, QByteArray> before;
    // An edit first needs a user with key and QR image: five files.
    if (edit) {
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
        before = contentsOf(userFolder);
        QCOMPARE(before.size(), 5);
        form = openUserForm(CapiPoint, 0);
        QVERIFY(form);
        announced.clear();
        // The edit asks again for a new key and a QR image.
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldGenerateKey"))->setValue(true);
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldQrCode"))->setValue(true);
    }
    // The look is installed only now, so the earlier road's dialog is not pictured.
    const PictureLook look(language, folder.filePath(QStringLiteral("icons")));
    const int mark = server.requestMark();
    // Dialogs from the earlier road are counted so only this save's one is checked.
    const int seen = dialogs.seen.size();
    // The picture is saved once files can be written again.
    QPixmap picture;
    // Waits 50 ms for the dialog to paint before grabbing it, and still presses its button.
    dialogs.answer = [&](NewDialogWidget *shown) {
        if (!language.isEmpty()) {
            QTest::qWait(50);
            picture = shown->grab();
        }
        emit shown->buttonClicked();
    };
    {
        // The limit holds only inside this block, so the screenshot files and later checks can be
        // written.
        const FileSizeLimit limit { rlim_t(room) };
        QVERIFY(limit.isActive());
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
    }
    // A picture is taken only when a language was given.
    if (!picture.isNull()) {
        QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS));
        QVERIFY(
            picture.save(QStringLiteral(STALLWICK_SCREENSHOTS "/session_keys_not_written_%1_%2.png")
                             .arg(edit ? "edit" : "create", language)));
        // The form's own text, scrolled into view, in the main window.
        auto *error = form->findChild<QLabel *>(QStringLiteral("labelError"));
        // Lets the main window settle before scrolling every enclosing scroll area to the form's
        // error label.
        QTest::qWait(400);
        for (QWidget *parent = error->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(parent))
                scroll->ensureWidgetVisible(error);
        }
        QTest::qWait(100);
        QVERIFY(core->mainWindow()->grab().save(
            QStringLiteral(STALLWICK_SCREENSHOTS "/session_user_not_sent_%1_%2.png")
                .arg(edit ? "edit" : "create", language)));
    }

    QCOMPARE(dialogs.seen.size(), seen + 1);
    const SeenDialog &result = dialogs.seen.last();
    // The error icon is told apart by the test's icons.
    if (language.isEmpty())
        QVERIFY(result.isError);
    // Keys not written: error title, three lines naming file and reason, the form's message, no
    // request, and the folder exactly as before.
    if (!keysWritten) {
        const auto translated = [](const char *context, const char *text) {
            return QCoreApplication::translate(context, text);
        };
        QCOMPARE(result.title, translated("Session", "Error create a new keys"));
        const QStringList lines = result.text.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), translated("Session", "Can't write key to file"));
        // An empty failedFile means the named file lies in the pending keys folder.
        if (failedFile.isEmpty())
            QVERIFY2(lines.at(1).startsWith(DataFolder().pendingKeysFolderPath() + '/'),
                qPrintable(lines.at(1)));
        else
            QCOMPARE(lines.at(1), userFolder + '/' + failedFile);
        QCOMPARE(lines.at(2),
            translated("FileFailure", "The file would be larger than the system allows."));
        QCOMPARE(form->errorText(),
            translated(
                "PointListView", "The user was not sent: its key files could not be written"));
        QCOMPARE(userRequests(mark).size(), 0);
        QCOMPARE(contentsOf(userFolder), before);
        // The folders made for the files go with them.
        QCOMPARE(QDir(userFolder).exists(), edit);
        QCOMPARE(QDir(pointFolder(CapiPoint)).exists(), edit);
        // No pending key record is left.
        QCOMPARE(QDir(DataFolder().pendingKeysFolderPath())
                     .entryList({ QStringLiteral("*.json") }, QDir::Files),
            QStringList());
        return;
    }
    // Keys written: the save dialog names the QR image as not written, one request taken, and the
    // key files at their own names hold the key sent.
    QCOMPARE(result.title, QStringLiteral("Save user info"));
    QVERIFY(result.text.contains(QStringLiteral("These files could not be written:")));
    QVERIFY(result.text.contains(qrPath.toHtmlEscaped()));
    const QList<QJsonObject> requests = userRequests(mark);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value("status").toInt(), 200);
    QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(base));
    QCOMPARE(UserRoadOutcome::sentPublicKey(requests.at(0)), readFileBytes(base + ".public.key"));
    // No image, or the one of the earlier key as it was; named above.
    QCOMPARE(readFileBytes(qrPath), before.value(QFileInfo(qrPath).fileName()));
    if (edit)
        QVERIFY(readFileBytes(base + ".private.key") != before.value("uop7_Anna_Li.private.key"));
}

// The session expires on the create request after the keys were saved: the
// session goes inside the client's signal, before the answer reaches it, so
// the files of the key it sent stay apart, named at the next start; nothing
// takes the key files' own names.
void TestSessionUserRoad::expiryAfterKeyGeneration()
{
    // The create is answered 401 SessionExpired.
    server.addFault(faultRule("POST", "points/*/users", errorAction("SessionExpired", 401)));
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true, true, true });
    emit form->buttonClicked();
    QVERIFY(waitUntil([this] { return core->disconnected == 1; }, KeyWait));
    // A short grace after the first disconnect shows no second one follows.
    QTest::qWait(100);
    QCOMPARE(core->disconnected, 1);
    QVERIFY(!core->session());
    // The session ends fully: no point list, no main window.
    QVERIFY(lists->isEmpty());
    QVERIFY(!core->mainWindow());
    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li");
    // Only the unconfirmed key files; no settings file or QR image although both were asked for.
    QCOMPARE(filesIn(userFolder),
        QStringList(
            { "uop7_Anna_Li.unconfirmed.private.key", "uop7_Anna_Li.unconfirmed.private.pem",
                "uop7_Anna_Li.unconfirmed.public.key", "uop7_Anna_Li.unconfirmed.public.pem" }));
    // The pending record names the login and marks the user as new.
    const QList<PendingKeys::KeptKey> kept = PendingKeys().recover();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().purpose.userLogin, QStringLiteral("op7"));
    QVERIFY(kept.first().purpose.isNewUser);
}

// The session goes while a 4096-bit key is generated: the worker gives up,
// nothing is saved, nothing is sent.
void TestSessionUserRoad::deletedDuringGeneration()
{
    UserView *form = openNewUserForm(RsaPoint);
    QVERIFY(form);
    // Counted before the save so the worker thread shows as one more.
    const int threads = threadCount();
    const int mark = server.requestMark();
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::RsaSha512,
        QStringLiteral("Secret-7x"), Options { true });
    emit form->buttonClicked();
    // The form waits while the 4096-bit key is generated on its own thread.
    QVERIFY(form->isWaitStateEnabled());
    QCOMPARE(threadCount(), threads + 1);
    // Ends the session mid-generation, as quitting does.
    core.reset();
    QVERIFY(waitUntil([threads] { return threadCount() == threads; }, KeyWait));
    // A grace period after the worker ends, before checking no file and no request.
    QTest::qWait(100);
    QCOMPARE(filesIn(pointFolder(RsaPoint) + QStringLiteral("/uop7_Anna_Li")), QStringList());
    QCOMPARE(userRequests(mark).size(), 0);
}

void TestSessionUserRoad::sessionEndsDuringGeneration_data()
{
    QTest::addColumn<QString>("end");

    QTest::newRow("deleted, as when the program quits") << "deleted";
    QTest::newRow("session expired") << "expired";
    QTest::newRow("operator blocked") << "blocked";
}

// The session ends while a 4096-bit key is generated, in each way the
// program ends one: the generation is given up, no key thread is left, the
// key manager goes on the GUI thread, nothing is saved or sent.
void TestSessionUserRoad::sessionEndsDuringGeneration()
{
    QFETCH(QString, end);

    UserView *form = openNewUserForm(RsaPoint);
    QVERIFY(form);
    const int threads = threadCount();
    const int mark = server.requestMark();
    DialogWatch dialogs;
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::RsaSha512,
        QStringLiteral("Secret-7x"), Options { true });
    emit form->buttonClicked();
    QVERIFY(form->isWaitStateEnabled());
    QCOMPARE(threadCount(), threads + 1);
    // The key manager is found as a child of the session.
    auto *manager = core->session()->findChild<KeyManager *>();
    QVERIFY(manager);
    QThread *destroyedIn = nullptr;
    // A direct connection runs the lambda in the thread that deletes the manager, so that thread
    // is recorded.
    connect(
        manager, &QObject::destroyed, this,
        [&destroyedIn] { destroyedIn = QThread::currentThread(); }, Qt::DirectConnection);

    AccessSignaler *signaler = client->IAccess::signaler;
    // Deleted ends the core; expired and blocked come as the client's own signals.
    if (end == QLatin1String("deleted"))
        core.reset();
    else if (end == QLatin1String("expired"))
        emit signaler->disconnected(QStringLiteral("The session has expired"));
    else
        emit signaler->userBlocked(QStringLiteral("The user is blocked"));
    // With the core still alive, its session is gone.
    if (core)
        QVERIFY(!core->session());
    // The worker is not waited for, so that the window goes on: its key
    // manager outlives the session and goes only once the worker has ended.
    QVERIFY(!destroyedIn);
    // The worker thread ends on its own within KeyWait.
    QVERIFY(waitUntil([threads] { return threadCount() == threads; }, KeyWait));
    // The key manager goes with its worker, once that has ended.
    QVERIFY(waitUntil([&destroyedIn] { return destroyedIn; }));
    // The manager is deleted on the GUI thread, not the worker's.
    QCOMPARE(destroyedIn, QCoreApplication::instance()->thread());
    QTest::qWait(100);
    QCOMPARE(filesIn(pointFolder(RsaPoint) + QStringLiteral("/uop7_Anna_Li")), QStringList());
    QCOMPARE(userRequests(mark).size(), 0);
    // No file, no request and no dialog for a session that ended.
    QCOMPARE(dialogs.seen.size(), 0);
}

void TestSessionUserRoad::sessionEndsWhileTheAnswerWaits_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("taken");

    // taken is the stall's done flag: whether the server carried out the request before
    // withholding the answer.
    QTest::newRow("create; the main window closed; taken") << true << "deleted" << true;
    QTest::newRow("create; the main window closed; not taken") << true << "deleted" << false;
    QTest::newRow("key update; the main window closed; taken") << false << "deleted" << true;
    // Any end other than "deleted" is made by emitting the client's disconnected signal.
    QTest::newRow("key update; a logout; not taken") << false << "logout" << false;
}

// The session goes while a user's new key waits for the server's answer: as
// the program quits, or at a logout. The files of the key that was sent
// stay apart from the key files of before, and the next start names them;
// whichever key the server holds, a file holds it.
void TestSessionUserRoad::sessionEndsWhileTheAnswerWaits()
{
    QFETCH(bool, isNew);
    QFETCH(QString, end);
    QFETCH(bool, taken);

    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li");
    const QString base = userFolder + QStringLiteral("/uop7_Anna_Li");
    DialogWatch dialogs;
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true });
    QMap<QString, QByteArray> before;
    // An update first creates the user with a key and reopens the form with a new key asked for.
    if (!isNew) {
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
        before = contentsOf(userFolder);
        form = openUserForm(CapiPoint, 0);
        QVERIFY(form);
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldGenerateKey"))->setValue(true);
    }
    // The answer to the key-carrying request is withheld.
    server.addFault(
        faultRule(isNew ? "POST" : "PUT", isNew ? "points/*/users" : "points/*/users/*/key",
            QJsonObject { { "type", "stall" }, { "done", taken } }));
    const int mark = server.requestMark();
    emit form->buttonClicked();
    // Ends the session only once the server has logged the request, so the answer is what waits.
    QVERIFY(waitUntil([&] { return !userRequests(mark).isEmpty(); }, KeyWait));
    if (end == QLatin1String("deleted"))
        core.reset();
    else
        emit client->IAccess::signaler->disconnected(QStringLiteral("The session has expired"));
    QVERIFY(!core || !core->session());

    QMap<QString, QByteArray> after = contentsOf(userFolder);
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        QCOMPARE(after.take(file.key()), file.value());
    // Exactly the four unconfirmed files are added.
    QCOMPARE(after.keys(),
        QStringList(
            { "uop7_Anna_Li.unconfirmed.private.key", "uop7_Anna_Li.unconfirmed.private.pem",
                "uop7_Anna_Li.unconfirmed.public.key", "uop7_Anna_Li.unconfirmed.public.pem" }));
    const QString waiting = base + QStringLiteral(".unconfirmed");
    QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(waiting));
    const QByteArray sentKey = UserRoadOutcome::sentPublicKey(userRequests(mark).first());
    QCOMPARE(sentKey, readFileBytes(waiting + ".public.key"));
    // On an update the key sent differs from the earlier one.
    if (!isNew)
        QVERIFY(before.value("uop7_Anna_Li.public.key") != sentKey);

    // One record for point 1, the user's name and whether it was new, naming the four files in
    // order private.key, public.key, private.pem, public.pem.
    const QList<PendingKeys::KeptKey> kept = PendingKeys().recover();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().purpose.pointId, CapiPoint);
    QCOMPARE(kept.first().purpose.userName, QStringLiteral("Анна Ли"));
    QCOMPARE(kept.first().purpose.isNewUser, isNew);
    QStringList named;
    for (const QString &path : kept.first().files)
        named.append(QFileInfo(path).fileName());
    QCOMPARE(named,
        QStringList({ "uop7_Anna_Li.unconfirmed.private.key", "uop7_Anna_Li.unconfirmed.public.key",
            "uop7_Anna_Li.unconfirmed.private.pem", "uop7_Anna_Li.unconfirmed.public.pem" }));
    // Named once: the files stay, their record is gone.
    QVERIFY(PendingKeys().recover().isEmpty());
    // The files remain after their record is read.
    QVERIFY(QFile::exists(waiting + ".private.key"));
}

// A key update whose answer was lost leaves the new key apart; the next save
// of the same user with new keys that the server confirms clears every key
// that waited, and the key files in place are the server's key.
void TestSessionUserRoad::confirmedSaveClearsKeptKeys()
{
    const QString userFolder = pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li");
    const QString base = userFolder + QStringLiteral("/uop7_Anna_Li");
    DialogWatch dialogs;
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true });
    emit form->buttonClicked();
    QVERIFY(waitForResult(announced, form));

    // The key update's answer is cut twice; the third attempt goes through.
    QJsonObject lost
        = faultRule("PUT", "points/*/users/*/key", QJsonObject { { "type", "truncate" } });
    lost.insert("times", 2);
    server.addFault(lost);
    // The form stays open with its values after each failure.
    form = openUserForm(CapiPoint, 0);
    QVERIFY(form);
    // Attempts 0 and 1 each leave a kept set, .unconfirmed then .unconfirmed2.
    for (int attempt = 0; attempt < 3; ++attempt) {
        announced.clear();
        form->findChild<AbstractFieldView *>(QStringLiteral("fieldGenerateKey"))->setValue(true);
        const int mark = server.requestMark();
        emit form->buttonClicked();
        QVERIFY(waitForResult(announced, form));
        if (attempt < 2) {
            QVERIFY(QFile::exists(
                base + (attempt ? ".unconfirmed2.private.key" : ".unconfirmed.private.key")));
            continue;
        }
        // The third attempt's single request is taken with 200, and its key is the one in the key
        // files at their own names.
        const QList<QJsonObject> requests = userRequests(mark);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().value("status").toInt(), 200);
        QCOMPARE(
            UserRoadOutcome::sentPublicKey(requests.first()), readFileBytes(base + ".public.key"));
    }
    // After the confirmed save only the four key files remain, holding one key, and no pending
    // record is left.
    QCOMPARE(filesIn(userFolder),
        QStringList({ "uop7_Anna_Li.private.key", "uop7_Anna_Li.private.pem",
            "uop7_Anna_Li.public.key", "uop7_Anna_Li.public.pem" }));
    QVERIFY(UserRoadOutcome::keyFilesHoldOneKey(base));
    QCOMPARE(QDir(DataFolder().pendingKeysFolderPath()).entryList({ "*.json" }, QDir::Files),
        QStringList());
}

// The server creates the user with the new key and resets the connection before its answer,
// once. The create is not sent again (a copy would be refused, the login being taken): its
// answer is lost, and a private key file kept in the user's folder holds the key the server
// holds. The kept files are found by their content, whatever their names.
void TestSessionUserRoad::createResetAfterTheServerTookIt()
{
    // The server takes the create and resets the connection before answering, once.
    QJsonObject lost = faultRule(
        "POST", "points/*/users", QJsonObject { { "type", "reset" }, { "done", true } });
    lost.insert("times", 1);
    server.addFault(lost);
    QSignalSpy announced(core->view()->signaler, &LedgerpaneSignaler::viewChanged);
    UserView *form = openNewUserForm(CapiPoint);
    QVERIFY(form);
    DialogWatch dialogs;
    const int mark = server.requestMark();
    fill(form, QStringLiteral("op7"), QStringLiteral("Анна Ли"), SignatureType::Capi,
        QStringLiteral("Secret-7x"), Options { true });
    emit form->buttonClicked();
    QVERIFY(waitForResult(announced, form));

    // One error dialog, and one create logged with 200: it was not sent again.
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.at(0).title, QStringLiteral("Error create a user"));
    const QList<QJsonObject> sent = userRequests(mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).value("status").toInt(), 200);
    // The server holds the user, as a client of its own reads it.
    const std::unique_ptr<RestClient> reader = signedIn();
    QVERIFY(reader);
    QSignalSpy loaded(reader->IRepository::signaler, &RepositorySignaler::pointByIdLoaded);
    reader->loadPointById(CapiPoint);
    QVERIFY(waitFor(loaded, 1));
    // The loaded list is owned here so it is deleted at the end of the test.
    const std::unique_ptr<IPointList> listed(loaded.at(0).at(0).value<IPointList *>());
    QVERIFY(listed && listed->count() == 1);
    QCOMPARE(listed->item(0)->userCount(), 1);
    QCOMPARE(listed->item(0)->user(0)->login()->value(), QStringLiteral("op7"));

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The key sent is written to a file so openssl can read it.
    const QString serverKey = work.filePath(QStringLiteral("server.public.key"));
    QFile logged(serverKey);
    QVERIFY(logged.open(QIODevice::WriteOnly));
    QVERIFY(logged.write(UserRoadOutcome::sentPublicKey(sent.at(0))) > 0);
    logged.close();
    // Prints the RSA modulus of a BLOB file; non-key files make openssl fail and give an empty
    // array, which never matches.
    const auto modulus = [](const QString &path, const QStringList &form) {
        const PeerResult result = runPeer(QStringLiteral("openssl"),
            QStringList { "rsa", "-inform", "MSBLOB", "-in", path, "-noout", "-modulus" } + form);
        return result.exitCode == 0 ? result.output.trimmed() : QByteArray();
    };
    const QByteArray held = modulus(serverKey, { "-pubin" });
    QVERIFY(held.startsWith("Modulus="));
    QStringList holding;
    // Breadth-first walk of the user's folder, hidden entries and subfolders included, keeping
    // each file whose modulus is the server's.
    QStringList folders { pointFolder(CapiPoint) + QStringLiteral("/uop7_Anna_Li") };
    while (!folders.isEmpty()) {
        const QFileInfoList entries
            = QDir(folders.takeFirst())
                  .entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                folders.append(entry.filePath());
            else if (modulus(entry.filePath(), {}) == held)
                holding.append(entry.filePath());
        }
    }
    // At least one such private key file is kept, and each is owner-only.
    QVERIFY2(!holding.isEmpty(), "no private key file of the server's key is kept");
    for (const QString &path : qAsConst(holding))
        QCOMPARE(modeOf(path), ownerOnly());
}

// Supplies main; the .moc include is needed because classes with Q_OBJECT are declared in this
// file.
QTEST_MAIN(TestSessionUserRoad)
#include "testsessionuserroad.moc"
