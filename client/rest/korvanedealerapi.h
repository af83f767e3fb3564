#ifndef CLIENT_REST_KORVANEDEALERAPI_H
#define CLIENT_REST_KORVANEDEALERAPI_H

#include "client/client_export.h"
#include "client/clientconfig.h"
#include "client/rest/apireply.h"
#include "client/rest/dealerinfo.h"
#include "client/rest/location.h"
#include "client/rest/locationtype.h"
#include "client/rest/nullitem.h"
#include "client/rest/page.h"
#include "client/rest/phone.h"
#include "client/rest/point.h"
#include "client/rest/pointtype.h"
#include "client/rest/replyguard.h"
#include "client/rest/session.h"
#include "client/rest/signaturetype.h"
#include "client/rest/user.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QVector>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class IVerificationCodeInputProcess;
class IVerificationCodeInputProcessCreater;

namespace Keysmith {
class RsaKey;
}

namespace Rest {

class SecretMasker;

// Query items as plain texts, in the order they go on the wire.
using QueryItems = QList<QPair<QString, QString>>;

// The gateway to the dealer REST API. Each operation sends one signed HTTPS request and returns
// its reply holder at once; the holder's signaler fires when the outcome is known. A request that
// the server refuses until the operator confirms it with a one-time code runs that exchange here,
// so the caller sees one holder and one signal either way.
class CLIENT_EXPORT KorvaneDealerAPI : public QObject
{
    Q_OBJECT

public:
    // The largest answer taken, in bytes; a page of points is a few kilobytes.
    static constexpr qint64 MaximumAnswerSize = 16 * 1024 * 1024;

    explicit KorvaneDealerAPI(QObject *parent = nullptr);
    ~KorvaneDealerAPI() override;

    void setConfig(const ClientConfig &config);
    void setKeyPath(const QString &path);
    void setLanguage(const QString &code);
    void setVerificationCodeInputProcessCreater(IVerificationCodeInputProcessCreater *creater);
    // A request not complete this long after its start (ReplyGuard::DefaultDeadline unless
    // set), however steadily its answer comes, ends as a network error; so does an answer
    // larger than MaximumAnswerSize.
    void setRequestTimeout(int milliseconds);
    // Whether the debug lines (an answer's body) are wanted; off at first. Made only while on,
    // since each costs masking and escaping a whole answer.
    void setDebugLogEnabled(bool enabled);

    void applyLanguageHeader(QNetworkRequest &request) const;
    QByteArray createSignature(const QUrl &url, const QByteArray &body) const;
    QByteArray createAuthorizationHeader(const Session &session) const;
    QByteArray createAuthorizationHeader(const Session &session, const QByteArray &signature) const;
    QByteArray createAuthorizationHeader(const Session &session, const QString &code) const;
    Request createRequest(const QUrl &url, const Session &session, Request::Type type) const;
    Request createRequest(
        const QUrl &url, const Session &session, const QByteArray &body, Request::Type type) const;
    // The path is relative to the base path, with data-made segments already passed through
    // pathSegment. A path whose dot segments would be resolved on the way out gives an empty
    // URL, which no request can be sent to.
    QUrl createUrl(const QString &path) const;
    QUrl createUrl(const QString &path, const QueryItems &query) const;

    // One path segment made from data, percent-encoded so that "/" cannot split it.
    static QString pathSegment(const QString &text);
    // The bytes a request signature covers: the decoded path without its leading "/" and the
    // query as it goes on the wire, both lower-cased, then the body.
    static QByteArray signedData(const QUrl &url, const QByteArray &body);

