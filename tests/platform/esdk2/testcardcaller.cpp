#include "platform/esdk2/cardcaller.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

using ESDK2::CardCaller;

namespace {

const quint32 answer = 0x9000;

// Ends the program's event loops should a wait go on long after its work:
// a wait that never ends then fails its test instead of holding the test
// program. The program's quitting ends every later event loop as well.
class Watchdog : public QObject
{
public:
    explicit Watchdog(int milliseconds = 10000)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_fired = true;
            QCoreApplication::quit();
        });
        m_timer.start(milliseconds);
    }

    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

// On the card's thread, while the test's events go on.
void sleepThere(int milliseconds)
{
    QThread::msleep(ulong(milliseconds));
}

bool waitThereFor(const std::atomic<bool> &flag, int milliseconds)
{
    for (int waited = 0; !flag && waited < milliseconds; ++waited)
        sleepThere(1);
    return flag;
}

} // namespace

class TestCardCaller : public QObject
{
    Q_OBJECT

private slots:
    void toldAsItComes();
    // Last: a failure of theirs ends this test program's event loops for good.
    void deletedWhileItWaits_data();
    void deletedWhileItWaits();
};

// A sequence of calls to the card tells the calling thread of its steps as
// they come, in order, there, and all of it before it returns. Its calls are
// made on one thread, not the caller's.
void TestCardCaller::toldAsItComes()
{
    CardCaller caller;
    QStringList heard;
    QSet<QThread *> hearingThreads;
    QSet<QThread *> callingThreads;
    std::atomic<bool> stepHeard { false };
    bool heardWhileRunning = false;
    const auto hear = [&](const QString &what) {
        heard << what;
        hearingThreads << QThread::currentThread();
        stepHeard = true;
    };
    caller.runSequence(
        [&] {
            for (int step = 1; step <= 3; ++step) {
                caller.tell([&hear, step] { hear(QStringLiteral("step %1").arg(step)); });
                caller.call(
                    [&] {
                        callingThreads << QThread::currentThread();
                        return answer;
                    },
                    true);
            }
            heardWhileRunning = waitThereFor(stepHeard, 5000);
            caller.tell([&hear] { hear(QStringLiteral("last")); });
        },
        true);
    QVERIFY(heardWhileRunning);
    QCOMPARE(heard, QStringList({ "step 1", "step 2", "step 3", "last" }));
    QCOMPARE(hearingThreads, QSet<QThread *> { QThread::currentThread() });
    QCOMPARE(callingThreads.size(), 1);
    QVERIFY(!callingThreads.contains(QThread::currentThread()));
}

void TestCardCaller::deletedWhileItWaits_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a call, deleted by an event") << QStringLiteral("event");
    QTest::newRow("a call, released before it waited") << QStringLiteral("released");
    QTest::newRow("a sequence, deleted by what it told") << QStringLiteral("told");
}

// The caller's owner goes while the caller waits for its work: deleted by an
// event that the wait lets through, released with deleteLater() before the
// wait began, or deleted where the work's first news is heard. The wait ends
// with the work and returns its answer; news told before the owner went and
// not yet heard is dropped.
void TestCardCaller::deletedWhileItWaits()
{
    QFETCH(QString, how);
    auto *owner = new QObject;
    auto *caller = new CardCaller(owner);
    QPointer<QObject> alive(owner);
    std::atomic<bool> ownerGone { false };
    connect(owner, &QObject::destroyed, this, [&ownerGone] { ownerGone = true; });
    QTimer deleter;
    deleter.setSingleShot(true);
    connect(&deleter, &QTimer::timeout, this, [owner] { delete owner; });
    if (how == QLatin1String("event"))
        deleter.start(50);
    else if (how == QLatin1String("released"))
        owner->deleteLater();
    const auto work = [&ownerGone] {
        waitThereFor(ownerGone, 5000);
        sleepThere(100);
        return answer;
    };
    QStringList heard;
    quint32 result = 0;
    Watchdog watchdog;
    if (how == QLatin1String("told")) {
        std::atomic<bool> bothTold { false };
        caller->runSequence(
            [&] {
                caller->tell([&] {
                    while (!bothTold)
                        QThread::yieldCurrentThread();
                    heard << QStringLiteral("first");
                    delete owner;
                });
                caller->tell([&heard] { heard << QStringLiteral("second"); });
                bothTold = true;
                result = work();
            },
            true);
    } else {
        result = caller->call(work, true);
    }
    QVERIFY(!watchdog.fired());
    QVERIFY(!alive);
    QCOMPARE(result, answer);
    QCOMPARE(heard, how == QLatin1String("told") ? QStringList { "first" } : QStringList());
}

QTEST_MAIN(TestCardCaller)
#include "testcardcaller.moc"
