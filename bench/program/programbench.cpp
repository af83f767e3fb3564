// The program against a minimal Qt Widgets program with the same fonts and
// style sheet, each started as a child process on an Xvfb server of its own,
// the two kinds interleaved:
//  - start-up: from starting the process to its window on screen (the program:
//    the sign-in window, after its update check against the local dealer server);
//  - memory: VmRSS once the window is on screen (the program: the main window
//    at its first page, after a sign-in as the demo key operator; the baseline
//    maximized).
// Prints the medians and the ratios program / baseline. The program's start-up
// is also measured with the language "ru" against English, in the same rounds:
// on the clock and in the program's own processor time, which a busy machine
// does not stretch.
//
//   program_bench [ROUNDS]     (at least and by default 10)

#include "dealerserver.h"
#include "bench/figures.h"

#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <signal.h>

namespace {

constexpr int ChildTimeout = 60000;

struct Sample
{
    bool ok = false;
    double milliseconds = 0;
    double kilobytes = 0;
    double processorMilliseconds = 0;
};

// An Xvfb server that picks a free display; stopped by its process id.
class VirtualDisplay
{
public:
    bool start()
    {
        server.setProgram(QStringLiteral("/bin/sh"));
        server.setArguments({ QStringLiteral("-c"),
            QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>&1 2>/dev/null") });
        server.start();
        if (!server.waitForReadyRead(ChildTimeout))
            return false;
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());
        return display.size() > 1;
    }

    ~VirtualDisplay()
    {
        if (server.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
            server.waitForFinished();
        }
    }

    QString display;

private:
    QProcess server;
};

// Settings of a fresh home that point at the server, with the demo key operator remembered.
bool prepareHome(const QTemporaryDir &home, const DealerServer &server)
{
    qputenv("HOME", QFile::encodeName(home.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QDir().mkpath(home.filePath(QStringLiteral("home")));
    const QString key = home.filePath(QStringLiteral("home/agent_oper1.private.key"));
    if (!QFile::copy(DealerServer::operatorKeyPath(), key)
        || !QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
    Settings settings(&store, nullptr);
    settings.setApiHost(QStringLiteral("127.0.0.1"));
    settings.setApiPort(server.port());
    settings.setUpdateHost(server.updateHost());
    settings.setCaCertificatesFile(server.caFile());
    Account account;
    account.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    account.setLogin(QStringLiteral("oper1"));
    account.setKeyPath(key);
    account.setVerificationType(Account::Key);
    AccountManager(&store).save(account);
    store.sync();
    return store.status() == QSettings::NoError;
}

// Stores the interface language the program starts with; empty for none.
bool storeLanguage(const QString &language)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
    if (language.isEmpty())
        store.remove(QStringLiteral("language"));
    else
        store.setValue(QStringLiteral("language"), language);
    store.sync();
    return store.status() == QSettings::NoError;
}

// Runs one child until it reports its window on screen.
Sample run(const QString &program, const QStringList &arguments, const QString &display)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    Sample sample;
    while (!child.canReadLine() && child.waitForReadyRead(ChildTimeout)) { }
    const QList<QByteArray> words = child.readLine().trimmed().split(' ');
    sample.milliseconds = clock.nsecsElapsed() / 1e6;
    sample.ok = words.value(0) == "exposed";
    sample.kilobytes = words.value(1).toDouble();
    sample.processorMilliseconds = words.value(2).toDouble();
    if (!child.waitForFinished(ChildTimeout)) {
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
    }
    return sample;
}

// One start-up run and one memory run of a program.
void measure(const QString &program, const QString &memoryArgument, const QString &display,
    QVector<double> &starts, QVector<double> &memories)
{
    const Sample start = run(program, {}, display);
    const Sample memory = run(program, { memoryArgument }, display);
    if (start.ok)
        starts.append(start.milliseconds);
    if (memory.ok)
        memories.append(memory.kilobytes);
}

void report(const char *what, const char *unit, const QVector<double> &program,
    const QVector<double> &baseline, double limit)
{
    const double ratio = median(baseline) > 0 ? median(program) / median(baseline) : 0;
    std::printf(
        "%-10s program %9.1f %s  baseline %9.1f %s  ratio %.2f (limit %.1f)  [%d runs each]\n",
        what, median(program), unit, median(baseline), unit, ratio, limit, int(program.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::max(10, application.arguments().value(1).toInt());
    QTemporaryDir home;
    DealerServer server;
    VirtualDisplay display;
    if (!server.start() || !prepareHome(home, server) || !display.start()) {
        std::fprintf(stderr, "program_bench: could not start the dealer server or Xvfb\n");
        return 1;
    }
    QVector<double> programStart, baselineStart, programMemory, baselineMemory;
    QVector<double> englishStart, russianStart, englishProcessor, russianProcessor;
    for (int round = 0; round < rounds; ++round) {
        // Each round swaps which kind runs first.
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0)
                measure(QStringLiteral(PROGRAM_PROBE), QStringLiteral("--main-window"),
                    display.display, programStart, programMemory);
            else
                measure(QStringLiteral(MINIMAL_PROGRAM), QStringLiteral("--maximized"),
                    display.display, baselineStart, baselineMemory);
        }
        // The program's start-up in English and in Russian, back to back, the
        // order swapped each round.
        for (int turn = 0; turn < 2; ++turn) {
            const bool russian = (round + turn) % 2 == 0;
            if (!storeLanguage(russian ? QStringLiteral("ru") : QStringLiteral("en")))
                continue;
            const Sample start = run(QStringLiteral(PROGRAM_PROBE), {}, display.display);
            if (start.ok) {
                (russian ? russianStart : englishStart).append(start.milliseconds);
                (russian ? russianProcessor : englishProcessor)
                    .append(start.processorMilliseconds);
            }
        }
        storeLanguage(QString());
    }
    report("start-up", "ms", programStart, baselineStart, 3);
    report("VmRSS", "kB", programMemory, baselineMemory, 2);
    report("ru / en", "ms", russianStart, englishStart, 1.1);
    report("ru / en", "ms cpu", russianProcessor, englishProcessor, 1.1);
    return programStart.size() == rounds && programMemory.size() == rounds
            && russianStart.size() == rounds && englishStart.size() == rounds
        ? 0
        : 1;
}
