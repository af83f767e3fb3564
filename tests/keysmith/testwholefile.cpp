#include "keysmith/wholefile.h"

#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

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
};

void TestWholeFile::writesWholeFile_data()
{
    QTest::addColumn<FileAccess>("access");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mode");

    QTest::newRow("new, owner only") << FileAccess::OwnerOnly << false << 596 << 0600;
    QTest::newRow("new, as the umask allows")
        << FileAccess::AsUmaskAllows << false << 148 << umaskDefaultMode();
    QTest::newRow("over a world-readable file, owner only")
        << FileAccess::OwnerOnly << true << 3243 << 0600;
    QTest::newRow("large, over a file") << FileAccess::OwnerOnly << true << 300000 << 0600;
    QTest::newRow("empty") << FileAccess::AsUmaskAllows << false << 0 << umaskDefaultMode();
}

void TestWholeFile::writesWholeFile()
{
    QFETCH(FileAccess, access);
    QFETCH(bool, existing);
    QFETCH(int, size);
    QFETCH(int, mode);

    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ключ.private.key"));
    if (existing) {
        QVERIFY(writePlainly(path, earlier));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    const QByteArray bytes = bytesOfSize(size);
    QVERIFY(writeWholeFile(path, bytes, access));
    QCOMPARE(contentOf(path), bytes);
    QCOMPARE(regularFileMode(path), mode);
    QCOMPARE(namesIn(dir.path()), QStringList { QStringLiteral("Ключ.private.key") });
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

QTEST_GUILESS_MAIN(TestWholeFile)
#include "testwholefile.moc"
