#include "stallwick/core/storage/programlog.h"

#include "stallwick/core/storage/ownerfiles.h"

#include <log4cxx/helpers/pool.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/spi/loggerrepository.h>

#include <QFileInfo>

namespace {

// The TTCC layout with ISO 8601 dates. Its nested diagnostic context is left
// out: the program sets none, and log4cxx would write "null" for it.
const char layoutPattern[] = "%d{ISO8601} [%t] %-5p %c - %m%n";
constexpr int backupCount = 3;
constexpr size_t maximumFileSize = 10485760;

// Makes the log file owner-only whenever it is opened, at the start and after
// each rollover, before a line is written to it; the backups are the same
// files renamed.
class OwnerOnlyRollingFileAppender : public log4cxx::rolling::RollingFileAppender
{
protected:
    log4cxx::helpers::WriterPtr createWriter(log4cxx::helpers::OutputStreamPtr &stream) override
    {
        restrictToOwner(QString::fromStdString(getFile()));
        return RollingFileAppender::createWriter(stream);
    }
};

// Backups that an earlier run left readable to others.
void restrictBackups(const QString &filePath)
{
    for (int index = 1; index <= backupCount; ++index) {
        const QString backup = filePath + QLatin1Char('.') + QString::number(index);
        if (QFileInfo::exists(backup))
            restrictToOwner(backup);
    }
}

} // namespace

namespace ProgramLog {

log4cxx::LoggerPtr open(const QString &filePath)
{
    // A repository marked configured never looks for log4cxx.properties,
    // log4cxx.xml or LOG4CXX_CONFIGURATION, so only this appender writes.
    log4cxx::LogManager::getLoggerRepository()->setConfigured(true);
    makeOwnerOnlyPath(QFileInfo(filePath).absolutePath());
    restrictBackups(filePath);

    auto layout = std::make_shared<log4cxx::PatternLayout>(layoutPattern);
    auto appender = std::make_shared<OwnerOnlyRollingFileAppender>();
    appender->setLayout(layout);
    appender->setFile(filePath.toStdString());
    appender->setAppend(true);
    appender->setMaxBackupIndex(backupCount);
    appender->setMaximumFileSize(maximumFileSize);
    log4cxx::helpers::Pool pool;
    appender->activateOptions(pool);

    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Client");
    logger->removeAllAppenders();
    logger->addAppender(appender);
    logger->setLevel(log4cxx::Level::getInfo());
    return logger;
}

void write(const log4cxx::LoggerPtr &logger, const QString &text, bool isDebug)
{
    if (isDebug)
        LOG4CXX_DEBUG(logger, text.toStdString());
    else
        LOG4CXX_INFO(logger, text.toStdString());
}

} // namespace ProgramLog
