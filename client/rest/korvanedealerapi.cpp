#include "client/rest/korvanedealerapi.h"

#include "client/iverificationcodeinputprocess.h"
#include "client/iverificationcodeinputprocesscreater.h"
#include "client/rest/jsonescape.h"
#include "client/rest/jsonfields.h"
#include "client/rest/readdocument.h"
#include "client/rest/replyguard.h"
#include "client/rest/secretmasker.h"
#include "client/rest/unrepeatablebody.h"
#include "keysmith/rsakey.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <type_traits>

namespace Rest {

namespace {

const QByteArray AuthorizationHeader = QByteArrayLiteral("Authorization");
const QByteArray JsonContentType = QByteArrayLiteral("application/json");

// A generous bound: session keys are a few dozen characters.
constexpr int MaximumSessionKeySize = 1024;

// Texts from the network go into the log as one line of bounded length.
constexpr int LoggedBodyLimit = 4000;
constexpr int LoggedErrorLimit = 300;
constexpr int LoggedUrlLimit = 4000;

bool isHiddenInALine(uint code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Control and format characters are written as escapes, those beyond U+FFFF
// as their two UTF-16 halves: a format character (a bidirectional override or
// isolate, a zero-width mark, a byte order mark, a tag) would otherwise reorder
// or hide what a reader of the log sees.
QString escapedCharacter(uint code)
{
    if (code == '\n')
        return QStringLiteral("\\n");
    if (code == '\r')
        return QStringLiteral("\\r");
    QString character(QChar::requiresSurrogates(code) ? QChar::highSurrogate(code) : code);
    if (QChar::requiresSurrogates(code))
        character += QChar(QChar::lowSurrogate(code));
    if (!isHiddenInALine(code))
        return character;
    QString escaped;
    for (const QChar unit : character)
        escaped += jsonUnicodeEscape(unit);
    return escaped;
}

QString escapedLine(const QString &text)
{
    QString line;
    const QVector<uint> codes = text.toUcs4();
    for (const uint code : codes)
        line += escapedCharacter(code);
    return line;
}

// The secrets are hidden before the text is cut: the piece masked is taken so long that, with
// its secrets hidden, it still reaches past the cut by the longest secret, so that none is cut
// in two.
QString oneLogLine(const SecretMasker &masker, const QString &text, int limit)
{
    const int length = limit + masker.longestForm();
    int taken = length;
    QString piece = masker.masked(text.left(taken));
    while (piece.size() < length && taken < text.size()) {
        taken += length - piece.size();
        piece = masker.masked(text.left(taken));
    }
    QString line = escapedLine(piece.left(limit));
    if (piece.size() > limit || taken < text.size())
        line += QStringLiteral("... (%1 characters)").arg(text.size());
    return line;
}

// Texts up to their first zero byte, as the server's bodies are read everywhere.
QString bodyText(const QByteArray &body)
{
    return QString::fromUtf8(body.constData());
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString pointPath(int id)
{
    return QStringLiteral("Points/") + QString::number(id);
}

QString userPath(int pointId, const QString &login)
{
    return pointPath(pointId) + QStringLiteral("/Users/") + KorvaneDealerAPI::pathSegment(login);
}

// A one-time code goes into a header only as letters and digits.
bool isWellFormedCode(const QString &code)
{
    static const QRegularExpression lettersAndDigits(QStringLiteral("\\A[A-Za-z0-9]+\\z"));
    return lettersAndDigits.match(code).hasMatch();
}

// A successful answer must carry what makes the value usable.
template<class T> bool isComplete(const T &)
{
    return true;
}

bool isComplete(const Session &session)
{
    return !session.sessionKey.isEmpty();
}

bool isComplete(const Point &point)
{
    return point.id != -1;
}

bool isComplete(const UpdatedPoint &)
{
    return true;
}

bool isComplete(const User &user)
{
    return !user.login.isEmpty();
}

// Whether a value read from an answer is of the form the client can use.
template<class T> bool isWellFormed(const T &)
{
    return true;
}

// A session key goes into the Authorization header of every later request: it must be short
// enough to cost nothing there and hold no character that a header value cannot carry.
bool isWellFormed(const Session &session)
{
    if (session.sessionKey.toUtf8().size() > MaximumSessionKeySize)
        return false;
    return std::none_of(session.sessionKey.cbegin(), session.sessionKey.cend(),
        [](QChar character) { return character.category() == QChar::Other_Control; });
}

// Answers whose content nobody reads may come without a body.
template<class T>
constexpr bool mayBeEmpty = std::is_same_v<T, NullItem> || std::is_same_v<T, UpdatedPoint>;

// Reads a 200 answer into value; returns what was wrong with it, or an empty text.
template<class T> QString readValue(const QByteArray &body, T &value)
{
    if (body.isEmpty())
        return mayBeEmpty<T> ? QString() : QStringLiteral("Empty reply body");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return parseError.errorString();
    T read;
    if (!readDocument(document, read) || !isWellFormed(read))
        return QStringLiteral("Internal parse error");
    if (!isComplete(read))
        return QStringLiteral("Incomplete reply");
    value = read;
    return QString();
}

// The server's code as the log names it. Only the codes that give a refusal its kind are named:
// any other may be whatever the request carried, the password or the one-time code among it.
QString loggedCode(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("no code");
    return ServerError::isKnownCode(code) ? QStringLiteral("code ") + code
                                          : QStringLiteral("an unknown code");
}

// What the log tells of a server error: its text, or, when the request carried credentials that
// the text may repeat in any encoding, only the status and the server's code.
QString serverErrorDescription(
    const ServerError &error, const QByteArray &body, bool carriesCredentials)
{
    if (!carriesCredentials)
        return bodyText(body);
    return QStringLiteral("HTTP status %1, %2")
        .arg(QString::number(error.httpStatus), loggedCode(error.code));
}

// Whether a request that ended with this network error may have reached the server: a refused
// connection, an unknown host, a failed handshake or a proxy that would not take it means it
// never went out. A request that the network library would have sent again on a connection that
// closed before the answer (ContentReSendError, see UnrepeatableBody) may have.
bool mayHaveReachedServer(int networkError)
{
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return false;
    default:
        return true;
    }
}

// The network library has no text of its own for a request it would have sent a second time.
QString networkErrorDescription(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("The connection closed before the answer came; a request that "
                              "changes the server is not sent again");
    return reply->errorString();
}

// A failure status of 500 or more does not say whether a request that changes what the server
// holds was carried out: a gateway answers so in the server's place, and a server may fail after
// its change was made. A status below 500 says that the request was not carried out.
bool leavesOutcomeOpen(const ServerError &error, const Request &request)
{
    return request.changesServer() && error.httpStatus >= 500;
}

// Sorts a finished reply into the holder's error and value; returns the description for the
// log. A broken-off transfer is a network error even when its status was 200, and so is one
// that was ended for taking too long or growing too large, whatever its status.
template<class T>
QString classify(QNetworkReply *reply, int status, const QByteArray &body, ApiReply<T> *holder,
    const QString &abortReason, bool carriesCredentials)
{
    Error &error = holder->error;
    if (!abortReason.isEmpty()) {
        error.type = Error::NetworkError;
        error.outcomeUnknown = true;
        return abortReason;
    }
    if (error.networkError != QNetworkReply::NoError && (status == 0 || status == 200)) {
        error.type = Error::NetworkError;
        error.outcomeUnknown = status == 200 || mayHaveReachedServer(error.networkError);
        return networkErrorDescription(reply);
    }
    if (status != 200) {
        error.type = Error::ServerError;
        error.serverError = ServerError::parse(status, body);
        error.outcomeUnknown = leavesOutcomeOpen(error.serverError, holder->request);
        return serverErrorDescription(error.serverError, body, carriesCredentials);
    }
    const QString problem = readValue(body, holder->value);
    if (!problem.isEmpty()) {
        error.type = Error::ParseError;
        error.outcomeUnknown = true;
    }
    return problem;
}

} // namespace

KorvaneDealerAPI::KorvaneDealerAPI(QObject *parent)
    : QObject(parent), manager(new QNetworkAccessManager), config(nullptr)
{ }

KorvaneDealerAPI::~KorvaneDealerAPI()
{
    delete manager;
    delete key;
}

void KorvaneDealerAPI::setConfig(const ClientConfig &value)
{
    config.setHostName(value.hostName());
    config.setBaseUrlPath(value.baseUrlPath());
    config.setUrlScheme(value.urlScheme());
    config.setPort(value.port());
    config.setIgnoreSslErrors(value.ignoreSslErrors());
}

void KorvaneDealerAPI::setKeyPath(const QString &path)
{
    delete key;
    key = path.isEmpty() ? nullptr : Keysmith::RsaKey::load(path);
}

void KorvaneDealerAPI::setLanguage(const QString &code)
{
    language = code;
}

void KorvaneDealerAPI::setVerificationCodeInputProcessCreater(
    IVerificationCodeInputProcessCreater *value)
{
    creater = value;
}

void KorvaneDealerAPI::setRequestTimeout(int milliseconds)
{
    requestTimeout = milliseconds;
}

void KorvaneDealerAPI::setDebugLogEnabled(bool enabled)
{
    debugLogEnabled = enabled;
}

void KorvaneDealerAPI::applyLanguageHeader(QNetworkRequest &request) const
{
    if (language.isEmpty() || language.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        request.setRawHeader("Accept-Language", "en-us");
    else if (language.compare(QLatin1String("ru"), Qt::CaseInsensitive) == 0)
        request.setRawHeader("Accept-Language", "ru-ru");
}

QByteArray KorvaneDealerAPI::createSignature(const QUrl &url, const QByteArray &body) const
{
    return signatureBy(key, url, body);
}

QByteArray KorvaneDealerAPI::signatureBy(
    const Keysmith::RsaKey *signer, const QUrl &url, const QByteArray &body)
{
    if (!signer)
        return QByteArray();
    return signer->signWithSwap(signedData(url, body), Keysmith::RsaKey::Md5).toBase64();
}

QByteArray KorvaneDealerAPI::createAuthorizationHeader(const Session &session) const
{
    return QByteArrayLiteral("Korvane ") + session.sessionKey.toUtf8();
}

QByteArray KorvaneDealerAPI::createAuthorizationHeader(
    const Session &session, const QByteArray &signature) const
{
    QByteArray value = createAuthorizationHeader(session);
    if (!signature.isEmpty())
        value += QByteArrayLiteral(", signature=") + signature;
    return value;
}

QByteArray KorvaneDealerAPI::createAuthorizationHeader(
    const Session &session, const QString &code) const
{
    return createAuthorizationHeader(session) + QByteArrayLiteral(", otp=") + code.toUtf8();
}

Request KorvaneDealerAPI::createRequest(
    const QUrl &url, const Session &session, Request::Type type) const
{
    return createRequest(url, session, QByteArray(), type);
}

Request KorvaneDealerAPI::createRequest(
    const QUrl &url, const Session &session, const QByteArray &body, Request::Type type) const
{
    return requestSignedBy(key, url, session, body, type);
}

Request KorvaneDealerAPI::requestSignedBy(const Keysmith::RsaKey *signer, const QUrl &url,
    const Session &session, const QByteArray &body, Request::Type type) const
{
    Request request = baseRequest(url, session, type);
    request.body = body;
    if (!body.isEmpty())
        request.networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, JsonContentType);
    request.networkRequest.setRawHeader(
        AuthorizationHeader, createAuthorizationHeader(session, signatureBy(signer, url, body)));
    return request;
}

QUrl KorvaneDealerAPI::createUrl(const QString &path) const
{
    return createUrl(path, QueryItems());
}

QUrl KorvaneDealerAPI::createUrl(const QString &path, const QueryItems &query) const
{
    QUrl url;
    url.setScheme(config.urlScheme());
    url.setHost(config.hostName(), QUrl::DecodedMode);
    url.setPort(config.port());
    const QByteArray basePath = QUrl::toPercentEncoding(config.baseUrlPath(), "/");
    url.setPath(QString::fromLatin1(basePath) + QLatin1Char('/') + path, QUrl::TolerantMode);
    QStringList items;
    for (const auto &item : query)
        items.append(pathSegment(item.first) + QLatin1Char('=') + pathSegment(item.second));
    if (!items.isEmpty())
        url.setQuery(items.join(QLatin1Char('&')), QUrl::TolerantMode);
    // The network stack resolves "." and ".." segments before sending, which would send the
    // request somewhere else than it was built and signed for.
    if (url.adjusted(QUrl::NormalizePathSegments) != url)
        return QUrl();
    return url;
}

QString KorvaneDealerAPI::pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray KorvaneDealerAPI::signedData(const QUrl &url, const QByteArray &body)
{
    QByteArray data = url.path(QUrl::FullyDecoded).mid(1).toLower().toUtf8();
    const QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        data += '?' + query.toLower().toUtf8();
    return data + body;
}

ApiReply<Session> *KorvaneDealerAPI::getSession(
    const QString &iden, const QString &login, const QString &password)
{
    Request request = baseRequest(createUrl(QStringLiteral("session")), Session(), Request::POST);
    request.body = toCompactJson({ { QStringLiteral("Iden"), iden },
        { QStringLiteral("Login"), login }, { QStringLiteral("Password"), password } });
    request.networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, JsonContentType);
    return execute<Session>(request);
}

ApiReply<Phone> *KorvaneDealerAPI::sendVerificationCode(const Session &session)
{
    Request request = baseRequest(createUrl(QStringLiteral("otp")), session, Request::POST);
    request.networkRequest.setRawHeader(AuthorizationHeader, createAuthorizationHeader(session));
    return execute<Phone>(request);
}

ApiReply<NullItem> *KorvaneDealerAPI::changePublicKey(
    const Session &session, const QByteArray &publicKey)
{
    auto *holder = new ApiReply<NullItem>;
    holder->request = baseRequest(createUrl(QStringLiteral("Me/PublicKey")), session, Request::PUT);
    holder->request.body = publicKey;
    startCodeExchange(
        holder, [this, holder](IVerificationCodeInputProcess *process, const QString &code) {
            uploadKey(holder, process, code);
        });
    return holder;
}

ApiReply<DealerInfo> *KorvaneDealerAPI::getDealerInfo(const Session &session)
{
    return call<DealerInfo>(Request::GET, session, QStringLiteral("Me"));
}

ApiReply<DealerInfo> *KorvaneDealerAPI::getDealerInfo(
    const Session &session, const Keysmith::RsaKey &signer)
{
    return execute<DealerInfo>(requestSignedBy(
        &signer, createUrl(QStringLiteral("Me")), session, QByteArray(), Request::GET));
}

ApiReply<Page<Point>> *KorvaneDealerAPI::getPoints(
    const Session &session, int skip, int take, bool includeUsers, const QString &q)
{
    QueryItems query;
    if (!q.isEmpty())
        query.append({ QStringLiteral("q"), q });
    query.append({ QStringLiteral("includeUsers"), boolText(includeUsers) });
    query.append({ QStringLiteral("skip"), QString::number(skip) });
    query.append({ QStringLiteral("take"), QString::number(take) });
    return call<Page<Point>>(Request::GET, session, QStringLiteral("Points"), query);
}

ApiReply<Point> *KorvaneDealerAPI::getPoint(const Session &session, int id, bool includeUsers)
{
    return call<Point>(Request::GET, session, pointPath(id),
        { { QStringLiteral("includeUsers"), boolText(includeUsers) } });
}

ApiReply<Point> *KorvaneDealerAPI::createPoint(
    const Session &session, int typeId, const QString &title, bool useSerial)
{
    const QJsonObject body { { QStringLiteral("Title"), title },
        { QStringLiteral("TypeId"), typeId }, { QStringLiteral("UseSerial"), useSerial } };
    return call<Point>(Request::POST, session, QStringLiteral("Points"), {}, toCompactJson(body));
}

ApiReply<Point> *KorvaneDealerAPI::createPoint(const Session &session, int typeId,
    const QString &title, const QString &locationTypeId, const QString &locality,
    const QString &street, const QString &house, bool useSerial)
{
    const QJsonObject location { { QStringLiteral("House"), house },
        { QStringLiteral("Locality"), locality }, { QStringLiteral("Street"), street },
        { QStringLiteral("TypeId"), locationTypeId } };
    const QJsonObject body { { QStringLiteral("Location"), location },
        { QStringLiteral("Title"), title }, { QStringLiteral("TypeId"), typeId },
        { QStringLiteral("UseSerial"), useSerial } };
    return call<Point>(Request::POST, session, QStringLiteral("Points"), {}, toCompactJson(body));
}

ApiReply<UpdatedPoint> *KorvaneDealerAPI::changePoint(
    const Session &session, int id, const QString &title, bool isActive)
{
    const QJsonObject body { { QStringLiteral("IsActive"), isActive },
        { QStringLiteral("Title"), title } };
    return call<UpdatedPoint>(Request::PUT, session, pointPath(id), {}, toCompactJson(body));
}

ApiReply<NullItem> *KorvaneDealerAPI::changePointLocation(
    const Session &session, int id, const Location &location)
{
    const QJsonObject body { { QStringLiteral("House"), location.house },
        { QStringLiteral("Locality"), location.locality.code },
        { QStringLiteral("Street"), location.street },
        { QStringLiteral("TypeId"), location.typeId } };
    return call<NullItem>(Request::PUT, session, pointPath(id) + QStringLiteral("/Location"), {},
        toCompactJson(body));
}

ApiReply<NullItem> *KorvaneDealerAPI::unsetDeviceLink(const Session &session, int id)
{
    return call<NullItem>(Request::PUT, session, pointPath(id) + QStringLiteral("/Serial"));
}

ApiReply<NullItem> *KorvaneDealerAPI::ignoreDeviceLink(const Session &session, int id)
{
    return call<NullItem>(Request::DELETE, session, pointPath(id) + QStringLiteral("/Serial"));
}

ApiReply<User> *KorvaneDealerAPI::createUser(const Session &session, int pointId,
    const QString &login, const QString &name, const QString &password,
    const QString &signatureType, const QByteArray &publicKey)
{
    const QJsonObject signature { { QStringLiteral("PublicKey"), bodyText(publicKey) },
        { QStringLiteral("SignatureType"), signatureType } };
    const QJsonObject body { { QStringLiteral("Login"), login }, { QStringLiteral("Name"), name },
        { QStringLiteral("Password"), password }, { QStringLiteral("Signature"), signature } };
    return call<User>(Request::POST, session, pointPath(pointId) + QStringLiteral("/Users"), {},
        toCompactJson(body));
}

ApiReply<NullItem> *KorvaneDealerAPI::changeUser(
    const Session &session, int pointId, const QString &login, const QString &name, bool isActive)
{
    const QJsonObject body { { QStringLiteral("IsActive"), isActive },
        { QStringLiteral("Name"), name } };
    return call<NullItem>(Request::PUT, session, userPath(pointId, login), {}, toCompactJson(body));
}

ApiReply<NullItem> *KorvaneDealerAPI::changeUserPassword(
    const Session &session, int pointId, const QString &login, const QString &newPassword)
{
    const QJsonObject body { { QStringLiteral("NewPassword"), newPassword } };
    return call<NullItem>(Request::PUT, session,
        userPath(pointId, login) + QStringLiteral("/Password"), {}, toCompactJson(body));
}

ApiReply<NullItem> *KorvaneDealerAPI::changeUserKey(const Session &session, int pointId,
    const QString &login, const QString &signatureType, const QByteArray &publicKey)
{
    const QJsonObject body { { QStringLiteral("PublicKey"), bodyText(publicKey) },
        { QStringLiteral("SignatureType"), signatureType } };
    return call<NullItem>(Request::PUT, session, userPath(pointId, login) + QStringLiteral("/Key"),
        {}, toCompactJson(body));
}

ApiReply<Page<Locality>> *KorvaneDealerAPI::getLocalities(
    const Session &session, const QString &search, int take)
{
    const QueryItems query { { QStringLiteral("search"), search },
        { QStringLiteral("take"), QString::number(take) } };
    return call<Page<Locality>>(Request::GET, session, QStringLiteral("Localities"), query);
}

ApiReply<QVector<LocationType>> *KorvaneDealerAPI::getLocationTypes(const Session &session)
{
    return call<QVector<LocationType>>(
        Request::GET, session, QStringLiteral("Points/LocationTypes"));
}

ApiReply<QVector<PointType>> *KorvaneDealerAPI::getPointTypes(const Session &session)
{
    return call<QVector<PointType>>(Request::GET, session, QStringLiteral("PointTypes"));
}

ApiReply<QVector<SignatureType>> *KorvaneDealerAPI::getSignatureTypes(const Session &session)
{
    return call<QVector<SignatureType>>(
        Request::GET, session, QStringLiteral("PointSignatureTypes"));
}

Request KorvaneDealerAPI::baseRequest(
    const QUrl &url, const Session &session, Request::Type type) const
{
    Request request;
    request.type = type;
    request.session = session;
    request.networkRequest.setUrl(url);
    // Answers come as they are: the network library would inflate a compressed one whole
    // before its size could be judged.
    request.networkRequest.setRawHeader("Accept-Encoding", "identity");
    applyLanguageHeader(request.networkRequest);
    return request;
}

// A read may go out again; a request that changes what the server holds goes out once, so that a
// connection that breaks before its answer leaves its outcome open instead of sending a copy.
QNetworkReply *KorvaneDealerAPI::send(const Request &request)
{
    if (!request.changesServer())
        return manager->get(request.networkRequest);
    QNetworkRequest networkRequest = request.networkRequest;
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *body = new UnrepeatableBody(request.body);
    QNetworkReply *reply = nullptr;
    switch (request.type) {
    case Request::POST:
        reply = manager->post(networkRequest, body);
        break;
    case Request::PUT:
        reply = manager->put(networkRequest, body);
        break;
    default:
        // DELETE, which takes a body only as a request of its own verb.
        reply = manager->sendCustomRequest(
            networkRequest, Request::typeName(request.type).toLatin1(), body);
        break;
    }
    body->setParent(reply);
    return reply;
}

template<class T>
ApiReply<T> *KorvaneDealerAPI::call(Request::Type type, const Session &session, const QString &path,
    const QueryItems &query, const QByteArray &body)
{
    return execute<T>(createRequest(createUrl(path, query), session, body, type));
}

template<class T> ApiReply<T> *KorvaneDealerAPI::execute(const Request &request)
{
    QNetworkReply *reply = send(request);
    auto *holder = new ApiReply<T>;
    holder->request = request;
    watchReply(reply, holder);
    return holder;
}

template<class T> void KorvaneDealerAPI::watchReply(QNetworkReply *reply, ApiReply<T> *holder)
{
    logAbout(SecretMasker(holder->request.secrets()),
        Request::typeName(holder->request.type) + QLatin1Char(' '), reply->url().toDisplayString(),
        false, LoggedUrlLimit);
    if (config.ignoreSslErrors())
        connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    auto *guard = new ReplyGuard(reply, MaximumAnswerSize);
    guard->setDeadline(requestTimeout);
    connect(
        reply, &QNetworkReply::finished, this,
        [this, reply, holder, guard] {
            guard->release();
            onReplyFinished(reply, holder, guard->abortReason());
        },
        Qt::DirectConnection);
}

template<class T>
void KorvaneDealerAPI::onReplyFinished(
    QNetworkReply *reply, ApiReply<T> *holder, const QString &abortReason)
{
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    emit log(QStringLiteral("HTTP status: %1").arg(status), false);
    const bool carriesCredentials = holder->request.carriesCredentials();
    holder->error.networkError = reply->error();
    const QString description =
        classify(reply, status, body, holder, abortReason, carriesCredentials);
    logAnswer(holder->request, body, holder->error, description, carriesCredentials);
    reply->deleteLater();
    // A code request is never itself confirmed with a code.
    if (!std::is_same_v<T,
            Phone> && holder->error.serverError.type == ServerError::UserUnverified) {
        startCodeExchange(
            holder, [this, holder](IVerificationCodeInputProcess *process, const QString &code) {
                resendWithCode(holder, process, code);
            });
        return;
    }
    emit holder->signaler->signal();
}

template<class T>
void KorvaneDealerAPI::startCodeExchange(ApiReply<T> *holder, const CodeAction &onCode)
{
    ApiReply<Phone> *codeReply = sendVerificationCode(holder->request.session);
    connect(
        codeReply->signaler, &ReplySignaler::signal, this,
        [this, codeReply, holder, onCode] { requestCode(codeReply, holder, onCode); },
        Qt::DirectConnection);
}

template<class T>
void KorvaneDealerAPI::requestCode(
    ApiReply<Phone> *codeReply, ApiReply<T> *holder, const CodeAction &onCode)
{
    if (codeReply->error.type != Error::NoError) {
        // The request itself was refused for want of a code, or not yet sent.
        holder->error = codeReply->error;
        holder->error.outcomeUnknown = false;
        emit holder->signaler->signal();
    } else {
        askForCode(holder, codeReply->value.phone, onCode);
    }
    delete codeReply;
}

template<class T>
void KorvaneDealerAPI::askForCode(
    ApiReply<T> *holder, const QString &phone, const CodeAction &onCode)
{
    IVerificationCodeInputProcess *process = creater ? creater->create() : nullptr;
    if (!process) {
        emit log(QStringLiteral("No one-time code entry is available"), false);
        cancelCode(holder, nullptr);
        return;
    }
    connect(
        process->signaler, &VerificationCodeInputProcessSignaler::finished, this,
        [this, holder, phone, onCode, process](const QString &typed) {
            const QString code = typed.trimmed();
            if (isWellFormedCode(code)) {
                onCode(process, code);
                return;
            }
            emit log(QStringLiteral("The one-time code must be letters and digits"), false);
            releaseProcess(process);
            askForCode(holder, phone, onCode);
        },
        Qt::DirectConnection);
    connect(
        process->signaler, &VerificationCodeInputProcessSignaler::canceled, this,
        [this, holder, process] { cancelCode(holder, process); }, Qt::DirectConnection);
    process->start(phone);
}

template<class T>
void KorvaneDealerAPI::resendWithCode(
    ApiReply<T> *holder, IVerificationCodeInputProcess *process, const QString &code)
{
    Request request = holder->request;
    request.networkRequest.setRawHeader(
        AuthorizationHeader, createAuthorizationHeader(request.session, code));
    ApiReply<T> *resent = execute<T>(request);
    connect(
        resent->signaler, &ReplySignaler::signal, this,
        [this, holder, resent, process] { takeResentResult(holder, resent, process); },
        Qt::DirectConnection);
}

template<class T>
void KorvaneDealerAPI::takeResentResult(
    ApiReply<T> *holder, ApiReply<T> *resent, IVerificationCodeInputProcess *process)
{
    holder->error = resent->error;
    holder->value = resent->value;
    emit holder->signaler->signal();
    releaseProcess(process);
    delete resent;
}

template<class T>
void KorvaneDealerAPI::cancelCode(ApiReply<T> *holder, IVerificationCodeInputProcess *process)
{
    holder->error = Error();
    holder->error.type = Error::CancelError;
    releaseProcess(process);
    emit holder->signaler->signal();
}

void KorvaneDealerAPI::uploadKey(
    ApiReply<NullItem> *holder, IVerificationCodeInputProcess *process, const QString &code)
{
    holder->request.networkRequest.setRawHeader(
        AuthorizationHeader, createAuthorizationHeader(holder->request.session, code));
    releaseProcess(process);
    watchReply(send(holder->request), holder);
}

void KorvaneDealerAPI::logAnswer(const Request &request, const QByteArray &body, const Error &error,
    const QString &description, bool carriesCredentials) const
{
    const bool showsBody = debugLogEnabled && !carriesCredentials;
    if (!showsBody && error.type == Error::NoError)
        return;
    const SecretMasker masker(request.secrets());
    if (showsBody)
        logAbout(masker, QStringLiteral("Data: "), bodyText(body), true, LoggedBodyLimit);
    if (error.type == Error::NoError)
        return;
    logAbout(masker,
        QStringLiteral("%1; Server error: %2; Description: ")
            .arg(Error::typeName(error.type), ServerError::typeName(error.serverError.type)),
        description, false, LoggedErrorLimit);
}

void KorvaneDealerAPI::logAbout(const SecretMasker &masker, const QString &label,
    const QString &text, bool isDebug, int limit) const
{
    emit log(label + oneLogLine(masker, text, limit), isDebug);
}

// A process may still be inside its own signal, so it goes only once control is back in the
// event loop.
void KorvaneDealerAPI::releaseProcess(IVerificationCodeInputProcess *process)
{
    if (!process)
        return;
    process->signaler->disconnect(this);
    if (auto *object = dynamic_cast<QObject *>(process))
        object->deleteLater();
    else
        QTimer::singleShot(0, [process] { delete process; });
}

} // namespace Rest
