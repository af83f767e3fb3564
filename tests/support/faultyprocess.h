#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

// A helper program in a process of its own with the file faults of the preloaded library of
// tools/faultyio (its header comment names them) in one folder and below. The test that uses it
// defines FAULTYIO_LIBRARY as the library's path where the library is built.
class FaultyProcess
{
public:
    static bool canRun()
    {
#ifdef FAULTYIO_LIBRARY
        return QFileInfo::exists(QStringLiteral(FAULTYIO_LIBRARY));
#else
        return false;
#endif
    }

    // Starts program with arguments, faults ("FAULTYIO_FAIL_FSYNC=1" and the like) in root, and
    // input on its standard input.
    void start(const QString &program, const QStringList &arguments, const QString &root,
        const QStringList &faults, const QByteArray &input = QByteArray())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef FAULTYIO_LIBRARY
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTYIO_LIBRARY));
#endif
        // Under AddressSanitizer the preloaded library comes before the sanitizer's runtime.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS"))
                + QStringLiteral(":verify_asan_link_order=0"));
        environment.insert(QStringLiteral("FAULTYIO_ROOT"), root);
        for (const QString &fault : faults) {
            environment.insert(
                fault.section(QLatin1Char('='), 0, 0), fault.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForStarted(60000);
        process.write(input);
        // Written out now, not when the test next waits for the process.
        while (process.bytesToWrite() > 0 && process.waitForBytesWritten(60000)) { }
        process.closeWriteChannel();
    }

    // Whether the program stopped where its faults told it to (FAULTYIO_STOP_AT), within a
    // minute.
    bool waitUntilStopped()
    {
        for (int wait = 0; wait < 6000 && process.state() != QProcess::NotRunning; ++wait) {
            if (isStopped())
                return true;
            ::usleep(10000);
        }
        return false;
    }

    void resume() { ::kill(pid_t(process.processId()), SIGCONT); }

    // The program's standard output once it ended by itself; empty when it was killed or did
    // not end within a minute.
    QByteArray finish()
    {
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return QByteArray();
        return process.readAllStandardOutput();
    }

private:
    bool isStopped() const
    {
        QFile status(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = status.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
    }

    QProcess process;
};
