// The gallery: the toolkit's frames and fields in every state, in the
// program's look, written as pictures and checked at sampled pixels.

#include "gallery.h"

#include "framedriver.h"
#include "panelry/checkboxfieldview.h"
#include "panelry/checkboxmaketfieldview.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/customcombobox.h"
#include "panelry/dateeditinputfieldview.h"
#include "panelry/doublespinboxinputfieldview.h"
#include "panelry/fieldviewlist.h"
#include "panelry/groupbuttonvariantfieldview.h"
#include "panelry/grouppushbuttonvariantfieldview.h"
#include "panelry/groupradiobuttonvariantfieldview.h"
#include "panelry/iconcreater.h"
#include "panelry/labelfieldview.h"
#include "panelry/newbasewidget.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "panelry/passwordinputfieldview.h"
#include "panelry/standardmaketfieldview.h"
#include "stallwick/resources/resources.h"

#include <QAbstractItemView>
#include <QDir>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

namespace {

const QColor Accent(0xc9, 0x4d, 0x60);
const QColor WaitGrey(0xa8, 0xb0, 0xb2);
const QColor HeaderGrey(240, 241, 242);
const QColor SelectedPage(235, 235, 235);
const QColor Normal(0x66, 0x66, 0x66);
const QColor Disabled(0xcc, 0xcc, 0xcc);
const QColor ScrollHandle(0xe9, 0xeb, 0xec);

template<class Field> Field *captioned(Field *field, const QString &caption)
{
    field->maket()->setCaption(caption);
    return field;
}

// A frame as the sign-in window has one: three fields, a main button and two
// side buttons.
NewBaseWidget *signInLikeFrame()
{
    auto *frame = new NewBaseWidget;
    frame->headerWidget()->setTitle(QStringLiteral("Sign in"));
    auto *list = new FieldViewList(nullptr);
    auto *agent = captioned(new LineEditInputFieldView, QStringLiteral("Agent number"));
    agent->setValue(QStringLiteral("1000001001"));
    agent->maket()->setRequired(true);
    auto *login = captioned(new LineEditInputFieldView, QStringLiteral("Login"));
    login->setValue(QStringLiteral("оператор"));
    auto *password = captioned(new PasswordInputFieldView, QStringLiteral("Password"));
    password->setValue(QStringLiteral("secret"));
    password->setVisibleButtonGeneratePassword(false);
    for (AbstractFieldView *field : { (AbstractFieldView *)agent, (AbstractFieldView *)login,
             (AbstractFieldView *)password })
        list->addFieldView(field);
    frame->setContentWidget(list);
    frame->setButtonText(QStringLiteral("Sign in"));
    frame->setLeftButtonText(QStringLiteral("Create keys"));
    frame->setRightButtonText(QStringLiteral("Settings"));
    return frame;
}

// The lowest grey value inside the area: how dark its darkest ink is.
int darkest(const QImage &picture, const QRect &area)
{
    int value = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            value = qMin(value, qGray(picture.pixel(x, y)));
    }
    return value;
}

QWidget *shownToolTip()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return window;
    }
    return nullptr;
}

QRect buttonArea(NewBaseWidget *frame)
{
    return Gallery::placeOf(frame->findChild<QPushButton *>(QStringLiteral("pushButton")), frame);
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void frame();
    void frameButtonsDisabled();
    void frameWaitState();
    void textFields();
    void choiceFields();
    void openComboList();
    void paginator();
    void buttons();
    void scrollBar();
    void toolTip();
    void messages_data();
    void messages();
    void inputDialog();
    void themePictures();
};

void TestGallery::initTestCase()
{
    StallwickResources::applyLook();
}

