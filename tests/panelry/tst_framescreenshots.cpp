// Pictures of the frames for a person to look at; written under the build
// folder's "screenshots".

#include "panelry/newbasewidget.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"

#include "framedriver.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using FrameDriver::later;
using FrameDriver::visibleTopLevel;

namespace {

// Builds one frame or dialog per test, styles it with Sheet, shows it and saves a grab of it as a
// PNG under PANELRY_TEST_OUTPUT. initTestCase must run first. It writes three round icons (error,
// ok and close) into a temporary icon theme named "shots" and makes that theme current, so frames
// that ask the theme for these icons get them. It also creates the output folder that save writes
// into. Sheet styles widgets by object name: the base widget's background, the title label and the
// main push button.
const char *const Sheet = "#BaseWidget { background: white; }"
                          "#labelTitle { font-size: 18px; padding: 8px; }"
                          "#pushButton { background: #c8102e; color: white; font-size: 18px; }";

// Writes a round theme image of one colour with a mark drawn on it.
void writeThemeImage(
    const QString &folder, const QString &name, const QColor &colour, const QString &mark)
{
    // The image is 100 by 100 and filled transparent, so only the circle is opaque. The circle is
    // inset 4 px on each side to 92 by 92, with mark centred on it in white bold 56 px type.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(image.rect().adjusted(4, 4, -4, -4));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, mark);
    painter.end();
    // The name follows the "<name>-normal-on.png" pattern inside the apps folder of the theme.
    QVERIFY(image.save(folder + QLatin1Char('/') + name + QStringLiteral("-normal-on.png")));
}

} // namespace

class TestFrameScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frameWithHeaderAndButtons();
    void infoWithErrorIcon();
    void waitState();
    void paginator();

private:
    bool save(QWidget *widget, const QString &name);

    QTemporaryDir m_theme;
    QDir m_output;
};

void TestFrameScreenshots::initTestCase()
{
    QVERIFY(m_theme.isValid());
    // The theme folder is named after the theme set below, "shots", with the images in its apps
    // folder.
    const QString apps = m_theme.path() + QStringLiteral("/shots/apps");
    QVERIFY(QDir().mkpath(apps));
    writeThemeImage(apps, QStringLiteral("error"), QColor(200, 30, 45), QStringLiteral("!"));
    writeThemeImage(apps, QStringLiteral("ok"), QColor(40, 150, 70), QStringLiteral("\u2713"));
    writeThemeImage(apps, QStringLiteral("close"), QColor(120, 120, 120), QStringLiteral("x"));
    // Replaces the search paths, so the icons are looked up only under the temporary folder.
    QIcon::setThemeSearchPaths({ m_theme.path() });
    QIcon::setThemeName(QStringLiteral("shots"));

    m_output = QDir(QStringLiteral(PANELRY_TEST_OUTPUT));
    // mkpath(".") creates the output folder itself when it is missing.
    QVERIFY(m_output.mkpath(QStringLiteral(".")));
}

bool TestFrameScreenshots::save(QWidget *widget, const QString &name)
{
    // Returns false when the grab gives no image or the file cannot be written; name is taken
    // relative to the output folder.
    const QImage picture = widget->grab().toImage();
    return !picture.isNull() && picture.save(m_output.filePath(name));
}

void TestFrameScreenshots::frameWithHeaderAndButtons()
{
    NewBaseWidget frame;
    frame.setStyleSheet(QLatin1String(Sheet));
    frame.headerWidget()->setTitle(QStringLiteral("Sign in"));
    frame.setContentWidget(new QLineEdit(QStringLiteral("operator")));
    frame.setButtonText(QStringLiteral("Sign in"));
    frame.setLeftButtonText(QStringLiteral("Settings"));
    frame.setRightButtonText(QStringLiteral("Help"));
    frame.resize(500, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(save(&frame, QStringLiteral("frame.png")));
}

void TestFrameScreenshots::infoWithErrorIcon()
{
    FrameDriver::Watchdog watchdog;
    bool saved = false;
    bool exposed = false;
    bool iconShown = false;
    // The callback finds the visible dialog, grabs it and emits buttonClicked to close it. If no
    // dialog is visible it just returns and the flags stay false, so the checks below fail.
    later([&] {
        NewDialogWidget *dialog = visibleTopLevel<NewDialogWidget>();
        if (!dialog)
            return;
        dialog->setStyleSheet(QLatin1String(Sheet));
        dialog->adjustSize();
        exposed = QTest::qWaitForWindowExposed(dialog);
        iconShown = !dialog->pixmap().isNull();
        saved = save(dialog, QStringLiteral("info_error.png"));
        emit dialog->buttonClicked();
    });

    // The test expects info to return 1 once the callback has clicked its button.
    QCOMPARE(NewDialogWidget::info(QStringLiteral("Error"),
                 QStringLiteral("The server did not answer in time."), true),
        1);
    QVERIFY(exposed);
    QVERIFY(saved);
    QVERIFY(iconShown);
    QVERIFY(!watchdog.fired());
}

void TestFrameScreenshots::waitState()
{
    NewBaseWidget frame;
    frame.setStyleSheet(QLatin1String(Sheet));
    frame.headerWidget()->setTitle(QStringLiteral("Loading"));
    frame.setContentWidget(new QLabel(QStringLiteral("Loading the dealer's points ...")));
    // The side buttons are hidden, so only the main button remains below the content.
    frame.setLeftButtonVisible(false);
    frame.setRightButtonVisible(false);
    frame.resize(500, 220);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The wait state is switched on only after the window is exposed, and the 200 ms wait gives it
    // time to draw before the grab.
    frame.setWaitStateEnabled(true);
    QTest::qWait(200);
    QVERIFY(save(&frame, QStringLiteral("wait_state.png")));
}

void TestFrameScreenshots::paginator()
{
    PaginatorWidget paginator(9, { 25, 50 });
    paginator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&paginator));
    // Per-page is set before the count and the current page, and adjustSize comes last so the grab
    // fits the final content.
    paginator.setCurrentPerPage(25);
    paginator.setCount(2500);
    paginator.setCurrentPage(50);
    paginator.adjustSize();
    QVERIFY(save(&paginator, QStringLiteral("paginator.png")));
}

QTEST_MAIN(TestFrameScreenshots)
#include "tst_framescreenshots.moc"
