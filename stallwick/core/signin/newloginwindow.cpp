/*
 * Builds the sign-in form from field views, checks each field through watchers and turns their
 * results into enabled buttons and tool tips that list the reasons. All four watchers feed
 * watcherGroup, which enables "Enter". The number, login and password watchers alone feed
 * keyWatcherGroup, which enables the create-key button, and navigationGroup, whose end also tries
 * to sign in. Remembered accounts become items of a model behind the number field's completer, and
 * choosing one fills the fields. A new key path rechecks the verification type, and a language
 * change rebuilds the captions, choices and tips through retranslate.
 */
#include "stallwick/core/signin/newloginwindow.h"

#include "stallwick/core/signin/keyfiledialog.h"
#include "stallwick/core/signin/verificationtypefieldadditionview.h"
#include "stallwick/core/signin/verificationtypefieldvalidator.h"

#include "panelry/extentedmaketfieldview.h"
#include "panelry/fieldviewlist.h"
#include "panelry/fielviewnavigationgroup.h"
#include "panelry/groupradiobuttonvariantfieldview.h"
#include "panelry/iconcreater.h"
#include "panelry/newheaderwidget.h"
#include "panelry/passwordinputfieldview.h"
#include "panelry/regexpvalidator.h"
#include "panelry/standardvalidator.h"

#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QStandardItemModel>
#include <QToolButton>

namespace {

// Roles of an account item; the number is also what the completer matches.
enum AccountRole {
    // The roles start above Qt::UserRole, so they do not clash with Qt's own display and edit
    // roles; LoginRole, KeyPathRole and TypeRole follow as consecutive values.
    NumberRole = Qt::UserRole + 1,
    LoginRole,
    KeyPathRole,
    TypeRole,
};

// Ten digits, the first not 0.
const char NumberPattern[] = "^[1-9]{1,1}\\d{9,9}$";

// Where the key file dialog opens: the folder of the current key when there
// is one, else the home folder.
QString keyStartFolder(const QString &keyPath)
{
    // Examples: "/keys/a.private.key" in an existing "/keys" gives "/keys"; an empty or relative
    // path, a path ending in a separator, or a folder that no longer exists gives the home folder.
    const QFileInfo key(keyPath);
    if (key.isAbsolute() && !key.fileName().isEmpty() && key.dir().exists())
        return key.absolutePath();
    return QDir::homePath();
}

} // namespace

NewLoginWindow::NewLoginWindow(QWidget *parent) : NewBaseWidget(parent)
{
    // The model and the completer are children of the window, so Qt deletes them with it; the
    // completer offers the model's items and matches typed text against their NumberRole data.
    accountModel = new QStandardItemModel(this);
    completer = new QCompleter(accountModel, this);
    completer->setCompletionRole(NumberRole);
    // qOverload picks the QModelIndex form of activated, so the slot can read every role of the
    // chosen item, not only its matched text.
    connect(completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
        &NewLoginWindow::onAccountCompleterActivated);

    // The order matters: the watchers need the field views, and retranslate below uses the
    // watchers, their group and the settings button.
    createFields();
    createWatchers();
    createSettingsButton();

    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    // Esc is turned off as a way to close the sign-in window.
    setEscCloseEnabled(false);
    setContentWidget(fieldViewList);
    setMinimumWidth(700);
    retranslate();
    // The window's own button and the end of the navigation group both lead to onLoginClicked,
    // which rechecks the key before it signals.
    connect(this, &NewBaseWidget::buttonClicked, this, &NewLoginWindow::onLoginClicked);
}

// The watchers go after the buttons; their groups must not report it.
NewLoginWindow::~NewLoginWindow()
{
    delete watcherGroup;
    delete keyWatcherGroup;
}

