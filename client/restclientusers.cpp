#include "client/restclient.h"

#include <QCoreApplication>

namespace {

const char *const UserNameFailure
    = QT_TRANSLATE_NOOP("QObject", "Error update a user name or activity");
const char *const UserPasswordFailure
    = QT_TRANSLATE_NOOP("QObject", "Error update a user password");
const char *const UserKeyFailure
    = QT_TRANSLATE_NOOP("QObject", "Error update a user key or a authorization type");

bool succeeded(const Rest::Error &error)
{
    return error.type == Rest::Error::NoError;
}

int pointIdOf(IStageUser *user)
{
    return user->point()->id()->value();
}

} // namespace

void RestClient::createUser(IStageUser *user)
{
    whenFinished<Rest::User>(
        api.createUser(session, pointIdOf(user), user->login()->value(), user->name()->value(),
            user->password()->value(), signatureTypeToServerId(user->signatureType()->value()),
            user->publicKey()->value().toBase64()),
        Delivery::CurrentSession, [this, user](const Rest::ApiReply<Rest::User> &reply) {
            if (succeeded(reply.error)) {
                user->login()->setValue(reply.value.login.trimmed());
                user->name()->setValue(reply.value.name);
                user->active()->setValue(reply.value.active);
                user->signatureType()->setValue(
                    signatureTypeFromServerId(reply.value.signatureType));
            }
            if (sessionGoesOn(reply.error))
                emit IRepository::signaler->userCreated(user, replyOf(reply.error));
        });
}

void RestClient::updateUser(IStageUser *user)
{
    testAndUpdateUser(user);
}

void RestClient::testAndUpdateUser(IStageUser *user)
{
    if (!user->name()->isChanged() && !user->active()->isChanged())
        return testAndUpdateUserPassword(user);
    whenFinished<Rest::NullItem>(api.changeUser(session, pointIdOf(user), user->login()->value(),
                                     user->name()->newValue(), user->active()->newValue()),
        Delivery::CurrentSession, [this, user](const Rest::ApiReply<Rest::NullItem> &reply) {
            if (!succeeded(reply.error))
                return finishUserUpdate(user, reply.error, UserNameFailure);
            user->name()->commit();
            user->active()->commit();
            testAndUpdateUserPassword(user);
        });
}

void RestClient::testAndUpdateUserPassword(IStageUser *user)
{
    if (!user->password()->isChanged())
        return testAndUpdateUserKey(user);
    whenFinished<Rest::NullItem>(api.changeUserPassword(session, pointIdOf(user),
                                     user->login()->value(), user->password()->changedValue()),
        Delivery::CurrentSession, [this, user](const Rest::ApiReply<Rest::NullItem> &reply) {
            if (!succeeded(reply.error))
                return finishUserUpdate(user, reply.error, UserPasswordFailure);
            user->password()->commit();
            testAndUpdateUserKey(user);
        });
}

void RestClient::testAndUpdateUserKey(IStageUser *user)
{
    if (!user->publicKey()->isChanged() && !user->signatureType()->isChanged()) {
        emit IRepository::signaler->userUpdated(user, Reply(true));
        return;
    }
    whenFinished<Rest::NullItem>(api.changeUserKey(session, pointIdOf(user), user->login()->value(),
                                     signatureTypeToServerId(user->signatureType()->newValue()),
                                     user->publicKey()->newValue().toBase64()),
        Delivery::CurrentSession, [this, user](const Rest::ApiReply<Rest::NullItem> &reply) {
            if (succeeded(reply.error)) {
                user->publicKey()->commit();
                user->signatureType()->commit();
            }
            finishUserUpdate(user, reply.error, UserKeyFailure);
        });
}

void RestClient::finishUserUpdate(IStageUser *user, const Rest::Error &error, const char *title)
{
    if (sessionGoesOn(error))
        emit IRepository::signaler->userUpdated(user, replyOf(error, title));
}
