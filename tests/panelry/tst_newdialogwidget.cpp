/*
 * Exercises NewDialogWidget's blocking helpers info and input, and its exec loop. These calls
 * return only when the dialog ends, so each test hands later a callback that finds the visible
 * dialog, records what it shows and ends it with a click, a key or closeClicked. The recorded
 * values are compared after the call returns. initTestCase writes a small icon theme into a
 * temporary folder and routes the desktop URL schemes to a UrlCatcher, so link tests record what
 * would be opened instead of launching it; cleanupTestCase removes those handlers.
 */
#include "panelry/abstractfieldview.h"
#include "panelry/abstractmaketfieldview.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include "framedriver.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using FrameDriver::later;
using FrameDriver::visibleTopLevel;

namespace {

// These three finders look up parts of a dialog by object name; each returns null when the name is
// absent.
QLabel *labelText(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("labelText"));
}

QLabel *labelIcon(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("labelIcon"));
}

QPushButton *mainButton(QWidget *dialog)
{
    return dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
}

// A solid pixmap of the given size, for inputs where only the dimensions matter.
QPixmap filled(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::darkCyan);
    return pixmap;
}

// The theme images are filled with these colours, so one sampled pixel tells which image the
// dialog picked.
const QColor ErrorColour(200, 30, 45);
const QColor OkColour(40, 150, 70);

// A theme "dialogs" under root with one-colour "error" and "ok" images.
bool writeTheme(const QString &root)
{
    const QString apps = root + QStringLiteral("/dialogs/apps");
    if (!QDir().mkpath(apps))
        return false;
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(ErrorColour);
    bool written = image.save(apps + QStringLiteral("/error-normal-on.png"));
    image.fill(OkColour);
    // Once a save fails, written stays false and the && skips the second save.
    written = written && image.save(apps + QStringLiteral("/ok-normal-on.png"));
    // The search path and theme name are set even after a failed save; only the return value
    // reports the failure.
    QIcon::setThemeSearchPaths({ root });
    QIcon::setThemeName(QStringLiteral("dialogs"));
    return written;
}

// Types into the input dialog's field and ends it as asked.
void answer(const QString &typed, const QString &how)
{
    NewDialogWidget *dialog = visibleTopLevel<NewDialogWidget>();
    // Returns without typing when no dialog is visible or it cannot be activated.
    if (!dialog || !FrameDriver::activate(dialog))
        return;
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("input"));
    QTest::keyClicks(edit, typed);
    // enter presses Return in the field, ok clicks the main button, and anything else presses
    // Escape.
    if (how == QLatin1String("enter"))
        QTest::keyClick(edit, Qt::Key_Return);
    else if (how == QLatin1String("ok"))
        QTest::mouseClick(mainButton(dialog), Qt::LeftButton);
    else
        QTest::keyClick(edit, Qt::Key_Escape);
}

} // namespace

// Receives the links that a dialog hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to open, in order; links clears it before each row.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestNewDialogWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void infoEndsWith_data();
    void infoEndsWith();
    void infoIconFollowsTheErrorFlag_data();
    void infoIconFollowsTheErrorFlag();
    void infoPlainTextShowsMarkupLiterally();
    void messageFitsItsText_data();
    void messageFitsItsText();
    void input_data();
    void input();
    void links_data();
    void links();
    void setPixmapFitsOrHides_data();
    void setPixmapFitsOrHides();

private:
    // Receives the URLs for the schemes registered in initTestCase.
    UrlCatcher m_catcher;
    // Lives for the whole test case, so the theme files and the folder that the links rows use
    // stay on disk until it ends.
    QTemporaryDir m_dir;
};

void TestNewDialogWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTheme(m_dir.path()));
    // Every scheme the links rows use is caught, including the ones expected to be refused, so a
    // refused link that still got opened shows up in opened.
    for (const char *scheme : { "http", "https", "file", "javascript", "ftp", "mailto" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_catcher, "open");
}

