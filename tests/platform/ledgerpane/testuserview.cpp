#include "formdriver.h"
#include "ledgerpanetestdata.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/newheaderwidget.h"
#include "panelry/passwordinputfieldview.h"
#include "platform/ledgerpane/userview.h"

#include <QRegularExpression>
#include <QtTest>

using namespace FormDriver;

namespace {

QString key(SignatureType::Type type)
{
    return QString::number(int(type));
}

const PointType allKinds = TestData::kind(PointType::FenClient, 16, false,
    { SignatureType::Capi, SignatureType::RsaSha512, SignatureType::Md5, SignatureType::Sha512,
        SignatureType::Pwd });

struct OptionState
{
    bool checked;
    bool enabled;
};

OptionState option(QWidget *form, const char *name)
{
    return { value(form, name).toBool(), enabled(form, name) };
}

} // namespace

class TestUserView : public QObject
{
    Q_OBJECT

private slots:
    void newUserPerKind_data();
    void newUserPerKind();
    void newUserIsSavedAsValues();
    void loginRules_data();
    void loginRules();
    void noSignatureTypes();
    void listedUserKindChange_data();
    void listedUserKindChange();
    void passwordForFilesOfListedUser_data();
    void passwordForFilesOfListedUser();
    void editsBecomeNewValues();
    void fieldSetBackDropsEarlierEdit_data();
    void fieldSetBackDropsEarlierEdit();
    void switchedActivity();
    void generatedPassword();
};

// Key kinds get a key (and may put it in a QR code unless it is 4096
// bits); the others have no key.
void TestUserView::newUserPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("qr");
    QTest::addColumn<QString>("secret");

    QTest::newRow("capi") << int(SignatureType::Capi) << true << true << "Password";
    QTest::newRow("rsa_sha512") << int(SignatureType::RsaSha512) << true << false << "Password";
    QTest::newRow("md5") << int(SignatureType::Md5) << false << false << "Passphrase";
    QTest::newRow("sha512") << int(SignatureType::Sha512) << false << false << "Passphrase";
    QTest::newRow("pwd") << int(SignatureType::Pwd) << false << false << "Password";
}

void TestUserView::newUserPerKind()
{
    QFETCH(int, kind);
    QFETCH(bool, key);
    QFETCH(bool, qr);
    QFETCH(QString, secret);

    StagePoint point;
    StageUser user(&point);
    UserView form(&user, true, &allKinds, false);
    QCOMPARE(form.headerWidget()->title(), QStringLiteral("Add user"));
    QCOMPARE(form.buttonText(), QStringLiteral("Create"));
    QCOMPARE(choices(&form, "fieldSignatureType"),
        QStringList({ "RSA keys with MD5", "RSA keys with SHA-512", "MD5 with passphrase",
            "SHA-512 with Passphrase", "Login and password" }));
    QVERIFY(!shown(&form, "fieldActive"));

    set(&form, "fieldSignatureType", ::key(SignatureType::Type(kind)));
    const OptionState generate = option(&form, "fieldGenerateKey");
    QCOMPARE(generate.checked, key);
    QVERIFY(!generate.enabled);
    QCOMPARE(enabled(&form, "fieldQrCode"), qr);
    QCOMPARE(caption(&form, "fieldPassword"), secret);
    if (qr) {
        set(&form, "fieldQrCode", true);
        QVERIFY(form.options().createQrCode());
    }
    QCOMPARE(form.options().generateKey(), key);
}

void TestUserView::newUserIsSavedAsValues()
{
    StagePoint point;
    StageUser user(&point);
    UserView form(&user, true, &allKinds, false);
    set(&form, "fieldLogin", QStringLiteral("кассир1"));
    set(&form, "fieldName", QStringLiteral(" Анна Ли "));
    set(&form, "fieldSignatureType", key(SignatureType::Capi));
    QVERIFY(!form.isButtonEnabled());
    QVERIFY(form.buttonToolTip().startsWith(QStringLiteral("Fill in all fields to activate\n")));
    QVERIFY(form.buttonToolTip().contains(QStringLiteral("Password: ")));
    set(&form, "fieldPassword", QStringLiteral(" s3cret "));
    set(&form, "fieldConfig", true);
    QVERIFY(form.isButtonEnabled());
    QVERIFY(form.buttonToolTip().isEmpty());

    form.save();
    QCOMPARE(user.login()->value(), QStringLiteral("кассир1"));
    QCOMPARE(user.name()->value(), QStringLiteral("Анна Ли"));
    QCOMPARE(user.signatureType()->value(), SignatureType::Capi);
    QCOMPARE(user.password()->value(), QStringLiteral(" s3cret "));
    QCOMPARE(user.point(), &point);
    QVERIFY(!user.password()->isChanged());
    const UserOptions options = form.options();
    QVERIFY(options.generateKey());
    QVERIFY(options.createConfig());
    QVERIFY(!options.createQrCode());
    QVERIFY(!options.saveToSmartCard());
}

