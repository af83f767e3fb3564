#ifndef CLIENT_REPLY_H
#define CLIENT_REPLY_H

#include "client/client_export.h"

#include <QMetaType>
#include <QString>

// The outcome of one client operation: a success flag and, on failure, the
// text to show the operator, and whether the failure leaves it unknown what
// the server did: no whole answer came to a request that had gone out, so the
// server may have carried it out. A failure with the server's own refusal, or
// of a request that never reached it, leaves nothing unknown.
class CLIENT_EXPORT Reply
{
public:
    Reply();
    explicit Reply(bool isOk);
    Reply(bool isOk, const QString &textError);
    virtual ~Reply();

    bool isOk() const;
    void setIsOk(bool isOk);
    QString textError() const;
    void setTextError(const QString &textError);
    bool isOutcomeUnknown() const;
    void setOutcomeUnknown(bool outcomeUnknown);

private:
    bool m_isOk = false;
    QString m_textError;
    bool m_outcomeUnknown = false;
};

Q_DECLARE_METATYPE(Reply)

#endif