void TestNewDialogWidget::cleanupTestCase()
{
    for (const char *scheme : { "http", "https", "file", "javascript", "ftp", "mailto" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TestNewDialogWidget::infoEndsWith_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // The result is 1 for OK and Enter, and 2 for Esc.
    QTest::newRow("OK") << "ok" << 1;
    QTest::newRow("Enter") << "enter" << 1;
    QTest::newRow("Esc") << "esc" << 2;
}

void TestNewDialogWidget::infoEndsWith()
{
    QFETCH(QString, how);
    FrameDriver::Watchdog watchdog;
    NewDialogWidget *seen = nullptr;
    bool activated = false;
    QString title, text, buttonText;
    // The start values are the opposite of the expected ones, so a callback that never ran cannot
    // pass.
    bool closeVisible = true, sideVisible = true;
    Qt::WindowModality modality = Qt::NonModal;
    int minimumWidth = 0;
    later([&] {
        seen = visibleTopLevel<NewDialogWidget>();
        if (!seen)
            return;
        activated = FrameDriver::activate(seen);
        title = seen->headerWidget()->title();
        text = seen->text();
        buttonText = mainButton(seen)->text();
        closeVisible = seen->headerWidget()->isCloseButtonVisible();
        sideVisible = seen->leftButtonIsVisible() || seen->rightButtonIsVisible();
        modality = seen->windowModality();
        minimumWidth = seen->minimumWidth();
        // Focus goes to the main button so that Enter and Escape are delivered to it.
        mainButton(seen)->setFocus();
        if (how == QLatin1String("ok"))
            QTest::mouseClick(mainButton(seen), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(mainButton(seen), Qt::Key_Enter);
        else
            QTest::keyClick(mainButton(seen), Qt::Key_Escape);
    });

    const int result = NewDialogWidget::info(
        QStringLiteral("Saved"), QStringLiteral("The point was saved."), false);
    QVERIFY(seen);
    QVERIFY(activated);
    QTEST(result, "result");
    QVERIFY(!watchdog.fired());
    QCOMPARE(title, QStringLiteral("Saved"));
    QCOMPARE(text, QStringLiteral("The point was saved."));
    QCOMPARE(buttonText, QStringLiteral("OK"));
    QVERIFY(!closeVisible);
    QVERIFY(!sideVisible);
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(minimumWidth, 650);
    // Nothing is left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FrameDriver::countTopLevels<NewDialogWidget>(), 0);
}

void TestNewDialogWidget::infoIconFollowsTheErrorFlag_data()
{
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("error") << true << ErrorColour;
    QTest::newRow("ok") << false << OkColour;
}

// Ends the dialog with closeClicked, which info reports as 2. The icon must be 75x75, and its
// centre pixel at 37,37 must have the themed image's colour: the error colour when isError is set,
// the ok colour otherwise.
void TestNewDialogWidget::infoIconFollowsTheErrorFlag()
{
    QFETCH(bool, isError);
    FrameDriver::Watchdog watchdog;
    QImage icon;
    bool iconShown = false;
    later([&] {
        NewDialogWidget *dialog = visibleTopLevel<NewDialogWidget>();
        if (!dialog)
            return;
        icon = dialog->pixmap().toImage();
        iconShown = labelIcon(dialog)->isVisible();
        emit dialog->closeClicked();
    });

    QCOMPARE(NewDialogWidget::info(QStringLiteral("Title"), QStringLiteral("Text"), isError), 2);
    QVERIFY(iconShown);
    QCOMPARE(icon.size(), QSize(75, 75));
    QTEST(icon.pixelColor(37, 37), "colour");
    QVERIFY(!watchdog.fired());
}

// With Qt::PlainText the label keeps that format and shows the exact string, tags included. Its
// size hint is then compared with the one under RichText, and the format is restored before
// closing.
void TestNewDialogWidget::infoPlainTextShowsMarkupLiterally()
{
    FrameDriver::Watchdog watchdog;
    const QString serverText
        = QStringLiteral("<b>Denied</b> <a href=\"https://example.org/\">details</a>");
    // Starts as RichText so that a callback that never ran fails the PlainText check.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QSize plainHint, richHint;
    later([&] {
        NewDialogWidget *dialog = visibleTopLevel<NewDialogWidget>();
        if (!dialog)
            return;
        QLabel *label = labelText(dialog);
        format = label->textFormat();
        shown = label->text();
        plainHint = label->sizeHint();
        label->setTextFormat(Qt::RichText);
        richHint = label->sizeHint();
        label->setTextFormat(format);
        emit dialog->closeClicked();
    });

    QCOMPARE(NewDialogWidget::info(QStringLiteral("Server"), serverText, true, Qt::PlainText), 2);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, serverText);
    // The tags are drawn as characters, so the plain text needs more room.
    QVERIFY(plainHint.width() > richHint.width());
    QVERIFY(!watchdog.fired());
}

void TestNewDialogWidget::messageFitsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("waits");

    const QString shortLine = QStringLiteral("The point was saved.");
    const QString longPath
        = QStringLiteral("Files for this user saved to folder /home/operator/Documents/Stallwick/"
                         "keys/p2_Rynok_tochka_2/ukassa2_1_Anna_Li");
    const QString twoPaths
        = QStringLiteral("These files could not be written: /home/operator/Documents/Stallwick/"
                         "keys/p1_Kiosk_1/uop7_Anna_Li/uop7_Anna_Li_QR.png, /home/operator/"
                         "Documents/Stallwick/keys/p1_Kiosk_1/uop7_Anna_Li/settings.ini");
    // Rows cover a short line, a long path that wraps, two paths, the long path through message
    // without blocking, and one unbreakable word made by repeating a fragment 60 times.
    QTest::newRow("one short line, info") << shortLine << true;
    QTest::newRow("a long path that wraps, info") << longPath << true;
    QTest::newRow("two paths, info") << twoPaths << true;
    QTest::newRow("a long path that wraps, shown without waiting") << longPath << false;
    // A server's text may hold a word wider than the screen.
    QTest::newRow("a word wider than the screen, info")
        << QStringLiteral("Refused: ") + QStringLiteral("&#80;&#97;").repeated(60) << true;
}

// The frame is as high as its content at the width it is shown with, also
// when the text wraps: no blank band under the button, no text cut off; a
// word wider than the frame can be scrolled to.
void TestNewDialogWidget::messageFitsItsText()
{
    QFETCH(QString, text);
    QFETCH(bool, waits);
    FrameDriver::Watchdog watchdog;
    // The sentinels -1 and -2 differ, so the final comparison fails if measure never ran.
    int blankBelow = -1;
    int bottomRow = -2;
    bool textWhole = false;
    bool textReachable = false;
    const auto measure = [&] {
        NewDialogWidget *dialog = visibleTopLevel<NewDialogWidget>();
        if (!dialog)
            return;
        QPushButton *button = mainButton(dialog);
        // The gap from the button's bottom edge to the frame's bottom edge, in frame coordinates.
        blankBelow = dialog->height() - button->mapTo(dialog, QPoint(0, button->height())).y();
        bottomRow
            = dialog->findChild<QLayout *>(QStringLiteral("layoutBottom"))->sizeHint().height();
        QLabel *label = labelText(dialog);
        // The label must be at least as high as its text needs at its current width, so no line is
        // cut off.
        textWhole = label->height() >= label->heightForWidth(label->width());
        // Scroll bars come and go on a queued call.
        auto *area = dialog->findChild<QScrollArea *>(QStringLiteral("scrollAreaText"));
        // qWaitFor processes events and polls until the label fits the viewport or the horizontal
        // scroll bar shows, or until Qt Test's default timeout.
        textReachable = QTest::qWaitFor([label, area] {
            return label->width() <= area->viewport()->width()
                || area->horizontalScrollBar()->isVisible();
        });
        emit dialog->closeClicked();
    };

    // info blocks, so measuring runs from later. message returns the dialog, owned here by
    // unique_ptr, which is shown and measured directly.
    if (waits) {
        later(measure);
        QCOMPARE(NewDialogWidget::info(QStringLiteral("Title"), text, false), 2);
    } else {
        std::unique_ptr<NewDialogWidget> dialog(
            NewDialogWidget::message(QStringLiteral("Title"), text, false));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        measure();
    }
    QVERIFY(textWhole);
    QVERIFY(textReachable);
    // Under the button only the row of the (hidden) side buttons.
    QCOMPARE(blankBelow, bottomRow);
    QVERIFY(!watchdog.fired());
}

void TestNewDialogWidget::input_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    // The answer is trimmed; Esc, an all-blank entry and an empty entry all give a null string.
    QTest::newRow("Enter") << "  Kiosk 12  "
                           << "enter"
                           << "Kiosk 12";
    QTest::newRow("OK") << "Kiosk 12"
                        << "ok"
                        << "Kiosk 12";
    QTest::newRow("Esc") << "Kiosk 12"
                         << "esc" << QString();
    QTest::newRow("blank") << "   "
                           << "enter" << QString();
    QTest::newRow("empty") << ""
                           << "ok" << QString();
}

