/*
 * Qt Test suite for LabelFieldView, a read-only field that shows its value in a QLabel reached
 * through focusProxy. It checks how values are trimmed and stored, and that every setValue emits
 * changed, even for repeated text. It also checks how long plain text is shortened to fit, with
 * the full text moved to a tool tip, and when the clicked signal fires.
 */
#include "panelry/labelfieldview.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

class TestLabelFieldView : public QObject
{
    Q_OBJECT

private slots:
    void setValue_data();
    void setValue();
    void sameTextTwiceEmitsTwice();
    void longTextIsElided_data();
    void longTextIsElided();
    void clicks_data();
    void clicks();
};

// Each row gives the trim setting, the value set, the label text expected, the value expected on
// read-back and whether the field should report empty.
void TestLabelFieldView::setValue_data()
{
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("empty");

    QTest::newRow("text") << true << QVariant(" Point 7 ") << "Point 7" << QVariant("Point 7")
                          << false;
    QTest::newRow("untrimmed") << false << QVariant(" a ") << " a " << QVariant(" a ") << false;
    // Blank text is kept when trimming is off, and it counts as not empty.
    QTest::newRow("blank") << false << QVariant("  ") << "  " << QVariant("  ") << false;
    // A null value shows an empty label and reads back as null.
    QTest::newRow("null") << true << QVariant() << "" << QVariant() << true;
}

void TestLabelFieldView::setValue()
{
    QFETCH(bool, trimmed);
    QFETCH(QVariant, input);
    QFETCH(QString, shown);
    QFETCH(QVariant, expected);
    QFETCH(bool, empty);
    LabelFieldView field;
    field.setTrimmed(trimmed);
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    field.setValue(input);
    auto *label = qobject_cast<QLabel *>(field.focusProxy());
    QCOMPARE(label->parentWidget()->objectName(), QString("LabelFieldView"));
    QCOMPARE(label->text(), shown);
    QCOMPARE(field.value(), expected);
    QCOMPARE(field.isEmpty(), empty);
    // Each setValue emits exactly one changed, carrying the stored value.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first(), expected);
}

void TestLabelFieldView::sameTextTwiceEmitsTwice()
{
    LabelFieldView field;
    field.setPlaceholder("No reader");
    QCOMPARE(field.placeholder(), QString("No reader"));
    QSignalSpy changed(&field, &AbstractFieldView::changed);
    field.setValue("Reader");
    field.setValue("Reader");
    // A repeated value still emits changed, once for each call.
    QCOMPARE(changed.count(), 2);
}

void TestLabelFieldView::longTextIsElided_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("elided");

    QTest::newRow("fits") << "Moscow, 7" << false;
    QTest::newRow("too long") << QString(80, QLatin1Char('w')) << true;
    // The tags have no effect on display, because the label is switched to plain text below; this
    // row is simply long text.
    QTest::newRow("too long, looks like markup")
        << QStringLiteral("<b>Street</b> ") + QString(80, QLatin1Char('w')) << true;
}

// A plain one-line value keeps the field's size: shortened when too long,
// whole (as plain text) in the tool tip, as high as a line when empty.
void TestLabelFieldView::longTextIsElided()
{
    QFETCH(QString, text);
    QFETCH(bool, elided);

    QWidget window;
    auto *field = new LabelFieldView;
    field->setParent(&window);
    auto *label = qobject_cast<QLabel *>(field->focusProxy());
    // Plain text and an ignored horizontal size policy let the label be narrower than its text, so
    // the text is shortened to fit instead of the label growing.
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    field->setGeometry(0, 0, 200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize empty = label->sizeHint();
    // An empty label is still one line of text high.
    QCOMPARE(empty.height(), label->fontMetrics().height());

    field->setValue(text);
    // The shortening does not change the label's text or the field's value; both keep the full
    // string.
    QCOMPARE(label->text(), text);
    QCOMPARE(field->value().toString(), text);
    QCOMPARE(label->sizeHint().height(), empty.height());
    // Only text too long to fit gets a tool tip. The tool tip holds the text converted from plain
    // text, so markup-like characters are escaped. Text that fits has no tool tip.
    QCOMPARE(label->toolTip(), elided ? Qt::convertFromPlainText(text) : QString());
    QVERIFY(label->width() <= 200);
}

// Each row gives whether the field is clickable, the mouse button used, the number of clicked
// signals expected and the cursor shape expected.
void TestLabelFieldView::clicks_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("cursor");

    QTest::newRow("left on clickable")
        << true << int(Qt::LeftButton) << 1 << int(Qt::PointingHandCursor);
    QTest::newRow("right on clickable")
        << true << int(Qt::RightButton) << 0 << int(Qt::PointingHandCursor);
    QTest::newRow("left on plain") << false << int(Qt::LeftButton) << 0 << int(Qt::ArrowCursor);
}

void TestLabelFieldView::clicks()
{
    QFETCH(bool, clickable);
    QFETCH(int, button);
    QFETCH(int, clicks);
    QFETCH(int, cursor);
    LabelFieldView field;
    field.setValue("Folder");
    // Turning clickable on first and then setting the row's value also checks that turning it back
    // off restores the arrow cursor.
    field.setClickable(true);
    field.setClickable(clickable);
    QCOMPARE(field.clickable(), clickable);
    field.show();
    auto *label = qobject_cast<QLabel *>(field.focusProxy());
    QCOMPARE(int(label->cursor().shape()), cursor);
    QSignalSpy clicked(&field, &LabelFieldView::clicked);

    // clicked fires on release, not on press, and only for the left button on a clickable field.
    QTest::mousePress(label, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(label, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(TestLabelFieldView)
#include "tst_labelfieldview.moc"
