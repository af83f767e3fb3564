/*
 * Checks how AccountManager keeps the remembered sign-ins in the users array of the program's
 * settings store. It covers saves that rewrite an entry or add one, the index of the entry used
 * last, the text of verification types, stores that were damaged or edited by hand, writes cut
 * short by a file size limit, and runs of the settings writer in processes of their own on the
 * same file. Each row starts from a store that init has cleared. Accounts are built with
 * makeAccount and turned by describe into the number|login|key path|type lines that the data
 * tables compare.
 */
#include "stallwick/core/storage/accountmanager.h"

#include "filesizelimit.h"
#include "settingswriterrun.h"
#include "stallwick/core/storage/settingsfile.h"
#include "testhome.h"

#include <QSettings>
#include <QTest>

#include <chrono>
#include <climits>
#include <future>
#include <memory>

// Lets Account be a column type of the data tables, as in save_data.
Q_DECLARE_METATYPE(Account)

namespace {

// The key path defaults to empty and the type to Account::Key, so an account given only a number
// and a login describes as "number|login||key".
Account makeAccount(const QString &number, const QString &login, const QString &keyPath = {},
    int type = Account::Key)
{
    Account account;
    account.setNumber(number);
    account.setLogin(login);
    account.setKeyPath(keyPath);
    account.setVerificationType(type);
    return account;
}

// Gives one line per account, in list order. The type goes through verificationTypeToString, so
// the tables compare type text rather than numbers. Logins appear as the manager returns them,
// which the tables expect in lower case: "Oper" saved is read back as "oper".
QStringList describe(const QList<Account> &accounts)
{
    QStringList lines;
    for (const Account &account : accounts)
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(account.number(), account.login(), account.keyPath(),
                         AccountManager::verificationTypeToString(account.verificationType()));
    return lines;
}

// A read that followed the count a damaged store claims would run for hours.
// The read gets a second on a thread of its own; one still running then ends
// the test program, as QtTest's own time-out would after minutes.
QStringList readWithinASecond(const AccountManager &manager)
{
    // std::launch::async forces a thread of its own, so wait_for can time out instead of the read
    // running lazily inside get(). The lambda holds the manager by reference, which is why a read
    // still running ends the program rather than returning.
    auto read = std::async(std::launch::async, [&manager] { return describe(manager.accounts()); });
    if (read.wait_for(std::chrono::milliseconds(1000)) != std::future_status::ready)
        qFatal("Reading the remembered sign-ins took longer than a second");
    // The future is ready by now, so get() returns at once.
    return read.get();
}

}

// Each slot with a _data partner runs once per row of its table, with init before it and cleanup
// after it.
class TestAccountManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void save_data();
    void save();
    void accountsSurviveRestart();
    void unwrittenSaveKeepsTheSignIns_data();
    void unwrittenSaveKeepsTheSignIns();
    void activeIndex_data();
    void activeIndex();
    void verificationTypeText_data();
    void verificationTypeText();
    void damagedArray_data();
    void damagedArray();
    void lostActiveEntry_data();
    void lostActiveEntry();
    void signInsOfTwoRuns_data();
    void signInsOfTwoRuns();
    void anotherRunsSignInRead_data();
    void anotherRunsSignInRead();

private:
    std::unique_ptr<QSettings> openStore();
    // Entries users/<entry> as a hand-edited or damaged file holds them, with
    // the count it claims, and the store opened again.
    void writeDamagedArray(const QStringList &entries, const QVariant &size);

    TestHome home;
    std::unique_ptr<QSettings> store;
};

// Opens the native user-scope store under the same organization and application names on every
// call, so a new object opens the same file that earlier ones wrote.
std::unique_ptr<QSettings> TestAccountManager::openStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
        QStringLiteral("Fenwary"), QStringLiteral("Fenwary Stallwick"));
}

// Clearing and syncing makes every row start from an empty file, whatever an earlier row or run
// left in it. The row fails at once if the home could not be set up.
void TestAccountManager::init()
{
    QVERIFY(home.isValid());
    store = openStore();
    store->clear();
    store->sync();
}

// Drops the store so that the next init opens a fresh one.
void TestAccountManager::cleanup()
{
    store.reset();
}

