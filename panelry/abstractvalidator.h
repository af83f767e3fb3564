#ifndef PANELRY_ABSTRACTVALIDATOR_H
#define PANELRY_ABSTRACTVALIDATOR_H

#include "panelry/panelry_export.h"
#include "panelry/validationresult.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Judges one field value. validate() returns a ValidationResult code and, only
// when the code is not Valid, writes a message for the user.
class PANELRY_EXPORT AbstractValidator : public QObject
{
    Q_OBJECT
public:
    explicit AbstractValidator(QObject *parent);
    ~AbstractValidator() override;

    virtual int validate(const QVariant &value, QString &message) = 0;
};

#endif // PANELRY_ABSTRACTVALIDATOR_H
