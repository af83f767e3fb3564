/*
 * Checks that every parameter type used by the signals of the three signaler classes is registered
 * with Qt's meta-type system, and that values of those types keep their contents through a queued
 * delivery to another thread. The data function walks each signaler's own methods and makes one
 * row per parameter type, and the test function looks that type up by name. The queued test moves
 * a Receiver to a worker thread, so each connection must copy its arguments through the meta-type
 * system before the receiver's slots store them.
 */
#include "client/accesssignaler.h"
#include "client/repositorysignaler.h"
#include "client/verificationcodeinputprocesssignaler.h"

#include <QMetaMethod>
#include <QThread>
#include <QtTest>

namespace {

// Stores the last arguments each slot received so the main thread can read them after the worker
// thread stops; lastReply is written by two slots, so its final value shows which emission arrived
// last.
class Receiver : public QObject
{
    Q_OBJECT

public slots:
    void onPointTypesLoaded(const PointTypeMap &types) { pointTypes = types; }
    void onPointListLoaded(IPointList *list, int total, const Reply &reply)
    {
        pointList = list;
        pointTotal = total;
        lastReply = reply;
    }
    void onLocalitiesLoaded(const QList<Locality> &found, const Reply &reply)
    {
        localities = found;
        lastReply = reply;
    }

public:
    PointTypeMap pointTypes;
    IPointList *pointList = nullptr;
    int pointTotal = 0;
    QList<Locality> localities;
    Reply lastReply;
};

} // namespace

class TestClientMetaTypes : public QObject
{
    Q_OBJECT

private slots:
    void signalArgumentsAreKnown_data();
    void signalArgumentsAreKnown();
    void queuedSignalsCarryTheirValues();
};

void TestClientMetaTypes::signalArgumentsAreKnown_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("typeName");

    // Only the static meta-objects are read, so no signaler instance is needed to list the
    // signals.
    const QMetaObject *signalers[]
        = { &AccessSignaler::staticMetaObject, &RepositorySignaler::staticMetaObject,
              &VerificationCodeInputProcessSignaler::staticMetaObject };
    for (const QMetaObject *meta : signalers) {
        // Starting at methodOffset skips the methods of the base classes, so rows come only from
        // methods each signaler declares itself; a method without parameters gives no row.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The row name joins signature and type so a failing row names both; a type used by
            // several parameters gives several rows.
            for (const QByteArray &typeName : method.parameterTypes())
                QTest::newRow(method.methodSignature() + " " + typeName)
                    << method.methodSignature() << typeName;
        }
    }
}

void TestClientMetaTypes::signalArgumentsAreKnown()
{
    QFETCH(QByteArray, typeName);

    // UnknownType means the name was never declared or registered, and a queued connection cannot
    // copy an argument of such a type.
    QVERIFY(QMetaType::type(typeName.constData()) != QMetaType::UnknownType);
}

void TestClientMetaTypes::queuedSignalsCarryTheirValues()
{
    RepositorySignaler signaler;
    Receiver receiver;
    QThread thread;
    // With the receiver in the worker thread, the queued calls below are posted as events to the
    // event loop that QThread::start runs there.
    receiver.moveToThread(&thread);
    thread.start();

    // String-based SIGNAL/SLOT connections return false at run time when a signature does not
    // match, which QVERIFY reports.
    QVERIFY(connect(&signaler, SIGNAL(pointTypesLoaded(PointTypeMap)), &receiver,
        SLOT(onPointTypesLoaded(PointTypeMap)), Qt::QueuedConnection));
    QVERIFY(connect(&signaler, SIGNAL(pointListLoaded(IPointList *, int, Reply)), &receiver,
        SLOT(onPointListLoaded(IPointList *, int, Reply)), Qt::QueuedConnection));
    QVERIFY(connect(&signaler, SIGNAL(localitiesLoaded(QList<Locality>, Reply)), &receiver,
        SLOT(onLocalitiesLoaded(QList<Locality>, Reply)), Qt::QueuedConnection));

    PointType gate;
    gate.type = PointType::Gate;
    gate.signatureTypes = { SignatureType::Capi, SignatureType::Pwd };
    // The pointer is only stored and compared, never dereferenced; the cast just gives a distinct
    // non-null address to check after the queued call.
    IPointList *const marker = reinterpret_cast<IPointList *>(&gate);
    emit signaler.pointTypesLoaded(PointTypeMap { { PointType::Gate, gate } });
    emit signaler.pointListLoaded(marker, 42, Reply(true));
    // Emitted last, with the error text "late", so seeing that text means all three queued calls
    // ran, since events posted from one thread to one receiver arrive in order.
    emit signaler.localitiesLoaded({ Locality { "1", "Region", "Town" } }, Reply(false, "late"));

    // QTRY_COMPARE keeps the event loop running until the value appears or the timeout passes,
    // because delivery is asynchronous.
    QTRY_COMPARE(receiver.lastReply.textError(), QStringLiteral("late"));
    // The thread is stopped and joined before the receiver's fields are read, so no slot can still
    // be writing them.
    thread.quit();
    QVERIFY(thread.wait());

    QCOMPARE(receiver.pointTypes.value(PointType::Gate).signatureTypes, gate.signatureTypes);
    QCOMPARE(receiver.pointList, marker);
    QCOMPARE(receiver.pointTotal, 42);
    QCOMPARE(receiver.localities.size(), 1);
    QCOMPARE(receiver.localities.at(0).locality, QStringLiteral("Town"));
}

QTEST_GUILESS_MAIN(TestClientMetaTypes)

#include "testclientmetatypes.moc"