// Each row saves the existing accounts one by one and then saves saved; expected is the list
// afterwards and active is the index the manager reports. The rows show that an entry whose number
// and login match without regard to case is rewritten in place and becomes active, that an entry
// with an empty login under the same number is taken over, and that any other login is appended.
void TestAccountManager::save_data()
{
    QTest::addColumn<QList<Account>>("existing");
    QTest::addColumn<Account>("saved");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("active");

    const QList<Account> three { makeAccount("1000000001", "anna", "/k/a"),
        makeAccount("1000000002", "boris", "/k/b"),
        makeAccount("1000000003", "clara", "/k/c", Account::Sms) };

    QTest::newRow("empty list: first entry")
        << QList<Account>() << makeAccount("1000000009", "Oper", "/k/o")
        << QStringList { "1000000009|oper|/k/o|key" } << 0;
    // BORIS matches boris, so that entry keeps place 1 and takes the new key path and the Sms
    // type, and active is 1.
    QTest::newRow("second of three rewritten in place")
        << three << makeAccount("1000000002", "BORIS", "/k/new", Account::Sms)
        << QStringList { "1000000001|anna|/k/a|key", "1000000002|boris|/k/new|sms",
               "1000000003|clara|/k/c|sms" }
        << 1;
    QTest::newRow("entry with an empty login taken over")
        << QList<Account> { makeAccount("1000000001", "anna"), makeAccount("1000000002", "") }
        << makeAccount("1000000002", "Dmitry", "/k/d")
        << QStringList { "1000000001|anna||key", "1000000002|dmitry|/k/d|key" } << 1;
    // The number matches but the login does not, so ella is appended as the fourth entry, active
    // is 3, and her key path stays empty.
    QTest::newRow("other login of the same agent appended")
        << three << makeAccount("1000000001", "ella")
        << QStringList { "1000000001|anna|/k/a|key", "1000000002|boris|/k/b|key",
               "1000000003|clara|/k/c|sms", "1000000001|ella||key" }
        << 3;
    // The number and the login differ only in case. The stored number takes the spelling of the
    // newly saved account, while the login is kept in lower case.
    QTest::newRow("number and login matched ignoring case")
        << QList<Account> { makeAccount("AB00000001", "Oper") }
        << makeAccount("ab00000001", "OPER", "/k/x") << QStringList { "ab00000001|oper|/k/x|key" }
        << 0;
}

void TestAccountManager::save()
{
    QFETCH(QList<Account>, existing);
    QFETCH(Account, saved);
    QFETCH(QStringList, expected);
    QFETCH(int, active);

    AccountManager manager(store.get());
    // The results of these saves are not checked; only the state after the last save is.
    for (const Account &account : existing)
        manager.save(account);
    manager.save(saved);

    QCOMPARE(describe(manager.accounts()), expected);
    QCOMPARE(manager.activeIndex(), active);
    // Reading the array size through the test's own store checks that the count written to the
    // file matches the entries described.
    QCOMPARE(store->beginReadArray(QStringLiteral("users")), expected.size());
    store->endArray();
}

// Saves through a temporary manager, drops the store, and reads back through a new QSettings and a
// new manager. The entry and its active index must come back through these new objects.
void TestAccountManager::accountsSurviveRestart()
{
    AccountManager(store.get()).save(makeAccount("1000000001", "Anna", "/k/a", Account::Sms));
    store.reset();

    store = openStore();
    const AccountManager manager(store.get());
    QCOMPARE(describe(manager.accounts()), QStringList { "1000000001|anna|/k/a|sms" });
    QCOMPARE(manager.activeIndex(), 0);
}

void TestAccountManager::unwrittenSaveKeepsTheSignIns_data()
{
    // With cut, the limit equals the file's present size, so a longer rewrite stops partway;
    // otherwise the limit is 0 bytes.
    QTest::addColumn<bool>("cut");
    QTest::newRow("writes cut") << true;
    QTest::newRow("nothing written") << false;
}

