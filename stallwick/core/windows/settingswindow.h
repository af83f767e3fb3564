#pragma once

#include "stallwick/core/storage/proxysettings.h"

#include "panelry/fieldviewwatchergroup.h"
#include "panelry/newbasewidget.h"

#include <QButtonGroup>
#include <QList>
#include <QStringList>

class AbstractFieldView;
class CheckBoxFieldView;
class FieldViewList;
class FieldViewWatcher;
class FielViewNavigationGroup;
class LineEditInputFieldView;
class PasswordInputFieldView;
class QAbstractButton;

// Interface language and HTTP proxy. A language button acts at once; the
// proxy fields are taken over with "Save", which is enabled only while a field
// differs from the values of the last resetFields().
class SettingsWindow : public NewBaseWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;

    // One button per language code, the current one (compared ignoring case)
    // checked; call once.
    void setLanguages(const QStringList &languages, const QString &current);
    void setProxySettings(const ProxySettings &proxySettings);
    ProxySettings proxySettings() const;
    // The fields as they are now become the unchanged state.
    void resetFields();
    // Tells that the proxy settings could not be saved because the key file
    // that protects the password cannot be written; the fields stay changed.
    // The message belongs to this window, whichever window is active.
    void showSaveFailure(const QString &keyFilePath);
    // Tells that the settings could not be saved because their file cannot be
    // written whole; the new ones hold for this run, the fields stay changed.
    void showFileFailure(const QString &settingsFilePath);
    void retranslate();

signals:
    void languageChanged(QString language);
    void saveButtonClicked();

protected:
    bool event(QEvent *event) override;

private slots:
    void onEnabledProxyFieldChanged(QVariant value);
    void onLangButtonToggled(QAbstractButton *button, bool checked);
    void onGroupStateChanged(FieldViewWatcherGroup::State state);

private:
    void createFields();
    void createWatchers();
    void showNotSaved(const QString &text);
    // Host, port, user and password: usable only with "Use proxy" ticked.
    QList<AbstractFieldView *> proxyFields() const;

    QButtonGroup languageButtonGroup;
    FieldViewList *fieldViewList = nullptr;
    CheckBoxFieldView *useProxyFieldView = nullptr;
    LineEditInputFieldView *hostFieldView = nullptr;
    LineEditInputFieldView *portFieldView = nullptr;
    LineEditInputFieldView *userFieldView = nullptr;
    PasswordInputFieldView *passwordFieldView = nullptr;
    FieldViewWatcherGroup *watcherGroup = nullptr;
    QList<FieldViewWatcher *> watchers;
    FielViewNavigationGroup *navigationGroup = nullptr;
};
