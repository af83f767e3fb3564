#include "keysmith/wholefile.h"

#include "faultyprocess.h"
#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using Keysmith::FileAccess;
using Keysmith::writeWholeFile;

Q_DECLARE_METATYPE(FileAccess)

namespace {

const QByteArray earlier("the earlier content, which must survive a failed write\n");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writePlainly(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Permission bits, and whether the path is a regular file that is not a link.
int regularFileMode(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return int(status.st_mode & 07777);
}

int umaskDefaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~int(mask);
}

// Every name in the folder, hidden ones too: a temporary file left behind shows.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
            | QDir::NoDotAndDotDot,
        QDir::Name);
}

QByteArray bytesOfSize(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// The names in the folder of files, not links, that the writer fills before their rename.
QStringList partialFilesIn(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.partial-????????????") },
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
}

// The whole-file writer (wholefilewriter.cpp) writes bytes to path in a process of its own,
// with the file faults in the folder of path.
void startWriter(FaultyProcess &writer, const QString &path, const QByteArray &bytes,
    const QStringList &faults)
{
    writer.start(QStringLiteral(WHOLEFILE_WRITER), { path }, QFileInfo(path).absolutePath(),
        faults, bytes);
}

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeFile_data();
    void writesWholeFile();
    void linkIsReplacedNotFollowed();
    void refusedPathStaysAsItWas_data();
    void refusedPathStaysAsItWas();
    void writeBeyondTheRoomLeavesPathAlone_data();
    void writeBeyondTheRoomLeavesPathAlone();
    void failingStepsAndLinksInTheWay_data();
    void failingStepsAndLinksInTheWay();
    void crashLeftoverGoesAtTheNextWrite_data();
    void crashLeftoverGoesAtTheNextWrite();
    void partialFileOfALiveWriterStays();
    void othersNamedLikePartialFilesStay_data();
    void othersNamedLikePartialFilesStay();
};

void TestWholeFile::writesWholeFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileAccess>("access");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mode");

    const QString key = QStringLiteral("Ключ.private.key");
    QTest::newRow("new, owner only") << key << FileAccess::OwnerOnly << false << 596 << 0600;
    QTest::newRow("new, as the umask allows")
        << key << FileAccess::AsUmaskAllows << false << 148 << umaskDefaultMode();
    QTest::newRow("over a world-readable file, owner only")
        << key << FileAccess::OwnerOnly << true << 3243 << 0600;
    QTest::newRow("large, over a file") << key << FileAccess::OwnerOnly << true << 300000 << 0600;
    QTest::newRow("empty") << key << FileAccess::AsUmaskAllows << false << 0 << umaskDefaultMode();
    // The longest name a folder takes leaves no room for more in the name of the new file.
    QTest::newRow("a name of 255 bytes")
        << QString(255, QLatin1Char('k')) << FileAccess::OwnerOnly << false << 596 << 0600;
    QTest::newRow("a name of 255 bytes, most of them in two-byte letters, over a file")
        << QStringLiteral("k") + QString(127, QChar(0x416)) << FileAccess::OwnerOnly << true << 596
        << 0600;
}

void TestWholeFile::writesWholeFile()
{
    QFETCH(QString, name);
    QFETCH(FileAccess, access);
    QFETCH(bool, existing);
    QFETCH(int, size);
    QFETCH(int, mode);

    const QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (existing) {
        QVERIFY(writePlainly(path, earlier));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    const QByteArray bytes = bytesOfSize(size);
    QVERIFY(writeWholeFile(path, bytes, access));
    QCOMPARE(contentOf(path), bytes);
    QCOMPARE(regularFileMode(path), mode);
    QCOMPARE(namesIn(dir.path()), QStringList { name });
}

// A link at the path is replaced by the file; what it pointed to keeps its content.
void TestWholeFile::linkIsReplacedNotFollowed()
{
    const QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writePlainly(target, earlier));
    const QString path = dir.filePath(QStringLiteral("key"));
    QVERIFY(QFile::link(target, path));

    QVERIFY(writeWholeFile(path, "new key", FileAccess::OwnerOnly));
    QCOMPARE(regularFileMode(path), 0600);
    QCOMPARE(contentOf(path), QByteArray("new key"));
    QCOMPARE(contentOf(target), earlier);
}

void TestWholeFile::refusedPathStaysAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("folder missing") << "missing/key" << QStringList { "folder", "key.old" };
    QTest::newRow("a folder at the path") << "folder" << QStringList { "folder", "key.old" };
}

