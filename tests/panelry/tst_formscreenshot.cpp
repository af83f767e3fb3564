/*
 * Builds a FieldViewList with one of each kind of field view: login, required agent number,
 * password, card reader combo box, amount, date, radio group, check box and clickable label. It
 * shows the list at a width of 480, opens the reader combo's popup and saves one picture of the
 * form with the popup drawn over it. initTestCase runs first and prepares what the picture depends
 * on: the password icons in a temporary theme folder, the test theme, and the form style sheet on
 * the whole application.
 */
#include "formstylesheet.h"
#include "panelry/checkboxfieldview.h"
#include "panelry/checkboxmaketfieldview.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/customcombobox.h"
#include "panelry/dateeditinputfieldview.h"
#include "panelry/doublespinboxinputfieldview.h"
#include "panelry/fieldviewlist.h"
#include "panelry/groupradiobuttonvariantfieldview.h"
#include "panelry/labelfieldview.h"
#include "panelry/passwordinputfieldview.h"
#include "testicontheme.h"

#include <QAbstractItemView>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Draws the password field's three theme images: an open eye, a struck-out
// eye and a die.
void writePasswordIcons(const QString &root)
{
    // Images go to test/apps under root, one file per name, named like "show-normal-on.png".
    const QString apps = root + QStringLiteral("/test/apps/");
    QDir().mkpath(apps);
    const QColor ink(200, 30, 40);
    // Each icon is 20 by 20 on a transparent background, drawn in one red ink with a 2 px pen.
    for (const char *name : { "show", "hide", "random" }) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink, 2));
        // name is a C string, so qstrcmp compares its text. "random" gets a rounded square with
        // two dots; the others get an eye outline with a pupil.
        if (qstrcmp(name, "random") == 0) {
            painter.drawRoundedRect(QRectF(3, 3, 14, 14), 3, 3);
            painter.setBrush(ink);
            painter.drawEllipse(QPointF(7, 7), 1, 1);
            painter.drawEllipse(QPointF(13, 13), 1, 1);
        } else {
            painter.drawEllipse(QRectF(2, 6, 16, 8));
            painter.drawEllipse(QPointF(10, 10), 2, 2);
            if (qstrcmp(name, "hide") == 0)
                painter.drawLine(3, 17, 17, 3);
        }
        // Ends the painting before the image is written out.
        painter.end();
        image.save(apps + QLatin1String(name) + QStringLiteral("-normal-on.png"));
    }
}

} // namespace

class TestFormScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formWithEveryField();

private:
    // The theme images live here for the whole run, and the folder is removed with the test
    // object.
    QTemporaryDir themeRoot_;
};

void TestFormScreenshot::initTestCase()
{
    QVERIFY(themeRoot_.isValid());
    writePasswordIcons(themeRoot_.path());
    useTestTheme(themeRoot_.path());
    // Set on the application rather than on the list, so the combo popup, which is a window of its
    // own, is styled too.
    qApp->setStyleSheet(QString::fromLatin1(formStyleSheet()));
}

void TestFormScreenshot::formWithEveryField()
{
    // No parent, so the list is shown as its own window and grabbed as such.
    FieldViewList list(nullptr);

    auto *login = new LineEditInputFieldView;
    login->maket()->setCaption("Login");
    login->setPlaceholder("Operator login");
    auto *agent = new LineEditInputFieldView;
    agent->maket()->setCaption("Agent number");
    agent->maket()->setRequired(true);
    agent->maket()->setCaptionHighlighted(true);
    auto *password = new PasswordInputFieldView;
    password->maket()->setCaption("Password");
    password->maket()->setDescription("Min length 8");
    password->setValue("secret");
    auto *reader = new ComboBoxVariantFieldView;
    reader->maket()->setCaption("Card reader");
    reader->setPlaceholder("Choose a reader");
    for (const char *name : { "ACS ACR38U 00 00", "ACS ACR39U 01 00", "Virtual reader" })
        reader->addValue(QLatin1String(name), QLatin1String(name));
    auto *amount = new DoubleSpinBoxInputFieldView;
    amount->maket()->setCaption("Amount");
    amount->setValue(12.5);
    auto *date = new DateEditInputFieldView;
    date->maket()->setCaption("Date");
    date->setValue(QDate(2026, 12, 14));
    auto *verification = new GroupRadioButtonVariantFieldView(3);
    verification->maket()->setCaption("Verification");
    verification->addValue("sms", "SMS");
    verification->addValue("key", "Key");
    verification->setValue("key");
    auto *proxy = new CheckBoxFieldView(new CheckBoxMaketFieldView(nullptr));
    proxy->maket()->setCaption("Use a proxy");
    proxy->setValue(true);
    auto *folder = new LabelFieldView;
    folder->maket()->setCaption("Folder");
    folder->setPlaceholder("No folder chosen");
    folder->setClickable(true);

    const QList<AbstractFieldView *> fields { login, agent, password, reader, amount, date,
        verification, proxy, folder };
    for (AbstractFieldView *field : fields)
        list.addFieldView(field);
    // Set to the number of fields, nine, before the height is taken from minimumSizeHint below.
    list.setMinVisibleFields(fields.count());
    // The width is fixed; the height comes from the list's own minimum size hint.
    const QSize size(480, list.minimumSizeHint().height());
    list.resize(size);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The combo box is found as a child of the reader view.
    auto *combo = reader->findChild<CustomComboBox *>();
    combo->showPopup();
    // The popup is the parent window of the combo's item view; grab() of the list does not include
    // it.
    QWidget *popup = combo->view()->parentWidget();
    QVERIFY(popup->isVisible());
    // Lets the opened popup be laid out and painted before it is grabbed.
    QApplication::processEvents();

    QPixmap shot = list.grab();
    // grab() returns device pixels, so at a ratio of 2 a width of 480 becomes 960.
    QCOMPARE(shot.size(), size * shot.devicePixelRatio());
    QPainter painter(&shot);
    // Draws the popup at its offset from the list's top-left, with both positions taken in global
    // coordinates.
    painter.drawPixmap(popup->mapToGlobal(QPoint()) - list.mapToGlobal(QPoint()), popup->grab());
    painter.end();
    combo->hidePopup();

    QVERIFY(!shot.isNull());
    // The output folder comes from the PANELRY_TEST_OUTPUT macro and is created when missing.
    QVERIFY(QDir().mkpath(QStringLiteral(PANELRY_TEST_OUTPUT)));
    const QString file = QStringLiteral(PANELRY_TEST_OUTPUT "/panelry_form.png");
    QVERIFY(shot.save(file));
    // Reads the file back to check that what was saved has the grabbed size.
    QCOMPARE(QImage(file).size(), shot.size());
}

QTEST_MAIN(TestFormScreenshot)
#include "tst_formscreenshot.moc"
