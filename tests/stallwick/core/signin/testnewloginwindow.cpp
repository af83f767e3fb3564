/*
 * Drives the sign-in window and the one-time-code window with real key and mouse events, then
 * checks what they show, what they emit and what they hand back. Most tests build a fresh
 * NewLoginWindow or VerificationCodeWindow and type through the LoginWindowDriver helpers. They
 * then compare the Enter and create-key buttons' enabled state and tooltips, catch signals with
 * QSignalSpy and read the fields back. Key files are made in one temporary folder;
 * OperatorKeyFiles makes each file usable or damaged before the window is given its path.
 * initTestCase checks the home and key folders and applies WindowLook before any window is built.
 */
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/signin/verificationcodeinputprocess.h"
#include "stallwick/core/signin/verificationcodeinputprocesscreater.h"
#include "stallwick/core/signin/verificationcodewindow.h"

#include "panelry/newheaderwidget.h"

#include "framedriver.h"
#include "loginwindowdriver.h"
#include "operatorkeyfiles.h"
#include "testhome.h"
#include "typing.h"
#include "windowlook.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace LoginWindowDriver;

namespace {

// The three field reasons in the order the tooltips list them; rows add the verification-type line
// themselves where it applies, as "nothing typed" does.
const QString AllEmpty = QStringLiteral("Unique agent number: Not filled\n"
                                        "Operator login: Not filled\n"
                                        "Operator password: Not filled");

// An empty reason list gives an empty string, so an enabled button is expected to carry no tooltip
// at all; otherwise the heading and the reasons follow on separate lines.
QString disabledBy(const QString &lines)
{
    return lines.isEmpty() ? QString() : QStringLiteral("Disabled by: \n") + lines;
}

// The create-key tooltip always starts with its own text; e.g. "Operator login: Contains spaces"
// gives "Create new key\nDisabled by: \nOperator login: Contains spaces".
QString createKeyTip(const QString &lines)
{
    return lines.isEmpty() ? QStringLiteral("Create new key")
                           : QStringLiteral("Create new key\n") + disabledBy(lines);
}

// Builds a saved account for setAccounts; callers pass an empty login or key path for a field the
// account leaves unset.
Account account(const QString &number, const QString &login, const QString &keyPath, int type)
{
    Account account;
    account.setNumber(number);
    account.setLogin(login);
    account.setKeyPath(keyPath);
    account.setVerificationType(type);
    return account;
}

} // namespace

class TestNewLoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsEmptyAndUnmarked();
    void buttonsAndReasons_data();
    void buttonsAndReasons();
    void keyChangedBeforeEnter_data();
    void keyChangedBeforeEnter();
    void lettersRefusedInTheNumber();
    void passwordIsReadOnce();
    void completerPickFillsTheFields();
    void keyDialogHasASizeOfItsOwn();
    void languageChangeKeepsTheType();
    void typeChoicesStayPut_data();
    void typeChoicesStayPut();
    void codeWindowShowsThePhoneAsText();
    void codeWindowContinuesWithACode();
    void codeProcessHandsOverTheCode_data();
    void codeProcessHandsOverTheCode();
    void codeProcessDeletedInsideItsSignal();
    void previousWindowGoneMeanwhile();
    void screenshots();

private:
    // Returns the path of a key file made usable in the shared folder, or an empty string when
    // that fails.
    QString keyFile(const QString &name);

    TestHome home;
    // Every key file of the tests lives here for as long as the test object;
    // keyDialogHasASizeOfItsOwn expects the file dialog to open on this path.
    QTemporaryDir keys;
};

void TestNewLoginWindow::initTestCase()
{
    // A failing check in initTestCase stops every test of the class from running.
    QVERIFY(home.isValid());
    QVERIFY(keys.isValid());
    WindowLook::apply();
}

QString TestNewLoginWindow::keyFile(const QString &name)
{
    const QString path = keys.filePath(name);
    // An empty path on failure keeps a test from going on with a file that was never made usable.
    return OperatorKeyFiles::makeUsable(path) ? path : QString();
}

