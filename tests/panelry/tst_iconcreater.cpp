/*
 * Qt Test suite for IconCreater::create, which builds a QIcon from theme images named
 * "<name>-<mode>-<state>.png". Each test gets a fresh temporary directory, which useTestTheme sets
 * up as the test theme. Tests write coloured images with writeThemeImage and read the colours back
 * with iconColour. Together they fix the lookup rules: only the first theme search path is used,
 * the theme folder must exist, a name with no image gives a null icon, and with false as the
 * second argument an off image is ignored and off states show the on image.
 */
#include "panelry/iconcreater.h"
#include "testicontheme.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestIconCreater : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noSearchPathGivesNullIcon();
    void missingThemeFolderGivesNullIcon();
    void onlyTheFirstSearchPathCounts();
    void normalImageOnly();
    void allSixImages_data();
    void allSixImages();
    void withOffFalseIgnoresOffImages();

private:
    std::unique_ptr<QTemporaryDir> root_;
};

void TestIconCreater::init()
{
    // A new directory for each test keeps images from earlier tests out of the theme.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    useTestTheme(root_->path());
}

void TestIconCreater::noSearchPathGivesNullIcon()
{
    writeThemeImage(root_->path(), "x-normal-on.png", Qt::red);
    // With no search path the icon is null, even though the image exists on disk.
    QIcon::setThemeSearchPaths({});
    QVERIFY(IconCreater::create("x", false).isNull());
}

void TestIconCreater::missingThemeFolderGivesNullIcon()
{
    writeThemeImage(root_->path(), "x-normal-on.png", Qt::red);
    // Switching to a theme name that has no folder under the search path gives a null icon.
    QIcon::setThemeName("red");
    QVERIFY(IconCreater::create("x", false).isNull());
}

void TestIconCreater::onlyTheFirstSearchPathCounts()
{
    // first is an empty directory listed ahead of the one holding the image; the null icon
    // expected below shows that later paths are not searched.
    QTemporaryDir first;
    writeThemeImage(root_->path(), "x-normal-on.png", Qt::red);
    QIcon::setThemeSearchPaths({ first.path(), root_->path() });
    QVERIFY(IconCreater::create("x", false).isNull());
}

void TestIconCreater::normalImageOnly()
{
    const QColor normal = writeThemeImage(root_->path(), "x-normal-on.png", Qt::red);
    const QIcon icon = IconCreater::create("x", false);
    QVERIFY(!icon.isNull());
    QCOMPARE(iconColour(icon, QIcon::Normal, QIcon::On), normal);
    QCOMPARE(iconColour(icon, QIcon::Normal, QIcon::Off), normal);
    QCOMPARE(iconColour(icon, QIcon::Active, QIcon::Off), normal);
    // The disabled look is derived from the normal image: grey, but present.
    QVERIFY(iconColour(icon, QIcon::Disabled, QIcon::Off).isValid());
    QVERIFY(IconCreater::create("y", false).isNull());
}

// Builds one row for each mode and state pair, six in all, and names the file that should supply
// that pair, for example "x-disabled-off.png" for Disabled and Off.
void TestIconCreater::allSixImages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("file");

    const char *modes[] = { "normal", "disabled", "active" };
    const QIcon::Mode modeValues[] = { QIcon::Normal, QIcon::Disabled, QIcon::Active };
    for (int m = 0; m < 3; ++m) {
        for (const char *state : { "on", "off" }) {
            const QString file = QStringLiteral("x-%1-%2.png").arg(modes[m], state);
            QTest::newRow(qPrintable(file))
                << int(modeValues[m]) << int(qstrcmp(state, "on") == 0 ? QIcon::On : QIcon::Off)
                << file;
        }
    }
}

void TestIconCreater::allSixImages()
{
    QFETCH(int, mode);
    QFETCH(int, state);
    QFETCH(QString, file);
    const QStringList files { "x-normal-on.png", "x-disabled-on.png", "x-active-on.png",
        "x-normal-off.png", "x-disabled-off.png", "x-active-off.png" };
    QColor expected;
    for (int i = 0; i < files.count(); ++i) {
        // Each file gets its own colour with red channel 40 * i (0, 40, and so on up to 200), so
        // the colour read back shows which file was used.
        const QColor colour = writeThemeImage(root_->path(), files.at(i), QColor(40 * i, 10, 200));
        if (files.at(i) == file)
            expected = colour;
    }
    const QIcon icon = IconCreater::create("x", true);
    QCOMPARE(iconColour(icon, QIcon::Mode(mode), QIcon::State(state)), expected);
}

void TestIconCreater::withOffFalseIgnoresOffImages()
{
    const QColor on = writeThemeImage(root_->path(), "x-normal-on.png", Qt::red);
    writeThemeImage(root_->path(), "x-normal-off.png", Qt::blue);
    const QIcon icon = IconCreater::create("x", false);
    QCOMPARE(iconColour(icon, QIcon::Normal, QIcon::Off), on);
}

QTEST_MAIN(TestIconCreater)
#include "tst_iconcreater.moc"
