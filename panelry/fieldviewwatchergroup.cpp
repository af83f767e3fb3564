#include "panelry/fieldviewwatchergroup.h"

FieldViewWatcherGroup::FieldViewWatcherGroup(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<FieldViewWatcherGroup::State>("FieldViewWatcherGroup::State");
}

void FieldViewWatcherGroup::addFieldWatcher(FieldViewWatcher *watcher)
{
    if (!watcher)
        return;
    m_watchers.append(watcher);
    connect(watcher, &FieldViewWatcher::stageChanged, this,
        &FieldViewWatcherGroup::onFieldWatcherStateChanged, Qt::UniqueConnection);
    connect(watcher, &QObject::destroyed, this, &FieldViewWatcherGroup::onFieldWatcherDestroyed,
        Qt::UniqueConnection);
    updateState();
}

void FieldViewWatcherGroup::removeField(FieldViewWatcher *watcher)
{
    const int index = m_watchers.indexOf(watcher);
    if (index < 0)
        return;
    m_watchers.removeAt(index);
    if (!m_watchers.contains(watcher))
        disconnect(watcher, nullptr, this, nullptr);
    updateState();
}

void FieldViewWatcherGroup::updateState()
{
    const State old = m_state;
    m_state = State();
    for (const QPointer<FieldViewWatcher> &watcher : qAsConst(m_watchers)) {
        if (!watcher)
            continue;
        const FieldViewWatcher::State s = watcher->state();
        m_state.changed = m_state.changed || s.changed;
        m_state.valid = m_state.valid && s.result == 0;
        if (m_state.changed && !m_state.valid)
            break;
    }
    if (m_state.changed != old.changed || m_state.valid != old.valid)
        emit stageChanged(m_state);
}

QList<QPair<AbstractFieldView *, QString>> FieldViewWatcherGroup::validatorDescriptionList() const
{
    QList<QPair<AbstractFieldView *, QString>> list;
    for (const QPointer<FieldViewWatcher> &watcher : m_watchers) {
        if (!watcher || !watcher->field())
            continue;
        const QString description = watcher->state().description;
        if (!description.isEmpty())
            list.append(qMakePair(watcher->field(), description));
    }
    return list;
}

void FieldViewWatcherGroup::updateValidatorDescription()
{
    for (const QPointer<FieldViewWatcher> &watcher : qAsConst(m_watchers)) {
        if (watcher)
            watcher->updateValidatorDescription();
    }
}

void FieldViewWatcherGroup::onFieldWatcherStateChanged(FieldViewWatcher::State)
{
    updateState();
}

void FieldViewWatcherGroup::onFieldWatcherDestroyed()
{
    // The guarded pointer of a watcher being destroyed already reads null.
    m_watchers.removeAll(QPointer<FieldViewWatcher>());
    updateState();
}
