#pragma once

#include "panelry/abstractvalidator.h"

#include <QPointer>

class VerificationTypeFieldAdditionView;

// Checks the verification type: a type must be chosen, and the type Key
// needs a key file in the key row that requests can be signed with.
class VerificationTypeFieldValidator : public AbstractValidator
{
    Q_OBJECT

public:
    VerificationTypeFieldValidator(VerificationTypeFieldAdditionView *keyRow, QObject *parent);

    int validate(const QVariant &value, QString &message) override;

private:
    QPointer<VerificationTypeFieldAdditionView> keyRow;
};
