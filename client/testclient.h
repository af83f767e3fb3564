#ifndef CLIENT_TESTCLIENT_H
#define CLIENT_TESTCLIENT_H

#include "client/client_export.h"
#include "client/iaccess.h"
#include "client/irepository.h"

#include <QObject>

#include <functional>

// A client that sends no requests: every operation answers after a short
// delay with made-up data, so that the program's flows can be tried without a
// server. Page loads fail for good after a fixed number of them, and then
// report a lost session.
class CLIENT_EXPORT TestClient : public IAccess, public IRepository
{
public:
    TestClient();
    ~TestClient() override;

    void login(const QString &agentNumber, const QString &login, const QString &password) override;
    void updatePublicKey(const QByteArray &publicKey) override;
    void setPrivateKey(const QString &keyPath) override;
    void checkPrivateKey(const QString &keyPath) override;
    void setClientConfig(const ClientConfig &config) override;
    void setLanguage(const QString &language) override;

    void loadData() override;
    void loadLocalities(const QString &search) override;
    void loadPoints(int skip, int take, const QString &search) override;
    void loadPointById(int id) override;
    void createPoint(IStagePoint *point) override;
    void updatePoint(IStagePoint *point) override;
    void createUser(IStageUser *user) override;
    void updateUser(IStageUser *user) override;

private:
    // Runs answer after delay milliseconds, unless this client is gone by then.
    void answerLater(int delay, const std::function<void()> &answer);
    IPointList *createPointList(int skip, const QString &search) const;
    void answerPointList(int skip, const QString &search);

    // The pending answers' timers belong to it, so deleting the client
    // cancels them.
    QObject timerContext;
    int pointsPerPage = 50;
    int loadsLeft = 25;
};

#endif
