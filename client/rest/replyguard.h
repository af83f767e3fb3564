#ifndef CLIENT_REST_REPLYGUARD_H
#define CLIENT_REST_REPLYGUARD_H

#include "client/client_export.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkReply;

namespace Rest {

// Ends a reply whose answer grows larger than its sender ever sends, as soon as its announced
// length or what has come passes the limit, and, once given a deadline, a reply not complete by
// then, counted from the start of the request however steadily data arrives. It is a child of
// the reply and goes with it.
class CLIENT_EXPORT ReplyGuard : public QObject
{
    Q_OBJECT

public:
    // Whether, and for which limit, the guard ended the reply.
    enum class Verdict { Kept, TooLarge, TooLate };

    // How long a request to a server of ours may take, from its start to the end of its answer.
    static constexpr int DefaultDeadline = 60000;

    ReplyGuard(QNetworkReply *reply, qint64 maximumSize);

    void setDeadline(int milliseconds);
    Verdict verdict() const;
    // Why the guard ended the reply, for the log; empty when it did not.
    QString abortReason() const;
    // The reply has finished: nothing is ended any more.
    void release();

private:
    void checkSize();
    void abortFor(Verdict reason);

    QNetworkReply *reply;
    qint64 maximumSize;
    int deadline = 0;
    QTimer timer;
    Verdict ending = Verdict::Kept;
};

} // namespace Rest

#endif
