// Timings of the point list view and the main window, each next to a plain
// Qt baseline measured in the same run:
// - a page of 50 points with 16 users each shown until painted, in the view
//   (rows kept from the page before) and in a QTreeWidget with the same
//   texts;
// - the resident memory after 100 and after 1,000 pages, each a new list
//   as the session gets them;
// - the main window's overlay opened (window grabbed with the blur) and one
//   resize step under it, at 1920 x 1080, next to a plain grab of the window.
//
//   build/bin/ledgerpane_bench

#include "interleaved.h"
#include "ledgerpanetestdata.h"

#include "panelry/paginatorwidget.h"
#include "platform/ledgerpane/pointlistview.h"
#include "platform/ledgerpane/pointview.h"
#include "stallwick/core/session/newmainwindow.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int PagePoints = 50;
constexpr int PageUsers = 16;
const QSize ListSize(1280, 900);
const QSize ScreenSize(1920, 1080);

// Two pages with other texts, shown in turn.
struct Pages
{
    std::unique_ptr<IPointList> first = TestData::page(PagePoints, PageUsers, 1);
    std::unique_ptr<IPointList> second = TestData::page(PagePoints, PageUsers, 1001);

    IPointList *at(int i) const { return i % 2 ? second.get() : first.get(); }
};

void paintNow(QWidget *widget)
{
    QCoreApplication::processEvents();
    widget->repaint();
}

void fillTree(QTreeWidget *tree, IPointList *list)
{
    tree->clear();
    for (int i = 0; i < list->count(); ++i) {
        IPointItem *item = list->item(i);
        IStagePoint *point = item->point();
        auto *row = new QTreeWidgetItem(tree,
            { point->title()->value(), QString::number(point->id()->value()),
                QStringLiteral("Fen client"), point->address()->value().street,
                QStringLiteral("Set") });
        for (int j = 0; j < item->userCount(); ++j) {
            IStageUser *user = item->user(j);
            new QTreeWidgetItem(row,
                { user->login()->value(), user->name()->value(),
                    QStringLiteral("MD5 with passphrase"), QStringLiteral("Lock") });
        }
    }
    tree->expandAll();
}

void BM_TreeWidgetPage(benchmark::State &state)
{
    Pages pages;
    QTreeWidget tree;
    tree.setColumnCount(5);
    tree.resize(ListSize);
    tree.show();
    fillTree(&tree, pages.at(1));
    paintNow(&tree);
    int i = 0;
    for (auto _ : state) {
        fillTree(&tree, pages.at(i++));
        paintNow(&tree);
    }
}

void BM_PointListViewPage(benchmark::State &state)
{
    Pages pages;
    auto config = TestData::config();
    PointListView view(false);
    view.setConfig(config.get());
    view.resize(ListSize);
    view.show();
    // The first page builds the rows; the pages measured reuse them.
    view.setPointList(pages.at(1));
    paintNow(&view);
    int i = 0;
    for (auto _ : state) {
        view.setPointList(pages.at(i++));
        paintNow(&view);
    }
}

long residentKib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// Each page is a new list, and the list before is deleted once the view has
// the next one, as the session does.
void BM_ResidentMemoryOverPages(benchmark::State &state)
{
    auto config = TestData::config();
    PointListView view(false);
    view.setConfig(config.get());
    view.resize(ListSize);
    view.show();
    long after100 = 0;
    long after1000 = 0;
    for (auto _ : state) {
        std::unique_ptr<IPointList> shown;
        for (int i = 1; i <= 1000; ++i) {
            std::unique_ptr<IPointList> next = TestData::page(PagePoints, PageUsers, i * 100);
            view.setPointList(next.get());
            shown = std::move(next);
            QCoreApplication::processEvents();
            if (i == 100)
                after100 = residentKib();
        }
        after1000 = residentKib();
    }
    state.counters["rss_after_100_kib"] = double(after100);
    state.counters["rss_after_1000_kib"] = double(after1000);
    state.counters["growth_kib"] = double(after1000 - after100);
}

// The main window at full screen with a page of points and a form to show.
struct Screen
{
    std::unique_ptr<LedgerpaneConfigV2> config = TestData::config();
    std::unique_ptr<IPointList> list = TestData::page(PagePoints, PageUsers);
    PointListView *view = new PointListView(false);
    NewMainWindow window { view, new PaginatorWidget(9, { 25, 50 }) };
    StagePoint point;
    PointView form { &point, true, config.get(), false };

    Screen()
    {
        view->setConfig(config.get());
        view->setPointList(list.get());
        window.resize(ScreenSize);
        window.show();
        paintNow(&window);
    }

    QWidget *overlay() const
    {
        return window.findChild<QWidget *>(QStringLiteral("AnimatonSliderWidget"));
    }
};

void BM_PlainWindowGrab(benchmark::State &state)
{
    Screen screen;
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.window.grab());
}

void BM_OverlayOpen(benchmark::State &state)
{
    Screen screen;
    for (auto _ : state) {
        screen.window.setCentralWidget(&screen.form, false);
        state.PauseTiming();
        screen.window.setCentralWidget(nullptr, false);
        screen.overlay()->hide();
        state.ResumeTiming();
    }
}

void BM_OverlayResizeStep(benchmark::State &state)
{
    Screen screen;
    screen.window.setCentralWidget(&screen.form, false);
    int i = 0;
    for (auto _ : state) {
        screen.window.resize(ScreenSize - QSize(i++ % 2 ? 0 : 16, 0));
        QCoreApplication::processEvents();
    }
}

// Prints the usual table and keeps the mean times for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name.empty() || run.aggregate_name == "mean")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char *what, const std::string &measured, const std::string &baseline)
    {
        if (!m_times.count(measured) || !m_times.count(baseline) || m_times[baseline] <= 0)
            return;
        std::printf("%s: %.2f ms against %.2f ms, %.2f times the baseline\n", what,
            m_times[measured], m_times[baseline], m_times[measured] / m_times[baseline]);
    }

private:
    std::map<std::string, double> m_times;
};

// The offscreen platform warns at every show of a window with size limits.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

BENCHMARK(BM_TreeWidgetPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointListViewPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentMemoryOverPages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainWindowGrab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayResizeStep)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler(dropMessages);
    if (!initializeInterleaved(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Page of 50 points until painted", "BM_PointListViewPage",
        "BM_TreeWidgetPage");
    reporter.printRatio("Overlay opened", "BM_OverlayOpen", "BM_PlainWindowGrab");
    reporter.printRatio("Resize step under the overlay", "BM_OverlayResizeStep",
        "BM_PlainWindowGrab");
    benchmark::Shutdown();
    return 0;
}
