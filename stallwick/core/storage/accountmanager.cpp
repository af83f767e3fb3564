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

// The indexes of the entries that settings hold, in order. The count they
// keep is only an upper bound: a damaged file may claim far more entries than
// it has, and only those that exist are read.
QList<int> storedIndexes(QSettings &settings)
{
    const int count = settings.beginReadArray(usersArray);
    settings.endArray();
    settings.beginGroup(QLatin1String(usersArray));
    const QStringList groups = settings.childGroups();
    settings.endGroup();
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

QList<Account> entries(QSettings &settings, const QList<int> &indexes)
{
    QList<Account> result;
    settings.beginReadArray(usersArray);
    for (int i : indexes) {
        settings.setArrayIndex(i);
        Account account;
        account.setNumber(settings.value(numberKey).toString());
        account.setLogin(settings.value(loginKey).toString());
        account.setKeyPath(settings.value(keyPathKey).toString());
        account.setVerificationType(AccountManager::verificationTypeFromString(
            settings.value(verificationTypeKey).toString()));
        result.append(account);
    }
    settings.endArray();
    return result;
}

// The index of the entry of the same operator, of which only the number and
// the login are read; the index after the last entry (append) when there is
// none.
int indexOf(QSettings &settings, const Account &account, const QList<int> &indexes)
{
    int found = indexes.isEmpty() ? 0 : indexes.last() + 1;
    settings.beginReadArray(usersArray);
    for (int i : indexes) {
        settings.setArrayIndex(i);
        Account remembered;
        remembered.setNumber(settings.value(numberKey).toString());
        remembered.setLogin(settings.value(loginKey).toString());
        if (isSameOperator(remembered, account)) {
            found = i;
            break;
        }
    }
    settings.endArray();
    return found;
}

// The account written into its entry of the file as it is under the file's
// lock, so that the sign-ins another run remembered meanwhile stay.
void writeEntry(QSettings &file, const Account &account)
{
    const QList<int> indexes = storedIndexes(file);
    const int count = indexes.isEmpty() ? 0 : indexes.last() + 1;
    const int target = indexOf(file, account, indexes);
    file.beginWriteArray(usersArray);
    file.setArrayIndex(target);
    file.setValue(numberKey, account.number().toLower());
    file.setValue(loginKey, account.login().toLower());
    file.setValue(keyPathKey, account.keyPath());
    file.setValue(
        verificationTypeKey, AccountManager::verificationTypeToString(account.verificationType()));
    // The file keeps the count of the highest index selected.
    if (target < count - 1)
        file.setArrayIndex(count - 1);
    file.endArray();
    file.setValue(activeKey, target);
}

}

AccountManager::AccountManager(QSettings *store) : store(store) { }

QList<Account> AccountManager::accounts() const
{
    QSettings &current = currentStore(*store);
    return entries(current, storedIndexes(current));
}

// The place in accounts() of the entry used last, -1 when none was. An index
// that names no entry, such as one of an entry that a damaged store lost, is
// read as the last entry, the one the program shows when it knows of none.
int AccountManager::activeIndex() const
{
    QSettings &current = currentStore(*store);
    const int active = current.value(activeKey, -1).toInt();
    if (active < 0)
        return -1;
    const QList<int> indexes = storedIndexes(current);
    const int position = indexes.indexOf(active);
    return position >= 0 ? position : indexes.size() - 1;
}

bool AccountManager::save(const Account &account)
{
    return updateSettingsStore(*store, [&account](QSettings &file) { writeEntry(file, account); });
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
