#include "client/restclient.h"

#include "keysmith/rsakey.h"

#include <memory>

RestClient::RestClient(QObject *parent) : QObject(parent)
{
    connect(&api, &Rest::KorvaneDealerAPI::log, IAccess::signaler, &AccessSignaler::log);
}

// Replies still in flight are released here; their network replies go with
// the API object right after, before any of them could finish.
RestClient::~RestClient()
{
    const auto releases = pending.values();
    pending.clear();
    for (const std::function<void()> &release : releases)
        release();
}

void RestClient::setVerificationCodeInputProcessCreater(
    IVerificationCodeInputProcessCreater *creater)
{
    api.setVerificationCodeInputProcessCreater(creater);
}

void RestClient::setAddressIgnoreEnabled(bool enabled)
{
    addressIgnoreEnabled = enabled;
}

void RestClient::setDebugLogEnabled(bool enabled)
{
    api.setDebugLogEnabled(enabled);
}

void RestClient::setRequestTimeout(int milliseconds)
{
    api.setRequestTimeout(milliseconds);
}

void RestClient::setPrivateKey(const QString &keyPath)
{
    api.setKeyPath(keyPath);
}

// A file that holds no private key signs nothing, and the refusal of an unsigned read would say
// nothing about the key: such a check is not sent, and cannot tell.
void RestClient::checkPrivateKey(const QString &keyPath)
{
    const std::unique_ptr<Keysmith::RsaKey> key(Keysmith::RsaKey::load(keyPath));
    if (!key || key->privateKeyData(Keysmith::RsaKey::Blob).isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                Reply undecided(false);
                undecided.setOutcomeUnknown(true);
                emit IAccess::signaler->privateKeyChecked(undecided);
            },
            Qt::QueuedConnection);
        return;
    }
    whenFinished<Rest::DealerInfo>(api.getDealerInfo(session, *key), Delivery::Always,
        [this](const Rest::ApiReply<Rest::DealerInfo> &reply) { answerKeyCheck(reply.error); });
}

// Only a refusal for the signature says that the key is not the operator's; any other failure,
// an ended session too, leaves it open. The session's end is left to the requests that follow.
void RestClient::answerKeyCheck(const Rest::Error &error)
{
    Reply reply = replyOf(error);
    reply.setOutcomeUnknown(!reply.isOk()
        && (error.type != Rest::Error::ServerError
            || error.serverError.type != Rest::ServerError::SignatureInvalid));
    emit IAccess::signaler->privateKeyChecked(reply);
}

void RestClient::setClientConfig(const ClientConfig &config)
{
    api.setConfig(config);
}

void RestClient::setLanguage(const QString &language)
{
    api.setLanguage(language);
}

// A new sign-in replaces whatever session came before, so answers still
// owed to the old one are dropped from here on.
void RestClient::login(const QString &agentNumber, const QString &login, const QString &password)
{
    ++generation;
    sessionEnded = false;
    whenFinished<Rest::Session>(api.getSession(agentNumber, login, password), Delivery::Always,
        [this](const Rest::ApiReply<Rest::Session> &reply) { onLoginFinished(reply); });
}

void RestClient::logout()
{
    ++generation;
}

void RestClient::onLoginFinished(const Rest::ApiReply<Rest::Session> &reply)
{
    if (reply.error.type == Rest::Error::NoError)
        session = reply.value;
    if (sessionGoesOn(reply.error))
        emit IAccess::signaler->connected(replyOf(reply.error));
}

void RestClient::updatePublicKey(const QByteArray &publicKey)
{
    const quint64 sentIn = generation;
    whenFinished<Rest::NullItem>(api.changePublicKey(session, publicKey), Delivery::Always,
        [this, sentIn](
            const Rest::ApiReply<Rest::NullItem> &reply) { onPublicKeyUpdated(reply, sentIn); });
}

// The sign-in process waits for this answer whatever became of the session,
// so it always comes; the session's end is reported after it.
void RestClient::onPublicKeyUpdated(const Rest::ApiReply<Rest::NullItem> &reply, quint64 sentIn)
{
    emit IAccess::signaler->publicKeyUpdated(replyOf(reply.error));
    if (sentIn == generation)
        handleError(reply.error);
}

void RestClient::startTestAddressSupport()
{
    whenFinished<QVector<Rest::LocationType>>(api.getLocationTypes(session), Delivery::Always,
        [this](const Rest::ApiReply<QVector<Rest::LocationType>> &reply) {
            const bool unsupported = reply.error.type != Rest::Error::NoError
                && reply.error.serverError.code.compare(
                       QLatin1String("UnsupportedByCountry"), Qt::CaseInsensitive)
                    == 0;
            emit testAddressSupportFinished(!unsupported);
        });
}

int RestClient::handleError(const Rest::Error &error)
{
    switch (error.serverError.type) {
    case Rest::ServerError::SessionExpired:
        if (!sessionEnded) {
            endSession();
            emit IAccess::signaler->disconnected(errorString(error));
        }
        return SessionExpired;
    case Rest::ServerError::UserInactive:
        if (!sessionEnded) {
            endSession();
            emit IAccess::signaler->userBlocked(errorString(error));
        }
        return UserBlocked;
    default:
        return Continue;
    }
}

// The program learns of a session's end once; what is still in flight for it
// is dropped when it arrives.
void RestClient::endSession()
{
    sessionEnded = true;
    ++generation;
}

bool RestClient::sessionGoesOn(const Rest::Error &error)
{
    return handleError(error) == Continue;
}

Reply RestClient::replyOf(const Rest::Error &error) const
{
    return replyWithText(error, errorString(error));
}

Reply RestClient::replyOf(const Rest::Error &error, const char *title) const
{
    return replyWithText(error, errorStringWithTitle(error, QObject::tr(title)));
}

Reply RestClient::replyWithText(const Rest::Error &error, const QString &text)
{
    Reply reply(error.type == Rest::Error::NoError, text);
    reply.setOutcomeUnknown(error.outcomeUnknown);
    return reply;
}

void RestClient::watch(Rest::ReplySignaler *signaler, Delivery delivery,
    const std::function<void()> &handle, const std::function<void()> &release)
{
    pending.insert(signaler, release);
    const quint64 sentIn = generation;
    connect(
        signaler, &Rest::ReplySignaler::signal, this,
        [this, signaler, delivery, sentIn, handle, release] {
            pending.remove(signaler);
            if (delivery == Delivery::Always || sentIn == generation)
                handle();
            else
                emit IAccess::signaler->log(
                    QStringLiteral("An answer for a session that has ended was dropped"), true);
            release();
        },
        Qt::DirectConnection);
}
