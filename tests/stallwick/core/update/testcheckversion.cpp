// The update check against the local dealer server's update listener.

#include "stallwick/core/update/checkversion.h"
#include "stallwick/core/startup.h"

#include "dealerserver.h"
#include "framedriver.h"
#include "testhome.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

namespace {

constexpr int AnswerWait = 20000;

enum class Outcome { Proceeds, Optional, Mandatory, Failure };

constexpr qint64 MaximumFileSize = CheckVersion::MaximumFileSize;

// A versions file; with a size, a comment pads it to that many bytes.
QByteArray versionsFile(
    const QByteArray &programs, const QByteArray &root = "versions", qint64 size = 0)
{
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n"
        + programs + "</" + root + ">\n";
    if (size == 0)
        return file;
    return file + "<!--" + QByteArray(int(size - file.size() - 7), ' ') + "-->";
}

QByteArray program(const QByteArray &version, const QByteArray &attributes = QByteArray(),
    const QByteArray &url = "http://downloads.example/stallwick.exe")
{
    return "  <program version=\"" + version + "\" " + attributes + ">\n"
        + "    <url platform=\"windows\" arch=\"32\">" + url + "</url>\n  </program>\n";
}

// Entities that would expand to 10^9 copies of "lol".
QByteArray billionLaughs()
{
    QByteArray declarations = "<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        declarations += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            declarations += "&lol" + QByteArray::number(level - 1) + ';';
        declarations += "\">";
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE versions [" + declarations + "]>\n<versions>"
        + program("3.16", "", "http://a/&lol9;") + "</versions>\n";
}

QJsonObject updateFault(const QJsonObject &action)
{
    return QJsonObject { { QStringLiteral("listener"), QStringLiteral("update") },
        { QStringLiteral("path"), QStringLiteral("versions.xml") },
        { QStringLiteral("times"), 0 }, { QStringLiteral("action"), action } };
}

NewDialogWidget *shownDialog()
{
    return FrameDriver::visibleTopLevel<NewDialogWidget>();
}

// What the operator reads: the dialog's rich text as plain text.
QString shownText(NewDialogWidget *dialog)
{
    QTextDocument document;
    document.setHtml(dialog->text());
    return document.toPlainText();
}

// The link targets in the dialog's text, in order.
QStringList links(NewDialogWidget *dialog)
{
    QTextDocument document;
    document.setHtml(dialog->text());
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                hrefs.append(format.anchorHref());
        }
    }
    hrefs.removeDuplicates();
    return hrefs;
}

QPushButton *mainButton(NewDialogWidget *dialog)
{
    return dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
}

// Runs the program's own event loop until something quits it; the quit code.
int runMainLoop(const std::function<void()> &step)
{
    QTimer::singleShot(0, qApp, step);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(AnswerWait);
    return QCoreApplication::exec();
}

// Records the addresses the dialog hands to the desktop instead of opening them.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestCheckVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void decision_data();
    void decision();
    void closingAfterFailureQuitsWithAnError_data();
    void closingAfterFailureQuitsWithAnError();
    void proceedingIsAllowedOnce();
    void lateAnswerAfterTimeoutIsIgnored();
    void longStatusLineIsCut();
    void compareVersions_data();
    void compareVersions();

private:
    // Starts a check; true once it lets the program go on or shows its dialog.
    bool startCheck(QSignalSpy **spy, int timeout = 0);
    void screenshot(NewDialogWidget *dialog, const QString &name);

    TestHome home;
    DealerServer server;
    UrlRecorder recorder;
    QPointer<CheckVersion> current;
    QScopedPointer<QSignalSpy> canWorkSpy;
};

void TestCheckVersion::initTestCase()
{
    Startup::prepareApplication();
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDir().mkpath(QStringLiteral(STALLWICK_SCREENSHOTS));
}

void TestCheckVersion::init()
{
    server.control("POST", QStringLiteral("/reset"));
    recorder.opened.clear();
}

void TestCheckVersion::cleanup()
{
    delete current;
    canWorkSpy.reset();
    QVERIFY(QTest::qWaitFor([] { return shownDialog() == nullptr; }, AnswerWait));
}