void TestUserView::loginRules_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("valid");

    QTest::newRow("cyrillic") << "оператор" << true;
    QTest::newRow("fifty") << QString(50, QLatin1Char('a')) << true;
    QTest::newRow("fifty-one") << QString(51, QLatin1Char('a')) << false;
    QTest::newRow("blank inside") << "a b" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent folder") << ".." << true;
    QTest::newRow("empty") << "" << false;
}

void TestUserView::loginRules()
{
    QFETCH(QString, login);
    QFETCH(bool, valid);

    StagePoint point;
    StageUser user(&point);
    UserView form(&user, true, &allKinds, false);
    set(&form, "fieldSignatureType", key(SignatureType::Pwd));
    set(&form, "fieldPassword", QStringLiteral("secret"));
    set(&form, "fieldLogin", login);
    QCOMPARE(form.isButtonEnabled(), valid);
    QCOMPARE(form.buttonToolTip().contains(QStringLiteral("Login: ")), !valid);
}

void TestUserView::noSignatureTypes()
{
    const PointType none = TestData::kind(PointType::Gate, 3, false, {});
    StagePoint point;
    StageUser user(&point);
    UserView form(&user, true, &none, false);
    set(&form, "fieldLogin", QStringLiteral("gate"));
    set(&form, "fieldPassword", QStringLiteral("secret"));
    QVERIFY(!enabled(&form, "fieldSignatureType"));
    QCOMPARE(
        static_cast<ComboBoxVariantFieldView *>(field(&form, "fieldSignatureType"))->placeholder(),
        QStringLiteral("No signature types available for this point type"));
    QVERIFY(!form.isButtonEnabled());

    UserView unknownKind(&user, true, nullptr, false);
    QVERIFY(!enabled(&unknownKind, "fieldSignatureType"));
}

// A listed user keeps its key unless asked; a change to a key kind needs a
// new one; a change away from the key kinds has none.
void TestUserView::listedUserKindChange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("free");

    QTest::newRow("capi stays") << int(SignatureType::Capi) << int(SignatureType::Capi) << false
                                << true;
    QTest::newRow("capi to rsa_sha512")
        << int(SignatureType::Capi) << int(SignatureType::RsaSha512) << true << false;
    QTest::newRow("md5 to capi") << int(SignatureType::Md5) << int(SignatureType::Capi) << true
                                 << false;
    QTest::newRow("capi to pwd") << int(SignatureType::Capi) << int(SignatureType::Pwd) << false
                                 << false;
    QTest::newRow("md5 stays") << int(SignatureType::Md5) << int(SignatureType::Md5) << false
                               << false;
}

void TestUserView::listedUserKindChange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, checked);
    QFETCH(bool, free);

    StagePoint point;
    StageUser user(&point, QStringLiteral("op"), QStringLiteral("Op"), true,
        SignatureType::Type(from));
    UserView form(&user, false, &allKinds, false);
    QCOMPARE(form.headerWidget()->title(), QStringLiteral("Edit user"));
    QCOMPARE(form.buttonText(), QStringLiteral("Save"));
    QVERIFY(!form.isButtonEnabled());
    set(&form, "fieldSignatureType", key(SignatureType::Type(to)));
    const OptionState generate = option(&form, "fieldGenerateKey");
    QCOMPARE(generate.checked, checked);
    QCOMPARE(generate.enabled, free);
    QCOMPARE(form.isButtonEnabled(), from != to);
    if (free) {
        set(&form, "fieldGenerateKey", true);
        QVERIFY(form.isButtonEnabled());
        QVERIFY(enabled(&form, "fieldQrCode"));
    }
}

