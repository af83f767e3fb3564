/*
 * Creates an unparented code input process for each request; the client owns it.
 */
#include "stallwick/core/signin/verificationcodeinputprocesscreater.h"

#include "stallwick/core/signin/verificationcodeinputprocess.h"

IVerificationCodeInputProcess *VerificationCodeInputProcessCreater::create()
{
    return new VerificationCodeInputProcess;
}