bool TestCheckVersion::startCheck(QSignalSpy **spy, int timeout)
{
    current = new CheckVersion(server.updateHost());
    if (timeout > 0)
        current->setTimeoutInterval(timeout);
    canWorkSpy.reset(new QSignalSpy(current, &CheckVersion::canWork));
    *spy = canWorkSpy.data();
    current->check();
    return QTest::qWaitFor(
        [this] { return !canWorkSpy->isEmpty() || shownDialog(); }, AnswerWait);
}

void TestCheckVersion::screenshot(NewDialogWidget *dialog, const QString &name)
{
    QVERIFY(dialog->grab().save(QStringLiteral(STALLWICK_SCREENSHOTS "/") + name));
}

void TestCheckVersion::decision_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<Outcome>("outcome");
    // The plain text of the dialog must hold this; for an update, the version link's
    // caption and target (empty: no link).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("screenshot");

    const QString download = QStringLiteral("http://downloads.example/stallwick.exe");
    QTest::newRow("3.15 only") << versionsFile(program("3.15")) << QJsonObject()
                               << Outcome::Proceeds << QString() << QString() << QString();
    QTest::newRow("3.14 required, 3.16")
        << versionsFile(program("3.14", "required=\"1\"") + program("3.16")) << QJsonObject()
        << Outcome::Optional << QStringLiteral("New version 3.16 of program is available")
        << download << QStringLiteral("checkversion_optional.png");
    QTest::newRow("3.16 required, 3.17")
        << versionsFile(program("3.17", "", "http://downloads.example/3.17.exe")
               + program("3.16", "required=\"1\"", "http://downloads.example/3.16.exe"))
        << QJsonObject() << Outcome::Mandatory
        << QStringLiteral("you need to download new version 3.17")
        << QStringLiteral("http://downloads.example/3.17.exe")
        << QStringLiteral("checkversion_mandatory.png");
    QTest::newRow("root VERSIONS") << versionsFile(program("3.16"), "VERSIONS") << QJsonObject()
                                   << Outcome::Optional << QStringLiteral("version 3.16")
                                   << download << QString();
    QTest::newRow("root version") << versionsFile(program("3.16"), "version") << QJsonObject()
                                  << Outcome::Failure << QStringLiteral("Error file content")
                                  << QString() << QStringLiteral("checkversion_error.png");
    QTest::newRow("empty file") << QByteArray() << QJsonObject() << Outcome::Failure
                                << QStringLiteral("Error file content") << QString() << QString();
    QTest::newRow("not XML") << QByteArray("{\"versions\": []}") << QJsonObject()
                             << Outcome::Failure << QStringLiteral("Error file content")
                             << QString() << QString();
    QTest::newRow("second matching url wins")
        << versionsFile("<program version=\"3.16\">"
                        "<url platform=\"windows\" arch=\"32\">http://first.example/a.exe</url>"
                        "<mirror><url platform=\"windows\">http://second.example/b.exe</url>"
                        "</mirror><url platform=\"linux\">http://linux.example/c</url>"
                        "</program>")
        << QJsonObject() << Outcome::Optional << QStringLiteral("version 3.16")
        << QStringLiteral("http://second.example/b.exe") << QString();
    QTest::newRow("Windows without arch, x86 dropped")
        << versionsFile("<program version=\"3.16\">"
                        "<url platform=\"Windows\">http://w.example/3.16.exe</url></program>"
                        "<program version=\"3.17\">"
                        "<url platform=\"windows\" arch=\"x86\">http://w.example/3.17.exe</url>"
                        "</program>")
        << QJsonObject() << Outcome::Optional << QStringLiteral("version 3.16")
        << QStringLiteral("http://w.example/3.16.exe") << QString();
    QTest::newRow("required true is optional")
        << versionsFile(program("3.16", "required=\"true\"")) << QJsonObject()
        << Outcome::Optional << QStringLiteral("version 3.16") << download << QString();
    QTest::newRow("3.15a is older") << versionsFile(program("3.15a")) << QJsonObject()
                                    << Outcome::Proceeds << QString() << QString() << QString();
    QTest::newRow("no valid entry")
        << versionsFile("<program version=\"3.20\"/><program><url platform=\"windows\">"
                        "http://w.example/x.exe</url></program>")
        << QJsonObject() << Outcome::Proceeds << QString() << QString() << QString();
    QTest::newRow("3.15.0 is newer") << versionsFile(program("3.15.0")) << QJsonObject()
                                     << Outcome::Optional << QStringLiteral("version 3.15.0")
                                     << download << QString();
    QTest::newRow("markup in version")
        << versionsFile(program("3.15.&lt;b&gt;9&lt;/b&gt;", "",
               "http://downloads.example/a&quot;onclick=&quot;x&lt;i&gt;"))
        << QJsonObject() << Outcome::Optional << QStringLiteral("version 3.15.<b>9</b>")
        << QStringLiteral("http://downloads.example/a%22onclick=%22x%3Ci%3E")
        << QStringLiteral("checkversion_markup.png");
    QTest::newRow("address that is not a web page")
        << versionsFile(program("3.16", "", "javascript:alert(1)")) << QJsonObject()
        << Outcome::Optional << QStringLiteral("version 3.16") << QString() << QString();
    QTest::newRow("file missing") << QByteArray("removed") << QJsonObject()
                                  << Outcome::Failure << QStringLiteral("Not Found") << QString()
                                  << QString();
    QTest::newRow("status with markup")
        << versionsFile(program("3.15"))
        << updateFault(QJsonObject { { "type", "body" }, { "status", 404 },
               { "reason", "<i>Gone</i> <a href=\"http://evil.example\">here</a>" } })
        << Outcome::Failure << QStringLiteral("<i>Gone</i> <a href=\"http://evil.example\">here</a>")
        << QString() << QString();
    QTest::newRow("stalled answer")
        << versionsFile(program("3.16")) << updateFault(QJsonObject { { "type", "stall" } })
        << Outcome::Failure << QStringLiteral("Operation timeout error") << QString() << QString();
    QTest::newRow("answer dripping a byte at a time")
        << versionsFile(program("3.16"))
        << updateFault(QJsonObject { { "type", "drip" }, { "seconds", 0.05 } }) << Outcome::Failure
        << QStringLiteral("Operation timeout error") << QString() << QString();
    QTest::newRow("file dripped over 3 s after a prompt start")
        << versionsFile(program("3.16"))
        << updateFault(QJsonObject { { "type", "bodydrip" }, { "seconds", 3 } })
        << Outcome::Failure << QStringLiteral("Operation timeout error") << QString() << QString();
    QTest::newRow("30,000 elements deep")
        << versionsFile(program("3.16"))
        << updateFault(QJsonObject { { "type", "deep" }, { "depth", 30000 } }) << Outcome::Proceeds
        << QString() << QString() << QString();
    QTest::newRow("program 30,000 elements deep") << versionsFile(
        QByteArray("<a>").repeated(30000) + program("3.16") + QByteArray("</a>").repeated(30000))
                                                  << QJsonObject() << Outcome::Optional
                                                  << QStringLiteral("version 3.16") << download
                                                  << QString();
    QTest::newRow("file of 1 MiB")
        << versionsFile(program("3.16"), "versions", MaximumFileSize) << QJsonObject()
        << Outcome::Optional << QStringLiteral("version 3.16") << download << QString();
    QTest::newRow("file of 1 MiB and a byte")
        << versionsFile(program("3.16"), "versions", MaximumFileSize + 1) << QJsonObject()
        << Outcome::Failure << QStringLiteral("Error file content") << QString()
        << QStringLiteral("checkversion_toolarge.png");
    QTest::newRow("attribute of 64 MB")
        << versionsFile(program("3.16"))
        << updateFault(QJsonObject { { "type", "huge" }, { "size", 64 * 1024 * 1024 },
               { "body", "<versions><program version=\"3.16\" note=\"{filler}\"/></versions>" } })
        << Outcome::Failure << QStringLiteral("Error file content") << QString() << QString();
    QTest::newRow("2 MB without a length")
        << versionsFile(program("3.16"))
        << updateFault(QJsonObject { { "type", "huge" }, { "size", 2000000 }, { "length", false } })
        << Outcome::Failure << QStringLiteral("Error file content") << QString() << QString();
    QTest::newRow("compressed file of 100 MB")
        << versionsFile(program("3.16"))
        << updateFault(QJsonObject { { "type", "huge" }, { "size", 100000000 }, { "gzip", true },
               { "body", "<versions><program version=\"3.16\" note=\"{filler}\"/></versions>" } })
        << Outcome::Failure << QStringLiteral("Error file content") << QString() << QString();
    QTest::newRow("entities expanding to gigabytes")
        << billionLaughs() << QJsonObject() << Outcome::Failure
        << QStringLiteral("Error file content") << QString() << QString();
}

