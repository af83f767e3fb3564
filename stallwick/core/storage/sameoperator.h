#pragma once

class Account;

// Whether a remembered sign-in is the operator's of account: the same agent
// number and the same login, in any case. A remembered sign-in whose login
// was never filled in is taken to be that of whichever operator of its agent
// signs in, who takes the entry over when the sign-in is remembered.
bool isSameOperator(const Account &remembered, const Account &account);
