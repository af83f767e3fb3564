#include "stallwick/core/core.h"

#include "stallwick/core/session/detachedwork.h"
#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/session/session.h"
#include "stallwick/core/signin/authorizationprocess.h"
#include "stallwick/core/signin/verificationcodeinputprocesscreater.h"
#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/ownerfiles.h"
#include "stallwick/core/storage/pendingkeys.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/programlog.h"
#include "stallwick/core/storage/settings.h"
#include "stallwick/core/update/checkversion.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/resources/resources.h"

#include "client/clientconfig.h"
#include "client/restclient.h"
#include "panelry/newdialogwidget.h"
#include "platform/data/standardpointlistcreater.h"
#include "platform/ledgerpane/pointlistview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QNetworkProxy>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTranslator>

namespace {

const char languageFolder[] = ":/language";
const char sourceLanguage[] = "en";
// A file of certificate authorities holds a few of them, some kilobytes each;
// a larger file is not read at all, so that the start never waits on it.
constexpr qint64 maximumCaFileSize = 4 * 1024 * 1024;

void configureClient(ClientConfig &config, const Settings &settings)
{
    config.setUrlScheme(QStringLiteral("https"));
    config.setHostName(settings.apiHost());
    config.setBaseUrlPath(QStringLiteral("/api/v2"));
    config.setPort(settings.apiPort());
    config.setIgnoreSslErrors(false);
}

// "en" needs no file; every translation compiled in adds its language.
QStringList availableLanguages()
{
    QStringList languages { QLatin1String(sourceLanguage) };
    const QFileInfoList files = QDir(QLatin1String(languageFolder))
                                    .entryInfoList({ QStringLiteral("*.qm") }, QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : files)
        languages.append(file.baseName());
    return languages;
}

} // namespace

Core::Core() : logger(createLogger())
{
    auto *store = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName(), this);
    settings = new Settings(store, this);
    accountManager = new AccountManager(store);
    verificationCodeInputProcessCreater = new VerificationCodeInputProcessCreater;

    auto *client = new RestClient;
    client->setVerificationCodeInputProcessCreater(verificationCodeInputProcessCreater);
    client->setDebugLogEnabled(logger->isDebugEnabled());
    access = client;
    repository = client;
    repository->pointListCreater = new StandardPointListCreater;
    ClientConfig config;
    configureClient(config, *settings);
    access->setClientConfig(config);
    trustExtraCertificates();

    connect(access->signaler, &AccessSignaler::log, this, &Core::onAccessLog);
    connect(access->signaler, &AccessSignaler::disconnected, this, &Core::onAccessDisconnected);
    connect(access->signaler, &AccessSignaler::userBlocked, this, &Core::onAccessUserBlocked);
    qApp->installEventFilter(this);
}

// The session goes before the client it talks to.
Core::~Core()
{
    qApp->removeEventFilter(this);
    delete session;
    DetachedWork::finishAll();
    delete authorizationProcess;
    delete checkVersion;
    delete access;
    delete accountManager;
    delete verificationCodeInputProcessCreater;
}

log4cxx::LoggerPtr Core::createLogger()
{
    return ProgramLog::open(DataFolder().logFilePath());
}

// A dealer server with a certificate authority of its own is trusted through
// the PEM file named in the settings; certificate errors are never ignored.
void Core::trustExtraCertificates()
{
    const QString path = settings->caCertificatesFile();
    if (path.isEmpty())
        return;
    QFile file;
    const QByteArray pem = Keysmith::openRegularFileToRead(path, file)
        ? file.read(maximumCaFileSize + 1)
        : QByteArray();
    if (pem.size() > maximumCaFileSize) {
        ProgramLog::write(logger,
            QStringLiteral("The CA certificates file %1 is larger than 4 MiB and is not used")
                .arg(path),
            false);
        return;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty()) {
        qWarning("No certificate found in the CA certificates file %s", qPrintable(path));
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void Core::start()
{
    loadLanguage(settings->language());
    applyProxySettings(settings->proxy());
    startCheckVersionProcess();
}

void Core::loadLanguage(const QString &language)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    translator = new QTranslator(this);
    bool ok = translator->load(language, QLatin1String(languageFolder))
        && QCoreApplication::installTranslator(translator);
    if (!ok)
        ok = language == QLatin1String(sourceLanguage);
    if (ok) {
        settings->setLanguage(language);
    } else {
        delete translator;
        translator = nullptr;
    }
    loadQtTranslation(language);
    access->setLanguage(language);
}

// Qt's texts follow the program's: English where the program is, and a
// language Qt has no translation of leaves them English.
void Core::loadQtTranslation(const QString &language)
{
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
        qtTranslator = nullptr;
    }
    if (!translator)
        return;
    qtTranslator = new QTranslator(this);
    if (!StallwickResources::loadQtTranslation(*qtTranslator, language)
        || !QCoreApplication::installTranslator(qtTranslator)) {
        delete qtTranslator;
        qtTranslator = nullptr;
    }
}

