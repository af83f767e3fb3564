/*
 * Implements Reply's constructors and accessors. The default is a failure with no text and a known
 * outcome. No constructor sets the outcome flag, so only setOutcomeUnknown marks it.
 */
#include "client/reply.h"

Reply::Reply() = default;

Reply::Reply(bool isOk) : m_isOk(isOk) { }

Reply::Reply(bool isOk, const QString &textError) : m_isOk(isOk), m_textError(textError) { }

Reply::~Reply() = default;

bool Reply::isOk() const
{
    return m_isOk;
}

void Reply::setIsOk(bool isOk)
{
    m_isOk = isOk;
}

QString Reply::textError() const
{
    return m_textError;
}

void Reply::setTextError(const QString &textError)
{
    m_textError = textError;
}

bool Reply::isOutcomeUnknown() const
{
    return m_outcomeUnknown;
}

void Reply::setOutcomeUnknown(bool outcomeUnknown)
{
    m_outcomeUnknown = outcomeUnknown;
}
