#pragma once

#include "stallwick/core/signin/authorizationprocess.h"
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/storage/settings.h"
#include "stallwick/core/windows/settingswindow.h"
#include "stallwick/core/signin/verificationcodeinputprocesscreater.h"
#include "stallwick/core/signin/verificationcodewindow.h"

#include "client/clientconfig.h"
#include "client/restclient.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include "dealerserver.h"
#include "framedriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

// What the program's controller does around a sign-in, for the tests of the
// sign-in process until the program has its own: a client aimed at the local
// dealer server, the code entry factory, the settings store and window, the
// translation, and the "Logout" message when the server ends the session.
class SignInStandIn
{
public:
    // host, when given, names the server in place of 127.0.0.1.
    SignInStandIn(
        const DealerServer &server, const QString &qmFile, const QString &host = QString())
        : qmFile(qmFile)
    {
        ClientConfig config;
        server.configure(config);
        if (!host.isEmpty())
            config.setHostName(host);
        client.setClientConfig(config);
        client.setLanguage(QStringLiteral("en"));
        client.setVerificationCodeInputProcessCreater(&codes);
        store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
            QStringLiteral("Fenwary"), QStringLiteral("Fenwary Stallwick"));
        settings = std::make_unique<Settings>(store.get(), nullptr);
        QObject::connect(client.IAccess::signaler, &AccessSignaler::log,
            [this](const QString &text, bool) { lines.append(text); });
        QObject::connect(client.IAccess::signaler, &AccessSignaler::disconnected,
            [this](const QString &text) { logout(text); });
        QObject::connect(client.IAccess::signaler, &AccessSignaler::userBlocked,
            [this](const QString &text) { logout(text); });
    }

    ~SignInStandIn()
    {
        delete process;
        QCoreApplication::removeTranslator(&translator);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void startAuthorization(const QList<Account> &accounts = {}, const Account *active = nullptr)
    {
        process = new AuthorizationProcess(&client, createSettingsWindow());
        QObject::connect(process, &AuthorizationProcess::finished, [this] { onFinished(); });
        QObject::connect(process, &AuthorizationProcess::canceled, [this] {
            ++canceled;
            process->deleteLater();
        });
        process->setAccounts(accounts);
        if (active)
            process->setAccount(*active);
        process->start();
    }

    SettingsWindow *createSettingsWindow()
    {
        auto *window = new SettingsWindow;
        QObject::connect(window, &SettingsWindow::languageChanged,
            [this](const QString &language) { loadLanguage(language); });
        QObject::connect(window, &SettingsWindow::saveButtonClicked, [this, window] {
            const ProxySettings proxy = window->proxySettings();
            applyProxy(proxy);
            settings->setProxy(proxy);
            window->resetFields();
        });
        window->setLanguages({ QStringLiteral("en"), QStringLiteral("ru") }, settings->language());
        window->setProxySettings(settings->proxy());
        window->resetFields();
        return window;
    }

    void loadLanguage(const QString &language)
    {
        QCoreApplication::removeTranslator(&translator);
        if (language == QLatin1String("ru") && translator.load(qmFile))
            QCoreApplication::installTranslator(&translator);
        settings->setLanguage(language);
        client.setLanguage(language);
    }

    static void applyProxy(const ProxySettings &proxy)
    {
        if (!proxy.useProxy) {
            QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
            return;
        }
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host,
            static_cast<quint16>(proxy.port), proxy.user, proxy.password));
    }

    NewLoginWindow *loginWindow() const { return FrameDriver::visibleTopLevel<NewLoginWindow>(); }

    RestClient client;
    VerificationCodeInputProcessCreater codes;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<Settings> settings;
    QTranslator translator;
    QString qmFile;
    QPointer<AuthorizationProcess> process;
    QStringList lines;
    QStringList logouts;
    Account signedIn;
    int finished = 0;
    int canceled = 0;

