#ifndef CLIENT_REST_UNREPEATABLEBODY_H
#define CLIENT_REST_UNREPEATABLEBODY_H

#include <QByteArray>
#include <QIODevice>

namespace Rest {

// The body of a request that changes what the server holds, read once from start to end and
// never rewound. The network library sends a request again on its own when a kept-alive
// connection closes before any byte of the answer came, though the server may have carried the
// request out already; it does so by rewinding the body. This one refuses, and the reply then
// ends with QNetworkReply::ContentReSendError in place of a second request.
//
// It needs the request's Content-Length and QNetworkRequest::DoNotBufferUploadDataAttribute, or
// the library copies it into a buffer of its own that can be rewound.
class UnrepeatableBody : public QIODevice
{
public:
    explicit UnrepeatableBody(const QByteArray &bytes, QObject *parent = nullptr);

    bool isSequential() const override;
    bool reset() override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maximumSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    qint64 left() const;

    const QByteArray bytes;
    qint64 taken = 0;
};

} // namespace Rest

#endif
