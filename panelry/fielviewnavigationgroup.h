#ifndef PANELRY_FIELVIEWNAVIGATIONGROUP_H
#define PANELRY_FIELVIEWNAVIGATIONGROUP_H

#include "panelry/panelry_export.h"

#include <QList>
#include <QObject>
#include <QPointer>

class AbstractFieldView;
class FieldViewWatcher;
class QSignalMapper;

// Enter-key flow through a form: Enter in a valid field moves the focus to
// the next reachable field; in the last one it goes back to the first
// invalid field, or reports finished() when the whole form is valid.
class PANELRY_EXPORT FielViewNavigationGroup : public QObject
{
    Q_OBJECT
public:
    explicit FielViewNavigationGroup(QObject *parent = nullptr);

    void addFieldWatcher(FieldViewWatcher *watcher);
    // The first index after index whose field is visible and enabled, or -1.
    int indexOfNext(int index);
    void setFocusToFirst();
    void setFocusToFirstEmpty();

signals:
    void finished();

private slots:
    void onSignalMapperMaped(int index);

private:
    struct Entry
    {
        QPointer<AbstractFieldView> field;
        QPointer<FieldViewWatcher> watcher;
    };

    static bool isReachable(const Entry &entry);
    static bool isInvalid(const Entry &entry);
    void focusField(int index);

    QList<Entry> m_entries;
    QSignalMapper *m_signalMapper = nullptr;
};

#endif // PANELRY_FIELVIEWNAVIGATIONGROUP_H