void TestNewLoginWindow::startsEmptyAndUnmarked()
{
    NewLoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(window.headerWidget()->title(), QStringLiteral("Sign in"));
    QCOMPARE(enterButton(&window)->text(), QStringLiteral("Enter"));
    QVERIFY(!enterButton(&window)->isEnabled());
    QVERIFY(!createKeyButton(&window)->isEnabled());
    QVERIFY(!createKeyButton(&window)->isVisible());
    QVERIFY(numberEdit(&window)->hasFocus());
    // Ten positions that each take only an optional digit, with '.' as the blank character;
    // lettersRefusedInTheNumber depends on this mask.
    QCOMPARE(numberEdit(&window)->inputMask(), QStringLiteral("9999999999;."));
    QCOMPARE(window.verificationType(), 0);
    // Nothing is marked before the operator has typed anything.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!field(&window, i)->maket()->required());
        QVERIFY(!field(&window, i)->maket()->isCaptionHighlighted());
        QVERIFY(field(&window, i)->maket()->description().isEmpty());
    }
    QCOMPARE(field(&window, 3)->maket()->caption(), QStringLiteral("Verification type"));
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("pushButtonSettings"))->toolTip(),
        QStringLiteral("Open settings form"));
    QCOMPARE(openKeyButton(&window)->toolTip(), QStringLiteral("Open key"));
    // The code window is held to the same minimum width.
    QCOMPARE(window.minimumWidth(), 700);
}

void TestNewLoginWindow::buttonsAndReasons_data()
{
    // The key column selects how the key is set: empty sets no path, "file" a usable file,
    // "missing" a path with no file, "folder" the key folder itself, and any other value is a
    // damage kind handed to makeUnusable.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("enterTip");
    QTest::addColumn<bool>("createKey");
    QTest::addColumn<QString>("createKeyTip");

    const QString ok = QStringLiteral("1000001001");
    // With everything valid, both buttons are enabled and both tooltips are expected to be the
    // bare texts without a reason list.
    QTest::newRow("SMS, all filled") << ok << "oper1"
                                     << "demo"
                                     << "SMS"
                                     << "" << true << "" << true << "";
    // Enter lists four reasons including the type, while create-key lists only the three field
    // reasons, so create-key is judged without the type.
    QTest::newRow("nothing typed")
        << ""
        << ""
        << ""
        << ""
        << "" << false << AllEmpty + QStringLiteral("\nVerification type: Not filled") << false
        << AllEmpty;
    // Ten digits with a leading 0 are refused just as nine digits are in the next row.
    QTest::newRow("first digit 0") << "0123456789"
                                   << "oper1"
                                   << "demo"
                                   << "SMS"
                                   << "" << false << "Unique agent number: Invalid format" << false
                                   << "Unique agent number: Invalid format";
    QTest::newRow("nine digits") << "100000100"
                                 << "oper1"
                                 << "demo"
                                 << "SMS"
                                 << "" << false << "Unique agent number: Invalid format" << false
                                 << "Unique agent number: Invalid format";
    QTest::newRow("space in the login") << ok << "oper 1"
                                        << "demo"
                                        << "SMS"
                                        << "" << false << "Operator login: Contains spaces" << false
                                        << "Operator login: Contains spaces";
    // The usable key and the Key type add no reason here, so the login's letters are the only
    // reason listed.
    QTest::newRow("Cyrillic letter in the login")
        << ok << "operЖ"
        << "demo"
        << "Key"
        << "file" << false << "Operator login: Contains russian letters" << false
        << "Operator login: Contains russian letters";
    QTest::newRow("space inside the password")
        << ok << "oper1"
        << "de mo"
        << "SMS"
        << "" << false << "Operator password: Contains spaces" << false
        << "Operator password: Contains spaces";
    // Blanks around the password are accepted while the blank inside it in the row above is
    // refused; passwordIsReadOnce shows that the window trims them away.
    QTest::newRow("blanks around the password") << ok << "oper1"
                                                << "  demo  "
                                                << "SMS"
                                                << "" << true << "" << true << "";
    // Without a key, Enter is blocked by the type reason but create-key stays enabled with no
    // reasons, since creating a key does not need an existing file.
    QTest::newRow("Key without a file")
        << ok << "oper1"
        << "demo"
        << "Key"
        << "" << false << "Verification type: Key not selected" << true << "";
    QTest::newRow("Key whose file is missing")
        << ok << "oper1"
        << "demo"
        << "Key"
        << "missing" << false << "Verification type: Key not found" << true << "";
    QTest::newRow("Key with a folder as its file")
        << ok << "oper1"
        << "demo"
        << "Key"
        << "folder" << false << "Verification type: Key not found" << true << "";
    // Each damage kind becomes its own row, named "Key file <kind>", and the kind itself goes into
    // the key column.
    for (const char *kind : { "empty", "cut short", "public half", "unreadable" })
        QTest::newRow(qPrintable(QStringLiteral("Key file %1").arg(QLatin1String(kind))))
            << ok << "oper1"
            << "demo"
            << "Key" << kind << false << "Verification type: Key file cannot be used" << true << "";
    QTest::newRow("Key with its file") << ok << "oper1"
                                       << "demo"
                                       << "Key"
                                       << "file" << true << "" << true << "";
    // A chosen type and a usable key lift only the type line; the three field reasons still block
    // both buttons.
    QTest::newRow("nothing typed but the type") << ""
                                                << ""
                                                << ""
                                                << "Key"
                                                << "file" << false << AllEmpty << false << AllEmpty;
}

