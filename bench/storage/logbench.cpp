// The program's log (ProgramLogAppender over RollingLogFile) against log4cxx's
// RollingFileAppender with the same layout, maximum size and backups, each
// writing the lines of the client one by one into a folder of its own, through
// a logger of its own. Repetitions run interleaved; the ratio of the medians,
// program / log4cxx, is printed at the end, on the clock and in processor time.
//
//   log_bench [GOOGLE BENCHMARK OPTIONS]

#include "stallwick/core/storage/programlog.h"
#include "stallwick/core/storage/programlogappender.h"

#include "bench/interleaved.h"

#include <benchmark/benchmark.h>

#include <log4cxx/helpers/pool.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/rolling/rollingfileappender.h>

#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const char programName[] = "log/program";
const char baselineName[] = "log/log4cxx_rolling";

// The program's layout and limits (programlog.cpp).
const char layoutPattern[] = "%d{ISO8601} [%t] %-5p %c - %m%n";
constexpr qint64 maximumFileSize = 10485760;
constexpr int backupCount = 3;

// A line as the client writes many of them.
const QString clientLine = QStringLiteral(
    "Request: GET /api/v2/Points?page=12&perPage=50&search=%D0%9A%D0%B8%D0%BE%D1%81%D0%BA");

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

log4cxx::LoggerPtr loggerWith(const char *name, const log4cxx::AppenderPtr &appender)
{
    appender->setLayout(std::make_shared<log4cxx::PatternLayout>(layoutPattern));
    log4cxx::helpers::Pool pool;
    appender->activateOptions(pool);
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(name);
    logger->setAdditivity(false);
    logger->removeAllAppenders();
    logger->addAppender(appender);
    logger->setLevel(log4cxx::Level::getInfo());
    return logger;
}

log4cxx::LoggerPtr programLogger()
{
    static const log4cxx::LoggerPtr logger = loggerWith("bench.program",
        std::make_shared<ProgramLogAppender>(
            folder().filePath(QStringLiteral("program/log.txt")), maximumFileSize, backupCount));
    return logger;
}

log4cxx::LoggerPtr baselineLogger()
{
    static const log4cxx::LoggerPtr logger = [] {
        auto appender = std::make_shared<log4cxx::rolling::RollingFileAppender>();
        appender->setFile(folder().filePath(QStringLiteral("log4cxx/log.txt")).toStdString());
        appender->setAppend(true);
        appender->setMaxBackupIndex(backupCount);
        appender->setMaximumFileSize(maximumFileSize);
        return loggerWith("bench.log4cxx", appender);
    }();
    return logger;
}

void writeLines(benchmark::State &state, const log4cxx::LoggerPtr &logger)
{
    if (!folder().isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state)
        ProgramLog::write(logger, clientLine, false);
    state.SetItemsProcessed(state.iterations());
}

void programLog(benchmark::State &state)
{
    writeLines(state, programLogger());
}

void log4cxxRolling(benchmark::State &state)
{
    writeLines(state, baselineLogger());
}

// Prints the usual table and keeps the median times of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate
                && run.aggregate_name == "median") {
                clock[run.run_name.function_name] = run.GetAdjustedRealTime();
                processor[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> clock;
    std::map<std::string, double> processor;
};

void printRatio(const char *what, std::map<std::string, double> &times)
{
    if (times[baselineName] > 0)
        std::printf("%s: program / log4cxx = %.2f (%.0f ns / %.0f ns a line)\n", what,
            times[programName] / times[baselineName], times[programName], times[baselineName]);
}

} // namespace

BENCHMARK(programLog)->Name(programName)->Repetitions(15);
BENCHMARK(log4cxxRolling)->Name(baselineName)->Repetitions(15);

int main(int argc, char **argv)
{
    if (!initializeInterleaved(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio("on the clock", reporter.clock);
    printRatio("in processor time", reporter.processor);
    return 0;
}