void NewLoginWindow::createFields()
{
    // It is created hidden; onVerificationTypeFieldChanged shows it only while the key type is
    // chosen.
    verificationTypeFieldAdditionView = new VerificationTypeFieldAdditionView;
    verificationTypeFieldAdditionView->hide();
    connect(verificationTypeFieldAdditionView->openKeyButton(), &QToolButton::clicked, this,
        &NewLoginWindow::onOpenKeyClicked);
    // The create-key button is forwarded straight as updateKeyClicked; this window does nothing
    // else with it.
    connect(verificationTypeFieldAdditionView->createKeyButton(), &QToolButton::clicked, this,
        &NewLoginWindow::updateKeyClicked);

    numberFieldView = new LineEditInputFieldView;
    numberFieldView->setMask(QStringLiteral("9999999999;."));
    // Typing an agent number offers the remembered accounts whose number matches.
    numberFieldView->setCompleter(completer);
    loginFieldView = new LineEditInputFieldView;
    passwordFieldView = new PasswordInputFieldView;
    passwordFieldView->setVisibleButtonGeneratePassword(false);
    verificationTypeFieldView = new GroupRadioButtonVariantFieldView(
        3, new ExtentedMaketFieldView(verificationTypeFieldAdditionView, nullptr));
    connect(verificationTypeFieldView, &AbstractFieldView::changed, this,
        &NewLoginWindow::onVerificationTypeFieldChanged);

    fieldViewList = new FieldViewList(nullptr);
    fieldViewList->setMinVisibleFields(4);
    fieldViewList->addFieldView(numberFieldView);
    fieldViewList->addFieldView(loginFieldView);
    fieldViewList->addFieldView(passwordFieldView);
    fieldViewList->addFieldView(verificationTypeFieldView);
}

// The caption shows nothing of a check: the reasons live in the tool tips of
// the buttons, and an empty form must not start out marked.
FieldViewWatcher *NewLoginWindow::createWatcher(
    AbstractFieldView *field, AbstractValidator *validator)
{
    auto *watcher = new FieldViewWatcher(field, true, this);
    watcher->setValidatorDescriptionDisplayEnabled(false);
    watcher->setValidator(validator);
    // Every watcher's change refreshes the tool tips of "Enter" and of the create-key button, not
    // only its own field's.
    connect(watcher, &FieldViewWatcher::stageChanged, this,
        &NewLoginWindow::onFieldWatcherStateChanged);
    return watcher;
}

void NewLoginWindow::createWatchers()
{
    // The number is required and must match NumberPattern: "1234567890" passes, while "0123456789"
    // and the nine digits "123456789" fail.
    auto *numberValidator = new RegExpValidator(this);
    numberValidator->setRequered(true);
    numberValidator->setRegExp(QLatin1String(NumberPattern));
    // One text validator object serves both login and password, with Russian letters and white
    // space turned off.
    auto *textValidator = new StandardValidator(true, this);
    textValidator->setRussianEnabled(false);
    textValidator->setWhiteSpaceEnabled(false);

    numberWatcher = createWatcher(numberFieldView, numberValidator);
    loginWatcher = createWatcher(loginFieldView, textValidator);
    passwordWatcher = createWatcher(passwordFieldView, textValidator);
    // The type's validator is given the addition view, which holds the key path, so the key file
    // takes part in the check of the type.
    verificationTypeWatcher = createWatcher(verificationTypeFieldView,
        new VerificationTypeFieldValidator(verificationTypeFieldAdditionView, this));
    // A new key path rechecks the type, because the type's own value did not change.
    connect(verificationTypeFieldAdditionView, &VerificationTypeFieldAdditionView::keyPathChanged,
        this, &NewLoginWindow::checkKey);

    // keyWatcherGroup leaves out the type, so a key can be created before any key file is chosen.
    watcherGroup = new FieldViewWatcherGroup(this);
    connect(watcherGroup, &FieldViewWatcherGroup::stageChanged, this,
        &NewLoginWindow::onGroupStateChanged);
    keyWatcherGroup = new FieldViewWatcherGroup(this);
    connect(keyWatcherGroup, &FieldViewWatcherGroup::stageChanged, this,
        &NewLoginWindow::onGroupStateChanged2);
    navigationGroup = new FielViewNavigationGroup(this);
    connect(
        navigationGroup, &FielViewNavigationGroup::finished, this, &NewLoginWindow::onLoginClicked);
    for (FieldViewWatcher *watcher : { numberWatcher, loginWatcher, passwordWatcher }) {
        watcherGroup->addFieldWatcher(watcher);
        keyWatcherGroup->addFieldWatcher(watcher);
        navigationGroup->addFieldWatcher(watcher);
    }
    watcherGroup->addFieldWatcher(verificationTypeWatcher);
    // The starting states are applied at once, so both buttons match the form before any field
    // changes.
    onGroupStateChanged(watcherGroup->state());
    onGroupStateChanged2(keyWatcherGroup->state());
}

