#pragma once

// A run of the settings writer (settingswriter.cpp) in a process of its own,
// driven a command at a time, so that a test orders the steps of several runs
// on one settings file. The process goes with the object, by its process id.

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>

class SettingsWriterRun
{
public:
    // A command that runs the writer, such as one that changes its view of
    // the file systems; none by default.
    QStringList launcher;

    // Started with the environment of the test and extra, which can preload
    // the file fault library; true once the writer has read the store.
    bool start(const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(extra);
        writer.setProcessEnvironment(environment);
        const QStringList command = launcher + QStringList { QStringLiteral(SETTINGS_WRITER) };
        writer.start(command.first(), command.mid(1));
        return writer.waitForStarted(60000) && answer() == "started";
    }

    // The command sent; its answer is read with answer().
    void send(const QByteArray &command)
    {
        writer.write(command + '\n');
        writer.waitForBytesWritten(60000);
    }

    // The writer's next line; empty when it ended or stopped first.
    QByteArray answer(int waitMs = 60000)
    {
        while (!writer.canReadLine() && writer.state() == QProcess::Running
            && writer.waitForReadyRead(waitMs)) { }
        return writer.canReadLine() ? writer.readLine().trimmed() : QByteArray();
    }

    QByteArray ask(const QByteArray &command)
    {
        send(command);
        return answer();
    }

    // Whether the writer has stopped itself (the file fault library's
    // FAULTYIO_STOP_AFTER); continue() lets it go on.
    bool isStopped() const
    {
        QFile status(QStringLiteral("/proc/%1/stat").arg(writer.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = status.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
    }
    void continueRun() const { ::kill(pid_t(writer.processId()), SIGCONT); }

    // True when the writer ended by itself at the end of its input.
    bool finish()
    {
        writer.closeWriteChannel();
        return writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit
            && writer.exitCode() == 0;
    }
    // True when the writer was killed (the file fault library's FAULTYIO_KILL_AT).
    bool wasKilled()
    {
        writer.waitForFinished(60000);
        return writer.state() == QProcess::NotRunning && writer.exitStatus() == QProcess::CrashExit;
    }

    ~SettingsWriterRun()
    {
        if (writer.state() == QProcess::NotRunning)
            return;
        continueRun();
        writer.kill();
        writer.waitForFinished(60000);
    }

private:
    QProcess writer;
};
