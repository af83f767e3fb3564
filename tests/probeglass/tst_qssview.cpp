#include "folderdialog.h"
#include "inspectordriver.h"
#include "probeglass/qssview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QCheckBox *box(QssView &tool, const QString &text)
{
    const auto boxes = tool.findChildren<QCheckBox *>();
    for (QCheckBox *candidate : boxes) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QStringList boxTexts(QssView &tool)
{
    QStringList texts;
    for (QCheckBox *candidate : tool.findChildren<QCheckBox *>())
        texts << candidate->text();
    return texts;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Clicks the box's mark once the box is shown and placed (a widget added to a
// shown layout is shown by a queued call).
void tick(QCheckBox *box)
{
    QCoreApplication::processEvents();
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

class TestQssView : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void applyAndReset();
    void tickedFilesMakeTheStyleSheet();
    void fileNameIsNoShortcut();
    void cancelledFolderDialogKeepsEverything();
    void inspectedWidgetGoesWhileTheFolderDialogIsOpen_data();
    void inspectedWidgetGoesWhileTheFolderDialogIsOpen();
    void resolutionScalesChildrenAndCentres();
    void resizeRoundsHalvesAwayFromZero();
    void widgetWithoutSizeIsLeftAlone();
};

void TestQssView::form()
{
    QWidget inspected;
    QssView tool(&inspected);
    QCOMPARE(tool.objectName(), QStringLiteral("QssView"));
    QCOMPARE(tool.windowTitle(), QStringLiteral("Form"));
    auto *combo = tool.findChild<QComboBox *>("comboBoxResolution");
    QCOMPARE(combo->count(), 3);
    const QStringList texts = { "1024x768", "1280x1024", "1680x1050" };
    const QList<QSize> sizes = { { 1024, 768 }, { 1280, 1024 }, { 1680, 1050 } };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(combo->itemText(i), texts.at(i));
        QCOMPARE(combo->itemData(i).toSize(), sizes.at(i));
    }
}

void TestQssView::applyAndReset()
{
    QLabel inspected;
    inspected.setStyleSheet("QLabel { color: red; }");
    QssView tool(&inspected);
    auto *editor = tool.findChild<QTextEdit *>("textEdit");
    QCOMPARE(editor->toPlainText(), QStringLiteral("QLabel { color: red; }"));

    editor->setPlainText("QLabel { color: blue; }");
    click(tool.findChild<QPushButton *>("pushButtonApply"));
    QCOMPARE(inspected.styleSheet(), QStringLiteral("QLabel { color: blue; }"));

    editor->setPlainText("QLabel { color: green; }");
    click(tool.findChild<QPushButton *>("pushButtonReset"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("QLabel { color: red; }"));
    QCOMPARE(inspected.styleSheet(), QStringLiteral("QLabel { color: blue; }"));
}

void TestQssView::tickedFilesMakeTheStyleSheet()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());
    QVERIFY(write(first.path() + "/a.qss", "QLabel { color: red; }\n"));
    QVERIFY(
        write(first.path() + "/b.dark.qss", QByteArray("QLabel { margin: 2px; }\n\0trailing", 33)));
    QVERIFY(write(first.path() + "/notes.txt", "QLabel { color: green; }"));
    QVERIFY(write(second.path() + "/c.qss", "QLabel { padding: 1px; }"));

    QLabel inspected;
    QssView tool(&inspected);
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    auto *editor = tool.findChild<QTextEdit *>("textEdit");
    auto *openDir = tool.findChild<QPushButton *>("pushButtonOpenDir");
    {
        FolderDialogAnswer answer(first.path());
        click(openDir);
        QVERIFY(answer.answered());
    }
    QCOMPARE(boxTexts(tool), QStringList({ "a", "b" }));

    // Ticked in reverse, applied in the boxes' order.
    tick(box(tool, "b"));
    QCOMPARE(inspected.styleSheet(), QStringLiteral("QLabel { margin: 2px; }\n"));
    tick(box(tool, "a"));
    QCOMPARE(inspected.styleSheet(),
        QStringLiteral("QLabel { color: red; }\nQLabel { margin: 2px; }\n"));
    tick(box(tool, "a"));
    QCOMPARE(inspected.styleSheet(), QStringLiteral("QLabel { margin: 2px; }\n"));
    tick(box(tool, "b"));
    QCOMPARE(inspected.styleSheet(), QString());
    QVERIFY(editor->toPlainText().isEmpty());

    // A second folder adds its boxes below.
    {
        FolderDialogAnswer answer(second.path());
        click(openDir);
        QVERIFY(answer.answered());
    }
    QCOMPARE(boxTexts(tool), QStringList({ "a", "b", "c" }));
    tick(box(tool, "c"));
    tick(box(tool, "a"));
    QCOMPARE(
        inspected.styleSheet(), QStringLiteral("QLabel { color: red; }\nQLabel { padding: 1px; }"));
}