void NewLoginWindow::createSettingsButton()
{
    settingsButton = new QToolButton;
    settingsButton->setObjectName(QStringLiteral("pushButtonSettings"));
    settingsButton->setIcon(IconCreater::create(QStringLiteral("settings"), false));
    settingsButton->setAutoRaise(true);
    settingsButton->setCursor(Qt::PointingHandCursor);
    // The settings button sits in the header and only forwards its click as openSettingsClicked.
    headerWidget()->setWidget(settingsButton);
    connect(settingsButton, &QToolButton::clicked, this, &NewLoginWindow::openSettingsClicked);
}

void NewLoginWindow::setAccounts(const QList<Account> &accounts)
{
    // Clearing first drops every earlier account, so an empty list leaves the completer nothing to
    // offer.
    accountModel->clear();
    for (const Account &account : accounts) {
        auto *item = new QStandardItem;
        item->setData(account.number(), NumberRole);
        item->setData(account.login(), LoginRole);
        item->setData(account.keyPath(), KeyPathRole);
        item->setData(account.verificationType(), TypeRole);
        item->setEditable(false);
        accountModel->appendRow(item);
    }
    // The texts are built once all items exist, in the current language; retranslate rebuilds them
    // the same way.
    updateAccountItemTexts();
}

QString NewLoginWindow::number() const
{
    return numberFieldView->value().toString();
}

void NewLoginWindow::setNumber(const QString &number)
{
    numberFieldView->setValue(number);
}

QString NewLoginWindow::login() const
{
    return loginFieldView->value().toString();
}

void NewLoginWindow::setLogin(const QString &login)
{
    loginFieldView->setValue(login);
}

QString NewLoginWindow::password()
{
    const QString password = passwordFieldView->value().toString();
    // The field is emptied on reading, so a second call before new input returns an empty string.
    passwordFieldView->setValue(QVariant());
    return password;
}

QString NewLoginWindow::keyPath() const
{
    return verificationTypeFieldAdditionView->keyPath();
}

void NewLoginWindow::setKeyPath(const QString &keyPath)
{
    verificationTypeFieldAdditionView->setKeyPath(keyPath);
}

int NewLoginWindow::verificationType() const
{
    return verificationTypeFieldView->value().toInt();
}

void NewLoginWindow::setVerificationType(int type)
{
    // The radio group keeps its choices as the strings added in retranslate, so the number is
    // written as text: 1 becomes "1".
    verificationTypeFieldView->setValue(QString::number(type));
}

void NewLoginWindow::retranslate()
{
    numberFieldView->maket()->setCaption(tr("Unique agent number"));
    loginFieldView->maket()->setCaption(tr("Operator login"));
    passwordFieldView->maket()->setCaption(tr("Operator password"));
    verificationTypeFieldView->maket()->setCaption(tr("Verification type"));

    // The chosen type is kept across the rebuild of the choices, so a language change does not
    // lose the selection.
    const QVariant type = verificationTypeFieldView->value();
    verificationTypeFieldView->clearValues();
    verificationTypeFieldView->addValue(QStringLiteral("0"), tr("SMS"));
    verificationTypeFieldView->addValue(QStringLiteral("1"), tr("Key"));
    verificationTypeFieldView->setValue(type);

    watcherGroup->updateValidatorDescription();
    settingsButton->setToolTip(tr("Open settings form"));
    verificationTypeFieldAdditionView->openKeyButton()->setToolTip(tr("Open key"));
    // The tool tips hold translated reasons, so they are rebuilt too, as are the account texts
    // next.
    onFieldWatcherStateChanged(verificationTypeWatcher->state());
    updateAccountItemTexts();
    headerWidget()->setTitle(tr("Sign in"));
    setButtonText(tr("Enter"));
}

bool NewLoginWindow::event(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed or removed; the base class still gets
    // every event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return NewBaseWidget::event(event);
}

void NewLoginWindow::showEvent(QShowEvent *event)
{
    NewBaseWidget::showEvent(event);
    // This runs after the base class has shown the window, so focus is set on visible fields.
    focusFirstEmptyField();
}

