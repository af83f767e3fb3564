/*
 * Tests CustomLineEdit's own placeholder, which it paints itself while the built-in
 * placeholderText stays empty. showsPlaceholder grabs the widget and searches for the exact
 * placeholder colour, and the stylesheet fixes the field to white and black so other pixels cannot
 * match it. The placeholder shows only when the field is empty, unfocused and has placeholder
 * text. Long placeholders are measured with placeholderFont and placeholderFits.
 */
#include "panelry/customlineedit.h"
#include "panelry/placeholderpainter.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Only an exact match counts, so blended edge pixels of the text are ignored. One exact pixel is
// enough.
const QColor placeholderGrey(199, 202, 203);

// Whether any pixel of the widget's current look has the placeholder colour.
bool showsPlaceholder(QWidget *widget)
{
    // Scans every pixel row by row and stops at the first match.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == placeholderGrey)
                return true;
        }
    }
    return false;
}

} // namespace

class TestCustomLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void placeholderDrawn_data();
    void placeholderDrawn();
    void longPlaceholderShrinks_data();
    void longPlaceholderShrinks();
    void focusedSignal();
};

void TestCustomLineEdit::placeholderDrawn_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("empty and unfocused") << "Login"
                                         << "" << false << true;
    QTest::newRow("focused") << "Login"
                             << "" << true << false;
    QTest::newRow("with text") << "Login"
                               << "abc" << false << false;
    QTest::newRow("no placeholder") << ""
                                    << "" << false << false;
    // Even a placeholder far wider than the field still draws some of its pixels.
    QTest::newRow("longer than the field") << QString(200, QLatin1Char('W')) << "" << false << true;
}

void TestCustomLineEdit::placeholderDrawn()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, drawn);

    QWidget window;
    // Created first, so it can take focus in the unfocused rows and leave the edit without focus.
    auto *other = new QLineEdit(&window);
    auto *edit = new CustomLineEdit(&window);
    edit->setGeometry(0, 40, 120, 30);
    edit->setStyleSheet("QLineEdit { background: white; color: black; }");
    edit->setCustomPlaceholderText(placeholder);
    edit->setText(text);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    (focused ? static_cast<QWidget *>(edit) : other)->setFocus();
    QCOMPARE(edit->hasFocus(), focused);

    QCOMPARE(edit->customPlaceholderText(), placeholder);
    // The custom text is never copied into QLineEdit's own placeholder, which would paint it a
    // second time.
    QVERIFY(edit->placeholderText().isEmpty());
    QCOMPARE(showsPlaceholder(edit), drawn);
}

void TestCustomLineEdit::longPlaceholderShrinks_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("smaller");
    QTest::addColumn<bool>("whole");

    // The field holds about 20 letters at 18 px, and the two-thirds floor is 12 px. 24 letters at
    // 12 px take 16 letter widths and fit. 60 letters at 12 px take 40, so they are elided.
    QTest::newRow("fits") << 10 << false << true;
    QTest::newRow("a little too long") << 24 << true << true;
    QTest::newRow("far too long") << 60 << true << false;
}

// A placeholder wider than its field is drawn smaller, but not below two
// thirds of the field's font; beyond that it is elided.
void TestCustomLineEdit::longPlaceholderShrinks()
{
    QFETCH(int, letters);
    QFETCH(bool, smaller);
    QFETCH(bool, whole);

    CustomLineEdit edit(nullptr);
    QFont font = edit.font();
    font.setPixelSize(18);
    edit.setFont(font);
    const QFontMetrics metrics(font);
    // Room for about twenty letters at the field's own size.
    edit.resize(metrics.horizontalAdvance(QString(20, QLatin1Char('x'))) + 4, 30);
    const QString placeholder(letters, QLatin1Char('x'));
    edit.setCustomPlaceholderText(placeholder);

    const QFont drawn = placeholderFont(&edit, placeholder);
    QCOMPARE(drawn.pixelSize() < 18, smaller);
    // 12 px is two thirds of 18 px, the lowest size the placeholder may shrink to.
    QVERIFY(drawn.pixelSize() >= 12);
    QCOMPARE(placeholderFits(&edit, placeholder), whole);
}

void TestCustomLineEdit::focusedSignal()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new CustomLineEdit(&window);
    edit->setCustomPlaceholderText("Login");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy focused(edit, &CustomLineEdit::focused);
    edit->setFocus();
    // Gaining focus emits focused once and hides the placeholder. Moving focus away shows it
    // again.
    QCOMPARE(focused.count(), 1);
    QVERIFY(!showsPlaceholder(edit));
    other->setFocus();
    QVERIFY(showsPlaceholder(edit));
}

QTEST_MAIN(TestCustomLineEdit)
#include "tst_customlineedit.moc"
