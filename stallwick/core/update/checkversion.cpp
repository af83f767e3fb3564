#include "stallwick/core/update/checkversion.h"

#include "stallwick/core/storage/programidentity.h"

#include "panelry/newdialogwidget.h"
#include "panelry/newheaderwidget.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace {

const char versionsPath[] = "/cashin_files/install/Stallwick/versions.xml";
const char changeLogPath[] = "/cashin_files/install/Stallwick/changelog.txt";
constexpr int answerTimeout = 60000;

QString anchor(const QString &href, const QString &caption)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), caption);
}

// Only a web address becomes a link; the text of the file decides nothing else.
QString webAddress(const QString &text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

bool matchesWindows32(const QDomElement &url)
{
    const bool windows
        = url.attribute(QStringLiteral("platform")).compare(QLatin1String("windows"), Qt::CaseInsensitive)
        == 0;
    const bool arch32 = !url.hasAttribute(QStringLiteral("arch"))
        || url.attribute(QStringLiteral("arch")) == QLatin1String("32");
    return windows && arch32;
}

int numberOf(const QString &part)
{
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

bool ProgramVersion::isValid() const
{
    return !version.isEmpty() && !url.isEmpty();
}

bool ProgramVersion::operator<(const ProgramVersion &other) const
{
    return CheckVersion::compareVersions(version, other.version) < 0;
}

ProgramVersion ProgramVersion::fromElement(const QDomElement &program)
{
    ProgramVersion entry;
    entry.version = program.attribute(QStringLiteral("version"));
    entry.required = numberOf(program.attribute(QStringLiteral("required"))) > 0;
    const QDomNodeList urls = program.elementsByTagName(QStringLiteral("url"));
    for (int i = 0; i < urls.size(); ++i) {
        const QDomElement url = urls.at(i).toElement();
        if (matchesWindows32(url))
            entry.url = url.text();
    }
    return entry;
}

CheckVersion::CheckVersion(const QString &updateHost, QObject *parent)
    : QObject(parent), updateHost(updateHost), manager(new QNetworkAccessManager(this)),
      dialog(new NewDialogWidget)
{
    connect(manager, &QNetworkAccessManager::finished, this, &CheckVersion::replyFinished);

    dialog->setLeftButtonVisible(false);
    dialog->setRightButtonVisible(false);
    dialog->setMinimumWidth(750);
    dialog->headerWidget()->setTitle(tr("Check version"));
    dialog->setTextFormat(Qt::RichText);
    // The header's close button and Esc answer like the dialog's one button.
    connect(dialog, &NewDialogWidget::closeClicked, dialog, &NewDialogWidget::buttonClicked);
    connect(dialog, &NewDialogWidget::buttonClicked, this, &QObject::deleteLater);

    timer.stop();
    timer.setSingleShot(true);
    timer.setInterval(answerTimeout);
    connect(&timer, &QTimer::timeout, this, &CheckVersion::timeout);
}

CheckVersion::~CheckVersion()
{
    delete dialog;
}

void CheckVersion::setTimeoutInterval(int milliseconds)
{
    timer.setInterval(milliseconds);
}

void CheckVersion::check()
{
    manager->get(QNetworkRequest(QUrl(address(QLatin1String(versionsPath)))));
    timer.start();
}

QString CheckVersion::address(const QString &path) const
{
    return QStringLiteral("http://") + updateHost + path;
}

void CheckVersion::needExit()
{
    QCoreApplication::exit(EXIT_FAILURE);
}

void CheckVersion::proceed()
{
    if (workAllowed)
        return;
    workAllowed = true;
    emit canWork();
}

void CheckVersion::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    timer.stop();
    if (reply->error() != QNetworkReply::NoError) {
        showErrorDialog(reply->errorString());
        return;
    }
    QDomDocument document;
    document.setContent(reply->readAll());
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName().toLower() != QLatin1String("versions")) {
        showErrorDialog(tr("Error file content"));
        return;
    }
    readVersions(root);
    decide();
}

void CheckVersion::readVersions(const QDomElement &root)
{
    const QDomNodeList programs = root.elementsByTagName(QStringLiteral("program"));
    for (int i = 0; i < programs.size(); ++i) {
        const ProgramVersion entry = ProgramVersion::fromElement(programs.at(i).toElement());
        if (entry.isValid())
            versions.append(entry);
    }
    std::stable_sort(versions.begin(), versions.end());
}

// The newest entry decides whether there is an update; the update is required
// when any entry newer than this program is.
void CheckVersion::decide()
{
    const QString running = ProgramIdentity::version();
    bool required = false;
    for (int i = 0; i < versions.size(); ++i) {
        const ProgramVersion &entry = versions.at(i);
        if (compareVersions(running, entry.version) >= 0)
            continue;
        required = required || entry.required;
        if (i == versions.size() - 1) {
            showUpdateDialog(entry, required);
            return;
        }
    }
    proceed();
    deleteLater();
}

QString CheckVersion::versionLink(const ProgramVersion &entry) const
{
    const QString caption = tr("version") + QLatin1Char(' ') + entry.version.toHtmlEscaped();
    const QString href = webAddress(entry.url);
    return href.isEmpty() ? caption : anchor(href, caption);
}

void CheckVersion::showUpdateDialog(const ProgramVersion &entry, bool required)
{
    const QString changeLog = anchor(QUrl(address(QLatin1String(changeLogPath))).toString(QUrl::FullyEncoded),
        tr("Change log"));
    const QString link = versionLink(entry);
    if (required) {
        dialog->setText(
            tr("To proceed working with program<br>you need to download new %1<br>%2").arg(link, changeLog));
        dialog->setButtonText(tr("Close"));
        connect(dialog, &NewDialogWidget::buttonClicked, this, &CheckVersion::needExit);
    } else {
        dialog->setText(tr("New %1 of program is available<br>%2<br>").arg(link, changeLog));
        dialog->setButtonText(tr("Proceed"));
        connect(dialog, &NewDialogWidget::buttonClicked, this, &CheckVersion::proceed);
    }
    dialog->show();
}

void CheckVersion::showErrorDialog(const QString &errorText)
{
    connect(dialog, &NewDialogWidget::buttonClicked, this, &CheckVersion::needExit);
    dialog->setPixmap(QPixmap(QStringLiteral(":/img/error.png")));
    dialog->setText(tr("Error check version<br>") + errorText.toHtmlEscaped());
    dialog->setButtonText(tr("Close"));
    dialog->show();
}

void CheckVersion::timeout()
{
    showErrorDialog(tr("Operation timeout error"));
    disconnect(manager, nullptr, this, nullptr);
}

int CheckVersion::compareVersions(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return -1;
    if (b.isEmpty())
        return 1;
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    const int common = std::min(partsA.size(), partsB.size());
    for (int i = 0; i < common; ++i) {
        const int left = numberOf(partsA.at(i));
        const int right = numberOf(partsB.at(i));
        if (left != right)
            return left > right ? 1 : -1;
    }
    if (partsA.size() == partsB.size())
        return 0;
    return partsA.size() < partsB.size() ? -1 : 1;
}
