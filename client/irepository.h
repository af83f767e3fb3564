#ifndef CLIENT_IREPOSITORY_H
#define CLIENT_IREPOSITORY_H

#include "client/client_export.h"
#include "client/ipointlistcreater.h"
#include "client/istagepoint.h"
#include "client/istageuser.h"
#include "client/repositorysignaler.h"

#include <QString>

// The data side of the client. Results arrive through signaler. The
// repository owns signaler and whatever creator is stored in
// pointListCreater, and deletes both.
class CLIENT_EXPORT IRepository
{
public:
    IRepository();
    virtual ~IRepository();

    virtual void loadData() = 0;
    virtual void loadLocalities(const QString &search) = 0;
    virtual void loadPoints(int skip, int take, const QString &search) = 0;
    virtual void loadPointById(int id) = 0;
    virtual void createPoint(IStagePoint *point) = 0;
    virtual void updatePoint(IStagePoint *point) = 0;
    virtual void createUser(IStageUser *user) = 0;
    virtual void updateUser(IStageUser *user) = 0;

    RepositorySignaler *signaler;
    IPointListCreater *pointListCreater;

private:
    Q_DISABLE_COPY(IRepository)
};

#endif
