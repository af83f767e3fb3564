#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class NewDialogWidget;
class QDomElement;
class QNetworkAccessManager;
class QNetworkReply;

// One entry of the update server's versions file.
struct ProgramVersion
{
    QString version;
    bool required = false;
    // Download address of the 32-bit Windows build.
    QString url;

    // An entry without a version or without an address is left out.
    bool isValid() const;
    bool operator<(const ProgramVersion &other) const;

    static ProgramVersion fromElement(const QDomElement &program);
};

// The update check before sign-in: fetches the versions file and either lets
// the program go on (canWork), offers a newer version, or ends the program
// when an update is required or the check fails. Deletes itself (deferred)
// when its work is done.
class CheckVersion : public QObject
{
    Q_OBJECT

public:
    // updateHost is a host name, optionally followed by ":port".
    explicit CheckVersion(const QString &updateHost, QObject *parent = nullptr);
    ~CheckVersion() override;

    // -1, 0 or 1 as a is older than, the same as or newer than b; parts that
    // are not numbers count as 0, and of two equal prefixes the longer wins.
    static int compareVersions(const QString &a, const QString &b);

    // The answer time-out, 60 s unless changed.
    void setTimeoutInterval(int milliseconds);

signals:
    // Emitted once: no newer version exists, or the operator chose to go on.
    void canWork();

public slots:
    void check();

private slots:
    void needExit();
    void replyFinished(QNetworkReply *reply);
    void timeout();
    void proceed();

private:
    QString address(const QString &path) const;
    void readVersions(const QDomElement &root);
    void decide();
    void showUpdateDialog(const ProgramVersion &entry, bool required);
    void showErrorDialog(const QString &errorText);
    QString versionLink(const ProgramVersion &entry) const;

    QString updateHost;
    QList<ProgramVersion> versions;
    QNetworkAccessManager *manager;
    NewDialogWidget *dialog;
    QTimer timer;
    bool workAllowed = false;
};