// A file R&D.qss is shown as R&D: its box takes no Alt+D.
void TestQssView::fileNameIsNoShortcut()
{
    QTemporaryDir folder;
    QVERIFY(write(folder.path() + "/R&D.qss", "QLabel { color: red; }"));
    QLabel inspected;
    QssView tool(&inspected);
    FolderDialogAnswer answer(folder.path());
    click(tool.findChild<QPushButton *>("pushButtonOpenDir"));
    QVERIFY(answer.answered());
    tool.show();
    tool.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tool));
    QCOMPARE(tool.findChildren<QCheckBox *>().size(), 1);

    // A mnemonic would take the focus and press the box at once.
    QTest::keyClick(&tool, Qt::Key_D, Qt::AltModifier);
    auto *box = tool.findChild<QCheckBox *>();
    QVERIFY(!box->hasFocus());
    QVERIFY(!box->isDown());
}

void TestQssView::cancelledFolderDialogKeepsEverything()
{
    QTemporaryDir folder;
    QVERIFY(write(folder.path() + "/a.qss", "QLabel { color: red; }"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));

    QLabel inspected;
    QssView tool(&inspected);
    FolderDialogAnswer answer { QString() };
    click(tool.findChild<QPushButton *>("pushButtonOpenDir"));

    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(answer.answered());
    QVERIFY(boxTexts(tool).isEmpty());
}

void TestQssView::inspectedWidgetGoesWhileTheFolderDialogIsOpen_data()
{
    QTest::addColumn<QString>("button");

    QTest::newRow("Generate Qss geometry to files") << "pushButtonGenerateQss";
    QTest::newRow("Open and Apply Qss") << "pushButtonOpenDir";
}

// The page goes with its widget, also while the folder dialog of its tool
// waits for an answer: the dialog goes with it, and nothing is done.
void TestQssView::inspectedWidgetGoesWhileTheFolderDialogIsOpen()
{
    QFETCH(QString, button);

    QTemporaryDir folder;
    QVERIFY(write(folder.path() + "/a.qss", "QLabel { color: red; }"));
    QVERIFY(
        QFile::copy(QStringLiteral(PROBEGLASS_TEST_DATA "/Login.ui"), folder.path() + "/Login.ui"));
    auto *inspected = new QLabel;
    Testers::instance()->addTester(
        inspected, "Label", inspected->metaObject(), false, false, false);
    QPointer<QWidget> labelPage = InspectorDriver::page("Label");
    QVERIFY(labelPage);

    FolderDialogAnswer answer(folder.path(), [inspected] { delete inspected; });
    click(labelPage->findChild<QPushButton *>(button));

    QTRY_VERIFY(answer.vanished());
    QVERIFY(!answer.answered());
    QVERIFY(!labelPage);
    QVERIFY(InspectorDriver::tabTexts().isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "Login.ui", "a.qss" }));
}

void TestQssView::resolutionScalesChildrenAndCentres()
{
    QWidget inspected;
    inspected.resize(640, 480);
    auto *label = new QLabel("child", &inspected);
    label->setGeometry(10, 15, 100, 45);
    auto *frame = new QWidget(&inspected);
    frame->setGeometry(300, 200, 200, 100);
    auto *inner = new QWidget(frame);
    inner->setGeometry(5, 30, 50, 20);
    auto *scrollArea = new QScrollArea(&inspected);
    scrollArea->setGeometry(20, 300, 160, 120);
    auto *contents = new QWidget;
    contents->resize(300, 300);
    scrollArea->setWidget(contents);
    inspected.show();
    QVERIFY(QTest::qWaitForWindowExposed(&inspected));

    QssView tool(&inspected);
    auto *combo = tool.findChild<QComboBox *>("comboBoxResolution");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("1280x1024"));

    // x times 2, y times 1024/480, to the nearest integer.
    QCOMPARE(label->geometry(), QRect(20, 32, 200, 96));
    QCOMPARE(frame->geometry(), QRect(600, 427, 400, 213));
    QCOMPARE(inner->geometry(), QRect(10, 64, 100, 43));
    QCOMPARE(label->minimumSize(), label->maximumSize());
    QCOMPARE(scrollArea->geometry(), QRect(40, 640, 320, 256));
    QCOMPARE(contents->size(), QSize(300, 300));

    QCOMPARE(inspected.size(), QSize(1280, 1024));
    QCOMPARE(inspected.minimumSize(), QSize(1280, 1024));
    QCOMPARE(inspected.maximumSize(), QSize(1280, 1024));
    QCOMPARE(inspected.frameGeometry().center(),
        QGuiApplication::screens().first()->geometry().center());
}

void TestQssView::resizeRoundsHalvesAwayFromZero()
{
    QWidget inspected;
    auto *child = new QWidget(&inspected);
    child->setGeometry(5, -3, 7, 9);
    QssView tool(&inspected);
    tool.resizeWidget(&inspected, 0.5, 1.5);
    QCOMPARE(child->geometry(), QRect(3, -5, 4, 14));

    child->setGeometry(-5, 1, 3, 1);
    tool.resizeWidget(&inspected, 0.5, 1.5);
    QCOMPARE(child->pos(), QPoint(-3, 2));
}

void TestQssView::widgetWithoutSizeIsLeftAlone()
{
    QWidget inspected;
    inspected.resize(0, 480);
    auto *child = new QWidget(&inspected);
    child->setGeometry(1, 2, 3, 4);
    QssView tool(&inspected);
    tool.scaleWidget(&inspected, QSize(1280, 1024));
    QCOMPARE(child->geometry(), QRect(1, 2, 3, 4));
    QCOMPARE(inspected.size(), QSize(0, 480));
    QCOMPARE(inspected.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

QTEST_MAIN(TestQssView)
#include "tst_qssview.moc"
