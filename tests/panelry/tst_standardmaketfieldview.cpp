/*
 * Tests three kinds of caption frames around field editors. StandardMaketFieldView is checked for
 * its caption, description, required mark, caption highlight and popup placement.
 * ExtentedMaketFieldView is checked for holding one extra widget, and CheckBoxMaketFieldView for
 * merging the editor into its header row. RecordingPopup implements IPopup by storing an open flag
 * and a geometry, so a test can read what a frame asked of its popup.
 */
#include "panelry/checkboxmaketfieldview.h"
#include "panelry/extentedmaketfieldview.h"
#include "panelry/ipopup.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Records what a caption frame asks of its popup.
class RecordingPopup : public IPopup
{
public:
    void viewPopup() override { open = true; }
    void closePopup() override { open = false; }
    bool popupIsOpen() const override { return open; }
    QRect popupGeometry() const override { return geometry; }
    void setPopupGeometry(const QRect &rect) override { geometry = rect; }

    bool open = false;
    // The default height of 123 lets popupCoversEditorRow check that a frame keeps the popup's own
    // height while setting its position and width.
    QRect geometry = QRect(0, 0, 50, 123);
};

// Captions are blue by default and red when the caption label's highlighted dynamic property is
// "true". The distinct colours let a test read from the palette which rule is applied.
const char *styleSheet = "QLabel#labelCaption { color: rgb(0, 0, 255); }"
                         "QLabel#labelCaption[highlighted=\"true\"] { color: rgb(255, 0, 0); }";

} // namespace

class TestStandardMaketFieldView : public QObject
{
    Q_OBJECT

private slots:
    void newFrameIsBlank();
    void requiredMark_data();
    void requiredMark();
    void captionAndDescription();
    void highlightRestylesAtOnce();
    void popupCoversEditorRow();
    void extentedAdditionalWidget();
    void checkBoxLayoutHasOneRow();
    void checkBoxPopupAfterContentRowIsGone();
};

// A fresh frame has empty texts, is not required or highlighted, has a false "border" property and
// a hidden bottom frame.
void TestStandardMaketFieldView::newFrameIsBlank()
{
    StandardMaketFieldView maket(nullptr);
    QCOMPARE(maket.objectName(), QString("StandardMaketFieldView"));
    QVERIFY(maket.caption().isEmpty());
    QVERIFY(maket.description().isEmpty());
    QVERIFY(!maket.required());
    QVERIFY(!maket.isCaptionHighlighted());
    QCOMPARE(maket.property("border"), QVariant(false));
    QVERIFY(maket.findChild<QFrame *>("frameBottom")->isHidden());
}

// required() is expected to be true only when the indicator text is exactly "*". An empty text,
// another character, or "*" followed by a blank all read as not required.
void TestStandardMaketFieldView::requiredMark_data()
{
    QTest::addColumn<QString>("markText");
    QTest::addColumn<bool>("required");
    QTest::newRow("star") << "*" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other text") << "!" << false;
    QTest::newRow("star with blank") << "* " << false;
}

void TestStandardMaketFieldView::requiredMark()
{
    QFETCH(QString, markText);
    QFETCH(bool, required);
    StandardMaketFieldView maket(nullptr);
    maket.setRequired(true);
    QCOMPARE(maket.findChild<QLabel *>("labelRequiredIndicator")->text(), QString("*"));
    QVERIFY(maket.required());
    // Writes to the label directly, bypassing setRequired, to show that required() is derived from
    // the label text.
    maket.findChild<QLabel *>("labelRequiredIndicator")->setText(markText);
    QCOMPARE(maket.required(), required);
    maket.setRequired(false);
    QVERIFY(maket.findChild<QLabel *>("labelRequiredIndicator")->text().isEmpty());
}

void TestStandardMaketFieldView::captionAndDescription()
{
    // The calls go through the AbstractMaketFieldView base pointer, so it is the overrides that
    // must update the labels.
    StandardMaketFieldView maket(nullptr);
    AbstractMaketFieldView *frame = &maket;
    frame->setCaption("Login");
    frame->setDescription("Not unique");
    QCOMPARE(frame->caption(), QString("Login"));
    QCOMPARE(maket.findChild<QLabel *>("labelCaption")->text(), QString("Login"));
    QCOMPARE(frame->description(), QString("Not unique"));
    QCOMPARE(maket.findChild<QLabel *>("labelDescription")->text(), QString("Not unique"));
}

