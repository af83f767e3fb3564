#pragma once

// One program run of the log alone (logwriter.cpp), in a process of its own.

#include <QProcess>
#include <QStringList>

#include <functional>

class LogWriterRun
{
public:
    // A command that runs the writer, such as a shell that limits it; none by default.
    QStringList launcher;
    QString workingFolder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What happens while the writer waits at its line "P:".
    std::function<void()> atPause;

    // True when the writer ended by itself with exit code 0.
    bool run(const QStringList &lines)
    {
        start(lines);
        if (lines.contains(QStringLiteral("P:"))) {
            waitForPause();
            if (atPause)
                atPause();
            resume();
        }
        return finish();
    }

    // The steps of run(), for several writers at once.
    void start(const QStringList &lines)
    {
        writer.setProcessEnvironment(environment);
        writer.setWorkingDirectory(workingFolder);
        writer.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command = launcher + QStringList { QStringLiteral(LOG_WRITER) } + lines;
        writer.start(command.first(), command.mid(1));
        output.clear();
    }
    void waitForPause()
    {
        while (!output.contains(pauseMark) && writer.waitForReadyRead(60000))
            output += writer.readAll();
    }
    // The line goes out at once, not when the writer is next waited for.
    void resume()
    {
        writer.write("\n");
        writer.waitForBytesWritten(60000);
    }
    bool finish()
    {
        const bool finished = writer.waitForFinished(60000)
            && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
        output += writer.readAll();
        output.replace(pauseMark, QByteArray());
        return finished;
    }

    // Standard output and standard error of the last run, merged.
    QByteArray output;

    static constexpr char pauseMark[] = "paused\n";

private:
    QProcess writer;
};
