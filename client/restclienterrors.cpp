#include "client/restclient.h"
#include "client/servertext.h"

#include <QCoreApplication>

// The operator's texts for failed requests. They are plain text with "\n"
// between lines; a message from the server is passed on as it came, cut to a
// readable length but never turned into markup, and is to be shown as plain
// text.

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString twoLines(const char *first, const char *second)
{
    return QStringLiteral("%1\n%2").arg(translated(first), translated(second));
}

QString serverErrorString(const Rest::ServerError &error)
{
    if (!error.message.isEmpty())
        return ServerText::readable(error.message);
    switch (error.type) {
    case Rest::ServerError::NoError:
        return QString();
    case Rest::ServerError::UnknowError:
        if (error.httpStatus >= 500)
            return twoLines(QT_TRANSLATE_NOOP("QObject", "Server error"),
                QT_TRANSLATE_NOOP("QObject", "Please try later"));
        return translated(QT_TRANSLATE_NOOP("QObject", "Unknow error"));
    case Rest::ServerError::BadRequest:
        return twoLines(QT_TRANSLATE_NOOP("QObject", "Invalid request"),
            QT_TRANSLATE_NOOP("QObject", "Please contact support"));
    case Rest::ServerError::Forbidden:
    case Rest::ServerError::Permissions:
        return translated(
            QT_TRANSLATE_NOOP("QObject", "You do not have permission to perform this operation"));
    case Rest::ServerError::SessionExpired:
        return translated(QT_TRANSLATE_NOOP("QObject", "Session expired"));
    case Rest::ServerError::SessionInvalid:
        return twoLines(QT_TRANSLATE_NOOP("QObject", "Session invalid"),
            QT_TRANSLATE_NOOP("QObject", "Please contact support"));
    case Rest::ServerError::SignatureInvalid:
        return twoLines(QT_TRANSLATE_NOOP("QObject", "Invalid signature"),
            QT_TRANSLATE_NOOP("QObject", "Check operator key"));
    case Rest::ServerError::UserUnauthorized:
        return translated(QT_TRANSLATE_NOOP("QObject", "User is not authorized"));
    case Rest::ServerError::UserInactive:
        return translated(QT_TRANSLATE_NOOP("QObject", "User is blocked"));
    case Rest::ServerError::UserUnverified:
        return translated(QT_TRANSLATE_NOOP("QObject", "User is not verified"));
    }
    return translated(QT_TRANSLATE_NOOP("QObject", "Unknow error"));
}

} // namespace

QString RestClient::errorString(const Rest::Error &error) const
{
    switch (error.type) {
    case Rest::Error::NoError:
        return QString();
    case Rest::Error::NetworkError:
        return twoLines(QT_TRANSLATE_NOOP("QObject", "Network error"),
            QT_TRANSLATE_NOOP("QObject", "Check internet connection or proxy settings"));
    case Rest::Error::ServerError:
        return serverErrorString(error.serverError);
    case Rest::Error::ParseError:
        return twoLines(QT_TRANSLATE_NOOP("QObject", "Internal error"),
            QT_TRANSLATE_NOOP("QObject", "Please contact support"));
    case Rest::Error::CancelError:
        return translated(QT_TRANSLATE_NOOP("QObject", "Operation canceled by user"));
    }
    return QString();
}

QString RestClient::errorStringWithTitle(const Rest::Error &error, const QString &title) const
{
    const QString text = errorString(error);
    if (text.isEmpty())
        return QString();
    return QStringLiteral("%1\n%2").arg(title, text);
}
