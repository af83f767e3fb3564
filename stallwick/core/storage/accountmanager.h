#pragma once

#include "stallwick/core/storage/account.h"

#include <QList>

class QSettings;

// The remembered sign-ins in the settings store, as the array "users" with the
// index of the one used last. Only the entries that the store holds are read,
// whatever count it keeps, from the file as it is then. A save writes the
// store's file at once and whole (settingsfile.h), into the entries the file
// holds when it is written: the sign-ins that another run of the program
// remembered meanwhile stay.
class AccountManager
{
public:
    explicit AccountManager(QSettings *store);
    virtual ~AccountManager() = default;

    QList<Account> accounts() const;
    int activeIndex() const;
    // False, with the sign-ins remembered before as they were, when the file
    // could not be written whole.
    bool save(const Account &account);

    static QString verificationTypeToString(int type);
    static int verificationTypeFromString(const QString &text);

private:
    QSettings *store;
};
