#include "tools/acos3sim/pcscrig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <PCSC/winscard.h>
#include <vector>

namespace {

const char vpcdDriver[] = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
const char daemonSocket[] = "/run/pcscd/pcscd.comm";
const char readerTitle[] = "Stallwick Test Reader";
const int waitMs = 8000;

QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(
        name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
}

bool portFree(quint16 port)
{
    QTcpServer server;
    return server.listen(QHostAddress::Any, port);
}

// vpcd listens on the port given and the next one (its second slot).
quint16 freePortPair()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = server.serverPort();
        server.close();
        if (port < 0xFFFF && portFree(port) && portFree(port + 1))
            return port;
    }
    return 0;
}

enum ReaderState { Unknown = -1, Empty, CardAnswered, CardMute };

// The state of one reader as pcscd sees it. A card that pcscd has not
// powered, or whose answer to reset it has not read, is mute: no program
// can use it yet.
ReaderState readerState(const QString &reader)
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return Unknown;
    const QByteArray name = reader.toUtf8();
    SCARD_READERSTATE state {};
    state.szReader = name.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const LONG result = SCardGetStatusChange(context, 0, &state, 1);
    SCardReleaseContext(context);
    if ((result != SCARD_S_SUCCESS && result != SCARD_E_TIMEOUT)
        || (state.dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_IGNORE)))
        return Unknown;
    if (!(state.dwEventState & SCARD_STATE_PRESENT))
        return Empty;
    const bool mute = (state.dwEventState & SCARD_STATE_MUTE) || state.cbAtr == 0;
    return mute ? CardMute : CardAnswered;
}

// The daemon and the card go when the program that started them goes, even
// when it is killed: setpriv (util-linux) gives them a parent-death signal.
void startBound(QProcess &process, const QString &program, const QStringList &arguments)
{
    const QString setpriv = findProgram(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    process.start(setpriv,
        QStringList { QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), program } + arguments);
}

// With events, the thread's event loop runs meanwhile.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, bool events = false)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        if (events)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(events ? 10 : 50);
    }
    return true;
}

} // namespace

PcscRig::PcscRig() : m_hearing(readerName()) { }

PcscRig::~PcscRig()
{
    stop();
}

QString PcscRig::cardProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/acos3sim");
}

QString PcscRig::readerName() const
{
    return QStringLiteral("%1 00 00").arg(QLatin1String(readerTitle));
}

QString PcscRig::readerConfiguration(quint16 port) const
{
    return QStringLiteral("FRIENDLYNAME \"%1\"\nDEVICENAME /dev/null:%2\nLIBPATH %3\n"
                          "CHANNELID %2\n")
        .arg(QLatin1String(readerTitle))
        .arg(port)
        .arg(QLatin1String(vpcdDriver));
}

QString PcscRig::start()
{
    const QString daemon = findProgram(QStringLiteral("pcscd"));
    if (daemon.isEmpty())
        return QStringLiteral("pcscd is not installed");
    if (!QFile::exists(QLatin1String(vpcdDriver)))
        return QStringLiteral("the vpcd reader driver is not installed");
    if (!QFile::exists(cardProgram()))
        return QStringLiteral("the card program %1 is missing").arg(cardProgram());
    QLocalSocket probe;
    probe.connectToServer(QLatin1String(daemonSocket));
    if (probe.waitForConnected(500))
        return QStringLiteral("another pcscd already serves %1").arg(QLatin1String(daemonSocket));
    m_port = freePortPair();
    m_directory = std::make_unique<QTemporaryDir>();
    if (!m_port || !m_directory->isValid())
        return QStringLiteral("no free loopback port or temporary folder");
    const QString configuration = m_directory->filePath(QStringLiteral("readers"));
    QDir().mkpath(configuration);
    QFile file(configuration + QStringLiteral("/vpcd"));
    if (!file.open(QIODevice::WriteOnly) || file.write(readerConfiguration(m_port).toUtf8()) < 0)
        return QStringLiteral("cannot write the reader configuration");
    file.close();
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemonProgram = daemon;
    m_daemonArguments
        = QStringList { QStringLiteral("--foreground"), QStringLiteral("--config"), configuration };
    return launchDaemon();
}

QString PcscRig::launchDaemon()
{
    startBound(m_daemon, m_daemonProgram, m_daemonArguments);
    if (!m_daemon.waitForStarted(waitMs) || !waitForReader(waitMs)) {
        const QString output = QString::fromLocal8Bit(m_daemon.readAll()).simplified();
        stop();
        return QStringLiteral("pcscd cannot run here: %1")
            .arg(output.isEmpty() ? QStringLiteral("no reader appeared") : output);
    }
    return QString();
}

QString PcscRig::startAgain()
{
    if (m_daemonProgram.isEmpty())
        return start();
    return launchDaemon();
}

// Gives up at once when pcscd has ended.
bool PcscRig::waitForReader(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (readerState(readerName()) != Unknown)
            return true;
        if (m_daemon.waitForFinished(50))
            return false;
    }
    return false;
}

bool PcscRig::waitForCard(bool present, int timeoutMs)
{
    const ReaderState state = present ? CardAnswered : Empty;
    const CardHearing::Heard heard = present ? CardHearing::Inserted : CardHearing::Removed;
    const bool following = m_hearing.isListening();
    return waitUntil(
        [&] {
            return readerState(readerName()) == state
                && (!m_hearing.isListening() || m_hearing.heard() == heard);
        },
        timeoutMs, following);
}

bool PcscRig::cardInserted() const
{
    return readerState(readerName()) == CardAnswered;
}

qint64 PcscRig::cardProcessId() const
{
    return m_card.processId();
}

void PcscRig::follow(QObject *program)
{
    m_hearing.listenTo(program);
}

QString PcscRig::insertCard(const QStringList &options)
{
    pullCard();
    m_card.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startBound(m_card, cardProgram(),
        QStringList { QStringLiteral("--port"), QString::number(m_port) } + options);
    if (!m_card.waitForStarted(waitMs))
        return QStringLiteral("the card program does not start");
    if (!waitForCard(true, waitMs)) {
        stopProcess(m_card);
        return m_hearing.isListening() && cardInserted()
            ? QStringLiteral("the program under test does not hear of the card")
            : QStringLiteral("pcscd does not see the card");
    }
    return QString();
}

// A card process that died by itself is waited for as well: the next card
// must not meet the driver before it has let the dead one go.
void PcscRig::pullCard()
{
    stopProcess(m_card);
    if (m_daemon.state() == QProcess::Running)
        waitForCard(false, waitMs);
}

void PcscRig::stop()
{
    stopProcess(m_card);
    stopProcess(m_daemon);
}

// Stopped by its own process id: terminate, then kill if it lingers.
void PcscRig::stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
