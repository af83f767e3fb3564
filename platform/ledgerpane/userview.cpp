#include "platform/ledgerpane/userview.h"

#include "panelry/abstractmaketfieldview.h"
#include "panelry/checkboxfieldview.h"
#include "panelry/comboboxvariantfieldview.h"
#include "panelry/fieldviewwatcher.h"
#include "panelry/fieldviewwatchergroup.h"
#include "panelry/newheaderwidget.h"
#include "panelry/passwordinputfieldview.h"
#include "panelry/regexpvalidator.h"
#include "panelry/standardvalidator.h"
#include "platform/ledgerpane/formfields.h"
#include "platform/ledgerpane/rulevalidator.h"
#include "platform/ledgerpane/textlengths.h"
#include "platform/ledgerpane/viewnames.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int PasswordLength = 12;

QVariant checkValue(bool checked)
{
    return checked ? QVariant(true) : QVariant();
}

QString kindKey(SignatureType::Type kind)
{
    return QString::number(int(kind));
}

// Sets a check box that the operator may not change.
void fixCheck(CheckBoxFieldView *field, bool checked)
{
    field->setValue(checked);
    field->setEnabled(false);
}

} // namespace

UserView::UserView(
    IStageUser *user, bool isNew, const PointType *kind, bool switchActive, QWidget *parent)
    : FormView(parent), m_user(user), m_isNew(isNew)
{
    if (kind)
        m_kinds = kind->signatureTypes;
    buildFields(switchActive);
    retranslate();
}

void UserView::buildFields(bool switchActive)
{
    // The password's rule reads the options, so they exist first.
    m_fieldGenerateKey = FormFields::check("fieldGenerateKey");
    m_fieldQrCode = FormFields::check("fieldQrCode");
    m_fieldConfig = FormFields::check("fieldConfig");
    m_fieldSmartCard = FormFields::check("fieldSmartCard");
    buildLoginField();
    m_fieldName = FormFields::line("fieldName");
    m_fieldName->setValue(m_user->name()->value());
    addField(m_fieldName);
    watchField(m_fieldName, nullptr, m_fieldName->value(), !m_isNew);

    m_fieldSignatureType = FormFields::choice("fieldSignatureType");
    addField(m_fieldSignatureType);
    fillSignatureTypes();
    const QString storedKind = kindKey(m_user->signatureType()->value());
    m_fieldSignatureType->setValue(storedKind);
    watchField(m_fieldSignatureType, new StandardValidator(true, this),
        m_fieldSignatureType->value(), !m_isNew);
    connect(m_fieldSignatureType, &AbstractFieldView::changed, this, &UserView::updateOptions);

    buildPasswordField();

    const bool active = m_user->active()->value();
    m_fieldActive = FormFields::check("fieldActive");
    m_fieldActive->setValue(switchActive ? !active : active);
    addField(m_fieldActive);
    m_fieldActive->setVisible(!m_isNew);
    if (!m_isNew)
        watchField(m_fieldActive, nullptr, checkValue(active), true);

    addOptions();
}

void UserView::buildLoginField()
{
    if (!m_isNew) {
        m_fieldLogin = FormFields::readOnlyLine("fieldLogin");
        m_fieldLogin->setValue(m_user->login()->value());
        addField(m_fieldLogin);
        return;
    }
    m_fieldLogin = FormFields::line("fieldLogin");
    addField(m_fieldLogin);
    auto *length = new StandardValidator(this);
    length->init(true, 1, TextLengths::Login);
    length->setWhiteSpaceEnabled(false);
    // A login names the user's folder and travels in request paths.
    auto *slashes = new RegExpValidator(this);
    slashes->setRegExp(QStringLiteral("[^/\\\\]*"));
    auto *rule = new RuleValidator(
        [length, slashes](const QVariant &value, QString &message) {
            const int result = length->validate(value, message);
            return result != ValidationResult::Valid ? result : slashes->validate(value, message);
        },
        this);
    watchField(m_fieldLogin, rule);
}

void UserView::buildPasswordField()
{
    m_fieldPassword = new PasswordInputFieldView;
    m_fieldPassword->setObjectName(QStringLiteral("fieldPassword"));
    // A password is taken exactly as typed.
    m_fieldPassword->setTrimmed(false);
    addField(m_fieldPassword);
    auto *required = new StandardValidator(true, this);
    auto *rule = new RuleValidator(
        [this, required](const QVariant &value, QString &message) {
            return passwordRequired() ? required->validate(value, message)
                                      : int(ValidationResult::Valid);
        },
        this);
    m_watcherPassword = watchField(m_fieldPassword, rule, QVariant(), !m_isNew);
    connect(m_fieldPassword, &PasswordInputFieldView::generatePasswordClicked, this,
        [this] { m_fieldPassword->setValue(generatePassword()); });
}

void UserView::addOptions()
{
    for (CheckBoxFieldView *option :
        { m_fieldGenerateKey, m_fieldQrCode, m_fieldConfig, m_fieldSmartCard }) {
        addField(option);
        navigateField(option);
        connect(option, &AbstractFieldView::changed, this, &UserView::updateOptions);
    }
}

