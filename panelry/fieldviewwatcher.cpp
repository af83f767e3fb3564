#include "panelry/fieldviewwatcher.h"

#include "panelry/abstractmaketfieldview.h"

namespace {

const int NotFilled = 3;

} // namespace

FieldViewWatcher::FieldViewWatcher(AbstractFieldView *field, bool enabled, QObject *parent)
    : QObject(parent), m_enabled(enabled), m_field(field)
{
    qRegisterMetaType<FieldViewWatcher::State>("FieldViewWatcher::State");
    if (field)
        connect(field, &AbstractFieldView::changed, this, &FieldViewWatcher::update);
}

FieldViewWatcher::FieldViewWatcher(
    AbstractFieldView *field, AbstractValidator *validator, bool enabled, QObject *parent)
    : FieldViewWatcher(field, enabled, parent)
{
    m_validator = validator;
    updateFromField();
}

FieldViewWatcher::FieldViewWatcher(AbstractFieldView *field, AbstractValidator *validator,
    const QVariant &sourceValue, bool enabled, QObject *parent)
    : FieldViewWatcher(field, enabled, parent)
{
    m_validator = validator;
    m_sourceValue = sourceValue;
    updateFromField();
}

QVariant FieldViewWatcher::sourceValue() const
{
    return m_sourceValue.value_or(QVariant());
}

void FieldViewWatcher::setEnabled(bool enabled)
{
    m_enabled = enabled;
    updateFromField();
}

void FieldViewWatcher::setSourceValue(QVariant value)
{
    m_sourceValue = value;
    if (m_enabled)
        updateFromField();
}

void FieldViewWatcher::setValidator(AbstractValidator *validator)
{
    m_validator = validator;
    if (m_enabled)
        updateFromField();
}

void FieldViewWatcher::setValidatorDescriptionDisplayEnabled(bool enabled)
{
    m_validatorDescriptionDisplayEnabled = enabled;
}

void FieldViewWatcher::updateFromField()
{
    update(m_field ? m_field->value() : QVariant());
}

void FieldViewWatcher::update(QVariant value)
{
    const State old = m_state;
    m_state = State();
    // A disabled watcher reads unchanged and valid.
    if (m_enabled) {
        m_state.changed = m_sourceValue.has_value() && *m_sourceValue != value;
        if (m_validator)
            m_state.result = m_validator->validate(value, m_state.description);
    }
    if (m_state.changed == old.changed && m_state.result == old.result)
        return;
    if (m_validatorDescriptionDisplayEnabled)
        showState();
    emit stageChanged(m_state);
}

void FieldViewWatcher::showState() const
{
    if (!m_field || !m_field->maket())
        return;
    AbstractMaketFieldView *maket = m_field->maket();
    const bool notFilled = m_state.result == NotFilled;
    // An unfilled required field shows its mark and highlight, not a message.
    maket->setRequired(notFilled);
    maket->setCaptionHighlighted(notFilled);
    maket->setDescription(notFilled ? QString() : m_state.description);
}

void FieldViewWatcher::updateValidatorDescription()
{
    if (!m_enabled || !m_validator)
        return;
    // Only the message is refreshed (say after a language change); a valid
    // value leaves the last message in place.
    QString message = m_state.description;
    m_validator->validate(m_field ? m_field->value() : QVariant(), message);
    m_state.description = message;
}
