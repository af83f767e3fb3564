/*
 * Checks that the interface classes IRepository, IAccess and IVerificationCodeInputProcess hold a
 * signaler from construction on and delete it, along with any stored point list creater, when they
 * are deleted. Subclasses that do nothing make the interfaces instantiable, and QPointer watches
 * each signaler so its deletion can be seen after the owner is gone.
 */
#include "client/iaccess.h"
#include "client/irepository.h"
#include "client/iverificationcodeinputprocess.h"

#include <QPointer>
#include <QtTest>

namespace {

// Implementations that do nothing: only what the interfaces own is tested.
class QuietRepository : public IRepository
{
public:
    void loadData() override { }
    void loadLocalities(const QString &) override { }
    void loadPoints(int, int, const QString &) override { }
    void loadPointById(int) override { }
    void createPoint(IStagePoint *) override { }
    void updatePoint(IStagePoint *) override { }
    void createUser(IStageUser *) override { }
    void updateUser(IStageUser *) override { }
};

class QuietAccess : public IAccess
{
public:
    void login(const QString &, const QString &, const QString &) override { }
    void updatePublicKey(const QByteArray &) override { }
    void setPrivateKey(const QString &) override { }
    void checkPrivateKey(const QString &) override { }
    void setClientConfig(const ClientConfig &) override { }
    void setLanguage(const QString &) override { }
};

class QuietCodeInput : public IVerificationCodeInputProcess
{
public:
    void start(const QString &) override { }
};

// Counts its own destruction through an int the caller owns, so the test can tell whether the
// repository deleted it.
class CountedCreater : public IPointListCreater
{
public:
    explicit CountedCreater(int *deletions) : m_deletions(deletions) { }
    // Writing through the pointer requires the counter to outlive this object; the test's local
    // int does, because the repository is deleted in the same function.
    ~CountedCreater() override { ++*m_deletions; }
    IPointList *create() override { return nullptr; }

private:
    int *m_deletions;
};

} // namespace

class TestInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void repositoryOwnsSignalerAndCreater_data();
    void repositoryOwnsSignalerAndCreater();
    void accessOwnsSignaler();
    void codeInputOwnsSignaler();
};

void TestInterfaces::repositoryOwnsSignalerAndCreater_data()
{
    QTest::addColumn<bool>("withCreater");

    // Both rows check that the signaler is deleted; the second also shows that deleting a
    // repository whose creater pointer is still null deletes nothing more.
    QTest::newRow("creater stored") << true;
    QTest::newRow("creater never set") << false;
}

void TestInterfaces::repositoryOwnsSignalerAndCreater()
{
    QFETCH(bool, withCreater);

    int deletions = 0;
    IRepository *repository = new QuietRepository;
    QVERIFY(repository->signaler);
    // The creater starts as null, so the repository only owns one after a test stores it.
    QCOMPARE(repository->pointListCreater, nullptr);
    if (withCreater)
        repository->pointListCreater = new CountedCreater(&deletions);
    // A QPointer becomes null when the QObject it watches is destroyed, which lets the test see
    // the deletion without touching freed memory.
    const QPointer<RepositorySignaler> signaler = repository->signaler;

    delete repository;

    QVERIFY(signaler.isNull());
    // With a creater stored, the count goes from 0 to 1 during the delete; without one it stays 0.
    QCOMPARE(deletions, withCreater ? 1 : 0);
}

void TestInterfaces::accessOwnsSignaler()
{
    IAccess *access = new QuietAccess;
    const QPointer<AccessSignaler> signaler = access->signaler;
    QVERIFY(signaler);
    // A null parent means no other QObject will delete the signaler, so its deletion below can
    // only come from the access object.
    QCOMPARE(signaler->parent(), nullptr);

    delete access;
    QVERIFY(signaler.isNull());
}

void TestInterfaces::codeInputOwnsSignaler()
{
    IVerificationCodeInputProcess *process = new QuietCodeInput;
    const QPointer<VerificationCodeInputProcessSignaler> signaler = process->signaler;
    QVERIFY(signaler);

    delete process;
    QVERIFY(signaler.isNull());
}

QTEST_GUILESS_MAIN(TestInterfaces)

#include "testinterfaces.moc"
