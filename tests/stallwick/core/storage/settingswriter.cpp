// One run of the program on its settings store (of $XDG_CONFIG_HOME), for the
// tests of several runs on one file: it opens the store as the program does,
// says "started", then takes one command a line from standard input and
// answers each with one line, "saved" or "not saved":
//
//   language CODE                 Settings::setLanguage
//   proxy HOST                    Settings::setProxy, a proxy at HOST:3128
//   remember NUMBER LOGIN TYPE    AccountManager::save, TYPE "sms" or "key"
//
// It ends at the end of its input.

#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool remember(AccountManager &accounts, const QStringList &words)
{
    Account account;
    account.setNumber(words.value(1));
    account.setLogin(words.value(2));
    account.setVerificationType(AccountManager::verificationTypeFromString(words.value(3)));
    return accounts.save(account);
}

bool proxyAt(Settings &settings, const QString &host)
{
    const ProxySettings proxy { true, host, 3128, QStringLiteral("dealer"), QString() };
    return settings.setProxy(proxy) == Settings::ProxySave::Saved;
}

bool carryOut(Settings &settings, AccountManager &accounts, const QStringList &words)
{
    const QString command = words.value(0);
    if (command == QLatin1String("language"))
        return settings.setLanguage(words.value(1));
    if (command == QLatin1String("proxy"))
        return proxyAt(settings, words.value(1));
    return command == QLatin1String("remember") && remember(accounts, words);
}

void answer(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
    Settings settings(&store, nullptr);
    AccountManager accounts(&store);
    // What the program reads at its start: the language, then the sign-ins.
    settings.language();
    accounts.accounts();
    answer("started");
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
        answer(carryOut(settings, accounts, words) ? "saved" : "not saved");
    }
    return 0;
}
