#include "panelry/abstractvalidator.h"

AbstractValidator::AbstractValidator(QObject *parent) : QObject(parent) { }

AbstractValidator::~AbstractValidator() = default;
