/*
 * Checks how RestClient turns a Rest::Error into user-facing text and how handleError reports the
 * end of a session. Each data-driven pair fills a table of error fields and expected results, and
 * its test slot builds the error with makeError before comparing. The session tests watch the
 * disconnected and userBlocked signals of the client's IAccess signaler with QSignalSpy. The last
 * test needs its calls in order: errors first, then a login, then another error.
 */
#include "client/restclient.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Defaulted arguments leave the server part zeroed: serverType value-initialized, status 0 and an
// empty message, so callers set only the fields a case needs.
Rest::Error makeError(Rest::Error::Type type, Rest::ServerError::Type serverType = {},
    int httpStatus = 0, const QString &message = QString())
{
    Rest::Error error;
    error.type = type;
    error.serverError.type = serverType;
    error.serverError.httpStatus = httpStatus;
    error.serverError.message = message;
    return error;
}

} // namespace

// Declared in this .cpp, so the moc output included at the end supplies its Q_OBJECT code.
class TestRestClientErrors : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts_data();
    void errorTexts();
    void titledTexts_data();
    void titledTexts();
    void sessionEndingErrors_data();
    void sessionEndingErrors();
    void sessionEndReportedOncePerSession();
};

// Enum values are stored as int so the columns need no metatype registration; errorTexts casts
// them back to the enum types.
void TestRestClientErrors::errorTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("serverType");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    using E = Rest::Error;
    using S = Rest::ServerError;
    // Several server types share this suffix, appended after a newline to their fixed text.
    const QString contactSupport = QStringLiteral("\nPlease contact support");
    QTest::newRow("no error") << int(E::NoError) << 0 << 0 << QString() << QString();
    QTest::newRow("network") << int(E::NetworkError) << 0 << 0 << QString()
                             << "Network error\nCheck internet connection or proxy settings";
    QTest::newRow("parse") << int(E::ParseError) << 0 << 200 << QString()
                           << "Internal error" + contactSupport;
    QTest::newRow("cancel") << int(E::CancelError) << 0 << 0 << QString()
                            << "Operation canceled by user";
    // A server error with no server type and no message yields an empty string, like NoError.
    QTest::newRow("server, no type, no message")
        << int(E::ServerError) << int(S::NoError) << 200 << QString() << QString();
    // Statuses below 500 with an unknown server type give the unknown text; 500 and 503 below give
    // the try-later text instead.
    QTest::newRow("404 without body")
        << int(E::ServerError) << int(S::UnknowError) << 404 << QString() << "Unknow error";
    QTest::newRow("499") << int(E::ServerError) << int(S::UnknowError) << 499 << QString()
                         << "Unknow error";
    QTest::newRow("500") << int(E::ServerError) << int(S::UnknowError) << 500 << QString()
                         << "Server error\nPlease try later";
    QTest::newRow("503") << int(E::ServerError) << int(S::UnknowError) << 503 << QString()
                         << "Server error\nPlease try later";
    QTest::newRow("bad request") << int(E::ServerError) << int(S::BadRequest) << 400 << QString()
                                 << "Invalid request" + contactSupport;
    const QString noPermission
        = QStringLiteral("You do not have permission to perform this operation");
    QTest::newRow("forbidden") << int(E::ServerError) << int(S::Forbidden) << 403 << QString()
                               << noPermission;
    QTest::newRow("permissions") << int(E::ServerError) << int(S::Permissions) << 403 << QString()
                                 << noPermission;
    QTest::newRow("session expired")
        << int(E::ServerError) << int(S::SessionExpired) << 401 << QString() << "Session expired";
    QTest::newRow("session invalid") << int(E::ServerError) << int(S::SessionInvalid) << 401
                                     << QString() << "Session invalid" + contactSupport;
    QTest::newRow("signature invalid") << int(E::ServerError) << int(S::SignatureInvalid) << 401
                                       << QString() << "Invalid signature\nCheck operator key";
    QTest::newRow("unauthorized") << int(E::ServerError) << int(S::UserUnauthorized) << 401
                                  << QString() << "User is not authorized";
    QTest::newRow("inactive") << int(E::ServerError) << int(S::UserInactive) << 403 << QString()
                              << "User is blocked";
    QTest::newRow("unverified") << int(E::ServerError) << int(S::UserUnverified) << 403 << QString()
                                << "User is not verified";
    // A non-empty server message replaces the fixed text for its type.
    QTest::newRow("message wins") << int(E::ServerError) << int(S::SessionExpired) << 401
                                  << "Срок сессии истёк"
                                  << "Срок сессии истёк";
    // The server's text stays plain text: nothing is escaped, wrapped or
    // interpreted on the way.
    QTest::newRow("markup stays as it came")
        << int(E::ServerError) << int(S::BadRequest) << 400 << "<b>Bad</b> &amp; <a href=x>"
        << "<b>Bad</b> &amp; <a href=x>";
    // Placeholders in the server's text are not filled in, so "%1" comes back as it came.
    QTest::newRow("message of a 500")
        << int(E::ServerError) << int(S::UnknowError) << 500 << "Try %1 later"
        << "Try %1 later";
    // A server's message is cut to a readable length, never inside a letter.
    const QString ellipsis(QChar(0x2026));
    // This character lies outside the Basic Multilingual Plane, so it takes two UTF-16 code units
    // in a QString.
    const QString clef = QStringLiteral("\U0001D11E");
    // Exactly 1,000 units is within the limit, so the text is kept whole with no ellipsis.
    QTest::newRow("message of 1,000 characters") << int(E::ServerError) << int(S::BadRequest) << 400
                                                 << QString(1000, 'm') << QString(1000, 'm');
    // Only the first 1,000 units are kept and an ellipsis is appended.
    QTest::newRow("message of 20,000,000 characters")
        << int(E::ServerError) << int(S::UnknowError) << 500 << QString(20000000, 'm')
        << QString(1000, 'm') + ellipsis;
    // 999 units plus the two-unit character would end at 1,001, so cutting at 1,000 would split
    // the pair; the whole character is dropped and the ellipsis follows 999 units.
    QTest::newRow("letter across the cut")
        << int(E::ServerError) << int(S::BadRequest) << 400 << QString(999, 'm') + clef + "tail"
        << QString(999, 'm') + ellipsis;
    // 998 units plus the two-unit character fill exactly 1,000, so the character stays and only
    // the tail is replaced by the ellipsis.
    QTest::newRow("letter before the cut")
        << int(E::ServerError) << int(S::BadRequest) << 400 << QString(998, 'm') + clef + "tail"
        << QString(998, 'm') + clef + ellipsis;
}

