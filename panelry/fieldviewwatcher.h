#ifndef PANELRY_FIELDVIEWWATCHER_H
#define PANELRY_FIELDVIEWWATCHER_H

#include "panelry/abstractfieldview.h"
#include "panelry/abstractvalidator.h"
#include "panelry/panelry_export.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>

// Follows one field: whether its value differs from the value the form was
// opened with and what its validator says. Writes the required mark, the
// caption highlight and the message into the field's caption frame and
// reports its state when the change flag or the result changes.
class PANELRY_EXPORT FieldViewWatcher : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        bool changed = false;
        int result = 0;
        QString description;
    };

    FieldViewWatcher(AbstractFieldView *field, bool enabled, QObject *parent = nullptr);
    FieldViewWatcher(AbstractFieldView *field, AbstractValidator *validator, bool enabled,
        QObject *parent = nullptr);
    FieldViewWatcher(AbstractFieldView *field, AbstractValidator *validator,
        const QVariant &sourceValue, bool enabled, QObject *parent = nullptr);

    AbstractFieldView *field() const { return m_field; }
    State state() const { return m_state; }
    AbstractValidator *validator() const { return m_validator; }
    QVariant sourceValue() const;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setSourceValue(QVariant value);
    void setValidator(AbstractValidator *validator);
    bool validatorDescriptionDisplayEnabled() const { return m_validatorDescriptionDisplayEnabled; }
    void setValidatorDescriptionDisplayEnabled(bool enabled);

signals:
    void stageChanged(FieldViewWatcher::State state);

public slots:
    void update(QVariant value);
    void updateValidatorDescription();

private:
    void updateFromField();
    void showState() const;

    State m_state;
    bool m_enabled = true;
    bool m_validatorDescriptionDisplayEnabled = true;
    QPointer<AbstractFieldView> m_field;
    std::optional<QVariant> m_sourceValue;
    QPointer<AbstractValidator> m_validator;
};

Q_DECLARE_METATYPE(FieldViewWatcher::State)

#endif // PANELRY_FIELDVIEWWATCHER_H
