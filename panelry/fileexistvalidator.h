#ifndef PANELRY_FILEEXISTVALIDATOR_H
#define PANELRY_FILEEXISTVALIDATOR_H

#include "panelry/standardvalidator.h"

// The standard checks, then: the value names an existing file (not a folder).
class PANELRY_EXPORT FileExistValidator : public StandardValidator
{
    Q_OBJECT
public:
    explicit FileExistValidator(QObject *parent);
    FileExistValidator(bool required, QObject *parent);

    int validate(const QVariant &value, QString &message) override;
};

#endif // PANELRY_FILEEXISTVALIDATOR_H
