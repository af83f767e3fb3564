// The smart-card page over pcscd and the vpcd virtual card, in one run:
//
// - a whole personalising write clicked through the page, and a read, each
//   next to the card layer alone (KorvanePosSCard) and to scriptor sending
//   the very commands the page sent, with a reset where the page reconnects
//   (the baseline, "scriptor");
// - what the write's read back of the five records takes of the page's write;
// - the commands and the other calls to pcscd of each sequence;
// - the longest the event loop waits during a write when the card takes
//   20 ms per command.
//
// Rounds interleave the three ways so that a drifting machine load touches
// them alike; the medians are reported. scriptor's start-up is taken out by
// timing its script once and several times over. Its first pass goes with
// it: right after another program had the card, pcscd and the card answer
// slower for a while. So the page's and the card layer's times are also
// reported apart by what ran just before them: scriptor, or the program
// itself. The script holds the card codes: it is a temporary file of the
// owner's alone.

#include "countingbackend.h"
#include "bench/figures.h"
#include "tools/acos3sim/pcscrig.h"

#include "panelry/comboboxvariantfieldview.h"
#include "panelry/lineeditinputfieldview.h"
#include "stallwick/smartcard/korvaneposscard.h"
#include "stallwick/smartcard/newsmartcardwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

const QString pin = QStringLiteral("24681357");
const int rounds = 18;
const int scriptRepeats = 20;

QString profileSource()
{
    return QStringLiteral(STALLWICK_SOURCE_DIR "/tools/acos3sim/test-card-profile.conf");
}

// The times of one way, also apart by what ran just before it.
struct Times
{
    void add(double seconds, bool afterScriptor)
    {
        all.push_back(seconds);
        (afterScriptor ? afterScriptorRan : afterProgramRan).push_back(seconds);
    }

    std::vector<double> all, afterScriptorRan, afterProgramRan;
};

double secondsOf(const std::function<bool()> &run, bool &ok)
{
    QElapsedTimer clock;
    clock.start();
    ok = run() && ok;
    return clock.nsecsElapsed() / 1e9;
}

class Bench
{
public:
    QString setUp();
    void measure();
    void measureStall();
    void report() const;
    PcscRig rig;

private:
    enum class Way { Page, CardLayer, Scriptor };

    void fillForWrite();
    bool clickedWrite(std::vector<double> *readBackSeconds = nullptr);
    double readBackSecondsSince(int first) const;
    bool clickedRead();
    bool layerWrite();
    bool layerRead();
    bool waitForCard();
    void timeWrite(Way way);
    void timeRead(Way way);
    bool record(const std::function<bool()> &sequence, QList<QByteArray> &commands, int &calls);
    double scriptorSeconds(const QList<QByteArray> &commands, int repeats, bool &ok);
    double scriptorFloor(const QList<QByteArray> &commands, bool &ok);

    QTemporaryDir m_home;
    std::shared_ptr<CountingBackend> m_backend;
    std::unique_ptr<NewSmartCardWindow> m_page;
    std::unique_ptr<KorvanePosSCard> m_card;
    QString m_pinList;
    QList<QByteArray> m_writeCommands, m_readCommands;
    int m_writeCalls = 0, m_readCalls = 0;
    Times m_windowWrite, m_layerWrite, m_windowRead, m_layerRead;
    std::vector<double> m_scriptorWrite, m_scriptorRead;
    // Whether the way about to run follows a scriptor run.
    bool m_afterScriptor = false;
    std::vector<double> m_readBack;
    double m_longestStallMs = 0;
    int m_stallWriteMs = 0;
    bool m_ok = true;
};