// The settings file and the card carry the password, which the server
// never gives back: either asks for it anew.
void TestUserView::passwordForFilesOfListedUser_data()
{
    QTest::addColumn<QString>("optionName");
    QTest::newRow("configuration file") << "fieldConfig";
    QTest::newRow("smart card") << "fieldSmartCard";
}

void TestUserView::passwordForFilesOfListedUser()
{
    QFETCH(QString, optionName);

    auto list = TestData::demoList();
    IStageUser *user = list->item(1)->user(0);
    UserView form(user, false, &allKinds, false);
    set(&form, qPrintable(optionName), true);
    QVERIFY(!form.isButtonEnabled());
    QCOMPARE(form.buttonToolTip(),
        QStringLiteral("Fill in all fields to activate\nPassphrase: Not filled"));
    set(&form, "fieldPassword", QStringLiteral("n3w"));
    QVERIFY(form.isButtonEnabled());
    form.save();
    QVERIFY(user->password()->isChanged());
    QCOMPARE(user->password()->newValue(), QStringLiteral("n3w"));
    set(&form, qPrintable(optionName), false);
    set(&form, "fieldPassword", QString());
    QVERIFY(!form.isButtonEnabled());
}

void TestUserView::editsBecomeNewValues()
{
    auto list = TestData::demoList();
    IStageUser *user = list->item(0)->user(0);
    UserView form(user, false, &allKinds, false);
    QCOMPARE(value(&form, "fieldLogin").toString(), QStringLiteral("ivanov"));
    QVERIFY(field(&form, "fieldLogin")->findChild<QLineEdit *>()->isReadOnly());
    set(&form, "fieldName", QStringLiteral("Иван Петрович"));
    QVERIFY(form.isButtonEnabled());
    form.save();
    QVERIFY(user->name()->isChanged());
    QVERIFY(!user->active()->isChanged());
    QVERIFY(!user->signatureType()->isChanged());
    QVERIFY(!user->password()->isChanged());
    QVERIFY(!user->login()->isChanged());
    QVERIFY(!form.options().generateKey());
}

// A request that failed leaves its edits on the listed user; what is sent
// next is what the form shows.
void TestUserView::fieldSetBackDropsEarlierEdit_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("typed");

    QTest::newRow("name") << "fieldName" << "Иван Петрович";
    QTest::newRow("password") << "fieldPassword" << "n3w";
}

void TestUserView::fieldSetBackDropsEarlierEdit()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, typed);

    auto list = TestData::demoList();
    IStageUser *user = list->item(0)->user(0);
    UserView form(user, false, &allKinds, false);
    const QVariant shown = value(&form, qPrintable(fieldName));
    set(&form, qPrintable(fieldName), typed);
    form.save();
    QVERIFY(user->name()->isChanged() || user->password()->isChanged());

    set(&form, qPrintable(fieldName), shown);
    set(&form, "fieldActive", false);
    QVERIFY(form.isButtonEnabled());
    form.save();
    QVERIFY(!user->name()->isChanged());
    QVERIFY(!user->password()->isChanged());
    QVERIFY(user->active()->isChanged());
}

void TestUserView::switchedActivity()
{
    auto list = TestData::demoList();
    IStageUser *inactive = list->item(0)->user(1);
    UserView form(inactive, false, &allKinds, true);
    QCOMPARE(value(&form, "fieldActive"), QVariant(true));
    QVERIFY(form.isButtonEnabled());
    form.save();
    QVERIFY(inactive->active()->isChanged());
    QCOMPARE(inactive->active()->newValue(), true);
}

void TestUserView::generatedPassword()
{
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString password = UserView::generatePassword();
        QVERIFY2(shape.match(password).hasMatch(), qPrintable(password));
        seen.insert(password);
    }
    QCOMPARE(seen.size(), 20);

    StagePoint point;
    StageUser user(&point);
    UserView form(&user, true, &allKinds, false);
    auto *password = qobject_cast<PasswordInputFieldView *>(field(&form, "fieldPassword"));
    emit password->generatePasswordClicked();
    QVERIFY(shape.match(value(&form, "fieldPassword").toString()).hasMatch());
}

QTEST_MAIN(TestUserView)
#include "testuserview.moc"