void TestCheckVersion::decision()
{
    QFETCH(QByteArray, file);
    QFETCH(QJsonObject, fault);
    QFETCH(Outcome, outcome);
    QFETCH(QString, text);
    QFETCH(QString, href);
    QFETCH(QString, screenshot);

    if (file == "removed")
        QVERIFY(server.removeUpdateFile(QStringLiteral("versions.xml")));
    else
        QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"), file));
    if (fault.contains(QStringLiteral("listener")))
        server.addFault(fault);

    // A short time-out where the server keeps its answer back on purpose.
    const QString kind = fault.value("action").toObject().value("type").toString();
    QSignalSpy *spy = nullptr;
    const bool heldBack = QStringList { "stall", "drip", "bodydrip" }.contains(kind);
    QVERIFY(startCheck(&spy, heldBack ? 1000 : 0));
    if (outcome == Outcome::Proceeds) {
        QCOMPARE(spy->count(), 1);
        QVERIFY(shownDialog() == nullptr);
        QTRY_VERIFY(current.isNull());
        return;
    }
    NewDialogWidget *dialog = shownDialog();
    QVERIFY(dialog);
    QCOMPARE(spy->count(), 0);
    QVERIFY2(shownText(dialog).contains(text), qPrintable(shownText(dialog)));
    const QString changeLog = QStringLiteral("http://%1/cashin_files/install/Stallwick/changelog.txt")
                                  .arg(server.updateHost());
    switch (outcome) {
    case Outcome::Optional:
        QCOMPARE(mainButton(dialog)->text(), QStringLiteral("Proceed"));
        QCOMPARE(links(dialog),
            href.isEmpty() ? QStringList { changeLog } : (QStringList { href, changeLog }));
        break;
    case Outcome::Mandatory:
        QCOMPARE(mainButton(dialog)->text(), QStringLiteral("Close"));
        QCOMPARE(links(dialog), (QStringList { href, changeLog }));
        break;
    default:
        QCOMPARE(mainButton(dialog)->text(), QStringLiteral("Close"));
        QVERIFY(shownText(dialog).startsWith(QStringLiteral("Error check version\n")));
        QVERIFY(links(dialog).isEmpty());
    }
    QCOMPARE(dialog->headerWidget()->title(), QStringLiteral("Check version"));
    if (!screenshot.isEmpty())
        this->screenshot(dialog, screenshot);
    if (outcome == Outcome::Optional) {
        QTest::mouseClick(mainButton(dialog), Qt::LeftButton);
        QCOMPARE(spy->count(), 1);
        QTRY_VERIFY(current.isNull());
    }
}

