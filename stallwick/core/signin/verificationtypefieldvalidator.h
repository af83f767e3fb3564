#pragma once

#include "panelry/abstractvalidator.h"

#include <QPointer>

class VerificationTypeFieldAdditionView;

// Checks the verification type: a type must be chosen, and the type Key
// needs an existing key file in the key row.
class VerificationTypeFieldValidator : public AbstractValidator
{
    Q_OBJECT

public:
    VerificationTypeFieldValidator(VerificationTypeFieldAdditionView *keyRow, QObject *parent);

    int validate(const QVariant &value, QString &message) override;

private:
    QPointer<VerificationTypeFieldAdditionView> keyRow;
};