void TestNewLoginWindow::buttonsAndReasons()
{
    QFETCH(QString, number);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(bool, enter);
    QFETCH(QString, enterTip);
    QFETCH(bool, createKey);
    QFETCH(QString, createKeyTip);

    NewLoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeText(numberEdit(&window), number);
    typeText(loginEdit(&window), login);
    typeText(passwordEdit(&window), password);
    // The type column holds the radio button's visible text, which typeButton uses to find it.
    if (!type.isEmpty())
        QTest::mouseClick(typeButton(&window, type), Qt::LeftButton);
    // The key comes after the type: a key row change alone must re-check it.
    if (key == QLatin1String("file"))
        window.setKeyPath(keyFile(QStringLiteral("oper1.private.key")));
    else if (key == QLatin1String("missing"))
        window.setKeyPath(keys.filePath(QStringLiteral("gone.private.key")));
    else if (key == QLatin1String("folder"))
        window.setKeyPath(keys.path());
    else if (!key.isEmpty()) {
        // Every damage kind reuses this one path, and makeUnusable reshapes the file by kind each
        // time.
        const QString path = keys.filePath(QStringLiteral("damaged.private.key"));
        QVERIFY(OperatorKeyFiles::makeUnusable(key, path));
        window.setKeyPath(path);
    }

    QCOMPARE(enterButton(&window)->isEnabled(), enter);
    QCOMPARE(enterButton(&window)->toolTip(), disabledBy(enterTip));
    QCOMPARE(createKeyButton(&window)->isEnabled(), createKey);
    QCOMPARE(createKeyButton(&window)->toolTip(), ::createKeyTip(createKeyTip));
    // The create-key button is shown only while the Key type is chosen.
    QCOMPARE(createKeyButton(&window)->isVisible(), type == QLatin1String("Key"));

    // The spies are made after typing so that only the clicks below are counted.
    QSignalSpy logins(&window, &NewLoginWindow::loginClicked);
    QSignalSpy keyRenewals(&window, &NewLoginWindow::updateKeyClicked);
    QTest::mouseClick(enterButton(&window), Qt::LeftButton);
    QCOMPARE(logins.count(), enter ? 1 : 0);
    // A hidden create-key button is not clicked, because the type is not Key.
    if (createKeyButton(&window)->isVisible()) {
        QTest::mouseClick(createKeyButton(&window), Qt::LeftButton);
        QCOMPARE(keyRenewals.count(), createKey ? 1 : 0);
    }
    // Enter in the password field signs in as the button does.
    QTest::keyClick(passwordEdit(&window), Qt::Key_Return);
    // When enabled, one login comes from the button click and one from Return, giving 2; when
    // disabled, both attempts leave the count at 0.
    QCOMPARE(logins.count(), enter ? 2 : 0);
}

void TestNewLoginWindow::keyChangedBeforeEnter_data()
{
    // Two ways the chosen file can go bad, each with the reason Enter should then show.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");

    QTest::newRow("deleted") << "deleted"
                             << "Key not found";
    QTest::newRow("cut short") << "cut short"
                               << "Key file cannot be used";
}

