/*
 * Copies the current values of a user and its point into a plain record for writing elsewhere.
 */
#include "stallwick/core/storage/userfilevalues.h"

#include "client/istageuser.h"

UserFileValues UserFileValues::of(IStageUser *user)
{
    UserFileValues values;
    // Without a user or a point, the record keeps its defaults and valid stays false.
    if (!user || !user->point())
        return values;
    IStagePoint *point = user->point();
    values.valid = true;
    values.pointId = point->id()->value();
    values.pointTitle = point->title()->value();
    values.pointType = point->type()->value();
    values.address = point->address()->value();
    values.name = user->name()->value();
    values.signatureType = user->signatureType()->value();
    values.login = user->login()->value();
    values.password = user->password()->value();
    return values;
}

bool UserFileValues::isValid() const
{
    return valid;
}