void TestRestClientErrors::errorTexts()
{
    QFETCH(int, type);
    QFETCH(int, serverType);
    QFETCH(int, httpStatus);
    QFETCH(QString, message);
    QFETCH(QString, text);

    // A default-constructed const client is enough, since only errorString's mapping is under
    // test.
    const RestClient client;
    const Rest::Error error = makeError(
        Rest::Error::Type(type), Rest::ServerError::Type(serverType), httpStatus, message);
    QCOMPARE(client.errorString(error), text);
}

void TestRestClientErrors::titledTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // A title alone is not returned; with no error text the result stays empty.
    QTest::newRow("success has no text")
        << int(Rest::Error::NoError) << QString() << "Error update a point address" << QString();
    QTest::newRow("title above the text")
        << int(Rest::Error::NetworkError) << QString() << "Error update a point address"
        << "Error update a point address\nNetwork error\nCheck internet connection or proxy "
           "settings";
    // The title sits on its own line above the message, and neither "%1" nor "%2" is substituted.
    QTest::newRow("title above the server's message")
        << int(Rest::Error::ServerError) << "Адрес %2 не найден"
        << "Title %1"
        << "Title %1\nАдрес %2 не найден";
}

void TestRestClientErrors::titledTexts()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const RestClient client;
    // Server type and status are fixed here, so only the error type, message and title vary per
    // row.
    const Rest::Error error
        = makeError(Rest::Error::Type(type), Rest::ServerError::BadRequest, 400, message);
    QCOMPARE(client.errorStringWithTitle(error, title), text);
}

