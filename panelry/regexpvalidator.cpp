#include "panelry/regexpvalidator.h"

#include "panelry/standardvalidator.h"

#include <QRegExp>

RegExpValidator::RegExpValidator(QObject *parent) : AbstractValidator(parent) { }

int RegExpValidator::validate(const QVariant &value, QString &message)
{
    StandardValidator required(requered_, nullptr);
    const int result = required.validate(value, message);
    if (result != ValidationResult::Valid)
        return result;
    QRegExp pattern(regExp_, Qt::CaseSensitive, QRegExp::RegExp);
    if (pattern.exactMatch(value.toString()))
        return ValidationResult::Valid;
    message = description_.isEmpty() ? tr("Invalid format") : description_;
    return ValidationResult::InvalidValue;
}
