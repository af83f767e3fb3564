#ifndef PANELRY_FIELDVIEWWATCHERGROUP_H
#define PANELRY_FIELDVIEWWATCHERGROUP_H

#include "panelry/fieldviewwatcher.h"

#include <QList>
#include <QPair>

// The watchers of one form combined: whether anything changed and whether
// everything is valid.
class PANELRY_EXPORT FieldViewWatcherGroup : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        bool changed = false;
        bool valid = true;
    };

    explicit FieldViewWatcherGroup(QObject *parent = nullptr);

    void addFieldWatcher(FieldViewWatcher *watcher);
    void removeField(FieldViewWatcher *watcher);
    State state() const { return m_state; }
    void updateState();
    // (field, message) for every watcher whose state holds a message.
    QList<QPair<AbstractFieldView *, QString>> validatorDescriptionList() const;
    void updateValidatorDescription();

signals:
    void stageChanged(FieldViewWatcherGroup::State state);

private slots:
    void onFieldWatcherStateChanged(FieldViewWatcher::State state);
    void onFieldWatcherDestroyed();

private:
    State m_state;
    QList<QPointer<FieldViewWatcher>> m_watchers;
};

Q_DECLARE_METATYPE(FieldViewWatcherGroup::State)

#endif // PANELRY_FIELDVIEWWATCHERGROUP_H