// A key file deleted or damaged since it was chosen is refused at "Enter",
// before the sign-in starts; put right again, it signs in.
void TestNewLoginWindow::keyChangedBeforeEnter()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    NewLoginWindow window;
    window.setNumber(QStringLiteral("1000001001"));
    window.setLogin(QStringLiteral("oper1"));
    window.setVerificationType(Account::Key);
    const QString key = keyFile(QStringLiteral("changed.private.key"));
    window.setKeyPath(key);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // With number, login and type set beforehand, focus starts in the password field.
    QVERIFY(passwordEdit(&window)->hasFocus());
    typeText(passwordEdit(&window), QStringLiteral("demo"));
    // Enter is enabled before the file changes, so the refusal below comes only from the change.
    QVERIFY(enterButton(&window)->isEnabled());

    if (change == QLatin1String("deleted"))
        QVERIFY(QFile::remove(key));
    else
        QVERIFY(OperatorKeyFiles::makeUnusable(change, key));
    QSignalSpy logins(&window, &NewLoginWindow::loginClicked);
    // No event comes between the file change and Return, so the file must be checked again at
    // sign-in time.
    QTest::keyClick(passwordEdit(&window), Qt::Key_Return);
    QVERIFY(logins.isEmpty());
    QVERIFY(!enterButton(&window)->isEnabled());
    QCOMPARE(enterButton(&window)->toolTip(), disabledBy("Verification type: " + reason));

    // With the file put right and no other edit, the password typed earlier still lets the next
    // Return sign in once.
    QVERIFY(OperatorKeyFiles::makeUsable(key));
    QTest::keyClick(passwordEdit(&window), Qt::Key_Return);
    QCOMPARE(logins.count(), 1);
}

void TestNewLoginWindow::lettersRefusedInTheNumber()
{
    NewLoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The mask drops the letters, blank and dash and keeps the ten digits 1,0,0,0,0,0,1,0,0,1,
    // giving "1000001001".
    QTest::keyClicks(numberEdit(&window), QStringLiteral("10a0b 0-0010x01"));
    QCOMPARE(window.number(), QStringLiteral("1000001001"));
    // An eleventh digit finds all ten positions filled and is not taken.
    QTest::keyClicks(numberEdit(&window), QStringLiteral("5"));
    QCOMPARE(window.number(), QStringLiteral("1000001001"));
}

void TestNewLoginWindow::passwordIsReadOnce()
{
    NewLoginWindow window;
    window.setNumber(QStringLiteral("1000001001"));
    window.setLogin(QStringLiteral("oper1"));
    window.setVerificationType(Account::Sms);
    window.show();
    // The blanks around the password are there to check trimming below.
    typeText(passwordEdit(&window), QStringLiteral(" demo-sms "));
    QVERIFY(enterButton(&window)->isEnabled());

    // The first read returns the trimmed text and empties the field.
    QCOMPARE(window.password(), QStringLiteral("demo-sms"));
    QVERIFY(passwordEdit(&window)->text().isEmpty());
    // A second read finds nothing, and Enter turns disabled since the password is now missing.
    QVERIFY(window.password().isEmpty());
    QVERIFY(!enterButton(&window)->isEnabled());
}

void TestNewLoginWindow::completerPickFillsTheFields()
{
    const QString key = keyFile(QStringLiteral("picked.private.key"));
    NewLoginWindow window;
    // Only the two accounts whose number starts with 1 should match the "1" typed below.
    window.setAccounts(
        { account(QStringLiteral("2000002002"), QStringLiteral("steppe"), QString(), Account::Sms),
            account(QStringLiteral("1000001001"), QStringLiteral("oper1"), key, Account::Key),
            account(QStringLiteral("1000001001"), QString(), QString(), Account::Sms) });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClicks(numberEdit(&window), QStringLiteral("1"));
    QCompleter *completer = numberEdit(&window)->completer();
    QTRY_VERIFY(completer->popup()->isVisible());
    QAbstractItemView *popup = completer->popup();
    // The entry with a login shows number and login; the one without shows the number alone.
    QCOMPARE(popup->model()->rowCount(), 2);
    QCOMPARE(popup->model()->index(0, 0).data().toString(),
        QStringLiteral("Unique agent number: 1000001001, Operator login: oper1"));
    QCOMPARE(popup->model()->index(1, 0).data().toString(),
        QStringLiteral("Unique agent number: 1000001001"));
    // Down selects the first row, the oper1 account with a key, and Return picks it.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);

    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(window.number(), QStringLiteral("1000001001"));
    QCOMPARE(window.login(), QStringLiteral("oper1"));
    QCOMPARE(window.keyPath(), key);
    // Picking the entry fills the number, login, key path and type, and the label shows only the
    // file name.
    QCOMPARE(window.verificationType(), int(Account::Key));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("labelKeyName"))->text(),
        QStringLiteral("picked.private.key"));
    // Focus moves on to the password, the one field an account does not fill.
    QTRY_VERIFY(passwordEdit(&window)->hasFocus());
}

