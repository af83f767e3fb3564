#pragma once

#include "stallwick/core/storage/rollinglogfile.h"

#include <log4cxx/appenderskeleton.h>

// Writes the program's log lines, in the layout set, to a rolling log file.
// A line that cannot be written (a full disk, a quota, an I/O error, a link in
// place of the file) is dropped and the program goes on; the first such line
// is reported once on standard error.
class ProgramLogAppender : public log4cxx::AppenderSkeleton
{
public:
    ProgramLogAppender(const QString &filePath, qint64 maximumSize, int backupCount);

    // Opens the file, so that it exists from the start.
    void activateOptions(log4cxx::helpers::Pool &pool) override;
    // Closes the file for good: later lines are dropped.
    void close() override;
    bool requiresLayout() const override;

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &pool) override;

private:
    void reportFailure();

    const QString filePath;
    RollingLogFile file;
    bool failureReported = false;
};
