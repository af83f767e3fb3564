#ifndef CLIENT_RESTCLIENT_H
#define CLIENT_RESTCLIENT_H

#include "client/client_export.h"
#include "client/iaccess.h"
#include "client/irepository.h"
#include "client/rest/korvanedealerapi.h"

#include <QHash>
#include <QObject>

#include <functional>

class IVerificationCodeInputProcessCreater;

// The client the program talks to: sign-in and the dealer's data over the
// dealer REST API. Every operation returns at once and answers with exactly
// one signal; a request that finds the session expired or the operator
// blocked answers with disconnected or userBlocked instead, once per session.
// Answers to requests of a session that has ended, or that a new sign-in has
// replaced, are dropped without a signal.
class CLIENT_EXPORT RestClient : public QObject, public IAccess, public IRepository
{
    Q_OBJECT

public:
    // What handleError asks of the caller: go on with the result, or stop
    // because the session has ended.
    enum Action {
        Continue = 0,
        SessionExpired = 2,
        UserBlocked = 3,
    };

    explicit RestClient(QObject *parent = nullptr);
    ~RestClient() override;

    void login(const QString &agentNumber, const QString &login, const QString &password) override;
    void updatePublicKey(const QByteArray &publicKey) override;
    void setPrivateKey(const QString &keyPath) override;
    void checkPrivateKey(const QString &keyPath) override;
    void setClientConfig(const ClientConfig &config) override;
    void setLanguage(const QString &language) override;
    // The program has left the session: answers still owed to it are dropped
    // from here on, like after a new sign-in. Nothing is sent to the server.
    void logout();

    void loadData() override;
    void loadLocalities(const QString &search) override;
    void loadPoints(int skip, int take, const QString &search) override;
    void loadPointById(int id) override;
    void createPoint(IStagePoint *point) override;
    void updatePoint(IStagePoint *point) override;
    void createUser(IStageUser *user) override;
    void updateUser(IStageUser *user) override;

    // Not owned; needed by every request the server wants confirmed by a
    // one-time code.
    void setVerificationCodeInputProcessCreater(IVerificationCodeInputProcessCreater *creater);
    // While set, no location type, locality or address goes to the server.
    void setAddressIgnoreEnabled(bool enabled);
    // Whether log carries the debug lines (answers' bodies); off at first, so that none is
    // made for a log that would drop it.
    void setDebugLogEnabled(bool enabled);
    // How long a request may take before it ends as a network error; one minute unless set.
    void setRequestTimeout(int milliseconds);
    // Asks the server for location types; answers with testAddressSupportFinished.
    void startTestAddressSupport();

    int handleError(const Rest::Error &error);
    QString errorString(const Rest::Error &error) const;
    QString errorStringWithTitle(const Rest::Error &error, const QString &title) const;

    void loadDealderInfo();
    void loadLocationTypes();
    void loadPointTypes();
    void loadSignatureTypes();
    void testAndUpdatePoint(IStagePoint *point);
    void testAndUpdatePointAddress(IStagePoint *point);
    void testAndUpdatePointSerialType(IStagePoint *point);
    void testAndUpdateUser(IStageUser *user);
    void testAndUpdateUserPassword(IStageUser *user);
    void testAndUpdateUserKey(IStageUser *user);
    IPointItem *addPoint(const Rest::Point &point, IPointList *list) const;

    PointType::Type pointTypeFromServerId(int id) const;
    int pointTypeToServerId(PointType::Type type) const;
    PointSerialType pointSerialTypeFromServerId(const QString &word) const;
    SignatureType::Type signatureTypeFromServerId(const QString &word) const;
    QString signatureTypeToServerId(SignatureType::Type type) const;

signals:
    void testAddressSupportFinished(bool isSupported);

private:
    // Whether an answer still matters once the session it was sent in is over.
    enum class Delivery {
        CurrentSession, // dropped when the session ended or was replaced
        Always, // the sign-in, the key upload and its check, the address probe
    };

    template<class T> using Handler = std::function<void(const Rest::ApiReply<T> &reply)>;

    // Calls handler with the finished reply, unless it belongs to a session
    // that is over and delivery drops such answers; deletes the reply either way.
    template<class T>
    void whenFinished(Rest::ApiReply<T> *reply, Delivery delivery, const Handler<T> &handler)
    {
        watch(
            reply->signaler, delivery, [reply, handler] { handler(*reply); },
            [reply] { delete reply; });
    }
    void watch(Rest::ReplySignaler *signaler, Delivery delivery,
        const std::function<void()> &handle, const std::function<void()> &release);
    // The result step: handleError, then the result signal unless the
    // session has ended.
    bool sessionGoesOn(const Rest::Error &error);
    Reply replyOf(const Rest::Error &error) const;
    Reply replyOf(const Rest::Error &error, const char *title) const;
    static Reply replyWithText(const Rest::Error &error, const QString &text);
    void endSession();

    void onLoginFinished(const Rest::ApiReply<Rest::Session> &reply);
    void onPublicKeyUpdated(const Rest::ApiReply<Rest::NullItem> &reply, quint64 sentIn);
    void answerKeyCheck(const Rest::Error &error);
    void finishDataChain(const Rest::Error &error);
    void finishPointUpdate(IStagePoint *point, const Rest::Error &error, const char *title);
    void finishUserUpdate(IStageUser *user, const Rest::Error &error, const char *title);
    QList<Locality> localitiesOf(const Rest::Page<Rest::Locality> &page) const;
    IPointList *createPointList() const;
    Reply noPointListReply() const;

    Rest::KorvaneDealerAPI api;
    Rest::Session session;
    bool addressIgnoreEnabled = false;
    // Counts sessions: a sign-in and the end of a session each start a new
    // one, and an answer sent in an earlier one is dropped.
    quint64 generation = 0;
    // disconnected or userBlocked has been reported for the current session.
    bool sessionEnded = false;
    // Replies in flight, each with what deletes it.
    QHash<Rest::ReplySignaler *, std::function<void()>> pending;
};

#endif
