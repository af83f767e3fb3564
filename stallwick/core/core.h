#pragma once

#include "stallwick/core/storage/pendingkeys.h"
#include "stallwick/core/storage/proxysettings.h"

#include <log4cxx/logger.h>

#include <QObject>
#include <QPointer>

class AccountManager;
class AuthorizationProcess;
class CheckVersion;
class IAccess;
class IRepository;
class QTranslator;
class RestClient;
class Session;
class Settings;
class SettingsWindow;
class VerificationCodeInputProcessCreater;

// The program's top controller: owns the client, the log, the settings and
// the translator, and leads from stage to stage: language and proxy, update
// check, sign-in, the address-support probe, the session, and back to sign-in
// after a logout. Never blocks; each stage reports back by a signal.
class Core : public QObject
{
    Q_OBJECT

public:
    Core();
    ~Core() override;

    static log4cxx::LoggerPtr createLogger();
    static void applyProxySettings(const ProxySettings &proxySettings);
    void loadLanguage(const QString &language);
    // A new settings window filled with the stored language and proxy; the
    // receiver owns it.
    SettingsWindow *createSettingsWindow();
    void logout();

    // Closing the main window through the window system ends the program.
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void start();
    void startCheckVersionProcess();
    void startAuthorizationProcess();
    void startSessionProcess(bool addressIgnored);
    void onAuthorizationProcessFinished();
    void onAuthorizationProcessCanceled();
    void onAccessLog(QString text, bool isDebug);
    void onAccessDisconnected(QString text);
    void onAccessUserBlocked(QString text);
    void onSessionCanceled();
    void onSettingsWindowLanguageChanged(QString language);
    void onSettingsWindowSavedClicked();

private:
    void trustExtraCertificates();
    void loadQtTranslation(const QString &language);
    void onAddressSupportTested(RestClient *client, QObject *context, bool isSupported);
    void showLogout(const QString &text);
    void showNotRemembered();
    static QString keptKeysText(const QList<PendingKeys::KeptKey> &kept);

    IAccess *access;
    IRepository *repository;
    log4cxx::LoggerPtr logger;
    Settings *settings;
    QTranslator *translator = nullptr;
    // Qt's own texts in the language of the program's translation.
    QTranslator *qtTranslator = nullptr;
    AccountManager *accountManager;
    QPointer<AuthorizationProcess> authorizationProcess;
    QPointer<Session> session;
    VerificationCodeInputProcessCreater *verificationCodeInputProcessCreater;
    QPointer<CheckVersion> checkVersion;
};