void TestCheckVersion::closingAfterFailureQuitsWithAnError_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("escape");
    QTest::newRow("required update, Close")
        << versionsFile(program("3.16", "required=\"1\"")) << false;
    QTest::newRow("required update, Esc") << versionsFile(program("3.16", "required=\"1\"")) << true;
    QTest::newRow("unreadable file, Close") << QByteArray("nonsense") << false;
}

void TestCheckVersion::closingAfterFailureQuitsWithAnError()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, escape);
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"), file));
    QSignalSpy *spy = nullptr;
    QVERIFY(startCheck(&spy));
    NewDialogWidget *dialog = shownDialog();
    QVERIFY(dialog);
    const int code = runMainLoop([dialog, escape] {
        if (escape)
            emit dialog->closeClicked();
        else
            QTest::mouseClick(mainButton(dialog), Qt::LeftButton);
    });
    QCOMPARE(code, EXIT_FAILURE);
    QCOMPARE(spy->count(), 0);
    QTRY_VERIFY(current.isNull());
}

// A link and then the button, or Enter twice, before the dialog is gone: one sign-in.
void TestCheckVersion::proceedingIsAllowedOnce()
{
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"), versionsFile(program("3.16"))));
    QSignalSpy *spy = nullptr;
    QVERIFY(startCheck(&spy));
    NewDialogWidget *dialog = shownDialog();
    QVERIFY(dialog);
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("labelText"));
    QVERIFY(label);
    emit label->linkActivated(QStringLiteral("http://downloads.example/stallwick.exe"));
    emit dialog->buttonClicked();
    emit dialog->buttonClicked();
    QCOMPARE(spy->count(), 1);
    QCOMPARE(recorder.opened,
        (QList<QUrl> { QUrl(QStringLiteral("http://downloads.example/stallwick.exe")) }));
    QTRY_VERIFY(current.isNull());
}

