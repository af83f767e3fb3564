#pragma once

#include "client/rest/replyguard.h"
#include "stallwick/core/update/programversion.h"

#include <QList>
#include <QObject>
#include <QString>

class NewDialogWidget;
class QNetworkAccessManager;
class QNetworkReply;

// The update check before sign-in: fetches the versions file and either lets
// the program go on (canWork), offers a newer version, or ends the program
// when an update is required or the check fails. Deletes itself (deferred)
// when its work is done. A versions file larger than any real one is refused
// while it downloads.
class CheckVersion : public QObject
{
    Q_OBJECT

public:
    // updateHost is a host name, optionally followed by ":port".
    explicit CheckVersion(const QString &updateHost, QObject *parent = nullptr);
    ~CheckVersion() override;

    // The longest a versions file may be, in bytes.
    static constexpr qint64 MaximumFileSize = 1048576;
    // How long the answer may take from the request's start, in milliseconds;
    // ReplyGuard::DefaultDeadline unless set before check().
    void setTimeoutInterval(int milliseconds);

signals:
    // Emitted once: no newer version exists, or the operator chose to go on.
    void canWork();

public slots:
    void check();

private slots:
    void needExit();
    void replyFinished(QNetworkReply *reply);
    void proceed();

private:
    QString address(const QString &path) const;
    void decide();
    void showUpdateDialog(const ProgramVersion &entry, bool required);
    void showErrorDialog(const QString &errorText);
    QString versionLink(const ProgramVersion &entry) const;

    QString updateHost;
    QList<ProgramVersion> versions;
    QNetworkAccessManager *manager;
    NewDialogWidget *dialog;
    int timeoutInterval = Rest::ReplyGuard::DefaultDeadline;
    bool workAllowed = false;
};
