#pragma once

#include "tools/acos3sim/cardhearing.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A private pcscd with one vpcd reader on a free loopback port, and the
// virtual card process that plays the card in it. Tests and benchmarks use
// it; everything it starts it stops again by process id.
class PcscRig
{
public:
    PcscRig();
    ~PcscRig();
    PcscRig(const PcscRig &) = delete;
    PcscRig &operator=(const PcscRig &) = delete;

    // Starts pcscd; returns why it cannot run here, or an empty text.
    QString start();
    // Starts pcscd again after stop(), with the same reader.
    QString startAgain();
    void stop();
    QString readerName() const;

    // Starts a card process with these extra options and waits until pcscd
    // has powered the card and read its answer to reset; returns an error
    // text, or an empty text.
    QString insertCard(const QStringList &options = QStringList());
    // Stops the card process and waits until pcscd sees the reader empty.
    void pullCard();
    bool cardInserted() const;
    // The card process, for a test that has to pull the card from another
    // thread while its own is held; 0 when no card runs.
    qint64 cardProcessId() const;
    // A program under test hears of cards only when its monitoring has looked,
    // on this thread's event loop. While it is followed (its card session or
    // card layer, followed before it first looks), insertCard and pullCard
    // let the event loop run until the program has heard of the change too.
    // Null follows nobody.
    void follow(QObject *program);

    static QString cardProgram();

private:
    QString readerConfiguration(quint16 port) const;
    QString launchDaemon();
    bool waitForReader(int timeoutMs);
    bool waitForCard(bool present, int timeoutMs);
    static void stopProcess(QProcess &process);

    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_daemonProgram;
    QStringList m_daemonArguments;
    QProcess m_daemon;
    QProcess m_card;
    quint16 m_port = 0;
    CardHearing m_hearing;
};
