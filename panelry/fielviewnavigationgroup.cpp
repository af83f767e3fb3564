#include "panelry/fielviewnavigationgroup.h"

#include "panelry/abstractfieldview.h"
#include "panelry/fieldviewwatcher.h"

#include <QSignalMapper>

FielViewNavigationGroup::FielViewNavigationGroup(QObject *parent)
    : QObject(parent), m_signalMapper(new QSignalMapper(this))
{
    connect(m_signalMapper, &QSignalMapper::mappedInt, this,
        &FielViewNavigationGroup::onSignalMapperMaped);
}

void FielViewNavigationGroup::addFieldWatcher(FieldViewWatcher *watcher)
{
    if (!watcher || !watcher->field())
        return;
    AbstractFieldView *field = watcher->field();
    m_entries.append({ field, watcher });
    m_signalMapper->setMapping(field, m_entries.size() - 1);
    connect(
        field, &AbstractFieldView::returnPressed, m_signalMapper, qOverload<>(&QSignalMapper::map));
}

bool FielViewNavigationGroup::isReachable(const Entry &entry)
{
    return entry.field && entry.field->isVisible() && entry.field->isEnabled();
}

bool FielViewNavigationGroup::isInvalid(const Entry &entry)
{
    return entry.watcher && entry.watcher->state().result != 0;
}

int FielViewNavigationGroup::indexOfNext(int index)
{
    for (int i = index + 1; i < m_entries.size(); ++i) {
        if (isReachable(m_entries.at(i)))
            return i;
    }
    return -1;
}

void FielViewNavigationGroup::focusField(int index)
{
    m_entries.at(index).field->setFocus(Qt::OtherFocusReason);
}

void FielViewNavigationGroup::setFocusToFirst()
{
    const int first = indexOfNext(-1);
    if (first != -1)
        focusField(first);
}

void FielViewNavigationGroup::setFocusToFirstEmpty()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (isReachable(m_entries.at(i)) && m_entries.at(i).field->isEmpty()) {
            focusField(i);
            return;
        }
    }
}

void FielViewNavigationGroup::onSignalMapperMaped(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const Entry &pressed = m_entries.at(index);
    // The focus stays in a field that is not valid.
    if (isInvalid(pressed))
        return;
    const int next = indexOfNext(index);
    if (next != -1) {
        focusField(next);
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (entry.field == pressed.field || !isReachable(entry))
            continue;
        if (isInvalid(entry)) {
            focusField(i);
            return;
        }
    }
    emit finished();
}
