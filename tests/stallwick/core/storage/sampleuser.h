#pragma once

#include "platform/data/stagepoint.h"
#include "platform/data/stageuser.h"

// A point and one of its users with the values the server stored.
struct SampleUser
{
    SampleUser()
        : point(105, QStringLiteral("Кафе Рябина"), true,
            { "6900000100000", "Тверская", "Тверь", "Ленина", "5", "1" }, PointSerialType::Unset,
            PointType::Cashin)
        , user(&point, QStringLiteral("op7"), QStringLiteral("Анна Ли"), true,
              SignatureType::RsaSha512)
    {
        user.password()->setValue(QStringLiteral("Секрет 1"));
    }

    StagePoint point;
    StageUser user;
};
