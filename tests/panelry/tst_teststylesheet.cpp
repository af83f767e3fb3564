/*
 * Tests TestStyleSheet, a frame whose text editor shows the application style sheet. Its "Apply
 * style sheet" button installs the edited text on the application, and its "Update" button reloads
 * the editor from the application, discarding edits. Each test sets its own application sheet, and
 * cleanup clears it afterwards, so no test inherits another's styling.
 */
#include "panelry/teststylesheet.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// Returns the first descendant push button whose text matches exactly, or nullptr.
QPushButton *button(const QWidget *frame, const QString &text)
{
    const auto buttons = frame->findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

class TestTestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void showsTheApplicationSheet();
    void applyRestylesTheApplication_data();
    void applyRestylesTheApplication();
    void updateDropsUnappliedEdits();
};

void TestTestStyleSheet::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TestTestStyleSheet::showsTheApplicationSheet()
{
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    TestStyleSheet frame(qApp);
    QCOMPARE(
        frame.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("QLabel { color: red; }"));
    // The frame is expected to be at least 640 by 480.
    QVERIFY(frame.minimumWidth() >= 640);
    QVERIFY(frame.minimumHeight() >= 480);
    QVERIFY(button(&frame, QStringLiteral("Apply style sheet")));
    QVERIFY(button(&frame, QStringLiteral("Update")));
}

void TestTestStyleSheet::applyRestylesTheApplication_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("labelPixelSize");
    QTest::newRow("larger labels") << "QLabel, QTextEdit { font-size: 30px; }" << 30;
    QTest::newRow("empty sheet") << "" << -1;
}

void TestTestStyleSheet::applyRestylesTheApplication()
{
    QFETCH(QString, sheet);
    QFETCH(int, labelPixelSize);
    // Every row starts from a 12px label size, so the change after Apply can be measured.
    qApp->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; }"));
    TestStyleSheet frame(qApp);
    // A separate top-level label shows that the sheet reaches widgets outside the frame.
    // ensurePolished below makes it pick up the new sheet before its font is read.
    QLabel elsewhere(QStringLiteral("another window"));
    frame.show();
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    frame.findChild<QTextEdit *>()->setPlainText(sheet);
    QTest::mouseClick(button(&frame, QStringLiteral("Apply style sheet")), Qt::LeftButton);

    QCOMPARE(qApp->styleSheet(), sheet);
    elsewhere.ensurePolished();
    // A labelPixelSize of -1 marks the empty sheet. Clearing the application sheet drops the 12px
    // rule, so only the difference from 12 is asserted.
    if (labelPixelSize > 0)
        QCOMPARE(elsewhere.font().pixelSize(), labelPixelSize);
    else
        QVERIFY(elsewhere.font().pixelSize() != 12);
    // The frame's own sheet wins for its editor.
    QCOMPARE(frame.findChild<QTextEdit *>()->font().pixelSize(), 16);
}

void TestTestStyleSheet::updateDropsUnappliedEdits()
{
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    TestStyleSheet frame(qApp);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *editor = frame.findChild<QTextEdit *>();
    editor->setPlainText(QStringLiteral("unapplied"));
    qApp->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));

    // The application sheet was changed to blue after the edit. Update must load that newer sheet,
    // and the application sheet must still be blue afterwards, which shows that Update does not
    // apply the edited text.
    QTest::mouseClick(button(&frame, QStringLiteral("Update")), Qt::LeftButton);
    QCOMPARE(editor->toPlainText(), QStringLiteral("QLabel { color: blue; }"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: blue; }"));
}

QTEST_MAIN(TestTestStyleSheet)
#include "tst_teststylesheet.moc"