// The dialog that opens a key file comes up in the key's folder, larger than
// the sign-in window it belongs to and within its screen.
void TestNewLoginWindow::keyDialogHasASizeOfItsOwn()
{
    NewLoginWindow window;
    window.setVerificationType(Account::Key);
    window.setKeyPath(keyFile(QStringLiteral("agent_oper1.private.key")));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QString folder;
    QRect place;
    // Queued before the click, because the checks right after the click expect the dialog to have
    // been seen and closed already.
    FrameDriver::later([&folder, &place] {
        auto *dialog = FrameDriver::visibleTopLevel<QFileDialog>();
        // With no dialog visible, folder stays empty and the folder check below fails.
        if (!dialog)
            return;
        folder = dialog->directory().path();
        place = dialog->frameGeometry();
        WindowLook::saveScreenshot(dialog, QStringLiteral("signin_keyfiledialog_open"));
        dialog->reject();
    });
    QTest::mouseClick(openKeyButton(&window), Qt::LeftButton);
    QCOMPARE(folder, keys.path());
    QVERIFY(place.width() > window.width());
    QVERIFY(window.screen()->availableGeometry().contains(place));
}

void TestNewLoginWindow::languageChangeKeepsTheType()
{
    NewLoginWindow window;
    // The account has the Key type but no key path, so the tooltip should give the
    // key-not-selected reason.
    window.setAccounts({ account(
        QStringLiteral("1000001001"), QStringLiteral("oper1"), QString(), Account::Key) });
    window.setVerificationType(Account::Key);
    window.show();

    QTranslator russian;
    QVERIFY(russian.load(WindowLook::russian()));
    QVERIFY(QCoreApplication::installTranslator(&russian));
    // QTRY waits until the window has been retranslated after the translator is installed.
    QTRY_COMPARE(window.headerWidget()->title(), QStringLiteral("Вход"));
    QCOMPARE(enterButton(&window)->text(), QStringLiteral("Войти"));
    QCOMPARE(window.verificationType(), int(Account::Key));
    // The Key radio is found by its translated text and is still checked.
    QVERIFY(typeButton(&window, QStringLiteral("Ключ"))->isChecked());
    QVERIFY(createKeyButton(&window)->isVisible());
    QCOMPARE(enterButton(&window)->toolTip(),
        QStringLiteral("Причины недоступности: \nУникальный номер агента: Не заполнено\n"
                       "Логин оператора: Не заполнено\nПароль оператора: Не заполнено\n"
                       "Тип подтверждения: Ключ не выбран"));
    QVERIFY(QCoreApplication::removeTranslator(&russian));
    QTRY_COMPARE(enterButton(&window)->text(), QStringLiteral("Enter"));
    // After removing the translator, the radio found by its English text is still the one checked.
    QVERIFY(typeButton(&window, QStringLiteral("Key"))->isChecked());
}

void TestNewLoginWindow::typeChoicesStayPut_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("SMS to key") << int(Account::Sms) << int(Account::Key);
    QTest::newRow("key to SMS") << int(Account::Key) << int(Account::Sms);
}

// The key's name and buttons come and go with the type, and the name with
// the key; the choices and the window around them do not move.
void TestNewLoginWindow::typeChoicesStayPut()
{
    QFETCH(int, from);
    QFETCH(int, to);

    NewLoginWindow window;
    // The long file name makes the name label wide before the layout is measured.
    window.setKeyPath(keyFile(QStringLiteral("operator-with-a-long-name.private.key")));
    window.setVerificationType(from);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The pending layout work runs first so the measured place and size are final.
    QApplication::processEvents();
    QRadioButton *key = typeButton(&window, QStringLiteral("Key"));
    const QPoint keyPlace = key->mapTo(&window, QPoint());
    const QSize size = window.size();

    window.setVerificationType(to);
    QApplication::processEvents();
    QCOMPARE(createKeyButton(&window)->isVisible(), to == Account::Key);
    // Switching the type must move neither the Key radio nor the window's size.
    QCOMPARE(key->mapTo(&window, QPoint()), keyPlace);
    QCOMPARE(window.size(), size);

    // A much shorter name must not move the radio either.
    const QString shortName = keyFile(QStringLiteral("k.key"));
    window.setKeyPath(shortName);
    QApplication::processEvents();
    QCOMPARE(key->mapTo(&window, QPoint()), keyPlace);
    QCOMPARE(window.keyPath(), shortName);
}

