/*
 * Decides whether a remembered sign-in belongs to the account's operator by comparing agent number
 * and login.
 */
#include "stallwick/core/storage/sameoperator.h"

#include "stallwick/core/storage/account.h"

bool isSameOperator(const Account &remembered, const Account &account)
{
    const bool sameNumber
        = remembered.number().compare(account.number(), Qt::CaseInsensitive) == 0;
    // Example: remembered "A12" with an empty login matches account "a12" with login "kim".
    const bool sameLogin = remembered.login().isEmpty()
        || remembered.login().compare(account.login(), Qt::CaseInsensitive) == 0;
    return sameNumber && sameLogin;
}
