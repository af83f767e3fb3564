#include "tools/acos3sim/virtualcard.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>

namespace {

const quint8 powerOff = 0x00;
const quint8 powerOn = 0x01;
const quint8 resetCard = 0x02;
const quint8 answerToReset = 0x04;

} // namespace

VirtualCard::VirtualCard(Acos3Card &card, const Settings &settings)
    : m_card(card), m_settings(settings)
{ }

bool VirtualCard::loadState(QString &error)
{
    if (m_settings.stateFile.isEmpty())
        return true;
    QFile file(m_settings.stateFile);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly) || !m_card.loadState(file.readAll())) {
        error = QStringLiteral("cannot read the card state in %1").arg(m_settings.stateFile);
        return false;
    }
    m_savedState = m_card.saveState();
    return true;
}

// The state holds the card's codes: the file is the owner's alone.
void VirtualCard::saveState()
{
    if (m_settings.stateFile.isEmpty())
        return;
    const QByteArray state = m_card.saveState();
    if (state == m_savedState)
        return;
    QSaveFile file(m_settings.stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(state);
    if (file.commit())
        m_savedState = state;
}

void VirtualCard::serve(VpcdLink &link)
{
    QByteArray message;
    while (link.receive(message)) {
        const bool going = message.size() == 1 ? handleControl(quint8(message[0]), link)
                                               : handleCommand(message, link);
        if (!going)
            return;
    }
}

bool VirtualCard::handleControl(quint8 request, VpcdLink &link)
{
    switch (request) {
    case powerOff:
    case powerOn:
    case resetCard:
        m_card.reset();
        return true;
    case answerToReset:
        return link.send(m_card.atr());
    default:
        return true;
    }
}

bool VirtualCard::handleCommand(const QByteArray &command, VpcdLink &link)
{
    if (m_settings.dieAfter > 0 && m_answered >= m_settings.dieAfter)
        return false;
    if (m_settings.delayMs > 0)
        QThread::msleep(ulong(m_settings.delayMs));
    if (m_answered + 1 == m_settings.emptyAnswerAt) {
        ++m_answered;
        return link.send(QByteArray());
    }
    const QByteArray answer = m_card.transmit(command);
    saveState();
    ++m_answered;
    return link.send(answer);
}
