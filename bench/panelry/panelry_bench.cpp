// Timings of the widget toolkit, each next to a plain Qt baseline measured in
// the same run: a paginator page change, and a message dialog opened with
// info() and closed again next to a plain QDialog with a label and a button.
//
//   QT_QPA_PLATFORM=offscreen build/bin/panelry_bench

#include "panelry/newdialogwidget.h"
#include "panelry/paginatorwidget.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Baseline for a page change: only the paginator's "(from-to / count)"
// text written into a shown label.
void BM_PlainLabelPageChange(benchmark::State &state)
{
    QLabel label;
    label.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const int page = i++ % 100;
        label.setText(
            QStringLiteral("(%1-%2 / %3)").arg(page * 25 + 1).arg(page * 25 + 25).arg(2500));
    }
}

void BM_PaginatorPageChange(benchmark::State &state)
{
    PaginatorWidget paginator(9, { 25, 50 });
    paginator.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        paginator.setCurrentPerPage(25);
        paginator.setCount(2500);
        paginator.setCurrentPage(i++ % 100);
    }
}

// Presses the first visible dialog's default way out once its window is
// exposed, that is once the user could have seen it. Both dialogs are then
// painted exactly once: pressing earlier would measure a QDialog that hides
// inside the click against a frame that is still painted before exec()
// closes it.
template<class Dialog, class Close> void closeWhenShown(Close close)
{
    QTimer::singleShot(0, qApp, [close] {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *dialog = qobject_cast<Dialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (dialog->windowHandle() && dialog->windowHandle()->isExposed())
                close(dialog);
            else
                closeWhenShown<Dialog>(close);
            return;
        }
    });
}

void BM_PlainDialogOpenClose(benchmark::State &state)
{
    for (auto _ : state) {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("The point was saved.")));
        auto *button = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumWidth(650);
        closeWhenShown<QDialog>([](QDialog *shown) { shown->findChild<QPushButton *>()->click(); });
        benchmark::DoNotOptimize(dialog.exec());
    }
}

void BM_InfoOpenClose(benchmark::State &state)
{
    for (auto _ : state) {
        closeWhenShown<NewDialogWidget>([](NewDialogWidget *shown) {
            shown->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        benchmark::DoNotOptimize(NewDialogWidget::info(
            QStringLiteral("Saved"), QStringLiteral("The point was saved."), false));
    }
}

// Prints the usual table and keeps the mean times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char *what, const std::string &measured, const std::string &baseline)
    {
        if (!m_times.count(measured) || !m_times.count(baseline) || m_times[baseline] <= 0)
            return;
        std::printf("%s: %.1f times the baseline\n", what, m_times[measured] / m_times[baseline]);
    }

private:
    std::map<std::string, double> m_times;
};

// The offscreen platform warns at every show of a window with size limits;
// writing those lines would dominate the dialog timings.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

BENCHMARK(BM_PlainLabelPageChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginatorPageChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDialogOpenClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfoOpenClose)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio(
        "Paginator page change", "BM_PaginatorPageChange", "BM_PlainLabelPageChange");
    reporter.printRatio("info() open and close", "BM_InfoOpenClose", "BM_PlainDialogOpenClose");
    benchmark::Shutdown();
    return 0;
}
