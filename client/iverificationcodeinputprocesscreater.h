#ifndef CLIENT_IVERIFICATIONCODEINPUTPROCESSCREATER_H
#define CLIENT_IVERIFICATIONCODEINPUTPROCESSCREATER_H

#include "client/iverificationcodeinputprocess.h"

// Makes one code input per one-time-code request; the caller owns each.
class IVerificationCodeInputProcessCreater
{
public:
    virtual ~IVerificationCodeInputProcessCreater() = default;

    virtual IVerificationCodeInputProcess *create() = 0;
};

#endif
