#include "tools/acos3sim/cardhearing.h"

CardHearing::CardHearing(const QString &reader, QObject *parent) : QObject(parent), m_reader(reader)
{ }

void CardHearing::listenTo(QObject *program)
{
    if (m_program)
        disconnect(m_program, nullptr, this, nullptr);
    m_program = program;
    m_heard = Nothing;
    if (!program)
        return;
    connect(program, SIGNAL(cardInserted(QString, QVariant)), this,
        SLOT(onCardInserted(QString, QVariant)));
    connect(program, SIGNAL(cardRemoved(QString)), this, SLOT(onCardRemoved(QString)));
    connect(program, &QObject::destroyed, this, [this] {
        m_program = nullptr;
        m_heard = Nothing;
    });
}

bool CardHearing::isListening() const
{
    return m_program;
}

CardHearing::Heard CardHearing::heard() const
{
    return m_heard;
}

void CardHearing::onCardInserted(const QString &reader, const QVariant &)
{
    if (reader == m_reader)
        m_heard = Inserted;
}

void CardHearing::onCardRemoved(const QString &reader)
{
    if (reader == m_reader)
        m_heard = Removed;
}
