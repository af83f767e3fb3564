/*
 * Checks one field value against the rules set in the header and stops at the first rule that
 * fails, writing that rule's text into message and returning its code. validate is the only entry
 * point. lengthBroken, lengthMessage and isDenied are its helpers and read the limits and deny
 * list stored by the setters.
 */
#include "panelry/standardvalidator.h"

#include <QRegExp>

StandardValidator::StandardValidator(QObject *parent) : AbstractValidator(parent) { }

StandardValidator::StandardValidator(bool required, QObject *parent)
    : AbstractValidator(parent), required_(required)
{ }

void StandardValidator::setRange(int min, int max)
{
    minLength_ = min;
    maxLength_ = max;
}

// init turns the Russian-letter and white-space checks back on, so any earlier setRussianEnabled
// or setWhiteSpaceEnabled choice is lost.
void StandardValidator::init(bool required, int min, int max)
{
    russianEnabled_ = true;
    whiteSpaceEnabled_ = true;
    required_ = required;
    setRange(min, max);
}

int StandardValidator::validate(const QVariant &value, QString &message)
{
    // Only a null QVariant counts as unfilled. An empty non-null string goes on to the length
    // check, so with min 1 it fails as InvalidLength.
    if (value.isNull()) {
        if (!required_)
            return ValidationResult::Valid;
        message = tr("Not filled");
        return ValidationResult::NotFilled;
    }
    const QString text = value.toString();
    // \s matches any white-space character, tabs and line breaks included, not just the space.
    if (!whiteSpaceEnabled_
        && QRegExp(QStringLiteral("\\s"), Qt::CaseSensitive, QRegExp::RegExp).indexIn(text) != -1) {
        message = tr("Contains spaces");
        return ValidationResult::ContainsSpaces;
    }
    if (lengthBroken(text.length())) {
        message = lengthMessage();
        return ValidationResult::InvalidLength;
    }
    if (isDenied(text)) {
        message = tr("Not unique");
        return ValidationResult::NotUnique;
    }
    // The class covers the Unicode block а–я and А–Я; ё and Ё lie outside it and pass.
    const QRegExp russianLetters(
        QStringLiteral("[\u0430-\u044f\u0410-\u042f]"), Qt::CaseSensitive, QRegExp::RegExp);
    if (!russianEnabled_ && russianLetters.indexIn(text) != -1) {
        message = tr("Contains russian letters");
        return ValidationResult::RussianLetters;
    }
    return ValidationResult::Valid;
}

bool StandardValidator::lengthBroken(int length) const
{
    // -1 switches off that side. With min 3 and max 10, lengths 2 and 11 are broken and 3 through
    // 10 pass.
    return (minLength_ != -1 && length < minLength_) || (maxLength_ != -1 && length > maxLength_);
}

QString StandardValidator::lengthMessage() const
{
    if (minLength_ != -1 && maxLength_ != -1)
        return tr("Invalid range: min length %1, max length %2").arg(minLength_).arg(maxLength_);
    if (minLength_ != -1)
        return tr("Min length %1").arg(minLength_);
    // arg fills the lowest-numbered marker present, so %2 takes maxLength here.
    return tr("Max length %2").arg(maxLength_);
}

bool StandardValidator::isDenied(const QString &text) const
{
    // The match ignores case, so with "Admin" listed, "admin" is NotUnique.
    for (const QString &entry : denyList_) {
        if (text.compare(entry, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