void UserView::fillSignatureTypes()
{
    const QVariant current = m_fieldSignatureType->value();
    m_fieldSignatureType->clearValues();
    for (SignatureType::Type kind : qAsConst(m_kinds))
        m_fieldSignatureType->addValue(kindKey(kind), ViewNames::signatureTypeName(kind));
    m_fieldSignatureType->setValue(current);
    m_fieldSignatureType->setEnabled(!m_kinds.isEmpty());
    m_fieldSignatureType->setPlaceholder(
        m_kinds.isEmpty() ? ViewNames::listText(ViewNames::NoSignatureTypes) : QString());
}

SignatureType::Type UserView::chosenKind() const
{
    const QVariant key = m_fieldSignatureType->value();
    return key.isNull() ? SignatureType::None : static_cast<SignatureType::Type>(key.toInt());
}

bool UserView::passwordRequired() const
{
    return m_isNew || m_fieldConfig->value().toBool() || m_fieldSmartCard->value().toBool();
}

// The rules between kind and options; runs on every change of either.
void UserView::updateOptions()
{
    // Setting a check box below comes back here.
    if (m_updatingOptions)
        return;
    m_updatingOptions = true;
    const SignatureType::Type kind = chosenKind();
    const bool keyKind = ViewNames::isKeyKind(kind);
    const bool newKey = m_isNew || kind != m_user->signatureType()->value();
    if (keyKind && newKey)
        fixCheck(m_fieldGenerateKey, true);
    else if (!keyKind)
        fixCheck(m_fieldGenerateKey, false);
    else
        m_fieldGenerateKey->setEnabled(true);

    const bool qrPossible
        = m_fieldGenerateKey->value().toBool() && kind != SignatureType::RsaSha512;
    if (!qrPossible)
        m_fieldQrCode->setValue(false);
    m_fieldQrCode->setEnabled(qrPossible);

    FormFields::setCaption(
        m_fieldPassword, ViewNames::isPassphraseKind(kind) ? tr("Passphrase") : tr("Password"));
    m_watcherPassword->update(m_fieldPassword->value());
    m_updatingOptions = false;
    updateButton();
}

bool UserView::canAccept() const
{
    return m_isNew || watchers()->state().changed || m_fieldGenerateKey->value().toBool();
}

QString UserView::disabledButtonToolTip() const
{
    QStringList lines { tr("Fill in all fields to activate") };
    const auto messages = watchers()->validatorDescriptionList();
    for (const auto &message : messages)
        lines << QStringLiteral("%1: %2").arg(message.first->maket()->caption(), message.second);
    return lines.join(QLatin1Char('\n'));
}

UserOptions UserView::options() const
{
    return UserOptions(m_fieldGenerateKey->value().toBool(), m_fieldConfig->value().toBool(),
        m_fieldQrCode->value().toBool(), m_fieldSmartCard->value().toBool());
}

void UserView::save()
{
    if (m_isNew)
        saveNew();
    else
        saveEdits();
}

void UserView::saveNew()
{
    m_user->login()->setValue(m_fieldLogin->value().toString());
    m_user->name()->setValue(m_fieldName->value().toString());
    m_user->signatureType()->setValue(chosenKind());
    m_user->password()->setValue(m_fieldPassword->value().toString());
}

// Only what the operator changed becomes an edit: a name shown trimmed is
// not a new name, an empty password keeps the old one. A field set back
// drops the edit a failed request left.
void UserView::saveEdits()
{
    const QString storedName = m_user->name()->value();
    const QString name = m_fieldName->value().toString();
    m_user->name()->setNewValue(name == storedName.trimmed() ? storedName : name);
    m_user->active()->setNewValue(m_fieldActive->value().toBool());
    m_user->signatureType()->setNewValue(chosenKind());
    const QString password = m_fieldPassword->value().toString();
    m_user->password()->setNewValue(password.isEmpty() ? m_user->password()->value() : password);
}

QString UserView::generatePassword()
{
    static const QString alphabet = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString password;
    password.reserve(PasswordLength);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < PasswordLength; ++i)
        password.append(alphabet.at(random->bounded(alphabet.size())));
    return password;
}

void UserView::retranslate()
{
    headerWidget()->setTitle(m_isNew ? tr("Add user") : tr("Edit user"));
    setButtonText(m_isNew ? tr("Create") : tr("Save"));
    FormFields::setCaption(m_fieldLogin, tr("Login"));
    FormFields::setCaption(m_fieldName, tr("User name"));
    FormFields::setCaption(m_fieldSignatureType, tr("Type of authorization"));
    FormFields::setCaption(m_fieldActive, tr("Active"));
    FormFields::setCaption(m_fieldGenerateKey, tr("Generate new keys"));
    FormFields::setCaption(m_fieldQrCode, tr("Make a QR image"));
    FormFields::setCaption(m_fieldConfig, tr("Create configuration file for the terminal"));
    FormFields::setCaption(m_fieldSmartCard, tr("Save the data on the smart card"));
    fillSignatureTypes();
    updateOptions();
}
