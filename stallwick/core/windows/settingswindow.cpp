#include "stallwick/core/windows/settingswindow.h"

#include "panelry/checkboxfieldview.h"
#include "panelry/checkboxmaketfieldview.h"
#include "panelry/fieldviewlist.h"
#include "panelry/fieldviewwatcher.h"
#include "panelry/fielviewnavigationgroup.h"
#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"
#include "panelry/passwordinputfieldview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// A port is a number from 1 to 65535; anything else reads as 0 (none), so
// that a typing slip never turns into another port.
int portFromText(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

} // namespace

SettingsWindow::SettingsWindow(QWidget *parent) : NewBaseWidget(parent)
{
    languageButtonGroup.setExclusive(true);
    createFields();
    createWatchers();
    onEnabledProxyFieldChanged(false);

    setButtonEnabled(false);
    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setEscCloseEnabled(true);
    setContentWidget(fieldViewList);
    setMinimumWidth(700);
    retranslate();

    connect(&languageButtonGroup, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled),
        this, &SettingsWindow::onLangButtonToggled);
    connect(this, &NewBaseWidget::buttonClicked, this, &SettingsWindow::saveButtonClicked);
}

// The watchers go after the buttons; their groups must not report it.
SettingsWindow::~SettingsWindow()
{
    delete watcherGroup;
}

void SettingsWindow::createFields()
{
    useProxyFieldView = new CheckBoxFieldView(new CheckBoxMaketFieldView(nullptr));
    connect(useProxyFieldView, &AbstractFieldView::changed, this,
        &SettingsWindow::onEnabledProxyFieldChanged);
    hostFieldView = new LineEditInputFieldView;
    portFieldView = new LineEditInputFieldView;
    userFieldView = new LineEditInputFieldView;
    passwordFieldView = new PasswordInputFieldView;
    passwordFieldView->setVisibleButtonGeneratePassword(false);
    // A proxy password is taken exactly as typed.
    passwordFieldView->setTrimmed(false);

    fieldViewList = new FieldViewList(nullptr);
    fieldViewList->setMinVisibleFields(5);
    fieldViewList->addFieldView(useProxyFieldView);
    for (AbstractFieldView *field : proxyFields())
        fieldViewList->addFieldView(field);
}

QList<AbstractFieldView *> SettingsWindow::proxyFields() const
{
    return { hostFieldView, portFieldView, userFieldView, passwordFieldView };
}

void SettingsWindow::createWatchers()
{
    watcherGroup = new FieldViewWatcherGroup(this);
    navigationGroup = new FielViewNavigationGroup(this);
    for (int i = 0; i < fieldViewList->count(); ++i) {
        auto *watcher = new FieldViewWatcher(fieldViewList->at(i), true, this);
        watchers.append(watcher);
        watcherGroup->addFieldWatcher(watcher);
        navigationGroup->addFieldWatcher(watcher);
    }
    connect(watcherGroup, &FieldViewWatcherGroup::stageChanged, this,
        &SettingsWindow::onGroupStateChanged);
}

void SettingsWindow::setLanguages(const QStringList &languages, const QString &current)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("LanguageGroupButtonFrame"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString &language : languages) {
        auto *button = new QPushButton(language, frame);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        // Checked before it joins the group, so that no language is sent.
        button->setChecked(language.compare(current, Qt::CaseInsensitive) == 0);
        languageButtonGroup.addButton(button);
        layout->addWidget(button);
    }
    headerWidget()->setWidget(frame);
}

void SettingsWindow::setProxySettings(const ProxySettings &proxySettings)
{
    useProxyFieldView->setValue(proxySettings.useProxy);
    hostFieldView->setValue(proxySettings.host);
    // Port 0 is no port: the field stays empty rather than showing "0".
    portFieldView->setValue(
        proxySettings.port > 0 ? QString::number(proxySettings.port) : QString());
    userFieldView->setValue(proxySettings.user);
    passwordFieldView->setValue(proxySettings.password);
}

ProxySettings SettingsWindow::proxySettings() const
{
    ProxySettings proxy;
    proxy.useProxy = useProxyFieldView->value().toBool();
    proxy.host = hostFieldView->value().toString();
    proxy.port = portFromText(portFieldView->value().toString());
    proxy.user = userFieldView->value().toString();
    proxy.password = passwordFieldView->value().toString();
    return proxy;
}

void SettingsWindow::resetFields()
{
    for (FieldViewWatcher *watcher : qAsConst(watchers))
        watcher->setSourceValue(watcher->field()->value());
    navigationGroup->setFocusToFirst();
}

void SettingsWindow::showSaveFailure(const QString &keyFilePath)
{
    showNotSaved(
        tr("The proxy password cannot be saved: the key file \"%1\" that protects it cannot be "
           "written. The new proxy settings hold until the program ends; the saved ones are "
           "kept.")
            .arg(keyFilePath));
}

void SettingsWindow::showFileFailure(const QString &settingsFilePath)
{
    showNotSaved(
        tr("The settings cannot be written to the file \"%1\": its disk may be full, or the file "
           "may not be writable. The new settings hold until the program ends; the saved ones are "
           "kept.")
            .arg(settingsFilePath));
}

// The message belongs to this window, whichever window is active.
void SettingsWindow::showNotSaved(const QString &text)
{
    NewDialogWidget::info(tr("Settings not saved"), text, true, Qt::PlainText, this);
}

void SettingsWindow::retranslate()
{
    useProxyFieldView->maket()->setCaption(tr("Use proxy"));
    hostFieldView->maket()->setCaption(tr("Host"));
    portFieldView->maket()->setCaption(tr("Port"));
    userFieldView->maket()->setCaption(tr("User"));
    passwordFieldView->maket()->setCaption(tr("Password"));
    headerWidget()->setTitle(tr("Settings"));
    setButtonText(tr("Save"));
}

bool SettingsWindow::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return NewBaseWidget::event(event);
}

void SettingsWindow::onEnabledProxyFieldChanged(QVariant value)
{
    const bool enabled = value.toBool();
    for (AbstractFieldView *field : proxyFields())
        field->setEnabled(enabled);
}

void SettingsWindow::onLangButtonToggled(QAbstractButton *button, bool checked)
{
    if (checked)
        emit languageChanged(button->text());
}

void SettingsWindow::onGroupStateChanged(FieldViewWatcherGroup::State state)
{
    setButtonEnabled(state.changed);
}