QString Bench::setUp()
{
    // Where the page looks for it: beside the settings file.
    const QString profile = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"))
        + QStringLiteral("/Fenwary/cardprofile.conf");
    QDir().mkpath(QFileInfo(profile).absolutePath());
    if (!QFile::copy(profileSource(), profile)
        || !QFile::setPermissions(profile, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("cannot copy the card profile");
    QString error = rig.start();
    if (error.isEmpty())
        error = rig.insertCard({ QStringLiteral("--profile"), profileSource() });
    if (!error.isEmpty())
        return error;
    m_backend = std::make_shared<CountingBackend>();
    m_backend->markReconnects = true;
    ESDK2::CardBackend::install(m_backend);
    m_page = std::make_unique<NewSmartCardWindow>();
    rig.follow(m_page->findChild<KorvanePosSCard *>());
    m_card = std::make_unique<KorvanePosSCard>();
    m_card->setProfilePath(profile);
    m_pinList = m_home.filePath(QStringLiteral("layer/StallwickPINS.txt"));
    fillForWrite();
    if (!waitForCard())
        return QStringLiteral("the page does not see the card");
    if (!record([this] { return clickedWrite(); }, m_writeCommands, m_writeCalls))
        return QStringLiteral("the write through the page failed");
    m_page->setReadMode();
    if (!record([this] { return clickedRead(); }, m_readCommands, m_readCalls))
        return QStringLiteral("the read through the page failed");
    return QString();
}

bool Bench::waitForCard()
{
    auto *field = m_page->findChild<ComboBoxVariantFieldView *>();
    return QTest::qWaitFor([&] { return field->currentText() == rig.readerName(); }, 10000);
}

void Bench::fillForWrite()
{
    m_page->setWriteMode(1042, QStringLiteral("operator.north"), QStringLiteral("Pa55-word"),
        QByteArrayLiteral("K3y-material"));
    m_page->findChild<LineEditInputFieldView *>()->setValue(pin);
}

// The page's own button, as the operator clicks it.
bool Bench::clickedWrite(std::vector<double> *readBackSeconds)
{
    const int before = m_backend->commands.size();
    m_page->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    if (readBackSeconds)
        readBackSeconds->push_back(readBackSecondsSince(before));
    return m_page->findChild<QTextEdit *>()->toPlainText().endsWith(
               QStringLiteral("complite\n==========================="))
        && !m_page->isBusy();
}

// The read back runs from its first command, the one after the last record
// written, to the disconnect. The card's part of a write runs ahead of its
// lines: its commands are what is timed.
double Bench::readBackSecondsSince(int first) const
{
    int lastWrite = -1;
    for (int i = first; i < m_backend->commands.size(); ++i)
        if (m_backend->commands[i].startsWith(QByteArray::fromHex("80D2")))
            lastWrite = i;
    if (lastWrite < 0 || lastWrite + 1 >= m_backend->sentNs.size())
        return 0;
    return (m_backend->disconnectedNs - m_backend->sentNs[lastWrite + 1]) / 1e9;
}

bool Bench::clickedRead()
{
    m_page->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    return m_page->findChild<QTextEdit *>()->toPlainText().contains(
        QStringLiteral("Login:\toperator.north"));
}

bool Bench::layerWrite()
{
    CardUserData data;
    data.pointId = QStringLiteral("1042");
    data.login = QStringLiteral("operator.north");
    data.password = QStringLiteral("Pa55-word");
    data.key = QStringLiteral("K3y-material");
    data.pin = pin;
    return m_card->writeUserData(rig.readerName(), data, m_pinList);
}

bool Bench::layerRead()
{
    CardUserData data;
    return m_card->readUserData(rig.readerName(), pin, data);
}

bool Bench::record(const std::function<bool()> &sequence, QList<QByteArray> &commands, int &calls)
{
    m_backend->clearCommands();
    const int before = m_backend->otherCalls;
    const bool ok = sequence();
    commands = m_backend->commands;
    calls = m_backend->otherCalls - before;
    return ok;
}

// An empty entry is a reconnect of the page, which resets the card.
double Bench::scriptorSeconds(const QList<QByteArray> &commands, int repeats, bool &ok)
{
    QTemporaryFile script;
    if (!script.open()
        || !script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        ok = false;
        return 0;
    }
    for (int i = 0; i < repeats; ++i) {
        script.write("reset\n");
        for (const QByteArray &command : commands)
            script.write(command.isEmpty() ? QByteArray("reset\n") : command.toHex(' ') + '\n');
    }
    script.close();
    QProcess scriptor;
    QElapsedTimer clock;
    clock.start();
    scriptor.start(
        QStringLiteral("scriptor"), { QStringLiteral("-r"), rig.readerName(), script.fileName() });
    if (!scriptor.waitForFinished(120000) || scriptor.exitCode() != 0)
        ok = false;
    return clock.nsecsElapsed() / 1e9;
}

double Bench::scriptorFloor(const QList<QByteArray> &commands, bool &ok)
{
    const double once = scriptorSeconds(commands, 1, ok);
    const double many = scriptorSeconds(commands, scriptRepeats, ok);
    return (many - once) / (scriptRepeats - 1);
}

// Each round runs the three ways in another of their six orders, so that
// each follows each of the others (and so scriptor leaving the card, or the
// page's own work) as often as any.
void Bench::measure()
{
    const int orders[6][3]
        = { { 0, 1, 2 }, { 1, 2, 0 }, { 2, 0, 1 }, { 0, 2, 1 }, { 2, 1, 0 }, { 1, 0, 2 } };
    for (int round = 0; round < rounds && m_ok; ++round) {
        for (int way : orders[round % 6])
            timeWrite(Way(way));
        for (int way : orders[round % 6])
            timeRead(Way(way));
    }
}

void Bench::timeWrite(Way way)
{
    switch (way) {
    case Way::Page:
        fillForWrite();
        m_windowWrite.add(
            secondsOf([this] { return clickedWrite(&m_readBack); }, m_ok), m_afterScriptor);
        break;
    case Way::CardLayer:
        m_layerWrite.add(secondsOf([this] { return layerWrite(); }, m_ok), m_afterScriptor);
        break;
    case Way::Scriptor:
        m_scriptorWrite.push_back(scriptorFloor(m_writeCommands, m_ok));
        break;
    }
    m_afterScriptor = way == Way::Scriptor;
}

void Bench::timeRead(Way way)
{
    switch (way) {
    case Way::Page:
        m_page->setReadMode();
        m_windowRead.add(secondsOf([this] { return clickedRead(); }, m_ok), m_afterScriptor);
        break;
    case Way::CardLayer:
        m_layerRead.add(secondsOf([this] { return layerRead(); }, m_ok), m_afterScriptor);
        break;
    case Way::Scriptor:
        m_scriptorRead.push_back(scriptorFloor(m_readCommands, m_ok));
        break;
    }
    m_afterScriptor = way == Way::Scriptor;
}

// A timer that should fire every millisecond notes the longest gap while the
// page writes onto a slow card.
void Bench::measureStall()
{
    if (!m_ok
        || !rig.insertCard({ QStringLiteral("--profile"), profileSource(),
                               QStringLiteral("--delay"), QStringLiteral("20") })
                .isEmpty()
        || !waitForCard()) {
        m_ok = false;
        return;
    }
    fillForWrite();
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        m_longestStallMs = std::max(m_longestStallMs, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    QElapsedTimer whole;
    whole.start();
    gap.start();
    ticker.start();
    m_ok = clickedWrite() && m_ok;
    m_stallWriteMs = int(whole.elapsed());
}

void Bench::report() const
{
    const auto line = [](const char *what, double window, double layer, double floor) {
        std::cout << what << ": page " << window * 1e3 << " ms, card layer " << layer * 1e3
                  << " ms, scriptor " << floor * 1e3 << " ms; page/scriptor " << window / floor
                  << " (target 1.5), card layer/scriptor " << layer / floor << " (target 1.2)\n";
    };
    const auto count = [](const QList<QByteArray> &commands) {
        return std::count_if(commands.begin(), commands.end(),
            [](const QByteArray &command) { return !command.isEmpty(); });
    };
    std::cout << "write: " << count(m_writeCommands) << " commands, "
              << m_writeCommands.count(QByteArray()) << " reconnect, " << m_writeCalls
              << " other calls to pcscd\n";
    std::cout << "read: " << count(m_readCommands) << " commands, " << m_readCalls
              << " other calls to pcscd\n";
    std::cout << "medians of " << rounds << " interleaved rounds\n";
    const auto lines = [&line](const char *what, const Times &window, const Times &layer,
                           const std::vector<double> &floor) {
        line(what, median(window.all), median(layer.all), median(floor));
        std::cout << "  ";
        line("right after scriptor", median(window.afterScriptorRan),
            median(layer.afterScriptorRan), median(floor));
        std::cout << "  ";
        line("right after the program", median(window.afterProgramRan),
            median(layer.afterProgramRan), median(floor));
    };
    lines("write", m_windowWrite, m_layerWrite, m_scriptorWrite);
    std::cout << "the write's read back of the five records: " << median(m_readBack) * 1e3
              << " ms of the page's write\n";
    lines("read", m_windowRead, m_layerRead, m_scriptorRead);
    std::cout << "longest event-loop stall during a write with --delay 20: " << m_longestStallMs
              << " ms (the write took " << m_stallWriteMs << " ms)\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QDir().mkpath(home.filePath(QStringLiteral("home")));
    QApplication application(argc, argv);
    Bench bench;
    const QString error = bench.setUp();
    if (!error.isEmpty()) {
        std::cerr << "bench_cardwindow: " << qPrintable(error) << "\n";
        return 1;
    }
    bench.measure();
    bench.measureStall();
    bench.report();
    return 0;
}