void TestGallery::cleanup()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestGallery::frame()
{
    QScopedPointer<NewBaseWidget> frame(signInLikeFrame());
    QVERIFY(Gallery::show(frame.data(), QSize(650, 0)));
    const QImage picture = Gallery::shoot(frame.data());
    QVERIFY(Gallery::save(picture, QStringLiteral("frame")));

    const QRect button = buttonArea(frame.data());
    QVERIFY(Gallery::hasColour(picture, button.topLeft() + QPoint(4, 4), Accent));
    QVERIFY(Gallery::countColour(picture, button, Qt::white) > 30);
    QVERIFY(Gallery::hasColour(picture, QPoint(4, 4), HeaderGrey));
}

void TestGallery::frameButtonsDisabled()
{
    QScopedPointer<NewBaseWidget> frame(signInLikeFrame());
    frame->setButtonEnabled(false);
    frame->setLeftButtonEnabled(false);
    QVERIFY(Gallery::show(frame.data(), QSize(650, 0)));
    const QImage picture = Gallery::shoot(frame.data());
    QVERIFY(Gallery::save(picture, QStringLiteral("frame_buttons_disabled")));

    QVERIFY(Gallery::hasColour(picture, buttonArea(frame.data()).topLeft() + QPoint(4, 4), WaitGrey));
}

void TestGallery::frameWaitState()
{
    QScopedPointer<NewBaseWidget> frame(signInLikeFrame());
    QVERIFY(Gallery::show(frame.data(), QSize(650, 0)));
    frame->setWaitStateEnabled(true);
    QTest::qWait(150);
    const QImage picture = Gallery::shoot(frame.data());
    QVERIFY(Gallery::save(picture, QStringLiteral("frame_wait_state")));

    const QRect wait
        = Gallery::placeOf(frame->findChild<QLabel *>(QStringLiteral("labelWait")), frame.data());
    QVERIFY(Gallery::hasColour(picture, wait.topLeft() + QPoint(4, 4), WaitGrey));
}

void TestGallery::textFields()
{
    FieldViewList list(nullptr);
    auto *normal = captioned(new LineEditInputFieldView, QStringLiteral("Title"));
    normal->setValue(QStringLiteral("Kiosk at the station"));
    auto *focused = captioned(new LineEditInputFieldView, QStringLiteral("Focused"));
    focused->setPlaceholder(QStringLiteral("Type here"));
    auto *wrong = captioned(new LineEditInputFieldView, QStringLiteral("Agent number"));
    wrong->maket()->setRequired(true);
    wrong->maket()->setCaptionHighlighted(true);
    wrong->maket()->setDescription(QStringLiteral("Field must be filled"));
    auto *disabled = captioned(new LineEditInputFieldView, QStringLiteral("Disabled"));
    disabled->setValue(QStringLiteral("cannot change"));
    disabled->setEnabled(false);
    auto *readOnly = captioned(new LineEditInputFieldView, QStringLiteral("Read only"));
    readOnly->setValue(QStringLiteral("1000001001"));
    readOnly->setReadOnly(true);
    auto *cyrillic = captioned(new LineEditInputFieldView, QStringLiteral("Имя пользователя"));
    cyrillic->setValue(QStringLiteral("Пётр Иванов, ул. Ленина 5"));
    auto *password = captioned(new PasswordInputFieldView, QStringLiteral("Password"));
    password->setValue(QStringLiteral("secret"));
    auto *amount = captioned(new DoubleSpinBoxInputFieldView, QStringLiteral("Amount"));
    amount->setValue(12.5);
    auto *date = captioned(new DateEditInputFieldView, QStringLiteral("Date"));
    date->setValue(QDate(2026, 12, 14));
    const QList<AbstractFieldView *> fields { normal, focused, wrong, disabled, readOnly, cyrillic,
        password, amount, date };
    for (AbstractFieldView *field : fields)
        list.addFieldView(field);
    list.setMinVisibleFields(fields.size());
    QVERIFY(Gallery::show(&list, QSize(560, 0)));
    list.activateWindow();
    focused->setFocus();
    QApplication::processEvents();
    const QImage picture = Gallery::shoot(&list);
    QVERIFY(Gallery::save(picture, QStringLiteral("fields_text")));

    const auto *caption = wrong->maket()->findChild<QLabel *>(QStringLiteral("labelCaption"));
    QVERIFY(Gallery::countColour(picture, Gallery::placeOf(caption, &list), Qt::red, 60) > 10);
}