// action holds the expected return of handleError; disconnected and blocked hold how many times
// each signal should fire.
void TestRestClientErrors::sessionEndingErrors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("serverType");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("disconnected");
    QTest::addColumn<int>("blocked");

    using E = Rest::Error;
    using S = Rest::ServerError;
    // Only these two rows fire a signal; invalid session, permissions, network and success return
    // 0 and stay silent.
    QTest::newRow("expired") << int(E::ServerError) << int(S::SessionExpired) << 2 << 1 << 0;
    QTest::newRow("inactive") << int(E::ServerError) << int(S::UserInactive) << 3 << 0 << 1;
    QTest::newRow("invalid session")
        << int(E::ServerError) << int(S::SessionInvalid) << 0 << 0 << 0;
    QTest::newRow("permissions") << int(E::ServerError) << int(S::Permissions) << 0 << 0 << 0;
    QTest::newRow("network") << int(E::NetworkError) << int(S::NoError) << 0 << 0 << 0;
    QTest::newRow("success") << int(E::NoError) << int(S::NoError) << 0 << 0 << 0;
}

void TestRestClientErrors::sessionEndingErrors()
{
    QFETCH(int, type);
    QFETCH(int, serverType);
    QFETCH(int, action);
    QFETCH(int, disconnected);
    QFETCH(int, blocked);

    RestClient client;
    // Spies must be attached before handleError, or emissions would be missed.
    QSignalSpy disconnectedSpy(client.IAccess::signaler, &AccessSignaler::disconnected);
    QSignalSpy blockedSpy(client.IAccess::signaler, &AccessSignaler::userBlocked);
    const Rest::Error error
        = makeError(Rest::Error::Type(type), Rest::ServerError::Type(serverType), 401);
    // Status 401 is used in every row, so rows differ only by error and server type.
    QCOMPARE(client.handleError(error), action);
    QCOMPARE(disconnectedSpy.count(), disconnected);
    QCOMPARE(blockedSpy.count(), blocked);
    // Any emitted signal carries, as its first argument, the same text errorString gives for this
    // error.
    const QString expected = client.errorString(error);
    for (const QSignalSpy *spy : { &disconnectedSpy, &blockedSpy }) {
        if (!spy->isEmpty())
            QCOMPARE(spy->at(0).at(0).toString(), expected);
    }
}

// Repeated session-ending errors signal only once until a new login resets the reporting.
void TestRestClientErrors::sessionEndReportedOncePerSession()
{
    RestClient client;
    QSignalSpy disconnected(client.IAccess::signaler, &AccessSignaler::disconnected);
    QSignalSpy blocked(client.IAccess::signaler, &AccessSignaler::userBlocked);
    const Rest::Error expired
        = makeError(Rest::Error::ServerError, Rest::ServerError::SessionExpired, 401);
    const Rest::Error inactive
        = makeError(Rest::Error::ServerError, Rest::ServerError::UserInactive, 403);
    // Each call returns the same action, yet only the first emits disconnected.
    QCOMPARE(client.handleError(expired), 2);
    QCOMPARE(client.handleError(expired), 2);
    // Within the already-ended session an inactive-user error still returns 3 but emits no
    // userBlocked.
    QCOMPARE(client.handleError(inactive), 3);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(blocked.count(), 0);

    // A new sign-in starts a new session, whose end is reported again.
    client.login(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b"));
    // After login the same error now emits userBlocked once, and disconnected keeps its earlier
    // count.
    QCOMPARE(client.handleError(inactive), 3);
    QCOMPARE(blocked.count(), 1);
    QCOMPARE(disconnected.count(), 1);
}

// Creates a QCoreApplication rather than a GUI application, which these tests need for signals
// only.
QTEST_GUILESS_MAIN(TestRestClientErrors)

#include "testrestclienterrors.moc"
