// A settings change as the program makes it (Settings::setLanguage,
// AccountManager::save: locked, drafted, checked, written whole) next to a
// bare QSettings sync of the same change on a copy of the same file, in the
// same run: on a small file (language, proxy, servers, two remembered
// sign-ins) and on one with 1,000 remembered sign-ins. Every iteration changes
// the file (the value alternates), so that each one writes. The program's
// store reads the file again only when it is next read: the language change
// pays for that, since it first reads whether the file holds the language
// already; a sign-in remembered pays for it only where the sign-ins are read
// after it (signInRead). The files lie in a folder beside the program, on the
// disk the build is on.
//
//   build/bin/settings_bench --benchmark_report_aggregates_only=true

#include "bench/interleaved.h"
#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

QTemporaryDir *benchFolder = nullptr;

Account keyOperator(int index, const QString &keyPath)
{
    Account account;
    account.setNumber(QString::number(1000000000 + index));
    account.setLogin(QStringLiteral("oper%1").arg(index));
    account.setKeyPath(keyPath);
    account.setVerificationType(Account::Key);
    return account;
}

QString keyPathOf(int index, int turn)
{
    return QStringLiteral("/home/dealer/Documents/Stallwick/keys/agent_oper%1%2.private.key")
        .arg(index)
        .arg(turn % 2 ? QStringLiteral("_renewed") : QString());
}

// The settings a dealer's program holds, with the given count of remembered
// sign-ins, written by a plain QSettings.
void fillSettings(QSettings &settings, int accounts)
{
    settings.setValue(QStringLiteral("language"), QStringLiteral("en"));
    settings.setValue(QStringLiteral("proxy/useProxy"), true);
    settings.setValue(QStringLiteral("proxy/host"), QStringLiteral("proxy.example.test"));
    settings.setValue(QStringLiteral("proxy/port"), 3128);
    settings.setValue(QStringLiteral("proxy/user"), QStringLiteral("dealer"));
    settings.setValue(QStringLiteral("proxy/pwd"), QStringLiteral("c29tZSBwcm90ZWN0ZWQgYnl0ZXM="));
    settings.setValue(QStringLiteral("server/apiHost"), QStringLiteral("agent.korvane.net"));
    settings.setValue(QStringLiteral("server/apiPort"), 443);
    settings.beginWriteArray(QStringLiteral("users"));
    for (int i = 0; i < accounts; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("number"), QString::number(1000000000 + i));
        settings.setValue(QStringLiteral("truelogin"), QStringLiteral("oper%1").arg(i));
        settings.setValue(QStringLiteral("keyPath"), keyPathOf(i, 0));
        settings.setValue(QStringLiteral("verificationType"), QStringLiteral("key"));
    }
    settings.endArray();
    settings.setValue(QStringLiteral("users/active"), 0);
    settings.sync();
}