void TestWholeFile::refusedPathStaysAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QStringList, names);

    const QTemporaryDir dir;
    QVERIFY(writePlainly(dir.filePath(QStringLiteral("key.old")), earlier));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writePlainly(dir.filePath(QStringLiteral("folder/inside")), earlier));

    QVERIFY(!writeWholeFile(dir.filePath(name), "new key", FileAccess::OwnerOnly));
    QCOMPARE(namesIn(dir.path()), names);
    QCOMPARE(namesIn(dir.filePath(QStringLiteral("folder"))), QStringList { "inside" });
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("folder/inside"))), earlier);
}

void TestWholeFile::writeBeyondTheRoomLeavesPathAlone_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("size");

    QTest::newRow("new file, no room") << false << 0 << 596;
    QTest::newRow("new file, room for part") << false << 100 << 596;
    QTest::newRow("over a file, no room") << true << 0 << 148;
    QTest::newRow("over a file, room for part") << true << 4096 << 4097;
    QTest::newRow("over a file, large") << true << 65536 << 300000;
}

// Every byte past the room fails as it would on a full disk; neither an empty nor a cut file
// takes the place of what was there, and no temporary file stays.
void TestWholeFile::writeBeyondTheRoomLeavesPathAlone()
{
    QFETCH(bool, existing);
    QFETCH(int, room);
    QFETCH(int, size);

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key"));
    if (existing)
        QVERIFY(writePlainly(path, earlier));
    bool written = true;
    {
        const FileSizeLimit limit { rlim_t(room) };
        QVERIFY(limit.isActive());
        written = writeWholeFile(path, bytesOfSize(size), FileAccess::OwnerOnly);
    }
    QVERIFY(!written);
    if (existing) {
        QCOMPARE(contentOf(path), earlier);
        QCOMPARE(namesIn(dir.path()), QStringList { "key" });
    } else {
        QCOMPARE(namesIn(dir.path()), QStringList());
    }
}

void TestWholeFile::failingStepsAndLinksInTheWay_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("newInPlace");

    const QString elsewhere = QStringLiteral("elsewhere");
    QTest::newRow("no fault") << QStringList() << true << QString() << 0 << true;
    QTest::newRow("the new file's sync fails")
        << QStringList { "FAULTYIO_FAIL_FSYNC=1" } << true << QString() << EIO << false;
    QTest::newRow("the new file's sync fails, no file before")
        << QStringList { "FAULTYIO_FAIL_FSYNC=1" } << false << QString() << EIO << false;
    QTest::newRow("closing the new file fails")
        << QStringList { "FAULTYIO_FAIL_CLOSE=1" } << true << QString() << EIO << false;
    QTest::newRow("the folder's sync after the rename fails")
        << QStringList { "FAULTYIO_FAIL_FSYNC=2" } << true << QString() << EIO << true;
    QTest::newRow("a link to a file of the user at the first new name")
        << QStringList { "FAULTYIO_LINK_CREATES=1" } << true << elsewhere << 0 << true;
    QTest::newRow("a dangling link at the first new name")
        << QStringList { "FAULTYIO_LINK_CREATES=1" } << false << QStringLiteral("missing") << 0
        << true;
    QTest::newRow("a link at every new name")
        << QStringList { "FAULTYIO_LINK_CREATES=1000" } << true << elsewhere << EEXIST << false;
}

// A step that fails, at or after the last write, fails the whole write: the path keeps what it
// had until the rename, and a failing sync of the folder after it is reported with the new file
// in place. A link put where the new file is made is never written through: the writer goes on
// under another name, or fails when every name it tries is taken.
void TestWholeFile::failingStepsAndLinksInTheWay()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, existing);
    QFETCH(QString, linkTarget);
    QFETCH(int, error);
    QFETCH(bool, newInPlace);
    if (!FaultyProcess::canRun())
        QSKIP("the preloaded library of file faults is not built");

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key"));
    if (existing)
        QVERIFY(writePlainly(path, earlier));
    QVERIFY(writePlainly(dir.filePath(QStringLiteral("elsewhere")), earlier));
    if (!linkTarget.isEmpty())
        faults << QStringLiteral("FAULTYIO_LINK_TARGET=") + dir.filePath(linkTarget);
    const QByteArray bytes = bytesOfSize(596);

    FaultyProcess writer;
    startWriter(writer, path, bytes, faults);
    const QByteArray report = writer.finish();
    QCOMPARE(report, error ? QByteArray("failed ") + QByteArray::number(error) : "written");
    if (newInPlace)
        QCOMPARE(contentOf(path), bytes);
    else if (existing)
        QCOMPARE(contentOf(path), earlier);
    else
        QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("elsewhere"))), earlier);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    QCOMPARE(partialFilesIn(dir.path()), QStringList());
}

