// A program run of the log alone, for the log tests: opens the program's log in
// the data folder of $HOME and writes one line per argument, "I:text" at INFO,
// "D:text" at DEBUG, "X:N" a line of N characters at INFO. At "P:" it says
// "paused" and waits for a line on standard input.

#include "stallwick/core/startup.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/programlog.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    Startup::prepareProcess();
    QCoreApplication application(argc, argv);
    const log4cxx::LoggerPtr logger = ProgramLog::open(DataFolder().logFilePath());
    const QStringList lines = QCoreApplication::arguments().mid(1);
    for (const QString &line : lines) {
        const QString text = line.mid(2);
        if (line.startsWith(QLatin1String("P:"))) {
            std::fputs("paused\n", stdout);
            std::fflush(stdout);
            char answer[8];
            if (!std::fgets(answer, sizeof answer, stdin))
                return 1;
        } else if (line.startsWith(QLatin1String("X:"))) {
            ProgramLog::write(logger, QString(text.toInt(), QLatin1Char('x')), false);
        } else {
            ProgramLog::write(logger, text, line.startsWith(QLatin1String("D:")));
        }
    }
    return 0;
}