// Writes that stop past a file size limit, as on a full disk: the save fails,
// the file and the store keep the sign-ins remembered before, also after the
// store's own sync at its end.
void TestAccountManager::unwrittenSaveKeepsTheSignIns()
{
    QFETCH(bool, cut);
    AccountManager(store.get()).save(makeAccount("1000000001", "anna", "/k/a"));
    // boris is saved last, so the active index is 1 before the save that fails.
    AccountManager(store.get()).save(makeAccount("1000000002", "boris", "/k/b"));
    const QStringList remembered = describe(AccountManager(store.get()).accounts());
    // The raw bytes of the file before the failing save, compared once the store is gone.
    const QByteArray before = readFileBytes(store->fileName());
    {
        // The limit lives only inside this block, which ends before the file is read again below.
        FileSizeLimit limit(cut ? before.size() : 0);
        QVERIFY(limit.isActive());
        AccountManager manager(store.get());
        // Adding clara makes the content longer than before, so under either limit the save must
        // report failure while the manager still lists the two entries.
        QVERIFY(!manager.save(makeAccount("1000000003", "clara", "/k/c")));
        QCOMPARE(describe(manager.accounts()), remembered);
        QCOMPARE(manager.activeIndex(), 1);
        // Runs any sync the store has queued and then destroys the store while the limit still
        // holds, so every write the store makes happens under the limit.
        QCoreApplication::processEvents();
        store.reset();
    }
    // A new store is opened only for its file name; the bytes on disk must equal those from before
    // the failed save.
    QCOMPARE(readFileBytes(openStore()->fileName()), before);
    store = openStore();
    QCOMPARE(describe(AccountManager(store.get()).accounts()), remembered);
}

// Rows give the raw users/active value next to two saved entries. Absent and -1 both read as -1.
// Any value at or past the count reads as the last entry: 2 and 40 each give 1.
void TestAccountManager::activeIndex_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("absent") << QVariant() << -1;
    QTest::newRow("minus one") << QVariant(-1) << -1;
    QTest::newRow("equal to the count: the last entry") << QVariant(2) << 1;
    QTest::newRow("far beyond the count: the last entry") << QVariant(40) << 1;
    QTest::newRow("first") << QVariant(0) << 0;
}

void TestAccountManager::activeIndex()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    AccountManager manager(store.get());
    manager.save(makeAccount("1000000001", "anna"));
    manager.save(makeAccount("1000000002", "boris"));
    // Edited by hand from the file as the saves left it.
    QSettings &file = currentStore(*store);
    // Removes the saved value first, so that the "absent" row leaves no value at all; the other
    // rows then write their own.
    file.remove(QStringLiteral("users/active"));
    if (stored.isValid())
        file.setValue(QStringLiteral("users/active"), stored);

    // The manager that made the saves must report the value edited afterwards.
    QCOMPARE(manager.activeIndex(), expected);
}

// Stored text is compared with "sms" without regard to case. Anything else, the empty text
// included, reads as Key.
void TestAccountManager::verificationTypeText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");

    QTest::newRow("sms") << "sms" << int(Account::Sms);
    QTest::newRow("SMS in capitals") << "SMS" << int(Account::Sms);
    QTest::newRow("key") << "key" << int(Account::Key);
    QTest::newRow("empty") << "" << int(Account::Key);
    QTest::newRow("unknown word") << "otp" << int(Account::Key);
}

void TestAccountManager::verificationTypeText()
{
    QFETCH(QString, stored);
    QFETCH(int, type);

    // Writes one entry straight into the array, with a number and a type but no login, as a
    // hand-made file might.
    store->beginWriteArray(QStringLiteral("users"));
    store->setArrayIndex(0);
    store->setValue(QStringLiteral("number"), "1000000001");
    store->setValue(QStringLiteral("verificationType"), stored);
    store->endArray();

    const QList<Account> accounts = AccountManager(store.get()).accounts();
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().verificationType(), type);
    // Writing a type back always gives lower-case text: "sms" for Sms and "key" for whatever was
    // read as Key.
    QCOMPARE(
        AccountManager::verificationTypeToString(type), stored.toLower() == "sms" ? "sms" : "key");
    // A type number that is neither of the two has no text.
    QCOMPARE(AccountManager::verificationTypeToString(2), QString());
}

