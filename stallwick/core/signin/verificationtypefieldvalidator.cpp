/*
 * Validates the verification type chosen at sign-in. The standard check runs first, and its
 * failure is returned as it is. Only the type Key goes on: the key row must name a file that
 * exists and can sign requests. Each such failure sets a translated message and gives
 * InvalidValue.
 */
#include "stallwick/core/signin/verificationtypefieldvalidator.h"

#include "stallwick/core/storage/account.h"
#include "stallwick/core/storage/signingkeyfile.h"
#include "stallwick/core/signin/verificationtypefieldadditionview.h"

#include "panelry/fileexistvalidator.h"

VerificationTypeFieldValidator::VerificationTypeFieldValidator(
    VerificationTypeFieldAdditionView *keyRow, QObject *parent)
    : AbstractValidator(parent), keyRow(keyRow)
{ }

int VerificationTypeFieldValidator::validate(const QVariant &value, QString &message)
{
    const int result = StandardValidator(true, nullptr).validate(value, message);
    if (result != ValidationResult::Valid)
        return result;
    // Any other type, such as Sms, needs no key file.
    if (value.toInt() != Account::Key)
        return ValidationResult::Valid;
    // The key row is held through a QPointer, so a row already destroyed reads as no path and
    // gives "Key not selected".
    const QString path = keyRow ? keyRow->keyPath() : QString();
    QString fileMessage;
    if (FileExistValidator(true, nullptr)
            .validate(path.isEmpty() ? QVariant() : QVariant(path), fileMessage)
        != ValidationResult::Valid) {
        message = path.isEmpty() ? QObject::tr("Key not selected") : QObject::tr("Key not found");
        return ValidationResult::InvalidValue;
    }
    // Said here, before any request: a key that cannot sign would only show
    // as the server's refusal of the first signed request.
    if (!canSignWithKeyFile(path)) {
        message = QObject::tr("Key file cannot be used");
        return ValidationResult::InvalidValue;
    }
    return ValidationResult::Valid;
}
