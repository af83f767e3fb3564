#include "panelry/fileexistvalidator.h"

#include <QFileInfo>

FileExistValidator::FileExistValidator(QObject *parent) : StandardValidator(parent) { }

FileExistValidator::FileExistValidator(bool required, QObject *parent)
    : StandardValidator(required, parent)
{ }

int FileExistValidator::validate(const QVariant &value, QString &message)
{
    const int result = StandardValidator::validate(value, message);
    if (result != ValidationResult::Valid)
        return result;
    const QString text = value.toString();
    const QFileInfo file(text);
    if (text.isEmpty() || !file.isFile() || !file.exists()) {
        message = tr("File not found");
        return ValidationResult::InvalidValue;
    }
    return ValidationResult::Valid;
}