void TestNewDialogWidget::input()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    FrameDriver::Watchdog watchdog;
    QString caption;
    later([&] {
        if (NewDialogWidget *dialog = visibleTopLevel<NewDialogWidget>())
            caption = dialog->findChild<AbstractFieldView *>()->maket()->caption();
        answer(typed, how);
    });

    const QString answered
        = NewDialogWidget::input(QStringLiteral("Search"), QStringLiteral("Point"));
    QFETCH(QString, result);
    QCOMPARE(answered, result);
    // A null and an empty QString compare equal, so nullness is checked on its own.
    QCOMPARE(answered.isNull(), result.isNull());
    QCOMPARE(caption, QStringLiteral("Point"));
    QVERIFY(!watchdog.fired());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FrameDriver::countTopLevels<NewDialogWidget>(), 0);
}

void TestNewDialogWidget::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("opened");
    QTest::addColumn<int>("result");

    const QString folder = m_dir.path();
    // Links open and give 1 only for http, https and an existing local folder, given as a path or
    // a file URL. Other schemes, a missing folder, a relative path and a malformed URL open
    // nothing, and give 2 once closeClicked ends the dialog.
    QTest::newRow("https") << "https://example.org/changes.html"
                           << QUrl(QStringLiteral("https://example.org/changes.html")) << 1;
    QTest::newRow("http") << "http://example.org/" << QUrl(QStringLiteral("http://example.org/"))
                          << 1;
    QTest::newRow("folder path") << folder << QUrl::fromLocalFile(folder) << 1;
    QTest::newRow("folder URL") << QUrl::fromLocalFile(folder).toString()
                                << QUrl::fromLocalFile(folder) << 1;
    QTest::newRow("javascript") << "javascript:alert(1)" << QUrl() << 2;
    QTest::newRow("unknown scheme") << "ftp://example.org/file" << QUrl() << 2;
    QTest::newRow("mail") << "mailto:someone@example.org" << QUrl() << 2;
    QTest::newRow("missing folder") << folder + QStringLiteral("/missing") << QUrl() << 2;
    QTest::newRow("relative path") << "." << QUrl() << 2;
    QTest::newRow("not a URL") << "http://exa mple.org:port" << QUrl() << 2;
}