void TestGallery::choiceFields()
{
    FieldViewList list(nullptr);
    auto *combo = captioned(new ComboBoxVariantFieldView, QStringLiteral("Point type"));
    for (const char *kind : { "Cash-in kiosk", "POS terminal", "Android client" })
        combo->addValue(QLatin1String(kind), QLatin1String(kind));
    combo->setValue(QStringLiteral("POS terminal"));
    auto *empty = captioned(new ComboBoxVariantFieldView, QStringLiteral("Card reader"));
    empty->setPlaceholder(QStringLiteral("Choose a reader"));
    auto *radios = captioned(new GroupRadioButtonVariantFieldView(3), QStringLiteral("Verification"));
    radios->addValue(QStringLiteral("sms"), QStringLiteral("SMS"));
    radios->addValue(QStringLiteral("key"), QStringLiteral("Key"));
    radios->setValue(QStringLiteral("key"));
    auto *offRadios = captioned(new GroupRadioButtonVariantFieldView(3), QStringLiteral("Disabled"));
    offRadios->addValue(QStringLiteral("a"), QStringLiteral("On"));
    offRadios->addValue(QStringLiteral("b"), QStringLiteral("Off"));
    offRadios->setValue(QStringLiteral("a"));
    offRadios->setEnabled(false);
    auto *pushes = captioned(new GroupPushButtonVariantFieldView(3), QStringLiteral("Page size"));
    for (const char *size : { "25", "50", "100" })
        pushes->addValue(QLatin1String(size), QLatin1String(size));
    pushes->setValue(QStringLiteral("50"));
    QList<AbstractFieldView *> fields { combo, empty, radios, offRadios, pushes };
    const QList<QPair<const char *, QPair<bool, bool>>> boxes { { "Use a proxy", { true, true } },
        { "Remember me", { false, true } }, { "Checked, disabled", { true, false } },
        { "Unchecked, disabled", { false, false } } };
    for (const auto &box : boxes) {
        auto *check = new CheckBoxFieldView(new CheckBoxMaketFieldView(nullptr));
        check->maket()->setCaption(QLatin1String(box.first));
        check->setValue(box.second.first);
        check->setEnabled(box.second.second);
        fields << check;
    }
    auto *folder = captioned(new LabelFieldView, QStringLiteral("Folder"));
    folder->setPlaceholder(QStringLiteral("No folder chosen"));
    folder->setClickable(true);
    fields << folder;
    for (AbstractFieldView *field : fields)
        list.addFieldView(field);
    list.setMinVisibleFields(fields.size());
    QVERIFY(Gallery::show(&list, QSize(560, 0)));
    QVERIFY(Gallery::save(Gallery::shoot(&list), QStringLiteral("fields_choice")));
}

void TestGallery::openComboList()
{
    FieldViewList list(nullptr);
    auto *above = captioned(new LineEditInputFieldView, QStringLiteral("Title"));
    above->setValue(QStringLiteral("Kiosk at the station"));
    auto *combo = captioned(new ComboBoxVariantFieldView, QStringLiteral("Point type"));
    for (const char *kind : { "Cash-in kiosk", "POS terminal", "Android client", "Web seller" })
        combo->addValue(QLatin1String(kind), QLatin1String(kind));
    combo->setValue(QStringLiteral("POS terminal"));
    list.addFieldView(above);
    list.addFieldView(combo);
    list.setMinVisibleFields(4);
    QVERIFY(Gallery::show(&list, QSize(560, 420)));
    auto *box = combo->findChild<CustomComboBox *>();
    box->showPopup();
    QWidget *popup = box->view()->parentWidget();
    QTRY_VERIFY(popup->isVisible());
    QApplication::processEvents();
    const QImage picture = Gallery::shoot(&list, { popup });
    QVERIFY(Gallery::save(picture, QStringLiteral("combo_open")));

    auto *maket = qobject_cast<StandardMaketFieldView *>(combo->maket());
    QVERIFY(maket->property("border").toBool());
    const QRect frame = Gallery::placeOf(maket, &list);
    const int middle = frame.top() + 20;
    for (int x = 0; x < 3; ++x)
        QVERIFY(Gallery::hasColour(picture, QPoint(frame.left() + x, middle), Accent));
    QVERIFY(!Gallery::hasColour(picture, QPoint(frame.left() + 3, middle), Accent));
    QVERIFY(Gallery::hasColour(picture, QPoint(frame.center().x(), frame.top()), Accent));
    box->hidePopup();
}

