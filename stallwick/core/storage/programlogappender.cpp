#include "stallwick/core/storage/programlogappender.h"

#include <log4cxx/layout.h>

#include <QDebug>

ProgramLogAppender::ProgramLogAppender(const QString &filePath, qint64 maximumSize, int backupCount)
    : filePath(filePath), file(filePath, maximumSize, backupCount)
{ }

void ProgramLogAppender::activateOptions(log4cxx::helpers::Pool &)
{
    if (!file.open())
        reportFailure();
}

void ProgramLogAppender::close()
{
    file.close();
}

bool ProgramLogAppender::requiresLayout() const
{
    return true;
}

void ProgramLogAppender::append(
    const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &pool)
{
    log4cxx::LogString line;
    getLayout()->format(line, event, pool);
    if (!file.append(QByteArray::fromStdString(line)))
        reportFailure();
}

void ProgramLogAppender::reportFailure()
{
    if (failureReported)
        return;
    failureReported = true;
    qWarning().noquote() << QStringLiteral(
        "The log file %1 cannot be written (%2); its lines are dropped.")
                                .arg(filePath, file.errorString());
}
