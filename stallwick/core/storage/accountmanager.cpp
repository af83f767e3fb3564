#include "stallwick/core/storage/accountmanager.h"

#include <QSettings>

namespace {
const char usersArray[] = "users";
const char numberKey[] = "number";
const char loginKey[] = "truelogin";
const char keyPathKey[] = "keyPath";
const char verificationTypeKey[] = "verificationType";
const char activeKey[] = "users/active";
}

AccountManager::AccountManager(QSettings *store) : store(store) { }

QList<Account> AccountManager::accounts() const
{
    QList<Account> result;
    const int count = store->beginReadArray(usersArray);
    for (int i = 0; i < count; ++i) {
        store->setArrayIndex(i);
        Account account;
        account.setNumber(store->value(numberKey).toString());
        account.setLogin(store->value(loginKey).toString());
        account.setKeyPath(store->value(keyPathKey).toString());
        account.setVerificationType(
            verificationTypeFromString(store->value(verificationTypeKey).toString()));
        result.append(account);
    }
    store->endArray();
    return result;
}

int AccountManager::activeIndex() const
{
    return store->value(activeKey, -1).toInt();
}

void AccountManager::save(const Account &account)
{
    const int count = store->beginReadArray(usersArray);
    store->endArray();
    const int target = indexOf(account);

    store->beginWriteArray(usersArray);
    store->setArrayIndex(target);
    store->setValue(numberKey, account.number().toLower());
    store->setValue(loginKey, account.login().toLower());
    store->setValue(keyPathKey, account.keyPath());
    store->setValue(verificationTypeKey, verificationTypeToString(account.verificationType()));
    // The store keeps the count of the highest index selected.
    if (target < count - 1)
        store->setArrayIndex(count - 1);
    store->endArray();

    store->setValue(activeKey, target);
}

// The entry of the same agent number whose login matches or was never filled
// in; the count (append) when there is none.
int AccountManager::indexOf(const Account &account) const
{
    const int count = store->beginReadArray(usersArray);
    int found = count;
    for (int i = 0; i < count && found == count; ++i) {
        store->setArrayIndex(i);
        const QString login = store->value(loginKey).toString();
        const bool sameNumber
            = store->value(numberKey).toString().compare(account.number(), Qt::CaseInsensitive)
            == 0;
        const bool sameLogin
            = login.isEmpty() || login.compare(account.login(), Qt::CaseInsensitive) == 0;
        if (sameNumber && sameLogin)
            found = i;
    }
    store->endArray();
    return found;
}

QString AccountManager::verificationTypeToString(int type)
{
    switch (type) {
    case Account::Sms:
        return QStringLiteral("sms");
    case Account::Key:
        return QStringLiteral("key");
    default:
        return QString();
    }
}

int AccountManager::verificationTypeFromString(const QString &text)
{
    return text.compare(QLatin1String("sms"), Qt::CaseInsensitive) == 0 ? Account::Sms
                                                                        : Account::Key;
}