// A folder of its own for one benchmark, with the program's settings file in
// it (HOME and XDG_CONFIG_HOME point there) and a copy for the bare side.
struct Files
{
    explicit Files(int accounts) : folder(benchFolder->filePath(QStringLiteral("run-XXXXXX")))
    {
        qputenv("HOME", QFile::encodeName(folder.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
        // QSettings takes the configuration folder of its first use: the
        // program's files are named here for the store made below.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            folder.path() + QStringLiteral("/config"));
        store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
            ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
        QSettings bareFile(barePath(), QSettings::IniFormat);
        fillSettings(bareFile, accounts);
        QDir().mkpath(QFileInfo(store->fileName()).absolutePath());
        QFile::remove(store->fileName());
        if (!QFile::copy(barePath(), store->fileName()))
            qFatal("The settings file could not be copied");
        store->sync();
        bare = std::make_unique<QSettings>(barePath(), QSettings::IniFormat);
    }

    QString barePath() const { return folder.path() + QStringLiteral("/bare/settings.conf"); }

    QTemporaryDir folder;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<QSettings> bare;
};

const char *const Languages[] = { "ru", "de" };

void languageByProgram(benchmark::State &state)
{
    Files files(int(state.range(0)));
    Settings settings(files.store.get(), nullptr);
    int turn = 0;
    for (auto _ : state) {
        if (!settings.setLanguage(QLatin1String(Languages[++turn % 2])))
            state.SkipWithError("the language was not saved");
    }
}

void languageBare(benchmark::State &state)
{
    Files files(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        files.bare->setValue(QStringLiteral("language"), QLatin1String(Languages[++turn % 2]));
        files.bare->sync();
        if (files.bare->status() != QSettings::NoError)
            state.SkipWithError("the language was not saved");
    }
}

// The second sign-in remembered again, with another key path each time, as
// after a renewal of the operator's key.
void signInByProgram(benchmark::State &state)
{
    Files files(int(state.range(0)));
    AccountManager accounts(files.store.get());
    int turn = 0;
    for (auto _ : state) {
        if (!accounts.save(keyOperator(1, keyPathOf(1, ++turn))))
            state.SkipWithError("the sign-in was not remembered");
    }
}

// As the program remembers it: the array keeps the count of the highest index
// selected, the last entry's.
bool rememberBare(QSettings &bare, int turn, int accounts)
{
    const Account account = keyOperator(1, keyPathOf(1, turn));
    bare.beginWriteArray(QStringLiteral("users"));
    bare.setArrayIndex(1);
    bare.setValue(QStringLiteral("number"), account.number());
    bare.setValue(QStringLiteral("truelogin"), account.login());
    bare.setValue(QStringLiteral("keyPath"), account.keyPath());
    bare.setValue(QStringLiteral("verificationType"), QStringLiteral("key"));
    bare.setArrayIndex(accounts - 1);
    bare.endArray();
    bare.setValue(QStringLiteral("users/active"), 1);
    bare.sync();
    return bare.status() == QSettings::NoError;
}

void signInBare(benchmark::State &state)
{
    Files files(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        if (!rememberBare(*files.bare, ++turn, int(state.range(0))))
            state.SkipWithError("the sign-in was not remembered");
    }
}

// The same, each followed by a read of the sign-ins, as the sign-in window
// reads them: the program's store reads the file that the change wrote, the
// bare one holds what it wrote itself.
void signInReadByProgram(benchmark::State &state)
{
    Files files(int(state.range(0)));
    AccountManager accounts(files.store.get());
    int turn = 0;
    for (auto _ : state) {
        if (!accounts.save(keyOperator(1, keyPathOf(1, ++turn)))
            || accounts.accounts().size() != state.range(0))
            state.SkipWithError("the sign-in was not remembered");
    }
}

void signInReadBare(benchmark::State &state)
{
    Files files(int(state.range(0)));
    const AccountManager accounts(files.bare.get());
    int turn = 0;
    for (auto _ : state) {
        if (!rememberBare(*files.bare, ++turn, int(state.range(0)))
            || accounts.accounts().size() != state.range(0))
            state.SkipWithError("the sign-in was not remembered");
    }
}

// Both file sizes, in wall-clock time (a sync waits for the disk), repeated so
// that each ratio compares medians.
void sizesAndRepetitions(benchmark::internal::Benchmark *run)
{
    run->Arg(2)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
}

// Keeps the median wall-clock and processor times of each benchmark for the
// ratios: the syncs wait for the disk, which processor time leaves out.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && median)
                times[run.run_name.function_name + "/" + run.run_name.args]
                    = { run.GetAdjustedRealTime(), run.GetAdjustedCPUTime() };
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const std::string &measured, const std::string &baseline)
    {
        const auto program = times.find(measured);
        const auto bare = times.find(baseline);
        if (program == times.end() || bare == times.end() || bare->second.first <= 0
            || bare->second.second <= 0)
            return;
        std::printf("%-22s %7.3f ms (processor %7.3f), bare %7.3f ms (%7.3f): "
                    "%.2f times the bare sync, processor %.2f\n",
            measured.c_str(), program->second.first, program->second.second, bare->second.first,
            bare->second.second, program->second.first / bare->second.first,
            program->second.second / bare->second.second);
    }

    std::map<std::string, std::pair<double, double>> times;
};

} // namespace

BENCHMARK(languageByProgram)->Name("language/program")->Apply(sizesAndRepetitions);
BENCHMARK(languageBare)->Name("language/bare")->Apply(sizesAndRepetitions);
BENCHMARK(signInByProgram)->Name("signIn/program")->Apply(sizesAndRepetitions);
BENCHMARK(signInBare)->Name("signIn/bare")->Apply(sizesAndRepetitions);
BENCHMARK(signInReadByProgram)->Name("signInRead/program")->Apply(sizesAndRepetitions);
BENCHMARK(signInReadBare)->Name("signInRead/bare")->Apply(sizesAndRepetitions);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../settings_bench-XXXXXX"));
    if (!folder.isValid())
        return 1;
    benchFolder = &folder;
    benchmark::AddCustomContext("accounts", "the argument: remembered sign-ins in the file");
    if (!initializeInterleaved(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char *size : { "2", "1000" }) {
        reporter.printRatio(
            std::string("language/program/") + size, std::string("language/bare/") + size);
        reporter.printRatio(
            std::string("signIn/program/") + size, std::string("signIn/bare/") + size);
        reporter.printRatio(
            std::string("signInRead/program/") + size, std::string("signInRead/bare/") + size);
    }
    return 0;
}
