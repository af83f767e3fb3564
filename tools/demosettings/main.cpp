// demosettings: points the program's settings (of $XDG_CONFIG_HOME) at a local
// dealer server, and remembers a key operator when no sign-in is remembered yet.
//
//   demosettings --api-host 127.0.0.1 --api-port 41809 --update-host 127.0.0.1:33717
//                --ca-certificates /path/ca.pem
//                [--operator NUMBER --login LOGIN --key PATH]

#include "stallwick/core/storage/accountmanager.h"
#include "stallwick/core/storage/programidentity.h"
#include "stallwick/core/storage/settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

struct Options
{
    QString apiHost;
    int apiPort = 0;
    QString updateHost;
    QString caCertificates;
    Account keyOperator;
};

bool parse(const QStringList &arguments, Options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Points Stallwick at a local dealer server."));
    parser.addHelpOption();
    const char *names[] = { "api-host", "api-port", "update-host", "ca-certificates", "operator",
        "login", "key" };
    for (const char *name : names)
        parser.addOption(QCommandLineOption(QLatin1String(name), QLatin1String(name), QStringLiteral("value")));
    parser.process(arguments);
    bool portOk = false;
    options.apiHost = parser.value(QStringLiteral("api-host"));
    options.apiPort = parser.value(QStringLiteral("api-port")).toInt(&portOk);
    options.updateHost = parser.value(QStringLiteral("update-host"));
    options.caCertificates = parser.value(QStringLiteral("ca-certificates"));
    options.keyOperator.setNumber(parser.value(QStringLiteral("operator")));
    options.keyOperator.setLogin(parser.value(QStringLiteral("login")));
    options.keyOperator.setKeyPath(parser.value(QStringLiteral("key")));
    options.keyOperator.setVerificationType(Account::Key);
    return portOk && !options.apiHost.isEmpty() && !options.updateHost.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Options options;
    if (!parse(QCoreApplication::arguments(), options)) {
        std::fputs("demosettings: --api-host, --api-port and --update-host are needed\n", stderr);
        return 2;
    }
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
        ProgramIdentity::organizationName(), ProgramIdentity::settingsName());
    Settings settings(&store, nullptr);
    AccountManager accounts(&store);
    const bool rememberOperator
        = accounts.accounts().isEmpty() && !options.keyOperator.number().isEmpty();
    const bool written = settings.setApiHost(options.apiHost)
        && settings.setApiPort(options.apiPort) && settings.setUpdateHost(options.updateHost)
        && settings.setCaCertificatesFile(options.caCertificates)
        && (!rememberOperator || accounts.save(options.keyOperator));
    if (!written) {
        std::fprintf(stderr, "demosettings: could not write %s\n", qPrintable(store.fileName()));
        return 1;
    }
    std::printf("%s\n", qPrintable(store.fileName()));
    return 0;
}