void TestGallery::paginator()
{
    PaginatorWidget paginator(9, { 25, 50 });
    QVERIFY(Gallery::show(&paginator));
    paginator.setCurrentPerPage(25);
    paginator.setCount(2500);
    paginator.setCurrentPage(50);
    QVERIFY(Gallery::show(&paginator));
    const QImage picture = Gallery::shoot(&paginator);
    QVERIFY(Gallery::save(picture, QStringLiteral("paginator")));

    QPushButton *selected = nullptr;
    const auto buttons = paginator.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == QLatin1String("51"))
            selected = button;
    }
    QVERIFY(selected);
    QVERIFY(selected->property("selected").toBool());
    QVERIFY(QFontInfo(selected->font()).bold());
    const QRect area = Gallery::placeOf(selected, &paginator);
    QVERIFY(Gallery::hasColour(picture, area.topLeft() + QPoint(3, 3), SelectedPage));
    QVERIFY(Gallery::countColour(picture, area, Accent) > 5);
}

void TestGallery::buttons()
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(20);
    const QStringList states { "normal", "hovered", "focused", "disabled", "pressed" };
    QList<QToolButton *> tools;
    QList<QPushButton *> pushes;
    for (int column = 0; column < states.size(); ++column) {
        grid->addWidget(new QLabel(states.at(column)), 0, column);
        auto *tool = new QToolButton;
        tool->setIcon(IconCreater::create(QStringLiteral("search"), false));
        tool->setAutoRaise(true);
        tool->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(tool, 1, column);
        auto *push = new QPushButton(QStringLiteral("Create point"));
        push->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(push, 2, column);
        tools << tool;
        pushes << push;
    }
    tools.at(3)->setEnabled(false);
    pushes.at(3)->setEnabled(false);
    QVERIFY(Gallery::show(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseMove(tools.at(1));
    tools.at(2)->setFocus();
    QTest::mousePress(pushes.at(4), Qt::LeftButton);
    QApplication::processEvents();
    const QImage picture = Gallery::shoot(&window);
    QTest::mouseRelease(pushes.at(4), Qt::LeftButton);
    QVERIFY(Gallery::save(picture, QStringLiteral("buttons")));

    const QRect focused = Gallery::placeOf(tools.at(2), &window);
    QVERIFY(Gallery::hasColour(picture, focused.topLeft() + QPoint(focused.width() / 2, 0), Qt::black));
    // The disabled icon is drawn in its own light grey, not greyed by Qt.
    // (Drawn at 24 pixels, the strokes are smoothed a little.)
    QVERIFY(qAbs(darkest(picture, Gallery::placeOf(tools.at(3), &window)) - Disabled.red()) < 8);
    QVERIFY(qAbs(darkest(picture, Gallery::placeOf(tools.at(0), &window)) - Normal.red()) < 8);
    QVERIFY(Gallery::countColour(picture, Gallery::placeOf(pushes.at(4), &window), Accent, 40) > 10);
}

void TestGallery::scrollBar()
{
    FieldViewList list(nullptr);
    for (int i = 1; i <= 8; ++i) {
        auto *field = captioned(new LineEditInputFieldView, QStringLiteral("Field %1").arg(i));
        field->setValue(QStringLiteral("Value %1").arg(i));
        list.addFieldView(field);
    }
    list.setMinVisibleFields(2);
    list.resize(480, 300);
    list.show();
    QVERIFY(Gallery::show(&list));
    const QImage picture = Gallery::shoot(&list);
    QVERIFY(Gallery::save(picture, QStringLiteral("scroll_bar")));

    QScrollBar *bar = list.findChild<QScrollArea *>()->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->width(), 20);
    QVERIFY(Gallery::countColour(picture, Gallery::placeOf(bar, &list), ScrollHandle) > 50);
}

