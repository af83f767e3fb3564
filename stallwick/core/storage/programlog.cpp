#include "stallwick/core/storage/programlog.h"

#include "stallwick/core/storage/programlogappender.h"

#include <log4cxx/helpers/pool.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/spi/loggerrepository.h>

namespace {

// The TTCC layout with ISO 8601 dates. Its nested diagnostic context is left
// out: the program sets none, and log4cxx would write "null" for it.
const char layoutPattern[] = "%d{ISO8601} [%t] %-5p %c - %m%n";
constexpr int backupCount = 3;
constexpr qint64 maximumFileSize = 10485760;

} // namespace

namespace ProgramLog {

log4cxx::LoggerPtr open(const QString &filePath)
{
    // A repository marked configured never looks for log4cxx.properties,
    // log4cxx.xml or LOG4CXX_CONFIGURATION, so only this appender writes.
    log4cxx::LogManager::getLoggerRepository()->setConfigured(true);

    auto appender = std::make_shared<ProgramLogAppender>(filePath, maximumFileSize, backupCount);
    appender->setLayout(std::make_shared<log4cxx::PatternLayout>(layoutPattern));
    log4cxx::helpers::Pool pool;
    appender->activateOptions(pool);

    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Client");
    logger->removeAllAppenders();
    logger->addAppender(appender);
    logger->setLevel(log4cxx::Level::getInfo());
    return logger;
}

// log4cxx keeps its texts in UTF-8 and would take a plain std::string as text
// of the locale's character set, which under the C locale is ASCII: the text
// goes in as UTF-8 as it stands, so that the log is UTF-8 whatever the locale.
void write(const log4cxx::LoggerPtr &logger, const QString &text, bool isDebug)
{
    static_assert(LOG4CXX_LOGCHAR_IS_UTF8, "log4cxx keeps its texts in UTF-8");
    const log4cxx::LevelPtr level
        = isDebug ? log4cxx::Level::getDebug() : log4cxx::Level::getInfo();
    if (logger->isEnabledFor(level))
        logger->forcedLogLS(level, text.toStdString(), LOG4CXX_LOCATION);
}

} // namespace ProgramLog
