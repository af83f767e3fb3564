#ifndef CLIENT_REPLY_H
#define CLIENT_REPLY_H

#include "client/client_export.h"

#include <QMetaType>
#include <QString>

// The outcome of one client operation: a success flag and, on failure, the
// text to show the operator.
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

private:
    bool m_isOk = false;
    QString m_textError;
};

Q_DECLARE_METATYPE(Reply)

#endif