// A store edited by hand or damaged on disk: the count it keeps says nothing
// about the entries it holds. Only the entries that exist are read, and the
// next save writes the count of what is there.
void TestAccountManager::damagedArray_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("afterSave");
    QTest::addColumn<int>("storedCount");

    const QString saved = QStringLiteral("1000000009|oper||key");
    QTest::newRow("a billion claimed, two there")
        << QStringList { "1", "2" } << QVariant(1000000000)
        << QStringList { "1000000001|a1||key", "1000000002|a2||key" }
        << QStringList { "1000000001|a1||key", "1000000002|a2||key", saved } << 3;
    QTest::newRow("the largest count, none there")
        << QStringList() << QVariant(INT_MAX) << QStringList() << QStringList { saved } << 1;
    QTest::newRow("an entry missing in the middle")
        << QStringList { "1", "3" } << QVariant(3)
        << QStringList { "1000000001|a1||key", "1000000003|a3||key" }
        << QStringList { "1000000001|a1||key", "1000000003|a3||key", saved } << 4;
    QTest::newRow("entries beyond the count")
        << QStringList { "1", "2", "3" } << QVariant(2)
        << QStringList { "1000000001|a1||key", "1000000002|a2||key" }
        << QStringList { "1000000001|a1||key", "1000000002|a2||key", saved } << 3;
    // Groups 01, x, 0 and -1 are not read as entries, and no group 3 exists, so only groups 1 and
    // 2 are read and oper is written as entry 3.
    QTest::newRow("groups that are no index")
        << QStringList { "1", "01", "x", "0", "-1", "2" } << QVariant(3)
        << QStringList { "1000000001|a1||key", "1000000002|a2||key" }
        << QStringList { "1000000001|a1||key", "1000000002|a2||key", saved } << 3;
    QTest::newRow("a count that is no number")
        << QStringList { "1" } << QVariant(QStringLiteral("many")) << QStringList()
        << QStringList { saved } << 1;
}

// Writes keys by their paths instead of through beginWriteArray, so any group name and any size
// value can be set. The number is 100000000 followed by the group name's last character, and the
// login is "a" plus that character, stored under truelogin: group "01" gives 1000000001 and a1.
void TestAccountManager::writeDamagedArray(const QStringList &entries, const QVariant &size)
{
    for (const QString &entry : entries) {
        const QString number = QStringLiteral("100000000%1").arg(entry.right(1));
        store->setValue(QStringLiteral("users/%1/number").arg(entry), number);
        store->setValue(QStringLiteral("users/%1/truelogin").arg(entry), "a" + entry.right(1));
    }
    store->setValue(QStringLiteral("users/size"), size);
    // Syncs and then reopens, so the manager gets a new store object over the file as it was
    // written.
    store->sync();
    store = openStore();
}

void TestAccountManager::damagedArray()
{
    QFETCH(QStringList, entries);
    QFETCH(QVariant, size);

    writeDamagedArray(entries, size);
    AccountManager manager(store.get());
    // The read is bounded in time: walking a claimed count of up to INT_MAX would not end within a
    // second.
    QTEST(readWithinASecond(manager), "read");

    manager.save(makeAccount("1000000009", "oper"));
    QTEST(describe(manager.accounts()), "afterSave");
    QTEST(store->beginReadArray(QStringLiteral("users")), "storedCount");
    store->endArray();
    const QList<Account> accounts = manager.accounts();
    const int active = manager.activeIndex();
    // Whatever the damage, after the save the active index must lie within the list and point at
    // the account just saved.
    QVERIFY(active >= 0 && active < accounts.size());
    QCOMPARE(accounts.at(active).login(), QStringLiteral("oper"));
}

// The entry used last is gone from a damaged store: the sign-in window shows
// the last entry, as when no entry is known to have been used last.
void TestAccountManager::lostActiveEntry_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("login");

    QTest::newRow("the second of five lost")
        << QStringList { "1", "3", "4", "5" } << 1 << QStringLiteral("a5");
    QTest::newRow("the last of five lost")
        << QStringList { "1", "2", "3", "4" } << 4 << QStringLiteral("a4");
    QTest::newRow("an entry after the gap used last")
        << QStringList { "1", "3", "4", "5" } << 2 << QStringLiteral("a3");
}

void TestAccountManager::lostActiveEntry()
{
    QFETCH(QStringList, entries);
    QFETCH(int, active);
    QFETCH(QString, login);

    // Set before writeDamagedArray, whose sync and reopen carry the value into the file.
    store->setValue(QStringLiteral("users/active"), active);
    writeDamagedArray(entries, 5);
    const AccountManager manager(store.get());
    const QList<Account> accounts = manager.accounts();
    const int index = manager.activeIndex();
    QVERIFY(index >= 0 && index < accounts.size());
    QCOMPARE(accounts.at(index).login(), login);
}