void TestNewDialogWidget::links()
{
    QFETCH(QString, link);
    QFETCH(QUrl, opened);
    FrameDriver::Watchdog watchdog;
    m_catcher.opened.clear();
    NewDialogWidget dialog;
    // Escaped so that the link survives inside the href attribute.
    dialog.setText(QStringLiteral("<a href=\"%1\">link</a>").arg(link.toHtmlEscaped()));
    later([&] {
        // Emits the label's linkActivated directly, as a click on the link would.
        emit labelText(&dialog)->linkActivated(link);
        // A link that opened something has ended the dialog by now.
        later([&] { emit dialog.closeClicked(); }, &dialog);
    });

    QTEST(dialog.exec(), "result");
    // Refused rows expect nothing opened; the others expect exactly that one URL.
    if (opened.isEmpty())
        QVERIFY(m_catcher.opened.isEmpty());
    else
        QCOMPARE(m_catcher.opened, QList<QUrl> { opened });
    QVERIFY(!watchdog.fired());
}

void TestNewDialogWidget::setPixmapFitsOrHides_data()
{
    QTest::addColumn<QPixmap>("pixmap");
    QTest::addColumn<bool>("iconShown");
    QTest::addColumn<QSize>("shownSize");
    // Pixmaps are scaled down to fit 75x75, keeping their aspect ratio: 200x100 becomes 75x37 and
    // 50x150 becomes 25x75. Smaller ones keep their size, and a null pixmap hides the icon label.
    QTest::newRow("large") << filled(200, 100) << true << QSize(75, 37);
    QTest::newRow("tall") << filled(50, 150) << true << QSize(25, 75);
    QTest::newRow("small") << filled(20, 30) << true << QSize(20, 30);
    QTest::newRow("null") << QPixmap() << false << QSize(0, 0);
}

void TestNewDialogWidget::setPixmapFitsOrHides()
{
    QFETCH(QPixmap, pixmap);
    NewDialogWidget dialog;
    dialog.setText(QStringLiteral("text"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(labelIcon(&dialog)->isHidden());
    // A valid pixmap is set first and shows the label, so the null row checks that a later null
    // pixmap hides it again.
    dialog.setPixmap(filled(75, 75));
    dialog.setPixmap(pixmap);

    QTEST(!labelIcon(&dialog)->isHidden(), "iconShown");
    QTEST(dialog.pixmap().size(), "shownSize");
    // The label itself stays 75x75 whatever the pixmap's size.
    QCOMPARE(labelIcon(&dialog)->size(), QSize(75, 75));
}

QTEST_MAIN(TestNewDialogWidget)
#include "tst_newdialogwidget.moc"
