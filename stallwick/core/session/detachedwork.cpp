#include "stallwick/core/session/detachedwork.h"

#include <QList>
#include <QPointer>
#include <QThread>

namespace {

QList<QPointer<QThread>> &handedOver()
{
    static QList<QPointer<QThread>> workers;
    return workers;
}

} // namespace

void DetachedWork::hand(QThread *worker)
{
    handedOver().removeAll(QPointer<QThread>());
    handedOver().append(worker);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // It may have finished before the connection was made.
    if (worker->isFinished())
        worker->deleteLater();
}

void DetachedWork::finishAll()
{
    const QList<QPointer<QThread>> workers = handedOver();
    handedOver().clear();
    for (const QPointer<QThread> &worker : workers) {
        if (!worker)
            continue;
        worker->wait();
        delete worker;
    }
}