private:
    void onFinished()
    {
        ++finished;
        signedIn = process->account();
        client.setPrivateKey(
            signedIn.verificationType() == Account::Key ? signedIn.keyPath() : QString());
        process->deleteLater();
    }

    // A sign-in process that still runs keeps its window: only the message.
    void logout(const QString &text)
    {
        logouts.append(text);
        if (QWidget *active = QApplication::activeWindow())
            active->hide();
        NewDialogWidget::info(QStringLiteral("Logout"), text, true);
    }
};

// Answers the windows that wait in nested loops: messages are recorded and
// closed, file dialogs and code windows are answered from queues.
class DialogDriver : public QObject
{
public:
    struct Message
    {
        QString title;
        QString text;
        Qt::TextFormat format;
    };

    // A code answer that types the server's latest code.
    static QString serverCode() { return QStringLiteral("<server>"); }

    DialogDriver(DealerServer *server, const QString &login) : server(server), login(login)
    {
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start(20);
    }

    QList<Message> messages;
    // Titles of the messages answered with their left button; the others
    // are confirmed.
    QStringList declined;
    // Paths to choose in file dialogs; an empty one cancels.
    QStringList fileAnswers;
    // Codes to type in code windows; an empty one closes the window.
    QStringList codeAnswers;
    int fileDialogs = 0;
    QStringList phones;
    // Runs when a message shows, before it is closed.
    std::function<void(NewDialogWidget *)> onMessage;
    // Runs when a file dialog shows, before it is answered.
    std::function<void()> onFileDialog;
    // Runs when a code window shows, before it is answered.
    std::function<void(VerificationCodeWindow *)> onCodeWindow;

    // The operator whose latest code serverCode() types from now on.
    void setCodeLogin(const QString &codeLogin) { login = codeLogin; }

private:
    template<class T> T *unhandled()
    {
        T *widget = FrameDriver::visibleTopLevel<T>();
        // Guarded: a new window may get the address of a deleted one.
        handled.removeAll(QPointer<QObject>());
        if (!widget || handled.contains(widget))
            return nullptr;
        handled.append(widget);
        return widget;
    }

    // An answer may start a nested loop (the next message, a file dialog):
    // it runs from a timer of its own, so that this one goes on meanwhile.
    void answer()
    {
        if (auto *dialog = unhandled<QFileDialog>())
            QTimer::singleShot(0, dialog, [this, dialog] { answerFileDialog(dialog); });
        else if (auto *window = unhandled<VerificationCodeWindow>())
            QTimer::singleShot(0, window, [this, window] { answerCodeWindow(window); });
        else if (auto *message = unhandled<NewDialogWidget>())
            QTimer::singleShot(0, message, [this, message] { answerMessage(message); });
    }

    void answerFileDialog(QFileDialog *dialog)
    {
        ++fileDialogs;
        if (onFileDialog)
            onFileDialog();
        const QString path = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field, as the operator would (selectFile
        // leaves a name field that has the focus alone).
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name)
            name->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    }

    void answerCodeWindow(VerificationCodeWindow *window)
    {
        phones.append(window->findChild<QLabel *>(QStringLiteral("labelCaption"))->text());
        if (onCodeWindow)
            onCodeWindow(window);
        QString code = codeAnswers.isEmpty() ? QString() : codeAnswers.takeFirst();
        if (code.isEmpty()) {
            emit window->closeClicked();
            return;
        }
        if (code == serverCode())
            code = server->lastCode(login);
        QTest::keyClicks(window->findChild<QLineEdit *>(), code);
        QTest::keyClick(window->findChild<QLineEdit *>(), Qt::Key_Return);
    }

    void answerMessage(NewDialogWidget *message)
    {
        const QLabel *text = message->findChild<QLabel *>(QStringLiteral("labelText"));
        messages.append({ message->headerWidget()->title(), message->text(), text->textFormat() });
        if (onMessage)
            onMessage(message);
        if (declined.contains(message->headerWidget()->title()))
            emit message->leftButtonClicked();
        else
            emit message->buttonClicked();
    }

    DealerServer *server;
    QString login;
    QTimer timer;
    QList<QPointer<QObject>> handled;
};
