#include "tools/acos3sim/virtualcard.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

// The issuer code of a card profile: the value of its "IC=" line.
bool issuerCodeOfProfile(const QString &path, QByteArray &code, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the profile %1").arg(path);
        return false;
    }
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("IC=")) {
            code = line.mid(3);
            return true;
        }
    }
    error = QStringLiteral("the profile %1 gives no IC").arg(path);
    return false;
}

struct Options
{
    QString host;
    quint16 port = 0;
    int connectTimeoutMs = 0;
    Acos3Card::Options card;
    VirtualCard::Settings settings;
};

bool parse(const QCoreApplication &application, Options &options, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("An ACOS3 card for pcscd's vpcd reader driver."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Driver address."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Driver port."),
        QStringLiteral("port"), QStringLiteral("35963"));
    const QCommandLineOption issuer(QStringLiteral("issuer-code"),
        QStringLiteral("Issuer code of a blank card (8 characters)."), QStringLiteral("code"),
        QStringLiteral("ACOSTEST"));
    const QCommandLineOption profile(QStringLiteral("profile"),
        QStringLiteral("Card profile whose IC is the issuer code of the blank card."),
        QStringLiteral("file"));
    const QCommandLineOption serial(QStringLiteral("serial"),
        QStringLiteral("Serial number, 16 hexadecimal digits."), QStringLiteral("hex"),
        QStringLiteral("4143533300000001"));
    const QCommandLineOption memory(QStringLiteral("memory"),
        QStringLiteral("Memory size in kilobytes."), QStringLiteral("kb"), QStringLiteral("32"));
    const QCommandLineOption dieAfter(QStringLiteral("die-after"),
        QStringLiteral("Die after answering this many commands."), QStringLiteral("n"),
        QStringLiteral("0"));
    const QCommandLineOption emptyAnswer(QStringLiteral("empty-answer-at"),
        QStringLiteral("Answer the nth command (from 1) with no bytes at all; the reader "
                       "driver then waits for the card until it is pulled."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption delay(QStringLiteral("delay"),
        QStringLiteral("Milliseconds to wait before each answer."), QStringLiteral("ms"),
        QStringLiteral("0"));
    const QCommandLineOption state(QStringLiteral("state"),
        QStringLiteral("File that keeps the card between runs."), QStringLiteral("file"));
    const QCommandLineOption recordAnswer(QStringLiteral("user-record-bytes"),
        QStringLiteral("Answer every read of a user file record with this many bytes, "
                       "whatever was asked for (a faulty card); 0: as asked."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption forgetWrites(QStringLiteral("forget-user-writes"),
        QStringLiteral("Acknowledge every write of a user file record without storing it "
                       "(a faulty card)."));
    const QCommandLineOption wait(QStringLiteral("connect-timeout"),
        QStringLiteral("Milliseconds to wait for the driver."), QStringLiteral("ms"),
        QStringLiteral("10000"));
    parser.addOptions({ host, port, issuer, profile, serial, memory, dieAfter, emptyAnswer, delay,
        state, recordAnswer, forgetWrites, wait });
    parser.process(application);

    bool portOk = false, memoryOk = false, dieOk = false, emptyOk = false, delayOk = false,
         waitOk = false, answerOk = false;
    options.host = parser.value(host);
    options.port = parser.value(port).toUShort(&portOk);
    options.card.issuerCode = parser.value(issuer).toLatin1();
    if (parser.isSet(profile)
        && !issuerCodeOfProfile(parser.value(profile), options.card.issuerCode, error))
        return false;
    options.card.serial = QByteArray::fromHex(parser.value(serial).toLatin1());
    options.card.memoryKb = parser.value(memory).toInt(&memoryOk);
    options.settings.dieAfter = parser.value(dieAfter).toInt(&dieOk);
    options.settings.emptyAnswerAt = parser.value(emptyAnswer).toInt(&emptyOk);
    options.settings.delayMs = parser.value(delay).toInt(&delayOk);
    options.settings.stateFile = parser.value(state);
    options.connectTimeoutMs = parser.value(wait).toInt(&waitOk);
    options.card.userRecordAnswerLength = parser.value(recordAnswer).toInt(&answerOk);
    options.card.forgetUserWrites = parser.isSet(forgetWrites);
    if (!portOk || !memoryOk || !dieOk || !emptyOk || !delayOk || !waitOk || !answerOk
        || options.card.memoryKb <= 0 || options.card.memoryKb > 255
        || options.settings.dieAfter < 0 || options.settings.emptyAnswerAt < 0
        || options.settings.delayMs < 0
        || options.card.userRecordAnswerLength < 0)
        error = QStringLiteral("a number option is out of range");
    else if (options.card.issuerCode.size() != 8)
        error = QStringLiteral("the issuer code must have 8 characters");
    else if (options.card.serial.size() != 8)
        error = QStringLiteral("the serial number must have 16 hexadecimal digits");
    return error.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("acos3sim"));
    QTextStream err(stderr);
    Options options;
    QString error;
    if (!parse(application, options, error)) {
        err << "acos3sim: " << error << "\n";
        return 2;
    }
    Acos3Card card(options.card);
    VirtualCard virtualCard(card, options.settings);
    if (!virtualCard.loadState(error)) {
        err << "acos3sim: " << error << "\n";
        return 1;
    }
    VpcdLink link;
    if (!link.connectTo(options.host, options.port, options.connectTimeoutMs, error)) {
        err << "acos3sim: cannot reach the reader driver on " << options.host << ":" << options.port
            << ": " << error << "\n";
        return 1;
    }
    virtualCard.serve(link);
    return 0;
}