void Core::applyProxySettings(const ProxySettings &proxySettings)
{
    if (!proxySettings.useProxy) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    const quint16 port = proxySettings.port > 0 && proxySettings.port <= 65535
        ? static_cast<quint16>(proxySettings.port)
        : 0;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxySettings.host,
        port, proxySettings.user, proxySettings.password));
}

SettingsWindow *Core::createSettingsWindow()
{
    auto *window = new SettingsWindow;
    connect(window, &SettingsWindow::languageChanged, this, &Core::onSettingsWindowLanguageChanged);
    connect(window, &SettingsWindow::saveButtonClicked, this, &Core::onSettingsWindowSavedClicked);
    window->setLanguages(availableLanguages(), settings->language());
    window->setProxySettings(settings->proxy());
    window->resetFields();
    return window;
}

void Core::onSettingsWindowLanguageChanged(QString language)
{
    loadLanguage(language);
    if (settings->setLanguage(language))
        return;
    if (auto *window = qobject_cast<SettingsWindow *>(sender()))
        window->showFileFailure(settings->fileName());
}

void Core::onSettingsWindowSavedClicked()
{
    auto *window = qobject_cast<SettingsWindow *>(sender());
    if (!window)
        return;
    const ProxySettings proxySettings = window->proxySettings();
    applyProxySettings(proxySettings);
    switch (settings->setProxy(proxySettings)) {
    case Settings::ProxySave::Saved:
        window->resetFields();
        break;
    case Settings::ProxySave::KeyFileNotWritten:
        window->showSaveFailure(settings->secretKeyFilePath());
        break;
    case Settings::ProxySave::FileNotWritten:
        window->showFileFailure(settings->fileName());
        break;
    }
}

void Core::startCheckVersionProcess()
{
    checkVersion = new CheckVersion(settings->updateHost());
    CheckVersion *check = checkVersion;
    connect(
        check, &CheckVersion::canWork, check,
        [this, check] {
            check->deleteLater();
            startAuthorizationProcess();
        },
        Qt::DirectConnection);
    check->check();
}

// What earlier saves of new keys left behind is settled first: at the
// program's start, and after a session that ended while it waited for one.
void Core::startAuthorizationProcess()
{
    const QList<PendingKeys::KeptKey> kept = PendingKeys().recover();
    authorizationProcess = new AuthorizationProcess(access, createSettingsWindow());
    connect(authorizationProcess, &AuthorizationProcess::finished, this,
        &Core::onAuthorizationProcessFinished);
    connect(authorizationProcess, &AuthorizationProcess::canceled, this,
        &Core::onAuthorizationProcessCanceled);
    const QList<Account> accounts = accountManager->accounts();
    authorizationProcess->setAccounts(accounts);
    if (!accounts.isEmpty()) {
        const int active = accountManager->activeIndex();
        const bool inRange = active >= 0 && active < accounts.size();
        authorizationProcess->setAccount(inRange ? accounts.at(active) : accounts.last());
    }
    authorizationProcess->start();
    if (!kept.isEmpty())
        authorizationProcess->showInfoLater(tr("New user keys kept"), keptKeysText(kept));
}

