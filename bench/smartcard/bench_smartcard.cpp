// The card session's commands over pcscd and the vpcd virtual card, against
// the floor of the same commands sent by scriptor in the same run.
//
// bench_smartcard counts the commands of a connect and of writing and reading
// five 32-byte records, times the whole sequence through SCard, and times
// scriptor sending exactly the commands SCard sent. scriptor's own start-up is
// taken out by running the commands once and several times over. The last
// line gives the time per command of SCard over the scriptor floor.

#include "countingbackend.h"
#include "stallwick/smartcard/scard.h"
#include "tools/acos3sim/pcscrig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

using ESDK2::ModACOS;

namespace {

const QString pin = QStringLiteral("24681357");
const int recordCount = 5;
const int scriptorRepeats = 21;

struct Rig
{
    PcscRig pcsc;
    std::shared_ptr<CountingBackend> backend;
    std::unique_ptr<SCard> scard;
    QList<QByteArray> sequence;
    int connectCommands = 0;
    int otherCalls = 0;
    QString error;
};

Rig &rig()
{
    static Rig instance;
    return instance;
}

// Personalises the card for five PIN-protected record files.
bool prepareCard(SCard &scard)
{
    scard.setCurrentReader(rig().pcsc.readerName());
    const QString issuerCode = QStringLiteral("ACOSTEST");
    if (!scard.Connect() || !scard.submitIC(issuerCode)
        || !scard.personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, 0, recordCount))
        return false;
    scard.Disconnect();
    if (!scard.Connect() || !scard.submitIC(issuerCode) || !scard.clearFileDefinitions())
        return false;
    scard.card.WriteSecurityFile(ModACOS::ACOS_SFN_PIN, scard.card.MakeBinaryCode(pin));
    for (quint8 i = 0; i < recordCount; ++i) {
        SCard::FileInfo info;
        info.index = i;
        info.FID = 0xF000 + i;
        info.recordLength = 32;
        info.recordCount = 1;
        info.readSA = ModACOS::ACOS_AC_PIN;
        info.writeSA = ModACOS::ACOS_AC_PIN;
        if (scard.writeFileDefinition(info) != 0)
            return false;
    }
    scard.Disconnect();
    return true;
}

// One sequence: connect, the PIN, five records written and read back.
bool runSequence(SCard &scard, int &connectCommands)
{
    CountingBackend &backend = *rig().backend;
    const int before = backend.commands.size();
    if (!scard.Connect())
        return false;
    connectCommands = backend.commands.size() - before;
    // The program's write sequence holds the card for its whole length.
    scard.card.BeginTransaction();
    bool ok = scard.submitPIN(pin);
    for (int i = 0; i < recordCount && ok; ++i)
        ok = scard.writeRecord(i, 0, QByteArray(32, char('a' + i))) == 0;
    for (int i = 0; i < recordCount && ok; ++i)
        ok = scard.readRecord(i, 0, 32).size() == 32;
    scard.card.EndTransaction();
    scard.Disconnect();
    return ok;
}

QString setUp()
{
    Rig &r = rig();
    QString error = r.pcsc.start();
    if (error.isEmpty())
        error = r.pcsc.insertCard();
    if (!error.isEmpty())
        return error;
    r.backend = std::make_shared<CountingBackend>();
    ESDK2::CardBackend::install(r.backend);
    r.scard = std::make_unique<SCard>();
    if (!prepareCard(*r.scard))
        return QStringLiteral("the card could not be prepared");
    const int before = r.backend->commands.size();
    const int callsBefore = r.backend->otherCalls;
    if (!runSequence(*r.scard, r.connectCommands))
        return QStringLiteral("the sequence failed");
    r.sequence = r.backend->commands.mid(before);
    r.otherCalls = r.backend->otherCalls - callsBefore;
    return QString();
}

