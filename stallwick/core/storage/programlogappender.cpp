#include "stallwick/core/storage/programlogappender.h"

#include <log4cxx/layout.h>
#include <log4cxx/private/appenderskeleton_priv.h>

#include <QDebug>

ProgramLogAppender::ProgramLogAppender(const QString &filePath, qint64 maximumSize, int backupCount)
    : filePath(filePath), file(filePath, maximumSize, backupCount)
{ }

void ProgramLogAppender::activateOptions(log4cxx::helpers::Pool &)
{
    if (!file.open())
        reportFailure();
}

// Under the appender's lock, which log4cxx holds while it hands over a line:
// a line of another thread is written whole before the file is closed, and
// once closed the appender stays closed, so that no later line opens the file
// again.
void ProgramLogAppender::close()
{
    const std::lock_guard<std::recursive_mutex> lock(m_priv->mutex);
    if (m_priv->closed)
        return;
    m_priv->closed = true;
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
