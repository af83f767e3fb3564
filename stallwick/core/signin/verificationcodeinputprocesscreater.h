#pragma once

#include "client/iverificationcodeinputprocesscreater.h"

// Makes the code input processes the client asks for; the client owns each.
class VerificationCodeInputProcessCreater : public IVerificationCodeInputProcessCreater
{
public:
    IVerificationCodeInputProcess *create() override;
};
