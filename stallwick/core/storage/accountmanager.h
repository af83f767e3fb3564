#pragma once

#include "stallwick/core/storage/account.h"

#include <QList>

class QSettings;

// The remembered sign-ins in the settings store, as the array "users" with the
// index of the one used last.
class AccountManager
{
public:
    explicit AccountManager(QSettings *store);
    virtual ~AccountManager() = default;

    QList<Account> accounts() const;
    int activeIndex() const;
    void save(const Account &account);

    static QString verificationTypeToString(int type);
    static int verificationTypeFromString(const QString &text);

private:
    int indexOf(const Account &account) const;

    QSettings *store;
};