void TestNewLoginWindow::codeWindowShowsThePhoneAsText()
{
    // The phone text carries markup and a link so the caption can be checked to show them as
    // literal characters.
    const QString phone = QStringLiteral("<b>+7 900</b> <a href=\"https://x.test\">111</a>");
    VerificationCodeWindow window(phone);
    window.show();
    QLabel *caption = window.findChild<QLabel *>(QStringLiteral("labelCaption"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Enter the one-time password sent to phone ") + phone);
    QCOMPARE(caption->textFormat(), Qt::PlainText);
    QCOMPARE(window.headerWidget()->title(), QStringLiteral("Confirm the number"));
    QCOMPARE(enterButton(&window)->text(), QStringLiteral("Continue"));
    QCOMPARE(window.minimumWidth(), 700);
}

void TestNewLoginWindow::codeWindowContinuesWithACode()
{
    VerificationCodeWindow window(QStringLiteral("+7 900 111-22-44"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy continued(&window, &NewBaseWidget::buttonClicked);
    QSignalSpy closed(&window, &NewBaseWidget::closeClicked);
    QLineEdit *code = window.findChild<QLineEdit *>();
    QVERIFY(code->hasFocus());
    QVERIFY(!enterButton(&window)->isEnabled());

    // Return with an empty code does nothing.
    QTest::keyClick(code, Qt::Key_Return);
    QVERIFY(continued.isEmpty());
    // Blanks alone do not count as a code.
    QTest::keyClicks(code, QStringLiteral("   "));
    QVERIFY(!enterButton(&window)->isEnabled());
    // After the three blanks the field reads "   123456 ", which enables the button.
    QTest::keyClicks(code, QStringLiteral("123456 "));
    QVERIFY(enterButton(&window)->isEnabled());
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(continued.count(), 1);
    QVERIFY(closed.isEmpty());
    // Esc emits closeClicked, counted once.
    QTest::keyClick(code, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);

    // code() returns the trimmed "123456" and empties the field, so the button turns disabled
    // again.
    QCOMPARE(window.code(), QStringLiteral("123456"));
    QVERIFY(code->text().isEmpty());
    QVERIFY(!enterButton(&window)->isEnabled());
}

void TestNewLoginWindow::codeProcessHandsOverTheCode_data()
{
    // Only Continue ends with a code; the close button and Esc both count as cancelling.
    QTest::addColumn<QString>("end");
    QTest::newRow("Continue") << "Continue";
    QTest::newRow("closed") << "close button";
    QTest::newRow("Esc") << "Esc";
}

void TestNewLoginWindow::codeProcessHandsOverTheCode()
{
    QFETCH(QString, end);
    const bool cancel = end != QLatin1String("Continue");

    NewLoginWindow signIn;
    // The sign-in window is moved to a known place so the code window's position can be compared
    // with it.
    signIn.move(140, 90);
    signIn.show();
    QVERIFY(QTest::qWaitForWindowActive(&signIn));
    VerificationCodeInputProcessCreater creater;
    std::unique_ptr<IVerificationCodeInputProcess> process(creater.create());
    QSignalSpy finished(process->signaler, &VerificationCodeInputProcessSignaler::finished);
    QSignalSpy canceled(process->signaler, &VerificationCodeInputProcessSignaler::canceled);
    // The code window is looked up right after start, without waiting.
    process->start(QStringLiteral("+7 900 111-22-44"));

    auto *window = FrameDriver::visibleTopLevel<VerificationCodeWindow>();
    QVERIFY(window);
    // While the code window is up, the sign-in window is hidden and the code window takes its
    // place, modal for the whole application.
    QVERIFY(!signIn.isVisible());
    QCOMPARE(window->pos(), signIn.pos());
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    if (end == QLatin1String("Esc")) {
        // Esc is sent only once the window is active, so the key reaches the code field.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->findChild<QLineEdit *>(), Qt::Key_Escape);
    } else if (cancel) {
        QTest::mouseClick(
            window->findChild<QToolButton *>(QStringLiteral("toolButtonClose")), Qt::LeftButton);
    } else {
        // Letters and digits mixed in the code must come back exactly as typed.
        QTest::keyClicks(window->findChild<QLineEdit *>(), QStringLiteral("A1b2"));
        QTest::mouseClick(enterButton(window), Qt::LeftButton);
    }

    QVERIFY(!window->isVisible());
    QVERIFY(signIn.isVisible());
    QCOMPARE(canceled.count(), cancel ? 1 : 0);
    QCOMPARE(finished.count(), cancel ? 0 : 1);
    if (!cancel)
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("A1b2"));
    const QPointer<VerificationCodeWindow> released(window);
    // The window is deleted later through the event loop, so QTRY waits for the guarded pointer to
    // turn null.
    QTRY_VERIFY(!released);
}

// The client may delete the process in the handler of its signal, that is
// inside the code window's click.
void TestNewLoginWindow::codeProcessDeletedInsideItsSignal()
{
    // Allocated with new because the finished handler deletes it.
    auto *process = new VerificationCodeInputProcess;
    QObject::connect(process->signaler, &VerificationCodeInputProcessSignaler::finished,
        [process](const QString &) { delete process; });
    process->start(QStringLiteral("+7 900 111-22-44"));
    QPointer<VerificationCodeWindow> window
        = FrameDriver::visibleTopLevel<VerificationCodeWindow>();
    QVERIFY(window);
    QTest::keyClicks(window->findChild<QLineEdit *>(), QStringLiteral("123456"));
    QTest::keyClick(window->findChild<QLineEdit *>(), Qt::Key_Return);
    // Right after Return the window still exists but is hidden; it is deleted only later, through
    // the event loop.
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(!window);
}

void TestNewLoginWindow::previousWindowGoneMeanwhile()
{
    auto *signIn = new NewLoginWindow;
    signIn->show();
    QVERIFY(QTest::qWaitForWindowActive(signIn));
    VerificationCodeInputProcess process;
    QSignalSpy canceled(process.signaler, &VerificationCodeInputProcessSignaler::canceled);
    process.start(QStringLiteral("+7 900 111-22-44"));
    // The sign-in window is deleted while the code window is still showing.
    delete signIn;
    auto *window = FrameDriver::visibleTopLevel<VerificationCodeWindow>();
    QVERIFY(window);
    // The close signal is emitted directly, and canceled must still come exactly once.
    emit window->closeClicked();
    QCOMPARE(canceled.count(), 1);
}

void TestNewLoginWindow::screenshots()
{
    const QString key = keyFile(QStringLiteral("agent_oper1.private.key"));
    NewLoginWindow window;
    window.setAccounts(
        { account(QStringLiteral("1000001001"), QStringLiteral("oper1"), key, Account::Key) });
    window.setNumber(QStringLiteral("1000001001"));
    window.setLogin(QStringLiteral("oper1"));
    window.setVerificationType(Account::Sms);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(WindowLook::saveScreenshot(&window, QStringLiteral("signin_login_sms")));

    window.setVerificationType(Account::Key);
    window.setKeyPath(key);
    // The key and password are set so the key screenshot shows a filled-in form.
    typeText(passwordEdit(&window), QStringLiteral("demo-oper1"));
    QVERIFY(WindowLook::saveScreenshot(&window, QStringLiteral("signin_login_key")));
    // The wait state is switched off again before the Russian screenshot.
    window.setWaitStateEnabled(true);
    QVERIFY(WindowLook::saveScreenshot(&window, QStringLiteral("signin_login_wait")));
    window.setWaitStateEnabled(false);

    QTranslator russian;
    QVERIFY(russian.load(WindowLook::russian()));
    QVERIFY(QCoreApplication::installTranslator(&russian));
    QTRY_COMPARE(enterButton(&window)->text(), QStringLiteral("Войти"));
    // With the key path cleared, the Russian screenshot shows the Key type with no key chosen.
    window.setKeyPath(QString());
    QVERIFY(WindowLook::saveScreenshot(&window, QStringLiteral("signin_login_russian")));
    QVERIFY(QCoreApplication::removeTranslator(&russian));
    QTRY_COMPARE(enterButton(&window)->text(), QStringLiteral("Enter"));

    VerificationCodeWindow code(QStringLiteral("+7 900 111-22-44"));
    code.show();
    QVERIFY(QTest::qWaitForWindowActive(&code));
    // A code is typed so the screenshot shows a filled field.
    QTest::keyClicks(code.findChild<QLineEdit *>(), QStringLiteral("4821"));
    QVERIFY(WindowLook::saveScreenshot(&code, QStringLiteral("signin_codewindow")));
}

QTEST_MAIN(TestNewLoginWindow)
#include "testnewloginwindow.moc"