void TestGallery::toolTip()
{
    QScopedPointer<NewBaseWidget> frame(signInLikeFrame());
    frame->setButtonEnabled(false);
    QVERIFY(Gallery::show(frame.data(), QSize(650, 0)));
    auto *button = frame->findChild<QPushButton *>(QStringLiteral("pushButton"));
    const QPoint at = button->mapToGlobal(button->rect().center());
    QToolTip::showText(at, QStringLiteral("Fill in all fields to activate:\nLogin\nPassword"), button);
    QTRY_VERIFY(shownToolTip());
    const QFontInfo tipFont(shownToolTip()->font());
    const QImage picture = Gallery::shoot(frame.data(), { shownToolTip() });
    QToolTip::hideText();
    QVERIFY(Gallery::save(picture, QStringLiteral("tool_tip")));

    // Tool tips take nothing from the sheet's rule for every widget: the
    // program's font reaches them only through their own rule.
    QVERIFY2(tipFont.family().startsWith(QLatin1String("Open Sans")), qPrintable(tipFont.family()));
    QCOMPARE(tipFont.styleName(), QStringLiteral("Light"));
    QCOMPARE(tipFont.pixelSize(), 15);
}

void TestGallery::messages_data()
{
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("text");
    QTest::newRow("message_ok") << false << QStringLiteral("The user has been created.");
    QTest::newRow("message_error")
        << true << QStringLiteral("Network error\nCheck internet connection or proxy settings");
}

void TestGallery::messages()
{
    QFETCH(bool, isError);
    QFETCH(QString, text);
    FrameDriver::Watchdog watchdog;
    bool saved = false;
    Gallery::shootDialog<NewDialogWidget>(QString::fromLatin1(QTest::currentDataTag()), &saved);
    QCOMPARE(NewDialogWidget::info(isError ? QStringLiteral("Error") : QStringLiteral("Done"), text,
                 isError),
        1);
    QVERIFY(saved);
    QVERIFY(!watchdog.fired());
}

void TestGallery::inputDialog()
{
    FrameDriver::Watchdog watchdog;
    bool saved = false;
    Gallery::shootDialog<NewDialogWidget>(
        QStringLiteral("input_dialog"), &saved, [](NewDialogWidget *dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit *>(), QStringLiteral("123456"));
        });
    QCOMPARE(NewDialogWidget::input(QStringLiteral("Confirmation"), QStringLiteral("Code from SMS")),
        QStringLiteral("123456"));
    QVERIFY(saved);
    QVERIFY(!watchdog.fired());
}

void TestGallery::themePictures()
{
    const QDir apps(QStringLiteral(":/interface/themes/icons/red/apps"));
    const QStringList files = apps.entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 54);
    const int columns = 6;
    const QSize cell(160, 100);
    QImage sheet(cell.width() * columns, cell.height() * ((files.size() + columns - 1) / columns),
        QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < files.size(); ++i) {
        const QRect place(QPoint((i % columns) * cell.width(), (i / columns) * cell.height()), cell);
        const QImage picture(apps.filePath(files.at(i)));
        painter.drawImage(place.center().x() - picture.width() / 2, place.top() + 8, picture);
        painter.setPen(Qt::black);
        painter.drawText(place.adjusted(2, 0, -2, -4), Qt::AlignHCenter | Qt::AlignBottom,
            QString(files.at(i)).remove(QStringLiteral(".png")));
    }
    painter.end();
    QVERIFY(Gallery::save(sheet, QStringLiteral("theme_pictures")));
}

QTEST_MAIN(TestGallery)
#include "testgallery.moc"
