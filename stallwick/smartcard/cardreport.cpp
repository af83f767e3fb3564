#include "stallwick/smartcard/cardreport.h"

#include "stallwick/smartcard/scard.h"

#include "platform/esdk2/modacos.h"
#include "platform/esdk2/winscard.h"

using ESDK2::ModACOS;
using ESDK2::WinsCard;

namespace {

class Report
{
public:
    void add(const char *name, const QString &value)
    {
        text += QStringLiteral("%1:\t%2\n").arg(QLatin1String(name), value);
    }
    void addHex(const char *name, const QByteArray &bytes)
    {
        add(name, QString::fromLatin1(bytes.toHex(' ').toUpper()));
    }

    QString text;
};

void addConnection(Report &report, PCSCCard_ACOS &card)
{
    WinsCard::ESCardStatus state = WinsCard::SCARD_UNKNOWN;
    WinsCard::EProtocol protocol = WinsCard::SCARD_PROTOCOL_UNDEFINED;
    card.Status(state, protocol);
    report.add("Status", WinsCard::cardStatusName(state));
    report.add("Protocol", WinsCard::protocolName(protocol));
    report.add("Share mode", WinsCard::shareModeName(card.ConnectionShareMode()));
    report.add("Preferred protocols",
        WinsCard::protocolNames(card.ConnectionPreferredProtocols()).join(QLatin1Char(' ')));
    report.add("Disconnect disposition",
        WinsCard::dispositionName(card.ConnectionDisconnectDisposition()));
}

void addCard(Report &report, SCard &scard)
{
    report.addHex("Serial number", scard.serial());
    report.add("Version", scard.cardVersionName());
    report.add("Stage", ModACOS::stageName(scard.card.GetStage()));
    report.add("Speed", QStringLiteral("not available in this kit"));
    report.add("Memory",
        QStringLiteral("%1 bytes, %2 free").arg(scard.memoryTotal()).arg(scard.memoryFree()));
    uint options = 0, security = 0, files = 0;
    scard.card.ReadPersonalizationOptions(options, security, files);
    report.add("Option register", ModACOS::personOptionNames(options).join(QLatin1Char(' ')));
    report.add(
        "Security option register", ModACOS::secureOptionNames(security).join(QLatin1Char(' ')));
    report.add("Files", QString::number(files));
}

QString definitionText(const ESDK2::FileInfo &file)
{
    const QString id = QString::number(file.FID, 16).toUpper();
    const QString access
        = QStringLiteral("read %1, write %2")
              .arg(ModACOS::accessConditionNames(file.readSA).join(QLatin1Char('+')),
                  ModACOS::accessConditionNames(file.writeSA).join(QLatin1Char('+')));
    if (file.recordLength == 0)
        return QStringLiteral("%1, binary file of %2 bytes, %3")
            .arg(id)
            .arg(file.binaryFileSize)
            .arg(access);
    return QStringLiteral("%1, record file of %2 x %3 bytes, %4")
        .arg(id)
        .arg(file.recordCount)
        .arg(file.recordLength)
        .arg(access);
}

} // namespace

QString cardReportOf(SCard &scard, const QString &readerName)
{
    Report report;
    report.add("Reader", readerName);
    report.add("PC/SC context", QString::number(scard.info.PCSCContext()));
    const bool inserted = scard.info.IsCardInserted(readerName);
    report.add("Card inserted", inserted ? QStringLiteral("yes") : QStringLiteral("no"));
    if (!inserted)
        return report.text;
    report.addHex("ATR", scard.info.GetCardATR(readerName));
    scard.setCurrentReader(readerName);
    if (!scard.Connect()) {
        report.add("Connection", QStringLiteral("the card cannot be read"));
        return report.text;
    }
    addConnection(report, scard.card);
    addCard(report, scard);
    for (const ESDK2::FileInfo &file : scard.filesInfo())
        report.add(qPrintable(QStringLiteral("File %1").arg(file.index)), definitionText(file));
    scard.Disconnect();
    return report.text;
}
