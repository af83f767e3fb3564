#pragma once

#include <log4cxx/logger.h>

#include <QString>

// The program's log: the logger "Client" at level INFO, writing to a file that
// rolls over at 10 MiB and keeps three backups (".1" to ".3"), all of them
// owner-only (0600) and never written through a symbolic link. A line that
// cannot be written is dropped; the program goes on. Lines are UTF-8 whatever
// the locale. Nothing else is logged: log4cxx configuration files are not read.
namespace ProgramLog {

// Appends to filePath, creating its folder owner-only when it is missing; the
// file the logger wrote to before, if any, is closed.
log4cxx::LoggerPtr open(const QString &filePath);

void write(const log4cxx::LoggerPtr &logger, const QString &text, bool isDebug);

} // namespace ProgramLog