// The meanwhile commands go to the second run and the sign-in goes to the first. The tables give
// the list and the active index expected in the file once both runs have ended, with "first" saved
// by the test before either run starts. In the last row, OPER2 matches the oper2 saved by the
// second run, so that entry changes its type to sms in place and active is 1.
void TestAccountManager::signInsOfTwoRuns_data()
{
    QTest::addColumn<QByteArrayList>("meanwhile");
    QTest::addColumn<QByteArray>("signIn");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("active");

    const QByteArray smsOperator = "remember 1000001001 smsoper sms";
    QTest::newRow("another sign-in remembered meanwhile")
        << QByteArrayList { "remember 1000001001 oper2 key" } << smsOperator
        << QStringList { "1000001001|first||key", "1000001001|oper2||key",
               "1000001001|smsoper||sms" }
        << 2;
    QTest::newRow("two sign-ins remembered meanwhile")
        << QByteArrayList { "remember 1000001001 oper2 key", "remember 1000001002 oper3 key" }
        << smsOperator
        << QStringList { "1000001001|first||key", "1000001001|oper2||key",
               "1000001002|oper3||key", "1000001001|smsoper||sms" }
        << 3;
    QTest::newRow("the same operator remembered meanwhile")
        << QByteArrayList { "remember 1000001001 oper2 key" }
        << QByteArray("remember 1000001001 OPER2 sms")
        << QStringList { "1000001001|first||key", "1000001001|oper2||sms" } << 1;
}

// Two runs of the program on one settings file, each started before the
// other remembers anything: a sign-in remembered by one run keeps those that
// the other remembered meanwhile.
void TestAccountManager::signInsOfTwoRuns()
{
    QFETCH(QByteArrayList, meanwhile);
    QFETCH(QByteArray, signIn);
    // Saved before the runs start, so both runs read it at start and every later save must keep
    // it.
    QVERIFY(AccountManager(store.get()).save(makeAccount("1000001001", "first")));

    SettingsWriterRun first;
    SettingsWriterRun second;
    // start returns only after a run has answered "started", that is, after it has read the store,
    // so both runs have read it before either saves.
    QVERIFY(first.start() && second.start());
    for (const QByteArray &command : meanwhile)
        QCOMPARE(second.ask(command), QByteArray("saved"));
    QCOMPARE(first.ask(signIn), QByteArray("saved"));
    // finish closes each run's input and waits for a normal exit, so both runs have ended before
    // the file is read.
    QVERIFY(first.finish() && second.finish());

    // Reopened so the checks read the file as the two runs left it.
    store = openStore();
    const AccountManager manager(store.get());
    QTEST(describe(manager.accounts()), "expected");
    QTEST(manager.activeIndex(), "active");
}

// In the second row, FIRST matches first, so that entry takes the sms type in place and remains
// the only one, with active 0.
void TestAccountManager::anotherRunsSignInRead_data()
{
    QTest::addColumn<QByteArray>("signIn");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("active");

    QTest::newRow("another operator")
        << QByteArray("remember 1000001002 oper2 sms")
        << QStringList { "1000001001|first||key", "1000001002|oper2||sms" } << 1;
    QTest::newRow("the same operator by a one-time code")
        << QByteArray("remember 1000001001 FIRST sms") << QStringList { "1000001001|first||sms" }
        << 0;
}

// The sign-ins read while another run of the program remembers one: the next
// read finds it, as the one used last.
void TestAccountManager::anotherRunsSignInRead()
{
    QFETCH(QByteArray, signIn);
    // This manager reads before the other run saves and is asked again afterwards, so its second
    // read must find the other process's entry.
    const AccountManager manager(store.get());
    // A separate temporary manager saves, and the long-lived manager's read must already show that
    // entry.
    QVERIFY(AccountManager(store.get()).save(makeAccount("1000001001", "first")));
    QCOMPARE(describe(manager.accounts()), QStringList { "1000001001|first||key" });
    QCOMPARE(manager.activeIndex(), 0);

    SettingsWriterRun other;
    QVERIFY(other.start());
    QCOMPARE(other.ask(signIn), QByteArray("saved"));
    QVERIFY(other.finish());
    QTEST(describe(manager.accounts()), "expected");
    QTEST(manager.activeIndex(), "active");
}

// Makes a main that runs every private slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAccountManager)
#include "testaccountmanager.moc"
