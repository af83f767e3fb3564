#include "panelry/labelfieldview.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestLabelFieldView : public QObject
{
    Q_OBJECT

private slots:
    void setValue_data();
    void setValue();
    void sameTextTwiceEmitsTwice();
    void clicks_data();
    void clicks();
};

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
    QTest::newRow("blank") << false << QVariant("  ") << "  " << QVariant("  ") << false;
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
    QCOMPARE(changed.count(), 2);
}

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
    field.setClickable(true);
    field.setClickable(clickable);
    QCOMPARE(field.clickable(), clickable);
    field.show();
    auto *label = qobject_cast<QLabel *>(field.focusProxy());
    QCOMPARE(int(label->cursor().shape()), cursor);
    QSignalSpy clicked(&field, &LabelFieldView::clicked);

    QTest::mousePress(label, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(label, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(TestLabelFieldView)
#include "tst_labelfieldview.moc"
