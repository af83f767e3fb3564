/*
 * The interface creates its signaler on construction and deletes it on destruction.
 */
#include "client/iverificationcodeinputprocess.h"

IVerificationCodeInputProcess::IVerificationCodeInputProcess()
    : signaler(new VerificationCodeInputProcessSignaler)
{ }

IVerificationCodeInputProcess::~IVerificationCodeInputProcess()
{
    delete signaler;
}