void BM_SCardSequence(benchmark::State &state)
{
    Rig &r = rig();
    int connectCommands = 0;
    for (auto _ : state) {
        if (!runSequence(*r.scard, connectCommands)) {
            state.SkipWithError("the sequence failed");
            break;
        }
    }
    state.counters["commands"] = r.sequence.size();
    state.counters["connect_commands"] = r.connectCommands;
    state.counters["record_commands"] = r.sequence.size() - r.connectCommands;
}

// Seconds scriptor takes for the sequence's commands sent that many times.
double scriptorSeconds(int repeats, QString &error)
{
    QTemporaryFile script;
    if (!script.open()) {
        error = QStringLiteral("no temporary file");
        return 0;
    }
    for (int i = 0; i < repeats; ++i)
        for (const QByteArray &command : qAsConst(rig().sequence))
            script.write(command.toHex(' ') + "\n");
    script.close();
    QProcess scriptor;
    QElapsedTimer clock;
    clock.start();
    scriptor.start(QStringLiteral("scriptor"),
        { QStringLiteral("-r"), rig().pcsc.readerName(), script.fileName() });
    if (!scriptor.waitForFinished(60000) || scriptor.exitCode() != 0)
        error = QStringLiteral("scriptor failed");
    return clock.nsecsElapsed() / 1e9;
}

void BM_ScriptorFloor(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        const double once = scriptorSeconds(1, error);
        const double many = scriptorSeconds(scriptorRepeats, error);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.SetIterationTime((many - once) / (scriptorRepeats - 1));
    }
    state.counters["commands"] = rig().sequence.size();
}

// The load of a shared machine drifts: here each round times SCard and the
// scriptor floor side by side, and the median of the rounds' ratios is kept.
void BM_InterleavedRatio(benchmark::State &state)
{
    const int rounds = 7;
    for (auto _ : state) {
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            int connectCommands = 0;
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < scriptorRepeats - 1; ++i)
                runSequence(*rig().scard, connectCommands);
            const double scard = clock.nsecsElapsed() / 1e9;
            QString error;
            const double floor
                = scriptorSeconds(scriptorRepeats, error) - scriptorSeconds(1, error);
            if (!error.isEmpty() || floor <= 0) {
                state.SkipWithError("scriptor failed");
                return;
            }
            ratios.push_back(scard / floor);
        }
        std::sort(ratios.begin(), ratios.end());
        state.counters["median_ratio"] = ratios[rounds / 2];
        state.counters["lowest_ratio"] = ratios.front();
        state.counters["highest_ratio"] = ratios.back();
    }
}

BENCHMARK(BM_SCardSequence)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScriptorFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

// The console report, then the time per command of each run and their ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto commands = run.counters.find("commands");
            if (run.error_occurred || commands == run.counters.end() || run.iterations == 0)
                continue;
            perCommandUs[run.run_name.function_name]
                = run.real_accumulated_time / double(run.iterations) / commands->second.value * 1e6;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &entry : perCommandUs)
            std::cout << entry.first << ": " << entry.second << " us per command\n";
        const auto scard = perCommandUs.find("BM_SCardSequence");
        const auto floor = perCommandUs.find("BM_ScriptorFloor");
        if (scard != perCommandUs.end() && floor != perCommandUs.end())
            std::cout << "SCard / scriptor floor per command: " << scard->second / floor->second
                      << "\n";
    }

    std::map<std::string, double> perCommandUs;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString error = setUp();
    if (!error.isEmpty()) {
        std::cerr << "bench_smartcard: " << qPrintable(error) << "\n";
        rig().pcsc.stop();
        return 1;
    }
    std::cout << "commands of a connect: " << rig().connectCommands
              << ", of five records written and read: "
              << rig().sequence.size() - rig().connectCommands
              << ", other calls to pcscd in the sequence: " << rig().otherCalls << "\n";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    rig().scard.reset();
    rig().pcsc.stop();
    return 0;
}