// Whose keys they are, where their files are, and what makes server and
// files agree; plain text.
QString Core::keptKeysText(const QList<PendingKeys::KeptKey> &kept)
{
    QStringList lines { tr("The program could not learn whether the server took these new user "
                           "keys: the server may hold them, so their files are kept."),
        QString() };
    for (const PendingKeys::KeptKey &key : kept) {
        const KeyPurpose &user = key.purpose;
        const QString pointId = QString::number(user.pointId);
        lines.append(user.isNewUser
                ? tr("Point %1 \"%2\", new user %3 (%4):")
                      .arg(pointId, user.pointTitle, user.userLogin, user.userName)
                : tr("Point %1 \"%2\", user %3 (%4), new key:")
                      .arg(pointId, user.pointTitle, user.userLogin, user.userName));
        QStringList names;
        for (const QString &file : key.files)
            names.append(QFileInfo(file).fileName());
        lines.append(
            tr("folder: %1")
                .arg(QDir::toNativeSeparators(QFileInfo(key.files.first()).absolutePath())));
        lines.append(tr("files: %1").arg(names.join(QStringLiteral(", "))));
        lines.append(QString());
    }
    lines.append(tr("Save each of these users again with \"Generate new keys\" so that the server "
                    "and the files agree; a new user that its point does not list is to be created "
                    "again."));
    return lines.join(QLatin1Char('\n'));
}

void Core::onAuthorizationProcessFinished()
{
    const Account account = authorizationProcess->account();
    if (!accountManager->save(account))
        showNotRemembered();
    // The message waits in a nested loop, in which the sign-in may have ended.
    if (!authorizationProcess)
        return;
    access->setPrivateKey(account.verificationType() == Account::Key ? account.keyPath() : QString());

    auto *client = dynamic_cast<RestClient *>(access);
    if (!client) {
        authorizationProcess->deleteLater();
        startSessionProcess(false);
        return;
    }
    auto *context = new QObject;
    connect(client, &RestClient::testAddressSupportFinished, context,
        [this, client, context](bool isSupported) {
            onAddressSupportTested(client, context, isSupported);
        });
    client->startTestAddressSupport();
}

// Runs once: the connection ends with its context object.
void Core::onAddressSupportTested(RestClient *client, QObject *context, bool isSupported)
{
    disconnect(client, nullptr, context, nullptr);
    context->deleteLater();
    if (authorizationProcess)
        authorizationProcess->deleteLater();
    client->setAddressIgnoreEnabled(!isSupported);
    startSessionProcess(!isSupported);
}

void Core::startSessionProcess(bool addressIgnored)
{
    auto *view = new PointListView(addressIgnored);
    session = new Session(repository, view, createSettingsWindow());
    connect(session, &Session::canceled, this, &Core::onSessionCanceled);
    session->start();
}

void Core::onAuthorizationProcessCanceled()
{
    if (authorizationProcess)
        authorizationProcess->deleteLater();
    QCoreApplication::quit();
}

void Core::onAccessLog(QString text, bool isDebug)
{
    ProgramLog::write(logger, text, isDebug);
}

void Core::onAccessDisconnected(QString text)
{
    showLogout(text);
}

void Core::onAccessUserBlocked(QString text)
{
    showLogout(text);
}

// The server's text is shown as it came, as plain text.
void Core::showLogout(const QString &text)
{
    QWidget *window = QApplication::activeWindow();
    if (window)
        window->hide();
    NewDialogWidget::info(tr("Logout"), text, true, Qt::PlainText, window);
    logout();
}

// The sign-in goes on; the operator learns that the next start will not offer it.
void Core::showNotRemembered()
{
    NewDialogWidget::info(tr("Sign-in not remembered"),
        tr("This sign-in cannot be remembered: the settings file \"%1\" cannot be written; its "
           "disk may be full, or the file may not be writable. The sign-ins remembered before are "
           "kept.")
            .arg(settings->fileName()),
        true, Qt::PlainText, QApplication::activeWindow());
}

void Core::onSessionCanceled()
{
    logout();
}

// Answers still owed to the session are dropped; the session goes at once,
// also from inside one of its own nested loops, which its destructor ends.
void Core::logout()
{
    if (auto *client = dynamic_cast<RestClient *>(access))
        client->logout();
    delete session;
    if (authorizationProcess)
        return;
    startAuthorizationProcess();
}

bool Core::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && event->spontaneous()) {
        auto *window = qobject_cast<NewMainWindow *>(watched);
        if (window && window->isWindow())
            QCoreApplication::quit();
    }
    return QObject::eventFilter(watched, event);
}
