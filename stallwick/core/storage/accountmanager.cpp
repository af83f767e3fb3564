#include "stallwick/core/storage/accountmanager.h"

#include "stallwick/core/storage/sameoperator.h"
#include "stallwick/core/storage/settingsfile.h"

#include <QSettings>

#include <algorithm>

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
    return entries(storedIndexes());
}

// The place in accounts() of the entry used last, -1 when none was. An index
// that names no entry, such as one of an entry that a damaged store lost, is
// read as the last entry, the one the program shows when it knows of none.
int AccountManager::activeIndex() const
{
    const int active = store->value(activeKey, -1).toInt();
    if (active < 0)
        return -1;
    const QList<int> indexes = storedIndexes();
    const int position = indexes.indexOf(active);
    return position >= 0 ? position : indexes.size() - 1;
}

bool AccountManager::save(const Account &account)
{
    const QList<int> indexes = storedIndexes();
    const int count = indexes.isEmpty() ? 0 : indexes.last() + 1;
    const int target = indexOf(account, indexes);

    return updateSettingsStore(*store, [&](QSettings &file) {
        file.beginWriteArray(usersArray);
        file.setArrayIndex(target);
        file.setValue(numberKey, account.number().toLower());
        file.setValue(loginKey, account.login().toLower());
        file.setValue(keyPathKey, account.keyPath());
        file.setValue(verificationTypeKey, verificationTypeToString(account.verificationType()));
        // The file keeps the count of the highest index selected.
        if (target < count - 1)
            file.setArrayIndex(count - 1);
        file.endArray();
        file.setValue(activeKey, target);
    });
}

// The entry of the same operator; the index after the last entry (append)
// when there is none.
int AccountManager::indexOf(const Account &account, const QList<int> &indexes) const
{
    const QList<Account> remembered = entries(indexes);
    for (int position = 0; position < remembered.size(); ++position) {
        if (isSameOperator(remembered.at(position), account))
            return indexes.at(position);
    }
    return indexes.isEmpty() ? 0 : indexes.last() + 1;
}

QList<Account> AccountManager::entries(const QList<int> &indexes) const
{
    QList<Account> result;
    store->beginReadArray(usersArray);
    for (int i : indexes) {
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

// The indexes of the entries that the store holds, in order. The count the
// store keeps is only an upper bound: a damaged file may claim far more
// entries than it has, and only those that exist are read.
QList<int> AccountManager::storedIndexes() const
{
    const int count = store->beginReadArray(usersArray);
    store->endArray();
    store->beginGroup(QLatin1String(usersArray));
    const QStringList groups = store->childGroups();
    store->endGroup();
    QList<int> indexes;
    for (const QString &group : groups) {
        bool ok = false;
        const int number = group.toInt(&ok, 10);
        if (ok && number >= 1 && number <= count && QString::number(number) == group)
            indexes.append(number - 1);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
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