    ApiReply<Session> *getSession(
        const QString &iden, const QString &login, const QString &password);
    ApiReply<Phone> *sendVerificationCode(const Session &session);
    ApiReply<NullItem> *changePublicKey(const Session &session, const QByteArray &publicKey);
    ApiReply<DealerInfo> *getDealerInfo(const Session &session);
    // The same, signed by signer in place of the key held, for this request only.
    ApiReply<DealerInfo> *getDealerInfo(const Session &session, const Keysmith::RsaKey &signer);
    ApiReply<Page<Point>> *getPoints(
        const Session &session, int skip, int take, bool includeUsers, const QString &q);
    ApiReply<Point> *getPoint(const Session &session, int id, bool includeUsers);
    ApiReply<Point> *createPoint(
        const Session &session, int typeId, const QString &title, bool useSerial);
    ApiReply<Point> *createPoint(const Session &session, int typeId, const QString &title,
        const QString &locationTypeId, const QString &locality, const QString &street,
        const QString &house, bool useSerial);
    ApiReply<UpdatedPoint> *changePoint(
        const Session &session, int id, const QString &title, bool isActive);
    ApiReply<NullItem> *changePointLocation(
        const Session &session, int id, const Location &location);
    ApiReply<NullItem> *unsetDeviceLink(const Session &session, int id);
    ApiReply<NullItem> *ignoreDeviceLink(const Session &session, int id);
    ApiReply<User> *createUser(const Session &session, int pointId, const QString &login,
        const QString &name, const QString &password, const QString &signatureType,
        const QByteArray &publicKey);
    ApiReply<NullItem> *changeUser(const Session &session, int pointId, const QString &login,
        const QString &name, bool isActive);
    ApiReply<NullItem> *changeUserPassword(
        const Session &session, int pointId, const QString &login, const QString &newPassword);
    ApiReply<NullItem> *changeUserKey(const Session &session, int pointId, const QString &login,
        const QString &signatureType, const QByteArray &publicKey);
    ApiReply<Page<Locality>> *getLocalities(
        const Session &session, const QString &search, int take);
    ApiReply<QVector<LocationType>> *getLocationTypes(const Session &session);
    ApiReply<QVector<PointType>> *getPointTypes(const Session &session);
    ApiReply<QVector<SignatureType>> *getSignatureTypes(const Session &session);

signals:
    void log(const QString &text, bool isDebug) const;

private:
    // What to do with a code the operator entered: the process that asked for it, and the code.
    using CodeAction = std::function<void(IVerificationCodeInputProcess *, const QString &)>;

    Request baseRequest(const QUrl &url, const Session &session, Request::Type type) const;
    Request requestSignedBy(const Keysmith::RsaKey *signer, const QUrl &url, const Session &session,
        const QByteArray &body, Request::Type type) const;
    // The Base64 signature by signer, or empty without one.
    static QByteArray signatureBy(
        const Keysmith::RsaKey *signer, const QUrl &url, const QByteArray &body);
    QNetworkReply *send(const Request &request);
    template<class T>
    ApiReply<T> *call(Request::Type type, const Session &session, const QString &path,
        const QueryItems &query = {}, const QByteArray &body = {});
    template<class T> ApiReply<T> *execute(const Request &request);
    template<class T> void watchReply(QNetworkReply *reply, ApiReply<T> *holder);
    template<class T>
    void onReplyFinished(QNetworkReply *reply, ApiReply<T> *holder, const QString &abortReason);
    // The debug line with the answer's body, unless the request carried credentials, and the
    // line about its error, if any.
    void logAnswer(const Request &request, const QByteArray &body, const Error &error,
        const QString &description, bool carriesCredentials) const;
    // One log line about a request: the label, then text with the request's secrets hidden by
    // masker, kept to one line of at most limit characters.
    void logAbout(const SecretMasker &masker, const QString &label, const QString &text,
        bool isDebug, int limit) const;

    template<class T> void startCodeExchange(ApiReply<T> *holder, const CodeAction &onCode);
    template<class T>
    void requestCode(ApiReply<Phone> *codeReply, ApiReply<T> *holder, const CodeAction &onCode);
    template<class T>
    void askForCode(ApiReply<T> *holder, const QString &phone, const CodeAction &onCode);
    template<class T>
    void resendWithCode(
        ApiReply<T> *holder, IVerificationCodeInputProcess *process, const QString &code);
    template<class T>
    void takeResentResult(
        ApiReply<T> *holder, ApiReply<T> *resent, IVerificationCodeInputProcess *process);
    template<class T> void cancelCode(ApiReply<T> *holder, IVerificationCodeInputProcess *process);
    void uploadKey(
        ApiReply<NullItem> *holder, IVerificationCodeInputProcess *process, const QString &code);
    void releaseProcess(IVerificationCodeInputProcess *process);

    QNetworkAccessManager *manager;
    ClientConfig config;
    Keysmith::RsaKey *key = nullptr;
    QString language;
    IVerificationCodeInputProcessCreater *creater = nullptr;
    int requestTimeout = ReplyGuard::DefaultDeadline;
    bool debugLogEnabled = false;
};

} // namespace Rest

#endif