void TestWholeFile::crashLeftoverGoesAtTheNextWrite_data()
{
    QTest::addColumn<int>("killAt");
    QTest::addColumn<QString>("next");

    // The writer's file steps: its new file made, synced, renamed, the folder synced.
    QTest::newRow("killed before the sync, the same file next") << 2 << "key";
    QTest::newRow("killed before the rename, another file next") << 3 << "other";
}

// A writer that ends on the way leaves its new file, with the key, beside the path; the next
// write in that folder removes it.
void TestWholeFile::crashLeftoverGoesAtTheNextWrite()
{
    QFETCH(int, killAt);
    QFETCH(QString, next);
    if (!FaultyProcess::canRun())
        QSKIP("the preloaded library of file faults is not built");

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key"));
    QVERIFY(writePlainly(path, earlier));
    const QByteArray key = bytesOfSize(596);
    FaultyProcess writer;
    startWriter(writer, path, key, { QStringLiteral("FAULTYIO_KILL_AT=%1").arg(killAt) });
    QCOMPARE(writer.finish(), QByteArray());
    const QStringList leftovers = partialFilesIn(dir.path());
    QCOMPARE(leftovers.size(), 1);
    QCOMPARE(contentOf(dir.filePath(leftovers.first())), key);
    QCOMPARE(contentOf(path), earlier);

    QVERIFY(writeWholeFile(dir.filePath(next), "next", FileAccess::OwnerOnly));
    QCOMPARE(partialFilesIn(dir.path()), QStringList());
    QCOMPARE(contentOf(dir.filePath(next)), QByteArray("next"));
}

// Another process in the middle of its write, here stopped before it syncs its new file, keeps
// that file through a write of this one in the same folder and then puts it in place.
void TestWholeFile::partialFileOfALiveWriterStays()
{
    if (!FaultyProcess::canRun())
        QSKIP("the preloaded library of file faults is not built");

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key"));
    const QByteArray key = bytesOfSize(596);
    FaultyProcess writer;
    startWriter(writer, path, key, { QStringLiteral("FAULTYIO_STOP_AT=2") });
    QVERIFY(writer.waitUntilStopped());
    const QStringList partial = partialFilesIn(dir.path());
    QCOMPARE(partial.size(), 1);

    const bool written = writeWholeFile(dir.filePath(QStringLiteral("other")), "other",
        FileAccess::OwnerOnly);
    const QStringList during = partialFilesIn(dir.path());
    writer.resume();
    QVERIFY(written);
    QCOMPARE(during, partial);
    QCOMPARE(writer.finish(), QByteArray("written"));
    QCOMPARE(contentOf(path), key);
    QCOMPARE(partialFilesIn(dir.path()), QStringList());
}

void TestWholeFile::othersNamedLikePartialFilesStay_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a link to a file of the user") << "link";
    QTest::newRow("a second name of a file of the user") << "hard link";
    QTest::newRow("a file of another user") << "other owner";
}

// Only the writer's own leftovers go: what merely has the form of their names stays, and so does
// the file it names.
void TestWholeFile::othersNamedLikePartialFilesStay()
{
    QFETCH(QString, kind);

    const QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes"));
    QVERIFY(writePlainly(notes, earlier));
    const QString name = QStringLiteral("key.partial-0123456789ab");
    const QString named = dir.filePath(name);
    const QByteArray from = QFile::encodeName(notes);
    const QByteArray to = QFile::encodeName(named);
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(notes, named));
    } else if (kind == QLatin1String("hard link")) {
        QCOMPARE(::link(from.constData(), to.constData()), 0);
    } else {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(writePlainly(named, earlier));
        QCOMPARE(::chown(to.constData(), 65534, 65534), 0);
    }

    QVERIFY(writeWholeFile(dir.filePath(QStringLiteral("key")), "new key", FileAccess::OwnerOnly));
    QVERIFY(namesIn(dir.path()).contains(name));
    QCOMPARE(contentOf(named), earlier);
    QCOMPARE(contentOf(notes), earlier);
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "testwholefile.moc"
