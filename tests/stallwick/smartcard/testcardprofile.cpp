#include "stallwick/smartcard/cardprofile.h"
#include "fifowatchdog.h"
#include "testhome.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList roles { "IC", "CARD", "TERM", "RND", "AC1", "AC2", "AC3", "AC4", "AC5", "DEBIT",
    "CREDIT", "INQUIRE", "REVOKE" };

// A value per role that no message may show.
QString valueOf(int role)
{
    return QStringLiteral("Sec%1ret").arg(role, 2, 10, QLatin1Char('0'));
}

QByteArray validProfile(const QByteArray &eol = "\n")
{
    QByteArray text = "# the network's card codes" + eol;
    for (int i = 0; i < roles.size(); ++i)
        text += (roles[i] + '=' + valueOf(i)).toLatin1() + eol;
    return text;
}

QByteArray replaced(const QByteArray &line, const QByteArray &with)
{
    QByteArray text = validProfile();
    return text.replace(line + '\n', with);
}

} // namespace

class TestCardProfile : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void notTheUsersFile();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
    void valuesAsTheyStand();

private:
    QString writeProfile(const QByteArray &content, QFileDevice::Permissions mode);

    QTemporaryDir m_folder;
};

QString TestCardProfile::writeProfile(const QByteArray &content, QFileDevice::Permissions mode)
{
    const QString path = m_folder.filePath(QStringLiteral("cardprofile.conf"));
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    file.close();
    QFile::setPermissions(path, mode);
    return path;
}

void TestCardProfile::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");

    const int ownerOnlyMode = int(ownerOnly());
    const QByteArray ic = ("IC=" + valueOf(0)).toLatin1();
    QTest::newRow("valid") << validProfile() << ownerOnlyMode << QString();
    QTest::newRow("CR LF lines") << validProfile("\r\n") << ownerOnlyMode << QString();
    QTest::newRow("blank lines and comments")
        << ("\n# comment\n\n" + validProfile() + "\n#\n") << ownerOnlyMode << QString();
    QTest::newRow("0644") << validProfile()
                          << int(ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther)
                          << "is open to other users; make it owner-only (chmod 600)";
    QTest::newRow("0660") << validProfile()
                          << int(ownerOnly() | QFileDevice::ReadGroup | QFileDevice::WriteGroup)
                          << "(chmod 600)";
    QTest::newRow("missing role") << replaced(ic, "") << ownerOnlyMode
                                  << "The card profile gives no IC";
    QTest::newRow("unknown role") << (validProfile() + "PIN=12345678\n") << ownerOnlyMode
                                  << "Line 15 of the card profile names no known role";
    QTest::newRow("line without a role") << (validProfile() + "Sec00ret\n") << ownerOnlyMode
                                         << "Line 15 of the card profile names no known role";
    QTest::newRow("lower-case role") << replaced(ic, "ic=" + valueOf(0).toLatin1() + "\n")
                                     << ownerOnlyMode << "names no known role";
    QTest::newRow("repeated role") << (validProfile() + "AC3=Another1\n") << ownerOnlyMode
                                   << "Line 15 of the card profile gives AC3 again";
    QTest::newRow("seven characters") << replaced(ic, "IC=1234567\n") << ownerOnlyMode
                                      << "the value of IC is not 8 printable ASCII characters";
    QTest::newRow("nine characters")
        << replaced(ic, "IC=123456789\n") << ownerOnlyMode << "the value of IC is not 8";
    QTest::newRow("quoted") << replaced(ic, "IC=\"123456\"x\n") << ownerOnlyMode
                            << "the value of IC is not 8";
    QTest::newRow("a tab") << replaced(ic, "IC=1234\t678\n") << ownerOnlyMode << "the value of IC";
    QTest::newRow("not ASCII") << replaced(ic,
        "IC=1234\xc3\xa9"
        "7\n") << ownerOnlyMode << "the value of IC";
    QTest::newRow("over 4 KiB") << (validProfile() + '#' + QByteArray(4096, 'x') + '\n')
                                << ownerOnlyMode << "is larger than 4 KiB";
}

void TestCardProfile::load()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, error);
    const QString path = writeProfile(content, QFileDevice::Permissions(mode));
    QVERIFY(!path.isEmpty());
    CardProfile profile;
    QCOMPARE(profile.load(path), error.isEmpty());
    QVERIFY2(profile.errorString().contains(error), qPrintable(profile.errorString()));
    if (error.isEmpty()) {
        for (int i = 0; i < roles.size(); ++i)
            QCOMPARE(profile.code(CardProfile::Role(i)), valueOf(i));
        return;
    }
    for (int i = 0; i < roles.size(); ++i) {
        QVERIFY(!profile.errorString().contains(valueOf(i)));
        QVERIFY(profile.code(CardProfile::Role(i)).isEmpty());
    }
}

void TestCardProfile::notTheUsersFile()
{
    CardProfile profile;
    QVERIFY(!profile.load(m_folder.filePath(QStringLiteral("missing.conf"))));
    QVERIFY(profile.errorString().contains(QStringLiteral("cannot be read")));
    QVERIFY(!profile.load(m_folder.path()));
    QVERIFY(!profile.load(QString()));
    QCOMPARE(profile.errorString(), QStringLiteral("No card profile is set"));

    const QString path = writeProfile(validProfile(), ownerOnly());
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(!profile.load(path));
    QVERIFY2(profile.errorString().contains(QStringLiteral("does not belong to this user")),
        qPrintable(profile.errorString()));
}

void TestCardProfile::onlyARegularFileIsRead_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link";
    QTest::newRow("device") << "/dev/zero";
}

// A FIFO without a writer would keep the reader waiting for ever.
void TestCardProfile::onlyARegularFileIsRead()
{
    QFETCH(QString, kind);
    const QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.conf"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString path = kind == QLatin1String("fifo") ? fifo : kind;
    if (kind == QLatin1String("link")) {
        path = folder.filePath(QStringLiteral("cardprofile.conf"));
        QVERIFY(QFile::link(fifo, path));
    }

    CardProfile profile;
    bool loaded = true;
    QVERIFY(finishesWithoutWaitingOn(fifo, [&] { loaded = profile.load(path); }));
    QVERIFY(!loaded);
    QCOMPARE(
        profile.errorString(), QStringLiteral("The card profile \"%1\" cannot be read").arg(path));
}

// Blanks are part of a value; nothing is trimmed.
void TestCardProfile::valuesAsTheyStand()
{
    QByteArray text = validProfile();
    text.replace(("RND=" + valueOf(3)).toLatin1(), "RND= spaced ");
    const QString path = writeProfile(text, ownerOnly());
    CardProfile profile;
    QVERIFY2(profile.load(path), qPrintable(profile.errorString()));
    QCOMPARE(profile.code(CardProfile::RND), QStringLiteral(" spaced "));
}

QTEST_GUILESS_MAIN(TestCardProfile)
#include "testcardprofile.moc"
