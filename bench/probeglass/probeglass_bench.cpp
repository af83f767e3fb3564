// The signal log of the inspector under a burst of signals: 10,000 signals of
// a real object, half of them log(QString), into a shown SignalsView, painted;
// next to appendPlainText of the same time-stamped lines in an equal
// QPlainTextEdit, painted. The last benchmark alternates both and prints the
// medians and their ratio. Times are the thread's CPU time (offscreen, all the
// painting happens in it), so that a busy machine does not blur them.
//
//   QT_QPA_PLATFORM=offscreen build/bin/probeglass_bench

#include "probeglass/signalsview.h"
#include "bench/figures.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTest>
#include <QTime>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

constexpr int signalCount = 10000;
constexpr int rounds = 5;
const QSize viewSize(900, 400);

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void log(QString text);
    void changed(int value);
};

QString textOf(int i)
{
    return QStringLiteral("Generated key id: %1, saved to /tmp/keys/operator_%1").arg(i);
}

// Shown at its size and painted once, so that only the burst is measured.
void showAndSettle(QWidget *widget)
{
    widget->resize(viewSize);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        qFatal("the window was never exposed");
    QCoreApplication::processEvents();
}

double cpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double signalsViewBurst()
{
    Emitter emitter;
    QList<QMetaMethod> signalList;
    const QMetaObject &meta = Emitter::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        signalList.append(meta.method(i));
    SignalsView view(signalList, &emitter);
    showAndSettle(&view);

    const double start = cpuMilliseconds();
    for (int i = 0; i < signalCount; ++i) {
        if (i % 2 == 0)
            emit emitter.log(textOf(i));
        else
            emit emitter.changed(i);
    }
    view.repaint();
    return cpuMilliseconds() - start;
}

// The baseline: the same lines, made the same way, in a plain text edit in
// a plain widget of the same size.
double plainTextEditBurst()
{
    QWidget view;
    auto *edit = new QPlainTextEdit;
    edit->setReadOnly(true);
    (new QVBoxLayout(&view))->addWidget(edit);
    showAndSettle(&view);

    const double start = cpuMilliseconds();
    for (int i = 0; i < signalCount; ++i) {
        const QString text = i % 2 == 0 ? textOf(i) : QStringLiteral("SIGNAL: changed");
        edit->appendPlainText(QStringLiteral("%1: %2").arg(
            QTime::currentTime().toString(QStringLiteral("mm:ss:zzz")), text));
    }
    view.repaint();
    return cpuMilliseconds() - start;
}

void BM_SignalsView(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(signalsViewBurst() / 1000);
}

void BM_PlainTextEditBaseline(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(plainTextEditBurst() / 1000);
}

// Both bursts in turn, so that neither gains from the machine's moods.
void BM_InterleavedRatio(benchmark::State &state)
{
    std::vector<double> signalsView;
    std::vector<double> plain;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            signalsView.push_back(signalsViewBurst());
            plain.push_back(plainTextEditBurst());
        }
    }
    state.counters["signalsview_ms"] = median(signalsView);
    state.counters["plaintextedit_ms"] = median(plain);
    state.counters["ratio"] = median(signalsView) / median(plain);
}

} // namespace

BENCHMARK(BM_SignalsView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainTextEditBaseline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "probeglass_bench.moc"