// Used on show, after a completer choice and when "Enter" is refused, to send the operator to the
// next field to fill.
void NewLoginWindow::focusFirstEmptyField()
{
    navigationGroup->setFocusToFirst();
    navigationGroup->setFocusToFirstEmpty();
}

void NewLoginWindow::updateAccountItemTexts()
{
    for (int row = 0; row < accountModel->rowCount(); ++row) {
        QStandardItem *item = accountModel->item(row);
        // Example: number "1234567890" with login "op" reads "Unique agent number: 1234567890,
        // Operator login: op"; with an empty login only the number part is shown.
        QString text = QStringLiteral("%1: %2").arg(
            tr("Unique agent number"), item->data(NumberRole).toString());
        const QString login = item->data(LoginRole).toString();
        if (!login.isEmpty())
            text += QStringLiteral(", %1: %2").arg(tr("Operator login"), login);
        item->setText(text);
    }
}

QString NewLoginWindow::disabledReasons(const FieldViewWatcherGroup *group) const
{
    QStringList lines;
    const auto descriptions = group->validatorDescriptionList();
    // Each failing validator adds one line "caption: reason"; with no failures the result is an
    // empty string and no reasons are shown.
    for (const auto &entry : descriptions)
        lines.append(QStringLiteral("%1: %2").arg(entry.first->maket()->caption(), entry.second));
    if (lines.isEmpty())
        return QString();
    return QObject::tr("Disabled by: \n") + lines.join(QLatin1Char('\n'));
}

// The key file may have changed while the type stayed: check the type as it
// is now with the new key.
void NewLoginWindow::checkKey()
{
    // The type's validator runs again on the unchanged value, and the tips are then refreshed
    // directly from the new state.
    verificationTypeWatcher->update(verificationTypeFieldView->value());
    onFieldWatcherStateChanged(verificationTypeWatcher->state());
}

void NewLoginWindow::onAccountCompleterActivated(const QModelIndex &index)
{
    // The fields are filled from the chosen item, and setting the key path rechecks the type
    // through keyPathChanged. Focus then goes to the first field still empty, such as the
    // password, which accounts do not hold.
    setNumber(index.data(NumberRole).toString());
    setLogin(index.data(LoginRole).toString());
    setKeyPath(index.data(KeyPathRole).toString());
    setVerificationType(index.data(TypeRole).toInt());
    focusFirstEmptyField();
}

void NewLoginWindow::onVerificationTypeFieldChanged(QVariant value)
{
    // Only the key type shows the key name and its buttons; while hidden, the view keeps its room.
    verificationTypeFieldAdditionView->setVisible(value.toInt() == Account::Key);
}

void NewLoginWindow::onFieldWatcherStateChanged(FieldViewWatcher::State)
{
    // The tip of "Enter" lists the reasons of all four checks; the create-key tip always begins
    // with its title and adds the reasons of the three text fields.
    setButtonToolTip(disabledReasons(watcherGroup));
    QString createKeyTip = tr("Create new key");
    const QString keyReasons = disabledReasons(keyWatcherGroup);
    if (!keyReasons.isEmpty())
        createKeyTip += QLatin1Char('\n') + keyReasons;
    verificationTypeFieldAdditionView->createKeyButton()->setToolTip(createKeyTip);
}

void NewLoginWindow::onGroupStateChanged(FieldViewWatcherGroup::State state)
{
    setButtonEnabled(state.valid);
}

void NewLoginWindow::onGroupStateChanged2(FieldViewWatcherGroup::State state)
{
    verificationTypeFieldAdditionView->createKeyButton()->setEnabled(state.valid);
}

void NewLoginWindow::onOpenKeyClicked()
{
    // The dialog opens in the current key's folder and lists only names ending in "private.key".
    KeyFileDialog dialog(this, tr("Select operator key"), keyStartFolder(keyPath()),
        tr("Private key (*private.key)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Only an accepted dialog with a file changes the path, and setKeyPath then rechecks the type;
    // Cancel keeps the old key.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setKeyPath(dialog.selectedFiles().constFirst());
}

void NewLoginWindow::onLoginClicked()
{
    // A key file deleted since it was chosen disables "Enter" now.
    checkKey();
    // When "Enter" is disabled, nothing is signaled and the operator is sent to the first empty
    // field instead.
    if (isButtonEnabled())
        emit loginClicked();
    else
        focusFirstEmptyField();
}