void TestStandardMaketFieldView::highlightRestylesAtOnce()
{
    // The palette is read right after setCaptionHighlighted with no event processing in between.
    // The label must therefore be restyled within the call for the property selector in the sheet
    // to take effect.
    StandardMaketFieldView maket(nullptr);
    maket.setStyleSheet(styleSheet);
    maket.show();
    auto *caption = maket.findChild<QLabel *>("labelCaption");
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    maket.setCaptionHighlighted(true);
    QVERIFY(maket.isCaptionHighlighted());
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    maket.setCaptionHighlighted(false);
    QVERIFY(!maket.isCaptionHighlighted());
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

void TestStandardMaketFieldView::popupCoversEditorRow()
{
    // The frame sits at 30,40 inside a larger window, so its global position differs from the
    // window's.
    QWidget window;
    auto *maket = new StandardMaketFieldView(&window);
    maket->setGeometry(30, 40, 300, 60);
    maket->setCaption("Reader");
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RecordingPopup popup;

    maket->viewPopup(&popup);
    QVERIFY(popup.open);
    // The border property is true while the popup is open and false again after closing.
    QCOMPARE(maket->property("border"), QVariant(true));
    auto *content = maket->findChild<QFrame *>("frameContent");
    // The expected rectangle has its left at the frame's global left and its top at the content
    // row's global top. It takes the width of the whole frame and keeps the popup's own height of
    // 123.
    const QRect expected(maket->mapToGlobal(QPoint(0, 0)).x(),
        content->mapToGlobal(QPoint(0, 0)).y(), maket->width(), 123);
    QCOMPARE(popup.geometry, expected);
    // A positive content y puts the caption row above, so the popup starts below the caption and
    // not at the frame's top.
    QVERIFY(content->y() > 0);

    maket->closePopup(&popup);
    QVERIFY(!popup.open);
    QCOMPARE(maket->property("border"), QVariant(false));
}

void TestStandardMaketFieldView::extentedAdditionalWidget()
{
    QFrame parent;
    auto *maket = new ExtentedMaketFieldView(nullptr, &parent);
    auto *frame = maket->findChild<QFrame *>("frameAdditionalWidget");
    QVERIFY(frame);
    QVERIFY(!maket->widget());
    QVERIFY(frame->findChildren<QWidget *>().isEmpty());

    auto *first = new QLabel("key");
    maket->setWidget(first);
    QCOMPARE(maket->widget(), first);
    QCOMPARE(first->parentWidget(), frame);

    auto *second = new QLabel("other");
    // A second setWidget is refused with this warning. The first widget stays, and the second is
    // never reparented, so the test deletes it itself.
    QTest::ignoreMessage(QtWarningMsg, "ExtentedMaketFieldView: Widget is already exists");
    maket->setWidget(second);
    QCOMPARE(maket->widget(), first);
    QVERIFY(!second->parentWidget());
    delete second;

    auto *given = new QLabel("given");
    // A widget passed to the constructor is returned by widget() without any setWidget call.
    ExtentedMaketFieldView withWidget(given, nullptr);
    QCOMPARE(withWidget.widget(), given);
}

void TestStandardMaketFieldView::checkBoxLayoutHasOneRow()
{
    CheckBoxMaketFieldView maket(nullptr);
    auto *editor = new QLabel("editor");
    maket.setView(editor);
    maket.setCaption("Proxy");
    // Frames released with deleteLater remain children until deferred deletes run. They are
    // flushed here before the test asserts that frameContent is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!maket.findChild<QFrame *>("frameContent"));
    auto *header = maket.findChild<QFrame *>("frameHeader");
    auto *view = maket.findChild<QFrame *>("frameView");
    QCOMPARE(view->parentWidget(), header);
    // Positions only settle once the frame is shown. From left to right the row must read required
    // mark, editor view, caption.
    maket.show();
    auto *caption = maket.findChild<QLabel *>("labelCaption");
    auto *mark = maket.findChild<QLabel *>("labelRequiredIndicator");
    QVERIFY(mark->x() < view->x());
    QVERIFY(view->x() < caption->x());
}

// Flushes the deferred deletes in the same way. The popup is then placed from frameView's top,
// because the content row no longer exists, and spans the frame's width.
void TestStandardMaketFieldView::checkBoxPopupAfterContentRowIsGone()
{
    CheckBoxMaketFieldView maket(nullptr);
    maket.show();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingPopup popup;
    maket.viewPopup(&popup);
    auto *view = maket.findChild<QFrame *>("frameView");
    QCOMPARE(popup.geometry.top(), view->mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(popup.geometry.width(), maket.width());
    maket.closePopup(&popup);
    QCOMPARE(maket.property("border"), QVariant(false));
}

QTEST_MAIN(TestStandardMaketFieldView)
#include "tst_standardmaketfieldview.moc"
