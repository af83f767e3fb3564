#include "stallwick/core/storage/programlogappender.h"

#include "testhome.h"

#include <log4cxx/helpers/pool.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/spi/loggingevent.h>

#include <QDir>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The layout of the program's lines, holding the first line it lays out until
// it is let go: the appender is then in the middle of that line.
class HeldLayout : public log4cxx::PatternLayout
{
public:
    HeldLayout() : log4cxx::PatternLayout(LOG4CXX_STR("%m%n")) { }

    void format(log4cxx::LogString &output, const log4cxx::spi::LoggingEventPtr &event,
        log4cxx::helpers::Pool &pool) const override
    {
        if (!held.exchange(true)) {
            entered.release();
            letGo.acquire();
        }
        log4cxx::PatternLayout::format(output, event, pool);
    }

    mutable QSemaphore entered;
    mutable QSemaphore letGo;

private:
    mutable std::atomic<bool> held { false };
};

log4cxx::spi::LoggingEventPtr lineEvent(const char *text)
{
    return std::make_shared<log4cxx::spi::LoggingEvent>(LOG4CXX_STR("Client"),
        log4cxx::Level::getInfo(), log4cxx::LogString(text), log4cxx::spi::LocationInfo::getLocationUnavailable());
}

// Whether this process has a descriptor open on path.
bool isOpenHere(const QString &path)
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    const QStringList names = descriptors.entryList(QDir::AllEntries | QDir::System);
    for (const QString &name : names) {
        if (QFile::symLinkTarget(descriptors.filePath(name)) == path)
            return true;
    }
    return false;
}

} // namespace

class TestProgramLogAppender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void closeWaitsForTheLineBeingWritten();
    void closedAppenderStaysClosed();

private:
    std::shared_ptr<ProgramLogAppender> openAppender(const log4cxx::LayoutPtr &layout);
    QString logPath() const { return home.homePath() + QStringLiteral("/log.txt"); }

    TestHome home;
    log4cxx::helpers::Pool pool;
};

void TestProgramLogAppender::init()
{
    QVERIFY(home.emptyHome());
}

std::shared_ptr<ProgramLogAppender> TestProgramLogAppender::openAppender(
    const log4cxx::LayoutPtr &layout)
{
    auto appender = std::make_shared<ProgramLogAppender>(logPath(), 10485760, 3);
    appender->setLayout(layout);
    appender->activateOptions(pool);
    return appender;
}

// A line that another thread is writing when the appender is closed is
// written whole first; then the file is closed, and stays closed.
void TestProgramLogAppender::closeWaitsForTheLineBeingWritten()
{
    const auto layout = std::make_shared<HeldLayout>();
    const auto appender = openAppender(layout);
    std::unique_ptr<QThread> writer(QThread::create([&] {
        log4cxx::helpers::Pool threadPool;
        appender->doAppend(lineEvent("the line being written"), threadPool);
    }));
    writer->start();
    layout->entered.acquire();
    std::unique_ptr<QThread> closer(QThread::create([&] { appender->close(); }));
    closer->start();
    // Time for a close that does not wait for the line to close the file.
    closer->wait(300);
    layout->letGo.release();
    QVERIFY(writer->wait(10000));
    QVERIFY(closer->wait(10000));

    QCOMPARE(readFileBytes(logPath()), QByteArray("the line being written\n"));
    QVERIFY(!isOpenHere(logPath()));
}

void TestProgramLogAppender::closedAppenderStaysClosed()
{
    const auto appender = openAppender(std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%m%n")));
    appender->doAppend(lineEvent("before close"), pool);
    appender->close();
    appender->doAppend(lineEvent("after close"), pool);

    QCOMPARE(readFileBytes(logPath()), QByteArray("before close\n"));
    QVERIFY(!isOpenHere(logPath()));
}

QTEST_GUILESS_MAIN(TestProgramLogAppender)
#include "testprogramlogappender.moc"
