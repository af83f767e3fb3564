#ifndef PANELRY_REGEXPVALIDATOR_H
#define PANELRY_REGEXPVALIDATOR_H

#include "panelry/abstractvalidator.h"

// The whole text must match a regular expression. The description, when set,
// is the message on a mismatch.
class PANELRY_EXPORT RegExpValidator : public AbstractValidator
{
    Q_OBJECT
public:
    explicit RegExpValidator(QObject *parent);

    QString regExp() const { return regExp_; }
    void setRegExp(const QString &pattern) { regExp_ = pattern; }
    bool requered() const { return requered_; }
    void setRequered(bool required) { requered_ = required; }
    QString description() const { return description_; }
    void setDescription(const QString &description) { description_ = description; }

    int validate(const QVariant &value, QString &message) override;

private:
    QString regExp_;
    bool requered_ = false;
    QString description_;
};

#endif // PANELRY_REGEXPVALIDATOR_H