void TestCheckVersion::lateAnswerAfterTimeoutIsIgnored()
{
    QVERIFY(server.setUpdateFile(QStringLiteral("versions.xml"), versionsFile(program("3.16"))));
    server.addFault(updateFault(QJsonObject { { "type", "delay" }, { "seconds", 1.5 } }));
    const int mark = server.requestMark();
    QSignalSpy *spy = nullptr;
    QVERIFY(startCheck(&spy, 200));
    NewDialogWidget *dialog = shownDialog();
    QVERIFY(dialog);
    const QString timedOut = dialog->text();
    QVERIFY(shownText(dialog).contains(QStringLiteral("Operation timeout error")));
    QTest::qWait(2500);
    QCOMPARE(server.requestsSince(mark).size(), 1);
    QCOMPARE(dialog->text(), timedOut);
    QCOMPARE(FrameDriver::countTopLevels<NewDialogWidget>(), 1);
    QCOMPARE(spy->count(), 0);
    screenshot(dialog, QStringLiteral("checkversion_timeout.png"));
}

// The error text repeats the server's status line, cut to a readable length.
void TestCheckVersion::longStatusLineIsCut()
{
    const QString reason = QStringLiteral("Busy, later. ").repeated(385);
    server.addFault(
        updateFault(QJsonObject { { "type", "body" }, { "status", 503 }, { "reason", reason } }));
    QSignalSpy *spy = nullptr;
    QVERIFY(startCheck(&spy));
    NewDialogWidget *dialog = shownDialog();
    QVERIFY(dialog);
    const QString text = shownText(dialog);
    const QString shown = QStringLiteral("Error check version\n");
    QVERIFY2(text.startsWith(shown + QStringLiteral("Error transferring ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("server replied: ") + reason.left(500)));
    QVERIFY(text.endsWith(QChar(0x2026)));
    QCOMPARE(text.size(), shown.size() + 1001);
    screenshot(dialog, QStringLiteral("checkversion_longstatus.png"));
}

void TestCheckVersion::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("3.15 < 3.16") << "3.15" << "3.16" << -1;
    QTest::newRow("3.15 > 3.9") << "3.15" << "3.9" << 1;
    QTest::newRow("3.15 < 3.15.0") << "3.15" << "3.15.0" << -1;
    QTest::newRow("03.15 = 3.15") << "03.15" << "3.15" << 0;
    QTest::newRow("3.15 > 3.15a") << "3.15" << "3.15a" << 1;
    QTest::newRow("3.15.1 > 3.15") << "3.15.1" << "3.15" << 1;
    QTest::newRow("equal") << "3.15" << "3.15" << 0;
    QTest::newRow("empty first") << "" << "0" << -1;
    QTest::newRow("empty second") << "0" << "" << 1;
    QTest::newRow("empty middle part") << "3..1" << "3.0.1" << 0;
}

void TestCheckVersion::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    QCOMPARE(ProgramVersion::compareVersions(a, b), result);
    QCOMPARE(ProgramVersion::compareVersions(b, a), -result);
}

QTEST_MAIN(TestCheckVersion)
#include "testcheckversion.moc"
