#pragma once

#include "fakebackend.h"

#include "platform/esdk2/winscard.h"

namespace ESDK2 {

// Spoils the answer to the next command: what the reader hands over instead
// (less than a status word, as for a card that gave no answer, or a status
// word of its choosing), what the call returns, and whether the card is
// pulled at that moment.
class SpoilingBackend : public FakeBackend
{
public:
    using FakeBackend::FakeBackend;

    void spoilNext(const QByteArray &answer, quint32 result, const QString &pulledFrom)
    {
        m_spoiling = true;
        m_answer = answer;
        m_result = result;
        m_pulledFrom = pulledFrom;
    }

    quint32 transmit(Handle handle, const QByteArray &command, QByteArray &response) override
    {
        if (!m_spoiling)
            return FakeBackend::transmit(handle, command, response);
        m_spoiling = false;
        if (!m_pulledFrom.isEmpty())
            removeCard(m_pulledFrom);
        response = m_answer;
        return m_result;
    }

private:
    bool m_spoiling = false;
    QByteArray m_answer;
    quint32 m_result = WinsCard::SCARD_S_SUCCESS;
    QString m_pulledFrom;
};

} // namespace ESDK2
