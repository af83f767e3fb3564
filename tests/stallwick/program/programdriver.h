#pragma once

// The program in this test process against the local dealer server: a home of
// its own with settings that point at the server, and the operator's hands on
// its windows.

#include "dealerserver.h"
#include "framedriver.h"
#include "loginwindowdriver.h"
#include "testhome.h"
#include "typing.h"

#include "stallwick/core/session/newmainwindow.h"
#include "stallwick/core/signin/newloginwindow.h"
#include "stallwick/core/signin/verificationcodewindow.h"
#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/datafolder.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/settings.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/paginatorwidget.h"
#include "platform/ledgerpane/pointitemlistview.h"
#include "platform/ledgerpane/pointlistview.h"

#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <QtTest>

namespace ProgramDriver {

constexpr int AnswerWait = 30000;

inline const char *screenshotFolder()
{
    return STALLWICK_SCREENSHOTS;
}

// The program's settings store in the test home.
inline QSettings *newStore()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
}

// Points the settings at the server; updateHost defaults to the server's.
inline void pointAt(const DealerServer &server, const QString &updateHost = QString())
{
    QScopedPointer<QSettings> store(newStore());
    Settings settings(store.data(), nullptr);
    settings.setApiHost(QStringLiteral("127.0.0.1"));
    settings.setApiPort(server.port());
    settings.setUpdateHost(updateHost.isEmpty() ? server.updateHost() : updateHost);
    settings.setCaCertificatesFile(server.caFile());
}

// The seeded key operator remembered, with its key copied owner-only into
// the home folder; false when the key could not be copied.
inline bool rememberKeyOperator(const QString &homePath)
{
    const QString key = homePath + QStringLiteral("/agent_oper1.private.key");
    if (!QFile::copy(DealerServer::operatorKeyPath(), key)
        || !QFile::setPermissions(key, ownerOnly()))
        return false;
    QScopedPointer<QSettings> store(newStore());
    Account account;
    account.setNumber(QString::fromLatin1(DealerServer::NorthIden));
    account.setLogin(QStringLiteral("oper1"));
    account.setKeyPath(key);
    account.setVerificationType(Account::Key);
    AccountManager(store.data()).save(account);
    return true;
}

// Every log.txt* of the data folder.
inline QStringList logFiles()
{
    QStringList files;
    QDirIterator found(DataFolder().absolutePath(), { QStringLiteral("log.txt*") }, QDir::Files);
    while (found.hasNext())
        files.append(found.next());
    return files;
}

inline NewLoginWindow *loginWindow()
{
    return FrameDriver::visibleTopLevel<NewLoginWindow>();
}

inline bool editableSignIn(const QString &login)
{
    NewLoginWindow *window = loginWindow();
    return window && !window->isWaitStateEnabled() && window->login() == login;
}

inline NewMainWindow *mainWindow()
{
    return FrameDriver::visibleTopLevel<NewMainWindow>();
}

// The row of the point with that id in the main window's list, or null.
inline PointItemListView *rowOf(int pointId)
{
    NewMainWindow *window = mainWindow();
    auto *view = window ? window->findChild<PointListView *>() : nullptr;
    if (!view)
        return nullptr;
    const auto rows = view->pointRows();
    for (PointItemListView *row : rows) {
        if (row->isVisible() && row->item() && row->item()->point()->id()->value() == pointId)
            return row;
    }
    return nullptr;
}

inline PaginatorWidget *paginatorOf(NewMainWindow *window)
{
    return window->findChild<PaginatorWidget *>();
}

// The main window over its screen's available area (also where no window
// manager maximizes it) with its first page shown.
inline bool mainWindowAtFirstPage()
{
    NewMainWindow *window = mainWindow();
    return window && window->frameGeometry().contains(window->screen()->availableGeometry())
        && window->isEnabled() && paginatorOf(window) && paginatorOf(window)->count() > 0;
}

// Closes the window as the window system does when its close button is pressed.
inline void closeByWindowSystem(QWidget *window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// The visible message or update dialog whose title is title.
inline NewDialogWidget *dialogTitled(const QString &title)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<NewDialogWidget *>(widget);
        if (dialog && dialog->isVisible() && dialog->headerWidget()->title() == title)
            return dialog;
    }
    return nullptr;
}

// Once the window is on screen and its layout has settled; on a platform other
// than offscreen the picture's name ends in the platform's ("_xcb.png").
inline bool saveScreenshot(QWidget *widget, const QString &name)
{
    if (!QTest::qWaitForWindowExposed(widget))
        return false;
    QTest::qWait(200);
    QDir().mkpath(QLatin1String(screenshotFolder()));
    QString fileName = name;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        fileName.replace(QStringLiteral(".png"), QLatin1Char('_') + QGuiApplication::platformName() + QStringLiteral(".png"));
    return widget->grab().save(QLatin1String(screenshotFolder()) + QLatin1Char('/') + fileName);
}

// Types the password and presses "Enter" in the sign-in window; false when
// "Enter" stays disabled (its tool tip tells why).
inline bool signIn(NewLoginWindow *window, const QString &password)
{
    QLineEdit *edit = LoginWindowDriver::passwordEdit(window);
    edit->setFocus();
    typeText(edit, password);
    QPushButton *enter = LoginWindowDriver::enterButton(window);
    if (!enter->isEnabled()) {
        qWarning("Enter is disabled: %s", qPrintable(enter->toolTip()));
        return false;
    }
    QTest::mouseClick(enter, Qt::LeftButton);
    return true;
}

// A key pressed on the keyboard: it goes to the window that has the keyboard
// focus and there to its focus widget, as the window system delivers it;
// false when no window of the program has the keyboard.
inline bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    QTest::keyClick(window, key, modifiers);
    return true;
}

// Types ASCII text key by key on the keyboard (see pressKey).
inline bool typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWindow *window = QGuiApplication::focusWindow();
        if (!window)
            return false;
        QTest::keyClick(window, c.toLatin1());
    }
    return true;
}

// Fills the whole sign-in window for an operator confirmed by a one-time code.
inline void fillSmsOperator(NewLoginWindow *window, const QString &login)
{
    window->setNumber(QString::fromLatin1(DealerServer::NorthIden));
    window->setLogin(login);
    window->setVerificationType(Account::Sms);
}

// Answers the one-time code window with the code the server issued last.
inline bool enterServerCode(DealerServer &server, const QString &login)
{
    if (!QTest::qWaitFor([] { return FrameDriver::visibleTopLevel<VerificationCodeWindow>(); },
            AnswerWait))
        return false;
    auto *window = FrameDriver::visibleTopLevel<VerificationCodeWindow>();
    QLineEdit *edit = window->findChild<QLineEdit *>();
    edit->setFocus();
    typeText(edit, server.lastCode(login));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    return true;
}

// Presses the one button of the dialog titled title as soon as it shows, after
// a screenshot when a name is given; the dialog may wait in a nested loop.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer(const QString &title, const QString &screenshot = QString())
        : title(title), screenshot(screenshot)
    {
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start(50);
    }

    int answered = 0;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // Runs when the dialog is seen, before it is answered.
    std::function<void()> onAnswer;

private:
    void answer()
    {
        NewDialogWidget *dialog = dialogTitled(title);
        if (!dialog)
            return;
        text = dialog->text();
        format = dialog->textFormat();
        if (onAnswer)
            onAnswer();
        if (!screenshot.isEmpty() && answered == 0)
            saveScreenshot(dialog, screenshot);
        ++answered;
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    }

    QString title;
    QString screenshot;
    QTimer timer;
};

} // namespace ProgramDriver
