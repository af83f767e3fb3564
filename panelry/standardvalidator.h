/*
 * Declares the field validator. Its setters only store values, which validate reads again on each
 * call.
 */
#ifndef PANELRY_STANDARDVALIDATOR_H
#define PANELRY_STANDARDVALIDATOR_H

#include "panelry/abstractvalidator.h"

#include <QStringList>

// Checks, in this order: required, white space, length, deny list and
// Russian letters. A null value that is not required is valid.
class PANELRY_EXPORT StandardValidator : public AbstractValidator
{
    Q_OBJECT
public:
    explicit StandardValidator(QObject *parent);
    StandardValidator(bool required, QObject *parent);

    bool requred() const { return required_; }
    void setRequred(bool required) { required_ = required; }
    int minLength() const { return minLength_; }
    void setMinLength(int length) { minLength_ = length; }
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    // Sets both limits at once; pass -1 for a side with no limit.
    void setRange(int min, int max);
    bool russianEnabled() const { return russianEnabled_; }
    void setRussianEnabled(bool enabled) { russianEnabled_ = enabled; }
    bool whiteSpaceEnabled() const { return whiteSpaceEnabled_; }
    void setWhiteSpaceEnabled(bool enabled) { whiteSpaceEnabled_ = enabled; }
    QStringList denyList() const { return denyList_; }
    void setDenyList(const QStringList &list) { denyList_ = list; }

    // Resets the validator in one call: required flag, both limits, and both character checks
    // re-enabled.
    void init(bool required, int min, int max);

    int validate(const QVariant &value, QString &message) override;

private:
    bool lengthBroken(int length) const;
    QString lengthMessage() const;
    bool isDenied(const QString &text) const;

    // Defaults: not required, every character allowed, no length limits, and an empty deny list
    // that denies nothing.
    bool required_ = false;
    bool russianEnabled_ = true;
    bool whiteSpaceEnabled_ = true;
    int minLength_ = -1;
    int maxLength_ = -1;
    QStringList denyList_;
};

#endif // PANELRY_STANDARDVALIDATOR_H
